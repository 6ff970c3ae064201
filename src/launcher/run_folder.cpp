// SPDX-License-Identifier: GPL-3.0-or-later
// The folder is reached and written through its descriptor, by the
// toolkit's rule for folders and files (toolkit/textfile.h): what is made
// takes the owner of the folder it is made in (what root makes past a
// user's folder is that user's), a link or a folder swapped in on the way
// leads nowhere else, and a file is written new and renamed into place,
// never written through a link.

#include "run_folder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// The files, named by the build (cmake/run_files.cmake).
#ifndef VORNELS_SETTINGS
#error "VORNELS_SETTINGS: the settings file's name"
#endif
#ifndef VORNELS_PICTURES
#error "VORNELS_PICTURES: the pictures' names, as C strings"
#endif

[[noreturn]] void fail(const std::string& what, const std::error_code& error)
{
    throw FileError(what + ": " + error.message());
}

[[noreturn]] static void failErrno(const std::string& what)
{
    fail(what, std::error_code(errno, std::generic_category()));
}

// Up to `limit` bytes of an open file, from the start; false with errno
// set when it cannot be read.
static bool readAll(int fd, std::string& bytes, size_t limit)
{
    bytes.resize(limit);
    size_t have = 0;
    while (have < limit) {
        const ssize_t got = ::read(fd, bytes.data() + have, limit - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        have += size_t(got);
    }
    bytes.resize(have);
    return true;
}

// A supplied file of the install: its bytes and mode.
struct Supplied {
    std::string bytes;
    mode_t mode = 0;
};

static Supplied supplied(const fs::path& from, const std::string& what)
{
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st = {};
    Supplied file;
    const bool read = fd >= 0 && ::fstat(fd, &st) == 0 && readAll(fd, file.bytes, size_t(st.st_size));
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (!read)
        fail(what, std::error_code(error, std::generic_category()));
    file.mode = st.st_mode;
    return file;
}

// Whether the folder already holds these bytes under the name: a regular
// file of them. A link or anything else under the name is replaced, not
// read, and nothing there can make the read wait.
static bool holds(const Folder& folder, const char* name, const std::string& bytes)
{
    const int fd = ::openat(folder.fd(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st = {};
    std::string there;
    const bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) == bytes.size() &&
                      readAll(fd, there, bytes.size() + 1) && there == bytes;
    ::close(fd);
    return same;
}

// Copies a supplied file into the player's folder, writable by the player
// even if the install's copy is not, and owned as the folder (a player who
// may not give a file away keeps it); with `keep`, a file that is there by
// then is kept. A failure is told as `what`.
static void install(const Folder& folder, const char* name, const Supplied& file, const std::string& what,
                    bool keep)
{
    struct stat st = {};
    if (::fstat(folder.fd(), &st) != 0)
        failErrno(what);
    putFile(folder, name, file.bytes, (file.mode & 0777) | S_IRUSR | S_IWUSR, st.st_uid, st.st_gid, keep,
            what + ": ");
}

Folder fillRunFolder(const fs::path& data, const fs::path& path)
{
    const std::string where = "the folder " + path.string() + " for the best scores";
    Folder folder = openFolder(path, true, "cannot create " + where + ": ");
    // The install's own files are not the player's to overwrite (root could),
    // and a folder the player cannot write would lose every score.
    struct stat st = {}, installed = {};
    if (::fstat(folder.fd(), &st) != 0)
        failErrno("cannot create " + where);
    if (::stat(data.c_str(), &installed) == 0 && st.st_dev == installed.st_dev &&
        st.st_ino == installed.st_ino)
        throw FileError(where + " is the installed game's own; set XDG_DATA_HOME to a folder of yours");
    if (::faccessat(folder.fd(), ".", W_OK | X_OK, 0) != 0)
        failErrno("cannot write in " + where);
    const auto copying = [&](const char* name) {
        return "cannot copy " + (data / name).string() + " to " + (path / name).string();
    };
    struct stat settings = {};
    if (::fstatat(folder.fd(), VORNELS_SETTINGS, &settings, AT_SYMLINK_NOFOLLOW) != 0) {
        const std::string what = copying(VORNELS_SETTINGS);
        install(folder, VORNELS_SETTINGS, supplied(data / VORNELS_SETTINGS, what), what, true);
    }
    for (const char* picture : {VORNELS_PICTURES}) {
        const std::string what = copying(picture);
        const Supplied file = supplied(data / picture, what);
        if (!holds(folder, picture, file.bytes))
            install(folder, picture, file, what, false);
    }
    return folder;
}

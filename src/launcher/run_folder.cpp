// SPDX-License-Identifier: GPL-3.0-or-later
// What is made takes the owner of the folder it is made in, and a file is
// written new and renamed into place, never written through a link.

#include "run_folder.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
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
    throw Failure{what + ": " + error.message()};
}

static std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Made as root in another user's folder (sudo with that user's HOME, say),
// a folder or a file would be root's, and its owner could not use it: what
// is made takes the owner and group of the folder it is made in. A player
// who may not give a file away keeps it.
static void takeFolderOwner(int fd, const struct stat& folder)
{
    struct stat st = {};
    if (::fstat(fd, &st) == 0 && (st.st_uid != folder.st_uid || st.st_gid != folder.st_gid) &&
        ::fchown(fd, folder.st_uid, folder.st_gid) != 0) {
        // not ours to give: it stays the player's
    }
}

[[noreturn]] static void failErrno(const std::string& what)
{
    fail(what, std::error_code(errno, std::generic_category()));
}

// Makes the folder and any of its parents that are missing, each owned as
// the folder it is made in.
// A failure is told as `what`.
static void makeFolders(const fs::path& folder, const std::string& what)
{
    std::error_code error;
    if (fs::is_directory(folder, error) || folder == folder.parent_path())
        return;
    makeFolders(folder.parent_path(), what);
    struct stat parent = {};
    if (::stat(folder.parent_path().c_str(), &parent) != 0)
        failErrno(what);
    if (::mkdir(folder.c_str(), 0777) != 0) {
        if (errno == EEXIST)
            return; // made meanwhile, or something that is not a folder: looked at by the caller
        failErrno(what);
    }
    // Opened without following a link, so that only the folder just made is given away.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        takeFolderOwner(fd, parent);
        ::close(fd);
    }
}

// Copies an installed file into the player's folder, writable by the player
// even if the install's copy is not, and owned as the folder. It is written
// as a new file beside the name and renamed over it, so that whatever stood
// there (a link planted to another file) is replaced, never written
// through; with `keep`, something that is there by then is kept.
static void install(const fs::path& from, const fs::path& to, bool keep)
{
    const std::string what = "cannot copy " + from.string() + " to " + to.string();
    std::ifstream in(from, std::ios::binary);
    if (!in)
        failErrno(what);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::error_code error;
    const fs::perms perms = fs::status(from, error).permissions();
    struct stat folder = {};
    if (::stat(to.parent_path().c_str(), &folder) != 0)
        failErrno(what);
    std::string temporary = to.parent_path().string();
    temporary.append("/.").append(to.filename().string()).append(".XXXXXX");
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        failErrno(what);
    const mode_t mode = (mode_t(perms) & 0777) | S_IRUSR | S_IWUSR;
    bool written = ::fchmod(fd, mode) == 0;
    takeFolderOwner(fd, folder);
    for (size_t done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        done += written ? size_t(n) : 0;
    }
    int saved = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        saved = errno;
    }
    // Kept: linked in, which never replaces; else renamed over what is there.
    // (A file system without hard links gets the rename.)
    int placed = !written ? -1 : keep ? ::link(temporary.c_str(), to.c_str()) : 1;
    if (placed > 0 || (placed < 0 && written && (errno == EPERM || errno == EOPNOTSUPP))) {
        keep = false;
        placed = ::rename(temporary.c_str(), to.c_str());
    }
    if (written && placed != 0) {
        saved = errno;
        written = keep && saved == EEXIST; // one appeared meanwhile: it is kept
    }
    if (!written || keep)
        ::unlink(temporary.c_str());
    if (!written)
        fail(what, std::error_code(saved, std::generic_category()));
}

// Whether the folder already holds this picture: a regular file of the same
// bytes. A link or anything else under the name is replaced, not read.
static bool holds(const fs::path& installed, const fs::path& there)
{
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(there, error)) ||
        fs::file_size(there, error) != fs::file_size(installed, error) || error)
        return false;
    return contents(installed) == contents(there);
}

void fillRunFolder(const fs::path& data, const fs::path& folder)
{
    std::error_code error;
    makeFolders(folder, "cannot create the folder " + folder.string() + " for the best scores");
    if (!fs::is_directory(folder, error))
        fail("cannot create the folder " + folder.string() + " for the best scores",
             error ? error : std::make_error_code(std::errc::not_a_directory));
    // The install's own files are not the player's to overwrite (root could),
    // and a folder the player cannot write would lose every score.
    if (fs::equivalent(folder, data, error))
        throw Failure{
            "the folder " + folder.string() +
            " for the best scores is the installed game's own; set XDG_DATA_HOME to a folder of yours"};
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        fail("cannot write in the folder " + folder.string() + " for the best scores",
             std::error_code(errno, std::generic_category()));
    if (!fs::exists(fs::symlink_status(folder / VORNELS_SETTINGS)))
        install(data / VORNELS_SETTINGS, folder / VORNELS_SETTINGS, true);
    for (const char* picture : {VORNELS_PICTURES}) {
        if (!holds(data / picture, folder / picture))
            install(data / picture, folder / picture, false);
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/textfile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/fd_p.h"
#include "system/file_trust.h"
#include "system/file_writer_p.h"

constexpr size_t readLimit = 64 * 1024;
constexpr size_t lineLimit = 4 * 1024;

// The process's file-creation mask, which reading sets for a moment.
static mode_t currentUmask()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

bool fileExists(const std::string& name)
{
    struct stat st = {};
    return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A file's folder, for the calls made inside it. One that may be entered
// and written but not read (mode 0300) is held by its path alone: enough
// for every call but the flush of its names.
int openFileFolder(const std::string& name)
{
    const int fd = ::open(folderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 || errno != EACCES)
        return fd;
    return ::open(folderOf(name).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

std::string baseOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The regular file that a name stands for, looked at once: the name itself
// or, for a link that may be followed, the file it leads to.
struct Found {
    std::string path; // the name, or the file the link leads to
    struct stat st = {};
    bool exists = false;
};

// Throws FileError with `refused` and the reason when the name is no
// regular file that may be used. The link is looked at through its own
// inode, so that its owner and where it leads belong together even if it
// is swapped meanwhile; whoever then opens `path` checks that it is still
// the file that was looked at.
Found lookAt(const std::string& name, const std::string& refused, const char* dangling)
{
    const auto refuse = [&refused](const std::string& why) { throw FileError(refused + why); };
    Found found{name, {}, false};
    const Fd link(::open(name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (link.get() < 0) {
        if (errno != ENOENT)
            refuse(std::strerror(errno));
        return found;
    }
    struct stat linkSt = {};
    if (::fstat(link.get(), &linkSt) != 0)
        refuse(std::strerror(errno));
    found.exists = true;
    if (!S_ISLNK(linkSt.st_mode)) {
        if (!S_ISREG(linkSt.st_mode))
            refuse("it is not a regular file");
        found.st = linkSt;
        return found;
    }
    const std::string text = readLink(link.get());
    if (text.empty())
        refuse(std::strerror(errno));
    const Fd folder(openFileFolder(name));
    struct stat folderSt = {};
    if (folder.get() < 0 || ::fstat(folder.get(), &folderSt) != 0)
        refuse(std::strerror(errno));
    const Fd target(::openat(folder.get(), text.c_str(), O_PATH | O_CLOEXEC));
    if (target.get() < 0)
        refuse(errno == ENOENT ? dangling : std::strerror(errno));
    if (::fstat(target.get(), &found.st) != 0)
        refuse(std::strerror(errno));
    if (!S_ISREG(found.st.st_mode))
        refuse("it is a link to something that is not a file");
    if (const std::string why = distrustFileLink(linkSt, found.st, folderSt); !why.empty())
        refuse("it is " + why + "; it is left as it is");
    char* resolved = ::realpath(name.c_str(), nullptr);
    if (!resolved)
        refuse(dangling);
    found.path = resolved;
    std::free(resolved);
    return found;
}

constexpr const char* changed = "it was swapped for another file while it was being used";

} // namespace

std::vector<std::string> readLines(const std::string& name, int count)
{
    const std::string refused = "Cannot open the file \"" + name + "\": ";
    const Found found = lookAt(name, refused, "it is a link to nothing");
    if (!found.exists)
        throw FileError(refused + std::strerror(ENOENT));
    // Never blocks, and never makes a terminal the program's: only a regular
    // file comes this far, but it may be swapped for anything meanwhile.
    const Fd file(::open(found.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        throw FileError(refused + std::strerror(errno));
    struct stat now = {};
    if (::fstat(file.get(), &now) != 0 || !sameFile(now, found.st))
        throw FileError(refused + changed);
    std::string bytes(readLimit, '\0');
    size_t have = 0;
    while (have < readLimit) {
        const ssize_t got = ::read(file.get(), bytes.data() + have, readLimit - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw FileError("Cannot read the file \"" + name + "\": " + std::strerror(errno));
        if (got == 0)
            break;
        have += size_t(got);
    }
    bytes.erase(have);
    std::vector<std::string> lines;
    size_t start = 0;
    while (int(lines.size()) < count) {
        if (start >= bytes.size()) {
            lines.emplace_back();
            continue;
        }
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        size_t length = end - start;
        if (length > 0 && bytes[end - 1] == '\r')
            --length;
        lines.emplace_back(bytes, start, std::min(length, lineLimit));
        start = end + 1;
    }
    return lines;
}

namespace {

[[noreturn]] void cannotWrite(const std::string& name, const std::string& why)
{
    throw FileError("Cannot write the file \"" + name + "\": " + why);
}

[[noreturn]] void cannotWrite(const std::string& name, int error) { cannotWrite(name, std::strerror(error)); }

// Where no new file can be made beside the old one (a shared folder that
// only lets its files be written), the old file is rewritten in place.
void writeInPlace(const std::string& name, int folder, const std::string& base, const struct stat& old,
                  const std::string& bytes)
{
    const FileSizeSignalIgnored noSignal;
    Fd file(::openat(folder, base.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        cannotWrite(name, errno);
    struct stat now = {};
    if (::fstat(file.get(), &now) != 0 || !sameFile(now, old))
        cannotWrite(name, changed);
    // A file of several names may be another's under one of them, linked
    // here by whoever shares the folder: only a rename leaves it alone.
    if (now.st_nlink > 1)
        cannotWrite(name, "it has other names (hard links), and the folder takes no new file");
    // Truncated after the write, not before, so that a failure keeps what it can.
    bool written = writeAll(file.get(), bytes) && ::ftruncate(file.get(), off_t(bytes.size())) == 0 &&
                   ::fsync(file.get()) == 0;
    const int error = errno;
    if (file.close() != 0 && written)
        cannotWrite(name, errno);
    if (!written)
        cannotWrite(name, error);
}

} // namespace

namespace {

// Where a save of the file will go, decided before anything is written:
// beside the old file and renamed over it, or into the old file in place;
// `why`, when it cannot go anywhere.
struct Plan {
    bool inPlace = false;
    std::string why;
};

// The file itself must be writable, as a truncation in place needs: one
// that its owner made read-only, another's that the process may not write,
// or one on a read-only file system is refused, never replaced. A new
// file needs a folder that takes one, and its rename over another user's
// file in a sticky folder (as /tmp) needs the folder's or the file's owner
// (or root); else the old file is written in place, unless it has other
// names.
Plan planSave(int folder, const struct stat& folderSt, const std::string& base, const struct stat* old)
{
    Plan plan;
    if (old && ::faccessat(folder, base.c_str(), W_OK, AT_EACCESS) != 0) {
        plan.why = std::strerror(errno);
        return plan;
    }
    int noNewFile = ::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
    const uid_t me = ::geteuid();
    const bool sticky = folderSt.st_mode & S_ISVTX;
    if (!noNewFile && old && sticky && me != 0 && old->st_uid != me && folderSt.st_uid != me)
        noNewFile = EPERM;
    if (!noNewFile)
        return plan;
    if (!old)
        plan.why = std::strerror(noNewFile);
    else if (old->st_nlink > 1)
        plan.why = std::string("it has other names (hard links), and ") +
                   (noNewFile == EPERM ? "only its owner may replace it in this folder"
                                       : "the folder takes no new file");
    else
        plan.inPlace = true;
    return plan;
}

// The file as a save finds it, held by its folder, and the plan for it.
struct Target {
    Fd folder;
    std::string base;
    bool exists = false;
    struct stat old = {};
    Plan plan;
};

// Throws FileError when the save cannot be made.
Target target(const std::string& name)
{
    const Found found = lookAt(
        name, "Cannot write the file \"" + name + "\": ", "it is a link to nothing that can be written");
    Target t;
    t.base = baseOf(found.path);
    // Everything from here on is done inside the file's folder as opened
    // now, and that folder must still hold the file that was looked at: a
    // folder on the way swapped for a link leads nowhere else.
    t.folder = Fd(openFileFolder(found.path));
    struct stat folderSt = {};
    if (t.folder.get() < 0 || ::fstat(t.folder.get(), &folderSt) != 0)
        cannotWrite(name, errno);
    t.exists = ::fstatat(t.folder.get(), t.base.c_str(), &t.old, AT_SYMLINK_NOFOLLOW) == 0;
    if (t.exists != found.exists || (t.exists && !sameFile(t.old, found.st)))
        cannotWrite(name, changed);
    t.plan = planSave(t.folder.get(), folderSt, t.base, t.exists ? &t.old : nullptr);
    if (!t.plan.why.empty())
        cannotWrite(name, t.plan.why);
    return t;
}

} // namespace

void writeLines(const std::string& name, const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& line : lines)
        bytes.append(line).append("\r\n");

    const Target t = target(name);
    if (t.plan.inPlace)
        return writeInPlace(name, t.folder.get(), t.base, t.old, bytes);
    // The new file takes the old one's mode, and its owner and group where
    // the process may set them (as root it may): a save by root in a
    // player's folder leaves the file the player's.
    const mode_t mode = t.exists ? t.old.st_mode & 07777 : 0666 & ~currentUmask();
    const Replaced replaced =
        replace(t.folder.get(), t.base, bytes, mode, t.exists ? t.old.st_uid : ::geteuid(),
                t.exists ? t.old.st_gid : ::getegid(), false);
    // The folder has stopped taking new files since it was looked at.
    if (replaced.noNewFile && t.exists)
        return writeInPlace(name, t.folder.get(), t.base, t.old, bytes);
    if (replaced.error != 0)
        cannotWrite(name, replaced.error);
}

std::string whySaveFails(const std::string& name)
{
    try {
        target(name);
    } catch (const FileError& e) {
        return e.what();
    }
    return {};
}

void failWritesAtSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

int removeLeftovers(const std::string& name)
{
    const std::string base = baseOf(name);
    const int folder = ::open(folderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return 0;
    DIR* listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return 0;
    }
    // A save's new file takes the old file's owner; one interrupted before
    // that is still the process's.
    struct stat file = {};
    const bool fileThere = ::fstatat(folder, base.c_str(), &file, AT_SYMLINK_NOFOLLOW) == 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (!isTemporaryOf(entry->d_name, base))
            continue;
        struct stat st = {};
        if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (st.st_uid != ::geteuid() && !(fileThere && st.st_uid == file.st_uid))
            continue;
        if (::unlinkat(folder, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(listing);
    return removed;
}

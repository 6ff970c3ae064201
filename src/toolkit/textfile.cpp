// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/textfile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include <QByteArray>
#include <QFileInfo>

constexpr qsizetype readLimit = 64 * 1024;
constexpr qsizetype lineLimit = 4 * 1024;

// The process's file-creation mask, which reading sets for a moment.
static mode_t currentUmask()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

bool fileExists(const std::string& name) { return QFileInfo(QString::fromStdString(name)).isFile(); }

namespace {

// A file descriptor that closes itself.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other) {
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = other.release();
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes it now, for the error of the close itself; 0 or -1 with errno.
    int close() { return ::close(release()); }

  private:
    int fd_;
};

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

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

// Why a link may not be followed, or nothing when it may. As the kernel's
// protected-symlinks rule has it: the running user's own link is followed,
// and another's only to a file (or folder, `what`) of that same user, never
// in a folder that anyone may write (such as /tmp) unless the link is its
// owner's. So a link planted by someone else cannot aim a save or a read at
// a file that is not the planter's own.
std::string distrust(const struct stat& link, const struct stat& target, const struct stat& folder,
                     const char* what)
{
    if (link.st_uid == ::geteuid())
        return {};
    const bool sticky = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    if (sticky && link.st_uid != folder.st_uid)
        return "another user's link in a folder that anyone may write";
    if (link.st_uid != target.st_uid)
        return std::string("another user's link to a ") + what + " that is not theirs";
    return {};
}

std::string readLink(int link)
{
    std::array<char, PATH_MAX> text = {};
    const ssize_t length = ::readlinkat(link, "", text.data(), text.size() - 1);
    return length < 0 ? std::string() : std::string(text.data(), size_t(length));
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
Found find(const std::string& name, const std::string& refused, const char* dangling)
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
    if (const std::string why = distrust(linkSt, found.st, folderSt, "file"); !why.empty())
        refuse("it is " + why + "; it is left as it is");
    if (linkSt.st_uid != ::geteuid() && ::geteuid() != 0)
        refuse("it is another user's link, and a save would make their file yours; it is left as it is");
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
    const Found found = find(name, refused, "it is a link to nothing");
    if (!found.exists)
        throw FileError(refused + std::strerror(ENOENT));
    // Never blocks, and never makes a terminal the program's: only a regular
    // file comes this far, but it may be swapped for anything meanwhile.
    const Fd fd(::open(found.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        throw FileError(refused + std::strerror(errno));
    struct stat now = {};
    if (::fstat(fd.get(), &now) != 0 || !sameFile(now, found.st))
        throw FileError(refused + changed);
    QByteArray bytes(readLimit, Qt::Uninitialized);
    qsizetype have = 0;
    while (have < readLimit) {
        const ssize_t got = ::read(fd.get(), bytes.data() + have, size_t(readLimit - have));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw FileError("Cannot read the file \"" + name + "\": " + std::strerror(errno));
        if (got == 0)
            break;
        have += got;
    }
    bytes.truncate(have);
    std::vector<std::string> lines;
    qsizetype start = 0;
    while (int(lines.size()) < count) {
        if (start >= bytes.size()) {
            lines.emplace_back();
            continue;
        }
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        qsizetype length = end - start;
        if (length > 0 && bytes[end - 1] == '\r')
            --length;
        lines.emplace_back(bytes.constData() + start, size_t(std::min(length, lineLimit)));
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

// Writes all of bytes, through short writes and interruptions; false with
// errno set when the file system refuses.
bool writeAll(int fd, const std::string& bytes)
{
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        data += written;
        left -= size_t(written);
    }
    return true;
}

// A file-size limit (ulimit -f, a quota) would kill the process with
// SIGXFSZ in the middle of the save; ignored while it writes, the write
// fails with EFBIG instead, as on a full disk.
class FileSizeSignalIgnored {
  public:
    FileSizeSignalIgnored()
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, &previous_);
    }
    ~FileSizeSignalIgnored() { ::sigaction(SIGXFSZ, &previous_, nullptr); }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

  private:
    struct sigaction previous_ = {};
};

// The new file of a save beside the file NAME: ".NAME.saving~" and
// twelve random letters or digits. Nobody names a file of theirs so, and
// the leftovers of killed saves are told by that form alone.
constexpr char temporaryLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t temporarySuffix = 12;

std::string temporaryPrefix(const std::string& base) { return "." + base + ".saving~"; }

bool isTemporaryOf(const std::string& entry, const std::string& base)
{
    const std::string prefix = temporaryPrefix(base);
    return entry.size() == prefix.size() + temporarySuffix && entry.compare(0, prefix.size(), prefix) == 0 &&
           entry.find_first_not_of(temporaryLetters, prefix.size()) == std::string::npos;
}

// A new file of the process's own in the folder, never a link's target,
// made exclusively under a new name of that form.
int makeTemporary(int folder, const std::string& base, std::string& made)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::array<unsigned char, temporarySuffix> random = {};
        if (::getrandom(random.data(), random.size(), 0) != ssize_t(random.size()))
            for (unsigned char& r : random)
                r = static_cast<unsigned char>(std::rand());
        made = temporaryPrefix(base);
        for (unsigned char r : random)
            made += temporaryLetters[r % (sizeof temporaryLetters - 1)];
        const int fd =
            ::openat(folder, made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// How a replacement went: 0, or the errno of the step that failed, with no
// new file left; `noNewFile` when the folder took none.
struct Replaced {
    int error = 0;
    bool noNewFile = false;
};

// The one way a file is written: a new file beside `base` in the folder,
// of `mode` and, where the process may give it away, of that owner and
// group, flushed, and renamed over the name (with `keep` linked in, so that
// a file there by then stays; a file system without hard links gets the
// rename).
Replaced replace(int folder, const std::string& base, const std::string& bytes, mode_t mode, uid_t owner,
                 gid_t group, bool keep)
{
    const FileSizeSignalIgnored noSignal;
    std::string temporary;
    Fd fd(makeTemporary(folder, base, temporary));
    if (fd.get() < 0) {
        const int error = errno;
        return {error, error == EACCES || error == EPERM};
    }
    // A player may not give a file away: the new one is theirs, but of the
    // old one's group where they are one of it, so that the group's other
    // members still open it. The mode comes last: a change of owner or
    // group clears the set-id bits.
    if ((owner != ::geteuid() || group != ::getegid()) && ::fchown(fd.get(), owner, group) != 0) {
        [[maybe_unused]] const int kept = ::fchown(fd.get(), uid_t(-1), group);
    }
    bool written = ::fchmod(fd.get(), mode) == 0;
    written = written && writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    int error = errno;
    if (fd.close() != 0 && written) {
        written = false;
        error = errno;
    }
    // The rename makes the new file whole in the old one's place at once.
    int placed = -1;
    if (written && keep) {
        placed = ::linkat(folder, temporary.c_str(), folder, base.c_str(), 0);
        if (placed != 0 && errno == EEXIST)
            placed = 0; // one appeared meanwhile: it is kept
        else if (placed != 0 && (errno == EPERM || errno == EOPNOTSUPP))
            keep = false;
    }
    if (written && !keep)
        placed = ::renameat(folder, temporary.c_str(), folder, base.c_str());
    if (written && placed != 0) {
        written = false;
        error = errno;
    }
    if (!written || keep)
        ::unlinkat(folder, temporary.c_str(), 0);
    if (!written)
        return {error, false};
    ::fsync(folder); // the rename itself reaches the disk
    return {};
}

// Where no new file can be made beside the old one (a shared folder that
// only lets its files be written), the old file is rewritten in place.
void writeInPlace(const std::string& name, int folder, const std::string& base, const struct stat& old,
                  const std::string& bytes)
{
    const FileSizeSignalIgnored noSignal;
    Fd fd(::openat(folder, base.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        cannotWrite(name, errno);
    struct stat now = {};
    if (::fstat(fd.get(), &now) != 0 || !sameFile(now, old))
        cannotWrite(name, changed);
    // A file of several names may be another's under one of them, linked
    // here by whoever shares the folder: only a rename leaves it alone.
    if (now.st_nlink > 1)
        cannotWrite(name, "it has other names (hard links), and the folder takes no new file");
    // Truncated after the write, not before, so that a failure keeps what it can.
    bool written = writeAll(fd.get(), bytes) && ::ftruncate(fd.get(), off_t(bytes.size())) == 0 &&
                   ::fsync(fd.get()) == 0;
    const int error = errno;
    if (fd.close() != 0 && written)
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
    const Found found =
        find(name, "Cannot write the file \"" + name + "\": ", "it is a link to nothing that can be written");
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

Folder::~Folder()
{
    if (fd_ >= 0)
        ::close(fd_);
}

namespace {

// The walk of a folder's path: what a refusal says first, the links it has
// followed (against a loop), and, for root, the user whose folders these are.
struct Walk {
    const std::string& refused;
    int links = 0;
    uid_t user = 0;  // none yet: only root's so far
    gid_t group = 0; // the group of the user's last folder on the way

    [[noreturn]] void fail(const std::string& why) const { throw FileError(refused + why); }

    // As root, each folder from the first one of another user's on must be
    // that user's or root's.
    void owned(const struct stat& folder, const std::string& shown)
    {
        if (::geteuid() != 0 || folder.st_uid == 0)
            return;
        if (user == 0)
            user = folder.st_uid;
        else if (folder.st_uid != user)
            fail("the folder " + shown + " on the way belongs to another user than the folders before it");
        group = folder.st_gid;
    }

    // Whom a folder made in `parent` goes to: as root past a user's folder,
    // that user, with the group of their last folder, whoever owns the
    // folders just above (a ~/.local of root's); else the parent's owner and
    // group.
    std::pair<uid_t, gid_t> heir(const struct stat& parent) const
    {
        return user != 0 ? std::pair(user, group) : std::pair(parent.st_uid, parent.st_gid);
    }
};

// A folder made by root in another user's folder would be root's, and its
// owner could not use it: it is given to `owner`, if it is still the one
// just made. Whether it changed hands.
bool takeOwnerOf(int made, const struct stat& st, const std::pair<uid_t, gid_t>& owner)
{
    // A player may not give a folder away: it stays theirs.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_uid != owner.first || st.st_gid != owner.second) &&
           ::fchownat(made, "", owner.first, owner.second, AT_EMPTY_PATH) == 0;
}

// The folder that `path` leads to from the folder `from` (or from the root),
// opened for its path only, one name at a time.
Fd walkTo(int from, const std::string& path, bool make, Walk& walk)
{
    const bool absolute = !path.empty() && path[0] == '/';
    Fd folder(::openat(absolute ? AT_FDCWD : from, absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat folderSt = {};
    if (folder.get() < 0 || ::fstat(folder.get(), &folderSt) != 0)
        walk.fail(std::strerror(errno));
    std::string shown = absolute ? "/" : "";
    walk.owned(folderSt, absolute ? shown : ".");
    for (size_t start = 0; start < path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string name = path.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".")
            continue;
        shown += (shown.empty() || shown.back() == '/' ? "" : "/") + name;
        Fd next(::openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        bool made = false;
        if (next.get() < 0 && errno == ENOENT && make) {
            made = ::mkdirat(folder.get(), name.c_str(), 0777) == 0;
            if (!made && errno != EEXIST)
                walk.fail(std::strerror(errno));
            next = Fd(::openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        }
        struct stat st = {};
        if (next.get() < 0 || ::fstat(next.get(), &st) != 0)
            walk.fail(std::strerror(errno));
        if (made && takeOwnerOf(next.get(), st, walk.heir(folderSt)) && ::fstat(next.get(), &st) != 0)
            walk.fail(std::strerror(errno));
        if (S_ISLNK(st.st_mode)) {
            if (++walk.links > 40)
                walk.fail(std::strerror(ELOOP));
            const std::string text = readLink(next.get());
            if (text.empty())
                walk.fail(std::strerror(errno));
            Fd target = walkTo(folder.get(), text, false, walk);
            struct stat targetSt = {};
            if (::fstat(target.get(), &targetSt) != 0)
                walk.fail(std::strerror(errno));
            if (const std::string why = distrust(st, targetSt, folderSt, "folder"); !why.empty())
                walk.fail(shown + " is " + why + "; it is left as it is");
            next = std::move(target);
            st = targetSt;
        } else if (!S_ISDIR(st.st_mode)) {
            walk.fail(std::strerror(ENOTDIR));
        }
        walk.owned(st, shown);
        folder = std::move(next);
        folderSt = st;
    }
    return folder;
}

} // namespace

Folder openFolder(const std::string& path, bool make, const std::string& refused)
{
    Walk walk{refused};
    Fd walked = walkTo(AT_FDCWD, path, make, walk);
    // Opened for reading too where it may be, for a flush of its names.
    const int readable = ::openat(walked.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return Folder(readable >= 0 ? readable : walked.release());
}

void putFile(const Folder& folder, const std::string& name, const std::string& bytes, mode_t mode,
             uid_t owner, gid_t group, bool keep, const std::string& refused)
{
    if (const Replaced replaced = replace(folder.fd(), name, bytes, mode, owner, group, keep);
        replaced.error != 0)
        throw FileError(refused + std::strerror(replaced.error));
}

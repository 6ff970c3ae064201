// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/folder_lock.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "toolkit/application.h"
#include "toolkit/x11.h"

namespace {

bool sameInode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string proc(long pid, const std::string& what) { return "/proc/" + std::to_string(pid) + "/" + what; }

// The process's effective user; -1 when it cannot be told (it has gone).
long userOf(long pid)
{
    std::ifstream status(proc(pid, "status"));
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Uid:", 0) == 0) {
            std::istringstream ids(line.substr(4));
            long real = -1, effective = -1;
            return ids >> real >> effective ? effective : -1;
        }
    return -1;
}

std::string userName(long uid)
{
    passwd entry = {}, *found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid_t(uid), &entry, buffer, sizeof buffer, &found) == 0 && found)
        return found->pw_name;
    return std::to_string(uid);
}

// The file name of the process's program, also after a new build has
// replaced the file (the kernel then adds " (deleted)").
std::string programOf(const std::string& exe)
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink(exe.c_str(), path, sizeof path);
    if (length <= 0)
        return "";
    std::string name(path, size_t(length));
    const std::string replaced = " (deleted)";
    if (name.size() > replaced.size() &&
        name.compare(name.size() - replaced.size(), replaced.size(), replaced) == 0)
        name.resize(name.size() - replaced.size());
    return name.substr(name.rfind('/') + 1);
}

// Whether the process holds a write lock on the file, as this program
// does: the kernel lists each descriptor's locks in its fdinfo.
bool locks(long pid, const struct stat& file)
{
    DIR* fds = ::opendir(proc(pid, "fd").c_str());
    if (!fds)
        return false;
    bool found = false;
    while (const dirent* entry = found ? nullptr : ::readdir(fds)) {
        struct stat st = {};
        if (entry->d_name[0] == '.' || ::stat(proc(pid, "fd/").append(entry->d_name).c_str(), &st) != 0 ||
            !sameInode(st, file))
            continue;
        std::ifstream info(proc(pid, "fdinfo/").append(entry->d_name));
        std::string line;
        while (!found && std::getline(info, line))
            found = line.rfind("lock:", 0) == 0 && line.find(" WRITE ") != std::string::npos;
    }
    ::closedir(fds);
    return found;
}

// Whether the process is this program, run by this user in the folder,
// with a lock on the file: a second start of the program there, and not
// whatever else holds a lock on the file.
bool thisProgramHere(long pid, const struct stat& folder, const struct stat& file)
{
    if (pid <= 0 || pid == ::getpid() || userOf(pid) != long(::geteuid()))
        return false;
    struct stat cwd = {};
    if (::stat(proc(pid, "cwd").c_str(), &cwd) != 0 || !sameInode(cwd, folder))
        return false;
    const std::string program = programOf(proc(pid, "exe"));
    return !program.empty() && program == programOf("/proc/self/exe") && locks(pid, file);
}

// The running processes of this user, for a lock whose holder the kernel
// does not tell.
std::vector<long> processesOfMine()
{
    std::vector<long> pids;
    DIR* all = ::opendir("/proc");
    if (!all)
        return pids;
    while (const dirent* entry = ::readdir(all)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        struct stat st = {};
        if (pid > 0 && *end == '\0' && ::stat(proc(pid, "").c_str(), &st) == 0 && st.st_uid == ::geteuid())
            pids.push_back(pid);
    }
    ::closedir(all);
    return pids;
}

// The holder as a message names it: its number, its command and its user.
std::string describe(long pid)
{
    if (pid <= 0)
        return "a process";
    std::string text = "process " + std::to_string(pid);
    std::ifstream comm(proc(pid, "comm"));
    std::string command;
    if (std::getline(comm, command) && !command.empty())
        text += " (" + command + ")";
    if (const long uid = userOf(pid); uid >= 0)
        text += " of the user " + userName(uid);
    return text;
}

std::string currentFolder()
{
    char path[PATH_MAX];
    return ::getcwd(path, sizeof path) ? path : ".";
}

std::string withError(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// One try at the lock; `again` when something changed under it (the file
// replaced, the holder gone) and another try may tell more.
struct Attempt {
    FolderLock::State state = FolderLock::State::Unavailable;
    int fd = -1;
    long holder = 0;
    std::string why;
    bool again = false;
    bool onLockFile = false; // held on the lock file, not on the kept file
};

Attempt refused(const std::string& why)
{
    Attempt attempt;
    attempt.why = why;
    return attempt;
}

Attempt tryAgain(const std::string& why = "")
{
    Attempt attempt = refused(why);
    attempt.again = true;
    return attempt;
}

Attempt success(FolderLock::State state, int fd, long holder)
{
    Attempt attempt;
    attempt.state = state;
    attempt.fd = fd;
    attempt.holder = holder;
    return attempt;
}

class Locker {
  public:
    Locker(int folder, const struct stat& folderStat, const std::string& name)
        : folder_(folder), folderStat_(folderStat), name_(name), where_(name + "/")
    {
    }

    // The lock file, made when it is not there yet.
    Attempt lockFile(const std::string& name, const std::string& kept) const
    {
        const std::string path = where_ + name;
        constexpr int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        int fd = ::openat(folder_, name.c_str(), flags);
        if (fd < 0 && errno == ENOENT) {
            fd = ::openat(folder_, name.c_str(), flags | O_CREAT | O_EXCL, 0600);
            if (fd < 0 && errno == EEXIST)
                return tryAgain();
            if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
                return lockKept(kept, "the folder takes no new file for its lock file " + path);
            if (fd >= 0)
                giveMade(fd);
        }
        if (fd < 0) {
            const int error = errno;
            struct stat st = {};
            if (error == ELOOP)
                return refused(path + " is a link");
            if (error == EACCES && ::fstatat(folder_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                st.st_uid != ::geteuid())
                return refused(path + " belongs to the user " + userName(st.st_uid));
            return refused(withError("cannot open " + path, error));
        }
        struct stat st = {};
        std::string distrust;
        if (::fstat(fd, &st) != 0)
            distrust = withError("cannot look at " + path, errno);
        else if (!S_ISREG(st.st_mode))
            distrust = path + " is not a plain file";
        else if (st.st_uid != ::geteuid() && st.st_uid != folderStat_.st_uid)
            distrust = path + " belongs to the user " + userName(st.st_uid);
        else if ((st.st_mode & 077) != 0) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
            distrust = "others than its owner may open " + path + " (its mode is " + mode + ")";
        }
        if (!distrust.empty()) {
            ::close(fd);
            return refused(distrust);
        }
        return take(fd, st, name, F_SETLK, F_GETLK, path + " is held by ", true);
    }

  private:
    // Where the folder takes no new file, its kept file is rewritten in
    // place, and its lock lasts.
    Attempt lockKept(const std::string& kept, const std::string& because) const
    {
        const std::string path = where_ + kept;
        const int fd =
            ::openat(folder_, kept.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return refused(withError(because + ", and " + path + " cannot be opened for writing", errno));
        struct stat st = {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return refused(because + ", and " + path + " is not a plain file");
        }
        return take(fd, st, kept, F_OFD_SETLK, F_OFD_GETLK, path + " is locked by ", false);
    }

    // `ownersOnly`: the file is the lock file, which only its owner and
    // root can open, and so lock.
    Attempt take(int fd, const struct stat& st, const std::string& name, int set, int get,
                 const std::string& heldBy, bool ownersOnly) const
    {
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        int result;
        do
            result = ::fcntl(fd, set, &lock);
        while (result != 0 && errno == EINTR);
        if (result == 0) {
            // Another may have put a new file in its place meanwhile.
            struct stat now = {};
            if (::fstatat(folder_, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !sameInode(now, st)) {
                ::close(fd);
                return tryAgain();
            }
            Attempt held = success(FolderLock::State::Held, fd, 0);
            held.onLockFile = ownersOnly;
            return held;
        }
        const int error = errno;
        if (error != EAGAIN && error != EACCES) {
            ::close(fd);
            return refused(withError("the file system of " + name_ + " takes no locks", error));
        }
        lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        const bool told = ::fcntl(fd, get, &lock) == 0;
        ::close(fd);
        if (told && lock.l_type == F_UNLCK)
            return tryAgain();
        // An open file description's lock has no process (-1); this program's
        // are then looked for among this user's processes.
        const long pid = told ? long(lock.l_pid) : -1;
        const std::vector<long> candidates = pid > 0 ? std::vector<long>{pid} : processesOfMine();
        for (const long candidate : candidates)
            if (thisProgramHere(candidate, folderStat_, st))
                return success(FolderLock::State::Busy, -1, candidate);
        // A holder in a PID namespace that this one cannot see (a sandboxed
        // start) is told as 0. Of the lock file, only the player (or root)
        // can hold it: it is the player's own game, out of sight.
        if (told && pid == 0 && ownersOnly)
            return success(FolderLock::State::Busy, -1, 0);
        const std::string holder =
            heldBy + describe(pid) + ", which is not this program of yours running in this folder";
        // Gone meanwhile: its lock has gone with it.
        if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            return tryAgain(holder);
        return refused(holder);
    }

    // As root in another user's folder, what is made there is that user's.
    void giveMade(int fd) const
    {
        // Should that fail, the file stays root's, and its user's starts say so.
        if (::geteuid() == 0 && folderStat_.st_uid != 0) {
            [[maybe_unused]] const int given = ::fchown(fd, folderStat_.st_uid, folderStat_.st_gid);
        }
        // Whatever the umask: its owner must be able to open it again.
        [[maybe_unused]] const int mode = ::fchmod(fd, 0600);
    }

    int folder_;
    const struct stat& folderStat_;
    std::string name_, where_; // the folder's name, and with a slash for the names in it
};

} // namespace

// The lock's attempts in the folder, until one tells no change under it.
static Attempt attempt(int dir, const std::string& name, const std::string& lockName,
                       const std::string& keptFile)
{
    struct stat folderStat = {};
    if (::fstat(dir, &folderStat) != 0)
        return refused(withError("cannot look at the folder " + name, errno));
    const Locker locker(dir, folderStat, name);
    Attempt attempt;
    for (int tries = 0; tries < 10; ++tries) {
        attempt = locker.lockFile(lockName, keptFile);
        if (!attempt.again)
            break;
    }
    if (attempt.again && attempt.why.empty())
        attempt.why = "the lock file " + name + "/" + lockName + " keeps changing";
    return attempt;
}

FolderLock::FolderLock(const std::string& lockName, const std::string& keptFile, const std::string& folder)
    : lockName_(lockName), keptFile_(keptFile), folder_(folder == "." ? currentFolder() : folder)
{
    // O_PATH: a folder that may be entered but not read (mode 0300) is locked as well.
    dir_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir_ < 0) {
        why_ = withError("cannot open the folder " + folder_, errno);
        return;
    }
    const Attempt held = attempt(dir_, folder_, lockName_, keptFile_);
    fd_ = held.fd;
    state_ = held.state;
    holder_ = held.holder;
    why_ = held.why;
    if (state_ == State::Held && held.onLockFile)
        watch();
}

FolderLock::~FolderLock()
{
    for (const int fd : spares_)
        ::close(fd);
    for (const int fd : {fd_, changes_, dir_})
        if (fd >= 0)
            ::close(fd); // and with the lock file, its lock
}

// The lock file itself is watched, not its name: its count of names falls
// when it is removed or replaced (IN_ATTRIB), and it may be moved away.
// Nothing is read until it changes.
void FolderLock::watch()
{
    if (changes_ < 0)
        changes_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    watched_ = changes_ < 0
                   ? -1
                   : ::inotify_add_watch(changes_, self.c_str(), IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF);
}

bool FolderLock::keep()
{
    alignas(inotify_event) char events[4096];
    while (changes_ >= 0 && ::read(changes_, events, sizeof events) > 0) {
    }
    struct stat held = {}, named = {};
    if (state_ != State::Held || ::fstat(fd_, &held) != 0)
        return true;
    if (::fstatat(dir_, lockName_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameInode(held, named))
        return true;
    // Another file under its name, or none: the lock is taken on what is
    // there now, or on a new one, as a start takes it.
    const Attempt again = attempt(dir_, folder_, lockName_, keptFile_);
    if (watched_ >= 0)
        ::inotify_rm_watch(changes_, watched_);
    watched_ = -1;
    if (again.state != State::Held) {
        state_ = State::Unavailable;
        why_ = again.state == State::Busy
                   ? folder_ + "/" + lockName_ + " is now held by " + describe(again.holder)
                   : again.why;
        return false;
    }
    // Closing a descriptor of a file lets go of the process's lock on it:
    // the old one goes only when it is another file than the new one.
    struct stat now = {};
    if (::fstat(again.fd, &now) == 0 && sameInode(now, held)) {
        spares_.push_back(again.fd); // the same file after all, swapped back meanwhile
    } else {
        ::close(fd_);
        fd_ = again.fd;
    }
    if (again.onLockFile)
        watch();
    return true;
}

bool FolderLock::bringHolderForward() const
{
    const long holder = holder_;
    return state_ == State::Busy && holder > 0 && bringForward([holder](long pid) { return pid == holder; });
}

void sayFolderBusy(const FolderLock& lock, int& argc, char** argv, const std::string& message)
{
    std::string shown = message;
    if (!shown.empty() && shown.back() == '.')
        shown.pop_back();
    if (lock.holder() <= 0)
        shown += ", in another PID namespace: its window cannot be brought forward";
    std::string line = shown;
    if (!line.empty())
        line[0] = char(std::tolower(static_cast<unsigned char>(line[0])));
    sayLine(line);
    lock.bringHolderForward();
    reportErrorBeforeStart(argc, argv, shown + ".");
    lock.bringHolderForward(); // the keyboard goes back to it once the box is gone
}

void sayFolderUnlocked(const FolderLock& lock, const std::string& message)
{
    sayLine(message + ": " + lock.why());
}

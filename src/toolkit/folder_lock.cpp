// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/folder_lock.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>

#include "toolkit/error_box.h"
#include "toolkit/x11.h"

FolderLock::FolderLock(const std::string& folder)
{
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    int locked;
    do
        locked = ::flock(fd_, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked == 0)
        state_ = State::Held;
    else if (errno == EWOULDBLOCK)
        state_ = State::Busy;
}

FolderLock::~FolderLock()
{
    if (fd_ >= 0)
        ::close(fd_); // and with it the lock
}

// The processes that hold an flock on the folder, from the kernel's list
// of locks ("1: FLOCK ADVISORY WRITE <pid> <major>:<minor>:<inode> 0 EOF"),
// each checked to be at work in that very folder.
static std::set<long> holders(int folderFd)
{
    std::set<long> pids;
    struct stat folder = {};
    if (folderFd < 0 || ::fstat(folderFd, &folder) != 0)
        return pids;
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream words(line);
        std::string number, kind, advisory, mode, pid, where;
        if (!(words >> number >> kind >> advisory >> mode >> pid >> where) || kind != "FLOCK")
            continue;
        const size_t colon = where.rfind(':');
        if (colon == std::string::npos || where.substr(colon + 1) != std::to_string(folder.st_ino))
            continue;
        const long holder = std::strtol(pid.c_str(), nullptr, 10);
        struct stat cwd = {};
        const std::string proc = "/proc/" + std::to_string(holder) + "/cwd";
        if (holder > 0 && holder != ::getpid() && ::stat(proc.c_str(), &cwd) == 0 &&
            cwd.st_dev == folder.st_dev && cwd.st_ino == folder.st_ino)
            pids.insert(holder);
    }
    return pids;
}

bool FolderLock::bringHolderForward() const
{
    if (state_ != State::Busy)
        return false;
    const std::set<long> pids = holders(fd_);
    return !pids.empty() && bringForward([&pids](long pid) { return pids.count(pid) > 0; });
}

void sayFolderBusy(const FolderLock& lock, int& argc, char** argv, const std::string& title,
                   const std::string& message)
{
    std::string line = message;
    if (!line.empty() && line.back() == '.')
        line.pop_back();
    if (!line.empty())
        line[0] = char(std::tolower(static_cast<unsigned char>(line[0])));
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), line.c_str());
    std::fflush(stderr);
    lock.bringHolderForward();
    reportErrorBeforeStart(argc, argv, title, message);
    lock.bringHolderForward(); // the keyboard goes back to it once the box is gone
}

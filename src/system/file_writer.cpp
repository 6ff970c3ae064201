// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/fd_p.h"
#include "system/file_writer_p.h"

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

namespace {

// The new file of a save beside the file NAME: ".NAME.saving~" and
// twelve random letters or digits. Nobody names a file of theirs so, and
// the leftovers of killed saves are told by that form alone.
constexpr char temporaryLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t temporarySuffix = 12;

std::string temporaryPrefix(const std::string& base) { return "." + base + ".saving~"; }

} // namespace

bool isTemporaryOf(const std::string& entry, const std::string& base)
{
    const std::string prefix = temporaryPrefix(base);
    return entry.size() == prefix.size() + temporarySuffix && entry.compare(0, prefix.size(), prefix) == 0 &&
           entry.find_first_not_of(temporaryLetters, prefix.size()) == std::string::npos;
}

namespace {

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

} // namespace

Replaced replace(int folder, const std::string& base, const std::string& bytes, mode_t mode, uid_t owner,
                 gid_t group, bool keep)
{
    const FileSizeSignalIgnored noSignal;
    std::string temporary;
    Fd file(makeTemporary(folder, base, temporary));
    if (file.get() < 0) {
        const int error = errno;
        return {error, error == EACCES || error == EPERM};
    }
    // A player may not give a file away: the new one is theirs, but of the
    // old one's group where they are one of it, so that the group's other
    // members still open it. The mode comes last: a change of owner or
    // group clears the set-id bits.
    if ((owner != ::geteuid() || group != ::getegid()) && ::fchown(file.get(), owner, group) != 0) {
        [[maybe_unused]] const int kept = ::fchown(file.get(), uid_t(-1), group);
    }
    bool written = ::fchmod(file.get(), mode) == 0;
    written = written && writeAll(file.get(), bytes) && ::fsync(file.get()) == 0;
    int error = errno;
    if (file.close() != 0 && written) {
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/textfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

constexpr qint64 readLimit = 64 * 1024;
constexpr qsizetype lineLimit = 4 * 1024;

// The process's file-creation mask, which reading sets for a moment.
static mode_t currentUmask()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

static QString qName(const std::string& name) { return QString::fromStdString(name); }

bool fileExists(const std::string& name) { return QFileInfo(qName(name)).isFile(); }

std::vector<std::string> readLines(const std::string& name, int count)
{
    QFile file(qName(name));
    if (!file.open(QIODevice::ReadOnly))
        throw FileError("Cannot open the file \"" + name + "\": " + file.errorString().toStdString());
    const QByteArray bytes = file.read(readLimit);
    if (file.error() != QFileDevice::NoError)
        throw FileError("Cannot read the file \"" + name + "\": " + file.errorString().toStdString());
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
bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// The file that the name stands for: itself, or where its link leads. Only
// a regular file (or none yet) may be written; a device or a folder under
// the name is left alone.
std::string target(const std::string& name, struct stat& old, bool& exists)
{
    struct stat link = {};
    if (::lstat(name.c_str(), &link) != 0) {
        if (errno != ENOENT)
            cannotWrite(name, errno);
        exists = false;
        return name;
    }
    std::string path = name;
    if (S_ISLNK(link.st_mode)) {
        char* resolved = ::realpath(name.c_str(), nullptr);
        if (!resolved)
            cannotWrite(name, "it is a link to nothing that can be written");
        path = resolved;
        std::free(resolved);
    }
    if (::stat(path.c_str(), &old) != 0)
        cannotWrite(name, errno);
    if (!S_ISREG(old.st_mode))
        cannotWrite(name, S_ISLNK(link.st_mode) ? "it is a link to something that is not a file"
                                                : "it is not a regular file");
    exists = true;
    return path;
}

// Where no new file can be made beside the old one (a shared folder that
// only lets its files be written), the old file is rewritten in place.
void writeInPlace(const std::string& name, const std::string& path, const QByteArray& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        cannotWrite(name, errno);
    struct stat now = {};
    bool written = ::fstat(fd, &now) == 0 && S_ISREG(now.st_mode);
    if (!written)
        errno = EINVAL; // swapped for something else since it was looked at
    // Truncated after the write, not before, so that a failure keeps what it can.
    written = written && writeAll(fd, bytes) && ::ftruncate(fd, bytes.size()) == 0 && ::fsync(fd) == 0;
    const int error = errno;
    if (::close(fd) != 0 && written)
        cannotWrite(name, errno);
    if (!written)
        cannotWrite(name, error);
}

} // namespace

void writeLines(const std::string& name, const std::vector<std::string>& lines)
{
    QByteArray bytes;
    for (const std::string& line : lines)
        bytes += QByteArray::fromStdString(line) + "\r\n";

    struct stat old = {};
    bool exists = false;
    const std::string path = target(name, old, exists);
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string temporary = folder + "/." + path.substr(slash + 1) + ".XXXXXX";

    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (exists && (error == EACCES || error == EPERM))
            return writeInPlace(name, path, bytes);
        cannotWrite(name, error);
    }
    // The new file takes the old one's mode, and its owner and group where
    // the process may set them (as root it may): a save by root in a
    // player's folder leaves the file the player's.
    const mode_t mode = exists ? old.st_mode & 07777 : 0666 & ~currentUmask();
    bool written = ::fchmod(fd, mode) == 0;
    if (written && exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // A player may not give a file away: the new one is theirs.
    }
    written = written && writeAll(fd, bytes) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    // The rename makes the new file whole in the old one's place at once.
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        cannotWrite(name, error);
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir); // the rename itself reaches the disk
        ::close(dir);
    }
}

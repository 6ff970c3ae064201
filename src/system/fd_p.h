// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the system's files hold open: a descriptor that closes itself, and
// the text of a link held by its own.

#include <array>
#include <climits>
#include <fcntl.h>
#include <string>
#include <unistd.h>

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

// The text of the link held by the descriptor (O_PATH | O_NOFOLLOW); empty
// with errno set when it cannot be read.
inline std::string readLink(int link)
{
    std::array<char, PATH_MAX> text = {};
    const ssize_t length = ::readlinkat(link, "", text.data(), text.size() - 1);
    return length < 0 ? std::string() : std::string(text.data(), size_t(length));
}

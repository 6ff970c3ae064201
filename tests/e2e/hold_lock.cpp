// SPDX-License-Identifier: GPL-3.0-or-later
// Takes a POSIX record lock (fcntl) on a file, as any program may, and
// keeps it until it is killed: "locked" on standard output once it holds
// it, or "refused: REASON" and exit status 1 when it cannot open the file
// or have the lock. Usage: hold_lock read|write <file>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    const bool write = argc == 3 && std::strcmp(argv[1], "write") == 0;
    if (argc != 3 || (!write && std::strcmp(argv[1], "read") != 0)) {
        std::fprintf(stderr, "usage: hold_lock read|write <file>\n");
        return 2;
    }
    const int fd = ::open(argv[2], write ? O_RDWR : O_RDONLY);
    struct flock lock = {};
    lock.l_type = write ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    if (fd < 0 || ::fcntl(fd, F_SETLK, &lock) != 0) {
        std::printf("refused: %s\n", std::strerror(errno));
        return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

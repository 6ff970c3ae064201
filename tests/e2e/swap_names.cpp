// SPDX-License-Identifier: GPL-3.0-or-later
// swap_names A B: swaps the two names at once (renameat2 with
// RENAME_EXCHANGE), again and again until it is killed, for a race against
// a program that works on one of them. It says "swapping" once the first
// swap is done.

#include <cstdio>
#include <fcntl.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: swap_names <name> <other name>\n");
        return 2;
    }
    if (renameat2(AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE) != 0) {
        std::perror("swap_names");
        return 1;
    }
    std::puts("swapping");
    std::fflush(stdout);
    for (;;)
        renameat2(AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE);
}

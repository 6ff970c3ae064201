// SPDX-License-Identifier: GPL-3.0-or-later
// The build's tool `fill_run_dir <files> <folder>`: fills a run folder by
// the launcher's own rule, for the build's run folder (target run_dir) and
// the test scripts' fresh ones.

#include <iostream>
#include <stdexcept>

#include "launcher/run_folder.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: fill_run_dir <supplied files> <run folder>\n";
        return 2;
    }
    try {
        fillRunFolder(argv[1], argv[2]);
        return 0;
    } catch (const std::runtime_error& e) {
        std::cerr << "fill_run_dir: " << e.what() << '\n';
    }
    return 1;
}

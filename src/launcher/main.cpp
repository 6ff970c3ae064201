// SPDX-License-Identifier: GPL-3.0-or-later
// The installed command `vornels`. The game reads and writes its files in
// its working directory, so this runs it in a folder of the player's own,
// $XDG_DATA_HOME/vornels (~/.local/share/vornels by default): made on first
// use with the supplied settings file, which is never replaced afterwards
// since it holds the player's best scores, and with the pictures of the
// install, which a newer install replaces. The rest of its command line,
// Qt's options, goes on to the game. Run by root for another user (sudo
// with that user's HOME), it keeps to that user's folder: the folder is
// reached one name at a time and filled through its descriptor, and the
// game starts in it, not in whatever its path names by then. It links no
// Qt: only when it must show why the game cannot start does it load its
// box (launcher/box.h), and Qt with it.

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <pwd.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "about.h"
#include "launcher/box.h"
#include "launcher/run_folder.h"
#include "system/program.h"
#include "system/textfile.h"

namespace fs = std::filesystem;

// Where the install put the game and its files, relative to this command;
// set by the build from the install layout.
#ifndef VORNELS_PROGRAM
#error "VORNELS_PROGRAM: the game, relative to the folder of this command"
#endif
#ifndef VORNELS_DATA
#error "VORNELS_DATA: the installed files, relative to the folder of this command"
#endif
#ifndef VORNELS_BOX
#error "VORNELS_BOX: the launcher's box, relative to the folder of this command"
#endif

// $XDG_DATA_HOME when it is an absolute path (the XDG rule: a relative one
// is ignored), else ~/.local/share.
static fs::path dataHome()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
        return xdg;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* user = getpwuid(getuid());
        if (!user || !user->pw_dir || !*user->pw_dir)
            throw FileError("cannot find the home folder: neither XDG_DATA_HOME nor HOME is set");
        home = user->pw_dir;
    }
    return fs::path(home) / ".local" / "share";
}

// The box, in its module beside the game, loaded now and Qt with it. A
// box that cannot be had is said; the message itself has been.
static void showBox(int& argc, char** argv, const std::string& message)
{
    std::error_code error;
    const fs::path here = fs::canonical("/proc/self/exe", error).parent_path();
    const fs::path module = (here / VORNELS_BOX).lexically_normal();
    void* box = error ? nullptr : ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto* show = box ? reinterpret_cast<ShowBox*>(::dlsym(box, showBoxName)) : nullptr;
    if (!show) {
        const char* why = error ? nullptr : ::dlerror();
        sayLine("cannot show it in a box: " + (why ? std::string(why) : error.message()));
        return;
    }
    show(&argc, argv, message.c_str());
}

// Why the game cannot start, where a player sees it: in a terminal and on
// the desktop.
static void report(int& argc, char** argv, std::string message)
{
    sayLine(message);
    message[0] = char(std::toupper(static_cast<unsigned char>(message[0])));
    showBox(argc, argv, message + ".");
}

int main(int argc, char** argv)
{
    nameProgram(aboutProgram);
    // Answered here, before the player's folder is made; the game would give
    // the same answers.
    if (const auto status = answerCommandLine(argc, argv, aboutProgram))
        return *status;
    // A file-size limit fails a copy as a full disk does, told and cleaned
    // up, instead of killing the launcher half-way through it.
    failWritesAtSizeLimit();
    try {
        const fs::path here = fs::canonical("/proc/self/exe").parent_path();
        const fs::path program = (here / VORNELS_PROGRAM).lexically_normal();
        const fs::path folder = dataHome() / "vornels";
        const Folder filled = fillRunFolder((here / VORNELS_DATA).lexically_normal(), folder);
        if (::fchdir(filled.fd()) != 0)
            fail("cannot enter the folder " + folder.string(),
                 std::error_code(errno, std::generic_category()));
        // The game gets the rest of the command line: Qt's options are for it.
        std::vector<char*> args{const_cast<char*>(program.c_str())};
        args.insert(args.end(), argv + 1, argv + argc);
        args.push_back(nullptr);
        execv(program.c_str(), args.data());
        fail("cannot start the game " + program.string(), std::error_code(errno, std::generic_category()));
    } catch (const std::runtime_error& e) {
        report(argc, argv, e.what());
    }
    return 1;
}

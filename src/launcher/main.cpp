// SPDX-License-Identifier: GPL-3.0-or-later
// The installed command `vornels`. The game reads and writes its files in
// its working directory, so this runs it in a folder of the player's own,
// $XDG_DATA_HOME/vornels (~/.local/share/vornels by default): made on first
// use with the supplied settings file, which is never replaced afterwards
// since it holds the player's best scores, and with the pictures of the
// install, which a newer install replaces. The rest of its command line,
// Qt's options, goes on to the game.

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "toolkit/application.h"
#include "toolkit/command_line.h"

namespace fs = std::filesystem;

// Where the install put the game and its files, relative to this command;
// set by the build from the install layout.
#ifndef VORNELS_PROGRAM
#error "VORNELS_PROGRAM: the game, relative to the folder of this command"
#endif
#ifndef VORNELS_DATA
#error "VORNELS_DATA: the installed files, relative to the folder of this command"
#endif

static const char* const title = "Vornels Dalgorin";

struct Failure {
    std::string message;
};

[[noreturn]] static void fail(const std::string& what, const std::error_code& error)
{
    throw Failure{what + ": " + error.message()};
}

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
            throw Failure{"cannot find the home folder: neither XDG_DATA_HOME nor HOME is set"};
        home = user->pw_dir;
    }
    return fs::path(home) / ".local" / "share";
}

static std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies an installed file into the player's folder, writable by the player
// even if the install's copy is not.
static void install(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (error)
        fail("cannot copy " + from.string() + " to " + to.string(), error);
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, error);
}

static void prepare(const fs::path& data, const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder))
        fail("cannot create the folder " + folder.string() + " for the best scores",
             error ? error : std::make_error_code(std::errc::not_a_directory));
    // The install's own files are not the player's to overwrite (root could),
    // and a folder the player cannot write would lose every score.
    if (fs::equivalent(folder, data, error))
        throw Failure{
            "the folder " + folder.string() +
            " for the best scores is the installed game's own; set XDG_DATA_HOME to a folder of yours"};
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        fail("cannot write in the folder " + folder.string() + " for the best scores",
             std::error_code(errno, std::generic_category()));
    if (!fs::exists(fs::symlink_status(folder / "VORNEL.TXT")))
        install(data / "VORNEL.TXT", folder / "VORNEL.TXT");
    for (const char* picture : {"stro0.bmp", "stro1.bmp"}) {
        if (!fs::exists(folder / picture) || contents(data / picture) != contents(folder / picture))
            install(data / picture, folder / picture);
    }
}

// Why the game cannot start, where a player sees it: in a terminal and on
// the desktop.
static void report(int& argc, char** argv, std::string message)
{
    std::cerr << "vornels: " << message << '\n';
    message[0] = char(std::toupper(static_cast<unsigned char>(message[0])));
    reportErrorBeforeStart(argc, argv, title, message + ".");
}

int main(int argc, char** argv)
{
    // Answered here, before the player's folder is made; the game would give
    // the same answers.
    if (const auto status = answerCommandLine(argc, argv, {"vornels", VORNELS_VERSION, VORNELS_DESCRIPTION}))
        return *status;
    try {
        const fs::path here = fs::canonical("/proc/self/exe").parent_path();
        const fs::path program = (here / VORNELS_PROGRAM).lexically_normal();
        const fs::path folder = dataHome() / "vornels";
        prepare((here / VORNELS_DATA).lexically_normal(), folder);
        std::error_code error;
        fs::current_path(folder, error);
        if (error)
            fail("cannot enter the folder " + folder.string(), error);
        // The game gets the rest of the command line: Qt's options are for it.
        std::vector<char*> args{const_cast<char*>(program.c_str())};
        args.insert(args.end(), argv + 1, argv + argc);
        args.push_back(nullptr);
        execv(program.c_str(), args.data());
        fail("cannot start the game " + program.string(), std::error_code(errno, std::generic_category()));
    } catch (const Failure& failure) {
        report(argc, argv, failure.message);
    } catch (const fs::filesystem_error& e) {
        report(argc, argv, e.what());
    }
    return 1;
}

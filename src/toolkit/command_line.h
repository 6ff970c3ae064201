// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What a program says of itself: on its command line, and named by it
// (nameProgram), in its messages and boxes.
struct ProgramInfo {
    std::string name;        // the command, as in "Usage: name"; begins its messages
    std::string title;       // over its boxes, and in the window system's list
    std::string version;     // "name version" is the answer to --version
    std::string description; // one line under the usage
    // What --help tells beyond the options: each key and what it does, and
    // where the rest is told (as "man 6 name"), its last line.
    std::vector<std::pair<std::string, std::string>> keys = {};
    std::string manual = {};
};

// Reads the command line before anything else starts, so that no window,
// display or file is needed: --help (-h) and --version (-v) are answered on
// standard output with status 0 (1 when it cannot be written), an unknown
// option or a stray argument on standard error with status 2. Returns that status when the program is to
// end now, nothing when it is to go on. Qt's own options (-platform,
// -display, -style, ...) are accepted in the forms Qt reads and left in argv
// for Qt, untouched.
std::optional<int> answerCommandLine(int argc, char** argv, const ProgramInfo& program);

// The value that the command line, read as answerCommandLine reads it,
// gives one of Qt's options (named without its dash): the last one given,
// as Qt takes the last; empty when it gives none.
std::string qtOptionValue(int argc, char** argv, std::string_view option);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's name and title, given once, and its lines by them.

#include <string>

struct ProgramInfo;

// Names the program, first thing in main, for all it says: its lines on
// standard error begin with its name, its boxes bear its title, and Qt,
// once the window system starts, takes both (the name for the window's
// class and Qt's caches, the title for the window system's list).
// Unnamed, it is "program", with no title.
void nameProgram(const ProgramInfo& program);

// The name and the title, as named.
const std::string& programName();
const std::string& programTitle();

// One line on standard error, after the program's name: "name: text".
void sayLine(const std::string& text);

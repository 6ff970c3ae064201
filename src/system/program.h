// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's name and title, given once, and its lines by them.

#include <string>

struct ProgramInfo;

// Names the program, first thing in main, for all it says: its lines on
// standard error begin with its name, its boxes bear its title, and Qt
// takes both (the name for the window's class and Qt's caches, the title
// for the window system's list). Unnamed, it is "program", with no title.
void nameProgram(const ProgramInfo& program);

// The title over its boxes, as named.
const std::string& programTitle();

// One line on standard error, after the program's name: "name: text".
void sayLine(const std::string& text);

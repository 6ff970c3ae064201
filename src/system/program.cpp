// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/program.h"

#include <cstdio>

#include "system/command_line.h"

// Two statics hold what nameProgram copies in; the getters hand out references to them and sayLine
// prints the name.
static std::string name = "program";
static std::string title;

void nameProgram(const ProgramInfo& program)
{
    name = program.name;
    title = program.title;
}

const std::string& programName() { return name; }

const std::string& programTitle() { return title; }

void sayLine(const std::string& text)
{
    // The text is an argument, not the format, so a percent sign in it prints as it stands.
    std::fprintf(stderr, "%s: %s\n", name.c_str(), text.c_str());
    std::fflush(stderr);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/program.h"

#include <cstdio>

#include <QGuiApplication>

#include "toolkit/command_line.h"
#include "toolkit/qt_bridge.h"

static std::string name = "program";
static std::string title;

void nameProgram(const ProgramInfo& program)
{
    name = program.name;
    title = program.title;
    QCoreApplication::setApplicationName(toQString(program.name));
    QGuiApplication::setApplicationDisplayName(toQString(program.title));
}

const std::string& programTitle() { return title; }

void sayLine(const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", name.c_str(), text.c_str());
    std::fflush(stderr);
}

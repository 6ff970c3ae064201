// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The guard around every event handler of the main window: what escapes a
// handler, an error or the program's end, is dealt with here.

#include <functional>
#include <string>

// Thrown by endProgram; the handler guard turns it into the orderly end.
struct ProgramEnd {};

// Ends the program at once from inside a handler: the rest of the handler
// does not run, the window's hide handler runs once, the event loop stops.
[[noreturn]] void endProgram();

// Runs one event handler of the main window. An error of any kind that
// escapes it is reported in the error box and the program goes on; the
// program's end leaves it at once. After the end no handler runs any more.
void runHandler(const std::function<void()>& handler);

// Whether the window's thread is running a handler now; any thread may ask.
bool insideHandler();

// Inside a catch block: the error box's text for the exception being handled.
std::string currentErrorText();

// For an error that a handler has dealt with and goes on after: the box
// shows once the handler has ended, as for an error that escapes it.
void reportErrorAndGoOn(const std::string& message);

// The program's end as the guard carries it out: whether it has ended,
// after which no handler runs, and its orderly end, which endProgram asks
// for. The main window hands both in as it becomes the main one; empty
// functions while there is none.
struct ProgramEnding {
    std::function<bool()> ended;
    std::function<void()> end;
};
void guardEnding(ProgramEnding ending);

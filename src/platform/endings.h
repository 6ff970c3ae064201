// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the program ends other than by its window: a termination signal, the
// display lost (the X server or the Wayland compositor gone), exit() called
// by Qt. What is Wayland's own is in platform/wayland.h. The endings know
// no window: what they ask of the program, it hands them (LastSave, and
// each watch's `end`).

#include <functional>
#include <memory>

class QSocketNotifier;

// What the endings ask of the program: the save of a program whose display
// is gone, with its main window's last known place and no box (once; a
// later call adds nothing), and whether the window's thread runs one of
// its handlers now, which any thread may ask. The main window hands them
// in as it becomes the main one; empty functions while there is none.
struct LastSave {
    std::function<void()> save;
    std::function<bool()> busy;
};
void handLastSave(LastSave last);

// SIGTERM, SIGINT and SIGHUP (logging out, Ctrl+C, a closed terminal) call
// `end` from the event loop, or a box's, once; signals within a second of
// the first are part of that end, and one later ends the process at once.
// The notifier lives as long as the watch. Nobody may be at the screen
// then to answer a box: `end` sees to the boxes too.
std::unique_ptr<QSocketNotifier> endOnTerminationSignals(std::function<void()> end);

// Saves with the main window's last known place, showing no box, when the
// process ends by exit() (Qt's way when the display goes), whichever thread
// calls it. Called on the window's thread.
//
// The save runs inside exit(), after the destructors of every static made
// since this hook was registered, function-local ones included. So the rule
// for whatever the save reaches (the window's hide handler and what it
// calls): statics of namespace scope, made before main, or function-local
// ones that are never destroyed (`static T& t = *new T;`), never one that a
// destructor ends. tests/platform/exit_save.cpp holds the save to it.
void saveAtExit();

// The save of a program whose display is gone, with the main window's last
// known place and no box, from any thread that is about to end the process:
// made on the window's thread, between two handlers, while this one waits.
void saveBeforeTheProcessEnds();

// The program's save is over, or nothing is left to save: a thread that
// ends the process now loses nothing.
void settle();

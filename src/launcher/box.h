// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The launcher's box, the one part of the installed command that needs Qt:
// a module of its own (box.so, beside the game), which the command loads
// only when it must show why the game cannot start, so that a start that
// goes well loads no Qt before the game does.

// Its one entry, by this name: the message in the toolkit's error box,
// under the program's name and title, over no window and with its own
// event loop, given the command line for Qt's own options; nothing where
// there is no window system to show it on.
using ShowBox = void(int* argc, char** argv, const char* message);
inline constexpr const char* showBoxName = "vornelsShowBox";

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The error boxes: each error is said on standard error and, where somebody
// can be at the screen, shown in a box until OK is pressed.

#include <functional>
#include <string>

class QWidget;
struct ProgramInfo;

// Names the program, first thing in main, for all it says: its lines on
// standard error begin with its name, its boxes bear its title, and Qt
// takes both (the name for the window's class and Qt's caches, the title
// for the window system's list). Unnamed, it is "program", with no title.
void nameProgram(const ProgramInfo& program);

// One line on standard error, after the program's name: "name: text".
void sayLine(const std::string& text);

// Tests replace the box with TestSeam::setErrorReporter.
void reportError(const std::string& message);

// Shows one error box for a program that ends before any window exists,
// with its own event loop; a test's replacement of the box is used when
// set. Without a window system to show it on, it shows nothing.
void reportErrorBeforeStart(int& argc, char** argv, const std::string& message);

// Toolkit-internal, for the application and its endings.

// The boxes' parent window (none: a box of its own).
void setBoxParent(QWidget* parent);

// The refusal of a display that cannot show the window, before it is made:
// said, and shown in a box that Qt may not be able to paint.
void reportDisplayRefused(const std::string& boxTitle, const std::string& message);

// After a termination signal or the loss of the display nobody may be at
// the screen to press OK: errors go to standard error only, and the boxes
// on the screen close.
void stopShowingBoxes();
void closeBoxes();

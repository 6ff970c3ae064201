// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The error boxes: each error is said on standard error and, where somebody
// can be at the screen, shown in a box until OK is pressed. Each box bears
// the program's title (toolkit/program.h).

#include <functional>
#include <string>

#include "toolkit/inside.h"

class QWidget;

// Tests replace the box with TestSeam::setErrorReporter.
void reportError(const std::string& message);

// Hands the message to a test's replacement of the box; false when no
// test has put one in its place.
bool reportedToTest(const std::string& message);
// An error box over no window, where somebody can be at the screen to see
// it.
void showBoxOfItsOwn(const std::string& message);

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

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The error boxes: each error is said on standard error and, where somebody
// can be at the screen, shown in a box until OK is pressed. Each box bears
// the program's title (system/program.h).

#include <functional>
#include <string>

class QWidget;

// Tests replace the box with TestSeam::setErrorReporter.
void reportError(const std::string& message);

// Hands the message to a test's replacement of the box; false when no
// test has put one in its place.
bool reportedToTest(const std::string& message);
// An error box over no window, where somebody can be at the screen to see
// it.
void showBoxOfItsOwn(const std::string& message);

// The window the boxes stand over (none: each box a window of its own),
// and what it does first, before an error is shown over it (or given to a
// test's replacement of the box): it puts what it drew on the screen.
void setBoxParent(QWidget* parent, std::function<void()> beforeBox = {});

// The refusal of a display that cannot show the window, before it is made:
// said, and shown in a box that Qt may not be able to paint.
void reportDisplayRefused(const std::string& boxTitle, const std::string& message);

// After a termination signal or the loss of the display nobody may be at
// the screen to press OK: errors go to standard error only, and the boxes
// on the screen close.
void stopShowingBoxes();
void closeBoxes();

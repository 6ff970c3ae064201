// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The start of the window system: the platform chosen, Qt's own start-up
// messages held back until it has connected, the program's name given to Qt.

#include <memory>
#include <string>

class QApplication;

// Makes the QApplication. When Qt cannot connect to the window system the
// program ends here, with one line on standard error and status 1.
std::unique_ptr<QApplication> startWindowSystem(int& argc, char** argv);

// The QApplication of a box before the program's start, as Qt makes it,
// on the platform of Qt's own choice.
std::unique_ptr<QApplication> startForBox(int& argc, char** argv);

// Why the display cannot show the program's window; empty when it can.
std::string displayTooShallow();

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the program's handlers and its start say through the toolkit.
#include "toolkit/guard.h"
#include "toolkit/program.h"

class Form;
class QApplication;
class QSocketNotifier;

// Shows one error box for a program that ends before any window exists,
// with its own event loop, under the program's title; a test's
// replacement of the box is used when set. Without a window system to show
// it on, it shows nothing.
void reportErrorBeforeStart(int& argc, char** argv, const std::string& message);

// What the toolkit needs of Qt before a window is made: the design's font
// names mapped to installed faces. Application calls it; so do tests.
void setUpToolkit();

// The program: start-up, the main window, the event loop. Its name and
// title are given before it, by nameProgram.
class Application {
  public:
    Application(int& argc, char** argv);
    ~Application();

    // Makes the main window: assigns ref before the window's creation
    // handler runs. No other form becomes the main one.
    template <class F> void createForm(F*& ref)
    {
        auto form = std::make_unique<F>();
        ref = form.get();
        adopt(std::move(form));
    }

    // Shows the window and dispatches events until the program ends.
    int run();

    // Calls `ready` from the event loop whenever the descriptor has
    // something to read, at no cost while it has nothing (none for -1).
    void whenReadable(int fd, std::function<void()> ready);

  private:
    void adopt(std::unique_ptr<Form> form);

    std::unique_ptr<QApplication> app_;
    std::unique_ptr<QSocketNotifier> signalNotifier_;
    std::vector<std::unique_ptr<QSocketNotifier>> readables_;
    std::unique_ptr<Form> form_;
    bool refused_ = false; // the display cannot show the window
    bool ran_ = false;
    int status_ = 0;
};

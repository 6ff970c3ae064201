// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>

class Form;
class QApplication;
class QSocketNotifier;

// Thrown by endProgram; the handler guard turns it into the orderly end.
struct ProgramEnd {};

// Ends the program at once from inside a handler: the rest of the handler
// does not run, the window's hide handler runs once, the event loop stops.
[[noreturn]] void endProgram();

// Runs one event handler of the main window. An error of any kind that
// escapes it is reported in the error box and the program goes on; the
// program's end leaves it at once. After the end no handler runs any more.
void runHandler(const std::function<void()>& handler);

// Inside a catch block: the error box's text for the exception being handled.
std::string currentErrorText();

// The main window, while one exists.
Form* mainForm();
void setMainForm(Form* form);

// Replaces the error box, for tests; an empty function restores it.
void setErrorReporter(std::function<void(const std::string& message)> reporter);
void reportError(const std::string& message);
// For an error that a handler has dealt with and goes on after: the box
// shows once the handler has ended, as for an error that escapes it.
void reportErrorAndGoOn(const std::string& message);

// Shows one error box for a program that ends before any window exists,
// with its own event loop; the replaced box of setErrorReporter is used when
// set. Without a window system to show it on, it shows nothing.
void reportErrorBeforeStart(int& argc, char** argv, const std::string& title, const std::string& message);

// What the toolkit needs of Qt before a window is made: the design's font
// names mapped to installed faces. Application calls it; so do tests.
void setUpToolkit();

// The program: start-up, title, the main window, the event loop.
class Application {
  public:
    Application(int& argc, char** argv);
    ~Application();

    // The program's short name, which names its settings and caches.
    void setName(const std::string& name);
    // The name under which the window system lists the program.
    void setTitle(const std::string& title);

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

  private:
    void adopt(std::unique_ptr<Form> form);
    // SIGTERM, SIGINT and SIGHUP (logging out, Ctrl+C, a closed terminal)
    // end the program as closing its window does.
    void endOnTerminationSignals();

    std::unique_ptr<QApplication> app_;
    std::unique_ptr<QSocketNotifier> signalNotifier_;
    std::unique_ptr<Form> form_;
    bool refused_ = false; // the display cannot show the window
    bool ran_ = false;
    int status_ = 0;
};

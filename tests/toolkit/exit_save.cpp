// SPDX-License-Identifier: GPL-3.0-or-later
// The save inside exit() (Qt's end when the display goes) reaches statics
// that were made after its hook, and finds them alive: here the font
// look-up's cache, first made once the application is up, asked again by
// the window's hide handler that exit() runs. A cache that a destructor
// ends would be gone by then; with freed memory overwritten (glibc's
// MALLOC_PERTURB_, which the program sets for itself) the look-up in the
// save crashes, or answers otherwise, and the address sanitizer's build
// fails on it too.
//
// Qt 6.11's X11 plugin calls no exit() on the loss: it ends every event
// loop with status 1. The run saves all the same, after the loop, and the
// program ends with the same status 1.
//
// Runs itself in a child process for each way, which ends by exit(1) or
// returns from main; the parent checks the status and what the save wrote.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include "toolkit/application.h"
#include "toolkit/fonts.h"
#include "toolkit/form.h"
#include "toolkit/textfile.h"

namespace {

// Of namespace scope: made before main, and so still alive in the save.
std::string savedTo;
std::string askedBefore;

std::string families() { return fontFamilies("MS Sans Serif").join(",").toStdString(); }

struct SavingForm : Form {
    SavingForm()
    {
        onHide = [](Component*) { writeLines(savedTo, {askedBefore, families()}); };
    }
};

// How Qt ends the program when the display goes.
enum class Way { Exit, LoopEnded };

[[noreturn]] void child(int argc, char** argv, Way way)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int status = [&] {
        Application app(argc, argv); // registers the hook that saves at exit()
        SavingForm* form = nullptr;
        app.createForm(form);
        askedBefore = families(); // the cache's first use, after the hook
        // Qt 6.4's and 6.8's X11 plugin, then Qt 6.11's.
        if (way == Way::Exit)
            std::exit(1);
        QTimer::singleShot(0, [] { QCoreApplication::exit(1); });
        return app.run();
    }();
    std::exit(status); // as main returns it
}

int fail(const std::string& why)
{
    std::fprintf(stderr, "FAIL: %s\n", why.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Freed memory filled, so that a destroyed static does not read as alive.
    if (!std::getenv("MALLOC_PERTURB_")) {
        setenv("MALLOC_PERTURB_", "165", 1);
        execv("/proc/self/exe", argv);
        return fail("cannot run itself again");
    }
    char folder[] = "/tmp/exit_save.XXXXXX";
    if (!mkdtemp(folder))
        return fail("no temporary folder");
    savedTo = std::string(folder) + "/saved.txt";
    int failures = 0;
    for (const auto& [way, name] :
         {std::pair(Way::Exit, "exit(1)"), std::pair(Way::LoopEnded, "the loop ended")}) {
        const pid_t pid = fork();
        if (pid < 0)
            return fail("cannot fork");
        if (pid == 0)
            child(argc, argv, way);
        int status = 0;
        waitpid(pid, &status, 0);
        std::vector<std::string> lines;
        try {
            lines = readLines(savedTo, 2);
        } catch (...) {
        }
        std::remove(savedTo.c_str());
        const std::string what = std::string(name) + ": ";
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 1)
            failures += fail(what + "the child did not end with status 1: status " + std::to_string(status));
        else if (lines.size() != 2 || lines[0].empty())
            failures += fail(what + "the save wrote nothing");
        else if (lines[1] != lines[0])
            failures += fail(what + "the font look-up in the save said \"" + lines[1] + "\", before it \"" +
                             lines[0] + "\"");
    }
    rmdir(folder);
    if (failures > 0)
        return 1;
    std::puts("PASS");
    return 0;
}

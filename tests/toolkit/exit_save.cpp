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
// Runs itself in a child process, which ends by exit(1); the parent checks
// the status and what the save wrote.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <QStringList>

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

[[noreturn]] void child(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Application app(argc, argv); // registers the hook that saves at exit()
    SavingForm* form = nullptr;
    app.createForm(form);
    askedBefore = families(); // the cache's first use, after the hook
    std::exit(1);             // as Qt ends the program when the display goes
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
    const pid_t pid = fork();
    if (pid < 0)
        return fail("cannot fork");
    if (pid == 0)
        child(argc, argv);
    int status = 0;
    waitpid(pid, &status, 0);
    std::vector<std::string> lines;
    try {
        lines = readLines(savedTo, 2);
    } catch (...) {
    }
    std::remove(savedTo.c_str());
    rmdir(folder);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 1)
        return fail("the child did not end by exit(1): status " + std::to_string(status));
    if (lines.size() != 2 || lines[0].empty())
        return fail("the save inside exit() wrote nothing");
    if (lines[1] != lines[0])
        return fail("the font look-up inside exit() said \"" + lines[1] + "\", before it \"" + lines[0] +
                    "\"");
    std::puts("PASS");
    return 0;
}

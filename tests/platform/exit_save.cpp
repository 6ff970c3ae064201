// SPDX-License-Identifier: GPL-3.0-or-later
// The save inside exit() (Qt's end when the display goes) is the game's
// own, TForm1's FormHide, run by the program's hook. exit() runs that hook
// after the destructors of every static made since it was registered, so
// the save holds to the rule of platform/endings.h: nothing it reaches is a
// static that a destructor ends. Held to it two ways:
// - the rule itself: a run of FormHide after the hook makes no static with
//   a destructor. C++ registers each such static's destructor with
//   __cxa_atexit as the static is made, a function-local one the first
//   time its function reaches it; this program counts those registrations.
// - its effect: the table changed after that run is what the hook's save
//   writes, with freed memory overwritten (glibc's MALLOC_PERTURB_, which
//   the program sets for itself), so that a destroyed static does not read
//   as alive; the address sanitizer's build fails on one too.
// The hide handler that the hook runs also asks the font look-up, whose
// cache was first made after the hook, as the window's drawing makes it:
// a cache that a destructor ends would answer otherwise.
//
// Qt 6.11's X11 plugin calls no exit() on the loss: it ends every event
// loop with status 1. The run saves all the same, after the loop, and the
// program ends with the same status 1.
//
// Runs itself in a child process for each way, which ends by exit(1) or
// returns from main; the parent checks the status and what the save wrote.

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include "app/form.h"
#include "scores/scores.h"
#include "system/textfile.h"
#include "toolkit/application.h"
#include "toolkit/fonts_p.h"
#include "toolkit/test_seam.h"

namespace {

// Of namespace scope: made before main, and so still alive in the save.
std::string folder;
std::string askedBefore;
bool counting = false;
int destructorsRegistered = 0;

// What the hook's save alone can write: the table as changed after the
// counted run, with the window where the child put it.
const std::vector<std::string> expectedSave = {"713", "51", "50", "40", "30", "20", "10", "", "2", ""};
constexpr const char* fontsFile = "fonts.txt";

using AtExit = int (*)(void (*)(void*), void*, void*);
AtExit realAtExit = nullptr;

} // namespace

// Every registration of a destructor to run at exit, this program's own
// and its libraries', comes here first.
extern "C" int __cxa_atexit(void (*destructor)(void*), void* object, void* dso)
{
    if (!realAtExit)
        realAtExit = reinterpret_cast<AtExit>(dlsym(RTLD_NEXT, "__cxa_atexit"));
    if (counting)
        ++destructorsRegistered;
    return realAtExit(destructor, object, dso);
}

namespace {

std::string families() { return fontFamilies("MS Sans Serif").join(",").toStdString(); }

// How Qt ends the program when the display goes.
enum class Way { Exit, LoopEnded };

[[noreturn]] void child(int argc, char** argv, Way way)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (chdir(folder.c_str()) != 0)
        std::_Exit(3);
    // The intro's pictures are not here; any other error is told.
    TestSeam::setErrorReporter([](const std::string& message) {
        if (message.rfind("Cannot open the picture file", 0) != 0)
            std::fprintf(stderr, "error: %s\n", message.c_str());
    });
    const int status = [&] {
        Application app(argc, argv); // registers the hook that saves at exit()
        app.createForm(Form1);       // the game's window; no settings file to read here
        haveFile = true;             // as if there had been one: the end saves
        Form1->setLeft(713);
        Form1->setTop(51);
        askedBefore = families(); // the cache's first use, after the hook
        const auto save = Form1->onHide;
        Form1->onHide = [save](Component* sender) {
            writeLines(fontsFile, {askedBefore, families()});
            save(sender);
        };
        counting = true;
        Form1->FormHide(Form1);
        counting = false;
        if (destructorsRegistered > 0) {
            std::fprintf(stderr,
                         "FAIL: FormHide made %d static(s) with a destructor, gone in the save at exit\n",
                         destructorsRegistered);
            std::_Exit(2);
        }
        for (int k = 1; k <= 5; ++k)
            bestList[size_t(k)] = std::to_string(60 - 10 * k);
        bestList[7] = "2";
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

// A file's lines, none when it cannot be read.
std::vector<std::string> linesOf(const std::string& name, int count)
{
    try {
        return readLines(name, count);
    } catch (...) {
        return {};
    }
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\"" + line + "\" ";
    return text;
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
    char made[] = "/tmp/exit_save.XXXXXX";
    if (!mkdtemp(made))
        return fail("no temporary folder");
    folder = made;
    const std::string settings = folder + "/" + settingsFile, fonts = folder + "/" + fontsFile;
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
        const std::vector<std::string> saved = linesOf(settings, 10), asked = linesOf(fonts, 2);
        std::remove(settings.c_str());
        std::remove(fonts.c_str());
        const std::string what = std::string(name) + ": ";
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) {
            failures += fail(what + "the child did not end with status 1: status " + std::to_string(status));
            continue;
        }
        if (saved != expectedSave)
            failures +=
                fail(what + "the save wrote " + joined(saved) + "in place of " + joined(expectedSave));
        if (asked.size() != 2 || asked[0].empty())
            failures += fail(what + "the save asked no font");
        else if (asked[1] != asked[0])
            failures += fail(what + "the font look-up in the save said \"" + asked[1] + "\", before it \"" +
                             asked[0] + "\"");
    }
    rmdir(made);
    if (failures > 0)
        return 1;
    std::puts("PASS");
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include <cctype>

#include "about.h"
#include "app/form.h"
#include "scores/scores.h"
#include "toolkit/application.h"
#include "toolkit/folder_lock.h"
#include "toolkit/textfile.h"

// The folder's lock file; no save's new file is ever named so.
constexpr const char* lockFile = ".vornels.lock";

int main(int argc, char** argv)
{
    nameProgram(aboutProgram);
    if (const auto status = answerCommandLine(argc, argv, aboutProgram))
        return *status;
    failWritesAtSizeLimit();
    Application application(argc, argv);
    // One game per folder, or the one that ends last saves its table over
    // the other's new best score.
    FolderLock lock(lockFile, settingsFile);
    switch (lock.state()) {
    case FolderLock::State::Busy:
        sayFolderBusy(lock, argc, argv, "The game is already running in this folder.");
        return 0;
    case FolderLock::State::Held:
        removeLeftovers(settingsFile);
        // Kept while the game runs, should its lock file be removed or replaced.
        application.whenReadable(lock.changes(), [&lock] {
            if (!lock.keep())
                sayFolderUnlocked(lock, "the folder's lock file was removed or replaced and cannot be locked "
                                        "again, so a second game here would go unnoticed");
        });
        break;
    case FolderLock::State::Unavailable:
        sayFolderUnlocked(lock,
                          "playing without the folder's lock, so a second game here would go unnoticed");
        break;
    }
    // A save that the end cannot make is said now, not first after the game.
    if (fileExists(settingsFile))
        if (std::string why = whySaveFails(settingsFile); !why.empty()) {
            why[0] = char(std::tolower(static_cast<unsigned char>(why[0])));
            sayLine("the best scores cannot be saved when the game ends: " + why);
        }
    application.createForm(Form1);
    return application.run();
}

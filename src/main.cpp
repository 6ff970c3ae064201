// SPDX-License-Identifier: GPL-3.0-or-later
#include "about.h"
#include "app/form.h"
#include "scores/scores.h"
#include "toolkit/application.h"
#include "toolkit/folder_lock.h"
#include "toolkit/textfile.h"

int main(int argc, char** argv)
{
    if (const auto status = answerCommandLine(argc, argv, aboutProgram))
        return *status;
    failWritesAtSizeLimit();
    Application application(argc, argv);
    application.setName("vornels");
    application.setTitle("Vornels Dalgorin");
    // One game per folder, or the one that ends last saves its table over
    // the other's new best score.
    const FolderLock lock;
    if (lock.state() == FolderLock::State::Busy) {
        sayFolderBusy(lock, argc, argv, "Vornels Dalgorin", "The game is already running in this folder.");
        return 0;
    }
    if (lock.state() == FolderLock::State::Held)
        removeLeftovers(settingsFile);
    application.createForm(Form1);
    return application.run();
}

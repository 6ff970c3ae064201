// SPDX-License-Identifier: GPL-3.0-or-later
// The game's window with one run flashing for about three seconds, from
// half a second after the switch to play mode, so that a screenshot taken
// during the busy wait shows whether the flash reached the screen before
// the wait began. Prints "flashing" as the flash begins and "flashed" when
// the wait is over.

#include <cstdio>

#include <QTimer>

#include "game_window.h"

int main(int argc, char** argv)
{
    Application application(argc, argv);
    application.setTitle("Vornels Dalgorin");
    application.createForm(Form1);
    // Half a second into play mode, however long the intro took.
    QTimer playing;
    playing.callOnTimeout([&playing] {
        if (!playMode)
            return;
        playing.stop();
        QTimer::singleShot(500, [] {
            runHandler([] {
                Form1->hwTimerGetCounter(); // a flash of a fifth of a second
                flashDelay *= 15;
                std::puts("flashing");
                std::fflush(stdout);
                removeColumnRun();
                std::puts("flashed");
                std::fflush(stdout);
            });
        });
    });
    playing.start(20);
    return application.run();
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The game's window with one run flashing for about three seconds of
// processor time (FLASH_SECONDS=N for another whole number), from half a
// second after the switch to play mode, so that a screenshot taken during
// the busy wait shows whether the flash reached the screen before the wait
// began, and an end can come while a handler is busy. Prints "flashing" as
// the flash begins and "flashed" when the wait is over.

#include <cstdio>
#include <cstdlib>

#include <QTimer>

#include "about.h"
#include "game_window.h"

int main(int argc, char** argv)
{
    const char* seconds = std::getenv("FLASH_SECONDS");
    const int fifths = 5 * (seconds ? std::atoi(seconds) : 3);
    nameProgram(aboutProgram);
    Application application(argc, argv);
    application.createForm(Form1);
    // Half a second into play mode, however long the intro took.
    QTimer playing;
    playing.callOnTimeout([&playing, fifths] {
        if (!playMode)
            return;
        playing.stop();
        QTimer::singleShot(500, [fifths] {
            runHandler([fifths] {
                Form1->hwTimerGetCounter(); // a flash of a fifth of a second
                flashDelay *= fifths;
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

// SPDX-License-Identifier: GPL-3.0-or-later
// The game's window, measured while it runs for real: how long the intro
// takes from its first paint to the switch to play mode, the processor time
// it takes meanwhile, whether it was started again, and then how long one
// flash of a removed run lasts. With --ready SECONDS it first stays that
// long in the Ready state (play mode, no game started) and prints the
// processor time and the wake-ups it took there. Prints the figures and ends,
// and a line for each repaint, and "ticking" once the intro has ticked.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

#include <QTimer>

#include "about.h"
#include "game_window.h"

using Clock = std::chrono::steady_clock;

static double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

static double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Context switches of the whole process: each sleep that ends, or each time
// the processor is taken away, is one.
static long contextSwitches()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

// One run of three, found, flashed, removed and timed.
static void flashOnce()
{
    const auto start = Clock::now();
    removeColumnRun();
    std::printf("flash: %.0f ms (%.0f passes)\n", seconds(Clock::now() - start) * 1000, flashDelay);
    std::fflush(stdout);
}

int main(int argc, char** argv)
{
    nameProgram(aboutProgram);
    Application application(argc, argv);
    double readySeconds = 0;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--ready") == 0)
            readySeconds = std::atof(argv[i + 1]);
    application.createForm(Form1);

    Clock::time_point firstPaint{};
    double processorAtFirstPaint = 0;
    auto paint = Form1->onPaint;
    Form1->onPaint = [&, paint](Component* sender) {
        if (firstPaint == Clock::time_point{}) {
            firstPaint = Clock::now();
            processorAtFirstPaint = processorSeconds();
        }
        // Whether each repaint the window system asked for came in the intro
        // or in play: a repaint restarts only the intro.
        std::printf("paint: %s\n", playMode ? "play" : "intro");
        std::fflush(stdout);
        paint(sender);
    };
    int restarts = 0, lastTick = 0, ticks = 0;
    Clock::time_point firstTick{}, lastTickStart{};
    bool switched = false;
    auto tick = Form1->Timer1.onTimer;
    Form1->Timer1.onTimer = [&, tick](Component* sender) {
        if (!playMode && introTick < lastTick)
            ++restarts;
        const auto start = Clock::now();
        if (ticks++ == 0)
            firstTick = start;
        lastTickStart = start;
        tick(sender);
        if (ticks == 1 && !playMode) {
            // From here on, a repaint that restarts the intro is counted.
            std::puts("ticking");
            std::fflush(stdout);
        }
        lastTick = introTick;
        if (playMode && !switched) {
            switched = true;
            const auto end = Clock::now();
            const double length = seconds(start - firstPaint);
            std::printf("intro: %.3f s from the first paint to the switch, floor %.3f s, ratio %.2f "
                        "(the first tick after %.1f ms, then one every %.3f ms); the switch itself, with the "
                        "flash's calibration, %.0f ms; processor %.3f s; restarts %d\n",
                        length, 458 * 0.002, length / (458 * 0.002), seconds(firstTick - firstPaint) * 1000,
                        seconds(lastTickStart - firstTick) / (ticks - 1) * 1000, seconds(end - start) * 1000,
                        processorSeconds() - processorAtFirstPaint, restarts);
            std::fflush(stdout);
            const auto flashThenEnd = [] {
                runHandler([] {
                    flashOnce();
                    endProgram();
                });
            };
            if (readySeconds <= 0) {
                QTimer::singleShot(1500, flashThenEnd);
                return;
            }
            // From half a second after the switch, once the play screen is painted.
            QTimer::singleShot(500, [=] {
                const double processor = processorSeconds();
                const long switches = contextSwitches();
                const auto from = Clock::now();
                QTimer::singleShot(int(readySeconds * 1000), Qt::PreciseTimer, [=] {
                    std::printf("ready: processor %.3f s in %.2f s, %ld context switches\n",
                                processorSeconds() - processor, seconds(Clock::now() - from),
                                contextSwitches() - switches);
                    std::fflush(stdout);
                    flashThenEnd();
                });
            });
        }
    };
    return application.run();
}

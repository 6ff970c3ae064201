// SPDX-License-Identifier: GPL-3.0-or-later
// A short game of the program as it runs for a player, for valgrind's
// memcheck: the intro to its end, START, a chain of two removals, a few
// dozen hurried ticks with every game key and a pause, Esc to end the game,
// and Esc again to end the program, which writes the settings file.

#include <cstdio>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "about.h"
#include "game_window.h"

constexpr int gameTicks = 40;

// A well stacked without a run up to row 17, and on it a chain: row 14's
// three 2s go first, then the 1 above them drops onto the two below it.
static void chainWell()
{
    for (int r = 17; r <= lastJewelRow; ++r)
        for (int c = 2; c <= 7; ++c)
            field[r][c] = char('1' + (r + 2 * c) % 6);
    const Picture chain = {"1.....", "222...", "1.3...", "1.4..."};
    for (size_t i = 0; i < chain.size(); ++i)
        for (int c = 2; c <= 7; ++c)
            if (chain[i][size_t(c - 2)] != '.')
                field[13 + int(i)][c] = chain[i][size_t(c - 2)];
}

// A key pressed and released where the keyboard focus is, as a player would.
static void press(Qt::Key key)
{
    QTimer::singleShot(0, [key] {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : TestSeam::widget(*Form1), key);
    });
}

int main(int argc, char** argv)
{
    nameProgram(aboutProgram);
    Application application(argc, argv);
    application.createForm(Form1);

    int ticks = 0;
    bool started = false;
    auto tick = Form1->Timer1.onTimer;
    Form1->Timer1.onTimer = [&, tick](Component* sender) {
        tick(sender);
        if (!playMode)
            return;
        if (!started) { // the intro's last tick: Ready, START focused
            started = true;
            press(Qt::Key_Space);
            QTimer::singleShot(0, chainWell);
            return;
        }
        if (!inGame) { // game over: Esc ends the program
            press(Qt::Key_Escape);
            return;
        }
        static const Qt::Key keys[] = {Qt::Key_Down, Qt::Key_Left,  Qt::Key_Down, Qt::Key_Up,
                                       Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Right};
        ++ticks;
        if (ticks == gameTicks) {
            press(Qt::Key_Escape);
        } else if (ticks == gameTicks / 2) { // pause, and PLAY a moment later
            press(Qt::Key_Space);
            QTimer::singleShot(100, [] { press(Qt::Key_Space); });
        } else {
            press(keys[ticks % 8]);
        }
    };
    const int status = application.run();
    // Proof that the game was played: every tick, and the points of both runs.
    std::printf("short game: %d ticks, score %d\n", ticks, score);
    return status != 0 || ticks < gameTicks || score < 24;
}

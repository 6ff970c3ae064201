// SPDX-License-Identifier: GPL-3.0-or-later
// Saves two best-score tables in turn, again and again, until it is killed:
// the game's own end of the program, for the test of a kill during a save.
// It reads the settings file of its working directory first.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/form.h"
#include "scores/scores.h"
#include "toolkit/application.h"

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Application application(argc, argv);
    application.createForm(Form1);
    std::puts("saving");
    std::fflush(stdout);
    const std::string one = "1", two = "2";
    for (unsigned i = 0;; ++i) {
        for (int k = 1; k <= 5; ++k)
            bestList[size_t(k)] = i % 2 ? two : one;
        bestList[7] = one;
        Form1->FormHide(Form1);
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form.h"
#include "game/state.h"

// Every repaint the window system asks for: before play mode it restarts
// the intro; in play mode it draws the whole picture of play again: the
// well, the score line and the best scores.
void TForm1::FormPaint(Component*)
{
    if (!playMode) {
        nachalo();
        return;
    }
    col1p();
    scoreLine();
    scorePanel();
    focusRules();
}

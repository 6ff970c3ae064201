// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form.h"
#include "game/state.h"
#include "toolkit/guard.h"

// Gives the focus back to the window when this button holds it.
static void focusTrick(Button& button)
{
    button.setEnabled(false);
    button.setEnabled(true);
}

// Every tick goes to the game in play mode, and to the intro before it.
void TForm1::Timer1Timer(Component*)
{
    if (playMode)
        cycle1();
    else
        introStep();
}

// START: always a new game, abandoning one in progress.
void TForm1::Button1Click(Component*)
{
    focusTrick(Button1);
    newgame1();
    inGame = true;
    running = true;
    Timer1.setEnabled(true);
}

void TForm1::Button2Click(Component*) { pauseToggle(); }

// EXIT-ESC: ends the game at the next tick, or the program when no tick runs.
void TForm1::Button3Click(Component*)
{
    if (Timer1.enabled())
        command = cmdEnd;
    else
        endProgram();
}

// Pause shows the well as it stands and parks the focus on PAUSE/PLAY;
// resume drops any command given while paused.
void TForm1::pauseToggle()
{
    if (!inGame)
        return;
    if (Timer1.enabled()) {
        col1p();
        Button2.setCaption("PLAY");
        Button2.setFocus();
        running = false;
        Timer1.setEnabled(false);
    } else {
        Button2.setCaption("PAUSE");
        focusTrick(Button2);
        command = cmdResume;
        running = true;
        Timer1.setEnabled(true);
    }
}

// A click on free space lets the game keys reach the window.
void TForm1::FormClick(Component*)
{
    focusTrick(Button1);
    focusTrick(Button2);
    focusTrick(Button3);
}

// After a paint: the window while playing, PAUSE/PLAY while paused, START
// before the first game and after a game over.
void TForm1::focusRules()
{
    focusTrick(Button1);
    focusTrick(Button2);
    focusTrick(Button3);
    if (!running)
        Button2.setFocus();
    if (!inGame)
        Button1.setFocus();
}

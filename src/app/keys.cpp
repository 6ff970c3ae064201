// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form.h"
#include "game/state.h"
#include "toolkit/guard.h"

// The game keys, while the window holds the focus. They only leave a
// command for the next tick, except Down, which hurries the fall at once.
void TForm1::FormKeyDown(Component*, Word& Key, ShiftState)
{
    if (Key == VK_ESCAPE && !inGame)
        endProgram();
    switch (Key) {
    case VK_ESCAPE:
        command = cmdEnd;
        break;
    case VK_SPACE:
        if (inGame)
            pauseToggle();
        break;
    case VK_LEFT:
        command = cmdLeft;
        break;
    case VK_UP:
        command = cmdRotate;
        break;
    case VK_RIGHT:
        command = cmdRight;
        break;
    case VK_DOWN:
        if (Timer1.interval() >= fallInterval)
            Timer1.setInterval(hurriedInterval);
        command = cmdNone;
        break;
    default:
        break;
    }
}

// While a button holds the focus, Esc ends the program in every mode.
static void escapeEnds(Word key)
{
    if (key == VK_ESCAPE)
        endProgram();
}

void TForm1::Button1KeyDown(Component*, Word& Key, ShiftState) { escapeEnds(Key); }
void TForm1::Button2KeyDown(Component*, Word& Key, ShiftState) { escapeEnds(Key); }
void TForm1::Button3KeyDown(Component*, Word& Key, ShiftState) { escapeEnds(Key); }

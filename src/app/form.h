// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's window: its components, its event handlers and every game
// operation. The operations are defined in the folder of their subsystem:
//   app/      the window, modes, buttons, focus and keys
//   game/     newgame1, the tick, the run scans, removal and collapse
//   draw/     the well, the score line and the paint handler
//   intro/    the switch to play mode
//   scores/   the best-score table and the settings file

#include "toolkit/controls.h"
#include "toolkit/form.h"
#include "toolkit/timer.h"

class TForm1 : public Form {
  public:
    TForm1();

    // Components, in the order they are created.
    Timer Timer1;
    Label Label1;   // title
    Label Label2;   // subtitle
    Label Label3;   // top credit line
    Label Label4;   // bottom credit line
    Button Button1; // START
    Button Button2; // PAUSE / PLAY
    Button Button3; // EXIT-ESC
    Label Label5;   // "game over"

    // Event handlers (app/, draw/, scores/).
    void FormCreate(Component* Sender);
    void FormPaint(Component* Sender);
    void FormKeyDown(Component* Sender, Word& Key, ShiftState Shift);
    void FormClick(Component* Sender);
    void FormHide(Component* Sender);
    void Timer1Timer(Component* Sender);
    void Button1Click(Component* Sender);
    void Button2Click(Component* Sender);
    void Button3Click(Component* Sender);
    void Button1KeyDown(Component* Sender, Word& Key, ShiftState Shift);
    void Button2KeyDown(Component* Sender, Word& Key, ShiftState Shift);
    void Button3KeyDown(Component* Sender, Word& Key, ShiftState Shift);

    // Play control (app/modes.cpp).
    void pauseToggle();
    void focusRules();

    // The well and its rules (game/).
    void newgame1();
    void col0p();  // colours of a new trio
    void cycle1(); // the game tick
    void gameOver();
    void col2p();             // vertical runs
    void col4p();             // horizontal runs
    void col5p();             // runs down and right
    void col6p();             // runs down and left
    void resolveRuns();       // all four, until a round removes nothing
    void col3p();             // flash, remove and collapse the run found
    void hwTimerGetCounter(); // calibrates the flash

    // Drawing (draw/).
    void iscolor();
    void col1p(); // the whole well
    void scoreLine();

    // Intro (intro/).
    void loadIntro(); // the pictures and the constants, at creation
    void nachalo();   // starts the intro, again at every repaint before play
    void stroy1();    // one frame
    void introStep(); // one tick
    void switchToPlay();

    // Best scores and the settings file (scores/).
    void readSettings();
    void enterScore(); // at game over, with the panel
    void scorePanel(); // in a repaint
};

extern TForm1* Form1;

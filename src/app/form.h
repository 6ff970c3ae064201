// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's window: its components, its event handlers and every game
// operation. Each group of operations is defined in the folder it names.

#include "toolkit/controls.h"
#include "toolkit/form.h"
#include "toolkit/timer.h"

// The window's outer size as designed, and where it opens without a
// settings file.
constexpr int designWidth = 526, designHeight = 900;
constexpr int designLeft = 713, designTop = 51;
// The client area the design had within its outer size: that less an
// ordinary frame, borders of 4 pixels and a caption bar of 26. The play
// screen's texts and buttons end within it, at x 489 and y 860.
constexpr int leastClientWidth = designWidth - 2 * 4, leastClientHeight = designHeight - 4 - 26 - 4;

class TForm1 : public Form {
  public:
    TForm1();

    // Components, in the order they are created.
    Timer Timer1;   // the intro's ticks, then the game's
    Label Label1;   // title
    Label Label2;   // subtitle
    Label Label3;   // top credit line
    Label Label4;   // bottom credit line
    Button Button1; // START
    Button Button2; // PAUSE / PLAY
    Button Button3; // EXIT-ESC
    Label Label5;   // "game over"

    // Event handlers (app/, draw/, scores/).
    void FormCreate(Component* Sender); // loads the intro, reads the settings file
    void FormPaint(Component* Sender);
    void FormKeyDown(Component* Sender, Word& Key, ShiftState Shift);
    void FormClick(Component* Sender);
    void FormHide(Component* Sender); // at the program's end: writes the settings file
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
    void newgame1(); // prepares a new game: empty well, score 0, layout and font
    void col0p();    // colours of a new trio
    void cycle1();   // the game tick
    void gameOver();
    void col2p();             // vertical runs
    void col4p();             // horizontal runs
    void col5p();             // runs down and right
    void col6p();             // runs down and left
    void resolveRuns();       // all four, until a round removes nothing
    void col3p();             // flash, remove and collapse the run found
    void hwTimerGetCounter(); // calibrates the flash's wait

    // Drawing (draw/).
    void iscolor(); // the brush for curCell's colour
    void col1p();   // the whole well
    void scoreLine();

    // Intro (intro/).
    void loadIntro(); // the pictures and the constants, at creation
    void nachalo();   // starts the intro, again at every repaint before play
    void stroy1();    // draws one frame
    void introStep(); // one tick
    void switchToPlay();

    // Best scores and the settings file (scores/).
    void readSettings();
    void enterScore(); // at game over, with the panel
    void scorePanel(); // in a repaint
};

extern TForm1* Form1; // the program's window, once it is made

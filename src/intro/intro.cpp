#include "app/form.h"
#include "game/state.h"

// Starts the intro. Until the animation is built the first paint goes
// straight to play mode.
void TForm1::nachalo() { switchToPlay(); }

// The end of the intro: a silver window with its buttons, a new game
// prepared, START holding the focus and the timer stopped.
void TForm1::switchToPlay()
{
    playMode = true;
    setColor(clSilver);
    for (Button* b : {&Button1, &Button2, &Button3})
        b->setVisible(true);
    for (Button* b : {&Button1, &Button2, &Button3})
        b->setEnabled(true);
    newgame1();
    hwTimerGetCounter();
    Button1.setEnabled(true);
    Button1.setFocus();
    Timer1.setEnabled(false);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "intro/intro.h"

#include "app/form.h"
#include "game/state.h"
#include "toolkit/guard.h"

// A picture that cannot be loaded is reported and left empty; the intro then
// draws only the other one, and the program goes on as usual.
static std::unique_ptr<Bitmap> loadPicture(const char* fileName)
{
    auto picture = std::make_unique<Bitmap>();
    try {
        picture->loadFromFile(fileName);
    } catch (const BitmapError& error) {
        reportErrorAndGoOn(error.what());
    }
    return picture;
}

// The intro's pictures and its constants, before the settings file is read.
void TForm1::loadIntro()
{
    introBmp0 = loadPicture("stro0.bmp");
    introBmp1 = loadPicture("stro1.bmp");
    tileSize = 56;
    tilesX = 4;
    tilesY = 4;
    introOffX = 230;
    introOffY = -50;
    Timer1.setInterval(introInterval);
}

// One frame at introTick and introShift, drawn over the last: the first
// diamond rises to the left, the second to the right, one pixel a tick.
void TForm1::stroy1()
{
    const int t = introTick, s = introShift;
    Canvas& c = canvas();
    for (int i = 1; i <= tilesX - 1; ++i)
        for (int j = 1; j <= tilesY - 1; ++j)
            c.Draw(i * tileSize + 785 - j * tileSize - s - introOffX,
                   995 - j * tileSize - i * tileSize - t - introOffY, *introBmp0);
    for (int i = 1; i <= tilesY - 1; ++i)
        for (int j = 1; j <= tilesX - 1; ++j)
            c.Draw(i * tileSize + 178 - j * tileSize + s - introOffX,
                   965 - j * tileSize - i * tileSize - t - introOffY, *introBmp1);
}

// Starts the intro, or starts it again after the window was repainted: the
// first frame, held while the count runs up from 92 to 175.
void TForm1::nachalo()
{
    Label5.setVisible(false);
    introTick = introShift = 174;
    stroy1();
    introTick = introShift = 92;
    playMode = false;
    for (Button* b : {&Button1, &Button2, &Button3})
        b->setVisible(false);
    Timer1.setEnabled(true);
}

// One tick of the intro: 83 ticks hold the first frame, 260 move it on by a
// pixel each, 114 hold the last, and the next switches to play mode.
void TForm1::introStep()
{
    const int t = introTick;
    if (t < 175) {
        ++introTick;
        introShift = introTick;
        return;
    }
    if (t < 435)
        stroy1();
    ++introTick;
    introShift = introTick;
    if (introTick == 550)
        switchToPlay();
}

// The end of the intro: a silver window with its buttons, a new game
// prepared, the flash calibrated, START holding the focus and the timer
// stopped until START.
void TForm1::switchToPlay()
{
    playMode = true;
    introTick = introShift = 92;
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

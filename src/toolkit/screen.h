// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

// The room that windows have on the screen: the available area of each
// monitor of the program's own X screen, the primary first. A window opens
// on the monitor that holds it, scaled down uniformly (layout unchanged) when
// it is larger than that monitor's room, and never where its title bar
// cannot be taken hold of. Without rooms (as in tests that set none) every
// window keeps its size and its place. Tests set rooms through TestSeam.

// In the window system's pixels; the pixel ratio is the monitor's image
// pixels per window pixel, which the choice of scale keeps in mind.
struct Monitor {
    int left = 0, top = 0, width = 0, height = 0;
    double pixelRatio = 1;
};

// The rooms from the monitors of the program's own screen. Windows shrink
// to fit unless the player set Qt's scale factors (QT_SCALE_FACTOR,
// QT_SCREEN_SCALE_FACTORS): then they have the size the player asked for.
// Where the platform places windows itself (Wayland), only the primary
// monitor's size counts. Application calls it.
void fitWindowsToScreen();

// For a platform with no screen that anybody looks at (the program on
// offscreen or minimal): no rooms, and every window keeps the place it was
// given, as read, since there is no place to put it. false undoes it.
void placeWindowsNowhere(bool nowhere = true);

// Whether the program can place its windows and read back where they are;
// Wayland lets it do neither, and there is nowhere to place them after
// placeWindowsNowhere.
bool platformPlacesWindows();

// The scale that fits a window of this outer size into the primary room:
// 1 when it fits or there is no room.
double scaleToFit(int outerWidth, int outerHeight);

// Where a window of this outer size opens when asked for at (left, top): on
// the monitor that holds the largest part of it, at the scale that fits that
// monitor and inside it when shrunk; a window on no monitor opens at
// (fallbackLeft, fallbackTop), fitted to the primary. Then it is moved the
// least distance that puts its title bar where it can be taken hold of. Any
// position the settings can hold is safe: nothing overflows.
struct Placement {
    int left = 0, top = 0;
    double scale = 1;
};
Placement placeWindow(long long left, long long top, int outerWidth, int outerHeight, int fallbackLeft,
                      int fallbackTop);

// Moves a shrunk window of this outer size at (left, top) the least distance
// that puts it inside the room of the monitor it was placed on.
void keepInRoom(int& left, int& top, int outerWidth, int outerHeight);

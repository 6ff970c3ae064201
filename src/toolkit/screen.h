// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The room that windows have on the screen. A window larger than the room
// is scaled down uniformly to fit it, layout unchanged, and shown inside it;
// a window that fits keeps its size and place. Without a room (as in tests
// that set none) every window keeps its size.

// In the window system's pixels; the pixel ratio is the screen's image
// pixels per window pixel, which the choice of scale keeps in mind.
void setScreenRoom(int left, int top, int width, int height, double pixelRatio);
void clearScreenRoom();

// The room from the primary screen's available area, unless the player set
// Qt's scale factors (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS): then the
// window has the size the player asked for. Application calls it.
void fitWindowsToScreen();

// The scale that fits a window of this outer size into the room: 1 when it
// fits or there is no room.
double scaleToFit(int outerWidth, int outerHeight);

// Moves a window of this outer size at (left, top) the least distance that
// puts it inside the room (to its top-left corner where it is too large).
void keepInRoom(int& left, int& top, int outerWidth, int outerHeight);

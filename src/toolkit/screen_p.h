// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/placement.h"

// The screens as Qt has them, for the window's placement (toolkit/placement.h).

// The monitors of the program's own X screen, the primary first, where the
// program places its windows; else the primary alone. Windows shrink to fit
// unless the player set Qt's scale factors (QT_SCALE_FACTOR,
// QT_SCREEN_SCALE_FACTORS): then they have the size the player asked for.
Screens readScreens(bool placesWindows);

// The screens of the running platform: on X11 the program places its
// windows; on Wayland the compositor does; offscreen or minimal, nobody
// looks, so there is no room and nowhere to place a window: it keeps the
// place it was given, as read. Tests replace them through TestSeam.
Screens screensNow();

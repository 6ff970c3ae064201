// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the platform knows of Wayland itself: whether the compositor is
// there, and the ends that Qt's Wayland plugin makes its own way.

#include <QtGlobal>

// Whether the Wayland compositor that the session names has gone: its
// socket refuses. XWayland, the X server beside it, goes with it.
bool compositorGone();

// On Wayland: the compositor's loss, which Qt's plugin answers with _exit,
// runs `save` first. `previous` gets every other message.
void watchForLostWayland(QtMessageHandler previous, void (*save)());

// Ends the process with the status at once, where Qt's teardown could wait
// for ever (Qt 6.4's Wayland plugin); otherwise returns.
void endBeforeHangingTeardown(int status);

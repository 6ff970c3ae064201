// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The X server's word on which process made a window (X-Resource): asked
// in a build with libxcb-res (VORNELS_X11_RES, x11/res.cpp); without it
// (x11/res_none.cpp) the server tells nothing.

#include <xcb/xcb.h>

// Whether the X server tells the process of a window's client (X-Resource 1.2).
bool serverTellsProcesses(xcb_connection_t* c);

// The process of the client that made the window, as the X server knows it
// from its connection; 0 when it cannot tell (a client from elsewhere).
long processOfClient(xcb_connection_t* c, xcb_window_t window);

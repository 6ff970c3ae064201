// SPDX-License-Identifier: GPL-3.0-or-later
// A build without libxcb-res (VORNELS_X11_RES off): the X server is never
// asked, and a window's own _NET_WM_PID counts, beside this host's name.
#include "platform/x11/res.h"

bool serverTellsProcesses(xcb_connection_t*) { return false; }

long processOfClient(xcb_connection_t*, xcb_window_t) { return 0; }

// SPDX-License-Identifier: GPL-3.0-or-later
// A build without libxcb (VORNELS_X11 off): the toolkit makes no X11
// request of its own, as off X11 (toolkit/x11.h).
#include "toolkit/x11.h"

void onDestroyedFromOutside(QWidget*, std::function<void()>) {}

void forgetWindow(QWidget*) {}

bool coverBeyond(QWidget*, const QSize&, TColor) { return false; }

bool bringForward(const std::function<bool(long pid)>&) { return false; }

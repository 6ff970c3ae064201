// SPDX-License-Identifier: GPL-3.0-or-later
// A build without libxcb (VORNELS_X11 off): the platform makes no X11
// request of its own, as off X11 (platform/x11.h).
#include "platform/x11.h"

void onDestroyedFromOutside(QWidget*, std::function<void()>) {}

void forgetWindow(QWidget*) {}

bool coverBeyond(QWidget*, const QSize&, const QColor&) { return false; }

bool bringForward(const std::function<bool(long pid)>&) { return false; }

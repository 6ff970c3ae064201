// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the toolkit asks of X11 itself, where Qt has no way (x11/x11.cpp).
// Off X11 each call does nothing, as in a build without libxcb (VORNELS_X11
// off), which has x11/x11_none.cpp in its place.

#include <functional>

class QColor;
class QSize;
class QWidget;

// An X window can be destroyed from outside (xdotool windowclose, a crashed
// compositor), which Qt does not report: it would go on waiting for a window
// that is gone.

// After the widget's native window has been destroyed from outside, calls
// back once from the event loop. The errors that Qt's later requests to the
// vanished window bring are kept quiet. Does nothing off X11.
void onDestroyedFromOutside(QWidget* widget, std::function<void()> callback);

// Before the widget goes: no call back any more, nothing kept of it.
void forgetWindow(QWidget* widget);

// Covers the part of the widget's X window beyond its first `covered`
// pixels (right of them and below them) with two child windows that the X
// server fills with the colour. Qt's own drawing keeps a buffer of the
// window's size; what it never draws there costs no memory, so a window made
// huge by the user stays as cheap as a normal one. False where it cannot
// (off X11, or before the native window is made).
bool coverBeyond(QWidget* widget, const QSize& covered, const QColor& color);

// Brings forward the main window of another process of this machine for
// which `ofProcess(pid)` holds: asks the window manager to activate it
// (_NET_ACTIVE_WINDOW, as a taskbar does), or without one raises it and
// gives it the keyboard. A window's process is the one the X server says
// made it (X-Resource, in a build with libxcb-res), else its _NET_WM_PID,
// which any client may set, and only beside this host's name in its
// WM_CLIENT_MACHINE. False when no such window is found, and off X11.
bool bringForward(const std::function<bool(long pid)>& ofProcess);

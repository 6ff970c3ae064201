// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/platform.h"

#include <QGuiApplication>

Platform platform()
{
    const QString name = QGuiApplication::platformName();
    if (name == "xcb")
        return Platform::X11;
    // Matched by its start, since Qt's Wayland plugins go by several names: "wayland-egl" counts
    // here as "wayland" does.
    if (name.startsWith("wayland"))
        return Platform::Wayland;
    if (name == "offscreen" || name == "minimal")
        return Platform::NoScreen;
    return Platform::Other;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which window system the program runs on, as Qt's plugin says; the one
// place that reads the plugin's name.
enum class Platform {
    X11,      // xcb: the program places its window, and x11.cpp's calls work
    Wayland,  // the compositor places the window
    NoScreen, // offscreen or minimal: nobody looks, a box would wait for ever
    Other,    // any other plugin, and before the application is made
};

// The platform of the running application.
Platform platform();

// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include "platform/platform.h"
#include "toolkit/screen_p.h"
#include "toolkit/test_seam.h"

// Outlives each call: once a test has set it, screensNow keeps answering with it until setScreens
// is given an empty optional.
static std::optional<Screens> replacement;

void TestSeam::setScreens(std::optional<Screens> screens) { replacement = std::move(screens); }

static Monitor roomOf(const QScreen* screen)
{
    const QRect available = screen->availableGeometry();
    return {available.x(), available.y(), available.width(), available.height(), screen->devicePixelRatio()};
}

Screens readScreens(bool placesWindows)
{
    // A variable that is set but empty counts as not set, so windows still shrink to fit.
    const bool playersScale = !qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR") ||
                              !qEnvironmentVariableIsEmpty("QT_SCREEN_SCALE_FACTORS");
    Screens screens{{}, !playersScale, placesWindows};
    const QScreen* primary = QGuiApplication::primaryScreen();
    // With no primary screen the list stays empty, but both flags still hold.
    if (!primary)
        return screens;
    screens.monitors.push_back(roomOf(primary));
    if (placesWindows) {
        // The siblings include the primary itself, which is skipped here so that it stays first
        // and is not listed twice.
        for (const QScreen* screen : primary->virtualSiblings())
            if (screen != primary)
                screens.monitors.push_back(roomOf(screen));
    }
    return screens;
}

Screens screensNow()
{
    // A replacement without monitors still counts: what matters is that one is set.
    if (replacement)
        return *replacement;
    switch (platform()) {
    case Platform::NoScreen:
        return {{}, true, false};
    case Platform::Wayland:
        return readScreens(false);
    default:
        return readScreens(true);
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/screen.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include "toolkit/platform.h"
#include "toolkit/test_seam.h"

static std::vector<Monitor> monitors; // the primary first
static bool shrinkToFit = true;

// The part of a title bar that must lie on a monitor for the player to
// drag it, and the title bar's height, which the frame gives only later.
constexpr long long gripWidth = 64;
constexpr long long titleHeight = 24;

// Rooms for windows; with shrink false (the player chose a scale) windows
// are placed but keep their size.
static void setScreenRooms(std::vector<Monitor> rooms, bool shrink)
{
    for (Monitor& m : rooms)
        if (m.pixelRatio <= 0)
            m.pixelRatio = 1;
    monitors = std::move(rooms);
    shrinkToFit = shrink;
}

void TestSeam::setScreenRooms(std::vector<Monitor> rooms, bool shrink)
{
    ::setScreenRooms(std::move(rooms), shrink);
}

void TestSeam::setScreenRoom(int left, int top, int width, int height, double pixelRatio)
{
    ::setScreenRooms({{left, top, width, height, pixelRatio}}, true);
}

void TestSeam::clearScreenRoom() { monitors.clear(); }

// A window on no screen that anybody looks at is nowhere: it keeps the
// place it was given.
static bool noScreen = false;

void placeWindowsNowhere(bool nowhere)
{
    noScreen = nowhere;
    if (nowhere)
        monitors.clear();
}

bool platformPlacesWindows() { return !noScreen && platform() != Platform::Wayland; }

static Monitor roomOf(const QScreen* screen)
{
    const QRect available = screen->availableGeometry();
    return {available.x(), available.y(), available.width(), available.height(), screen->devicePixelRatio()};
}

void fitWindowsToScreen()
{
    const bool playersScale = !qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR") ||
                              !qEnvironmentVariableIsEmpty("QT_SCREEN_SCALE_FACTORS");
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    std::vector<Monitor> rooms{roomOf(primary)};
    if (platformPlacesWindows()) {
        for (const QScreen* screen : primary->virtualSiblings())
            if (screen != primary)
                rooms.push_back(roomOf(screen));
    }
    setScreenRooms(std::move(rooms), !playersScale);
}

// In steps of 1/32 of an image pixel per design pixel, so that every length
// of 32 design pixels (a grid that layouts commonly keep to) stays a whole
// number of image pixels and such tiles are all the same size.
static double scaleToFit(const Monitor& room, int outerWidth, int outerHeight)
{
    if (!shrinkToFit || room.width <= 0 || room.height <= 0 || outerWidth <= 0 || outerHeight <= 0)
        return 1;
    const double fit = std::min(double(room.width) / outerWidth, double(room.height) / outerHeight);
    if (fit >= 1)
        return 1;
    const double steps = 32 * room.pixelRatio;
    const double snapped = std::floor(fit * steps) / steps;
    return snapped > 0 ? snapped : fit;
}

double scaleToFit(int outerWidth, int outerHeight)
{
    return monitors.empty() ? 1 : scaleToFit(monitors.front(), outerWidth, outerHeight);
}

// 64-bit throughout: a position read from a file may be near the limits of int.
static long long overlap(long long start, long long length, long long roomStart, long long roomLength)
{
    return std::max(0LL, std::min(start + length, roomStart + roomLength) - std::max(start, roomStart));
}

static const Monitor* roomHolding(long long left, long long top, int width, int height)
{
    const Monitor* best = nullptr;
    long long most = 0;
    for (const Monitor& m : monitors) {
        const long long area = overlap(left, width, m.left, m.width) * overlap(top, height, m.top, m.height);
        if (area > most) {
            most = area;
            best = &m;
        }
    }
    return best;
}

static long long clamp(long long value, long long low, long long high)
{
    return std::max(low, std::min(value, std::max(low, high)));
}

static void keepInside(const Monitor& m, long long& left, long long& top, int width, int height)
{
    left = clamp(left, m.left, m.left + m.width - width);
    top = clamp(top, m.top, m.top + m.height - height);
}

// The title bar, the window's top strip, lies on some monitor with at least
// a grip's width of it, its top not above that monitor's; else the window
// moves the least distance that makes it so.
static void reachTitleBar(long long& left, long long& top, int width)
{
    const long long grip = std::min<long long>(gripWidth, width);
    long long bestLeft = left, bestTop = top, shortest = LLONG_MAX;
    for (const Monitor& m : monitors) {
        const long long x = clamp(left, m.left + grip - width, m.left + m.width - grip);
        const long long y = clamp(top, m.top, m.top + m.height - titleHeight);
        const long long distance = std::llabs(x - left) + std::llabs(y - top);
        if (distance < shortest) {
            shortest = distance;
            bestLeft = x;
            bestTop = y;
        }
    }
    left = bestLeft;
    top = bestTop;
}

Placement placeWindow(long long left, long long top, int outerWidth, int outerHeight, int fallbackLeft,
                      int fallbackTop)
{
    if (monitors.empty())
        return {int(clamp(left, INT_MIN / 2, INT_MAX / 2)), int(clamp(top, INT_MIN / 2, INT_MAX / 2)), 1};
    const Monitor* room = roomHolding(left, top, outerWidth, outerHeight);
    if (!room) {
        left = fallbackLeft;
        top = fallbackTop;
        room = &monitors.front();
    }
    const double scale = scaleToFit(*room, outerWidth, outerHeight);
    const int width = int(std::lround(outerWidth * scale)), height = int(std::lround(outerHeight * scale));
    if (scale < 1)
        keepInside(*room, left, top, width, height);
    reachTitleBar(left, top, width);
    return {int(left), int(top), scale};
}

void keepInRoom(int& left, int& top, int outerWidth, int outerHeight)
{
    const Monitor* room = roomHolding(left, top, outerWidth, outerHeight);
    if (!room)
        return;
    long long x = left, y = top;
    keepInside(*room, x, y, outerWidth, outerHeight);
    left = int(x);
    top = int(y);
}

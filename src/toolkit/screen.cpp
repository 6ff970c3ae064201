// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/screen.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

static QRect room;
static double roomPixelRatio = 1;

void setScreenRoom(int left, int top, int width, int height, double pixelRatio)
{
    room = QRect(left, top, width, height);
    roomPixelRatio = pixelRatio > 0 ? pixelRatio : 1;
}

void clearScreenRoom() { room = QRect(); }

void fitWindowsToScreen()
{
    if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR") ||
        !qEnvironmentVariableIsEmpty("QT_SCREEN_SCALE_FACTORS"))
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    setScreenRoom(available.x(), available.y(), available.width(), available.height(),
                  screen->devicePixelRatio());
}

// In steps of 1/32 of an image pixel per design pixel, so that every length
// of 32 design pixels (a grid that layouts commonly keep to) stays a whole
// number of image pixels and such tiles are all the same size.
double scaleToFit(int outerWidth, int outerHeight)
{
    if (room.isEmpty() || outerWidth <= 0 || outerHeight <= 0)
        return 1;
    const double fit = std::min(double(room.width()) / outerWidth, double(room.height()) / outerHeight);
    if (fit >= 1)
        return 1;
    const double steps = 32 * roomPixelRatio;
    const double snapped = std::floor(fit * steps) / steps;
    return snapped > 0 ? snapped : fit;
}

void keepInRoom(int& left, int& top, int outerWidth, int outerHeight)
{
    if (room.isEmpty())
        return;
    left = std::max(room.left(), std::min(left, room.x() + room.width() - outerWidth));
    top = std::max(room.top(), std::min(top, room.y() + room.height() - outerHeight));
}

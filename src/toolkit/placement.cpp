// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/placement.h"

#include <algorithm>

#include <QtGlobal>

ClientSize fitClientSize(int outerWidth, int outerHeight, const FrameMargins& frame, int leastWidth,
                         int leastHeight)
{
    return {std::max(outerWidth - frame.left - frame.right, leastWidth),
            std::max(outerHeight - frame.top - frame.bottom, leastHeight)};
}

static bool isEmpty(const FrameMargins& frame)
{
    return frame.left == 0 && frame.top == 0 && frame.right == 0 && frame.bottom == 0;
}

FrameFit fitFirstFrame(int outerWidth, int outerHeight, int width, int height, bool byUser,
                       const FrameMargins& frame, int leastWidth, int leastHeight)
{
    if (isEmpty(frame))
        return {FrameFit::Wait, {}};
    if (width != outerWidth || height != outerHeight || byUser)
        return {FrameFit::Leave, {}};
    return {FrameFit::Resize, fitClientSize(outerWidth, outerHeight, frame, leastWidth, leastHeight)};
}

// qRound, as the canvas and the controls round.
WindowSize sizeAtScale(int designWidth, int designHeight, double scale)
{
    return {qRound(designWidth * scale), qRound(designHeight * scale)};
}

double boundsScale(bool platformPlaces, double placedScale, double fittingScale)
{
    return platformPlaces ? placedScale : fittingScale;
}

Opening openOnScreen(bool placed, bool platformPlaces, double scale, double placedScale)
{
    if (placed || !platformPlaces)
        return {};
    return {true, placedScale != scale};
}

Move keptOnScreen(double scale, int frameLeft, int frameTop, int keptLeft, int keptTop, int hiddenLeft,
                  int hiddenTop)
{
    if (scale >= 1 || (keptLeft == frameLeft && keptTop == frameTop))
        return {};
    return {true, keptLeft + hiddenLeft, keptTop + hiddenTop};
}

bool showsHiddenFrame(int dx, int dy, const FrameMargins& frame)
{
    const bool within = dx >= 0 && dx <= frame.left && dy >= 0 && dy <= frame.top;
    return within && !(dx == 0 && dy == 0) && !(dx == frame.left && dy == frame.top);
}

void WindowPlace::measureHiddenFrame(int frameLeft, int frameTop, const FrameMargins& frame)
{
    if (hiddenSettled_ || !placed_ || isEmpty(frame))
        return;
    const int dx = movedLeft_ - frameLeft, dy = movedTop_ - frameTop;
    const bool asAsked = dx == 0 && dy == 0;
    if (!asAsked && !showsHiddenFrame(dx, dy, frame))
        return;
    hiddenSettled_ = true;
    if (asAsked)
        return;
    hiddenLeft_ = dx;
    hiddenTop_ = dy;
}

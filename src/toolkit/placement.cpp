// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/placement.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <QtGlobal>

// Decides by arithmetic alone where a window goes, how large it is and at what scale, and returns
// the answers as values for the caller to carry out. setBounds() stores the design that open() and
// see() work from; open() then picks the monitor, scale and position once, and see() takes in each
// frame reported afterwards. The free functions hold the geometry, while WindowPlacement keeps
// what must last between calls: the scale, the last move asked for, the hidden frame and the last
// known position.
static bool isEmpty(const FrameMargins& frame)
{
    return frame.left == 0 && frame.top == 0 && frame.right == 0 && frame.bottom == 0;
}

// An outer size of 800 by 600 with margins of 4 left, right and below and 24 on top gives a client
// of 792 by 572. With a least width of 796 the client becomes 796 wide, and the whole window 804.
ClientSize fitClientSize(int outerWidth, int outerHeight, const FrameMargins& frame, int leastWidth,
                         int leastHeight)
{
    return {std::max(outerWidth - frame.left - frame.right, leastWidth),
            std::max(outerHeight - frame.top - frame.bottom, leastHeight)};
}

FrameFit fitFirstFrame(int outerWidth, int outerHeight, int width, int height, bool byUser,
                       const FrameMargins& frame, int leastWidth, int leastHeight)
{
    // Tested before the sizes, because Wait is the one answer after which see() tries again; Leave
    // would use up the single fit before a frame is known.
    if (isEmpty(frame))
        return {FrameFit::Wait, {}};
    if (width != outerWidth || height != outerHeight || byUser)
        return {FrameFit::Leave, {}};
    return {FrameFit::Resize, fitClientSize(outerWidth, outerHeight, frame, leastWidth, leastHeight)};
}

bool showsHiddenFrame(int dx, int dy, const FrameMargins& frame)
{
    // With extents of 20 left and 40 on top, an offset of (20, 10) shows a hidden frame, while (0,
    // 0) and (20, 40) do not.
    const bool within = dx >= 0 && dx <= frame.left && dy >= 0 && dy <= frame.top;
    return within && !(dx == 0 && dy == 0) && !(dx == frame.left && dy == frame.top);
}

// qRound, as the canvas and the controls round.
WindowSize sizeAtScale(int designWidth, int designHeight, double scale)
{
    return {qRound(designWidth * scale), qRound(designHeight * scale)};
}

// The part of a title bar that must lie on a monitor for the player to
// drag it, and the title bar's height, which the frame gives only later.
constexpr long long gripWidth = 64;
constexpr long long titleHeight = 24;

// In steps of 1/32 of an image pixel per design pixel, so that every length
// of 32 design pixels (a grid that layouts commonly keep to) stays a whole
// number of image pixels and such tiles are all the same size.
static double scaleToFit(const Monitor& room, bool shrink, int outerWidth, int outerHeight)
{
    if (!shrink || room.width <= 0 || room.height <= 0 || outerWidth <= 0 || outerHeight <= 0)
        return 1;
    // The tighter of the two directions decides, so the window fits in both.
    const double fit = std::min(double(room.width) / outerWidth, double(room.height) / outerHeight);
    if (fit >= 1)
        return 1;
    // At pixel ratio 1 a window of 1440 by 900 in a room of 1366 by 728 fits at about 0.809, which
    // snaps to 25/32 = 0.78125; at ratio 2 the steps are 1/64 and it gets 51/64. Rounding down
    // keeps the result within the fit.
    const double steps = 32 * (room.pixelRatio > 0 ? room.pixelRatio : 1);
    const double snapped = std::floor(fit * steps) / steps;
    // A fit smaller than one step would snap to 0, and the window would have no size.
    return snapped > 0 ? snapped : fit;
}

double scaleToFit(const Screens& screens, int outerWidth, int outerHeight)
{
    return screens.monitors.empty()
               ? 1
               : scaleToFit(screens.monitors.front(), screens.shrink, outerWidth, outerHeight);
}

// 64-bit throughout: a position read from a file may be near the limits of int.
static long long overlap(long long start, long long length, long long roomStart, long long roomLength)
{
    // Held at 0 for spans that do not meet: roomHolding() multiplies two overlaps, and two
    // negative ones would pass for a positive area.
    return std::max(0LL, std::min(start + length, roomStart + roomLength) - std::max(start, roomStart));
}

// Returns null when the window covers no part of a monitor; merely touching an edge gives area 0
// and does not count. On equal areas the earlier monitor wins. The pointer goes into
// screens.monitors, so it lasts only as long as that list is unchanged.
static const Monitor* roomHolding(const Screens& screens, long long left, long long top, int width,
                                  int height)
{
    const Monitor* best = nullptr;
    long long most = 0;
    for (const Monitor& m : screens.monitors) {
        const long long area = overlap(left, width, m.left, m.width) * overlap(top, height, m.top, m.height);
        if (area > most) {
            most = area;
            best = &m;
        }
    }
    return best;
}

// Unlike std::clamp this allows high below low, and low then wins: something too large for its
// room is aligned with the room's left or top edge.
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
static void reachTitleBar(const Screens& screens, long long& left, long long& top, int width)
{
    // A window narrower than the grip can only offer its own width.
    const long long grip = std::min<long long>(gripWidth, width);
    long long bestLeft = left, bestTop = top, shortest = LLONG_MAX;
    for (const Monitor& m : screens.monitors) {
        // On a monitor from 0 to 1920, a window 800 wide may have its left edge from -736 to 1856,
        // which leaves 64 pixels showing at either side.
        const long long x = clamp(left, m.left + grip - width, m.left + m.width - grip);
        const long long y = clamp(top, m.top, m.top + m.height - titleHeight);
        const long long distance = std::llabs(x - left) + std::llabs(y - top);
        // A position already within reach on one monitor has distance 0 there, which no other
        // monitor can beat, so the window stays put.
        if (distance < shortest) {
            shortest = distance;
            bestLeft = x;
            bestTop = y;
        }
    }
    left = bestLeft;
    top = bestTop;
}

Placement placeWindow(const Screens& screens, long long left, long long top, int outerWidth, int outerHeight,
                      int fallbackLeft, int fallbackTop)
{
    // Half the range of int makes the narrowing exact and leaves room to add a size or a margin
    // later.
    if (screens.monitors.empty())
        return {int(clamp(left, INT_MIN / 2, INT_MAX / 2)), int(clamp(top, INT_MIN / 2, INT_MAX / 2)), 1};
    // The monitor is chosen with the unscaled size, since the scale depends on which monitor it
    // is.
    const Monitor* room = roomHolding(screens, left, top, outerWidth, outerHeight);
    if (!room) {
        left = fallbackLeft;
        top = fallbackTop;
        room = &screens.monitors.front();
    }
    const double scale = scaleToFit(*room, screens.shrink, outerWidth, outerHeight);
    const int width = int(std::lround(outerWidth * scale)), height = int(std::lround(outerHeight * scale));
    // Only a shrunk window is pulled wholly inside; one at full scale may hang over an edge as
    // long as its title bar can be reached.
    if (scale < 1)
        keepInside(*room, left, top, width, height);
    reachTitleBar(screens, left, top, width);
    return {int(left), int(top), scale};
}

// The room is compared with the frame as seen, but the answer is a position to move to, so the
// hidden frame is added last. A frame seen at -20 with 20 hidden, in a room starting at 0, is
// clamped to 0 and gives a move to 20.
Move keptInRoom(const Screens& screens, double scale, int frameLeft, int frameTop, int outerWidth,
                int outerHeight, int hiddenLeft, int hiddenTop)
{
    if (scale >= 1)
        return {};
    const Monitor* room = roomHolding(screens, frameLeft, frameTop, outerWidth, outerHeight);
    if (!room)
        return {};
    long long left = frameLeft, top = frameTop;
    keepInside(*room, left, top, outerWidth, outerHeight);
    if (left == frameLeft && top == frameTop)
        return {};
    return {true, int(left) + hiddenLeft, int(top) + hiddenTop};
}

// Far beyond any screen, and still nowhere near the limits of Qt's arithmetic.
static int sane(int position) { return std::clamp(position, -(1 << 24), 1 << 24); }

// Every move the class answers with is made here, so that settleHiddenFrame() can compare the next
// frame with the position last asked for.
Move WindowPlacement::moveTo(int left, int top)
{
    movedLeft_ = sane(left);
    movedTop_ = sane(top);
    return {true, movedLeft_, movedTop_};
}

WindowChange WindowPlacement::setBounds(int left, int top, int outerWidth, int outerHeight)
{
    designLeft_ = left;
    designTop_ = top;
    designWidth_ = outerWidth;
    designHeight_ = outerHeight;
    // Once placed, the known position comes from the frames seen, and once the window system is
    // lost it must stay as last seen.
    if (!placed_ && !lost_) {
        knownLeft_ = left;
        knownTop_ = top;
    }
    // Only the scale is taken from placeWindow(); the move below goes to the position as given.
    const double scale = screens_.placesWindows
                             ? placeWindow(screens_, left, top, outerWidth, outerHeight, left, top).scale
                             : scaleToFit(screens_, outerWidth, outerHeight);
    WindowChange change;
    // Compared before scale_ is overwritten, so controls are laid out anew only when the scale
    // really changes.
    change.rescale = scale != scale_;
    scale_ = scale;
    change.move = moveTo(left, top);
    return change;
}

WindowChange WindowPlacement::setPosition(int left, int top)
{
    if (lost_)
        return {};
    // No move is answered yet; open() starts from this position.
    if (!placed_) {
        knownLeft_ = left;
        knownTop_ = top;
        return {};
    }
    WindowChange change;
    change.move = moveTo(left, top);
    return change;
}

WindowChange WindowPlacement::open()
{
    if (placed_ || lost_ || !screens_.placesWindows)
        return {};
    // The position asked for comes first, and the design's own serves as the fallback when that
    // lies on no monitor.
    const Placement at =
        placeWindow(screens_, knownLeft_, knownTop_, designWidth_, designHeight_, designLeft_, designTop_);
    WindowChange change;
    change.rescale = at.scale != scale_;
    scale_ = at.scale;
    change.move = moveTo(at.left, at.top);
    // From here on left() and top() follow the frame, and a further open() changes nothing.
    placed_ = true;
    return change;
}

void WindowPlacement::settleHiddenFrame(const FrameSeen& frame)
{
    if (hiddenSettled_ || !placed_ || !frame.shown || isEmpty(frame.margins))
        return;
    // Moved to (100, 100) and seen at (80, 90), the frame is off by (20, 10); with extents that
    // allow it, that becomes the hidden frame, and left(80) reads 100 again.
    const int dx = movedLeft_ - frame.left, dy = movedTop_ - frame.top;
    const bool asAsked = dx == 0 && dy == 0;
    if (!asAsked && !showsHiddenFrame(dx, dy, frame.margins))
        return;
    // Set for a frame placed exactly as asked too: the hidden frame then stays 0, and later
    // offsets are not taken for one.
    hiddenSettled_ = true;
    if (asAsked)
        return;
    hiddenLeft_ = dx;
    hiddenTop_ = dy;
}

WindowChange WindowPlacement::see(const FrameSeen& frame)
{
    // Comes first because both keptInRoom() and the position read at the end add the hidden frame.
    settleHiddenFrame(frame);
    WindowChange change;
    const WindowSize outer = outerSize();
    // An outer width of 0 means no bounds have been set, so there is nothing to fit to yet.
    if (!firstFrameFitted_ && frame.shown && outer.width > 0) {
        const FrameFit fit =
            fitFirstFrame(outer.width, outer.height, frame.width, frame.height, frame.byUser, frame.margins,
                          qRound(leastWidth_ * scale_), qRound(leastHeight_ * scale_));
        if (fit.step != FrameFit::Wait)
            firstFrameFitted_ = true;
        if (fit.step == FrameFit::Resize) {
            change.resize = true;
            change.client = fit.client;
            // Checked with the outer size the window is about to have, not the size it has before
            // the resize.
            const Move kept = keptInRoom(screens_, scale_, frame.left, frame.top, outer.width, outer.height,
                                         hiddenLeft_, hiddenTop_);
            if (kept.move)
                change.move = moveTo(kept.left, kept.top);
        }
    }
    // Kept up to date with each frame, because after loseWindowSystem() these values are all that
    // is left to read.
    if (following()) {
        knownLeft_ = left(frame.left);
        knownTop_ = top(frame.top);
    }
    return change;
}

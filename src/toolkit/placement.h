// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <utility>
#include <vector>

// The window's place, from the settings file's Left and Top to the window
// and back, as plain values: the monitors' rooms, where the window opens and
// at what scale, how its first frame is fitted and kept in its room, the
// frame border that a window manager hides in its extents, and what reading
// the place gives. WindowPlacement owns it all; Form hands it Qt's facts
// and applies its answers. The rules below it are plain functions, free of
// any window, so that they can be tested alone.

// A frame's extents around the client area, in the window's pixels.
struct FrameMargins {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct ClientSize {
    int width = 0, height = 0;
};

// The client area that makes frame and client the outer size, but never
// less than the least client size: a frame that claims more of the outer
// size than it leaves (an invisible shadow counted in its extents) does not
// cut into what the window draws.
ClientSize fitClientSize(int outerWidth, int outerHeight, const FrameMargins& frame, int leastWidth,
                         int leastHeight);

// The window manager's frame is known only once the window is on the
// screen; then, once, the client area is sized so that frame and client make
// the outer size. No frame yet (or none at all: the client is the whole
// window) waits for one; a window already resized from the size it was set
// to (width by height, against the outer size), or minimised, maximised or
// full screen by the user, is left as the user has it. Later frames (a
// maximised one, say) are the user's business.
struct FrameFit {
    enum Step { Wait, Leave, Resize } step = Wait;
    ClientSize client; // for Resize
};
FrameFit fitFirstFrame(int outerWidth, int outerHeight, int width, int height, bool byUser,
                       const FrameMargins& frame, int leastWidth, int leastHeight);

// A window manager places a window by its visible frame, with NorthWest
// gravity at the position asked; where the frame's extents also count an
// invisible border (weston's XWayland shadow), Qt reports the frame that
// much further up and left. The frame found (dx, dy) up and left of where
// the window was moved to shows such a border when it lies within the
// extents. None is shown by a window manager that places as asked (no
// offset), nor by a frame just the extents up and left: that is the client
// still where the window was asked to be, before Qt has moved it inside
// its frame.
bool showsHiddenFrame(int dx, int dy, const FrameMargins& frame);

// A design size at a scale, rounded as the canvas rounds its edges.
struct WindowSize {
    int width = 0, height = 0;
};
WindowSize sizeAtScale(int designWidth, int designHeight, double scale);

// The room a window has on a monitor, its available area in the window
// system's pixels; the pixel ratio is the monitor's image pixels per window
// pixel, which the choice of scale keeps in mind.
struct Monitor {
    int left = 0, top = 0, width = 0, height = 0;
    double pixelRatio = 1;
};

// The screens as the window system has them. A window opens on the monitor
// that holds it, scaled down uniformly (layout unchanged) when it is larger
// than that monitor's room, and never where its title bar cannot be taken
// hold of. Without monitors every window keeps its size and its place.
struct Screens {
    std::vector<Monitor> monitors; // the primary first
    // False when the player set Qt's scale factors: windows are placed but
    // keep the size the player asked for.
    bool shrink = true;
    // Whether the program places its windows and reads back where they
    // are; where the platform places them (Wayland), or where nobody looks
    // (offscreen), it does neither.
    bool placesWindows = true;
};

// The scale that fits a window of this outer size into the primary room:
// 1 when it fits or there is no room.
double scaleToFit(const Screens& screens, int outerWidth, int outerHeight);

// Where a window of this outer size opens when asked for at (left, top): on
// the monitor that holds the largest part of it, at the scale that fits that
// monitor and inside it when shrunk; a window on no monitor opens at
// (fallbackLeft, fallbackTop), fitted to the primary. Then it is moved the
// least distance that puts its title bar where it can be taken hold of. Any
// position the settings can hold is safe: nothing overflows.
struct Placement {
    int left = 0, top = 0;
    double scale = 1;
};
Placement placeWindow(const Screens& screens, long long left, long long top, int outerWidth, int outerHeight,
                      int fallbackLeft, int fallbackTop);

// A window shrunk to fit (scale below 1), its frame of this outer size seen
// at (frameLeft, frameTop), is moved the least distance that puts it inside
// the room of the monitor that holds it, in the terms it is moved in: its
// hidden frame added. A window at full scale, on no monitor, or already in
// its room, stays.
struct Move {
    bool move = false;
    int left = 0, top = 0;
};
Move keptInRoom(const Screens& screens, double scale, int frameLeft, int frameTop, int outerWidth,
                int outerHeight, int hiddenLeft, int hiddenTop);

// What Qt says of the window's frame when anything about it changed.
struct FrameSeen {
    bool shown = false;    // the native window is made and visible
    int left = 0, top = 0; // where the frame is, extents included
    FrameMargins margins;
    int width = 0, height = 0; // the client area
    bool byUser = false;       // minimised, maximised or full screen
};

// What Form does to the window for an answer, in this order: the design
// sizes anew at the scale (the controls with them), the client area
// resized, the frame moved.
struct WindowChange {
    bool rescale = false;
    bool resize = false;
    ClientSize client;
    Move move;
};

// The window's place, in the terms it is moved in: a position read back and
// moved to again puts it in the same place. Until the window is placed,
// reading gives what was set; once placed, where the frame is, less the
// hidden frame; once the window system is gone, where it was last seen.
class WindowPlacement {
  public:
    // The screens as they are now; the next placing decisions use them.
    void setScreens(Screens screens) { screens_ = std::move(screens); }

    // The design's position and outer size, frame and caption bar
    // included: where a window asked for on no monitor opens. The scale is
    // that of the monitor it is on where the program places windows, else
    // the one that fits the primary room; the window moves there.
    WindowChange setBounds(int left, int top, int outerWidth, int outerHeight);
    // The least client area, in design pixels.
    void setLeastClientSize(int width, int height)
    {
        leastWidth_ = width;
        leastHeight_ = height;
    }
    double scale() const { return scale_; }
    WindowSize outerSize() const { return sizeAtScale(designWidth_, designHeight_, scale_); }

    // Left and Top set: before the window is placed, that is where it will
    // open; once placed, the frame moves there; once the window system is
    // gone, nothing moves it.
    WindowChange setPosition(int left, int top);

    // As the window shows, once, and only where the program places windows:
    // on the monitor that holds the place asked for, at that monitor's scale.
    WindowChange open();
    bool placed() const { return placed_; }

    // The frame seen. The window manager's answer to the program's own
    // move is the first frame seen, once the window is placed, where that
    // move put it: as asked, or up and left within the extents (a hidden
    // frame). It settles the hidden frame for good: a move by the player, a
    // maximise, a restore or a frame reported with stale extents later
    // would pass for one. A frame seen elsewhere is no answer yet: weston's
    // XWayland shows the frame at 0, 0 until the compositor has placed it.
    // The first frame known fits the client area (fitFirstFrame), and a
    // shrunk window is kept in its room.
    WindowChange see(const FrameSeen& frame);
    int hiddenLeft() const { return hiddenLeft_; }
    int hiddenTop() const { return hiddenTop_; }
    bool hiddenSettled() const { return hiddenSettled_; }

    // Where the window is, its frame seen at (frameLeft, frameTop).
    int left(int frameLeft) const { return following() ? frameLeft + hiddenLeft_ : knownLeft_; }
    int top(int frameTop) const { return following() ? frameTop + hiddenTop_ : knownTop_; }

    void loseWindowSystem() { lost_ = windowLost_ = true; }
    bool windowSystemLost() const { return lost_; }
    // The native window destroyed from outside: what Qt says of its frame
    // from then on is of no window, and it stays where it was last seen.
    void loseWindow() { windowLost_ = true; }

  private:
    // The frame's place is read from the window while there is a placed one.
    bool following() const { return placed_ && !windowLost_; }
    Move moveTo(int left, int top);
    void settleHiddenFrame(const FrameSeen& frame);

    Screens screens_;
    int designLeft_ = 0, designTop_ = 0;
    int designWidth_ = 0, designHeight_ = 0;
    int leastWidth_ = 0, leastHeight_ = 0;
    double scale_ = 1;
    int knownLeft_ = 0, knownTop_ = 0; // asked, or where the frame was last seen
    int movedLeft_ = 0, movedTop_ = 0; // the program's own last move
    int hiddenLeft_ = 0, hiddenTop_ = 0;
    bool hiddenSettled_ = false;
    bool firstFrameFitted_ = false;
    bool placed_ = false;
    bool lost_ = false;
    bool windowLost_ = false;
};

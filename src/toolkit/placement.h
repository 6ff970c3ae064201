// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where a window is and how its frame is fitted, as plain values: the rules
// Form follows, free of any window so that they can be tested alone.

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

// The scale a window is given with its bounds: where the platform places
// windows, that of the monitor its position is on (placedScale); else the
// one that fits the primary room (fittingScale).
double boundsScale(bool platformPlaces, double placedScale, double fittingScale);

// Putting a window on the screen happens once, and only where the platform
// places windows; at a scale other than its own the window is first resized.
struct Opening {
    bool place = false, rescale = false;
};
Opening openOnScreen(bool placed, bool platformPlaces, double scale, double placedScale);

// A window shrunk to fit (scale below 1) is kept in its room: its frame at
// (frameLeft, frameTop), kept at (keptLeft, keptTop), moves there in the
// terms it is moved in, its hidden frame added. A window at full scale, or
// one already in its room, stays.
struct Move {
    bool move = false;
    int left = 0, top = 0;
};
Move keptOnScreen(double scale, int frameLeft, int frameTop, int keptLeft, int keptTop, int hiddenLeft,
                  int hiddenTop);

// The window's place, in the terms it is moved in: a position read back and
// moved to again puts it in the same place. Until the window is placed,
// reading gives what was set; once placed, where the frame is, less the
// hidden frame; once the window system is gone, where it was last seen.
class WindowPlace {
  public:
    // The design's position: where a window asked for on no monitor opens.
    void setDesign(int left, int top)
    {
        designLeft_ = left;
        designTop_ = top;
    }
    int designLeft() const { return designLeft_; }
    int designTop() const { return designTop_; }

    // What was set: before the window is placed, that is where it is; once
    // the window system is gone, nothing moves it.
    void ask(int left, int top)
    {
        if (placed_ || lost_)
            return;
        knownLeft_ = left;
        knownTop_ = top;
    }
    void place() { placed_ = true; }
    bool placed() const { return placed_; }
    void loseWindowSystem() { lost_ = true; }
    bool windowSystemLost() const { return lost_; }

    // Where the window was last moved to, the frame's extents included.
    void moved(int left, int top)
    {
        movedLeft_ = left;
        movedTop_ = top;
    }
    // The frame seen at (frameLeft, frameTop) with these extents. The
    // window manager's answer to the program's own move is the first frame
    // seen, once the window is placed, where that move put it: as asked, or
    // up and left within the extents (a hidden frame). It settles the hidden
    // frame for good: a move by the player, a maximise, a restore or a frame
    // reported with stale extents later would pass for one. A frame seen
    // elsewhere is no answer yet: weston's XWayland shows the frame at 0, 0
    // until the compositor has placed it.
    void measureHiddenFrame(int frameLeft, int frameTop, const FrameMargins& frame);
    int hiddenLeft() const { return hiddenLeft_; }
    int hiddenTop() const { return hiddenTop_; }
    bool hiddenSettled() const { return hiddenSettled_; }

    // Where the window is, its frame seen at (frameLeft, frameTop).
    int left(int frameLeft) const { return following() ? frameLeft + hiddenLeft_ : knownLeft_; }
    int top(int frameTop) const { return following() ? frameTop + hiddenTop_ : knownTop_; }
    // Notes where the window is, for when the window system is gone.
    void note(int frameLeft, int frameTop)
    {
        const int left = this->left(frameLeft), top = this->top(frameTop);
        knownLeft_ = left;
        knownTop_ = top;
    }

  private:
    // The frame's place is read from the window while there is a placed one.
    bool following() const { return placed_ && !lost_; }

    int designLeft_ = 0, designTop_ = 0;
    int knownLeft_ = 0, knownTop_ = 0;
    int movedLeft_ = 0, movedTop_ = 0;
    int hiddenLeft_ = 0, hiddenTop_ = 0;
    bool hiddenSettled_ = false;
    bool placed_ = false;
    bool lost_ = false;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/canvas.h"
#include "toolkit/colors.h"
#include "toolkit/component.h"
#include "toolkit/font.h"
#include "toolkit/placement.h"

class Button;
class CanvasWords;
class Form;
struct PlacedText;
class Label;
class QPoint;
class QRect;
class QRegion;
class QWidget;
class FormWidget;
struct TestSeam;

// A control of a window, placed and sized in design pixels, which follows
// the window's scale (toolkit/placement.h).
class Control : public Component {
  public:
    explicit Control(Form& owner);
    ~Control() override;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Form& owner() const { return owner_; }

  protected:
    friend class Form;
    // Places the control and sets its font again at the window's scale.
    virtual void applyScale() = 0;
    // The keyboard focus moves among the window's controls in their tab
    // order, to the next one that can take it now; a control that never
    // takes it (a label) keeps these and is passed over.
    virtual int tabOrder() const { return 0; }
    virtual bool canFocus() const { return false; }
    virtual void setFocus() {}

    Form& owner_;
    Font font_;
};

// A text as the canvas draws it, top-left at (x, y) in the canvas's font.
struct DrawnText {
    int x = 0, y = 0;
    std::string text;
};

// A top-level window whose client area is a Canvas. The program's own
// drawing is only shown; a repaint the window system asks for (an expose, a
// resize, a control hidden, the window colour changed) fills the invalidated
// area with the background brush and runs onPaint, clipped to that area.
class Form : public Component {
  public:
    Form();
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    Canvas& canvas() { return canvas_; }

    // Position of the outer frame on the screen: reading gives what setting
    // moved it to, or where the user has put it since. Without a window
    // manager the frame is the client area. Set before the window shows, it
    // is where the window opens, as toolkit/placement.h places it; where the
    // platform neither places windows nor tells where they are (Wayland),
    // reading gives what was set.
    int left() const;
    int top() const;
    void setLeft(int left);
    void setTop(int top);
    // The design's position and outer size, frame and caption bar included.
    // A window larger than its monitor is scaled down to fit, its contents
    // with it; one asked for on no monitor opens at this position.
    void setBounds(int left, int top, int outerWidth, int outerHeight);

    // The window's colour: the labels take it, and the whole client area is
    // repainted with it.
    TColor color() const { return color_; }
    void setColor(TColor color);
    // What invalidated background is filled with; setting it paints nothing.
    TColor backgroundBrushColor() const { return backgroundBrush_; }
    void setBackgroundBrushColor(TColor color);

    void setCaption(const std::string& caption);
    void setFont(const Font& font);
    void setIcon(const std::string& resource);
    // The least client area, in design pixels, that shows all the window
    // draws; a frame that claims more of the outer size than it leaves
    // (an invisible shadow counted in its extents) does not cut into it.
    void setLeastClientSize(int width, int height);

    std::function<void(Component*)> onCreate;
    std::function<void(Component*)> onPaint;
    std::function<void(Component*)> onClick;
    std::function<void(Component*)> onHide;
    std::function<void(Component*, Word& key, ShiftState shift)> onKeyDown;

    // Runs onCreate; Application calls it once the window is built.
    void create();
    void show();
    // The orderly end: onHide once, the window hidden, the event loop ended.
    void end();
    bool ended() const { return ended_; }
    // The end without the display, which is gone: onHide once, reading the
    // window's last known position; nothing is asked of the window system.
    void endWithoutWindowSystem();
    // onHide failed at the end (the settings could not be saved, say).
    bool endFailed() const { return endFailed_; }

    // Asks for a window-system repaint of the whole client area or a part.
    void invalidate();
    void invalidate(int x, int y, int width, int height);
    // Carries out a pending repaint request now (normally the event loop does).
    void paintPending();
    // Brings what the canvas drew to the screen, now or at the next chance.
    void showCanvas(bool now);

    // What the canvas shows, in words for assistive technology (a screen
    // reader), which cannot read its pixels: a status line, whose every
    // change is announced, and a list under its title with one row marked
    // (from 1; 0 for none). Each is told as the canvas draws it, in its
    // current font, and draws nothing.
    void tellStatus(const DrawnText& line);
    void tellList(const DrawnText& title, const std::vector<DrawnText>& rows, int marked);

    // Keyboard focus among the buttons, for the buttons' keys.
    void focusNextButton(const Control* from, int step);
    void focusFirstButton(int step);
    void takeFocus();

  private:
    friend class FormWidget;
    friend class Control;
    friend class Label;
    friend class Button;
    friend struct TestSeam;
    friend class Application;

    // Becomes the main window, until it goes: the guard ends it, the
    // endings end it without the display, the error boxes stand over it.
    void makeMain();
    QWidget* widget() const;
    // The controls, which follow the window's scale and share the focus.
    void addControl(Control* control) { controls_.push_back(control); }
    void removeControl(Control* control);
    QPoint framePosition() const;
    // Design pixels to the window's: 1, or below 1 for a window shrunk to fit.
    double scale() const { return place_.scale(); }
    QRect toWindow(int left, int top, int width, int height) const;
    void invalidate(const QRegion& region); // in the window's pixels
    // Qt's facts for the placement, and its answers carried out.
    FrameSeen frameSeen() const;
    void seeFrame();
    void apply(const WindowChange& change);
    void rescale(bool controls);
    void fitCanvas();
    void coverBeyondCanvas();
    void runOnHide();
    std::vector<Control*> inTabOrder() const;
    PlacedText placed(const DrawnText& drawn) const;

    Canvas canvas_;
    FormWidget* widget_; // owned through widgetOwner_
    std::unique_ptr<QWidget> widgetOwner_;
    std::unique_ptr<QRegion> invalid_;
    std::vector<Control*> controls_;
    Font font_;
    TColor color_ = clWhite;
    TColor backgroundBrush_ = clWhite;
    WindowPlacement place_;
    std::unique_ptr<CanvasWords> words_;
    bool main_ = false;
    bool paintPosted_ = false;
    bool ended_ = false;
    bool endFailed_ = false;
    bool beyondCovered_ = false; // by the window system, past the canvas
};

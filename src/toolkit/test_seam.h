// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one way in for tests: the Qt objects behind the toolkit's components,
// for tests that drive them as the window system would or look at what Qt
// holds, and the error box's and the screens' replacements. Only tests
// include this; the game speaks the toolkit's own words. Each entry is
// defined in the room of what it reaches, beside that room's own code.

#include <functional>
#include <optional>
#include <string>

#include "toolkit/colors.h"
#include "toolkit/placement.h"

class Button;
class Canvas;
class Form;
class Label;
class Timer;
class QAccessibleInterface;
class QImage;
class QLabel;
class QPushButton;
class QRegion;
class QTimer;
class QWidget;

struct TestSeam {
    // Makes the form the main window, as Application::createForm does: its
    // handlers end the program, the error boxes stand over it.
    static void makeMain(Form& form);
    static QWidget* widget(const Form& form);
    static QPushButton* widget(const Button& button);
    static QLabel* widget(const Label& label);
    static QTimer* timer(const Timer& timer);
    static const QImage& image(const Canvas& canvas);
    // The height of a line of text in the canvas's font, in its pixels.
    static int textHeight(const Canvas& canvas);
    // The window itself holds the keyboard focus, not one of its controls.
    static bool holdsFocus(const Form& form);
    // The canvas as a window of this size in its own pixels would have it on
    // a screen of this pixel ratio, shrunk by scale; and a repaint's clip
    // and fill, in the window's pixels.
    static void resize(Canvas& canvas, int width, int height, double pixelRatio, double scale);
    static void clipTo(Canvas& canvas, const QRegion& region);
    static void fill(Canvas& canvas, const QRegion& region, TColor color);
    static void unclip(Canvas& canvas);
    // Replaces the error box: each error goes to the reporter and nothing
    // shows; an empty function restores the box.
    static void setErrorReporter(std::function<void(const std::string& message)> reporter);
    // The window the error boxes stand over: the main one's, or none.
    static QWidget* boxParent();
    // Sees each event the words of a window's canvas send to assistive
    // technology (a QAccessible::Event, to that node), which Qt hands on
    // only where the platform has a bridge for it (not offscreen); an empty
    // function sees none.
    static void watchCanvasWords(std::function<void(QAccessibleInterface* node, int event)> watcher);
    // The screens windows are placed on (toolkit/screen.h), in place of
    // Qt's: several monitors, one, or none, placing windows or not; none
    // gives Qt's screens back.
    static void setScreens(std::optional<Screens> screens);
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "toolkit/colors.h"
#include "toolkit/font.h"

class Bitmap;
class Form;
class FormWidget;
class QImage;
class QRegion;
struct TestSeam;

// The window's drawing surface: an image of the client area at the screen's
// pixel density. What is drawn stays until drawn over and reaches the screen
// through the window that owns the canvas.
class Canvas {
  public:
    Canvas();
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Fill of rectangles and background of text; stays until changed.
    void setBrushColor(TColor color) { brushColor_ = color; }
    TColor brushColor() const { return brushColor_; }

    // The font of every later TextOut; the face stays the default one.
    void setFontSize(int points);
    void setFontColor(TColor color);
    void setFontStyle(FontStyle style);
    const Font& font() const { return font_; }

    // Fills (x1, y1) to (x2 - 1, y2 - 1) with the brush and outlines those
    // pixels with a 1-pixel black line on the outermost of them.
    void Rectangle(int x1, int y1, int x2, int y2);
    // The text's cell, top-left at (x, y), filled with the brush behind the glyphs.
    void TextOut(int x, int y, const std::string& text);
    // The picture at its own size, opaque, top-left at (x, y).
    void Draw(int x, int y, const Bitmap& picture);

    TColor pixel(int x, int y) const; // at a point in window coordinates
    int textWidth(const std::string& text) const;

  private:
    // The window that owns the canvas shows it and fills what the window
    // system asks to repaint. Those requests come in the window's pixels;
    // the drawing operations above take design pixels, which the window's
    // scale (below 1 when the window was shrunk to fit its screen) maps to them.
    friend class Form;
    friend class FormWidget;
    friend struct TestSeam;

    const QImage& image() const;
    int lineHeight() const; // of a line of text in the font, in design pixels
    // Window pixels, the image's pixel ratio, design-to-window scale; keeps what fits.
    void resize(int width, int height, double pixelRatio, double scale);
    void fill(const QRegion& region, TColor color);
    void clipTo(const QRegion& region);
    void unclip();
    bool dirty() const { return dirtyRight_ > dirtyLeft_; }
    // The bounding box in window pixels of everything drawn since the last
    // call, then forgets it.
    void takeDirty(int& left, int& top, int& right, int& bottom);

    struct Surface;
    void touch(int left, int top, int right, int bottom);

    std::unique_ptr<Surface> surface_;
    TColor brushColor_ = clWhite;
    Font font_;
    int dirtyLeft_ = 0, dirtyTop_ = 0, dirtyRight_ = 0, dirtyBottom_ = 0;
};

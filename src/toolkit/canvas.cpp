// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include "toolkit/bitmap.h"
#include "toolkit/fonts.h"
#include "toolkit/qt_bridge.h"
#include "toolkit/test_seam.h"

namespace {

// A box of image pixels, right and bottom edges excluded.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;

    bool empty() const { return right <= left || bottom <= top; }
    Box operator&(const Box& o) const
    {
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                std::min(bottom, o.bottom)};
    }
};

// Where QPainter puts the edges of a filled rectangle under a scale: each
// edge rounded on its own, so that rectangles sharing an edge tile.
Box scaledBox(double x1, double y1, double x2, double y2, double ratio)
{
    return {qRound(x1 * ratio), qRound(y1 * ratio), qRound(x2 * ratio), qRound(y2 * ratio)};
}

quint32 pixelOf(TColor color)
{
    return 0xFF000000u | quint32(redOf(color)) << 16 | greenOf(color) << 8 | blueOf(color);
}

} // namespace

// The image and a painter that stays open on it, so that a drawing costs no
// painter set-up. Rectangles and fills are written straight into the
// image's rows; text and pictures go through the painter. Both honour the
// clip of a window-system repaint.
struct Canvas::Surface {
    QImage image;
    QPainter painter;
    QFont font;
    LineMetrics line; // the font's
    bool fontStale = true;

    double scale = 1;       // design pixels to window pixels
    double ratio = 1;       // design pixels to image pixels, as the painter maps them
    double windowRatio = 1; // window pixels to image pixels
    quint32* bits = nullptr;
    qsizetype stride = 0;  // in pixels
    std::vector<Box> clip; // the whole image when not clipped

    const QFont& currentFont(const Font& wanted)
    {
        if (fontStale) {
            font = toQFont(wanted);
            line = lineMetrics(font);
            painter.setFont(font);
            fontStale = false;
        }
        return font;
    }

    void open()
    {
        painter.begin(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setWorldTransform(QTransform::fromScale(scale, scale));
        ratio = painter.deviceTransform().m11();
        windowRatio = ratio / scale;
        fontStale = true;
        // A painted image is never shared (a copy of it is a deep copy), so
        // its rows stay where they are until the painter ends.
        bits = reinterpret_cast<quint32*>(image.bits());
        stride = image.bytesPerLine() / 4;
        clip.assign(1, whole());
    }

    Box whole() const { return {0, 0, image.width(), image.height()}; }

    // The first row is filled, the others copied from it: the C library's
    // copy uses the widest stores the processor has.
    void fillRows(const Box& box, quint32 pixel)
    {
        if (box.empty())
            return;
        quint32* first = bits + box.top * stride + box.left;
        std::fill(first, first + (box.right - box.left), pixel);
        copyDown(first, box.right - box.left, box.bottom - box.top - 1);
    }

    // Copies the pixels at row into the same place of the next count rows.
    void copyDown(quint32* row, int width, int count)
    {
        const size_t bytes = size_t(width) * sizeof(quint32);
        for (quint32* next = row + stride; count > 0; --count, next += stride)
            std::memcpy(next, row, bytes);
    }

    void fillBox(const Box& box, quint32 pixel)
    {
        for (const Box& c : clip) {
            const Box b = box & c;
            if (!b.empty())
                fillRows(b, pixel);
        }
    }

    // A black frame around a filled hole; where the hole is empty, all black.
    void frameBox(const Box& outer, const Box& hole, quint32 inside)
    {
        constexpr quint32 black = 0xFF000000u;
        for (const Box& c : clip) {
            const Box o = outer & c;
            if (o.empty())
                continue;
            const Box h = hole & c;
            if (h.empty()) {
                fillRows(o, black);
                continue;
            }
            fillRows({o.left, o.top, o.right, h.top}, black);
            quint32* row = bits + h.top * stride;
            std::fill(row + o.left, row + h.left, black);
            std::fill(row + h.left, row + h.right, inside);
            std::fill(row + h.right, row + o.right, black);
            copyDown(row + o.left, o.right - o.left, h.bottom - h.top - 1);
            fillRows({o.left, h.bottom, o.right, o.bottom}, black);
        }
    }
};

Canvas::Canvas() : surface_(std::make_unique<Surface>())
{
    surface_->image = QImage(1, 1, QImage::Format_RGB32);
    surface_->image.fill(Qt::white);
    surface_->open();
}

Canvas::~Canvas() { surface_->painter.end(); }

void Canvas::setFontSize(int points)
{
    font_.size = points;
    surface_->fontStale = true;
}

void Canvas::setFontColor(TColor color) { font_.color = color; }

void Canvas::setFontStyle(FontStyle style)
{
    font_.style = style;
    surface_->fontStale = true;
}

void Canvas::touch(int left, int top, int right, int bottom)
{
    if (!dirty()) {
        dirtyLeft_ = left, dirtyTop_ = top, dirtyRight_ = right, dirtyBottom_ = bottom;
        return;
    }
    dirtyLeft_ = std::min(dirtyLeft_, left);
    dirtyTop_ = std::min(dirtyTop_, top);
    dirtyRight_ = std::max(dirtyRight_, right);
    dirtyBottom_ = std::max(dirtyBottom_, bottom);
}

void Canvas::takeDirty(int& left, int& top, int& right, int& bottom)
{
    const double scale = surface_->scale;
    left = int(std::floor(dirtyLeft_ * scale)), top = int(std::floor(dirtyTop_ * scale));
    right = int(std::ceil(dirtyRight_ * scale)), bottom = int(std::ceil(dirtyBottom_ * scale));
    dirtyLeft_ = dirtyTop_ = dirtyRight_ = dirtyBottom_ = 0;
}

// The pixels QPainter's two fills (black square, fill inside) would give,
// written once each. Below a ratio of 1 the painter would round a 1-pixel
// outline away; here it keeps at least one image pixel.
void Canvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (x2 <= x1 || y2 <= y1)
        return;
    Surface& s = *surface_;
    const Box outer = scaledBox(x1, y1, x2, y2, s.ratio);
    Box hole;
    if (x2 - x1 > 2 && y2 - y1 > 2) {
        hole = scaledBox(x1 + 1, y1 + 1, x2 - 1, y2 - 1, s.ratio);
        hole = hole & Box{outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1};
    }
    s.frameBox(outer, hole, pixelOf(brushColor_));
    touch(x1, y1, x2, y2);
}

void Canvas::TextOut(int x, int y, const std::string& text)
{
    Surface& s = *surface_;
    const QString str = toQString(text);
    const QFontMetrics metrics(s.currentFont(font_));
    const QRect cell(x, y, metrics.horizontalAdvance(str), s.line.height());
    s.painter.fillRect(cell, toQColor(brushColor_));
    s.painter.setPen(toQColor(font_.color));
    s.painter.drawText(QPoint(x, y + s.line.ascent), str);
    s.painter.setPen(Qt::NoPen);
    touch(cell.left(), cell.top(), cell.right() + 1, cell.bottom() + 1);
}

void Canvas::Draw(int x, int y, const Bitmap& picture)
{
    if (picture.width() == 0 || picture.height() == 0)
        return;
    surface_->painter.drawImage(QPoint(x, y), picture.image());
    touch(x, y, x + picture.width(), y + picture.height());
}

int Canvas::textWidth(const std::string& text) const
{
    return QFontMetrics(surface_->currentFont(font_)).horizontalAdvance(toQString(text));
}

int Canvas::lineHeight() const
{
    surface_->currentFont(font_);
    return surface_->line.height();
}

int TestSeam::textHeight(const Canvas& canvas) { return canvas.lineHeight(); }

TColor Canvas::pixel(int x, int y) const
{
    const QImage& image = surface_->image;
    const double ratio = surface_->ratio;
    const int px = int((x + 0.5) * ratio), py = int((y + 0.5) * ratio);
    if (px < 0 || py < 0 || px >= image.width() || py >= image.height())
        return clBlack;
    return fromQColor(QColor::fromRgb(image.pixel(px, py)));
}

const QImage& Canvas::image() const { return surface_->image; }

void Canvas::resize(int width, int height, double pixelRatio, double scale)
{
    Surface& s = *surface_;
    const QSize size(int(std::ceil(width * pixelRatio)), int(std::ceil(height * pixelRatio)));
    if (size == s.image.size() && pixelRatio == s.image.devicePixelRatio() && scale == s.scale)
        return;
    s.painter.end();
    QImage grown(size, QImage::Format_RGB32);
    grown.setDevicePixelRatio(pixelRatio);
    grown.fill(Qt::white);
    {
        QPainter copy(&grown);
        copy.drawImage(QPoint(0, 0), s.image);
    }
    s.image = std::move(grown);
    s.scale = scale;
    s.open();
}

// The region's rectangles mapped as the painter maps them.
void Canvas::fill(const QRegion& region, TColor color)
{
    Surface& s = *surface_;
    for (const QRect& r : region)
        s.fillBox(scaledBox(r.left(), r.top(), r.right() + 1, r.bottom() + 1, s.windowRatio), pixelOf(color));
    const QRect box = region.boundingRect();
    if (!box.isEmpty())
        touch(int(std::floor(box.left() / s.scale)), int(std::floor(box.top() / s.scale)),
              int(std::ceil((box.right() + 1) / s.scale)), int(std::ceil((box.bottom() + 1) / s.scale)));
}

// A repaint's region, in the window's pixels: the painter takes it without
// the design scale, and the rows written directly are clipped to the image
// pixels QPainter's clip covers (a single rectangle has its edges rounded,
// a region of several is mapped as a whole).
void Canvas::clipTo(const QRegion& region)
{
    Surface& s = *surface_;
    s.painter.setWorldTransform(QTransform());
    s.painter.setClipRegion(region);
    s.painter.setWorldTransform(QTransform::fromScale(s.scale, s.scale));
    s.clip.clear();
    const auto add = [&](const Box& box) {
        const Box b = box & s.whole();
        if (!b.empty())
            s.clip.push_back(b);
    };
    if (region.rectCount() == 1) {
        const QRect r = region.boundingRect();
        add(scaledBox(r.left(), r.top(), r.right() + 1, r.bottom() + 1, s.windowRatio));
        return;
    }
    for (const QRect& r : QTransform::fromScale(s.windowRatio, s.windowRatio).map(region))
        add({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
}

void Canvas::unclip()
{
    Surface& s = *surface_;
    s.painter.setClipping(false);
    s.clip.assign(1, s.whole());
}

const QImage& TestSeam::image(const Canvas& canvas) { return canvas.image(); }

void TestSeam::resize(Canvas& canvas, int width, int height, double pixelRatio, double scale)
{
    canvas.resize(width, height, pixelRatio, scale);
}

void TestSeam::clipTo(Canvas& canvas, const QRegion& region) { canvas.clipTo(region); }
void TestSeam::fill(Canvas& canvas, const QRegion& region, TColor color) { canvas.fill(region, color); }
void TestSeam::unclip(Canvas& canvas) { canvas.unclip(); }

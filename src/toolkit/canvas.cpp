#include "toolkit/canvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include "toolkit/bitmap.h"
#include "toolkit/qt_bridge.h"

// The image and a painter that stays open on it, so that a drawing costs
// no painter set-up.
struct Canvas::Surface {
    QImage image;
    QPainter painter;
    QFont font;
    bool fontStale = true;

    const QFont& currentFont(const Font& wanted)
    {
        if (fontStale) {
            font = toQFont(wanted);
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
        fontStale = true;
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
    left = dirtyLeft_, top = dirtyTop_, right = dirtyRight_, bottom = dirtyBottom_;
    dirtyLeft_ = dirtyTop_ = dirtyRight_ = dirtyBottom_ = 0;
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (x2 <= x1 || y2 <= y1)
        return;
    QPainter& p = surface_->painter;
    // Drawn as a black square with the fill inside: exact on any pixel ratio
    // and much cheaper than an outlined drawRect.
    p.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), Qt::black);
    if (x2 - x1 > 2 && y2 - y1 > 2)
        p.fillRect(QRect(x1 + 1, y1 + 1, x2 - x1 - 2, y2 - y1 - 2), toQColor(brushColor_));
    touch(x1, y1, x2, y2);
}

void Canvas::TextOut(int x, int y, const std::string& text)
{
    Surface& s = *surface_;
    const QString str = toQString(text);
    const QFontMetrics metrics(s.currentFont(font_));
    const QRect cell(x, y, metrics.horizontalAdvance(str), metrics.height());
    s.painter.fillRect(cell, toQColor(brushColor_));
    s.painter.setPen(toQColor(font_.color));
    s.painter.drawText(QPoint(x, y + metrics.ascent()), str);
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

int Canvas::textHeight() const { return QFontMetrics(surface_->currentFont(font_)).height(); }

TColor Canvas::pixel(int x, int y) const
{
    const QImage& image = surface_->image;
    const qreal ratio = image.devicePixelRatio();
    const int px = int((x + 0.5) * ratio), py = int((y + 0.5) * ratio);
    if (px < 0 || py < 0 || px >= image.width() || py >= image.height())
        return clBlack;
    return fromQColor(QColor::fromRgb(image.pixel(px, py)));
}

const QImage& Canvas::image() const { return surface_->image; }

void Canvas::resize(int width, int height, double pixelRatio)
{
    Surface& s = *surface_;
    const QSize size(int(std::ceil(width * pixelRatio)), int(std::ceil(height * pixelRatio)));
    if (size == s.image.size() && pixelRatio == s.image.devicePixelRatio())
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
    s.open();
}

void Canvas::fill(const QRegion& region, TColor color)
{
    for (const QRect& r : region)
        surface_->painter.fillRect(r, toQColor(color));
    const QRect box = region.boundingRect();
    if (!box.isEmpty())
        touch(box.left(), box.top(), box.right() + 1, box.bottom() + 1);
}

void Canvas::clipTo(const QRegion& region) { surface_->painter.setClipRegion(region); }

void Canvas::unclip() { surface_->painter.setClipping(false); }

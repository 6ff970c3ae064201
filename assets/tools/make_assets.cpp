// Draws the program's pictures: the window icon and the two intro tiles.
// Run from the repository's top folder: build/make_assets assets

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

// A faceted jewel filling most of a square of the given size.
static void jewel(QPainter& p, QRectF box, QColor base)
{
    const QPointF c = box.center();
    const qreal w = box.width() / 2, h = box.height() / 2;
    QPainterPath outline;
    outline.moveTo(c.x(), c.y() - h);
    outline.lineTo(c.x() + w, c.y());
    outline.lineTo(c.x(), c.y() + h);
    outline.lineTo(c.x() - w, c.y());
    outline.closeSubpath();
    p.setPen(QPen(base.darker(220), box.width() / 28.0));
    p.setBrush(base);
    p.drawPath(outline);
    // Light facets up and left, dark ones down and right.
    const QPointF top(c.x(), c.y() - h), right(c.x() + w, c.y()), bottom(c.x(), c.y() + h),
        left(c.x() - w, c.y());
    const QPointF inner[4] = {{c.x(), c.y() - h / 2.4},
                              {c.x() + w / 2.4, c.y()},
                              {c.x(), c.y() + h / 2.4},
                              {c.x() - w / 2.4, c.y()}};
    p.setPen(Qt::NoPen);
    p.setBrush(base.lighter(160));
    p.drawPolygon(QPolygonF({top, inner[0], inner[3], left}));
    p.setBrush(base.lighter(125));
    p.drawPolygon(QPolygonF({top, right, inner[1], inner[0]}));
    p.setBrush(base.darker(135));
    p.drawPolygon(QPolygonF({right, bottom, inner[2], inner[1]}));
    p.setBrush(base.darker(170));
    p.drawPolygon(QPolygonF({bottom, left, inner[3], inner[2]}));
    p.setBrush(base.lighter(190));
    p.drawPolygon(QPolygonF({inner[0], inner[1], inner[2], inner[3]}));
}

// A tile of the intro: one jewel on white, with a white margin so that the
// frames, which are drawn over each other, leave no trail.
static QImage tile(QColor base)
{
    QImage image(56, 56, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    jewel(p, QRectF(4, 4, 48, 48), base);
    return image;
}

// Three jewels stacked in a well, as the falling trio.
static QImage icon()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(166, 202, 240));
    p.drawRect(8, 0, 6, 64);
    p.drawRect(50, 0, 6, 64);
    p.drawRect(8, 58, 48, 6);
    p.setBrush(Qt::black);
    p.drawRect(14, 0, 36, 58);
    jewel(p, QRectF(17, 1, 30, 19), QColor(40, 90, 230));
    jewel(p, QRectF(17, 20, 30, 19), QColor(40, 190, 60));
    jewel(p, QRectF(17, 39, 30, 19), QColor(220, 40, 40));
    return image;
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? argv[1] : ".";
    const bool ok = icon().save(dir + "/icon.png") && tile(QColor(40, 90, 230)).save(dir + "/stro0.bmp") &&
                    tile(QColor(220, 40, 40)).save(dir + "/stro1.bmp");
    return ok ? 0 : 1;
}

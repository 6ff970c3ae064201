// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the program's pictures: the window icon, the two intro tiles and the
// icon in the sizes of the desktop's icon theme.
// Run from the repository's top folder, after `cmake --build --preset release
// --target make_assets`: QT_QPA_PLATFORM=offscreen build/release/make_assets assets

#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

// A filled polygon, optionally outlined: what the pictures are made of, so
// that one drawing gives both the bitmaps and the scalable icon.
struct Shape {
    QPolygonF points;
    QColor fill;
    QColor stroke = Qt::transparent;
    qreal strokeWidth = 0;
};
using Shapes = std::vector<Shape>;

static QPolygonF rect(qreal x, qreal y, qreal w, qreal h) { return QPolygonF(QRectF(x, y, w, h)); }

// A faceted jewel filling most of a square of the given size.
static Shapes jewel(QRectF box, QColor base)
{
    const QPointF c = box.center();
    const qreal w = box.width() / 2, h = box.height() / 2;
    const QPointF top(c.x(), c.y() - h), right(c.x() + w, c.y()), bottom(c.x(), c.y() + h),
        left(c.x() - w, c.y());
    const QPointF inner[4] = {{c.x(), c.y() - h / 2.4},
                              {c.x() + w / 2.4, c.y()},
                              {c.x(), c.y() + h / 2.4},
                              {c.x() - w / 2.4, c.y()}};
    // The outline, then light facets up and left, dark ones down and right.
    return {{QPolygonF({top, right, bottom, left}), base, base.darker(220), box.width() / 28.0},
            {QPolygonF({top, inner[0], inner[3], left}), base.lighter(160)},
            {QPolygonF({top, right, inner[1], inner[0]}), base.lighter(125)},
            {QPolygonF({right, bottom, inner[2], inner[1]}), base.darker(135)},
            {QPolygonF({bottom, left, inner[3], inner[2]}), base.darker(170)},
            {QPolygonF({inner[0], inner[1], inner[2], inner[3]}), base.lighter(190)}};
}

static void draw(QPainter& p, const Shapes& shapes)
{
    for (const Shape& shape : shapes) {
        if (shape.strokeWidth > 0)
            p.setPen(QPen(shape.stroke, shape.strokeWidth));
        else
            p.setPen(Qt::NoPen);
        p.setBrush(shape.fill);
        p.drawPolygon(shape.points);
    }
}

// A tile of the intro: one jewel on white, with a white margin so that the
// frames, which are drawn over each other, leave no trail.
static QImage tile(QColor base)
{
    QImage image(56, 56, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, jewel(QRectF(4, 4, 48, 48), base));
    return image;
}

// Three jewels stacked in a well, as the falling trio, on a square of 64.
static Shapes icon()
{
    const QColor wall(166, 202, 240);
    Shapes shapes = {{rect(8, 0, 6, 64), wall},
                     {rect(50, 0, 6, 64), wall},
                     {rect(8, 58, 48, 6), wall},
                     {rect(14, 0, 36, 58), Qt::black}};
    for (const auto& [top, colour] : {std::pair{1, QColor(40, 90, 230)}, std::pair{20, QColor(40, 190, 60)},
                                      std::pair{39, QColor(220, 40, 40)}}) {
        const Shapes gem = jewel(QRectF(17, top, 30, 19), colour);
        shapes.insert(shapes.end(), gem.begin(), gem.end());
    }
    return shapes;
}

static QImage iconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    draw(p, icon());
    return image;
}

// The icon as a silhouette on a square of 16, for the desktop's symbolic
// icons (which it colours to suit the panel or the menu): the well's walls
// and floor, and the trio as three diamonds.
static Shapes symbolicIcon()
{
    const QColor ink(0x2e, 0x34, 0x36);
    Shapes shapes = {{rect(0, 0, 2, 16), ink}, {rect(14, 0, 2, 16), ink}, {rect(2, 14, 12, 2), ink}};
    for (const qreal top : {0.5, 4.8, 9.1}) {
        const qreal bottom = top + 4.1, middle = top + 2.05;
        shapes.push_back({QPolygonF({{8, top}, {11.5, middle}, {8, bottom}, {4.5, middle}}), ink});
    }
    return shapes;
}

// Shapes as an SVG document on a square of the given size, for the icon
// theme's scalable and symbolic icons.
static QByteArray svgOf(const Shapes& shapes, int size)
{
    const QByteArray side = QByteArray::number(size);
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + side + "\" height=\"" + side +
                     "\" viewBox=\"0 0 " + side + ' ' + side + "\">\n";
    for (const Shape& shape : shapes) {
        svg += "  <polygon points=\"";
        for (const QPointF& point : shape.points) {
            if (&point != &shape.points.front())
                svg += ' ';
            svg += QByteArray::number(point.x(), 'g', 6) + ',' + QByteArray::number(point.y(), 'g', 6);
        }
        svg += "\" fill=\"" + shape.fill.name().toLatin1() + '"';
        if (shape.strokeWidth > 0)
            svg += " stroke=\"" + shape.stroke.name().toLatin1() + "\" stroke-width=\"" +
                   QByteArray::number(shape.strokeWidth, 'g', 6) + "\" stroke-linejoin=\"bevel\"";
        else
            svg += " stroke=\"none\"";
        svg += "/>\n";
    }
    return svg + "</svg>\n";
}

static bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? argv[1] : ".";
    bool ok = iconImage(64).save(dir + "/icon.png") && tile(QColor(40, 90, 230)).save(dir + "/stro0.bmp") &&
              tile(QColor(220, 40, 40)).save(dir + "/stro1.bmp");
    // The sizes of the hicolor icon theme, for menus, docks and app stores.
    ok = ok && QDir(dir).mkpath("icons") && write(dir + "/icons/scalable.svg", svgOf(icon(), 64)) &&
         write(dir + "/icons/symbolic.svg", svgOf(symbolicIcon(), 16));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        ok = ok && iconImage(size).save(dir + "/icons/" + QString::number(size) + ".png");
    return ok ? 0 : 1;
}

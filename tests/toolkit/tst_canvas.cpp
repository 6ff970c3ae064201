// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas: rectangles as QPainter draws them at any pixel ratio,
// shrunk cells that keep their outlines, opaque text.

#include <set>

#include <QPainter>
#include <QTest>

#include "toolkit/application.h"
#include "toolkit/form.h"
#include "toolkit/qt_bridge_p.h"
#include "toolkit/test_seam.h"

// Rectangles in design pixels that meet the canvas's edge cases: a grid of
// 32-pixel cells sharing edges, rectangles too thin for a fill, one off
// the top-left, one past the bottom-right, overlaps.
struct Rect {
    int x1, y1, x2, y2;
    TColor fill;
};
static const Rect testRects[] = {
    {10, 5, 42, 37, clTeal},    {42, 5, 74, 37, clNavy},   {10, 37, 42, 69, clSkyBlue},
    {42, 37, 74, 69, clGray},   {80, 3, 81, 4, clRed},     {83, 3, 85, 12, clRed},
    {87, 3, 90, 6, clLime},     {-5, -7, 6, 4, clPurple},  {100, 70, 140, 110, clAqua},
    {60, 50, 96, 80, clMaroon}, {93, 20, 94, 60, clGreen}, {5, 75, 7, 77, clYellow},
};

// The first pixel where two images differ, or "" when they are equal.
static QString firstDifference(const QImage& got, const QImage& want)
{
    if (got.size() != want.size())
        return QString("size %1x%2, not %3x%4")
            .arg(got.width())
            .arg(got.height())
            .arg(want.width())
            .arg(want.height());
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != want.pixel(x, y))
                return QString("pixel (%1, %2) is %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(got.pixel(x, y), 8, 16)
                    .arg(want.pixel(x, y), 8, 16);
    return QString();
}

class CanvasTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { setUpToolkit(); }

    // Rectangle fills inside its bounds and outlines the outermost pixels in
    // black; the right and bottom edges are not part of it.
    void rectangleFillsAndOutlines()
    {
        Form form;
        form.setBounds(0, 0, 100, 100);
        Canvas& canvas = form.canvas();
        canvas.setBrushColor(clWhite);
        canvas.Rectangle(0, 0, 100, 100);
        canvas.setBrushColor(clTeal);
        canvas.Rectangle(10, 20, 42, 52);
        for (auto [x, y] :
             {std::pair{10, 20}, {41, 20}, {10, 51}, {41, 51}, {25, 20}, {10, 35}, {41, 35}, {25, 51}})
            QCOMPARE(canvas.pixel(x, y), clBlack);
        for (auto [x, y] : {std::pair{11, 21}, {40, 50}, {25, 35}})
            QCOMPARE(canvas.pixel(x, y), clTeal);
        for (auto [x, y] : {std::pair{42, 35}, {25, 52}, {9, 35}, {25, 19}})
            QCOMPARE(canvas.pixel(x, y), clWhite);
        QCOMPARE(canvas.brushColor(), clTeal);
    }

    // At any pixel ratio of 1 or more a rectangle has exactly the pixels of
    // QPainter's two fills (the black square, then the brush inside), and a
    // repaint's fill and clip cover exactly what QPainter's would.
    void rectanglesAsPainterDrawsThem_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRegion>("clip");
        const QRegion whole(0, 0, 120, 90);
        const QRegion one(7, 9, 61, 45);
        const QRegion three = QRegion(3, 5, 37, 41) + QRegion(50, 13, 61, 57) + QRegion(20, 71, 101, 13);
        for (double ratio : {1.0, 1.25, 1.5, 2.0, 3.0})
            for (const auto& [name, clip] :
                 {std::pair{"whole", whole}, {"one rect", one}, {"three rects", three}})
                QTest::addRow("%g, %s", ratio, name) << ratio << 1.0 << clip;
        QTest::newRow("2, shrunk by 27/32, three rects") << 2.0 << 27.0 / 32 << three;
    }
    void rectanglesAsPainterDrawsThem()
    {
        QFETCH(double, ratio);
        QFETCH(double, scale);
        QFETCH(QRegion, clip);
        Form form;
        Canvas& canvas = form.canvas();
        TestSeam::resize(canvas, 120, 90, ratio, scale);
        TestSeam::fill(canvas, QRegion(0, 0, 120, 90), clWhite);
        TestSeam::clipTo(canvas, clip);
        TestSeam::fill(canvas, clip, clSilver);
        for (const Rect& r : testRects) {
            canvas.setBrushColor(r.fill);
            canvas.Rectangle(r.x1, r.y1, r.x2, r.y2);
        }
        TestSeam::unclip(canvas);

        QImage want(TestSeam::image(canvas).size(), QImage::Format_RGB32);
        want.setDevicePixelRatio(ratio);
        want.fill(Qt::white);
        QPainter p(&want);
        p.setClipRegion(clip);
        for (const QRect& r : clip)
            p.fillRect(r, toQColor(clSilver));
        p.scale(scale, scale);
        for (const Rect& r : testRects) {
            p.fillRect(QRect(r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1), Qt::black);
            if (r.x2 - r.x1 > 2 && r.y2 - r.y1 > 2)
                p.fillRect(QRect(r.x1 + 1, r.y1 + 1, r.x2 - r.x1 - 2, r.y2 - r.y1 - 2), toQColor(r.fill));
        }
        p.end();
        const QString difference = firstDifference(TestSeam::image(canvas), want);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Below a ratio of 1 no outline is rounded away: every side of every
    // cell keeps one black image pixel around a fill of the brush alone, and
    // at the 1/32 steps of a shrunk window all 32-pixel cells are the same size.
    void shrunkCellsKeepTheirOutlines_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("27/32") << 27.0 / 32;
        QTest::newRow("21/32") << 21.0 / 32;
        QTest::newRow("0.8 (between steps)") << 0.8;
    }
    void shrunkCellsKeepTheirOutlines()
    {
        QFETCH(double, scale);
        Form form;
        Canvas& canvas = form.canvas();
        TestSeam::resize(canvas, 300, 200, 1, scale);
        const TColor fills[] = {clTeal, clSkyBlue, clNavy};
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 8; ++c) {
                canvas.setBrushColor(fills[(r + c) % 3]);
                canvas.Rectangle(32 * c + 10, 32 * r + 5, 32 * c + 42, 32 * r + 37);
            }
        const QImage& image = TestSeam::image(canvas);
        const quint32 black = 0xFF000000u;
        std::set<int> sizes;
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 8; ++c) {
                const int left = qRound((32 * c + 10) * scale), right = qRound((32 * c + 42) * scale);
                const int top = qRound((32 * r + 5) * scale), bottom = qRound((32 * r + 37) * scale);
                const quint32 fill = toQColor(fills[(r + c) % 3]).rgb();
                const QString cell = QString("cell %1,%2").arg(r).arg(c);
                sizes.insert({right - left, bottom - top});
                for (int i = 0; i < right - left; ++i) {
                    QVERIFY2(image.pixel(left + i, top) == black, qPrintable(cell));
                    QVERIFY2(image.pixel(left + i, bottom - 1) == black, qPrintable(cell));
                }
                for (int j = 0; j < bottom - top; ++j) {
                    QVERIFY2(image.pixel(left, top + j) == black, qPrintable(cell));
                    QVERIFY2(image.pixel(right - 1, top + j) == black, qPrintable(cell));
                }
                for (int j = 1; j < bottom - top - 1; ++j)
                    for (int i = 1; i < right - left - 1; ++i)
                        QVERIFY2(image.pixel(left + i, top + j) == fill, qPrintable(cell));
            }
        if (qFuzzyCompare(scale * 32, std::round(scale * 32)))
            QCOMPARE(sizes, std::set<int>{qRound(scale * 32)});
    }

    // TextOut fills the whole cell of its text with the brush.
    void textOutIsOpaque()
    {
        Form form;
        form.setBounds(0, 0, 300, 100);
        Canvas& canvas = form.canvas();
        canvas.setBrushColor(clRed);
        canvas.Rectangle(0, 0, 300, 100);
        canvas.setFontSize(16);
        canvas.setBrushColor(clSilver);
        canvas.TextOut(20, 10, "     ");
        const int w = canvas.textWidth("     "), h = TestSeam::textHeight(canvas);
        QVERIFY(w > 20 && h > 15);
        QCOMPARE(canvas.pixel(20, 10), clSilver);
        QCOMPARE(canvas.pixel(20 + w - 1, 10 + h - 1), clSilver);
        QCOMPARE(canvas.pixel(20 + w, 10), clRed);
        QCOMPARE(canvas.pixel(19, 10), clRed);
    }
};

QTEST_MAIN(CanvasTest)
#include "tst_canvas.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The well's picture, the score line and what a repaint draws.

#include <QImage>
#include <QTest>

#include "accessible.h"
#include "game_window.h"

// True when every pixel of the box has the colour.
static bool filled(const Canvas& canvas, int x1, int y1, int x2, int y2, TColor color)
{
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            if (canvas.pixel(x, y) != color)
                return false;
    return true;
}

class DrawTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { setUpToolkit(); }

    // Each cell is filled in its code's colour of the well's palette, walls
    // and floor in theirs, inside a black outline on its outermost pixels;
    // rows 2 and 28 are not drawn; the brush is left silver.
    void wellColours()
    {
        GameWindow w;
        w->newgame1();
        const char codes[] = "0123456";
        for (int i = 0; i < 6; ++i)
            field[10][2 + i] = codes[i + 1];
        field[11][2] = '0';
        field[2][3] = '5'; // above the top: never shown
        Canvas& canvas = w->canvas();
        canvas.setBrushColor(clRed);
        canvas.Rectangle(0, 0, 400, 900);
        w->col1p();
        QCOMPARE(canvas.brushColor(), clSilver);

        const Cell cells[] = {{10, 2}, {10, 3}, {10, 4}, {10, 5}, {10, 6}, {10, 7}, {11, 2},
                              {3, 1},  {26, 8}, {27, 1}, {27, 5}, {27, 8}, {3, 3}};
        for (const Cell& cell : cells) {
            const int x = cellLeft(cell.c), y = cellTop(cell.r);
            QVERIFY2(filled(canvas, x + 1, y + 1, x + 31, y + 31, shownColour(field[cell.r][cell.c])),
                     qPrintable(QString("cell %1,%2").arg(cell.r).arg(cell.c)));
            QVERIFY(filled(canvas, x, y, x + 32, y + 1, clBlack));
            QVERIFY(filled(canvas, x, y + 31, x + 32, y + 32, clBlack));
            QVERIFY(filled(canvas, x, y, x + 1, y + 32, clBlack));
            QVERIFY(filled(canvas, x + 31, y, x + 32, y + 32, clBlack));
        }
        // The well covers x 42..297, y 32..831 and nothing more.
        QCOMPARE(canvas.pixel(41, 500), clRed);
        QCOMPARE(canvas.pixel(298, 500), clRed);
        QCOMPARE(canvas.pixel(150, 31), clRed);
        QCOMPARE(canvas.pixel(150, 832), clRed);
    }

    // The score line reads "YOUR SCORE: " and the score at (317, 160), in
    // the new game's font on silver: pixel for pixel what the canvas draws
    // for that text there.
    void scoreLineAsDesigned()
    {
        GameWindow w;
        w->newgame1();
        score = 40;
        Canvas& canvas = w->canvas();
        canvas.Rectangle(300, 140, 526, 200); // silver, outlined
        w->scoreLine();

        Form reference;
        Canvas& expected = textCanvas(reference);
        expected.Rectangle(300, 140, 526, 200);
        expected.TextOut(317, 160, "YOUR SCORE: 40");
        const QRect band(300, 140, 225, 60);
        QCOMPARE(TestSeam::image(canvas).copy(band), TestSeam::image(expected).copy(band));
    }

    // The score line is opaque: a one-digit score drawn over a four-digit one
    // leaves nothing of the longer one, up to the window's edge.
    void scoreLineOverwritesLongerNumber()
    {
        GameWindow w;
        w->newgame1();
        Canvas& canvas = w->canvas();
        score = 9876;
        w->scoreLine();
        const int longEnd = 317 + canvas.textWidth("YOUR SCORE: 9876");
        score = 2;
        canvas.setBrushColor(clRed);
        w->scoreLine();
        QCOMPARE(canvas.brushColor(), clSilver);
        const int shortEnd = 317 + canvas.textWidth("YOUR SCORE: 2");
        const int height = TestSeam::textHeight(canvas);
        QVERIFY(filled(canvas, shortEnd, 160, longEnd, 160 + height, clSilver));
        QVERIFY(longEnd < 526);
        QVERIFY(filled(canvas, longEnd, 160, 526, 160 + height, clSilver));
        bool purple = false;
        for (int x = 317; x < shortEnd && !purple; ++x)
            for (int y = 160; y < 160 + height && !purple; ++y)
                purple = canvas.pixel(x, y) == clPurple;
        QVERIFY(purple);
        QCOMPARE(canvas.font().size, 16);
        QCOMPARE(canvas.font().color, clPurple);
    }

    // A repaint in play mode draws the well as the field holds it and the
    // score line, inside the repainted part only.
    void repaintInPlayMode()
    {
        GameWindow w;
        w.ready();
        w.show();
        Canvas& canvas = w->canvas();
        field[26][2] = '3';
        score = 40;
        canvas.setBrushColor(clRed);
        canvas.Rectangle(0, 0, 526, 900);
        w->invalidate(0, 0, 526, 450);
        w->paintPending();
        QCOMPARE(canvas.pixel(cellLeft(2) + 5, cellTop(3) + 5), clBlack);
        QCOMPARE(canvas.pixel(cellLeft(1) + 5, cellTop(10) + 5), clSkyBlue);
        QCOMPARE(canvas.pixel(320, 300), clSilver);                      // filled with the window's colour
        QCOMPARE(canvas.pixel(cellLeft(2) + 5, cellTop(26) + 5), clRed); // outside the repainted part
        w->invalidate();
        w->paintPending();
        QCOMPARE(canvas.pixel(cellLeft(2) + 5, cellTop(26) + 5), clTeal);
        QVERIFY(canvas.pixel(318, 161) == clSilver);
    }

    // A screen reader reads the score line as drawn, without its blanks,
    // where it is drawn, and is told each new score once: the trio's 2
    // points, a run's 12 more. A repaint, which draws the line again with
    // the same score, tells nothing.
    void scoreLineRead()
    {
        GameWindow w;
        w.ready();
        w.show();
        const auto scoreNode = [&] {
            for (QAccessibleInterface* node : childrenOf(accessibleWindow(w.form()), QAccessible::StaticText))
                if (nameOf(node).startsWith("YOUR SCORE"))
                    return node;
            return static_cast<QAccessibleInterface*>(nullptr);
        };
        QAccessibleInterface* line = scoreNode();
        QCOMPARE(nameOf(line), QString("YOUR SCORE: 0"));
        QCOMPARE(line->rect().topLeft(), w.widget()->mapToGlobal(QPoint(317, 160)));
        QCOMPARE(line->rect().width(), w->canvas().textWidth("YOUR SCORE: 0"));
        ToldEvents told;
        score = 2;
        w->scoreLine();
        QCOMPARE(nameOf(line), QString("YOUR SCORE: 2"));
        QCOMPARE(told.take(line), ToldEvents::Events{QAccessible::NameChanged});
        removeColumnRun();
        QCOMPARE(score, 14);
        QCOMPARE(nameOf(line), QString("YOUR SCORE: 14"));
        QCOMPARE(told.take(line), ToldEvents::Events{QAccessible::NameChanged});
        w->invalidate();
        w->paintPending();
        QCOMPARE(scoreNode(), line);
        QCOMPARE(nameOf(line), QString("YOUR SCORE: 14"));
        QCOMPARE(told.take(line), ToldEvents::Events{});
    }
};

QTEST_MAIN(DrawTest)
#include "tst_draw.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Runs of three or more: which lines are scanned, what a run scores, and
// how the removal flashes it, empties it and lets the cells above drop.

#include <cstdint>
#include <map>

#include <QImage>
#include <QTest>

#include "game_window.h"

// A colour the game never draws, to tell what a call painted over.
constexpr TColor sentinel = clYellow;

static void paintSentinel(Canvas& canvas)
{
    canvas.setBrushColor(sentinel);
    canvas.Rectangle(0, 0, 526, 900);
    canvas.setBrushColor(clSilver); // as every drawing of the well leaves it
}

using Cells = std::vector<Cell>;
Q_DECLARE_METATYPE(Picture)
Q_DECLARE_METATYPE(Cells)

static QString text(const std::string& s) { return QString::fromStdString(s); }
static QString currentWell() { return text(wellText()); }
static QString wellOf(const Picture& rows) { return text(textOf(rows)); }

using Scan = void (TForm1::*)();
Q_DECLARE_METATYPE(Scan)

// How many jewels of each colour the well holds, rows 1 to 26.
static std::map<char, int> jewelCounts()
{
    std::map<char, int> counts;
    for (int r = 1; r <= lastJewelRow; ++r)
        for (int c = 2; c <= 7; ++c)
            if (field[r][c] != cellEmpty)
                ++counts[field[r][c]];
    return counts;
}

// What the window showed at each flash of a removal: the canvas and the
// well at that moment. While a scan runs only a flash shows the canvas, when
// it waits (flashDelay above 0) in a window that is shown.
class FlashWatch : public QObject {
  public:
    struct Shown {
        QImage canvas;
        std::string well;
    };
    QList<Shown> shown;

    explicit FlashWatch(GameWindow& w) : form_(w.form()), widget_(w.widget())
    {
        widget_->installEventFilter(this);
    }
    ~FlashWatch() override { widget_->removeEventFilter(this); }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            shown.push_back({TestSeam::image(form_.canvas()).copy(), wellText()});
        return QObject::eventFilter(object, event);
    }

  private:
    TForm1& form_;
    QWidget* widget_;
};

static TColor pixelOf(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return rgb(qRed(p), qGreen(p), qBlue(p));
}
static TColor centreIn(const QImage& image, int r, int c)
{
    return pixelOf(image, cellLeft(c) + 16, cellTop(r) + 16);
}

// The code of cell (r, c) in a well's text ('.' for an empty cell).
static char cellIn(const std::string& well, int r, int c) { return well.at(size_t((r - 1) * 7 + c - 2)); }

// A window shown in the Ready state with a new game prepared, its flashes
// waiting a few passes so that each one is shown.
static void readyToWatch(GameWindow& w)
{
    w.ready();
    w.show();
    w->newgame1();
    flashDelay = 3;
}

static std::int64_t fakeCount;

class RunsTest : public QObject {
    Q_OBJECT

    // Runs the resolution on `before` and compares the points and the well.
    void checkResolution()
    {
        QFETCH(Picture, before);
        QFETCH(int, gained);
        QFETCH(Picture, after);
        GameWindow w;
        w->newgame1();
        setWell(before);
        score = 100;
        w->resolveRuns();
        QCOMPARE(score - 100, gained);
        QCOMPARE(currentWell(), wellOf(after));
        QVERIFY(wallsIntact());
    }

    static void resolutionColumns()
    {
        QTest::addColumn<Picture>("before");
        QTest::addColumn<int>("gained");
        QTest::addColumn<Picture>("after");
    }

  private slots:
    void initTestCase() { setUpToolkit(); }

    // Each run scores 4 a cell the moment it ends; its removal lets the cells
    // above drop, and the runs the drop completes are found by a later pass
    // or a later scan.
    void workedExamples_data()
    {
        resolutionColumns();
        QTest::newRow("next pass") << Picture{".2....", ".1....", ".1....", ".1....", ".2....", ".2...."}
                                   << 24 << Picture{};
        QTest::newRow("another direction")
            << Picture{"..3...", "..5...", "..5...", "335..."} << 24 << Picture{};
        QTest::newRow("restart after a removal") << Picture{"352...", "11122."} << 24 << Picture{"35...."};
        QTest::newRow("diagonal") << Picture{"4.....", "14....", "234..."} << 12
                                  << Picture{"1.....", "23...."};
        // Also the L shape: the vertical three go, the pair at its foot stays.
        QTest::newRow("shared cell") << Picture{"1.....", "1.....", "111..."} << 12 << Picture{".11..."};
        QTest::newRow("shared cell, row completed")
            << Picture{"1.....", "1.....", "1111.."} << 24 << Picture{};
        QTest::newRow("two runs in one line")
            << Picture{".1....", ".1....", ".1....", ".2....", ".2....", ".2...."} << 24 << Picture{};
    }
    void workedExamples() { checkResolution(); }

    // Runs end at the floor and at the walls; runs are as long as they
    // reach; fewer than three equal jewels, empty cells and walls are no run.
    void runEdges_data()
    {
        resolutionColumns();
        QTest::newRow("vertical at the floor") << Picture{"5.....", "5.....", "5....."} << 12 << Picture{};
        QTest::newRow("horizontal at the right wall")
            << Picture{"...161", "...222"} << 12 << Picture{"...161"};
        QTest::newRow("six across") << Picture{"333333"} << 24 << Picture{};
        QTest::newRow("vertical five")
            << Picture{".....4", ".....4", ".....4", ".....4", "6....4"} << 20 << Picture{"6....."};
        QTest::newRow("vertical four under a jewel")
            << Picture{"3.....", "2.....", "2.....", "2.....", "2.....", "1....."} << 16
            << Picture{"3.....", "1....."};
        QTest::newRow("mirrored L") << Picture{".....1", ".....1", "...111"} << 12 << Picture{"...11."};
        QTest::newRow("two runs in one row") << Picture{"111222"} << 24 << Picture{};
        QTest::newRow("two equal jewels")
            << Picture{"2.....", "2....6", "44..66"} << 0 << Picture{"2.....", "2....6", "44..66"};
        QTest::newRow("empty well and its walls") << Picture{} << 0 << Picture{};
        QTest::newRow("no two neighbours alike")
            << Picture{"123456", "345612", "561234"} << 0 << Picture{"123456", "345612", "561234"};
    }
    void runEdges() { checkResolution(); }

    // Of the diagonals, only the down-right lines from the left wall at rows
    // 2 to 24 and the down-left lines from the right wall at rows 3 to 25
    // are scanned; three equal jewels on any other diagonal stay.
    void diagonalLines_data()
    {
        QTest::addColumn<Cells>("cells");
        QTest::addColumn<bool>("removed");
        QTest::newRow("down-left from 2,7") << Cells{{2, 7}, {3, 6}, {4, 5}} << false;
        QTest::newRow("down-left from 3,7") << Cells{{3, 7}, {4, 6}, {5, 5}} << false;
        QTest::newRow("down-left from 3,7, lower end") << Cells{{6, 4}, {7, 3}, {8, 2}} << false;
        QTest::newRow("down-left from 2,6") << Cells{{2, 6}, {3, 5}, {4, 4}} << false;
        QTest::newRow("down-left from 2,5") << Cells{{2, 5}, {3, 4}, {4, 3}} << false;
        QTest::newRow("down-left from 2,4") << Cells{{2, 4}, {3, 3}, {4, 2}} << false;
        QTest::newRow("down-right from 2,3") << Cells{{2, 3}, {3, 4}, {4, 5}} << false;
        QTest::newRow("down-right from 2,3, lower end") << Cells{{4, 5}, {5, 6}, {6, 7}} << false;
        QTest::newRow("down-right from 2,4") << Cells{{2, 4}, {3, 5}, {4, 6}} << false;
        QTest::newRow("down-right from 2,5") << Cells{{2, 5}, {3, 6}, {4, 7}} << false;
        QTest::newRow("down-left from the wall at 3,8") << Cells{{4, 7}, {5, 6}, {6, 5}} << true;
        QTest::newRow("down-right from 2,2") << Cells{{2, 2}, {3, 3}, {4, 4}} << true;
        QTest::newRow("down-right from 3,2") << Cells{{3, 2}, {4, 3}, {5, 4}} << true;
        QTest::newRow("lowest down-right") << Cells{{24, 2}, {25, 3}, {26, 4}} << true;
        QTest::newRow("lowest down-left") << Cells{{24, 7}, {25, 6}, {26, 5}} << true;
    }
    void diagonalLines()
    {
        QFETCH(Cells, cells);
        QFETCH(bool, removed);
        GameWindow w;
        w->newgame1();
        for (auto [r, c] : cells)
            field[r][c] = '5';
        w->resolveRuns();
        QCOMPARE(score, removed ? 12 : 0);
        for (auto [r, c] : cells)
            QCOMPARE(field[r][c], removed ? cellEmpty : '5');
        QCOMPARE(jewelCounts()['5'], removed ? 0 : 3);
    }

    // A scan repeats its passes until one removes nothing, so it finds the
    // runs that its own drops complete, but not those of another direction.
    void scanRepeatsItsPasses_data()
    {
        QTest::addColumn<Picture>("before");
        QTest::addColumn<int>("scan");
        QTest::addColumn<int>("gained");
        QTest::addColumn<Picture>("after");
        QTest::newRow("vertical, behind the pass")
            << Picture{".2....", ".1....", ".1....", ".1....", ".2....", ".2...."} << 2 << 24 << Picture{};
        QTest::newRow("horizontal, behind the pass")
            << Picture{"352...", "11122."} << 4 << 24 << Picture{"35...."};
        QTest::newRow("vertical leaves the row it completes")
            << Picture{"..3...", "..5...", "..5...", "335..."} << 2 << 12 << Picture{"333..."};
    }
    void scanRepeatsItsPasses()
    {
        QFETCH(Picture, before);
        QFETCH(int, scan);
        QFETCH(int, gained);
        QFETCH(Picture, after);
        GameWindow w;
        w->newgame1();
        setWell(before);
        matchFound = 0;
        if (scan == 2)
            w->col2p();
        else
            w->col4p();
        QCOMPARE(score, gained);
        QCOMPARE(currentWell(), wellOf(after));
        QCOMPARE(matchFound, 1);
        QCOMPARE(rescan, 0);
    }

    // Every pass of every scan begins by drawing the well: the empty well is
    // drawn by each of the four scans, and a flash that the removal leaves on
    // the canvas is drawn over by the pass that follows it.
    void eachPassBeginsWithRedraw()
    {
        GameWindow w;
        w->newgame1();
        Canvas& canvas = w->canvas();
        for (auto scan : {&TForm1::col2p, &TForm1::col4p, &TForm1::col5p, &TForm1::col6p}) {
            paintSentinel(canvas);
            matchFound = 0;
            (w.form().*scan)();
            QCOMPARE(text(wellMismatch(canvas)), QString());
            QCOMPARE(matchFound, 0);
        }
        QCOMPARE(score, 0);

        setWell({"...444"});
        paintSentinel(canvas);
        w->col4p();
        QCOMPARE(score, 12);
        QCOMPARE(text(wellMismatch(canvas)), QString()); // no red flash left at row 26
    }

    // A run flashes in the bright form of its colour, outlined in black, over
    // the well that the scan's pass drew, and nothing else is drawn with it;
    // its cells are emptied after the flash, whose wait counts from 0.
    void flashColour_data()
    {
        QTest::addColumn<char>("code");
        for (char code : std::string("123456"))
            QTest::addRow("%c", code) << code;
    }
    void flashColour()
    {
        QFETCH(char, code);
        GameWindow w;
        readyToWatch(w);
        const char other = code == '6' ? '1' : '6';
        setWell({{other, code, code, code, other, '.'}});
        const std::string before = wellText();
        FlashWatch watch(w);
        delayCount = 7;
        w->col4p();
        QCOMPARE(watch.shown.size(), 1);
        const QImage& flash = watch.shown[0].canvas;
        QCOMPARE(text(watch.shown[0].well), text(before));
        for (int c = 3; c <= 5; ++c) {
            QCOMPARE(centreIn(flash, 26, c), flashPalette[code - '0']);
            QCOMPARE(pixelOf(flash, cellLeft(c), cellTop(26) + 16), clBlack);
            QCOMPARE(pixelOf(flash, cellLeft(c) + 31, cellTop(26) + 16), clBlack);
        }
        for (auto [r, c] : {std::pair{26, 2}, {26, 6}, {25, 3}, {3, 4}})
            QCOMPARE(centreIn(flash, r, c), shownColour(field[r][c]));
        QCOMPARE(currentWell(), wellOf({{other, '.', '.', '.', other, '.'}}));
        QCOMPARE(score, 12);
        QCOMPARE(delayCount, 3.0); // the flash's passes, not on from 7
    }

    // The flash stays on the canvas, and is shown, for the whole wait; the
    // run's cells are emptied only after it, and the drop is drawn.
    void flashHoldsDuringWait()
    {
        GameWindow w;
        readyToWatch(w);
        setWell({"..5...", "..3...", "..3...", "..3...", "..1...", "..2..."});
        FlashWatch watch(w);
        flashDelay = 50;
        w->col2p();
        QVERIFY(!watch.shown.isEmpty());
        for (const FlashWatch::Shown& shown : watch.shown) {
            QCOMPARE(centreIn(shown.canvas, 24, 4), clAqua);
            QCOMPARE(cellIn(shown.well, 24, 4), '3');
        }
        QCOMPARE(delayCount, 50.0);
        QCOMPARE(w->backgroundBrushColor(), clSilver);
        QCOMPARE(currentWell(), wellOf({"..5...", "..1...", "..2..."}));
        QCOMPARE(text(wellMismatch(w->canvas())), QString());
    }

    // Each flash shows the well as it then stands with the run in its bright
    // colour, and the score line with the run's points: between two flashes
    // of one pass the removal redrew the well as its columns dropped, and
    // the scan the score line.
    void eachFlashShowsWellAndScore()
    {
        GameWindow w;
        readyToWatch(w);
        // Row 24's run drops two columns; row 26's is found later in the same pass.
        setWell({"4.5...", "111...", "234...", "456222"});
        score = 100;
        FlashWatch watch(w);
        w->col4p();
        QCOMPARE(watch.shown.size(), 2);
        struct Seen {
            Picture well;
            Cells run;
            TColor flash;
            std::string scoreText;
        };
        const Seen seen[] = {
            {{"4.5...", "111...", "234...", "456222"}, {{24, 2}, {24, 3}, {24, 4}}, clBlue, "112"},
            {{"4.5...", "234...", "456222"}, {{26, 5}, {26, 6}, {26, 7}}, clLime, "124"},
        };
        Form reference;
        Canvas& expected = textCanvas(reference);
        for (size_t i = 0; i < std::size(seen); ++i) {
            const QImage& image = watch.shown[qsizetype(i)].canvas;
            const std::string well = textOf(seen[i].well);
            for (int r = firstDrawnRow; r <= lastDrawnRow; ++r)
                for (int c = 1; c <= fieldCols; ++c) {
                    const bool wall = c == leftWall || c == rightWall || r == floorRow;
                    TColor colour = shownColour(wall ? cellWall : cellIn(well, r, c));
                    for (auto [rr, cc] : seen[i].run)
                        if (rr == r && cc == c)
                            colour = seen[i].flash;
                    QVERIFY2(centreIn(image, r, c) == colour,
                             qPrintable(QString("flash %1, cell %2,%3").arg(i + 1).arg(r).arg(c)));
                }
            const std::string line = "YOUR SCORE: " + seen[i].scoreText;
            expected.TextOut(317, 160, line);
            const QRect place(317, 160, expected.textWidth(line), TestSeam::textHeight(expected));
            QVERIFY2(image.copy(place) == TestSeam::image(expected).copy(place),
                     qPrintable(QString("flash %1: the score line").arg(i + 1)));
        }
        QCOMPARE(currentWell(), wellOf({"4.5...", "234...", "456..."}));
    }

    // Cells above the drawn well flash at the place of row 3 in their column;
    // nothing is drawn above row 3, nor in row 4.
    void rowTwoFlashesAtRowThree()
    {
        GameWindow w;
        readyToWatch(w);
        field[2][5] = field[2][6] = field[2][7] = '2';
        paintSentinel(w->canvas());
        FlashWatch watch(w);
        w->col4p();
        QCOMPARE(watch.shown.size(), 1);
        const QImage& flash = watch.shown[0].canvas;
        for (int c = 5; c <= 7; ++c) {
            QCOMPARE(centreIn(flash, 3, c), clLime);
            QCOMPARE(pixelOf(flash, cellLeft(c) + 16, 10), sentinel);
            QCOMPARE(centreIn(flash, 4, c), shownColour(cellEmpty));
            QCOMPARE(field[2][c], cellEmpty);
        }
        QCOMPARE(jewelCounts().size(), size_t(0));
    }

    // Each column drops the cells above its lowest gap by the gap's height;
    // cells below the gap and other columns keep their places, no jewel is
    // ever doubled, and the well is drawn as it ends. The run is the one the
    // scan finds, and the only one.
    void collapse_data()
    {
        QTest::addColumn<Picture>("before");
        QTest::addColumn<Scan>("scan");
        QTest::addColumn<char>("code");
        QTest::addColumn<Cells>("run");
        QTest::addColumn<Picture>("after");
        const Scan vertical = &TForm1::col2p, horizontal = &TForm1::col4p, downRight = &TForm1::col5p;
        QTest::newRow("row 26, jewels above its middle")
            << Picture{".4....", ".6....", "111.2."} << horizontal << '1' << Cells{{26, 2}, {26, 3}, {26, 4}}
            << Picture{"......", ".4....", ".6..2."};
        QTest::newRow("vertical, a jewel above and two below")
            << Picture{".2....", ".4....", ".4....", ".4....", ".5....", ".6...."} << vertical << '4'
            << Cells{{22, 3}, {23, 3}, {24, 3}}
            << Picture{"......", "......", "......", ".2....", ".5....", ".6...."};
        QTest::newRow("diagonal, one gap in each column")
            << Picture{"6.....", "23....", "123...", "5124.."} << downRight << '2'
            << Cells{{24, 2}, {25, 3}, {26, 4}} << Picture{"......", "6.....", "13....", "5134.."};
        QTest::newRow("a higher gap moves down with its column")
            << Picture{".5....", "......", ".6....", ".1....", ".1....", ".1....", ".2...."} << vertical
            << '1' << Cells{{23, 3}, {24, 3}, {25, 3}} << Picture{".5....", "......", ".6....", ".2...."};
        // Columns full up to row 2: after the drop the top rows are empty
        // rather than holding a second copy of what moved down.
        const std::string stripes = "2323232323232323232323";
        QTest::newRow("vertical at the floor, column full")
            << column(2, stripes + "111") << vertical << '1' << Cells{{24, 2}, {25, 2}, {26, 2}}
            << column(2, "..." + stripes);
        QTest::newRow("vertical four mid-column, column full")
            << column(6, "2323232323" + std::string("5555") + "23232323232") << vertical << '5'
            << Cells{{12, 6}, {13, 6}, {14, 6}, {15, 6}}
            << column(6, "...." + std::string("2323232323") + "23232323232");
    }
    void collapse()
    {
        QFETCH(Picture, before);
        QFETCH(Scan, scan);
        QFETCH(char, code);
        QFETCH(Cells, run);
        QFETCH(Picture, after);
        GameWindow w;
        readyToWatch(w);
        setWell(before);
        auto counts = jewelCounts();
        counts[code] -= int(run.size());
        Canvas& canvas = w->canvas();
        paintSentinel(canvas);
        FlashWatch watch(w);
        (w.form().*scan)();
        QCOMPARE(watch.shown.size(), 1);
        for (auto [r, c] : run)
            QCOMPARE(centreIn(watch.shown[0].canvas, r, c), flashPalette[code - '0']);
        QCOMPARE(score, 4 * int(run.size()));
        QCOMPARE(currentWell(), wellOf(after));
        auto left = jewelCounts();
        left[code] += 0; // the run's colour may be gone altogether
        QVERIFY(left == counts);
        QCOMPARE(text(wellMismatch(canvas)), QString());
        QVERIFY(wallsIntact());
    }

    // The flash is drawn, shown and waited on the window whose removal
    // runs; another window, even the one the program's reference names,
    // is left as it was.
    void flashOnItsOwnWindow()
    {
        GameWindow w;
        readyToWatch(w);
        TForm1 other;
        other.setBackgroundBrushColor(clWhite);
        Form1 = &other;
        setWell({"..111."});
        FlashWatch watch(w);
        w->col4p();
        Form1 = &w.form();
        QCOMPARE(watch.shown.size(), 1);
        QCOMPARE(centreIn(watch.shown[0].canvas, 26, 4), flashPalette[1]);
        QCOMPARE(delayCount, 3.0);
        QCOMPARE(w->backgroundBrushColor(), clSilver);
        QCOMPARE(other.backgroundBrushColor(), clWhite);
    }

    // A column without an empty cell in rows 2 to 26, or whose only empty
    // place is row 2, is neither changed nor redrawn: with no column changed
    // nothing is drawn after a flash, so it is still there at the next one.
    void fullColumnsStay_data()
    {
        QTest::addColumn<int>("top");
        QTest::newRow("full from row 2") << 2;
        QTest::newRow("full from row 3") << 3;
    }
    void fullColumnsStay()
    {
        QFETCH(int, top);
        GameWindow w;
        readyToWatch(w);
        std::string stripes;
        for (int r = top; r <= lastJewelRow; ++r)
            stripes += r % 2 ? '3' : '4';
        const Picture full = column(7, stripes);
        setWell(Picture{"222...", "111..."} + full);
        FlashWatch watch(w);
        w->col4p();
        QCOMPARE(currentWell(), wellOf(full));
        QCOMPARE(watch.shown.size(), 2);
        const QImage& second = watch.shown[1].canvas;
        QCOMPARE(centreIn(second, 25, 3), clLime);
        QCOMPARE(centreIn(second, 26, 3), clBlue);
    }

    // The flash waits 34 passes for every whole 1.6e11 of the count; a count
    // below that, zero or negative gives no wait at all.
    void calibration_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<double>("limit");
        QTest::addColumn<double>("delay");
        QTest::newRow("1.6e11") << qint64(160'000'000'000) << 1.0 << 34.0;
        QTest::newRow("3.4e11") << qint64(340'000'000'000) << 2.0 << 68.0;
        QTest::newRow("just below 1.6e11") << qint64(159'999'999'999) << 0.0 << 0.0;
        QTest::newRow("zero") << qint64(0) << 0.0 << 0.0;
        QTest::newRow("negative") << qint64(-1) << 0.0 << 0.0;
        QTest::newRow("minus 3.2e11") << qint64(-320'000'000'000) << -2.0 << 0.0;
    }
    void calibration()
    {
        QFETCH(qint64, count);
        QFETCH(double, limit);
        QFETCH(double, delay);
        GameWindow w;
        w->newgame1();
        fakeCount = count;
        GameSeam::setFlashCount([] { return fakeCount; });
        flashDelay = 999;
        w->setBackgroundBrushColor(clWhite);
        w->hwTimerGetCounter();
        QCOMPARE(timerCounter, std::int64_t(count));
        QCOMPARE(calibLimit, limit);
        QCOMPARE(flashDelay, delay);
        QCOMPARE(w->backgroundBrushColor(), limit > 0 ? clSilver : clWhite);
    }

    // The measured count lies half a step of 1.6e11 above a whole number of
    // steps, so that the calibration's division gives that number and never
    // one less; measuring leaves the wait's pass counter as it was.
    void measuredCountIsHalfAStepAboveWhole()
    {
        GameWindow w;
        delayCount = 5;
        const std::int64_t count = measuredFlashCount(w.form());
        QCOMPARE(delayCount, 5.0);
        QCOMPARE(count % 160'000'000'000, std::int64_t(80'000'000'000));
    }

    // A trio that lands is resolved by the tick after its landing: that tick
    // adds the entry's 2 points, runs the four scans in their order until a
    // round removes nothing, and lets the next trio enter at column 4. Where
    // two runs share a cell, the scan that comes first takes it, so each
    // pair of neighbouring scans has a row whose outcome their order decides.
    void landingResolvedAtNextEntry_data()
    {
        QTest::addColumn<Picture>("before"); // without the trio
        QTest::addColumn<int>("column");     // where the trio lands
        QTest::addColumn<int>("top");        // its top row once landed
        QTest::addColumn<QString>("trio");   // its colours from the top down
        QTest::addColumn<int>("gained");     // points beside the entry's 2
        QTest::addColumn<Picture>("after");
        QTest::newRow("a run whose drop completes another")
            << Picture{"..2...", "..233."} << 4 << 22 << "432" << 24 << Picture{"..4..."};
        QTest::newRow("down-left only")
            << Picture{"....5.", "...53."} << 7 << 24 << "512" << 12 << Picture{".....1", "....32"};
        QTest::newRow("vertical before horizontal")
            << Picture{".11..."} << 2 << 24 << "111" << 12 << Picture{".11..."};
        QTest::newRow("horizontal before down-right")
            << Picture{".1....", ".11..."} << 2 << 24 << "121" << 12 << Picture{"1.....", "21...."};
        QTest::newRow("down-right before down-left") << Picture{"1...1.", "21.12.", "32.23."} << 4 << 24
                                                     << "451" << 12 << Picture{"....1.", "2.412.", "32523."};
    }
    void landingResolvedAtNextEntry()
    {
        QFETCH(Picture, before);
        QFETCH(int, column);
        QFETCH(int, top);
        QFETCH(QString, trio);
        QFETCH(int, gained);
        QFETCH(Picture, after);
        GameWindow w;
        w->newgame1();
        setWell(before);
        // Falling, one row above its rows, as a tick that let it fall leaves it.
        const std::string cells = trio.toStdString();
        setPiece({.active = 1, .col = column, .top = top, .cells = cells.c_str()});
        for (int i = 0; i < 3; ++i)
            field[top - 1 + i][column] = cells[size_t(i)];
        command = cmdNone;
        w->Timer1.setInterval(hurriedInterval);

        w->cycle1();
        QCOMPARE(pieceActive, 0);
        QCOMPARE(score, 0);
        w->cycle1();

        QCOMPARE(score, 2 + gained);
        constexpr size_t rowText = 7; // six cells and the line's end
        QCOMPARE(currentWell().mid(4 * rowText), wellOf(after).mid(4 * rowText));
        QCOMPARE(pieceActive, 1);
        QCOMPARE(pieceCol, 4);
        QCOMPARE(topRow, 3); // written at rows 2 to 4, then one row of fall
        QCOMPARE(text({field[2][4], field[3][4], field[4][4]}), text({topCell, midCell, bottomCell}));
        QCOMPARE(w->Timer1.interval(), fallInterval);
        QVERIFY(wallsIntact());
    }
};

QTEST_MAIN(RunsTest)
#include "tst_runs.moc"

// Runs of three or more: which lines are scanned, what a run scores, and
// how the removal flashes it, empties it and lets the cells above drop.

#include <map>

#include <QStringList>
#include <QTest>

#include "draw/palette.h"
#include "game_window.h"

// The centre of the drawn rectangle of cell (r, c).
static int cellX(int c) { return 32 * c + 10 + 16; }
static int cellY(int r) { return 32 * (r - 2) + 16; }
static TColor cellPixel(const Canvas& canvas, int r, int c) { return canvas.pixel(cellX(c), cellY(r)); }

// A colour the game never draws, to tell what a call painted over.
constexpr TColor sentinel = clYellow;

static void paintSentinel(Canvas& canvas)
{
    canvas.setBrushColor(sentinel);
    canvas.Rectangle(0, 0, 526, 900);
    canvas.setBrushColor(clSilver); // as every drawing of the well leaves it
}

// The first cell of rows 3 to 27 whose picture differs from the well, or
// an empty text when the canvas shows the well as it is.
static QString wellMismatch(const Canvas& canvas)
{
    for (int r = 3; r <= 27; ++r)
        for (int c = 1; c <= 8; ++c) {
            const char code = field[r][c];
            const TColor want = code == cellWall ? wallColor : fieldPalette[code - '0'];
            if (cellPixel(canvas, r, c) != want)
                return QString("cell %1,%2").arg(r).arg(c);
        }
    return {};
}

// How the tick resolves a landing: the four scans until a round removes nothing.
static void resolve(TForm1& form)
{
    do {
        matchFound = 0;
        form.col2p();
        form.col4p();
        form.col5p();
        form.col6p();
    } while (matchFound == 1);
}

static Picture toPicture(const QStringList& rows)
{
    Picture picture;
    for (const QString& row : rows)
        picture.push_back(row.toStdString());
    return picture;
}

// Rows `from` to 26 of a well with the picture at its bottom.
static QString fullWell(const QStringList& bottom, int from = 1)
{
    Picture rows(size_t(27 - from - bottom.size()), "......");
    for (const QString& row : bottom)
        rows.push_back(row.toStdString());
    return QString::fromStdString(joined(rows));
}

static QString currentWell(int from = 1) { return QString::fromStdString(joined(wellRows(from))); }

// Cells as "r,c r,c ...".
static std::vector<std::pair<int, int>> parseCells(const QString& text)
{
    std::vector<std::pair<int, int>> cells;
    for (const QString& cell : text.split(' ', Qt::SkipEmptyParts)) {
        const QStringList rc = cell.split(',');
        cells.emplace_back(rc[0].toInt(), rc[1].toInt());
    }
    return cells;
}

// Hands a run to the removal as a scan would.
static void setRun(char code, const QString& cells)
{
    runCell = std::string(1, code);
    runLen = 0;
    for (auto [r, c] : parseCells(cells)) {
        ++runLen;
        runRow[runLen] = r;
        runCol[runLen] = c;
    }
}

// How many jewels of each colour the well holds, rows 1 to 26.
static std::map<char, int> jewelCounts()
{
    std::map<char, int> counts;
    for (int r = 1; r <= 26; ++r)
        for (int c = 2; c <= 7; ++c)
            if (field[r][c] != cellEmpty)
                ++counts[field[r][c]];
    return counts;
}

// A picture whose column c holds the codes of `column`, the last in row 26;
// '0' is an empty cell.
static QStringList withColumn(int c, const std::string& column)
{
    QStringList rows;
    for (char code : column) {
        QString row("......");
        if (code != cellEmpty)
            row[c - 2] = QChar(code);
        rows << row;
    }
    return rows;
}

// Records what the canvas and the well show whenever the window is painted
// while it watches: the flash's wait is the only time col3p shows the canvas.
class PaintWatcher : public QObject {
  public:
    int r = 0, c = 0;
    bool watching = false;
    QList<TColor> pixels;
    QList<char> codes;

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (watching && event->type() == QEvent::Paint) {
            pixels << cellPixel(Form1->canvas(), r, c);
            codes << field[r][c];
        }
        return QObject::eventFilter(object, event);
    }
};

static std::int64_t fakeCount;

class RunsTest : public QObject {
    Q_OBJECT

    // Runs the resolution on `before` and compares the points and the well.
    void checkResolution()
    {
        QFETCH(QStringList, before);
        QFETCH(int, gained);
        QFETCH(QStringList, after);
        GameWindow w;
        w->newgame1();
        setWell(toPicture(before));
        score = 100;
        resolve(w.form());
        QCOMPARE(score - 100, gained);
        QCOMPARE(currentWell(), fullWell(after));
        QVERIFY(wallsIntact());
    }

    static void resolutionColumns()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("gained");
        QTest::addColumn<QStringList>("after");
    }

  private slots:
    void initTestCase() { setUpToolkit(); }

    // Each run scores 4 a cell the moment it ends; its removal lets the cells
    // above drop, and the runs the drop completes are found by a later pass
    // or a later scan.
    void workedExamples_data()
    {
        resolutionColumns();
        QTest::newRow("next pass") << QStringList{".2....", ".1....", ".1....", ".1....", ".2....", ".2...."}
                                   << 24 << QStringList{};
        QTest::newRow("another direction")
            << QStringList{"..3...", "..5...", "..5...", "335..."} << 24 << QStringList{};
        QTest::newRow("restart after a removal")
            << QStringList{"352...", "11122."} << 24 << QStringList{"35...."};
        QTest::newRow("diagonal") << QStringList{"4.....", "14....", "234..."} << 12
                                  << QStringList{"1.....", "23...."};
        // Also the L shape: the vertical three go, the pair at its foot stays.
        QTest::newRow("shared cell") << QStringList{"1.....", "1.....", "111..."} << 12
                                     << QStringList{".11..."};
        QTest::newRow("shared cell, row completed")
            << QStringList{"1.....", "1.....", "1111.."} << 24 << QStringList{};
        QTest::newRow("two runs in one line")
            << QStringList{".1....", ".1....", ".1....", ".2....", ".2....", ".2...."} << 24 << QStringList{};
    }
    void workedExamples() { checkResolution(); }

    // Runs end at the floor and at the walls; runs are as long as they
    // reach; fewer than three equal jewels, empty cells and walls are no run.
    void runEdges_data()
    {
        resolutionColumns();
        QTest::newRow("vertical at the floor")
            << QStringList{"5.....", "5.....", "5....."} << 12 << QStringList{};
        QTest::newRow("horizontal at the right wall")
            << QStringList{"...161", "...222"} << 12 << QStringList{"...161"};
        QTest::newRow("six across") << QStringList{"333333"} << 24 << QStringList{};
        QTest::newRow("vertical five")
            << QStringList{".....4", ".....4", ".....4", ".....4", "6....4"} << 20 << QStringList{"6....."};
        QTest::newRow("vertical four under a jewel")
            << QStringList{"3.....", "2.....", "2.....", "2.....", "2.....", "1....."} << 16
            << QStringList{"3.....", "1....."};
        QTest::newRow("mirrored L") << QStringList{".....1", ".....1", "...111"} << 12
                                    << QStringList{"...11."};
        QTest::newRow("two runs in one row") << QStringList{"111222"} << 24 << QStringList{};
        QTest::newRow("two equal jewels")
            << QStringList{"2.....", "2....6", "44..66"} << 0 << QStringList{"2.....", "2....6", "44..66"};
        QTest::newRow("empty well and its walls") << QStringList{} << 0 << QStringList{};
        QTest::newRow("no two neighbours alike")
            << QStringList{"123456", "345612", "561234"} << 0 << QStringList{"123456", "345612", "561234"};
    }
    void runEdges() { checkResolution(); }

    // Of the diagonals, only the down-right lines from the left wall at rows
    // 2 to 24 and the down-left lines from the right wall at rows 3 to 25
    // are scanned; three equal jewels on any other diagonal stay.
    void diagonalLines_data()
    {
        QTest::addColumn<QString>("cells");
        QTest::addColumn<bool>("removed");
        QTest::newRow("down-left from 2,7") << "2,7 3,6 4,5" << false;
        QTest::newRow("down-left from 3,7") << "3,7 4,6 5,5" << false;
        QTest::newRow("down-left from 3,7, lower end") << "6,4 7,3 8,2" << false;
        QTest::newRow("down-left from 2,6") << "2,6 3,5 4,4" << false;
        QTest::newRow("down-left from 2,5") << "2,5 3,4 4,3" << false;
        QTest::newRow("down-left from 2,4") << "2,4 3,3 4,2" << false;
        QTest::newRow("down-right from 2,3") << "2,3 3,4 4,5" << false;
        QTest::newRow("down-right from 2,3, lower end") << "4,5 5,6 6,7" << false;
        QTest::newRow("down-right from 2,4") << "2,4 3,5 4,6" << false;
        QTest::newRow("down-right from 2,5") << "2,5 3,6 4,7" << false;
        QTest::newRow("down-left from the wall at 3,8") << "4,7 5,6 6,5" << true;
        QTest::newRow("down-right from 2,2") << "2,2 3,3 4,4" << true;
        QTest::newRow("down-right from 3,2") << "3,2 4,3 5,4" << true;
        QTest::newRow("lowest down-right") << "24,2 25,3 26,4" << true;
        QTest::newRow("lowest down-left") << "24,7 25,6 26,5" << true;
    }
    void diagonalLines()
    {
        QFETCH(QString, cells);
        QFETCH(bool, removed);
        GameWindow w;
        w->newgame1();
        for (auto [r, c] : parseCells(cells))
            field[r][c] = '5';
        resolve(w.form());
        QCOMPARE(score, removed ? 12 : 0);
        for (auto [r, c] : parseCells(cells))
            QCOMPARE(field[r][c], removed ? cellEmpty : '5');
        QCOMPARE(jewelCounts()['5'], removed ? 0 : 3);
    }

    // A scan repeats its passes until one removes nothing, so it finds the
    // runs that its own drops complete, but not those of another direction.
    void scanRepeatsItsPasses_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("scan");
        QTest::addColumn<int>("gained");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("vertical, behind the pass")
            << QStringList{".2....", ".1....", ".1....", ".1....", ".2....", ".2...."} << 2 << 24
            << QStringList{};
        QTest::newRow("horizontal, behind the pass")
            << QStringList{"352...", "11122."} << 4 << 24 << QStringList{"35...."};
        QTest::newRow("vertical leaves the row it completes")
            << QStringList{"..3...", "..5...", "..5...", "335..."} << 2 << 12 << QStringList{"333..."};
    }
    void scanRepeatsItsPasses()
    {
        QFETCH(QStringList, before);
        QFETCH(int, scan);
        QFETCH(int, gained);
        QFETCH(QStringList, after);
        GameWindow w;
        w->newgame1();
        setWell(toPicture(before));
        matchFound = 0;
        if (scan == 2)
            w->col2p();
        else
            w->col4p();
        QCOMPARE(score, gained);
        QCOMPARE(currentWell(), fullWell(after));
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
            QCOMPARE(wellMismatch(canvas), QString());
            QCOMPARE(matchFound, 0);
        }
        QCOMPARE(score, 0);

        setWell({"...444"});
        paintSentinel(canvas);
        w->col4p();
        QCOMPARE(score, 12);
        QCOMPARE(wellMismatch(canvas), QString()); // no red flash left at row 26
    }

    // A run flashes in the bright form of its colour, outlined in black; with
    // nothing above it no column changes, so nothing else is drawn, and the
    // scan's run restarts with one cell.
    void flashColour_data()
    {
        QTest::addColumn<char>("code");
        QTest::addColumn<TColor>("colour");
        QTest::newRow("1") << '1' << clBlue;
        QTest::newRow("2") << '2' << clLime;
        QTest::newRow("3") << '3' << clAqua;
        QTest::newRow("4") << '4' << clRed;
        QTest::newRow("5") << '5' << clFuchsia;
        QTest::newRow("6") << '6' << clWhite;
    }
    void flashColour()
    {
        QFETCH(char, code);
        QFETCH(TColor, colour);
        GameWindow w;
        w->newgame1();
        const QString run(3, QChar(code));
        setWell(toPicture({"6" + run + "2."}));
        setRun(code, "26,3 26,4 26,5");
        Canvas& canvas = w->canvas();
        paintSentinel(canvas);
        delayCount = 7;
        w->col3p();
        for (int c = 3; c <= 5; ++c) {
            QCOMPARE(cellPixel(canvas, 26, c), colour);
            QCOMPARE(canvas.pixel(32 * c + 10, cellY(26)), clBlack);
            QCOMPARE(canvas.pixel(32 * c + 41, cellY(26)), clBlack);
        }
        for (auto [r, c] : {std::pair{26, 2}, {26, 6}, {25, 3}, {3, 4}})
            QCOMPARE(cellPixel(canvas, r, c), sentinel);
        QCOMPARE(currentWell(), fullWell({"6...2."}));
        QCOMPARE(runLen, 1);
        QCOMPARE(delayCount, 0.0);
    }

    // The flash stays on the canvas, and is shown, for the whole wait; the
    // run's cells are emptied only after it, and the drop is drawn at once.
    void flashHoldsDuringWait()
    {
        GameWindow w;
        w.ready();
        w.show();
        w->newgame1();
        setWell({"..5...", "..3...", "..3...", "..3...", "..1...", "..2..."});
        setRun('3', "22,4 23,4 24,4");
        w->col1p();
        PaintWatcher watcher;
        watcher.r = 24;
        watcher.c = 4;
        w.widget()->installEventFilter(&watcher);
        flashDelay = 50;
        watcher.watching = true;
        w->col3p();
        watcher.watching = false;
        w.widget()->removeEventFilter(&watcher);
        QVERIFY(!watcher.pixels.isEmpty());
        for (TColor pixel : watcher.pixels)
            QCOMPARE(pixel, clAqua);
        for (char code : watcher.codes)
            QCOMPARE(code, '3');
        QCOMPARE(delayCount, 50.0);
        QCOMPARE(w->backgroundBrushColor(), clSilver);
        QCOMPARE(currentWell(), fullWell({"..5...", "..1...", "..2..."}));
        QCOMPARE(wellMismatch(w->canvas()), QString());
    }

    // Cells above the drawn well flash at the place of row 3 in their column;
    // nothing is drawn above row 3.
    void rowTwoFlashesAtRowThree()
    {
        GameWindow w;
        w->newgame1();
        field[2][5] = field[2][6] = field[2][7] = '2';
        setRun('2', "2,5 2,6 2,7");
        Canvas& canvas = w->canvas();
        paintSentinel(canvas);
        w->col3p();
        for (int c = 5; c <= 7; ++c) {
            QCOMPARE(cellPixel(canvas, 3, c), clLime);
            QCOMPARE(canvas.pixel(cellX(c), 10), sentinel);
            QCOMPARE(cellPixel(canvas, 4, c), sentinel);
            QCOMPARE(field[2][c], cellEmpty);
        }
        QCOMPARE(jewelCounts().size(), size_t(0));
    }

    // Each column drops the cells above its lowest gap by the gap's height;
    // cells below the gap and other columns keep their places, no jewel is
    // ever doubled, and the well is redrawn to show the drop.
    void collapse_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<char>("code");
        QTest::addColumn<QString>("run");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("row 26, jewels above its middle")
            << QStringList{".4....", ".6....", "111.2."} << '1' << "26,2 26,3 26,4"
            << QStringList{"......", ".4....", ".6..2."};
        QTest::newRow("vertical, a jewel above and two below")
            << QStringList{".2....", ".4....", ".4....", ".4....", ".5....", ".6...."} << '4'
            << "22,3 23,3 24,3" << QStringList{"......", "......", "......", ".2....", ".5....", ".6...."};
        QTest::newRow("diagonal, one gap in each column")
            << QStringList{"3.....", "23....", "123...", "5124.."} << '2' << "24,2 25,3 26,4"
            << QStringList{"......", "3.....", "13....", "5134.."};
        QTest::newRow("a higher gap moves down with its column")
            << QStringList{".5....", "......", ".6....", ".1....", ".1....", ".1....", ".2...."} << '1'
            << "23,3 24,3 25,3" << QStringList{".5....", "......", ".6....", ".2...."};
        // Columns full up to row 2: after the drop the top rows are empty
        // rather than holding a second copy of what moved down.
        const std::string stripes = "2323232323232323232323";
        QTest::newRow("vertical at the floor, column full")
            << withColumn(2, stripes + "111") << '1' << "24,2 25,2 26,2" << withColumn(2, "000" + stripes);
        QTest::newRow("vertical four mid-column, column full")
            << withColumn(6, "2323232323" + std::string("5555") + "23232323232") << '5'
            << "12,6 13,6 14,6 15,6" << withColumn(6, "0000" + std::string("2323232323") + "23232323232");
    }
    void collapse()
    {
        QFETCH(QStringList, before);
        QFETCH(char, code);
        QFETCH(QString, run);
        QFETCH(QStringList, after);
        GameWindow w;
        w->newgame1();
        setWell(toPicture(before));
        auto counts = jewelCounts();
        counts[code] -= int(parseCells(run).size());
        setRun(code, run);
        Canvas& canvas = w->canvas();
        paintSentinel(canvas);
        w->col3p();
        QCOMPARE(currentWell(), fullWell(after));
        auto left = jewelCounts();
        left[code] += 0; // the run's colour may be gone altogether
        QVERIFY(left == counts);
        QCOMPARE(wellMismatch(canvas), QString());
        QVERIFY(wallsIntact());
        QCOMPARE(runLen, 1);
    }

    // A column without an empty cell in rows 2 to 26, or whose only empty
    // place is row 2, is neither changed nor redrawn.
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
        w->newgame1();
        setWell({"111..."});
        for (int r = top; r <= 26; ++r)
            field[r][7] = r % 2 ? '3' : '4';
        Picture expected = wellRows(1);
        expected[25].replace(0, 3, "...");
        setRun('1', "26,2 26,3 26,4");
        Canvas& canvas = w->canvas();
        paintSentinel(canvas);
        w->col3p();
        QCOMPARE(currentWell(), QString::fromStdString(joined(expected)));
        QCOMPARE(cellPixel(canvas, 10, 7), sentinel);
        QCOMPARE(cellPixel(canvas, 26, 3), clBlue);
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
        flashCountSource = [] { return fakeCount; };
        flashDelay = 999;
        w->setBackgroundBrushColor(clWhite);
        w->hwTimerGetCounter();
        QCOMPARE(timerCounter, std::int64_t(count));
        QCOMPARE(calibLimit, limit);
        QCOMPARE(flashDelay, delay);
        QCOMPARE(w->backgroundBrushColor(), limit > 0 ? clSilver : clWhite);
    }

    // Timing the wait's pass on this machine gives a positive count.
    void measuredCountIsPositive()
    {
        GameWindow w;
        QVERIFY(measuredFlashCount() > 0);
    }

    // A trio that lands and completes a run: the next tick adds the entry's
    // 2 points, removes the run and the one its drop completes, and lets the
    // next trio enter at column 4.
    void landingResolvedAtNextEntry()
    {
        GameWindow w;
        w->newgame1();
        setWell({"..2...", "..233."});
        pieceActive = 1;
        pieceCol = 4;
        topRow = 20;
        midRow = 21;
        bottomRow = 22;
        topCell = '4';
        midCell = '3';
        bottomCell = '2';
        field[19][4] = '4';
        field[20][4] = '3';
        field[21][4] = '2';
        command = cmdNone;
        for (int tick = 0; tick < 3; ++tick)
            w->cycle1();
        QCOMPARE(pieceActive, 0);
        QCOMPARE(currentWell(), fullWell({"..4...", "..3...", "..2...", "..2...", "..233."}));
        QCOMPARE(score, 0);

        w->Timer1.setInterval(233);
        w->cycle1();
        QCOMPARE(score, 2 + 12 + 12);
        QCOMPARE(currentWell(5), fullWell({"..4..."}, 5));
        QCOMPARE(pieceActive, 1);
        QCOMPARE(pieceCol, 4);
        QCOMPARE(topRow, 3); // written at rows 2 to 4, then one row of fall
        QCOMPARE(field[2][4], topCell);
        QCOMPARE(field[3][4], midCell);
        QCOMPARE(field[4][4], bottomCell);
        for (char cell : {topCell, midCell, bottomCell})
            QVERIFY(cell >= '1' && cell <= '6');
        QCOMPARE(w->Timer1.interval(), 700u);
        QVERIFY(wallsIntact());
    }
};

QTEST_MAIN(RunsTest)
#include "tst_runs.moc"

// A new game, the game tick with its falling trio, and the colours of new trios.

#include <array>
#include <cmath>
#include <cstdlib>

#include <QTest>

#include "game_window.h"

// The piece state as the tick sees it. Cells are top, middle, bottom; "???"
// in an expectation stands for three freshly drawn jewels.
struct Piece {
    int active = 0;
    int col = 0;
    int top = 0;
    std::string cells;
};

Q_DECLARE_METATYPE(Picture)
Q_DECLARE_METATYPE(Piece)

// A whole well, rows 1 to 26, from lines "R cells" (row R, the cells of x
// positions 2 to 7); rows not named are empty, and lines naming the same row
// add up. T, M and B stand for the piece's top, middle and bottom colour.
static Picture well(const Picture& lines)
{
    Picture rows(26, "......");
    for (const std::string& line : lines) {
        const size_t blank = line.find(' ');
        const int r = std::atoi(line.substr(0, blank).c_str());
        const std::string cells = line.substr(blank + 1);
        for (size_t c = 0; c < 6; ++c)
            if (cells.at(c) != '.')
                rows.at(size_t(r - 1))[c] = cells[c];
    }
    return rows;
}

// A column of jewels from row `from` down to the floor, alternating so that
// it holds no run.
static Picture tower(int c, int from)
{
    Picture lines;
    for (int r = from; r <= 26; ++r) {
        std::string cells = "......";
        cells[size_t(c - 2)] = (26 - r) % 2 == 0 ? '2' : '1';
        lines.push_back(std::to_string(r) + " " + cells);
    }
    return lines;
}

static Picture operator+(Picture a, const Picture& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

static Picture resolved(Picture rows)
{
    for (std::string& row : rows)
        for (char& cell : row)
            cell = cell == 'T' ? topCell : cell == 'M' ? midCell : cell == 'B' ? bottomCell : cell;
    return rows;
}

static void setPiece(const Piece& piece)
{
    pieceActive = piece.active;
    pieceCol = piece.col;
    topRow = piece.top;
    midRow = piece.top + 1;
    bottomRow = piece.top + 2;
    topCell = piece.cells.at(0);
    midCell = piece.cells.at(1);
    bottomCell = piece.cells.at(2);
}

// For readable failure messages.
static QString text(const std::string& s) { return QString::fromStdString(s); }

static bool isJewel(char code) { return code >= '1' && code <= '6'; }

// The colour a cell code is drawn in.
static TColor shown(char code)
{
    constexpr TColor colours[] = {clBlack, clNavy, clGreen, clTeal, clMaroon, clPurple, clGray};
    return code == '.' ? clBlack : colours[code - '0'];
}

// The middle of cell (r, c) on the canvas.
static TColor cellPixel(int r, int c) { return Form1->canvas().pixel(32 * c + 26, 32 * (r - 2) + 16); }

// Pseudo-pictures for what a tick leaves on the canvas.
static const Picture notDrawn{"not drawn"};
static const Picture drawnBefore{"the well before the last tick"};

class TickTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { setUpToolkit(); }

    // A new game empties the well inside its walls and floor, clears the
    // trio, the score, the command and the run list, sets the layout, the
    // fall interval, the font and the brush, draws the empty well, and
    // leaves the trio's place, the scan flags, the mode, the PAUSE/PLAY
    // caption, the score line and whether the timer runs as they were.
    void newGame_data()
    {
        QTest::addColumn<bool>("timerRunning");
        QTest::newRow("timer stopped") << false;
        QTest::newRow("timer running") << true;
    }
    void newGame()
    {
        QFETCH(bool, timerRunning);
        GameWindow w;
        for (auto& row : field)
            for (char& cell : row)
                cell = '5';
        score = 77;
        command = cmdLeft;
        setPiece({1, 6, 11, "345"});
        matchFound = rescan = 1;
        runLen = 5;
        for (int i = 1; i <= 27; ++i)
            runRow[i] = runCol[i] = 40 + i;
        runCell = std::string("3");
        cellW = cellH = 7;
        fieldLeft = 3;
        scoreX = scoreY = 1;
        scoreCaption = std::string("x");
        inGame = playMode = true;
        running = false;
        w->Timer1.setInterval(233);
        w->Timer1.setEnabled(timerRunning);
        w->Label5.setVisible(true);
        w->Button2.setCaption("PLAY");
        Canvas& canvas = w->canvas();
        canvas.setFontSize(8);
        canvas.setFontColor(clBlack);
        canvas.setFontStyle(FontStyle::Regular);
        canvas.setBrushColor(clRed);
        canvas.Rectangle(0, 0, 526, 900);
        randomEngine.seed(1);

        w->newgame1();

        for (int r = 1; r <= 28; ++r) {
            std::string row(field[r] + 1, 8);
            QCOMPARE(text(row), QString(r <= 26 ? "90000009" : "99999999"));
        }
        QCOMPARE(score, 0);
        QCOMPARE(command, 0);
        QCOMPARE(pieceActive, 0);
        QCOMPARE(text({topCell, midCell, bottomCell}), QString("000"));
        QCOMPARE(runLen, 0);
        QCOMPARE(text(runCell), QString("b"));
        for (int i = 1; i <= 27; ++i) {
            QCOMPARE(runRow[i], i <= 8 ? 0 : 40 + i);
            QCOMPARE(runCol[i], i <= 8 ? 0 : 40 + i);
        }
        QCOMPARE(cellW, 32);
        QCOMPARE(cellH, 32);
        QCOMPARE(fieldLeft, 10);
        QCOMPARE(scoreX, 317);
        QCOMPARE(scoreY, 160);
        QCOMPARE(text(scoreCaption), QString("YOUR SCORE: "));
        QVERIFY(!inGame);
        QVERIFY(running);
        QVERIFY(playMode);
        QCOMPARE(w->Timer1.interval(), 700u);
        QCOMPARE(w->Timer1.enabled(), timerRunning);
        QVERIFY(!w->Label5.visible());
        QCOMPARE(text(w->Button2.caption()), QString("PLAY"));
        QCOMPARE(canvas.brushColor(), clSilver);
        QCOMPARE(canvas.font().size, 16);
        QCOMPARE(canvas.font().style, FontStyle::Bold);
        QCOMPARE(canvas.font().color, clPurple);
        QCOMPARE(text(canvas.font().name), QString("MS Sans Serif"));

        // Untouched by a new game: the next entry sets them.
        QCOMPARE(pieceCol, 6);
        QCOMPARE(topRow, 11);
        QCOMPARE(midRow, 12);
        QCOMPARE(bottomRow, 13);
        QCOMPARE(matchFound, 1);
        QCOMPARE(rescan, 1);

        // Reseeded: no random number is drawn, so an unseeded engine would
        // still be where the seed above put it.
        QVERIFY(randomEngine != std::mt19937_64(1));

        // The empty well is on the canvas at the new layout; the score line is not.
        for (int r = 3; r <= 26; ++r) {
            QCOMPARE(cellPixel(r, 1), clSkyBlue);
            for (int c = 2; c <= 7; ++c)
                QCOMPARE(cellPixel(r, c), clBlack);
            QCOMPARE(cellPixel(r, 8), clSkyBlue);
        }
        for (int c = 1; c <= 8; ++c)
            QCOMPARE(cellPixel(27, c), clSkyBlue);
        QCOMPARE(canvas.pixel(317, 160), clRed);
        QCOMPARE(canvas.pixel(360, 170), clRed);
    }

    // One tick carries out the pending command or lets the trio enter, move,
    // land or fall, as the table says; the picture it draws is the well
    // before its own move, and a game over stops play without touching the
    // well.
    void tick_data()
    {
        QTest::addColumn<Picture>("wellBefore");
        QTest::addColumn<Piece>("pieceBefore");
        QTest::addColumn<int>("commandBefore");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<Picture>("wellAfter");
        QTest::addColumn<Piece>("pieceAfter");
        QTest::addColumn<int>("commandAfter");
        QTest::addColumn<int>("scoreAfter");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("over");
        QTest::addColumn<Picture>("drawn");

        const Picture entered{"2 ..T...", "3 ..M...", "4 ..B..."};
        const Picture piece9{"9 ..1...", "10 ..2...", "11 ..3..."};

        // Entry: 2 points, the trio at rows 2 to 4 of column 4, its rows then advanced.
        QTest::newRow("entry into an empty well")
            << Picture{} << Piece{0, 6, 15, "000"} << 0 << 1 << entered << Piece{1, 4, 3, "???"} << cmdNone
            << 2 << 700 << false << entered;
        QTest::newRow("entry moved left at once, rows kept")
            << Picture{} << Piece{0, 6, 15, "000"} << cmdLeft << 1
            << Picture{"2 .T....", "3 .M....", "4 .B...."} << Piece{1, 3, 2, "???"} << cmdNone << 2 << 700
            << false << entered;
        QTest::newRow("entry lands at once on a stack topped at row 5")
            << tower(4, 5) << Piece{0, 4, 24, "000"} << cmdNone << 1 << entered + tower(4, 5)
            << Piece{0, 4, 2, "???"} << cmdNone << 2 << 700 << false << entered + tower(4, 5);
        QTest::newRow("entry cell taken: game over, the bonus still counted")
            << Picture{"2 ..3...", "3 ..4...", "4 ..5..."} + tower(4, 5) << Piece{0, 4, 2, "345"} << cmdNone
            << 1 << Picture{"2 ..3...", "3 ..4...", "4 ..5..."} + tower(4, 5) << Piece{0, 4, 2, "345"}
            << cmdNone << 2 << 233 << true << drawnBefore;
        QTest::newRow("a stack up to row 2 beside the entry column is no game over")
            << tower(3, 2) << Piece{0, 4, 24, "000"} << cmdNone << 1 << entered + tower(3, 2)
            << Piece{1, 4, 3, "???"} << cmdNone << 2 << 700 << false << entered + tower(3, 2);
        const Picture afterRun = entered + Picture{"5 ..1..."} + tower(4, 6);
        QTest::newRow("a run of the last landing is removed before the entry test")
            << Picture{"2 ..1...", "3 ..3...", "4 ..3...", "5 ..3..."} + tower(4, 6) << Piece{0, 4, 2, "133"}
            << cmdNone << 1 << afterRun << Piece{0, 4, 2, "???"} << cmdNone << 14 << 700 << false << afterRun;
        const Picture afterChain = entered + Picture{"26 ..24.."};
        QTest::newRow("a run uncovered by a later scan is removed before the entry")
            << Picture{"23 .1....", "24 .1....", "25 .333..", "26 .124.."} << Piece{0, 4, 22, "333"}
            << cmdNone << 1 << afterChain << Piece{1, 4, 3, "???"} << cmdNone << 26 << 700 << false
            << afterChain;

        // Falling: one row per tick, whatever non-command is pending.
        QTest::newRow("two ticks fall two rows")
            << piece9 << Piece{1, 4, 10, "123"} << cmdResume << 2
            << Picture{"11 ..1...", "12 ..2...", "13 ..3..."} << Piece{1, 4, 12, "123"} << cmdNone << 0 << 233
            << false << Picture{"10 ..1...", "11 ..2...", "12 ..3..."};
        QTest::newRow("falling onto the floor")
            << Picture{"22 ..1...", "23 ..2...", "24 ..3..."} << Piece{1, 4, 23, "123"} << cmdNone << 2
            << Picture{"24 ..1...", "25 ..2...", "26 ..3..."} << Piece{0, 4, 24, "123"} << cmdNone << 0 << 233
            << false << drawnBefore;
        QTest::newRow("falling onto a stack")
            << Picture{"15 ..1...", "16 ..2...", "17 ..3..."} + tower(4, 20) << Piece{1, 4, 16, "123"}
            << cmdNone << 2 << Picture{"17 ..1...", "18 ..2...", "19 ..3..."} + tower(4, 20)
            << Piece{0, 4, 17, "123"} << cmdNone << 0 << 233 << false << drawnBefore;

        // Sideways: a permitted move does not advance the rows; the next
        // plain tick rewrites the trio in place and then advances them.
        QTest::newRow("move left") << piece9 << Piece{1, 4, 10, "123"} << cmdLeft << 1
                                   << Picture{"10 .1....", "11 .2....", "12 .3...."} << Piece{1, 3, 10, "123"}
                                   << cmdNone << 0 << 233 << false << drawnBefore;
        QTest::newRow("move right, then a plain tick")
            << piece9 << Piece{1, 4, 10, "123"} << cmdRight << 2
            << Picture{"10 ...1..", "11 ...2..", "12 ...3.."} << Piece{1, 5, 11, "123"} << cmdNone << 0 << 233
            << false << drawnBefore;
        QTest::newRow("move left refused at the wall")
            << Picture{"9 1.....", "10 2.....", "11 3....."} << Piece{1, 2, 10, "123"} << cmdLeft << 1
            << Picture{"9 1.....", "10 2.....", "11 3....."} << Piece{1, 2, 10, "123"} << cmdNone << 0 << 233
            << false << drawnBefore;
        QTest::newRow("move right refused at the wall")
            << Picture{"9 .....1", "10 .....2", "11 .....3"} << Piece{1, 7, 10, "123"} << cmdRight << 1
            << Picture{"9 .....1", "10 .....2", "11 .....3"} << Piece{1, 7, 10, "123"} << cmdNone << 0 << 233
            << false << drawnBefore;
        const Picture piece20{"20 ..1...", "21 ..2...", "22 ..3..."};
        QTest::newRow("move refused by a neighbour up to the bottom row")
            << piece20 + tower(3, 23) << Piece{1, 4, 21, "123"} << cmdLeft << 1 << piece20 + tower(3, 23)
            << Piece{1, 4, 21, "123"} << cmdNone << 0 << 233 << false << drawnBefore;
        QTest::newRow("move onto a neighbour one lower lands there")
            << piece20 + tower(3, 24) << Piece{1, 4, 21, "123"} << cmdLeft << 1
            << Picture{"21 .1....", "22 .2....", "23 .3...."} + tower(3, 24) << Piece{0, 3, 21, "123"}
            << cmdNone << 0 << 233 << false << drawnBefore;

        // Rotation: colours only, the well and the rows stay.
        QTest::newRow("rotation of a falling trio")
            << piece9 << Piece{1, 4, 10, "123"} << cmdRotate << 1 << piece9 << Piece{1, 4, 10, "231"}
            << cmdNone << 0 << 233 << false << drawnBefore;
        QTest::newRow("rotation after a landing delays the entry")
            << Picture{"24 ..1...", "25 ..2...", "26 ..3..."} << Piece{0, 4, 24, "123"} << cmdRotate << 1
            << Picture{"24 ..1...", "25 ..2...", "26 ..3..."} << Piece{0, 4, 24, "231"} << cmdNone << 0 << 233
            << false << drawnBefore;
        QTest::newRow("rotation, then a plain tick writes the new colours")
            << piece9 << Piece{1, 4, 10, "123"} << cmdRotate << 2
            << Picture{"10 ..2...", "11 ..3...", "12 ..1..."} << Piece{1, 4, 11, "231"} << cmdNone << 0 << 233
            << false << piece9;

        // The player's end: nothing drawn, moved, entered or reset.
        QTest::newRow("end while a trio falls")
            << piece9 << Piece{1, 4, 10, "123"} << cmdEnd << 1 << piece9 << Piece{1, 4, 10, "123"} << cmdEnd
            << 0 << 233 << true << notDrawn;
        QTest::newRow("end before an entry")
            << Picture{} << Piece{0, 6, 15, "000"} << cmdEnd << 1 << Picture{} << Piece{0, 6, 15, "000"}
            << cmdEnd << 0 << 233 << true << notDrawn;
    }
    void tick()
    {
        QFETCH(Picture, wellBefore);
        QFETCH(Piece, pieceBefore);
        QFETCH(int, commandBefore);
        QFETCH(int, ticks);
        QFETCH(Picture, wellAfter);
        QFETCH(Piece, pieceAfter);
        QFETCH(int, commandAfter);
        QFETCH(int, scoreAfter);
        QFETCH(int, interval);
        QFETCH(bool, over);
        QFETCH(Picture, drawn);

        GameWindow w;
        w->newgame1();
        randomEngine.seed(20240611);
        setWell(well(wellBefore));
        setPiece(pieceBefore);
        command = commandBefore;
        // A game in progress, hurried by Down, with controls that a game
        // over must put right.
        inGame = running = true;
        w->Timer1.setInterval(233);
        w->Timer1.setEnabled(true);
        w->Button1.setEnabled(false);
        w->Button2.setEnabled(false);
        w->Button2.setCaption("PLAY");
        w->Button3.setFocus();
        Canvas& canvas = w->canvas();
        canvas.setBrushColor(clRed);
        canvas.Rectangle(0, 0, 526, 900);
        canvas.setBrushColor(clSilver);

        Picture lastSeen;
        for (int i = 0; i < ticks; ++i) {
            lastSeen = wellRows(1);
            w->cycle1();
        }

        QCOMPARE(text(joined(wellRows(1))), text(joined(resolved(well(wellAfter)))));
        QVERIFY(wallsIntact());
        QCOMPARE(pieceActive, pieceAfter.active);
        QCOMPARE(pieceCol, pieceAfter.col);
        QCOMPARE(topRow, pieceAfter.top);
        QCOMPARE(midRow, pieceAfter.top + 1);
        QCOMPARE(bottomRow, pieceAfter.top + 2);
        const std::string cells{topCell, midCell, bottomCell};
        if (pieceAfter.cells == "???")
            QVERIFY2(isJewel(topCell) && isJewel(midCell) && isJewel(bottomCell), cells.c_str());
        else
            QCOMPARE(text(cells), text(pieceAfter.cells));
        QCOMPARE(command, commandAfter);
        QCOMPARE(score, scoreAfter);
        QCOMPARE(w->Timer1.interval(), unsigned(interval));

        QCOMPARE(inGame, !over);
        QCOMPARE(running, !over);
        QCOMPARE(w->Timer1.enabled(), !over);
        QCOMPARE(w->Label5.visible(), over);
        QCOMPARE(w->Button1.enabled(), over);
        QCOMPARE(w->Button2.enabled(), over);
        QCOMPARE(text(w->Button2.caption()), QString(over ? "PAUSE" : "PLAY"));
        QCOMPARE(w->Button1.focused(), over);
        QCOMPARE(w->Button3.focused(), !over);

        // Only an entry draws the score line.
        QCOMPARE(canvas.pixel(317, 160), scoreAfter > 0 ? clSilver : clRed);
        if (drawn == notDrawn) {
            for (int r = 3; r <= 27; ++r)
                for (int c = 1; c <= 8; ++c)
                    QCOMPARE(cellPixel(r, c), clRed);
            return;
        }
        const Picture picture = drawn == drawnBefore ? lastSeen : resolved(well(drawn));
        for (int r = 3; r <= 26; ++r)
            for (int c = 2; c <= 7; ++c)
                QVERIFY2(cellPixel(r, c) == shown(picture[size_t(r - 1)][size_t(c - 2)]),
                         qPrintable(QString("cell %1,%2").arg(r).arg(c)));
        QCOMPARE(canvas.brushColor(), clSilver);
    }

    // Each of the three new colours is '1' to '5' with probability 10/59 and
    // '6' with 9/59, drawn independently of the other two.
    void newColours()
    {
        GameWindow w;
        w->newgame1();
        randomEngine.seed(987654321);
        constexpr int draws = 60000;
        const std::array<double, 6> p{10 / 59.0, 10 / 59.0, 10 / 59.0, 10 / 59.0, 10 / 59.0, 9 / 59.0};
        int counts[3][6] = {};
        int same[3] = {}; // top = middle, middle = bottom, top = bottom
        for (int i = 0; i < draws; ++i) {
            w->col0p();
            const char cells[3] = {topCell, midCell, bottomCell};
            for (int k = 0; k < 3; ++k) {
                QVERIFY2(isJewel(cells[k]), qPrintable(QString("code %1").arg(int(cells[k]))));
                ++counts[k][cells[k] - '1'];
            }
            same[0] += topCell == midCell;
            same[1] += midCell == bottomCell;
            same[2] += topCell == bottomCell;
        }
        // Chi-square with 5 degrees of freedom; 20.5 is exceeded by chance
        // once in a thousand. A multiplier of 6 instead of 5.9 scores about 90.
        for (int k = 0; k < 3; ++k) {
            double chi2 = 0;
            for (int v = 0; v < 6; ++v) {
                const double expected = draws * p[size_t(v)];
                chi2 += (counts[k][v] - expected) * (counts[k][v] - expected) / expected;
            }
            QVERIFY2(chi2 < 20.5, qPrintable(QString("cell %1: chi-square %2").arg(k).arg(chi2)));
        }
        double pSame = 0;
        for (double q : p)
            pSame += q * q;
        const double sd = std::sqrt(draws * pSame * (1 - pSame));
        for (int n : same)
            QVERIFY2(std::abs(n - draws * pSame) < 5 * sd, qPrintable(QString("equal pairs %1").arg(n)));
    }
};

QTEST_MAIN(TickTest)
#include "tst_tick.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// A new game, the game tick with its falling trio, and the colours of new trios.

#include <array>
#include <cmath>
#include <cstdlib>

#include <QTest>

#include "game_window.h"

// A column of jewels from row `from` down to the floor, alternating so that
// it holds no run.
static Picture tower(int c, int from)
{
    // Built from the floor up in effect: the bottom row gets '2' and the colour then flips at each
    // row above. tower(4, 24) gives "212" for rows 24 to 26, so equal jewels are never vertical
    // neighbours, whatever row the tower starts at.
    std::string codes;
    for (int r = from; r <= lastJewelRow; ++r)
        codes += (lastJewelRow - r) % 2 == 0 ? '2' : '1';
    return column(c, codes);
}

// The picture with T, M and B replaced by the trio's top, middle and bottom colour.
static Picture withTrio(Picture rows)
{
    // The picture is taken by value, so the table's own copy keeps its placeholders. The trio's
    // colours are read at the moment of the call, so this must run after the ticks that draw them.
    for (std::string& row : rows)
        for (char& cell : row)
            cell = cell == 'T' ? topCell : cell == 'M' ? midCell : cell == 'B' ? bottomCell : cell;
    return rows;
}

// QCOMPARE prints both QStrings when they differ, which makes a mismatch between two wells
// readable.
static QString text(const std::string& s) { return QString::fromStdString(s); }

// Rejects '0', the colour code a new game leaves in a cleared trio, as well as the wall code '9'.
static bool isJewel(char code) { return code >= '1' && code <= '6'; }

// What a tick leaves on the canvas.
enum class Drawn {
    // A tick draws before it moves the trio, so after several ticks the canvas lags one step
    // behind the well.
    previousWell, // the well as it stood before the last tick
    nothing,      // the canvas untouched
    picture,      // the case's picture
};

// One row of the tick table. "???" as the trio's colours after the ticks
// stands for three freshly drawn jewels. Before the ticks a game is in
// progress, hurried by Down.
struct TickCase {
    // The defaults describe a plain tick in an empty well, so a case names just what differs.
    // Leaving out `after` therefore means that the well must end empty.
    Picture before{};
    Piece piece{};
    int command = cmdNone;
    // With more than one tick the checks run after the last one, so the command set beforehand
    // acts on the first tick and the following ones are plain.
    int ticks = 1;
    Picture after{};
    Piece pieceAfter{};
    int commandAfter = cmdNone;
    // The game starts from 0 points, so this is also what the ticks gained: 2 for an entry, 4 for
    // a removed cell.
    int score = 0;
    // Stays hurried unless a new trio enters. A landing keeps it, and so does a tick that ends the
    // game, even when that tick has already counted the entry's 2 points.
    unsigned interval = hurriedInterval;
    bool over = false;
    Drawn drawn = Drawn::previousWell;
    Picture picture{}; // for Drawn::picture
};
// Makes the struct known to Qt's meta-type system, through which the test table stores a case and
// QFETCH gets it back.
Q_DECLARE_METATYPE(TickCase)

class TickTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls this once before the first test function, so the toolkit is set up before any
    // window is created.
    void initTestCase() { setUpToolkit(); }

    // A new game empties the well inside its walls and floor, clears the
    // trio, the score, the command and the run list, sets the fall interval,
    // the font and the brush, draws the empty well, and leaves the trio's
    // place, the scan flags, the mode, the PAUSE/PLAY caption, the score
    // line and whether the timer runs as they were.
    void newGame_data()
    {
        // Both states are tried because newgame1 must neither start nor stop the timer; one row
        // alone would miss one of the two.
        QTest::addColumn<bool>("timerRunning");
        QTest::newRow("timer stopped") << false;
        QTest::newRow("timer running") << true;
    }
    // First spoils the state with recognisable values, then calls newgame1 once and compares. A
    // value that should be reset starts out different from its expected result, and one that
    // should be kept starts out different from what a reset would give.
    void newGame()
    {
        QFETCH(bool, timerRunning);
        GameWindow w;
        // The walls and the floor are overwritten too, so finding them afterwards proves that
        // newgame1 writes them itself instead of relying on an earlier game.
        for (auto& row : field)
            for (char& cell : row)
                cell = '5';
        score = 77;
        command = cmdLeft;
        setPiece({.active = 1, .col = 6, .top = 11, .cells = "345"});
        matchFound = rescan = 1;
        runLen = 5;
        // Gives the entries the distinct values 41 to 67, so that a cleared entry, an untouched
        // one and one copied from a neighbour can be told apart.
        for (int i = 1; i <= 27; ++i)
            runRow[i] = runCol[i] = 40 + i;
        runCell = std::string("3");
        // With this layout the cells would be drawn at the wrong size and place, so the pixel
        // checks below pass only if newgame1 restores the layout before it draws.
        cellW = cellH = 7;
        fieldLeft = 3;
        inGame = playMode = true;
        running = false;
        w->Timer1.setInterval(hurriedInterval);
        w->Timer1.setEnabled(timerRunning);
        w->Label5.setVisible(true);
        w->Button2.setCaption("PLAY");
        Canvas& canvas = w->canvas();
        canvas.setFontSize(8);
        canvas.setFontColor(clBlack);
        canvas.setFontStyle(FontStyle::Regular);
        // Red is neither a wall colour nor the colour of an empty cell, so a pixel that is still
        // red was not painted by newgame1.
        canvas.setBrushColor(clRed);
        canvas.Rectangle(0, 0, 526, 900);
        // Puts the engine in a known state, which the comparison with a fresh mt19937_64(1) below
        // relies on.
        randomEngine.seed(1);

        w->newgame1();

        // Reads columns 1 to 8, from wall to wall. Rows 1 to 26 are six empty cells between two
        // walls; rows 27 and 28 are wall all the way across, so the floor is two rows thick.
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
        // The reset reaches entries 1 to 8 and no further: entry 8 goes from 48 to 0, while entry
        // 9 still holds 49.
        for (int i = 1; i <= 27; ++i) {
            QCOMPARE(runRow[i], i <= 8 ? 0 : 40 + i);
            QCOMPARE(runCol[i], i <= 8 ? 0 : 40 + i);
        }
        QVERIFY(!inGame);
        QVERIFY(running);
        QVERIFY(playMode);
        QCOMPARE(w->Timer1.interval(), fallInterval);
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

        // The empty well is on the canvas at the design's layout, in spite of
        // the layout the test set before; the score line is not drawn.
        for (int r = 3; r <= 26; ++r) {
            // The picture starts at row 3; rows 1 and 2 exist in the field but have no place on
            // the canvas, so they are not looked at here.
            QCOMPARE(centreOf(canvas, r, 1), clSkyBlue);
            for (int c = 2; c <= 7; ++c)
                QCOMPARE(centreOf(canvas, r, c), clBlack);
            QCOMPARE(centreOf(canvas, r, 8), clSkyBlue);
        }
        for (int c = 1; c <= 8; ++c)
            QCOMPARE(centreOf(canvas, 27, c), clSkyBlue);
        QCOMPARE(canvas.pixel(41, 500), clRed); // the well starts at x 42
        // The score line's text starts at this point, and drawing it would turn the pixel silver,
        // as the tick test checks after an entry. The next point lies further inside the same
        // line.
        QCOMPARE(canvas.pixel(317, 160), clRed);
        QCOMPARE(canvas.pixel(360, 170), clRed);
    }

    // One tick carries out the pending command or lets the trio enter, move,
    // land or fall, as the table says; the picture it draws is the well
    // before its own move, and a game over stops play without touching the
    // well.
    void tick_data()
    {
        // A single column carries the whole case. The designated initialisers keep the rows short
        // and leave the unnamed fields at the defaults of TickCase.
        QTest::addColumn<TickCase>("t");

        // The six characters of a row are columns 2 to 7, so the third one is column 4, where
        // trios enter. The letters stand in for colours that are known only after the tick has
        // drawn them.
        const Picture entered = rowsFrom(2, {"..T...", "..M...", "..B..."});
        // While a trio falls, its row variables are one ahead of its cells: here the jewels stand
        // in rows 9 to 11 and topRow is 10, the row the next tick writes to. The falling cases
        // below keep to this pairing.
        const Picture piece9 = rowsFrom(9, {"..1...", "..2...", "..3..."});
        const Piece falling9{.active = 1, .col = 4, .top = 10, .cells = "123"};
        // Column 6 and row 15 are away from the entry place, so a case that starts here shows that
        // the entry sets the position itself, and that an end leaves it alone.
        const Piece none{.col = 6, .top = 15};
        const Piece entering{.active = 1, .col = 4, .top = 3, .cells = "???"};

        // Entry: 2 points, the trio at rows 2 to 4 of column 4, its rows then advanced.
        QTest::newRow("entry into an empty well") << TickCase{.piece = none,
                                                              .command = 0,
                                                              .after = entered,
                                                              .pieceAfter = entering,
                                                              .score = 2,
                                                              .interval = fallInterval,
                                                              .drawn = Drawn::picture,
                                                              .picture = entered};
        // The command is carried out in the same tick as the entry. The trio is drawn in column 4
        // and then moved to column 3, and since a permitted move does not advance the rows, topRow
        // stays 2 instead of becoming 3.
        QTest::newRow("entry moved left at once, rows kept")
            << TickCase{.piece = none,
                        .command = cmdLeft,
                        .after = rowsFrom(2, {".T....", ".M....", ".B...."}),
                        .pieceAfter = {.active = 1, .col = 3, .top = 2, .cells = "???"},
                        .score = 2,
                        .interval = fallInterval,
                        .drawn = Drawn::picture,
                        .picture = entered};
        // The trio fills rows 2 to 4 and row 5 below it is taken, so it lands in the tick that
        // brought it in: it is no longer active and topRow stays at 2, level with its top cell.
        QTest::newRow("entry lands at once on a stack topped at row 5")
            << TickCase{.before = tower(4, 5),
                        .piece = {.col = 4, .top = 24},
                        .after = entered + tower(4, 5),
                        .pieceAfter = {.col = 4, .top = 2, .cells = "???"},
                        .score = 2,
                        .interval = fallInterval,
                        .drawn = Drawn::picture,
                        .picture = entered + tower(4, 5)};
        // The column is filled from row 2 to the floor with the codes 3, 4, 5, 1, 2, 1 and so on.
        // It holds no run, so the scans before the entry cannot make room.
        const Picture full = rowsFrom(2, {"..3...", "..4...", "..5..."}) + tower(4, 5);
        QTest::newRow("entry cell taken: game over, the bonus still counted")
            << TickCase{.before = full,
                        .piece = {.col = 4, .top = 2, .cells = "345"},
                        .after = full,
                        .pieceAfter = {.col = 4, .top = 2, .cells = "345"},
                        .score = 2,
                        .over = true};
        // A free entry cell is not enough, since the trio needs rows 2 to 4. The place is already
        // set to column 4 and row 2 when the game ends, but no colours are drawn: "345" is kept.
        QTest::newRow("a stack topped at row 4, rows 2 and 3 free: game over, the jewel kept")
            << TickCase{.before = tower(4, 4),
                        .piece = {.col = 6, .top = 15, .cells = "345"},
                        .after = tower(4, 4),
                        .pieceAfter = {.col = 4, .top = 2, .cells = "345"},
                        .score = 2,
                        .over = true};
        // Column 3 is full up to row 2, yet only the cells of the entry column decide about a game
        // over, so the trio comes in and keeps falling.
        QTest::newRow("a stack up to row 2 beside the entry column is no game over")
            << TickCase{.before = tower(3, 2),
                        .piece = {.col = 4, .top = 24},
                        .after = entered + tower(3, 2),
                        .pieceAfter = entering,
                        .score = 2,
                        .interval = fallInterval,
                        .drawn = Drawn::picture,
                        .picture = entered + tower(3, 2)};
        // The three 3s in rows 3 to 5 go for 12 points and the 1 above them drops from row 2 to
        // row 5. That frees rows 2 to 4 for the entry, whose 2 points make 14. Testing the entry
        // cells before the removal would have ended the game here.
        const Picture afterRun = entered + rowsFrom(5, {"..1..."}) + tower(4, 6);
        QTest::newRow("a run of the last landing is removed before the entry test")
            << TickCase{.before = rowsFrom(2, {"..1...", "..3...", "..3...", "..3..."}) + tower(4, 6),
                        .piece = {.col = 4, .top = 2, .cells = "133"},
                        .after = afterRun,
                        .pieceAfter = {.col = 4, .top = 2, .cells = "???"},
                        .score = 14,
                        .interval = fallInterval,
                        .drawn = Drawn::picture,
                        .picture = afterRun};
        // The row of 3s goes first, and the two 1s above it in column 3 drop onto the third to
        // form a vertical run. The vertical scan comes before the horizontal one, so that run
        // waits for another round of scans: 12 + 12 + 2 = 26 points.
        const Picture afterChain = entered + Picture{"..24.."};
        QTest::newRow("a run uncovered by a later scan is removed before the entry")
            << TickCase{.before = {".1....", ".1....", ".333..", ".124.."},
                        .piece = {.col = 4, .top = 22, .cells = "333"},
                        .after = afterChain,
                        .pieceAfter = entering,
                        .score = 26,
                        .interval = fallInterval,
                        .drawn = Drawn::picture,
                        .picture = afterChain};

        // Falling: one row per tick, whatever non-command is pending.
        QTest::newRow("two ticks fall two rows")
            << TickCase{.before = piece9,
                        .piece = falling9,
                        .command = cmdResume,
                        .ticks = 2,
                        .after = rowsFrom(11, {"..1...", "..2...", "..3..."}),
                        .pieceAfter = {.active = 1, .col = 4, .top = 12, .cells = "123"},
                        .drawn = Drawn::picture,
                        .picture = rowsFrom(10, {"..1...", "..2...", "..3..."})};
        // The first tick writes rows 23 to 25 and advances topRow to 24. The second writes rows 24
        // to 26, meets the floor at row 27 and lands, so the rows are not advanced again and now
        // match the cells.
        QTest::newRow("falling onto the floor")
            << TickCase{.before = rowsFrom(22, {"..1...", "..2...", "..3..."}),
                        .piece = {.active = 1, .col = 4, .top = 23, .cells = "123"},
                        .ticks = 2,
                        .after = {"..1...", "..2...", "..3..."},
                        .pieceAfter = {.col = 4, .top = 24, .cells = "123"}};
        // The same landing on a jewel: after the second tick the bottom cell is in row 19,
        // directly above the tower's top at row 20.
        QTest::newRow("falling onto a stack")
            << TickCase{.before = rowsFrom(15, {"..1...", "..2...", "..3..."}) + tower(4, 20),
                        .piece = {.active = 1, .col = 4, .top = 16, .cells = "123"},
                        .ticks = 2,
                        .after = rowsFrom(17, {"..1...", "..2...", "..3..."}) + tower(4, 20),
                        .pieceAfter = {.col = 4, .top = 17, .cells = "123"}};

        // Sideways: a permitted move does not advance the rows; the next
        // plain tick rewrites the trio in place and then advances them.
        QTest::newRow("move left") << TickCase{
            .before = piece9,
            .piece = falling9,
            .command = cmdLeft,
            .after = rowsFrom(10, {".1....", ".2....", ".3...."}),
            .pieceAfter = {.active = 1, .col = 3, .top = 10, .cells = "123"}};
        // The move writes column 5 at rows 10 to 12 and leaves topRow at 10. The plain tick then
        // writes the same cells again and sets topRow to 11, so the two ticks lower the trio by
        // one row in all.
        QTest::newRow("move right, then a plain tick")
            << TickCase{.before = piece9,
                        .piece = falling9,
                        .command = cmdRight,
                        .ticks = 2,
                        .after = rowsFrom(10, {"...1..", "...2..", "...3.."}),
                        .pieceAfter = {.active = 1, .col = 5, .top = 11, .cells = "123"}};
        // A refused move uses up the tick: the command is cleared, but the trio neither moves nor
        // falls, and its cells and rows stay as they were.
        const Picture atLeftWall = rowsFrom(9, {"1.....", "2.....", "3....."});
        QTest::newRow("move left refused at the wall")
            << TickCase{.before = atLeftWall,
                        .piece = {.active = 1, .col = 2, .top = 10, .cells = "123"},
                        .command = cmdLeft,
                        .after = atLeftWall,
                        .pieceAfter = {.active = 1, .col = 2, .top = 10, .cells = "123"}};
        const Picture atRightWall = rowsFrom(9, {".....1", ".....2", ".....3"});
        QTest::newRow("move right refused at the wall")
            << TickCase{.before = atRightWall,
                        .piece = {.active = 1, .col = 7, .top = 10, .cells = "123"},
                        .command = cmdRight,
                        .after = atRightWall,
                        .pieceAfter = {.active = 1, .col = 7, .top = 10, .cells = "123"}};
        // A sideways move writes to the trio's next rows, here 21 to 23, not to rows 20 to 22
        // where the jewels are seen. The neighbouring column must be free in those rows.
        const Picture piece20 = rowsFrom(20, {"..1...", "..2...", "..3..."});
        const Piece falling21{.active = 1, .col = 4, .top = 21, .cells = "123"};
        // The tower's top at row 23 blocks just the lowest of the three target cells, which is
        // enough to refuse the move.
        QTest::newRow("move left refused by a neighbour up to the bottom row")
            << TickCase{.before = piece20 + tower(3, 23),
                        .piece = falling21,
                        .command = cmdLeft,
                        .after = piece20 + tower(3, 23),
                        .pieceAfter = falling21};
        // One row lower, the tower leaves rows 21 to 23 free, so the move succeeds. Row 24
        // directly below is taken, so the same tick also lands the trio, without waiting for a
        // plain one.
        QTest::newRow("move left onto a neighbour one lower lands there")
            << TickCase{.before = piece20 + tower(3, 24),
                        .piece = falling21,
                        .command = cmdLeft,
                        .after = rowsFrom(21, {".1....", ".2....", ".3...."}) + tower(3, 24),
                        .pieceAfter = {.col = 3, .top = 21, .cells = "123"}};
        QTest::newRow("move right refused by a neighbour up to the bottom row")
            << TickCase{.before = piece20 + tower(5, 23),
                        .piece = falling21,
                        .command = cmdRight,
                        .after = piece20 + tower(5, 23),
                        .pieceAfter = falling21};
        QTest::newRow("move right onto a neighbour one lower lands there")
            << TickCase{.before = piece20 + tower(5, 24),
                        .piece = falling21,
                        .command = cmdRight,
                        .after = rowsFrom(21, {"...1..", "...2..", "...3.."}) + tower(5, 24),
                        .pieceAfter = {.col = 5, .top = 21, .cells = "123"}};

        // Rotation: colours only, the well and the rows stay.
        QTest::newRow("rotation of a falling trio")
            << TickCase{.before = piece9,
                        .piece = falling9,
                        .command = cmdRotate,
                        .after = piece9,
                        .pieceAfter = {.active = 1, .col = 4, .top = 10, .cells = "231"}};
        const Picture landed = {"..1...", "..2...", "..3..."};
        // The trio's colours turn from "123" to "231", while the landed jewels keep theirs. The
        // rotation takes the whole tick, so no entry happens and no points are added.
        QTest::newRow("rotation after a landing delays the entry")
            << TickCase{.before = landed,
                        .piece = {.col = 4, .top = 24, .cells = "123"},
                        .command = cmdRotate,
                        .after = landed,
                        .pieceAfter = {.col = 4, .top = 24, .cells = "231"}};
        // The rotation changes the trio's variables alone, so the second tick still draws the old
        // colours at rows 9 to 11 before it writes 2, 3, 1 into rows 10 to 12.
        QTest::newRow("rotation, then a plain tick writes the new colours")
            << TickCase{.before = piece9,
                        .piece = falling9,
                        .command = cmdRotate,
                        .ticks = 2,
                        .after = rowsFrom(10, {"..2...", "..3...", "..1..."}),
                        .pieceAfter = {.active = 1, .col = 4, .top = 11, .cells = "231"},
                        .drawn = Drawn::picture,
                        .picture = piece9};

        // The player's end: nothing drawn, moved, entered or reset.
        QTest::newRow("end while a trio falls") << TickCase{.before = piece9,
                                                            .piece = falling9,
                                                            .command = cmdEnd,
                                                            .after = piece9,
                                                            .pieceAfter = falling9,
                                                            .commandAfter = cmdEnd,
                                                            .over = true,
                                                            .drawn = Drawn::nothing};
        // The end is handled before the entry: there are no 2 points and no new position. The
        // command stays cmdEnd, whereas the other commands in this table are cleared by the tick.
        QTest::newRow("end before an entry") << TickCase{.piece = none,
                                                         .command = cmdEnd,
                                                         .pieceAfter = none,
                                                         .commandAfter = cmdEnd,
                                                         .over = true,
                                                         .drawn = Drawn::nothing};
    }
    // Sets up one table case, runs its ticks by calling cycle1 directly instead of waiting for the
    // timer, and then compares the well, the trio, the controls and the canvas in turn.
    void tick()
    {
        QFETCH(TickCase, t);
        GameWindow w;
        // Must come before the rest of the setup, because it empties the well, clears the trio,
        // the score and the command, and resets the interval.
        w->newgame1();
        // newgame1 reseeds the engine, so the fixed seed has to follow it; the colours drawn by an
        // entry are then the same on each run.
        randomEngine.seed(20240611);
        setWell(t.before);
        setPiece(t.piece);
        command = t.command;
        // A game in progress, hurried by Down, with controls that a game
        // over must put right.
        inGame = running = true;
        w->Timer1.setInterval(hurriedInterval);
        w->Timer1.setEnabled(true);
        w->Button1.setEnabled(false);
        w->Button2.setEnabled(false);
        w->Button2.setCaption("PLAY");
        // Focus starts on a button that a game over must take it away from, so the focus checks
        // below can tell a move to Button1 from no change.
        w->Button3.setFocus();
        Canvas& canvas = w->canvas();
        // Red marks what the ticks leave unpainted. The brush is then put back to silver, the
        // colour the game's own drawing expects to find and leaves behind.
        canvas.setBrushColor(clRed);
        canvas.Rectangle(0, 0, 526, 900);
        canvas.setBrushColor(clSilver);

        // Taken again before each tick, so after the loop it holds the well as it stood before the
        // last one, which is what that tick should have drawn.
        std::string lastSeen;
        for (int i = 0; i < t.ticks; ++i) {
            lastSeen = wellText();
            w->cycle1();
        }

        // The placeholders are filled in from the trio's current colours, so this also checks that
        // the jewels written into the well are the ones the trio's variables hold.
        QCOMPARE(text(wellText()), text(textOf(withTrio(t.after))));
        QVERIFY(wallsIntact());
        QCOMPARE(pieceActive, t.pieceAfter.active);
        QCOMPARE(pieceCol, t.pieceAfter.col);
        QCOMPARE(topRow, t.pieceAfter.top);
        QCOMPARE(midRow, t.pieceAfter.top + 1);
        QCOMPARE(bottomRow, t.pieceAfter.top + 2);
        const std::string cells{topCell, midCell, bottomCell};
        // Random colours have no fixed expected value, so they are just checked to be jewels; the
        // comparison of the wells above has already tied them to the cells.
        if (std::string(t.pieceAfter.cells) == "???")
            QVERIFY2(isJewel(topCell) && isJewel(midCell) && isJewel(bottomCell), cells.c_str());
        else
            QCOMPARE(text(cells), text(t.pieceAfter.cells));
        QCOMPARE(command, t.commandAfter);
        QCOMPARE(score, t.score);
        QCOMPARE(w->Timer1.interval(), t.interval);

        // From here on a game over and a continuing game are mirror images: the first resets the
        // controls that the setup put wrong, the second must leave them exactly as they were set.
        QCOMPARE(inGame, !t.over);
        QCOMPARE(running, !t.over);
        QCOMPARE(w->Timer1.enabled(), !t.over);
        QCOMPARE(w->Label5.visible(), t.over);
        QCOMPARE(w->Button1.enabled(), t.over);
        QCOMPARE(w->Button2.enabled(), t.over);
        QCOMPARE(text(w->Button2.caption()), QString(t.over ? "PAUSE" : "PLAY"));
        QCOMPARE(w->Button1.focused(), t.over);
        QCOMPARE(w->Button3.focused(), !t.over);

        // Only an entry draws the score line.
        QCOMPARE(canvas.pixel(317, 160), t.score > 0 ? clSilver : clRed);
        // An end by the player must not draw at all, so the walls and the floor row are checked as
        // well as the inner cells.
        if (t.drawn == Drawn::nothing) {
            for (int r = 3; r <= 27; ++r)
                for (int c = 1; c <= 8; ++c)
                    QCOMPARE(centreOf(canvas, r, c), clRed);
            return;
        }
        // The text has seven characters to a row, six cells and a line end, starting at row 1 and
        // column 2. Cell (3, 4) is therefore at index 2 * 7 + 2 = 16.
        const std::string picture = t.drawn == Drawn::previousWell ? lastSeen : textOf(withTrio(t.picture));
        // Starts at the first row that has a place on the canvas, so the top jewel of a trio that
        // has just entered, in row 2, is checked in the well but not in the picture.
        for (int r = firstDrawnRow; r <= lastJewelRow; ++r)
            for (int c = 2; c <= 7; ++c)
                QVERIFY2(centreOf(canvas, r, c) == shownColour(picture[size_t((r - 1) * 7 + c - 2)]),
                         qPrintable(QString("cell %1,%2").arg(r).arg(c)));
        QCOMPARE(canvas.brushColor(), clSilver);
    }

    // Each of the three new colours is '1' to '5' with probability 10/59 and
    // '6' with 9/59, drawn independently of the other two.
    void newColours()
    {
        GameWindow w;
        w->newgame1();
        // Set after newgame1, which reseeds. With a fixed seed the statistical checks below give
        // the same result each time and cannot fail now and then by chance.
        randomEngine.seed(987654321);
        constexpr int draws = 60000;
        // These are the shares of a uniform number in [0, 1) multiplied by 5.9 and cut to a whole
        // number: 0 to 4 each take 1/5.9 = 10/59, and 5 takes the remaining 0.9/5.9 = 9/59.
        const std::array<double, 6> p{10 / 59.0, 10 / 59.0, 10 / 59.0, 10 / 59.0, 10 / 59.0, 9 / 59.0};
        int counts[3][6] = {};
        int same[3] = {}; // top = middle, middle = bottom, top = bottom
        for (int i = 0; i < draws; ++i) {
            w->col0p();
            const char cells[3] = {topCell, midCell, bottomCell};
            for (int k = 0; k < 3; ++k) {
                QVERIFY2(isJewel(cells[k]), qPrintable(QString("code %1").arg(int(cells[k]))));
                // The index stays within 0 to 5 because the check above leaves the function at the
                // first code that is not a jewel.
                ++counts[k][cells[k] - '1'];
            }
            // Counts all three pairings, since a dependence between the top and the bottom colour
            // would not show in the two neighbouring pairs.
            same[0] += topCell == midCell;
            same[1] += midCell == bottomCell;
            same[2] += topCell == bottomCell;
        }
        // Chi-square with 5 degrees of freedom; 20.5 is exceeded by chance
        // once in a thousand. A multiplier of 6 instead of 5.9 scores about 90.
        for (int k = 0; k < 3; ++k) {
            // The expected counts are about 10169.5 for each of '1' to '5' and 9152.5 for '6'. Six
            // equal shares of 10000 would add about 2.8 for each of the first five and 78.5 for
            // the last, well past the limit.
            double chi2 = 0;
            for (int v = 0; v < 6; ++v) {
                const double expected = draws * p[size_t(v)];
                chi2 += (counts[k][v] - expected) * (counts[k][v] - expected) / expected;
            }
            QVERIFY2(chi2 < 20.5, qPrintable(QString("cell %1: chi-square %2").arg(k).arg(chi2)));
        }
        // The chance that two independent colours are equal is the sum of the squared
        // probabilities: (5 * 100 + 81) / 3481, about 0.167, or some 10014 equal pairs in 60000
        // draws.
        double pSame = 0;
        for (double q : p)
            pSame += q * q;
        // The standard deviation of a binomial count, here about 91, so a pairing may be off by
        // some 457. A cell copied from another would give 60000 equal pairs.
        const double sd = std::sqrt(draws * pSame * (1 - pSame));
        for (int n : same)
            QVERIFY2(std::abs(n - draws * pSame) < 5 * sd, qPrintable(QString("equal pairs %1").arg(n)));
    }
};

// The class with Q_OBJECT is defined in this .cpp and not in a header, so the moc output has to be
// included below it; without that its meta-object would be undefined at link time.
QTEST_MAIN(TickTest)
#include "tst_tick.moc"

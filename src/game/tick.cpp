// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form.h"
#include "game/state.h"

// Three independent colours; '6' is a little rarer than the others.
void TForm1::col0p()
{
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    for (char* cell : {&topCell, &midCell, &bottomCell})
        *cell = char('0' + int(uniform(randomEngine) * 5.9 + 1));
}

// Up: the trio's colours move up one place. Only the colours change; the
// well shows them once the trio is next written.
static void rotateTrio(TForm1& form)
{
    const char oldTop = topCell;
    topCell = midCell;
    midCell = bottomCell;
    bottomCell = oldTop;
    form.col1p();
    command = cmdNone;
}

// The entry of a trio: its 2 points, then the runs that the last landing
// completed, then the trio at the top of column 4. False when its entry
// place is taken: the game is over.
static bool enterTrio(TForm1& form)
{
    score += 2;
    form.scoreLine();
    form.resolveRuns();
    pieceCol = 4;
    topRow = 2;
    midRow = 3;
    bottomRow = 4;
    if (field[4][4] != cellEmpty) { // only the entry place of the bottom cell decides
        form.gameOver();
        return false;
    }
    form.col0p();
    form.Timer1.setInterval(fallInterval);
    field[2][4] = topCell;
    field[3][4] = midCell;
    field[4][4] = bottomCell;
    pieceActive = 1;
    return true;
}

// A side move is refused when the cell beside the trio's bottom is taken;
// next to a wall that is the wall.
static bool sideMoveBlocked()
{
    return (command == cmdRight && field[bottomRow][pieceCol + 1] != cellEmpty) ||
           (command == cmdLeft && field[bottomRow][pieceCol - 1] != cellEmpty);
}

// The trio sits at its rows or one above them; clearing both covers either.
static void moveSideways()
{
    const auto clearColumn = [] {
        for (int r = topRow - 1; r <= bottomRow; ++r)
            field[r][pieceCol] = cellEmpty;
    };
    if (command == cmdLeft && pieceCol > leftWall + 1) {
        clearColumn();
        --pieceCol;
    }
    if (command == cmdRight && pieceCol < rightWall - 1) {
        clearColumn();
        ++pieceCol;
    }
}

// The trio into the well at its rows, the cell it left above it cleared.
static void writeTrio()
{
    field[topRow - 1][pieceCol] = cellEmpty;
    field[topRow][pieceCol] = topCell;
    field[midRow][pieceCol] = midCell;
    field[bottomRow][pieceCol] = bottomCell;
}

static void fall()
{
    ++topRow;
    ++midRow;
    ++bottomRow;
}

// One game tick. The well is drawn before the trio moves, so the picture
// runs one tick behind the well; any command costs the trio one row of fall.
void TForm1::cycle1()
{
    if (command == cmdEnd) {
        gameOver();
        return;
    }
    if (command == cmdRotate) {
        rotateTrio(*this);
        return;
    }
    if (pieceActive == 0 && !enterTrio(*this))
        return;
    col1p();
    if (sideMoveBlocked()) {
        command = cmdNone;
        return;
    }
    moveSideways();
    writeTrio();
    if (field[bottomRow + 1][pieceCol] != cellEmpty) { // landed
        pieceActive = 0;
        command = cmdNone;
        return;
    }
    if (command == cmdRight || command == cmdLeft) {
        command = cmdNone;
        return;
    }
    fall();
    command = cmdNone;
}

// The end of a game: START and PAUSE/PLAY ready, "game over" shown, the
// score entered into the best scores, the timer stopped.
void TForm1::gameOver()
{
    inGame = false;
    Button1.setEnabled(true);
    Button2.setEnabled(true);
    Button1.setFocus();
    Button2.setCaption("PAUSE");
    Label5.setVisible(true);
    running = false;
    enterScore();
    Timer1.setEnabled(false);
}

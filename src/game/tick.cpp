#include "app/form.h"
#include "game/state.h"

// Three independent colours; '6' is a little rarer than the others.
void TForm1::col0p()
{
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    for (char* cell : {&topCell, &midCell, &bottomCell})
        *cell = char('0' + int(uniform(randomEngine) * 5.9 + 1));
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
        const char oldTop = topCell;
        topCell = midCell;
        midCell = bottomCell;
        bottomCell = oldTop;
        col1p();
        command = cmdNone;
        return;
    }
    if (pieceActive == 0) {
        score += 2;
        scoreLine();
        do {
            matchFound = 0;
            col2p();
            col4p();
            col5p();
            col6p();
        } while (matchFound == 1);
        pieceCol = 4;
        topRow = 2;
        midRow = 3;
        bottomRow = 4;
        if (field[4][4] != cellEmpty) { // only the entry place of the bottom cell decides
            gameOver();
            return;
        }
        col0p();
        Timer1.setInterval(700);
        field[2][4] = topCell;
        field[3][4] = midCell;
        field[4][4] = bottomCell;
        pieceActive = 1;
    }
    col1p();
    if (command == cmdRight && field[bottomRow][pieceCol + 1] != cellEmpty) {
        command = cmdNone;
        return;
    }
    if (command == cmdLeft && field[bottomRow][pieceCol - 1] != cellEmpty) {
        command = cmdNone;
        return;
    }
    // The trio sits at its rows or one above them; clearing both covers either.
    const auto clearColumn = [] {
        for (int r = topRow - 1; r <= bottomRow; ++r)
            field[r][pieceCol] = cellEmpty;
    };
    if (command == cmdLeft && pieceCol > 2) {
        clearColumn();
        --pieceCol;
    }
    if (command == cmdRight && pieceCol < 7) {
        clearColumn();
        ++pieceCol;
    }
    field[topRow - 1][pieceCol] = cellEmpty;
    field[topRow][pieceCol] = topCell;
    field[midRow][pieceCol] = midCell;
    field[bottomRow][pieceCol] = bottomCell;
    if (field[bottomRow + 1][pieceCol] != cellEmpty) { // landed
        pieceActive = 0;
        command = cmdNone;
        return;
    }
    if (command == cmdRight || command == cmdLeft) {
        command = cmdNone;
        return;
    }
    ++topRow;
    ++midRow;
    ++bottomRow;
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

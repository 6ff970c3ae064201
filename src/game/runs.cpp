// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form.h"
#include "game/state.h"

// Where a line of a scan ends: always on a wall or floor cell.
using LineEnd = bool (*)(int r, int c);

// Follows the runs along one line from (r, c), stepping (dr, dc). A run of
// three or more is scored and removed the moment it ends; the line then goes
// on from the cell that ended it, read after the drop.
static void followLine(TForm1& form, int r, int c, int dr, int dc, LineEnd isLast)
{
    runCell = std::string(1, field[r][c]);
    runRow[1] = r;
    runCol[1] = c;
    runLen = 1;
    while (!isLast(r, c)) {
        r += dr;
        c += dc;
        const char code = runCell[0];
        if (field[r][c] == code && code != cellEmpty && code != cellWall) {
            ++runLen;
            runRow[runLen] = r;
            runCol[runLen] = c;
            continue;
        }
        if (runLen >= 3) {
            score += 4 * runLen;
            form.scoreLine();
            form.col3p();
            rescan = 1;
            runLen = 1;
            matchFound = 1;
        } else {
            runLen = 1;
        }
        runRow[1] = r;
        runCol[1] = c;
        runCell = std::string(1, field[r][c]);
    }
}

// One scan: passes over all its lines, each begun with a redraw, until a
// pass removes nothing.
template <class Pass> static void scan(TForm1& form, Pass pass)
{
    rescan = 1;
    while (rescan == 1) {
        form.col1p();
        rescan = 0;
        pass();
    }
}

void TForm1::col2p()
{
    scan(*this, [this] {
        for (int c = leftWall + 1; c <= rightWall; ++c)
            followLine(*this, firstJewelRow, c, 1, 0, [](int r, int) { return r == floorRow; });
    });
}

void TForm1::col4p()
{
    scan(*this, [this] {
        for (int r = 1; r <= floorRow; ++r)
            followLine(*this, r, leftWall + 1, 0, 1, [](int, int c) { return c == rightWall; });
    });
}

// The diagonals that start higher than row 2 at the left wall, or below
// row 3 at the right wall, are not scanned.
void TForm1::col5p()
{
    scan(*this, [this] {
        for (int s = 24; s >= 2; --s)
            followLine(*this, s, leftWall + 1, 1, 1,
                       [](int r, int c) { return c == rightWall || r == floorRow; });
    });
}

void TForm1::col6p()
{
    scan(*this, [this] {
        for (int s = 24; s >= 2; --s)
            followLine(*this, s + 1, rightWall, 1, -1,
                       [](int r, int c) { return c == leftWall || r == floorRow; });
    });
}

// The runs that a landing completed, and those that their drops complete in
// turn: the four scans, again and again until a round of them removes nothing.
void TForm1::resolveRuns()
{
    do {
        matchFound = 0;
        col2p();
        col4p();
        col5p();
        col6p();
    } while (matchFound == 1);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <cstdint>

#include "app/form.h"
#include "game/state.h"

// Puts the well, the trio, the score and the layout into the state of a new
// game and shows the empty well.
void TForm1::newgame1()
{
    Label5.setVisible(false);
    cellW = 32;
    cellH = 32;
    fieldLeft = 10;
    Timer1.setInterval(fallInterval);
    scoreX = 317;
    scoreY = 160;
    scoreCaption = std::string("YOUR SCORE: ");
    inGame = false;
    running = true;
    randomEngine.seed(std::uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    runCell = std::string("b"); // as strings: g++ 12 warns falsely on assigning these literals
    for (int r = 1; r <= lastJewelRow; ++r)
        rowTemplate[size_t(r)] = "90000009";
    rowTemplate[floorRow] = rowTemplate[fieldRows] = "99999999";
    for (int r = 1; r <= fieldRows; ++r) {
        for (int c = 1; c <= fieldCols; ++c) {
            field[r][c] = rowTemplate[size_t(r)][size_t(c - 1)];
            runRow[c] = 0;
            runCol[c] = 0;
        }
    }
    col1p();
    topCell = midCell = bottomCell = cellEmpty;
    pieceActive = 0;
    command = 0;
    score = 0;
    runLen = 0;
    canvas().setFontSize(16);
    canvas().setFontColor(clPurple);
    canvas().setFontStyle(FontStyle::Bold);
    canvas().setBrushColor(clSilver);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/state.h"
#include "toolkit/canvas.h"

// The square of cell (r, c) on the canvas, outlined, in the brush's colour:
// cellW x cellH pixels, c cells right of fieldLeft and r - 2 cells down, so
// that the drawn well's top row, row 3, lies one cell below the window's top.
inline void drawCell(Canvas& canvas, int r, int c)
{
    canvas.Rectangle(c * cellW + fieldLeft, (r - 2) * cellH, c * cellW + cellW + fieldLeft, (r - 1) * cellH);
}

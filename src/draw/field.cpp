// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form.h"
#include "draw/cell.h"
#include "draw/palette.h"
#include "game/state.h"
#include "toolkit/convert.h"

// Brush for curCell; a code outside '0' to '6' keeps the brush as it is.
void TForm1::iscolor() { setBrushFor(canvas(), fieldPalette, curCell); }

// The visible well, rows 3 to 27, each cell a 32-pixel outlined square.
void TForm1::col1p()
{
    Canvas& c = canvas();
    for (int r = firstDrawnRow; r <= lastDrawnRow; ++r) {
        for (int x = leftWall; x <= rightWall; ++x) {
            curCell = field[r][x];
            iscolor();
            if (curCell == cellWall)
                c.setBrushColor(wallColor);
            drawCell(c, r, x);
        }
    }
    c.setBrushColor(clSilver);
}

// "YOUR SCORE: n" on silver. Its trailing blanks are meant to wipe the end
// of a longer number drawn there before, but five blanks are narrower than
// five digits, so the rest of the band up to the window's edge is blanked too.
// A screen reader is told the line, without the blanks, as each new score.
void TForm1::scoreLine()
{
    Canvas& c = canvas();
    c.setBrushColor(clSilver);
    const std::string shown = scoreCaption + intToStr(score);
    const std::string line = shown + "     ";
    c.TextOut(scoreX, scoreY, line);
    tellStatus({scoreX, scoreY, shown});
    const int end = scoreX + c.textWidth(line);
    if (end < designWidth)
        c.TextOut(end, scoreY, std::string(size_t((designWidth - end) / c.textWidth(" ") + 1), ' '));
}

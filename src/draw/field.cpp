// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form.h"
#include "draw/palette.h"
#include "game/state.h"
#include "toolkit/convert.h"

// Brush for curCell; a code outside '0' to '6' keeps the brush as it is.
void TForm1::iscolor()
{
    if (curCell >= '0' && curCell <= '6')
        canvas().setBrushColor(fieldPalette[curCell - '0']);
}

// The visible well, rows 3 to 27, each cell a 32-pixel outlined square.
void TForm1::col1p()
{
    Canvas& c = canvas();
    for (int r = 3; r <= 27; ++r) {
        for (int x = 1; x <= 8; ++x) {
            curCell = field[r][x];
            iscolor();
            if (curCell == cellWall)
                c.setBrushColor(wallColor);
            c.Rectangle(x * cellW + fieldLeft, (r - 2) * cellH, x * cellW + cellW + fieldLeft,
                        (r - 1) * cellH);
        }
    }
    c.setBrushColor(clSilver);
}

// "YOUR SCORE: n" on silver. Its trailing blanks are meant to wipe the end
// of a longer number drawn there before, but five blanks are narrower than
// five digits, so the rest of the band up to the window's edge is blanked too.
void TForm1::scoreLine()
{
    constexpr int windowRight = 526;
    Canvas& c = canvas();
    c.setBrushColor(clSilver);
    const std::string line = scoreCaption + intToStr(score) + "     ";
    c.TextOut(scoreX, scoreY, line);
    const int end = scoreX + c.textWidth(line);
    if (end < windowRight)
        c.TextOut(end, scoreY, std::string(size_t((windowRight - end) / c.textWidth(" ") + 1), ' '));
}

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
            c.Rectangle(x * cellW + fieldLeft, (r - 2) * cellH, x * cellW + cellW + fieldLeft, (r - 1) * cellH);
        }
    }
    c.setBrushColor(clSilver);
}

// "YOUR SCORE: n" on silver; the trailing blanks wipe the end of a longer
// number drawn there before.
void TForm1::scoreLine()
{
    canvas().setBrushColor(clSilver);
    canvas().TextOut(scoreX, scoreY, scoreCaption + intToStr(score) + "     ");
}

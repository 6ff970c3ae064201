// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/canvas.h"
#include "toolkit/colors.h"

// The colour of each cell code '0' (empty) to '6' in the well.
constexpr TColor fieldPalette[7] = {clBlack, clNavy, clGreen, clTeal, clMaroon, clPurple, clGray};
// The bright form of each colour, in which a removed run flashes.
constexpr TColor flashPalette[7] = {clBlack, clBlue, clLime, clAqua, clRed, clFuchsia, clWhite};
// Walls and floor.
constexpr TColor wallColor = clSkyBlue;

// The brush for a cell code in one of the palettes; a code outside '0' to
// '6' keeps the brush as it is.
inline void setBrushFor(Canvas& canvas, const TColor (&palette)[7], char code)
{
    if (code >= '0' && code <= '6')
        canvas.setBrushColor(palette[code - '0']);
}

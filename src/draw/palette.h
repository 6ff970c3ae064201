// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/colors.h"

// The colour of each cell code '0' (empty) to '6' in the well.
constexpr TColor fieldPalette[7] = {clBlack, clNavy, clGreen, clTeal, clMaroon, clPurple, clGray};
// Walls and floor.
constexpr TColor wallColor = clSkyBlue;

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The flash of a removed run and its calibration. Its variables start at
// 0, before any calibration; GameSeam::resetFlashState puts them back.

#include <cstdint>

class TForm1;

inline double flashDelay;         // busy-wait passes of one flash; 0 until calibrated
inline double delayCount;         // pass counter of the last wait
inline double calibLimit;         // passes of the calibration loop
inline std::int64_t timerCounter; // the count the calibration starts from
inline int emptyRow;              // collapse of one column: its lowest empty cell
inline int filledRow;             // and the first jewel above it

// The count for a flash of about a fifth of a second on this machine,
// measured by timing the wait's own pass, on the form's brush, in the
// processor time it takes.
std::int64_t measuredFlashCount(TForm1& form);

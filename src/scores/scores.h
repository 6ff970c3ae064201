// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The five best scores, and the settings file that keeps them and the
// window's position between runs. The table starts empty, with no marker
// and no file; GameSeam::resetScoreState puts it back.

#include <array>
#include <string>

// The table as decimal texts, index 0 unused: 1 to 5 the best scores, best
// first; 6 the score that fell out at the last game over; 7 the row of the
// most recent game found in the table (the rank text). 8 and 9 stay unused.
inline std::array<std::string, 10> bestList;
// The row that carries the marker: 1 to 5, or 6 for none; 0 at the start.
inline int rank;
// The settings file was read at the start; only then is it rewritten at the end.
inline bool haveFile;

constexpr const char* settingsFile = "VORNEL.TXT";

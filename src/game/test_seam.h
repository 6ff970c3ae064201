// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The game's one way in for tests, as toolkit/test_seam.h is the toolkit's:
// what a test may put in the place of the machine's own. Only tests
// include this.

#include <cstdint>

struct GameSeam {
    // Where the flash's calibration takes its count: the test's function,
    // or the measured count (measuredFlashCount) again for nullptr.
    static void setFlashCount(std::int64_t (*count)());

    // The module-level state back as the program starts, for a test that
    // begins afresh: the state of play (game/state.h), the flash's
    // (game/removal.h), the best scores' (scores/scores.h) and the intro's
    // (intro/intro.h).
    static void resetPlayState();
    static void resetFlashState();
    static void resetScoreState();
    static void resetIntroState();
};

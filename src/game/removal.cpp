// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/removal.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "app/form.h"
#include "draw/cell.h"
#include "draw/palette.h"
#include "game/state.h"
#include "game/test_seam.h"

// A test's count for the calibration, in place of the measured one.
static std::int64_t (*testFlashCount)() = nullptr;

void GameSeam::setFlashCount(std::int64_t (*count)()) { testFlashCount = count; }

// One pass of the busy wait; the calibration times exactly this. Out of line,
// and with a compiler barrier that keeps each of its stores, so that a pass
// costs the same in every loop whatever the optimiser inlines across files
// (link-time optimisation would otherwise fold the brush's setter into each
// loop its own way).
[[gnu::noinline]] static void waitPass(TForm1& form)
{
    delayCount += 1;
    form.setBackgroundBrushColor(clGray);
    asm volatile("" ::: "memory");
    form.setBackgroundBrushColor(clSilver);
}

// Passes until delayCount reaches the limit: the one loop of the flash, the
// calibration and its measurement.
static void waitUntil(TForm1& form, double limit)
{
    while (delayCount < limit)
        waitPass(form);
}

// The run in the bright form of its colour, put on the screen and held
// there for the calibrated number of passes.
static void flashRun(TForm1& form)
{
    Canvas& canvas = form.canvas();
    curCell = runCell[0];
    setBrushFor(canvas, flashPalette, curCell);
    for (int i = 1; i <= runLen; ++i)
        drawCell(canvas, std::max(runRow[i], firstDrawnRow), runCol[i]); // rows above the top flash in row 3
    delayCount = 0;
    if (flashDelay > 0)
        form.showCanvas(); // no event is handled during the wait, so nothing else would show it
    waitUntil(form, flashDelay);
}

// Drops everything above the lowest gap of column c onto it; false when the
// column has no such gap and stays as it is.
static bool dropColumn(int c)
{
    emptyRow = 0;
    filledRow = 0;
    for (int r = lastJewelRow; r >= firstJewelRow; --r) {
        if (field[r][c] == cellEmpty) {
            emptyRow = r;
            break;
        }
    }
    if (emptyRow > firstJewelRow) {
        for (int r = emptyRow - 1; r >= firstJewelRow; --r) {
            if (field[r][c] != cellEmpty) {
                filledRow = r;
                break;
            }
        }
    }
    if (filledRow == 0)
        return false;
    const int gap = emptyRow - filledRow;
    while (emptyRow != 0 && filledRow != 0) {
        field[emptyRow][c] = field[filledRow][c];
        --emptyRow;
        --filledRow;
    }
    // Everything moved down by the gap; what stays above would be a second
    // copy of a jewel.
    for (int r = 1; r <= gap; ++r)
        field[r][c] = cellEmpty;
    return true;
}

// Flashes the run, empties it and lets each column drop into its lowest
// gap, showing the well after each column that changed.
void TForm1::col3p()
{
    flashRun(*this);
    for (int i = 1; i <= runLen; ++i)
        field[runRow[i]][runCol[i]] = cellEmpty;
    for (int c = leftWall + 1; c < rightWall; ++c)
        if (dropColumn(c))
            col1p();
    runLen = 1;
}

// Sets the flash's length from a count: the calibration runs one pass for
// every whole step of 1.6e11 in it, and each flash waits 34 times as many
// passes, so that calibrating holds the thread for a 34th of a flash only.
// measuredFlashCount gives in such steps the passes of a fifth of a second.
// What was drawn before is shown first: the wait lets no paint through.
void TForm1::hwTimerGetCounter()
{
    showCanvas();
    timerCounter = testFlashCount ? testFlashCount() : measuredFlashCount(*this);
    calibLimit = std::trunc(double(timerCounter) / 1.6e11);
    delayCount = 0;
    waitUntil(*this, calibLimit);
    flashDelay = delayCount * 34;
}

// The thread's own processor time: a start-up that shares the processor
// with other programs slows the passes down in wall time but not in this.
static double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

std::int64_t measuredFlashCount(TForm1& form)
{
    constexpr double flashSeconds = 0.2;
    constexpr int samples = 5;
    constexpr double sampleSeconds = 0.02; // long enough for the processor to reach its pace
    const double saved = delayCount;
    // The fastest of several samples: the first ones may run on cold caches
    // or a processor still raising its clock.
    double passesPerSecond = 0;
    for (int sample = 0; sample < samples; ++sample) {
        delayCount = 0;
        const double start = threadSeconds();
        double seconds = 0;
        while (seconds < sampleSeconds) {
            waitUntil(form, delayCount + 10000);
            seconds = threadSeconds() - start;
        }
        passesPerSecond = std::max(passesPerSecond, delayCount / seconds);
    }
    delayCount = saved;
    // Half a step more, so that the division back never falls short of a whole.
    const double count = (std::floor(flashSeconds * passesPerSecond / 34) + 0.5) * 1.6e11;
    return count >= 9.2e18 ? std::numeric_limits<std::int64_t>::max() : std::int64_t(count);
}

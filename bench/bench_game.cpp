// SPDX-License-Identifier: GPL-3.0-or-later
// What the rules cost a tick: drawing the well (also at higher pixel
// ratios), an ordinary fall, a landing that removes nothing, and the longest
// chain reaction we found.
// Figures only; nothing here is asserted.

#include <benchmark/benchmark.h>
#include <cstring>

#include <QApplication>

#include "app/form.h"
#include "game/removal.h"
#include "game/state.h"
#include "toolkit/application.h"
#include "toolkit/test_seam.h"

// A jewel for every place whose neighbours in all four directions differ
// from it, so that no line holds even two equal jewels in a row.
static char stripe(int r, int c) { return char('1' + (r + 2 * c) % 6); }

// A new game's well with rows from..26 filled without a single run.
static void stackFrom(int from)
{
    Form1->newgame1();
    for (int r = from; r <= 26; ++r)
        for (int c = 2; c <= 7; ++c)
            field[r][c] = stripe(r, c);
}

// One drawing of the whole well: 200 outlined cells.
static void BM_col1p(benchmark::State& state)
{
    stackFrom(14);
    for (auto _ : state)
        Form1->col1p();
}
BENCHMARK(BM_col1p);

// The same on a screen of a higher density: the argument is the pixel
// ratio in hundredths (at 2 the well has four times the pixels).
static void BM_col1pAtRatio(benchmark::State& state)
{
    Canvas& canvas = Form1->canvas();
    TestSeam::resize(canvas, 526, 900, double(state.range(0)) / 100, 1);
    stackFrom(14);
    for (auto _ : state)
        Form1->col1p();
    TestSeam::resize(canvas, 526, 900, 1, 1);
}
BENCHMARK(BM_col1pAtRatio)->Arg(150)->Arg(200);

// A trio falling through open space: one drawing, a write, one row of fall.
static void BM_fallingTick(benchmark::State& state)
{
    stackFrom(20);
    topCell = '1';
    midCell = '2';
    bottomCell = '3';
    for (auto _ : state) {
        // Back to the same height each time; the tick moves it one row.
        pieceActive = 1;
        pieceCol = 4;
        topRow = 10;
        midRow = 11;
        bottomRow = 12;
        command = cmdNone;
        Form1->cycle1();
    }
}
BENCHMARK(BM_fallingTick);

// The tick after a landing that completed nothing: the four scans, one pass
// and one drawing each, then the next trio's entry and its first fall.
static void BM_landingNoRun(benchmark::State& state)
{
    stackFrom(14);
    for (auto _ : state) {
        for (int r = 1; r <= 5; ++r)
            field[r][4] = cellEmpty;
        pieceActive = 0;
        command = cmdNone;
        score = 0;
        Form1->cycle1();
    }
}
BENCHMARK(BM_landingNoRun);

// The longest chain we found (by a random search over run-free stacks low
// enough to let a trio pass over them): a trio lands on column 7 and sets
// off 39 removals, about 190 drawings of the well in all. Each column is
// given from row 26 upward; the top three of column 7 (354) are the trio.
static void chainWell()
{
    Form1->newgame1();
    const char* const columns[6] = {
        "5215643446152441424626", "3265613113635545313353", "4543321646545122162164",
        "4523236251546356235353", "2215132655236353166464", "455326233233354",
    };
    for (int c = 2; c <= 7; ++c)
        for (int i = 0; columns[c - 2][i] != 0; ++i)
            field[26 - i][c] = columns[c - 2][i];
}

static void BM_worstChain(benchmark::State& state)
{
    flashDelay = 0;
    chainWell();
    char start[fieldRows + 1][fieldCols + 1];
    std::memcpy(start, field, sizeof field);
    for (auto _ : state) {
        std::memcpy(field, start, sizeof field);
        score = 0;
        Form1->resolveRuns();
    }
    state.counters["points"] = score;
}
BENCHMARK(BM_worstChain)->Unit(benchmark::kMillisecond);

// One flash of a run of three at the length the calibration sets on this
// machine: meant to last about a fifth of a second.
static void BM_calibratedFlash(benchmark::State& state)
{
    Form1->newgame1();
    Form1->hwTimerGetCounter();
    for (auto _ : state) {
        for (int i = 1; i <= 3; ++i) {
            field[26][1 + i] = '2';
            runRow[i] = 26;
            runCol[i] = 1 + i;
        }
        runLen = 3;
        runCell = std::string(1, '2');
        Form1->col3p();
    }
    state.counters["passes"] = flashDelay;
    flashDelay = 0;
}
BENCHMARK(BM_calibratedFlash)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) // the window is never shown
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setUpToolkit();
    flashDelay = 0;
    {
        TForm1 form;
        Form1 = &form;
        benchmark::RunSpecifiedBenchmarks();
        Form1 = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}

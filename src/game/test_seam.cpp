// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/test_seam.h"

#include "game/removal.h"
#include "game/state.h"
#include "intro/intro.h"
#include "scores/scores.h"

// Every variable of game/state.h: integers 0, flags false, texts empty and
// no codes in the well.
void GameSeam::resetPlayState()
{
    for (auto& row : field)
        for (char& cell : row)
            cell = 0;
    for (std::string& row : rowTemplate)
        row.clear();
    pieceActive = pieceCol = topRow = midRow = bottomRow = 0;
    topCell = midCell = bottomCell = 0;
    score = command = 0;
    runLen = matchFound = rescan = 0;
    for (int& entry : runRow)
        entry = 0;
    for (int& entry : runCol)
        entry = 0;
    runCell.clear();
    curCell = 0;
    cellW = cellH = fieldLeft = scoreX = scoreY = 0;
    scoreCaption.clear();
    playMode = inGame = running = false;
    randomEngine.seed(std::mt19937_64::default_seed);
}

// Before any calibration.
void GameSeam::resetFlashState()
{
    flashDelay = delayCount = calibLimit = 0;
    timerCounter = 0;
    emptyRow = filledRow = 0;
}

// Empty, no marker, no file.
void GameSeam::resetScoreState()
{
    for (std::string& text : bestList)
        text.clear();
    rank = 0;
    haveFile = false;
}

// No pictures, every number 0.
void GameSeam::resetIntroState()
{
    introBmp0.reset();
    introBmp1.reset();
    tileSize = tilesX = tilesY = introOffX = introOffY = introTick = introShift = 0;
}

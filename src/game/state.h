// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The state of play. It lives for the whole run; every operation of TForm1
// reads and writes it directly. The program starts with every integer 0,
// every flag false, every text empty and no codes in the well; tests go back
// there with GameSeam::resetPlayState (game/test_seam.cpp), which names
// every variable here.

#include <array>
#include <random>
#include <string>

// Cell codes of the well.
constexpr char cellEmpty = '0';
constexpr char cellWall = '9'; // walls and floor
// Jewels are '1' to '6'.

constexpr int fieldRows = 28;
constexpr int fieldCols = 8;
// Where jewels can be: x positions 2 to 7 between the walls, rows 2 to 26
// above the floor. Rows 3 to 27 are drawn.
constexpr int leftWall = 1, rightWall = 8;
constexpr int firstJewelRow = 2, lastJewelRow = 26, floorRow = 27;
constexpr int firstDrawnRow = 3, lastDrawnRow = 27;

// Milliseconds between ticks: a trio's normal fall, and hurried by Down.
constexpr unsigned fallInterval = 700;
constexpr unsigned hurriedInterval = fallInterval / 3;

// The well, row after row: field[r][c] with r = 1..28 from the top and
// c = 1..8 from the left (index 0 unused). Walls at c = 1 and 8, floor in
// rows 27 and 28, jewels at c = 2..7 of rows 2..26; rows 3..27 are drawn.
inline char field[fieldRows + 1][fieldCols + 1];

// What a new game copies into the well, one text of 8 cells per row (1..28).
inline std::array<std::string, fieldRows + 1> rowTemplate;

// The falling trio. While it falls midRow = topRow + 1, bottomRow = topRow + 2.
inline int pieceActive; // 1 while a trio falls, 0 when the next may enter
inline int pieceCol;
inline int topRow, midRow, bottomRow;
inline char topCell, midCell, bottomCell;

inline int score;

// The single pending command; the last one written before a tick wins.
inline int command;
constexpr int cmdRight = 4;
constexpr int cmdRotate = 5;
constexpr int cmdLeft = 19;
// Left by a resume in place of a key pressed while paused; a tick takes it as none.
constexpr int cmdResume = 23;
constexpr int cmdNone = 24;
constexpr int cmdEnd = 27;

// The run being followed by a scan: its cells in scan order, 1..runLen.
inline int runLen;
inline int runRow[28], runCol[28]; // indexed 1..27
inline std::string runCell;        // its cell code; "b" matches no cell
inline int matchFound;             // a scan removed a run since the tick's reset
inline int rescan;                 // the running scan removed a run in this pass

// The code whose colour is being chosen for drawing.
inline char curCell;

// Layout of the well and the score line, in window pixels.
inline int cellW, cellH;
inline int fieldLeft;
inline int scoreX, scoreY;
inline std::string scoreCaption;

// The modes.
inline bool playMode; // the intro is over: ticks go to the game, repaints draw the well
inline bool inGame;   // a game is in progress, paused or not
inline bool running;  // false while a game is paused and once it is over

// The colours of new trios; seeded from the clock at every new game.
inline std::mt19937_64 randomEngine;

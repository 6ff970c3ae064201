// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one vocabulary the tests speak about the well: a picture of its rows,
// the falling trio, and where a cell lies on the canvas.

#include <string>
#include <vector>

#include "draw/palette.h"
#include "game/state.h"
#include "toolkit/canvas.h"

// Rows of the well as text, the last line being row 26: one line per row,
// the cells of x positions 2 to 7, '.' for an empty cell.
using Picture = std::vector<std::string>;

// The picture of `lines` with its first line in row `top`, on empty rows.
inline Picture rowsFrom(int top, const Picture& lines)
{
    Picture rows(size_t(top - 1), "......");
    rows.insert(rows.end(), lines.begin(), lines.end());
    rows.resize(size_t(lastJewelRow), "......");
    return rows;
}

// Column c holding `codes` from the top down, the last in row 26; '.' empty.
inline Picture column(int c, const std::string& codes)
{
    Picture rows;
    for (char code : codes) {
        std::string row = "......";
        row[size_t(c - 2)] = code;
        rows.push_back(row);
    }
    return rows;
}

// Both pictures in one, the cells of the second over those of the first.
inline Picture operator+(Picture under, const Picture& over)
{
    if (over.size() > under.size())
        under.insert(under.begin(), over.size() - under.size(), "......");
    const size_t shift = under.size() - over.size();
    for (size_t i = 0; i < over.size(); ++i)
        for (size_t c = 0; c < 6; ++c)
            if (over[i].at(c) != '.')
                under[shift + i][c] = over[i][c];
    return under;
}

// An empty well, walls and floor as a new game leaves them, with the picture
// at its bottom.
inline void setWell(const Picture& rows)
{
    for (int r = 1; r <= fieldRows; ++r)
        for (int c = 1; c <= fieldCols; ++c)
            field[r][c] = c == leftWall || c == rightWall || r >= floorRow ? cellWall : cellEmpty;
    const int top = lastJewelRow + 1 - int(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        for (int c = 2; c <= 7; ++c) {
            const char cell = rows[i].at(size_t(c - 2));
            field[top + int(i)][c] = cell == '.' ? cellEmpty : cell;
        }
}

// Rows 1 to 26 of the well as a picture, one line of text per row.
inline std::string wellText()
{
    std::string text;
    for (int r = 1; r <= lastJewelRow; ++r) {
        for (int c = 2; c <= 7; ++c)
            text += field[r][c] == cellEmpty ? '.' : field[r][c];
        text += '\n';
    }
    return text;
}

// The same text for a picture, as if it stood in the well.
inline std::string textOf(const Picture& rows)
{
    std::string text;
    for (size_t i = rows.size(); i < size_t(lastJewelRow); ++i)
        text += "......\n";
    for (const std::string& row : rows)
        text += row + '\n';
    return text;
}

// Walls and floor as a new game leaves them.
inline bool wallsIntact()
{
    for (int r = 1; r <= fieldRows; ++r)
        for (int c = 1; c <= fieldCols; ++c)
            if ((c == leftWall || c == rightWall || r >= floorRow) && field[r][c] != cellWall)
                return false;
    return true;
}

// The trio's state: falling or not, its x position, its top row and its
// colours from the top down.
struct Piece {
    int active = 0;
    int col = 0;
    int top = 0;
    const char* cells = "000";
};

inline void setPiece(const Piece& piece)
{
    pieceActive = piece.active;
    pieceCol = piece.col;
    topRow = piece.top;
    midRow = piece.top + 1;
    bottomRow = piece.top + 2;
    topCell = piece.cells[0];
    midCell = piece.cells[1];
    bottomCell = piece.cells[2];
}

// A cell of the well.
struct Cell {
    int r, c;
};

// The top-left pixel of the rectangle of cell (r, c) on the canvas; its
// outline runs through it. The rectangle is 32 pixels square.
inline int cellLeft(int c) { return 32 * c + 10; }
inline int cellTop(int r) { return 32 * (r - 2); }

// The colour in the middle of cell (r, c) on the canvas.
inline TColor centreOf(const Canvas& canvas, int r, int c)
{
    return canvas.pixel(cellLeft(c) + 16, cellTop(r) + 16);
}

// The colour the well shows for a cell code ('.' empty).
inline TColor shownColour(char code)
{
    if (code == '.' || code == cellEmpty)
        return fieldPalette[0];
    return code == cellWall ? wallColor : fieldPalette[code - '0'];
}

// The first cell of rows 3 to 27 whose picture on the canvas differs from
// the well, as "r,c"; empty when the canvas shows the well as it is.
inline std::string wellMismatch(const Canvas& canvas)
{
    for (int r = firstDrawnRow; r <= lastDrawnRow; ++r)
        for (int c = 1; c <= fieldCols; ++c)
            if (centreOf(canvas, r, c) != shownColour(field[r][c]))
                return std::to_string(r) + "," + std::to_string(c);
    return {};
}

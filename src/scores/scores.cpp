// SPDX-License-Identifier: GPL-3.0-or-later
#include "scores/scores.h"

#include "app/form.h"
#include "game/state.h"
#include "toolkit/convert.h"
#include "toolkit/textfile.h"

// The table's order: numbers by value, and above every text that is not a
// number (a damaged file may hold anything), which keep their order among
// themselves.
static bool ranksAbove(const std::string& a, const std::string& b)
{
    int valueA = 0, valueB = 0;
    const bool numberA = tryStrToInt(a, valueA), numberB = tryStrToInt(b, valueB);
    if (numberA != numberB)
        return numberA;
    return numberA && valueA > valueB;
}

static bool showsScore(const std::string& text, int value)
{
    int shown = 0;
    return tryStrToInt(text, shown) && shown == value;
}

// The row the rank text names; 0 for a text that is not a number.
static int rankOf(const std::string& text)
{
    int row = 0;
    return tryStrToInt(text, row) ? row : 0;
}

static int markerY(int row) { return 492 + 30 * row; }

// The window's position, the table and the rank text from the settings
// file, when there is one. Where the window then opens is the window's
// business: a position on no monitor (one since unplugged) gives way to the
// design's.
void TForm1::readSettings()
{
    if (!fileExists(settingsFile))
        return;
    const auto lines = readLines(settingsFile, 9);
    setLeft(strToIntLenient(lines[0]));
    setTop(strToIntLenient(lines[1]));
    for (int k = 1; k <= 5; ++k)
        bestList[size_t(k)] = lines[size_t(k + 1)];
    bestList[7] = lines[8];
    rank = rankOf(bestList[7]);
    // Set only once the file was read: a file that could not be read is
    // never overwritten with an empty table.
    haveFile = true;
}

// Game over: the score joins the table, which is sorted by a bubble sort
// that never swaps equal values, so a new score goes below an equal one.
// The marker goes to the first row that shows the score's value; every row
// is drawn, clearing an earlier marker.
void TForm1::enterScore()
{
    bestList[6] = intToStr(score);
    for (int i = 2; i <= 6; ++i)
        for (int k = 6; k >= i; --k)
            if (ranksAbove(bestList[size_t(k)], bestList[size_t(k - 1)]))
                std::swap(bestList[size_t(k)], bestList[size_t(k - 1)]);
    rank = 6;
    for (int k = 1; k <= 5; ++k) {
        if (showsScore(bestList[size_t(k)], score)) {
            rank = k;
            bestList[7] = intToStr(k);
            break;
        }
    }
    Canvas& c = canvas();
    c.setBrushColor(clSilver);
    c.TextOut(340, 485, "BEST SCORE :");
    for (int k = 1; k <= 5; ++k) {
        c.TextOut(360, markerY(k), bestList[size_t(k)]);
        c.TextOut(335, markerY(k), k == rank ? "$" : "  ");
    }
}

// The panel in a repaint: the marker is that of the rank text, the last row
// a game was found in (or the file's), even after a game that was not.
void TForm1::scorePanel()
{
    Canvas& c = canvas();
    c.TextOut(340, 485, "BEST SCORE :");
    for (int k = 1; k <= 5; ++k)
        c.TextOut(360, markerY(k), bestList[size_t(k)]);
    rank = rankOf(bestList[7]);
    if (rank >= 1 && rank <= 5)
        c.TextOut(335, markerY(rank), "$");
}

// The end of the program: the window's position and the table into the
// settings file, when it was there at the start; the program never makes one.
void TForm1::FormHide(Component*)
{
    if (!haveFile)
        return;
    std::vector<std::string> lines{intToStr(left()), intToStr(top())};
    for (int k = 1; k <= 7; ++k)
        lines.push_back(bestList[size_t(k)]);
    lines.emplace_back();
    writeLines(settingsFile, lines);
}

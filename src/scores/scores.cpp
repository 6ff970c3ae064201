// SPDX-License-Identifier: GPL-3.0-or-later
#include "scores/scores.h"

#include <iterator>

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

constexpr const char* panelTitle = "BEST SCORE :";
constexpr int titleX = 340, titleY = 485, entryX = 360;

// The settings file's ten lines, in their order: the window's left and
// top, bestList 1 to 7 and an empty line. Text 6, the score that fell out
// at the last game over, is written but never read back.
constexpr int leftLine = -1, topLine = -2, emptyLine = 0;
struct SettingsLine {
    int holds; // an index of bestList, or one of the three above
    bool readBack;
};
static constexpr SettingsLine settingsLines[] = {
    {leftLine, true}, {topLine, true}, {1, true},  {2, true}, {3, true},
    {4, true},        {5, true},       {6, false}, {7, true}, {emptyLine, false},
};

// The panel of best scores: its title and the entries of rows 1 to 5, in
// the brush at hand; after each entry, what the drawing puts at that row's
// marker place.
template <class AtMarker> static void drawPanel(Canvas& c, AtMarker atMarker)
{
    c.TextOut(titleX, titleY, panelTitle);
    for (int k = 1; k <= 5; ++k) {
        c.TextOut(entryX, markerY(k), bestList[size_t(k)]);
        atMarker(k);
    }
}

// The panel as a screen reader reads it: the title, the five rows, and the
// row that the drawing marks (none for 0 or 6).
static void tellPanel(TForm1& form, int marked)
{
    std::vector<DrawnText> rows;
    for (int k = 1; k <= 5; ++k)
        rows.push_back({entryX, markerY(k), bestList[size_t(k)]});
    form.tellList({titleX, titleY, panelTitle}, rows, marked >= 1 && marked <= 5 ? marked : 0);
}

// The window's position, the table and the rank text from the settings
// file, when there is one. Where the window then opens is the window's
// business: a position on no monitor (one since unplugged) gives way to the
// design's.
void TForm1::readSettings()
{
    if (!fileExists(settingsFile))
        return;
    const auto lines = readLines(settingsFile, int(std::size(settingsLines)));
    for (size_t i = 0; i < lines.size(); ++i) {
        const SettingsLine& line = settingsLines[i];
        if (!line.readBack)
            continue;
        if (line.holds == leftLine)
            setLeft(strToIntLenient(lines[i]));
        else if (line.holds == topLine)
            setTop(strToIntLenient(lines[i]));
        else
            bestList[size_t(line.holds)] = lines[i];
    }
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
    drawPanel(c, [&](int k) { c.TextOut(335, markerY(k), k == rank ? "$" : "  "); });
    tellPanel(*this, rank);
}

// The panel in a repaint, on the silver the paint set and filled: the
// marker is that of the rank text, the last row a game was found in (or the
// file's), even after a game that was not; the other marker places are left
// as the paint's fill left them.
void TForm1::scorePanel()
{
    rank = rankOf(bestList[7]);
    Canvas& c = canvas();
    drawPanel(c, [](int) {});
    if (rank >= 1 && rank <= 5)
        c.TextOut(335, markerY(rank), "$");
    tellPanel(*this, rank);
}

// The end of the program: the window's position and the table into the
// settings file, when it was there at the start; the program never makes one.
void TForm1::FormHide(Component*)
{
    if (!haveFile)
        return;
    std::vector<std::string> lines;
    for (const SettingsLine& line : settingsLines) {
        if (line.holds == leftLine)
            lines.push_back(intToStr(left()));
        else if (line.holds == topLine)
            lines.push_back(intToStr(top()));
        else if (line.holds == emptyLine)
            lines.emplace_back();
        else
            lines.push_back(bestList[size_t(line.holds)]);
    }
    writeLines(settingsFile, lines);
}

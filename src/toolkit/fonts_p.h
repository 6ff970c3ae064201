// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The fonts: the design's names mapped to installed faces, the toolkit's
// Font as Qt's, and the line metrics the design's positions take.

#include <QFont>

#include "toolkit/font.h"

// Metric-compatible free faces for the names the window was designed with;
// before any font is made.
void substituteDesignFonts();

// Sizes are points at 96 dpi; the window's coordinates are 96-dpi pixels, so
// the font is given in those pixels and scales with the rest of the window.
inline int pixelsFromPoints(int points) { return (points * 96 + 36) / 72; }

// The families to ask for a design name: an installed substitute alone,
// else the substitutes, then the design name.
QStringList fontFamilies(const QString& name);

// At a scale below 1 (a window shrunk to fit its screen) the font shrinks with it.
QFont toQFont(const Font& font, double scale = 1);

// A face's line metrics as the design's positions take them: the ascent
// and descent that its OS/2 table gives for Windows, rounded as Qt rounds
// its own. Qt takes the same, unless the face asks for its typographic
// metrics (Liberation Sans Narrow 1.07.6 does) and Qt honours that (6.8
// does): text would then sit some 4 pixels higher than designed. Without
// the table, Qt's own.
struct LineMetrics {
    int ascent = 0, descent = 0;
    int height() const { return ascent + descent; }
};

LineMetrics lineMetrics(const QFont& font);

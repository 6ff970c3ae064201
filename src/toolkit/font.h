// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "toolkit/colors.h"

enum class FontStyle : unsigned { Regular = 0, Bold = 1, Italic = 2 };

constexpr FontStyle operator|(FontStyle a, FontStyle b) { return FontStyle(unsigned(a) | unsigned(b)); }
constexpr bool hasStyle(FontStyle set, FontStyle one) { return (unsigned(set) & unsigned(one)) != 0; }

// A face by its design name, its size in points at 96 dpi, style and colour.
struct Font {
    std::string name = "MS Sans Serif";
    int size = 8;
    FontStyle style = FontStyle::Regular;
    TColor color = clWindowText;
};

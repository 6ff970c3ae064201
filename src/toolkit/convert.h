// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Decimal digits, with a leading '-' when negative.
std::string intToStr(int value);

// The strict conversion: a decimal integer, leading blanks and a sign
// allowed, goes into value; anything else, the empty text and values
// outside int give false.
bool tryStrToInt(const std::string& text, int& value);

// The lenient one, which never fails: a text that the strict one rejects gives 0.
int strToIntLenient(const std::string& text);

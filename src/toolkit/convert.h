// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

// Raised by the strict conversion; its text is what the error box shows.
class ConvertError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Decimal digits, with a leading '-' when negative.
std::string intToStr(int value);

// A decimal integer, leading blanks and a sign allowed; anything else, the
// empty text and values outside int raise ConvertError.
int strToInt(const std::string& text);

// The strict conversion without the error: false for what strToInt rejects.
bool tryStrToInt(const std::string& text, int& value);

// As strToInt, but never fails: a text that is not an integer gives 0.
int strToIntLenient(const std::string& text);

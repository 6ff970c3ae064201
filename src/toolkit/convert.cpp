// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/convert.h"

#include <charconv>
#include <optional>

// Converts between int and decimal text; both readers share parseInt and differ only in what they
// make of its empty result.
static std::optional<int> parseInt(const std::string& text)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    while (first != last && *first == ' ')
        ++first;
    if (first != last && *first == '+') {
        ++first;
        // from_chars takes no '+', so it is skipped above; without this test "+-5" would then read
        // as -5.
        if (first != last && *first == '-')
            return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // Stopping short is a failure too, so "12a" and "12 " are rejected.
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

std::string intToStr(int value) { return std::to_string(value); }

bool tryStrToInt(const std::string& text, int& value)
{
    const auto parsed = parseInt(text);
    if (parsed)
        value = *parsed;
    return parsed.has_value();
}

int strToIntLenient(const std::string& text) { return parseInt(text).value_or(0); }

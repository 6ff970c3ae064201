// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// What every handler receives as its sender.
class Component {
  public:
    virtual ~Component() = default;
};

// Virtual-key codes, as the game's key handlers compare them.
using Word = std::uint16_t;
constexpr Word VK_ESCAPE = 27;
constexpr Word VK_SPACE = 32;
constexpr Word VK_LEFT = 37;
constexpr Word VK_UP = 38;
constexpr Word VK_RIGHT = 39;
constexpr Word VK_DOWN = 40;

using ShiftState = unsigned;
constexpr ShiftState ssShift = 1;
constexpr ShiftState ssAlt = 2;
constexpr ShiftState ssCtrl = 4;

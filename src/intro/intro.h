// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The intro: two diamonds of nine tiles each, one of each picture, rising
// and crossing on the white window before play mode begins. It starts with
// no pictures and every number 0; GameSeam::resetIntroState puts it back.

#include <memory>

#include "toolkit/bitmap.h"

inline std::unique_ptr<Bitmap> introBmp0; // "stro0.bmp", drifting left
inline std::unique_ptr<Bitmap> introBmp1; // "stro1.bmp", drifting right
inline int tileSize;                      // the pitch of the tiles
inline int tilesX, tilesY;                // loop bounds: 3 x 3 tiles a group
inline int introOffX, introOffY;          // subtracted from every tile's place
inline int introTick;                     // sets both groups' height
inline int introShift;                    // their sideways phase, always equal to introTick

// Milliseconds between the intro's ticks.
constexpr unsigned introInterval = 2;

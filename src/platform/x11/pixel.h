// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The colours of X11's own windows (platform/x11.h: coverBeyond).

#include <cstdint>

class QColor;

// The colour as a pixel of a TrueColor visual with these channel masks,
// each channel rounded to its bits: 0xff0000, 0xff00, 0xff at 24 bits a
// pixel, 0xf800, 0x7e0, 0x1f at 16, 0x7c00, 0x3e0, 0x1f at 15.
std::uint32_t truePixel(const QColor& color, std::uint32_t redMask, std::uint32_t greenMask,
                        std::uint32_t blueMask);

// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// BMP files of every layout a user may meet, written byte by byte from a
// description, so that tests control each header field.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lumenkeep::test {

struct BmpRecipe {
  int width = 8;
  int height = 8;
  int bitsPerPixel = 24;       // 1, 4, 8, 16, 24 or 32
  uint32_t compression = 0;    // 0 plain, 3 bit fields, 6 bit fields with alpha
  // Red, green, blue, alpha masks. With a 40-byte header they follow it
  // (three, or four for compression 6); longer headers hold them.
  std::array<uint32_t, 4> masks = {0, 0, 0, 0};
  // 40, 52, 56, 108 or 124 (Windows); 12 (OS/2 1.x: 16-bit width and
  // height, colour table entries of three bytes); other sizes from 16 to 64
  // are OS/2 2.x, whose first 40 bytes are Windows' fields.
  int headerSize = 40;
  bool topDown = false;
  // Colour table entries as red, green, blue; written in file order as
  // blue, green, red, 0. `coloursUsed` is the header's count (0: all).
  std::vector<std::array<uint8_t, 3>> palette;
  uint32_t coloursUsed = 0;
  int32_t pixelsPerMetre = 2835;
  uint32_t colourSpace = 0x73524742;  // 'sRGB' (headers of 108 bytes and more)
  // With a 124-byte header: a profile stored after the pixel rows.
  std::vector<uint8_t> embeddedProfile;
};

// A recipe for a picture of this size and pixel format, the rest as above.
BmpRecipe BmpRecipeOf(int width, int height, int bitsPerPixel, uint32_t compression = 0,
                      std::array<uint32_t, 4> masks = {}, int headerSize = 40);

// The stored value of pixel (x, y), y counted from the top: a colour table
// index for up to 8 bits, the packed little-endian pixel for 16 and 32, and
// 0xRRGGBB for 24.
using BmpPixelFunction = std::function<uint32_t(int x, int y)>;

std::vector<uint8_t> BuildBmp(const BmpRecipe& recipe, const BmpPixelFunction& pixel);
void WriteBmpFile(const std::string& path, const BmpRecipe& recipe, const BmpPixelFunction& pixel);

// A grey ramp of `entries` colours, entry i being (i * 7, 255 - i, i * 3) mod 256.
std::vector<std::array<uint8_t, 3>> TestPalette(int entries);

}  // namespace lumenkeep::test

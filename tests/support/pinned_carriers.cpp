// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/support/pinned_carriers.h"

#include "tests/support/bmp_builder.h"
#include "tests/support/png_builder.h"
#include "tests/support/reference_carrier.h"

namespace lumenkeep::test {

// Holds the fixed list of carriers and works out their contents in three stages: Cover computes
// the plain picture, Carrier hides the message stream in its low bytes, and Encode turns planar
// values into a BMP or PNG file. The values pass between stages as one vector, channel after
// channel, and the stages depend on that shared layout. The list is built on the first call and
// lives until the program ends, so references into it stay valid.
const std::vector<PinnedCarrier>& PinnedCarriers() {
  // Each message fills its picture's capacity or comes close, so that the
  // stream runs into the second channel (and the alpha channel for RGBA).
  static const std::vector<PinnedCarrier> carriers = {
      {"grey.png", false, 20, 16, 0, 8, "correct horse battery staple",
       std::string("pinned\0carrier \xE2\x9C\x93ok", 20)},
      {"rgb.png", false, 12, 8, 2, 8, "", "RGB 14 bytes!!"},
      {"rgba.png", false, 8, 6, 6, 8, "p\xC3\xA4sswort", "alpha reached."},
      {"rgb16.png", false, 12, 8, 2, 16, "sixteen", "low bytes only"},
      {"rgb.bmp", true, 11, 9, 2, 8, "bmp pass", "BMP bottom-up."},
  };
  return carriers;
}

// A BMP is written with 24 bits per pixel whatever colourType says; for PNG, 0 gives one channel,
// 6 gives four and the rest three.
int PinnedCarrier::Channels() const {
  if (bmp) return 3;
  return colourType == 0 ? 1 : colourType == 6 ? 4 : 3;
}

std::vector<uint16_t> PinnedCarrier::Cover() const {
  std::vector<uint16_t> values;
  const uint32_t largest = bitDepth == 16 ? 0xFFFF : 0xFF;
  // The loop order sets the layout: the value of (x, y, c) lands at c * width * height + y * width
  // + x, which Encode relies on.
  for (int c = 0; c < Channels(); ++c) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // A gradient with some texture; fixed for good, like the files.
        const uint32_t v = static_cast<uint32_t>(x * 37 + y * 91 + c * 53) * 2654435761u >> 11;
        // The product wraps at 32 bits before the shift. For x = 1, y = 0, c = 0, v is 1818770,
        // which is kept as 146 at 8 bits and as 49298 at 16 bits.
        values.push_back(static_cast<uint16_t>(v & largest));
      }
    }
  }
  return values;
}

std::vector<uint16_t> PinnedCarrier::Carrier() const {
  std::vector<uint16_t> values = Cover();
  std::vector<uint8_t> low(values.size());
  // The stream is hidden in bytes, so 16-bit samples lend only their low byte and get their high
  // byte back afterwards: 0xC092 with its low byte changed to 0x93 becomes 0xC093.
  for (std::size_t i = 0; i < values.size(); ++i) low[i] = static_cast<uint8_t>(values[i]);
  HideReferenceStream(ReferenceStream(password, message), low);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint16_t>((values[i] & 0xFF00) | low[i]);
  return values;
}

// Expects a full plane for each of Channels(). In a 12 by 8 picture a plane has 96 values, so (1,
// 2) in channel 1 is read from 96 + 2 * 12 + 1 = 121.
std::vector<uint8_t> PinnedCarrier::Encode(const std::vector<uint16_t>& values) const {
  const std::size_t plane = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  auto at = [&](int x, int y, int c) {
    return values[static_cast<std::size_t>(c) * plane + static_cast<std::size_t>(y * width + x)];
  };
  if (bmp) {
    BmpRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.bitsPerPixel = 24;
    return BuildBmp(recipe, [&](int x, int y) {
      // One pixel is packed as 0xRRGGBB. BMP carriers have 8-bit values, so the channels do not
      // overlap.
      return uint32_t{at(x, y, 0)} << 16 | uint32_t{at(x, y, 1)} << 8 | at(x, y, 2);
    });
  }
  PngRecipe recipe;
  recipe.width = width;
  recipe.height = height;
  recipe.colourType = colourType;
  recipe.bitDepth = bitDepth;
  return BuildPng(recipe, at);
}

}  // namespace lumenkeep::test

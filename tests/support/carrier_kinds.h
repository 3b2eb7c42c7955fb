// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Every kind of carrier file the tests hide messages in, made by the tests'
// own writers, and the samples the engine loads from a file. For test
// programs that link the engine.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/image/carrier_image.h"
#include "engine/image/image_format.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/png_builder.h"

namespace lumenkeep::test {

struct CarrierKind {
  const char* name;
  const char* fileName;
  int channelsAfterLoading;
  ImageFormat format;
  std::function<void(const std::string&)> make;
};

// How test runners name a kind (instead of dumping its bytes).
inline void PrintTo(const CarrierKind& kind, std::ostream* out) { *out << kind.name; }

// PNG of every colour type (and 16 bits), also with transparency chunks
// libpng drops (after the pixels, before the palette), BMP of 24 and 32 bits
// and with a palette; `width` x `height` photo-like pictures from `seed`.
inline std::vector<CarrierKind> CarrierKinds(int width, int height, uint32_t seed) {
  auto png = [=](PngKind kind, int depth) {
    return [=](const std::string& p) { WritePng(p, width, height, kind, depth, PhotoLike(seed)); };
  };
  // A transparency chunk where libpng ignores it: no alpha channel.
  auto ignoredTransparency = [=](int colourType, std::vector<uint8_t> data, ChunkPlace place) {
    PngRecipe recipe;
    recipe.width = width, recipe.height = height, recipe.colourType = colourType;
    if (colourType == 3) recipe.palette = TestPalette(256);
    recipe.chunks = {{"tRNS", std::move(data), place}};
    return [=](const std::string& p) { WritePngFile(p, recipe, PhotoLike(seed)); };
  };
  auto bmp = [=](int bits) { return [=](const std::string& p) { WriteBmp(p, width, height, bits, PhotoLike(seed)); }; };
  return {
      {"RgbPng", "c.png", 3, ImageFormat::Png, png(PngKind::Rgb, 8)},
      {"GreyPng", "c.png", 1, ImageFormat::Png, png(PngKind::Grey, 8)},
      {"GreyAlphaPng", "c.png", 2, ImageFormat::Png, png(PngKind::GreyAlpha, 8)},
      {"RgbaPng", "c.png", 4, ImageFormat::Png, png(PngKind::Rgba, 8)},
      {"Rgb16BitPng", "c.png", 3, ImageFormat::Png, png(PngKind::Rgb, 16)},
      {"PalettePng", "c.png", 3, ImageFormat::Png, png(PngKind::Palette, 8)},
      {"GreyPngLateTransparency", "c.png", 1, ImageFormat::Png, ignoredTransparency(0, {0, 9}, ChunkPlace::AfterImage)},
      {"PalettePngEarlyTransparency", "c.png", 3, ImageFormat::Png,
       ignoredTransparency(3, {0, 80, 160}, ChunkPlace::BeforePalette)},
      {"Bmp24", "c.bmp", 3, ImageFormat::Bmp, bmp(24)},
      {"Bmp32", "c.bmp", 3, ImageFormat::Bmp, bmp(32)},
      {"PaletteBmp", "c.bmp", 3, ImageFormat::Bmp,
       [=](const std::string& p) { WritePaletteBmp(p, width, height, PhotoLike(seed)); }},
  };
}

// Samples of an image file as the engine sees them; empty when it does not
// load.
inline std::vector<uint8_t> LoadSamples(const std::string& path, int* channels = nullptr,
                                        ImageFormat* format = nullptr) {
  CarrierImage image;
  if (!image.Load(path)) return {};
  if (channels) *channels = image.Channels();
  if (format) *format = image.Format();
  return std::vector<uint8_t>(image.Samples(), image.Samples() + image.SampleCount());
}

}  // namespace lumenkeep::test

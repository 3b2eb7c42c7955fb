// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// PNG files of every colour type, bit depth and chunk arrangement, encoded by
// the test itself (zlib, no filters) so that the engine's reader meets files
// that libpng's writer did not make; and libpng-based readers that show what
// a written file holds at full precision.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/image_fixtures.h"

namespace lumenkeep::test {

enum class ChunkPlace { BeforePalette, BeforeImage, AfterImage };

struct PngChunkRecipe {
  std::string type;  // four letters
  std::vector<uint8_t> data;
  ChunkPlace place = ChunkPlace::BeforeImage;
};

struct PngRecipe {
  int width = 8;
  int height = 8;
  int colourType = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<std::array<uint8_t, 3>> palette;  // colour type 3
  std::vector<uint8_t> paletteAlpha;             // tRNS of a palette image
  std::optional<std::array<uint16_t, 3>> transparentColour;  // tRNS of grey (first value) or RGB
  std::vector<PngChunkRecipe> chunks;
};

// `sample(x, y, c)` gives the stored value of channel c (a palette index for
// colour type 3), below 2^bitDepth.
std::vector<uint8_t> BuildPng(const PngRecipe& recipe, const SampleFunction& sample);
void WritePngFile(const std::string& path, const PngRecipe& recipe, const SampleFunction& sample);

// A PNG read through libpng with the engine's expansions (palette to RGB,
// grey to 8 bits, transparency to alpha), at the file's full precision:
// 16-bit files give 16-bit values. Planar, like the engine's samples.
struct DecodedPng {
  int width = 0, height = 0, channels = 0;
  int bitDepth = 0, colourType = 0;  // as stored
  bool interlaced = false;
  std::vector<uint16_t> samples;
};
DecodedPng ReadPngFull(const std::string& path);

struct PngChunkData {
  std::string type;
  std::vector<uint8_t> data;
};
// Every chunk of the file in order, IHDR and IEND included.
std::vector<PngChunkData> ReadPngChunkList(const std::string& path);
// A PNG file made of `chunks` (IHDR first, IEND last), with correct CRCs.
std::vector<uint8_t> AssemblePng(const std::vector<PngChunkData>& chunks);
// The types of the chunks other than IDAT, in order, IDAT given once.
std::vector<std::string> PngChunkOrder(const std::string& path);

}  // namespace lumenkeep::test

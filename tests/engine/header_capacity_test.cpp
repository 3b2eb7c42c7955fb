// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The engine's capacity is read from the headers alone; it must be that of
// the decoded picture, since the programs stop reading a message at it and
// offer a format by it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/formats/carrier_layout.h"
#include "engine/formats/impexp.h"
#include "engine/formats/sealed_layout.h"
#include "tests/support/carrier_kinds.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/png_builder.h"

namespace lumenkeep {
namespace {

using test::PngKind;
using test::TempDir;

// Writes small PNG and BMP files, decodes each in full, and compares the capacity worked out from
// the decoded sample count with the one a fresh engine gives. The decoded size is the yardstick:
// CapacityForSamples or SealedCapacityForSamples turns it into the expected number. The first test
// varies colour types and transparency chunks in both carrier formats, the second goes through the
// shared carrier kinds in the default one. The last feeds inputs with no usable headers, where
// Capacity must return a failure status and LoadProblem a reason.
TEST(HeaderCapacity, EqualsTheDecodedCapacity) {
  TempDir dir;
  const auto photo = test::PhotoLike();
  // A transparency chunk adds an alpha channel to grey, RGB and palette images.
  test::PngRecipe greyKey;
  greyKey.width = 37, greyKey.height = 21, greyKey.colourType = 0, greyKey.transparentColour = {{7, 0, 0}};
  test::PngRecipe paletteAlpha;
  paletteAlpha.width = 37, paletteAlpha.height = 21, paletteAlpha.colourType = 3;
  paletteAlpha.palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  paletteAlpha.paletteAlpha = {255, 128};
  // The palettes in this test have four entries, so indices are kept to 0 to 3; pixel (36, 20)
  // gets 56 % 4 = 0.
  const auto index = [](int x, int y, int) { return static_cast<uint16_t>((x + y) % 4); };
  // Transparency chunks libpng drops: out of place or of the wrong length.
  // (A 64 x 64 grey picture with a tRNS chunk after its pixels once had a
  // capacity of 1006 bytes by its headers and 494 by decoding.)
  const auto dropped = [](int colourType, std::vector<uint8_t> data, test::ChunkPlace place) {
    // The chunk goes in as raw bytes, with the recipe's own transparency fields left unset, so
    // that its length and place can break the rules.
    test::PngRecipe recipe;
    recipe.width = 64, recipe.height = 64, recipe.colourType = colourType;
    if (colourType == 3) recipe.palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    recipe.chunks = {{"tRNS", std::move(data), place}};
    return recipe;
  };
  using test::ChunkPlace;
  // Two bytes are the right length for a grey key; only the place is wrong.
  const test::PngRecipe greyLate = dropped(0, {0, 7}, ChunkPlace::AfterImage);
  // One byte more than the two a grey key takes.
  const test::PngRecipe greyLong = dropped(0, {0, 7, 0}, ChunkPlace::BeforeImage);
  // An RGB key takes six bytes, two for each channel.
  const test::PngRecipe rgbShort = dropped(2, {0, 7}, ChunkPlace::BeforeImage);
  // Five alpha values for a palette of four entries.
  const test::PngRecipe paletteLong = dropped(3, {1, 2, 3, 4, 5}, ChunkPlace::BeforeImage);
  // Two values would fit the palette, but it has not been read yet when they come.
  const test::PngRecipe paletteEarly = dropped(3, {1, 2}, ChunkPlace::BeforePalette);
  const struct {
    const char* name;
    std::function<void(const std::string&)> write;
  } cases[] = {
      {"grey.png", [&](const std::string& p) { test::WritePng(p, 37, 21, PngKind::Grey, 8, photo); }},
      {"grey16.png", [&](const std::string& p) { test::WritePng(p, 37, 21, PngKind::Grey, 16, photo); }},
      {"rgb.png", [&](const std::string& p) { test::WritePng(p, 37, 21, PngKind::Rgb, 8, photo); }},
      {"rgba.png", [&](const std::string& p) { test::WritePng(p, 37, 21, PngKind::Rgba, 8, photo); }},
      {"palette.png", [&](const std::string& p) { test::WritePng(p, 37, 21, PngKind::Palette, 8, photo); }},
      {"24.bmp", [&](const std::string& p) { test::WriteBmp(p, 37, 21, 24, photo); }},
      {"32.bmp", [&](const std::string& p) { test::WriteBmp(p, 37, 21, 32, photo); }},
      {"palette.bmp", [&](const std::string& p) { test::WritePaletteBmp(p, 37, 21, photo); }},
      {"grey-key.png", [&](const std::string& p) { test::WritePngFile(p, greyKey, photo); }},
      {"palette-alpha.png", [&](const std::string& p) { test::WritePngFile(p, paletteAlpha, index); }},
      {"tiny.png", [&](const std::string& p) { test::WritePng(p, 7, 7, PngKind::Grey, 8, photo); }},
      {"grey-late-key.png", [&](const std::string& p) { test::WritePngFile(p, greyLate, photo); }},
      {"grey-long-key.png", [&](const std::string& p) { test::WritePngFile(p, greyLong, photo); }},
      {"rgb-short-key.png", [&](const std::string& p) { test::WritePngFile(p, rgbShort, photo); }},
      {"palette-long-alpha.png", [&](const std::string& p) { test::WritePngFile(p, paletteLong, index); }},
      {"palette-early-alpha.png", [&](const std::string& p) { test::WritePngFile(p, paletteEarly, index); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    c.write(path);
    int channels = 0;
    const uint64_t decoded = test::LoadSamples(path, &channels).size();
    // Also guards the division by channels below.
    ASSERT_GT(decoded, 0u);
    // The sealed format leaves alpha alone.
    const uint64_t colour = decoded / channels * (channels == 2 || channels == 4 ? channels - 1 : channels);
    for (CarrierFormat format : {CarrierFormat::Default, CarrierFormat::Sealed}) {
      // At 37 x 21 a plane has 777 samples: for rgba.png the default format counts 3108, the
      // sealed one 2331. For rgb.png both count 2331.
      const int32_t capacity =
          format == CarrierFormat::Sealed ? SealedCapacityForSamples(colour) : CapacityForSamples(decoded);
      EXPECT_EQ(CreateEngine(path, "", format)->Capacity(), capacity);
    }
  }
}

TEST(HeaderCapacity, EqualsTheDecodedCapacityForEveryCarrierKind) {
  TempDir dir;
  for (const test::CarrierKind& kind : test::CarrierKinds(37, 21, 5)) {
    SCOPED_TRACE(kind.name);
    const std::string path = dir.File(kind.fileName);
    kind.make(path);
    int channels = 0;
    const uint64_t decoded = test::LoadSamples(path, &channels).size();
    // Without this, a kind that loads with another channel count than it states could still pass,
    // since both sides below would follow the file.
    ASSERT_EQ(channels, kind.channelsAfterLoading);
    EXPECT_EQ(CreateEngine(path, "")->Capacity(), CapacityForSamples(decoded));
  }
}

TEST(HeaderCapacity, UnreadableHeadersGiveNoCapacityAndSayWhy) {
  TempDir dir;
  test::WriteFileBytes(dir.File("text.png"), {'h', 'e', 'l', 'l', 'o'});
  test::WriteFileBytes(dir.File("short.bmp"), {'B', 'M', 0, 0});
  // The directory and the device can be opened but are no picture files. /dev/zero has no end, so
  // a reader that first took in the whole file would not come back.
  for (const std::string& path : {dir.File("text.png"), dir.File("short.bmp"), dir.File("missing.png"), dir.path(),
                                  std::string("/dev/zero")}) {
    const std::unique_ptr<ImpExp> engine = CreateEngine(path, "");
    // The status shares the return value with real capacities, so callers must test for it before
    // using the number as a size.
    EXPECT_EQ(engine->Capacity(), StatusLoadFailed) << path;
    EXPECT_FALSE(engine->LoadProblem().empty()) << path;
  }
}

}  // namespace
}  // namespace lumenkeep

// The capacity known from the headers alone must be what the engine finds by
// decoding: the command line stops reading a message at it.

#include "engine/formats/capacity_from_headers.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/formats/impexp.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/png_builder.h"

namespace lumenkeep {
namespace {

using test::PngKind;
using test::TempDir;

// Takes the engine's own answer as the truth for each fixture in both formats, so a header reader
// that miscounts channels or applies the wrong layout's formula shows up under the case's name.
TEST(CapacityFromHeaders, EqualsTheDecodedCapacity) {
  TempDir dir;
  const auto photo = test::PhotoLike();
  // A transparency chunk adds an alpha channel to grey, RGB and palette images.
  test::PngRecipe greyKey;
  greyKey.width = 37, greyKey.height = 21, greyKey.colourType = 0, greyKey.transparentColour = {{7, 0, 0}};
  test::PngRecipe paletteAlpha;
  paletteAlpha.width = 37, paletteAlpha.height = 21, paletteAlpha.colourType = 3;
  paletteAlpha.palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  // Only entries 0 and 1 get an alpha value. PNG counts the remaining entries as opaque, and the
  // picture still gains its extra channel.
  paletteAlpha.paletteAlpha = {255, 128};
  // Samples of this recipe are palette indices, so they stay within its four entries: x = 5, y = 2
  // gives 7 % 4 = 3.
  const auto index = [](int x, int y, int) { return static_cast<uint16_t>((x + y) % 4); };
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    c.write(path);
    for (CarrierFormat format : {CarrierFormat::Default, CarrierFormat::Sealed}) {
      const int32_t capacity = CreateEngine(path, "", format)->Capacity();
      // Capacity() returns a size or a status through one integer. A negative size is still a
      // valid answer: tiny.png has 7 x 7 = 49 samples, for which the default layout gives -2.
      ASSERT_NE(capacity, StatusLoadFailed);
      const std::optional<int32_t> fromHeaders = CapacityFromHeaders(path, format);
      ASSERT_TRUE(fromHeaders.has_value());
      EXPECT_EQ(*fromHeaders, capacity);
    }
  }
}

TEST(CapacityFromHeaders, NoBoundWithoutAPlainHeader) {
  TempDir dir;
  test::WriteFileBytes(dir.File("text.png"), {'h', 'e', 'l', 'l', 'o'});
  test::WriteFileBytes(dir.File("short.bmp"), {'B', 'M', 0, 0});
  // Each path fails in its own way: no PNG signature, a BMP that ends after four bytes, no file, a
  // folder, and a device without an end, where reading to the end would hang.
  for (const std::string& path : {dir.File("text.png"), dir.File("short.bmp"), dir.File("missing.png"), dir.path(),
                                  std::string("/dev/zero")}) {
    EXPECT_FALSE(CapacityFromHeaders(path, CarrierFormat::Default).has_value()) << path;
  }
}

}  // namespace
}  // namespace lumenkeep

// The capacity known from a header alone must never be below what the engine
// finds by decoding: the command line stops reading a message at it.

#include "engine/capacity_bound.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/impexp.h"
#include "tests/support/image_fixtures.h"

namespace lumenkeep {
namespace {

using testing::PngKind;
using testing::TempDir;

// Writes one small picture per format, then compares the bound read from its header with the
// capacity the engine reports for the same file. At 37 x 21 there are 777 pixels, so one channel
// gives 777 samples and three give 2331; where the header leaves that open, the bound may lie
// above the capacity but not below it.
TEST(CapacityBound, NeverBelowTheDecodedCapacityAndExactWhereTheHeaderSaysAll) {
  TempDir dir;
  const auto photo = testing::PhotoLike();
  const struct {
    const char* name;
    std::function<void(const std::string&)> write;
    bool exact;  // the header alone fixes the channel count
  } cases[] = {
      {"grey.png", [&](const std::string& p) { testing::WritePng(p, 37, 21, PngKind::Grey, 8, photo); }, false},
      {"grey16.png", [&](const std::string& p) { testing::WritePng(p, 37, 21, PngKind::Grey, 16, photo); }, false},
      {"rgb.png", [&](const std::string& p) { testing::WritePng(p, 37, 21, PngKind::Rgb, 8, photo); }, false},
      {"rgba.png", [&](const std::string& p) { testing::WritePng(p, 37, 21, PngKind::Rgba, 8, photo); }, true},
      {"palette.png", [&](const std::string& p) { testing::WritePng(p, 37, 21, PngKind::Palette, 8, photo); }, false},
      {"24.bmp", [&](const std::string& p) { testing::WriteBmp(p, 37, 21, 24, photo); }, true},
      {"32.bmp", [&](const std::string& p) { testing::WriteBmp(p, 37, 21, 32, photo); }, true},
      {"palette.bmp", [&](const std::string& p) { testing::WritePaletteBmp(p, 37, 21, photo); }, true},
      {"tiny.png", [&](const std::string& p) { testing::WritePng(p, 7, 7, PngKind::Grey, 8, photo); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    c.write(path);
    const int32_t capacity = CreateEngine(path, "")->Capacity();
    // A status instead of a real capacity would make the comparisons below meaningless.
    ASSERT_NE(capacity, StatusLoadFailed);
    const std::optional<int32_t> bound = CapacityBoundFromHeader(path);
    // Stops here on an empty optional, as the lines below dereference it.
    ASSERT_TRUE(bound.has_value());
    EXPECT_GE(*bound, capacity);
    if (c.exact) {
      EXPECT_EQ(*bound, capacity);
    }
  }
}

TEST(CapacityBound, NoBoundWithoutAPlainHeader) {
  TempDir dir;
  testing::WriteFileBytes(dir.File("text.png"), {'h', 'e', 'l', 'l', 'o'});
  testing::WriteFileBytes(dir.File("short.bmp"), {'B', 'M', 0, 0});
  // In turn: text under a picture's name, a BMP cut off after four bytes, a file that does not
  // exist, a directory, and a device that never reaches an end. Each must give an empty result, so
  // the last also shows that the function does not read until end of file.
  for (const std::string& path : {dir.File("text.png"), dir.File("short.bmp"), dir.File("missing.png"), dir.path(),
                                  std::string("/dev/zero")}) {
    EXPECT_FALSE(CapacityBoundFromHeader(path).has_value()) << path;
  }
}

}  // namespace
}  // namespace lumenkeep

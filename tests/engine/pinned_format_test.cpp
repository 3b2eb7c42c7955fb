// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The carrier format pinned inside the project: checked-in carriers whose
// samples were worked out without the engine (see tests/support/
// pinned_carriers.h). A change of the format that the engine and a round trip
// would both accept still fails here.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/image/carrier_image.h"
#include "engine/formats/carrier_layout.h"
#include "engine/formats/impexp.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/pinned_carriers.h"
#include "tests/support/png_builder.h"

namespace lumenkeep {
namespace {

using test::PinnedCarrier;
using test::ReadFileBytes;
using test::TempDir;

std::string PinnedPath(const PinnedCarrier& carrier) { return std::string(LUMENKEEP_PINNED_DIR "/") + carrier.file; }

// The file's values at full precision, planar.
std::vector<uint16_t> ValuesOf(const PinnedCarrier& carrier, const std::string& path) {
  if (!carrier.bmp) return test::ReadPngFull(path).samples;
  CarrierImage image;
  if (!image.Load(path)) return {};
  return std::vector<uint16_t>(image.Samples(), image.Samples() + image.SampleCount());
}

std::vector<uint8_t> LowBytes(const std::vector<uint16_t>& values) {
  std::vector<uint8_t> low;
  for (uint16_t v : values) low.push_back(static_cast<uint8_t>(v));
  return low;
}

class Pinned : public ::testing::TestWithParam<PinnedCarrier> {};

TEST_P(Pinned, TheCheckedInFileIsTheReferenceCarrier) {
  const PinnedCarrier& c = GetParam();
  const std::string path = PinnedPath(c);
  if (c.bmp) {
    // Uncompressed: the reference encodes to these very bytes.
    EXPECT_EQ(ReadFileBytes(path), c.Encode(c.Carrier()));
  } else {
    EXPECT_EQ(test::ReadPngFull(path).samples, c.Carrier());
  }
}

TEST_P(Pinned, TheEngineReadsTheMessage) {
  const PinnedCarrier& c = GetParam();
  const std::string path = PinnedPath(c);
  CarrierImage image;
  ASSERT_TRUE(image.Load(path));
  EXPECT_EQ(std::vector<uint8_t>(image.Samples(), image.Samples() + image.SampleCount()), LowBytes(c.Carrier()));

  auto engine = CreateEngine(path, c.password);
  EXPECT_EQ(engine->Capacity(), CapacityForSamples(uint64_t(c.width) * uint64_t(c.height) * uint64_t(c.Channels())));
  ASSERT_EQ(engine->Extract(), StatusOk);
  EXPECT_EQ(engine->Message(), c.message);
  EXPECT_EQ(CreateEngine(path, c.password + "x")->Extract(), StatusBadPassword);
}

TEST_P(Pinned, TheEngineWritesTheSameCarrier) {
  const PinnedCarrier& c = GetParam();
  TempDir dir;
  // Into the untouched picture: the same samples as the reference.
  const std::string cover = dir.File(std::string("cover-") + c.file);
  test::WriteFileBytes(cover, c.Encode(c.Cover()));
  ASSERT_EQ(CreateEngine(cover, c.password)->Embed(c.message), StatusOk);
  EXPECT_EQ(ValuesOf(c, cover), c.Carrier());
  if (c.bmp) {
    EXPECT_EQ(ReadFileBytes(cover), ReadFileBytes(PinnedPath(c)));
  }

  // Into the pinned carrier itself: nothing changes.
  const std::string copy = dir.File(c.file);
  test::WriteFileBytes(copy, ReadFileBytes(PinnedPath(c)));
  ASSERT_EQ(CreateEngine(copy, c.password)->Embed(c.message), StatusOk);
  EXPECT_EQ(ValuesOf(c, copy), c.Carrier());
  if (c.bmp) {
    EXPECT_EQ(ReadFileBytes(copy), ReadFileBytes(PinnedPath(c)));
  }
}

INSTANTIATE_TEST_SUITE_P(Carriers, Pinned, ::testing::ValuesIn(test::PinnedCarriers()), [](const auto& info) {
  std::string name = info.param.file;
  for (char& ch : name) {
    if (ch == '.') ch = '_';
  }
  return name;
});

}  // namespace
}  // namespace lumenkeep

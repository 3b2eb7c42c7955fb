// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The default carrier format is a file format that other builds read: what
// hiding writes must never change. These figures were taken from the build
// before any second format existed; a change here breaks every carrier made
// since.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "crypto/sha256.h"
#include "engine/image/carrier_image.h"
#include "engine/formats/impexp.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/hex.h"

namespace lumenkeep {
namespace {

using test::PhotoLike;
using test::PngKind;
using test::TempDir;

// SHA-256 of every sample of the image file as the engine loads it. Samples,
// not file bytes: the format lives in the samples, and how an encoder packs
// them is its own business.
std::string SampleDigest(const std::string& path) {
  CarrierImage image;
  if (!image.Load(path)) return "not loadable";
  return Sha256Hex(image.Samples(), image.SampleCount());
}

// Hidden bytes 0..count-1, read one bit per sample in order.
std::string HiddenStream(const std::string& path, std::size_t count) {
  CarrierImage image;
  if (!image.Load(path)) return "not loadable";
  std::vector<uint8_t> bytes(count);
  for (std::size_t k = 0; k < count; ++k) {
    for (unsigned bit = 0; bit < 8; ++bit) {
      bytes[k] = static_cast<uint8_t>(bytes[k] | ((image.Samples()[8 * k + bit] & 1u) << bit));
    }
  }
  return Hex(bytes.data(), bytes.size());
}

TEST(DefaultFormatPin, HidingWritesExactlyTheSamplesItAlwaysWrote) {
  TempDir dir;
  const struct {
    const char* name;
    bool png;
    std::string message;
    const char* password;
    const char* stream;  // marker, length, ciphertext
    const char* digest;
  } cases[] = {
      {"c.png", true, "pinned message", "pin password",
       "dead0e000000" "d650e4b18ea330896ba859f3f9031668",
       "1307a1ff7b245ed2498218d93cbab88448e162aff6e29ac3bd4b4b97d0b4b2bc"},
      {"c.bmp", false, std::string("two blocks\x00\xde\xad of text", 21), "",
       "dead15000000" "956b3641bf4105d665a762bf619468280ed0c5a6366616c22b176080f9215b4b",
       "d1c0efdead5af4acc1d7e82aa5135dbd2b8828394725756ced4425f122485453"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.File(c.name);
    if (c.png) {
      test::WritePng(path, 37, 23, PngKind::Rgb, 8, PhotoLike(7));
    } else {
      test::WriteBmp(path, 37, 23, 24, PhotoLike(7));
    }
    ASSERT_EQ(CreateEngine(path, c.password)->Embed(c.message), StatusOk) << c.name;
    const std::size_t streamBytes = 6 + (c.message.size() + 2 + 15) / 16 * 16;
    EXPECT_EQ(HiddenStream(path, streamBytes), c.stream) << c.name;
    EXPECT_EQ(SampleDigest(path), c.digest) << c.name;
  }
}

}  // namespace
}  // namespace lumenkeep

// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target: arbitrary bytes presented as an image file. Whatever loads
// must export to the other format (PNG to BMP, BMP to PNG) and load again
// as the same picture: after samples all over it change by one, the other
// format's file holds exactly those samples, a grey picture's in each of a
// BMP's three channels, alpha dropped by a BMP.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/files/file_replace.h"
#include "engine/image/carrier_image.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = lumenkeep::fuzzing::ScratchFolder() + "/input";
  lumenkeep::fuzzing::WriteInputFile(input, data, size);

  lumenkeep::CarrierImage image;
  if (!image.Load(input)) return 0;
  const bool toBmp = image.Format() == lumenkeep::ImageFormat::Png;
  const lumenkeep::ImageFormat other = toBmp ? lumenkeep::ImageFormat::Bmp : lumenkeep::ImageFormat::Png;
  const std::string output = lumenkeep::fuzzing::ScratchFolder() + (toBmp ? "/output.bmp" : "/output.png");
  if (!image.PrepareFor(other)) std::abort();

  uint8_t* samples = image.Samples();
  const uint64_t count = image.SampleCount();
  lumenkeep::fuzzing::NudgeSamples(samples, count, data, size);

  if (!lumenkeep::ReplaceFile(output, [&](std::FILE* out) { return image.WriteTo(out, other); })) std::abort();
  lumenkeep::CarrierImage reloaded;
  if (!reloaded.Load(output)) std::abort();
  if (reloaded.Format() != other || reloaded.PlaneSize() != image.PlaneSize()) std::abort();
  const int channels = toBmp ? 3 : image.Channels();
  if (reloaded.Channels() != channels) std::abort();
  const uint64_t plane = image.PlaneSize();
  for (int c = 0; c < channels; ++c) {
    const uint8_t* wrote = samples + plane * static_cast<uint64_t>(image.Channels() < 3 ? 0 : c);
    if (plane > 0 && std::memcmp(reloaded.Samples() + plane * static_cast<uint64_t>(c), wrote, plane) != 0) {
      std::abort();
    }
  }
  return 0;
}

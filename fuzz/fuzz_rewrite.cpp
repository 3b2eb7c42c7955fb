// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target: arbitrary bytes presented as an image file. Whatever loads
// must be written back faithfully: the headers alone (all the capacity
// reads) agree with the load on size and channels, and after samples all over the picture change by
// one, saving in the file's own format and loading again gives exactly the
// changed samples (16-bit high bytes, metadata and headers come from the
// original file while writing).

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/image/carrier_image.h"
#include "engine/files/file_replace.h"
#include "fuzz/fuzz_input.h"

#ifndef FUZZ_EXTENSION
#define FUZZ_EXTENSION ""
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = lumenkeep::fuzzing::ScratchFolder() + "/input" FUZZ_EXTENSION;
  const std::string output = lumenkeep::fuzzing::ScratchFolder() + "/output" FUZZ_EXTENSION;
  lumenkeep::fuzzing::WriteInputFile(input, data, size);

  lumenkeep::CarrierImage inspected;
  lumenkeep::CarrierImage image;
  const bool checked = inspected.ReadHeaders(input);
  const bool loaded = image.Load(input);
  // Headers that do not read make a file that does not load, for the same
  // reason; damaged pixels are found by loading alone.
  if (loaded && !checked) std::abort();
  if (!checked && image.LoadProblem() != inspected.LoadProblem()) std::abort();
  if (!loaded) {
    if (image.LoadProblem().empty()) std::abort();
    return 0;
  }
  if (inspected.SampleCount() != image.SampleCount() || inspected.Channels() != image.Channels()) std::abort();

  uint8_t* samples = image.Samples();
  const uint64_t count = image.SampleCount();
  lumenkeep::fuzzing::NudgeSamples(samples, count, data, size);
  const std::vector<uint8_t> expected(samples, samples + count);

  if (!lumenkeep::ReplaceFile(output, [&](std::FILE* out) { return image.WriteTo(out, image.Format()); })) {
    std::abort();
  }
  lumenkeep::CarrierImage reloaded;
  if (!reloaded.Load(output)) std::abort();
  if (reloaded.SampleCount() != count || reloaded.Channels() != image.Channels()) std::abort();
  if (count > 0 && std::memcmp(reloaded.Samples(), expected.data(), count) != 0) std::abort();
  return 0;
}

// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target: arbitrary bytes presented to the engine as an image file.
// The file's name ends in FUZZ_EXTENSION (".bmp", ".png" or nothing), so the
// harness covers every way the engine picks a reader. Capacity and Extract
// must return a status, never crash, hang or allocate without bound; the
// capacity, read from the headers alone, must be that of the decoded picture
// whenever the file loads.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/formats/carrier_layout.h"
#include "engine/formats/magic.h"
#include "engine/image/carrier_image.h"
#include "fuzz/fuzz_input.h"

#ifndef FUZZ_EXTENSION
#define FUZZ_EXTENSION ""
#endif

namespace {

std::string ScratchPath() { return lumenkeep::fuzzing::ScratchFolder() + "/input" FUZZ_EXTENSION; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = ScratchPath();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  // One engine for the whole run: its key never changes, and every operation
  // loads the file anew anyway. Images without the marker are tried as
  // sealed; a cheap key derivation keeps that from dominating each run.
  static const std::unique_ptr<lumenkeep::ImpExp> engine = std::make_unique<lumenkeep::Magic>(
      path, "fuzz", lumenkeep::CarrierFormat::Default,
      lumenkeep::SealedSettings{{1, {1, 8192}}, lumenkeep::RandomBytes});
  const int32_t capacity = engine->Capacity();
  const lumenkeep::StatusCode status = engine->Extract();
  if (capacity == lumenkeep::StatusLoadFailed && status != lumenkeep::StatusLoadFailed) std::abort();
  if (capacity != lumenkeep::StatusLoadFailed && capacity < -2) std::abort();
  if (status == lumenkeep::StatusOk && engine->Message().size() > static_cast<size_t>(capacity)) std::abort();
  lumenkeep::CarrierImage image;
  if (image.Load(path) && capacity != lumenkeep::CapacityForSamples(image.SampleCount())) std::abort();
  return 0;
}

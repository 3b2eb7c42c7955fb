// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target: a small image, a message and a password, all taken from the
// input. Embed followed by Extract must always give the message back; a
// message that does not fit must be refused and leave the file untouched.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/formats/impexp.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/image_fixtures.h"

using lumenkeep::test::PngKind;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumenkeep::fuzzing::InputReader in(data, size);
  const std::string& folder = lumenkeep::fuzzing::ScratchFolder();
  const int kind = in.Byte() % 7;
  const int width = 1 + in.Byte() % 48;
  const int height = 1 + in.Byte() % 48;
  const uint8_t seed = in.Byte();
  const std::string password = in.Bytes(in.Byte() % 40);
  const std::string message = in.Rest();

  auto sample = [seed](int x, int y, int c) { return static_cast<uint16_t>((x * 31 + y * 17 + c * 7 + seed) * 2654435761u >> 7); };
  std::string path;
  switch (kind) {
    case 0: path = folder + "/c.png"; lumenkeep::test::WritePng(path, width, height, PngKind::Grey, 8, sample); break;
    case 1: path = folder + "/c.png"; lumenkeep::test::WritePng(path, width, height, PngKind::GreyAlpha, 8, sample); break;
    case 2: path = folder + "/c.png"; lumenkeep::test::WritePng(path, width, height, PngKind::Rgb, 8, sample); break;
    case 3: path = folder + "/c.png"; lumenkeep::test::WritePng(path, width, height, PngKind::Rgba, 16, sample); break;
    case 4: path = folder + "/c.bmp"; lumenkeep::test::WriteBmp(path, width, height, 24, sample); break;
    case 5: path = folder + "/c.bmp"; lumenkeep::test::WriteBmp(path, width, height, 32, sample); break;
    default: path = folder + "/c.bmp"; lumenkeep::test::WritePaletteBmp(path, width, height, sample); break;
  }

  // One engine per input: building one runs the cipher's self-checks, which
  // dominate the cost of a run.
  auto engine = lumenkeep::CreateEngine(path, password);
  const int32_t capacity = engine->Capacity();
  const std::vector<uint8_t> before = lumenkeep::test::ReadFileBytes(path);
  const lumenkeep::StatusCode embedded = engine->Embed(message);
  const bool fits = capacity >= 0 && message.size() <= static_cast<size_t>(capacity);
  if (!fits) {
    if (embedded != lumenkeep::StatusTooLong) std::abort();
    if (lumenkeep::test::ReadFileBytes(path) != before) std::abort();
    return 0;
  }
  if (embedded != lumenkeep::StatusOk) std::abort();
  if (engine->Extract() != lumenkeep::StatusOk) std::abort();
  if (engine->Message() != message) std::abort();
  return 0;
}

// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Reading a PNG through libpng, row by row, into the working image. libpng
// never prints: its warnings are dropped and its errors become a false
// result with a reason for the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/image/png_chunks.h"
#include "engine/image/sample_planes.h"

namespace lumenkeep {

class InputFile;

// Reads one PNG file. Rows come in the order they are stored: top to
// bottom, or pass by pass for an interlaced file.
class PngReader {
 public:
  explicit PngReader(InputFile& file);
  ~PngReader();
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  // Reads up to the pixel data. Rows then come as the working image sees
  // pixels: a palette as red, green, blue; grey below 8 bits as 8 bits; a
  // transparent colour (tRNS) as an alpha channel; 16-bit samples stay
  // 16-bit.
  [[nodiscard]]
  bool Start();
  const PngHeader& Header() const;
  // Channels of the working image: 1 grey, 2 grey and alpha, 3 red, green,
  // blue, 4 with alpha.
  int Channels() const;

  // Decodes rows into `planes` (made for this file's size and channels;
  // each sample the low byte of a 16-bit value), as far as they keep
  // samples. With `wholeFile`, every row and the rest of the file are read
  // and checked; without, reading stops after the last row that holds a
  // kept sample.
  [[nodiscard]]
  bool ReadImage(const SamplePlanes& planes, bool wholeFile);
  // The next stored row, as Start said; RowBytes() is the largest.
  [[nodiscard]]
  bool ReadRow(uint8_t* row);
  std::size_t RowBytes() const;

  // Why the last step failed, in words for the user.
  const std::string& Problem() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lumenkeep

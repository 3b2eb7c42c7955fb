// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What a BMP file's headers say about its pixels: size, row order, pixel
// format, colour table and where the rows are. Read and checked against the
// file's size before anything is allocated for the picture.
#pragma once

#include <cstdint>

namespace lumenkeep {

class InputFile;

// Compression values of the info header that the decoder reads.
constexpr uint32_t kBmpRgb = 0;
constexpr uint32_t kBmpBitfields = 3;
constexpr uint32_t kBmpAlphaBitfields = 6;

// Which family the info header belongs to. Windows' headers are 40, 52,
// 56, 108 or 124 bytes; OS/2 1.x's is 12 bytes (16-bit width and height,
// three-byte colour table entries); OS/2 2.x's is 64 bytes or a prefix of
// them from 16 bytes on, its first 40 bytes laid out as Windows' are.
enum class BmpHeaderKind { Windows, Os2Core, Os2 };

struct BmpLayout {
  BmpHeaderKind kind = BmpHeaderKind::Windows;
  uint32_t headerSize = 0;  // of the info header
  uint32_t width = 0;
  uint32_t height = 0;
  bool topDown = false;     // rows stored from the top (negative height)
  int bitsPerPixel = 0;     // 1, 4, 8, 16, 24 or 32
  uint32_t compression = kBmpRgb;
  // Red, green and blue masks of a 16- or 32-bit pixel; the format's own
  // (5-5-5, 8-8-8) when the file gives none.
  uint32_t masks[3] = {0, 0, 0};
  uint64_t paletteOffset = 0;
  uint32_t paletteEntries = 0;  // present in the file; indices beyond are black
  int paletteEntryBytes = 4;    // blue, green, red and (not for OS/2 1.x) a fourth
  uint64_t dataOffset = 0;      // first byte of the first stored row
  uint64_t stride = 0;          // bytes per stored row, padding included

  uint64_t DataSize() const { return stride * height; }
  // Offset of the first byte after the pixel rows.
  uint64_t DataEnd() const { return dataOffset + DataSize(); }

  // When red, green and blue each fill a whole byte of their own in a 24- or
  // 32-bit pixel, sets the byte index of each within the pixel and returns
  // true: such a file can be rewritten by changing those bytes alone.
  bool WholeByteChannels(int byteOfChannel[3]) const;
};

// Reads the file and info headers (and the masks that may follow them).
// Returns nullptr when the decoder can read every pixel the header promises,
// else why not, in words for the user ("file is truncated").
[[nodiscard]]
const char* ReadBmpLayout(InputFile& file, BmpLayout* layout);

}  // namespace lumenkeep

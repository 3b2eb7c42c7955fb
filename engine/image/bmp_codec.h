// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Decoding BMP pixel rows into the working image, and writing the working
// image back as a BMP that keeps what the user's file had.
#pragma once

#include "engine/image/bmp_layout.h"
#include "engine/image/sample_planes.h"

namespace lumenkeep {

class InputFile;
class OutputBuffer;

// Fills the three planes (red, green, blue; top row first) of `planes` from
// the rows `layout` describes. False when the file cannot be read.
[[nodiscard]]
bool DecodeBmp(InputFile& file, const BmpLayout& layout, const SamplePlanes& planes);

// Writes the working image back in the pixel format of `source`, from which
// everything else comes:
// - 24-bit files, and 32-bit files whose red, green and blue are whole
//   bytes, are copied with only those bytes rewritten: headers, colour
//   profile, fourth bytes and any trailing data stay byte for byte.
// - Other files (colour tables, 16-bit and other 32-bit masks cannot hold 8
//   bits per sample) become 24-bit files with the same info header, row
//   order, resolution and colour profile.
[[nodiscard]]
bool WriteBmpLike(InputFile& source, const BmpLayout& layout, const SamplePlanes& planes, OutputBuffer& out);

// Writes a plain bottom-up 24-bit BMP: red, green and blue, or a grey
// picture's one channel in all three; alpha is dropped.
[[nodiscard]]
bool WritePlainBmp(const SamplePlanes& planes, OutputBuffer& out);

}  // namespace lumenkeep

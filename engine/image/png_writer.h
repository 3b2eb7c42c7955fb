// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Writing the working image as a PNG through libpng, keeping what the
// user's file had: bit depth, colour type, interlacing and the chunks that
// stay true. libpng never prints.
#pragma once

#include "engine/image/sample_planes.h"

namespace lumenkeep {

class InputFile;
class OutputBuffer;

// Writes the working image in the storage of the PNG `source` (the file it
// was loaded from): 16-bit samples stay 16-bit with their high bytes read
// again from `source`; other depths become 8 bits; the colour type follows
// the working image's channels; interlacing stays; of the other chunks, all
// that stay true are carried over.
[[nodiscard]]
bool WritePngLike(InputFile& source, const SamplePlanes& planes, OutputBuffer& out);

// Writes the working image as an 8-bit PNG with no other chunks.
[[nodiscard]]
bool WritePlainPng(const SamplePlanes& planes, OutputBuffer& out);

}  // namespace lumenkeep

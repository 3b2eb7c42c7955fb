// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Images as independent decoders see them: ImageMagick, PIL and the CImg
// library's own readers. Tests compare the engine's samples with these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumenkeep::test {

// Planar samples, channel by channel, rows from the top; empty when the
// decoder failed.
struct ReferenceImage {
  int width = 0, height = 0, channels = 0;
  std::vector<uint16_t> samples;
};

// ImageMagick (/usr/bin/convert) at `depth` bits per sample (8 or 16), as
// `channels` channels: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA.
ReferenceImage DecodeWithImageMagick(const std::string& path, int channels, int depth = 8);

// PIL (Debian's /usr/bin/python3) in 8 bits per sample.
ReferenceImage DecodeWithPil(const std::string& path, int channels);

// The CImg library's own BMP or PNG reader (8-bit samples; a 16-bit PNG gives
// the low byte of each sample).
ReferenceImage DecodeWithCimg(const std::string& path);

}  // namespace lumenkeep::test

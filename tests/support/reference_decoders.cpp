// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/support/reference_decoders.h"

#include "tests/support/child_process.h"

namespace lumenkeep::test {
namespace {

// Interleaved bytes (`bytesPerSample` each, big-endian) of `stored` channels
// to planar samples, keeping the channels in `pick`.
ReferenceImage Planar(const std::string& bytes, int width, int height, int stored, int bytesPerSample,
                      const std::vector<int>& pick) {
  ReferenceImage image;
  const std::size_t plane = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (width <= 0 || height <= 0 || bytes.size() != plane * static_cast<std::size_t>(stored * bytesPerSample)) {
    return image;
  }
  image.width = width;
  image.height = height;
  image.channels = static_cast<int>(pick.size());
  image.samples.resize(plane * pick.size());
  for (std::size_t i = 0; i < plane; ++i) {
    for (std::size_t c = 0; c < pick.size(); ++c) {
      const std::size_t at = (i * static_cast<std::size_t>(stored) + static_cast<std::size_t>(pick[c])) *
                             static_cast<std::size_t>(bytesPerSample);
      uint16_t v = static_cast<uint8_t>(bytes[at]);
      if (bytesPerSample == 2) v = static_cast<uint16_t>(v << 8 | static_cast<uint8_t>(bytes[at + 1]));
      image.samples[c * plane + i] = v;
    }
  }
  return image;
}

bool ReadSize(const std::string& text, int* width, int* height) {
  return std::sscanf(text.c_str(), "%d %d", width, height) == 2;
}

}  // namespace

ReferenceImage DecodeWithImageMagick(const std::string& path, int channels, int depth) {
  int width = 0, height = 0;
  const CommandResult size = RunCommand({"/usr/bin/identify", "-format", "%w %h", path + "[0]"});
  if (size.exitCode != 0 || !ReadSize(size.out, &width, &height)) return {};
  const bool alpha = channels == 2 || channels == 4;
  const std::string map = channels == 1 ? "gray" : alpha ? "rgba" : "rgb";
  // -endian MSB: 16-bit samples come most significant byte first.
  const CommandResult r = RunCommand({"/usr/bin/convert", path + "[0]", "-endian", "MSB", "-depth",
                                      std::to_string(depth), map + ":-"});
  if (r.exitCode != 0) return {};
  const int stored = channels == 1 ? 1 : alpha ? 4 : 3;
  std::vector<int> pick = {0, 1, 2, 3};
  pick.resize(static_cast<std::size_t>(channels));
  if (channels == 2) pick = {0, 3};
  return Planar(r.out, width, height, stored, depth / 8, pick);
}

ReferenceImage DecodeWithPil(const std::string& path, int channels) {
  static const char* const kModes[] = {"", "L", "LA", "RGB", "RGBA"};
  const std::string script =
      "import sys\n"
      "from PIL import Image\n"
      "im = Image.open(sys.argv[1])\n"
      "if im.mode == 'P' and 'transparency' in im.info: im = im.convert('RGBA')\n"
      "im = im.convert(sys.argv[2])\n"
      "sys.stderr.write('%d %d' % im.size)\n"
      "sys.stdout.buffer.write(im.tobytes())\n";
  const CommandResult r = RunCommand({"/usr/bin/python3", "-c", script, path, kModes[channels]});
  int width = 0, height = 0;
  if (r.exitCode != 0 || !ReadSize(r.err, &width, &height)) return {};
  std::vector<int> pick;
  for (int c = 0; c < channels; ++c) pick.push_back(c);
  return Planar(r.out, width, height, channels, 1, pick);
}

}  // namespace lumenkeep::test

// Recognising carrier files before any decoder sees them: which format a file
// is, and whether its header is plausible for its size. Decoders are only
// handed files that pass, so a lying header cannot make them allocate or read
// far beyond what the file holds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace lumenkeep {

enum class ImageFormat { Bmp, Png };

// Images above this many pixels are refused outright.
constexpr uint64_t kMaxPixels = uint64_t{1} << 28;

// The format named by a file name's extension (case-insensitive), if any.
std::optional<ImageFormat> FormatFromExtension(const std::string& path);

// Reads the header of the open regular file `file` of `size` bytes and returns
// its format when it is a BMP or PNG whose header is consistent with the file:
// supported pixel format, sane dimensions, pixel data present. Otherwise sets
// `problem` to why not, in words for the user ("file is truncated"). Leaves
// the file position unspecified.
std::optional<ImageFormat> ProbeImageFile(std::FILE* file, uint64_t size, std::string* problem);

}  // namespace lumenkeep

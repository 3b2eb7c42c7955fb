#include "engine/image_format.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace lumenkeep {
namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Deflate cannot expand data by more than about 1032:1; anything claiming more
// pixel data than that from its compressed size is lying.
constexpr uint64_t kDeflateMaxRatio = 1032;

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

bool ReadAt(std::FILE* file, uint64_t offset, uint8_t* out, std::size_t n) {
  if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
  if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  return std::fread(out, 1, n, file) == n;
}

constexpr char kTruncated[] = "file is truncated";
constexpr char kTooLarge[] = "image is too large";
constexpr char kDamagedPng[] = "PNG file is damaged";
constexpr char kNotAnImage[] = "not a BMP or PNG file";

// The BMP decoder reads a 40-byte info header and uncompressed pixel rows.
// Returns why the file cannot be read, or nullptr when it can.
const char* BmpProblem(std::FILE* file, uint64_t size) {
  uint8_t h[54];
  if (size < sizeof h || !ReadAt(file, 0, h, sizeof h)) return kTruncated;
  const uint32_t offset = Le32(h + 0x0A);
  const uint32_t headerSize = Le32(h + 0x0E);
  const int32_t width = static_cast<int32_t>(Le32(h + 0x12));
  const int32_t height = static_cast<int32_t>(Le32(h + 0x16));
  const uint16_t bitsPerPixel = Le16(h + 0x1C);
  const uint32_t compression = Le32(h + 0x1E);
  uint32_t colours = Le32(h + 0x2E);

  if (headerSize < 40) return "BMP header is not supported";
  if (headerSize > size) return kTruncated;
  if (width <= 0 || height == 0 || height == INT32_MIN) return "BMP has no valid size";
  switch (bitsPerPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return "BMP bit depth is not supported";
  }
  // 0: plain rows; 3: plain rows with channel masks. Run-length data is not read.
  if (compression == 1 || compression == 2) return "compressed BMP is not supported";
  if (compression != 0 && compression != 3) return "BMP compression is not supported";
  if (bitsPerPixel < 16) {
    if (colours == 0) colours = 1u << bitsPerPixel;
    if (colours > 256) return "BMP colour table is damaged";
  } else {
    colours = 0;
  }

  const uint64_t rows = static_cast<uint64_t>(height < 0 ? -int64_t{height} : int64_t{height});
  const uint64_t columns = static_cast<uint64_t>(width);
  if (columns * rows > kMaxPixels) return kTooLarge;
  const uint64_t rowBytes = (columns * bitsPerPixel + 7) / 8;
  const uint64_t stride = (rowBytes + 3) / 4 * 4;
  const uint64_t dataStart =
      std::max<uint64_t>(offset, uint64_t{14} + headerSize + uint64_t{4} * colours);
  if (dataStart + stride * rows > size) return kTruncated;
  return nullptr;
}

int PngChannels(uint8_t colourType) {
  switch (colourType) {
    case 0: return 1;  // grey
    case 2: return 3;  // RGB
    case 3: return 1;  // palette index
    case 4: return 2;  // grey + alpha
    case 6: return 4;  // RGBA
    default: return 0;
  }
}

// Whether the chunk at `at` (length `length`) carries the CRC of its type and
// data. Damaged files are refused here, before the decoder allocates its
// buffers: the decoder's error path does not give them back.
bool ChunkCrcMatches(std::FILE* file, uint64_t at, uint64_t length) {
  if (fseeko(file, static_cast<off_t>(at + 4), SEEK_SET) != 0) return false;
  uLong crc = crc32(0L, Z_NULL, 0);
  uint8_t buffer[1 << 16];
  uint64_t left = 4 + length;  // type and data
  while (left > 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(left, sizeof buffer));
    if (std::fread(buffer, 1, n, file) != n) return false;
    crc = crc32(crc, buffer, static_cast<uInt>(n));
    left -= n;
  }
  uint8_t stored[4];
  return std::fread(stored, 1, 4, file) == 4 && Be32(stored) == static_cast<uint32_t>(crc);
}

// Walks the chunk list: IHDR first, every chunk inside the file and intact,
// an IEND at the end, and no more pixel data claimed than the IDAT chunks can
// inflate to. Returns why the file cannot be read, or nullptr when it can.
const char* PngProblem(std::FILE* file, uint64_t size) {
  uint64_t at = sizeof kPngSignature;
  uint8_t head[8];
  uint8_t ihdr[13];
  if (!ReadAt(file, at, head, 8)) return kTruncated;
  if (Be32(head) != 13 || std::memcmp(head + 4, "IHDR", 4) != 0) return kDamagedPng;
  if (!ReadAt(file, at + 8, ihdr, sizeof ihdr)) return kTruncated;
  const uint32_t width = Be32(ihdr);
  const uint32_t height = Be32(ihdr + 4);
  const uint8_t bitDepth = ihdr[8];
  const int channels = PngChannels(ihdr[9]);
  if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return kDamagedPng;
  if (uint64_t{width} * height > kMaxPixels) return kTooLarge;
  if (channels == 0 || (bitDepth != 1 && bitDepth != 2 && bitDepth != 4 && bitDepth != 8 && bitDepth != 16)) {
    return kDamagedPng;
  }

  uint64_t compressed = 0;
  bool sawEnd = false;
  while (!sawEnd) {
    if (!ReadAt(file, at, head, 8)) return kTruncated;
    const uint64_t length = Be32(head);
    if (length > 0x7FFFFFFFu) return kDamagedPng;
    if (at + 12 + length > size) return kTruncated;
    if (!ChunkCrcMatches(file, at, length)) return kDamagedPng;
    if (std::memcmp(head + 4, "IDAT", 4) == 0) compressed += length;
    if (std::memcmp(head + 4, "IEND", 4) == 0) sawEnd = true;
    at += 12 + length;
  }
  if (compressed == 0) return kDamagedPng;

  const uint64_t rowBytes = (uint64_t{width} * channels * bitDepth + 7) / 8;
  const uint64_t pixelBytes = rowBytes * height;
  if (pixelBytes > kDeflateMaxRatio * compressed + 1024) return kDamagedPng;
  return nullptr;
}

}  // namespace

std::optional<ImageFormat> FormatFromExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
  std::string extension = path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == "bmp") return ImageFormat::Bmp;
  if (extension == "png") return ImageFormat::Png;
  return std::nullopt;
}

std::optional<ImageFormat> ProbeImageFile(std::FILE* file, uint64_t size, std::string* problem) {
  uint8_t signature[8];
  if (size < sizeof signature || !ReadAt(file, 0, signature, sizeof signature)) {
    *problem = kNotAnImage;
    return std::nullopt;
  }
  std::optional<ImageFormat> format;
  const char* why = kNotAnImage;
  if (std::memcmp(signature, kPngSignature, sizeof kPngSignature) == 0) {
    format = ImageFormat::Png;
    why = PngProblem(file, size);
  } else if (signature[0] == 'B' && signature[1] == 'M') {
    format = ImageFormat::Bmp;
    why = BmpProblem(file, size);
  }
  if (why != nullptr) {
    *problem = why;
    return std::nullopt;
  }
  return format;
}

}  // namespace lumenkeep

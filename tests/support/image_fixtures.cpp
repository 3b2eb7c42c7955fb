// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/support/image_fixtures.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace lumenkeep::test {

// Generates test pictures from a sample function and stores them as BMP or PNG files. The BMP
// writers build the whole file in memory, header first and then padded rows from the bottom up,
// and hand it to WriteFileBytes; the PNG writer fills a pixel buffer from the top down and lets
// libpng encode it into an open file. As the writers ask for samples in different orders, a sample
// function should depend only on x, y, c and what it captured, as the one made here does. Failures
// to open or encode a file being written surface as std::runtime_error.
SampleFunction PhotoLike(uint32_t seed) {
  return [seed](int x, int y, int c) -> uint16_t {
    // Unsigned arithmetic wraps by definition, so the hash is the same on every platform for the
    // same seed and position.
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                 static_cast<uint32_t>(c) * 83492791u ^ seed * 2654435761u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The gradient gives 0 to 199 and the noise 0 to 55, so the sum is at most 254 and survives
    // the cast to a byte in the 8-bit writers.
    const int base = (x * 3 + y * 2 + c * 50) % 200;
    return static_cast<uint16_t>(base + static_cast<int>(h % 56));
  };
}

// Only the low 16 bits are kept: 0x1234 is appended as 34 12, and higher bits are dropped by the
// casts.
void PutLe16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void PutLe32(std::vector<uint8_t>& v, uint32_t x) {
  PutLe16(v, x & 0xFFFF);
  PutLe16(v, x >> 16);
}
// PNG stores its lengths, sizes and checksums most significant byte first, so 0x01020304 is
// appended as 01 02 03 04.
void PutBe32(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

namespace {

// Gives the 14-byte file header and the 40-byte info header; the caller must append exactly
// paletteEntries entries of 4 bytes and then dataSize bytes of rows, or the offsets written here
// no longer match the file.
std::vector<uint8_t> BmpHeader(int width, int height, int bitsPerPixel, uint32_t paletteEntries,
                               uint32_t dataSize) {
  std::vector<uint8_t> h;
  // Pixel data starts after both headers and the palette: at 54 without a palette, at 54 + 4 * 256
  // = 1078 with a full one.
  const uint32_t offset = 54 + 4 * paletteEntries;
  h.push_back('B');
  h.push_back('M');
  PutLe32(h, offset + dataSize);
  PutLe32(h, 0);
  PutLe32(h, offset);
  PutLe32(h, 40);
  PutLe32(h, static_cast<uint32_t>(width));
  // A positive height tells readers that the rows run bottom-up, which is why both BMP writers
  // loop from the last row to row 0.
  PutLe32(h, static_cast<uint32_t>(height));
  PutLe16(h, 1);
  PutLe16(h, static_cast<uint32_t>(bitsPerPixel));
  PutLe32(h, 0);
  PutLe32(h, dataSize);
  PutLe32(h, 2835);
  PutLe32(h, 2835);
  PutLe32(h, paletteEntries);
  PutLe32(h, 0);
  return h;
}

}  // namespace

void WriteBmp(const std::string& path, int width, int height, int bitsPerPixel, const SampleFunction& sample) {
  const int bytesPerPixel = bitsPerPixel / 8;
  // BMP rows are padded to a multiple of 4 bytes: a 24-bit row of width 3 has 9 bytes and takes (9
  // + 3) / 4 * 4 = 12. At 32 bits there is never padding.
  const int stride = (width * bytesPerPixel + 3) / 4 * 4;
  std::vector<uint8_t> file = BmpHeader(width, height, bitsPerPixel, 0, static_cast<uint32_t>(stride * height));
  for (int y = height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(static_cast<std::size_t>(stride), 0);
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &row[static_cast<std::size_t>(x * bytesPerPixel)];
      // BMP stores blue, green, red, so channel 2 goes first.
      p[0] = static_cast<uint8_t>(sample(x, y, 2));
      p[1] = static_cast<uint8_t>(sample(x, y, 1));
      p[2] = static_cast<uint8_t>(sample(x, y, 0));
      if (bytesPerPixel == 4) p[3] = 0x7F;
    }
    file.insert(file.end(), row.begin(), row.end());
  }
  WriteFileBytes(path, file);
}

void WritePaletteBmp(const std::string& path, int width, int height, const SampleFunction& sample) {
  const int stride = (width + 3) / 4 * 4;
  std::vector<uint8_t> file = BmpHeader(width, height, 8, 256, static_cast<uint32_t>(stride * height));
  // Palette entries are blue, green, red and a zero byte. Entry i is grey i, so a stored index
  // equals the grey value a reader gets for it.
  for (int i = 0; i < 256; ++i) {
    file.push_back(static_cast<uint8_t>(i));
    file.push_back(static_cast<uint8_t>(i));
    file.push_back(static_cast<uint8_t>(i));
    file.push_back(0);
  }
  for (int y = height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(static_cast<std::size_t>(stride), 0);
    for (int x = 0; x < width; ++x) row[static_cast<std::size_t>(x)] = static_cast<uint8_t>(sample(x, y, 0));
    file.insert(file.end(), row.begin(), row.end());
  }
  WriteFileBytes(path, file);
}

// Grey and Palette share the default: one value per pixel, for Palette the index itself.
static int PngChannels(PngKind kind) {
  switch (kind) {
    case PngKind::GreyAlpha: return 2;
    case PngKind::Rgb: return 3;
    case PngKind::Rgba: return 4;
    default: return 1;
  }
}

static int PngColourType(PngKind kind) {
  switch (kind) {
    case PngKind::Grey: return PNG_COLOR_TYPE_GRAY;
    case PngKind::GreyAlpha: return PNG_COLOR_TYPE_GRAY_ALPHA;
    case PngKind::Rgb: return PNG_COLOR_TYPE_RGB;
    case PngKind::Rgba: return PNG_COLOR_TYPE_RGB_ALPHA;
    default: return PNG_COLOR_TYPE_PALETTE;
  }
}

// Everything libpng's error jump can reach is prepared before the jump point.
static void EncodePng(std::FILE* f, png_uint_32 width, png_uint_32 height, int colourType, int bitDepth,
                      const std::vector<png_byte>& pixels, std::size_t rowBytes) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng's default error handler jumps back here, and the failure goes on as a C++ exception.
  // The file stays open, since closing it is left to the caller.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng failed");
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, bitDepth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    // A reversed grey ramp: index i shows grey 255 - i.
    for (int i = 0; i < 256; ++i) {
      palette[i].red = palette[i].green = palette[i].blue = static_cast<png_byte>(255 - i);
    }
    // The palette has to be set before png_write_info, which writes the chunks that precede the
    // image data.
    png_set_PLTE(png, info, palette, 256);
  }
  png_write_info(png, info);
  for (png_uint_32 y = 0; y < height; ++y) {
    png_write_row(png, pixels.data() + y * rowBytes);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

// Samples are laid out in memory as libpng takes them: rows from the top, channels interleaved, no
// padding. An Rgb row of width 5 at 16 bits has 5 * 3 * 2 = 30 bytes. For Palette, the samples are
// indices into the reversed ramp of EncodePng, so a sample of 10 shows as grey 245.
void WritePng(const std::string& path, int width, int height, PngKind kind, int bitDepth,
              const SampleFunction& sample) {
  const int channels = PngChannels(kind);
  const int bytesPerSample = bitDepth == 16 ? 2 : 1;
  const std::size_t rowBytes = static_cast<std::size_t>(width * channels * bytesPerSample);
  std::vector<png_byte> pixels(rowBytes * static_cast<std::size_t>(height));
  std::size_t at = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        const uint16_t v = sample(x, y, c);
        // 16-bit samples go high byte first, so 0x1234 becomes 12 34; at one byte per sample only
        // the low byte is stored.
        if (bytesPerSample == 2) pixels[at++] = static_cast<png_byte>(v >> 8);
        pixels[at++] = static_cast<png_byte>(v);
      }
    }
  }
  std::FILE* f = OpenFile(path, "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  try {
    EncodePng(f, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), PngColourType(kind), bitDepth,
              pixels, rowBytes);
  } catch (...) {
    // EncodePng does not close the file when it throws, so it is closed here before the exception
    // travels on.
    std::fclose(f);
    throw;
  }
  std::fclose(f);
}

// A file that cannot be opened gives an empty vector, just as an empty file does; unlike the
// writers, this does not throw.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(OpenFile(path, "rb"), std::fclose);
  std::vector<uint8_t> bytes;
  if (!in) return bytes;
  uint8_t block[1 << 16];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, in.get())) > 0) bytes.insert(bytes.end(), block, block + got);
  return bytes;
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* out = OpenFile(path, "wb");
  if (out == nullptr) throw std::runtime_error("cannot write " + path);
  // An empty vector may have no storage at all, which fwrite must not see.
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // fclose comes first in the condition so that the file is closed even after a short write. Its
  // result counts too, because buffered data may only reach the disk, and fail to, at that point.
  if (std::fclose(out) != 0 || !written) throw std::runtime_error("cannot write " + path);
}

}  // namespace lumenkeep::test

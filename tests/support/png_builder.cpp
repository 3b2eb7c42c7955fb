// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/support/png_builder.h"

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <stdexcept>

#include "base/byte_order.h"
#include "tests/support/image_fixtures.h"

namespace lumenkeep::test {
namespace {

// Builds PNG files from a recipe and takes PNG files apart again, as decoded samples or as raw
// chunks. For building, rows are packed into one buffer, compressed with zlib and framed as chunks
// in the order PNG asks for, without libpng, so that unusual files can be made too. Decoding goes
// through libpng and gives planar samples, while the chunk functions walk the bytes themselves.
// The chunk list that ReadPngChunkList returns can be changed and passed to AssemblePng, which
// frames it anew.
void AddChunk(std::vector<uint8_t>& png, const std::string& type, const std::vector<uint8_t>& data) {
  PutBe32(png, static_cast<uint32_t>(data.size()));
  // Taken after the length field, because a chunk's CRC covers its type and data but not its
  // length. A chunk without data, such as IEND, still takes 12 bytes: length, type and CRC.
  const std::size_t start = png.size();
  png.insert(png.end(), type.begin(), type.begin() + 4);
  png.insert(png.end(), data.begin(), data.end());
  PutBe32(png, static_cast<uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

// Palette images (type 3) store one index per pixel, so they fall under the default together with
// grey.
int StoredChannels(int colourType) {
  switch (colourType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
  }
}

// Appends one stored row (filter byte 0) of the pixels at x = x0, x0 + dx, ...
void AppendRow(std::vector<uint8_t>& raw, const PngRecipe& recipe, const SampleFunction& sample, int y, int x0, int dx) {
  const int channels = StoredChannels(recipe.colourType);
  raw.push_back(0);
  uint32_t bitBuffer = 0;
  int bitCount = 0;
  for (int x = x0; x < recipe.width; x += dx) {
    for (int c = 0; c < channels; ++c) {
      // Values wider than the bit depth are cut to their low bits: at depth 2, a sample of 7 is
      // stored as 3.
      const uint32_t v = sample(x, y, c) & ((1u << recipe.bitDepth) - 1);
      if (recipe.bitDepth == 16) {
        raw.push_back(static_cast<uint8_t>(v >> 8));
        raw.push_back(static_cast<uint8_t>(v));
      } else if (recipe.bitDepth == 8) {
        raw.push_back(static_cast<uint8_t>(v));
      } else {
        // Earlier pixels end up in the higher bits, as PNG wants. Depths 1, 2 and 4 divide 8, so
        // the count meets 8 exactly and no sample straddles two bytes.
        bitBuffer = (bitBuffer << recipe.bitDepth) | v;
        bitCount += recipe.bitDepth;
        if (bitCount == 8) {
          raw.push_back(static_cast<uint8_t>(bitBuffer));
          bitBuffer = 0;
          bitCount = 0;
        }
      }
    }
  }
  // Each row starts on a byte boundary, so a partial last byte is filled with zero bits on the
  // right: the values 1, 2, 3 at depth 2 give 011011, stored as 01101100.
  if (bitCount > 0) raw.push_back(static_cast<uint8_t>(bitBuffer << (8 - bitCount)));
}

}  // namespace

std::vector<uint8_t> BuildPng(const PngRecipe& recipe, const SampleFunction& sample) {
  std::vector<uint8_t> raw;
  if (!recipe.interlaced) {
    for (int y = 0; y < recipe.height; ++y) AppendRow(raw, recipe, sample, y, 0, 1);
  } else {
    // The seven Adam7 passes: start and step for columns, then for rows. A 3 by 3 image has no
    // pixels in passes 2 and 3, and the others hold 1, 1, 2, 2 and 3. If a pass without columns
    // were not skipped, its rows would still add their filter bytes and shift all that follows.
    const int x0[7] = {0, 4, 0, 2, 0, 1, 0}, dx[7] = {8, 8, 4, 4, 2, 2, 1};
    const int y0[7] = {0, 0, 4, 0, 2, 0, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    for (int p = 0; p < 7; ++p) {
      if (recipe.width <= x0[p] || recipe.height <= y0[p]) continue;  // empty passes are not stored
      for (int y = y0[p]; y < recipe.height; y += dy[p]) AppendRow(raw, recipe, sample, y, x0[p], dx[p]);
    }
  }
  // compressBound gives the worst-case size for the buffer; compress2 then replaces packedSize
  // with the real length, to which the buffer is cut.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) {
    throw std::runtime_error("compress failed");
  }
  packed.resize(packedSize);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  PutBe32(ihdr, static_cast<uint32_t>(recipe.width));
  PutBe32(ihdr, static_cast<uint32_t>(recipe.height));
  // After the sizes come bit depth, colour type, compression method 0, filter method 0 and the
  // interlace flag, 13 bytes in all.
  ihdr.insert(ihdr.end(), {static_cast<uint8_t>(recipe.bitDepth), static_cast<uint8_t>(recipe.colourType), 0, 0,
                           static_cast<uint8_t>(recipe.interlaced ? 1 : 0)});
  AddChunk(png, "IHDR", ihdr);
  // Extra chunks with the same place keep their order from the recipe.
  auto chunksAt = [&](ChunkPlace place) {
    for (const auto& c : recipe.chunks) {
      if (c.place == place) AddChunk(png, c.type, c.data);
    }
  };
  chunksAt(ChunkPlace::BeforePalette);
  if (!recipe.palette.empty()) {
    std::vector<uint8_t> plte;
    for (const auto& c : recipe.palette) plte.insert(plte.end(), c.begin(), c.end());
    AddChunk(png, "PLTE", plte);
  }
  // tRNS has to follow PLTE and precede the image data, hence its position here.
  if (!recipe.paletteAlpha.empty()) AddChunk(png, "tRNS", recipe.paletteAlpha);
  if (recipe.transparentColour) {
    std::vector<uint8_t> trns;
    // Grey has one transparent value, other types take three. Each is stored in two bytes whatever
    // the bit depth.
    const int n = recipe.colourType == 0 ? 1 : 3;
    for (int i = 0; i < n; ++i) {
      trns.push_back(static_cast<uint8_t>((*recipe.transparentColour)[static_cast<std::size_t>(i)] >> 8));
      trns.push_back(static_cast<uint8_t>((*recipe.transparentColour)[static_cast<std::size_t>(i)]));
    }
    AddChunk(png, "tRNS", trns);
  }
  chunksAt(ChunkPlace::BeforeImage);
  // Two IDAT chunks, as many writers split the data.
  const std::size_t half = packed.size() / 2;
  // The cut falls anywhere in the compressed stream, so a reader has to join the parts before
  // inflating; 101 bytes become 50 and 51. Nothing may come between the two, as PNG requires IDAT
  // chunks to be consecutive.
  AddChunk(png, "IDAT", std::vector<uint8_t>(packed.begin(), packed.begin() + static_cast<long>(half)));
  AddChunk(png, "IDAT", std::vector<uint8_t>(packed.begin() + static_cast<long>(half), packed.end()));
  chunksAt(ChunkPlace::AfterImage);
  AddChunk(png, "IEND", {});
  return png;
}

void WritePngFile(const std::string& path, const PngRecipe& recipe, const SampleFunction& sample) {
  WriteFileBytes(path, BuildPng(recipe, sample));
}

// The samples come back expanded while bitDepth and colourType stay as the file's header has them.
// A palette file with tRNS thus reports the palette type but has 4 channels of 8-bit samples.
DecodedPng ReadPngFull(const std::string& path) {
  std::FILE* f = OpenFile(path, "rb");
  if (f == nullptr) throw std::runtime_error("cannot open " + path);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  DecodedPng result;
  std::vector<png_bytep> rows;
  std::vector<png_byte> pixels;
  // A libpng error in the calls below lands here, where the file is closed by hand before the
  // failure is thrown on.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    throw std::runtime_error("libpng could not read " + path);
  }
  png_init_io(png, f);
  png_read_info(png, info);
  png_uint_32 w, h;
  int depth, type, interlace;
  png_get_IHDR(png, info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
  // The conversions must be requested before png_read_update_info; only then do the row size and
  // channel count asked for afterwards describe the converted pixels.
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  const int channels = png_get_channels(png, info);
  pixels.resize(rowBytes * h);
  // Row pointers are taken after the resize, since growing the buffer could move it.
  for (png_uint_32 y = 0; y < h; ++y) rows.push_back(pixels.data() + y * rowBytes);
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);

  result.width = static_cast<int>(w);
  result.height = static_cast<int>(h);
  result.channels = channels;
  result.bitDepth = depth;
  result.colourType = type;
  result.interlaced = interlace != PNG_INTERLACE_NONE;
  const std::size_t plane = std::size_t{w} * h;
  result.samples.resize(plane * static_cast<std::size_t>(channels));
  const bool wide = depth == 16;
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      for (int c = 0; c < channels; ++c) {
        // libpng's rows are interleaved and the result is planar. In a 16-bit RGB row, x = 2 and c
        // = 1 give i = 7, so the sample is at bytes 14 and 15, high byte first.
        const std::size_t i = x * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c);
        const png_byte* p = rows[y] + (wide ? 2 * i : i);
        result.samples[static_cast<std::size_t>(c) * plane + y * w + x] =
            wide ? static_cast<uint16_t>(p[0] << 8 | p[1]) : p[0];
      }
    }
  }
  return result;
}

// Lists the chunks in file order without decoding them. The 8 signature bytes are stepped over,
// and so is each CRC. A file that cannot be opened gives an empty list.
std::vector<PngChunkData> ReadPngChunkList(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  std::vector<PngChunkData> chunks;
  std::size_t at = 8;
  while (at + 12 <= bytes.size()) {
    const uint32_t length = LoadBe32(&bytes[at]);
    // A chunk that claims more bytes than the file has left ends the walk; the chunks before it
    // are still returned.
    if (at + 12 + length > bytes.size()) break;
    PngChunkData chunk;
    chunk.type.assign(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
    chunk.data.assign(bytes.begin() + static_cast<long>(at + 8), bytes.begin() + static_cast<long>(at + 8 + length));
    chunks.push_back(chunk);
    at += 12 + length;
  }
  return chunks;
}

// AddChunk works out length and CRC afresh, so chunks with edited data come out consistently
// framed. Their order is kept as given.
std::vector<uint8_t> AssemblePng(const std::vector<PngChunkData>& chunks) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (const auto& c : chunks) AddChunk(png, c.type, c.data);
  return png;
}

std::vector<std::string> PngChunkOrder(const std::string& path) {
  std::vector<std::string> order;
  for (const auto& c : ReadPngChunkList(path)) {
    // Adjacent IDAT chunks count once, so the result does not depend on how a writer split the
    // data: IHDR, IDAT, IDAT, IEND gives IHDR, IDAT, IEND. IDATs with another chunk between them
    // are listed separately.
    if (c.type == "IDAT" && !order.empty() && order.back() == "IDAT") continue;
    order.push_back(c.type);
  }
  return order;
}

}  // namespace lumenkeep::test

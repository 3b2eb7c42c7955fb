// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/image/bmp_layout.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "engine/files/file_io.h"
#include "engine/image/image_format.h"
#include "base/translatable.h"

namespace lumenkeep {
namespace {

constexpr uint64_t kFileHeaderSize = 14;
constexpr uint64_t kLargestInfoHeader = 124;

// One run of set bits, inside a pixel of `bits` bits. An empty mask is
// allowed: that channel is then always 0.
bool IsUsableMask(uint32_t mask, int bits) {
  if (bits < 32 && (mask >> bits) != 0) return false;
  if (mask == 0) return true;
  const uint32_t low = mask >> __builtin_ctz(mask);
  return (low & (low + 1)) == 0;
}

}  // namespace

bool BmpLayout::WholeByteChannels(int byteOfChannel[3]) const {
  if (bitsPerPixel == 24) {
    // Stored blue, green, red.
    byteOfChannel[0] = 2;
    byteOfChannel[1] = 1;
    byteOfChannel[2] = 0;
    return true;
  }
  if (bitsPerPixel != 32) return false;
  for (int c = 0; c < 3; ++c) {
    const uint32_t mask = masks[c];
    if (mask == 0) return false;
    const int shift = __builtin_ctz(mask);
    if (shift % 8 != 0 || (mask >> shift) != 0xFFu) return false;
    byteOfChannel[c] = shift / 8;
  }
  return byteOfChannel[0] != byteOfChannel[1] && byteOfChannel[1] != byteOfChannel[2] &&
         byteOfChannel[0] != byteOfChannel[2];
}

const char* ReadBmpLayout(InputFile& file, BmpLayout* layout) {
  constexpr const char* kTruncated = N_("file is truncated");
  const uint64_t size = file.Size();
  // File header, the largest info header, and up to four masks after it.
  uint8_t h[kFileHeaderSize + kLargestInfoHeader + 16] = {};
  if (size < kFileHeaderSize + 16) return kTruncated;
  if (!file.ReadAt(0, h, static_cast<std::size_t>(std::min<uint64_t>(size, sizeof h)))) return kTruncated;

  const uint32_t offset = LoadLe32(h + 10);
  const uint8_t* info = h + kFileHeaderSize;
  const uint32_t headerSize = LoadLe32(info);
  BmpHeaderKind kind;
  switch (headerSize) {
    case 12: kind = BmpHeaderKind::Os2Core; break;
    case 40: case 52: case 56: case 108: case 124: kind = BmpHeaderKind::Windows; break;
    default:
      // OS/2 2.x headers may stop after any whole field; 40 bytes are read
      // as Windows' header, which has the same fields.
      if (headerSize < 16 || headerSize > 64 || headerSize % 2 != 0) return N_("BMP header is not supported");
      kind = BmpHeaderKind::Os2;
  }
  if (kFileHeaderSize + headerSize > size) return kTruncated;

  // The fields of the first 40 bytes, as Windows lays them out; those a
  // short OS/2 2.x header leaves out are 0.
  uint8_t fields[40] = {};
  int32_t width, height;
  if (kind == BmpHeaderKind::Os2Core) {
    width = LoadLe16(info + 4);
    height = LoadLe16(info + 6);
    std::memcpy(fields + 14, info + 10, 2);  // bits per pixel
  } else {
    std::memcpy(fields, info, std::min<std::size_t>(headerSize, sizeof fields));
    width = static_cast<int32_t>(LoadLe32(fields + 4));
    height = static_cast<int32_t>(LoadLe32(fields + 8));
  }
  const int bits = LoadLe16(fields + 14);
  const uint32_t compression = LoadLe32(fields + 16);
  const uint32_t coloursUsed = LoadLe32(fields + 32);

  if (width <= 0 || height == 0 || height == INT32_MIN) return N_("BMP has no valid size");
  // What the data is says more than its bit depth, which such files leave 0.
  if (kind == BmpHeaderKind::Windows && compression == 4) return N_("BMP with embedded JPEG data is not supported");
  if (kind == BmpHeaderKind::Windows && compression == 5) return N_("BMP with embedded PNG data is not supported");
  if (kind == BmpHeaderKind::Os2 && compression == 3) return N_("OS/2 BMP with Huffman 1D compression is not supported");
  if (kind == BmpHeaderKind::Os2 && compression == 4) return N_("OS/2 BMP with RLE24 compression is not supported");
  switch (bits) {
    case 1: case 4: case 8: case 24: break;
    case 16: case 32:
      if (kind == BmpHeaderKind::Os2Core) return N_("BMP bit depth is not supported");
      break;
    default: return N_("BMP bit depth is not supported");
  }
  switch (compression) {
    case kBmpRgb: break;
    case kBmpBitfields: case kBmpAlphaBitfields:
      if (kind != BmpHeaderKind::Windows || (bits != 16 && bits != 32)) return N_("BMP compression is not supported");
      break;
    case 1: case 2:  // run-length encoded, 8 and 4 bits
      return N_("compressed BMP is not supported");
    default: return N_("BMP compression is not supported");
  }

  layout->kind = kind;
  layout->headerSize = headerSize;
  layout->width = static_cast<uint32_t>(width);
  layout->topDown = height < 0;
  layout->height = static_cast<uint32_t>(height < 0 ? -int64_t{height} : int64_t{height});
  layout->bitsPerPixel = bits;
  layout->compression = compression;
  if (uint64_t{layout->width} * layout->height > kMaxPixels) return N_("image is too large");

  // Masks: inside the longer headers, or right after a 40-byte one.
  uint64_t maskBytes = 0;
  if (compression == kBmpRgb) {
    const uint32_t rgb555[3] = {0x7C00, 0x03E0, 0x001F};
    const uint32_t rgb888[3] = {0xFF0000, 0xFF00, 0xFF};
    std::memcpy(layout->masks, bits == 16 ? rgb555 : rgb888, sizeof layout->masks);
  } else {
    const uint8_t* m = info + 40;
    if (headerSize == 40) {
      maskBytes = compression == kBmpAlphaBitfields ? 16 : 12;
      if (kFileHeaderSize + 40 + maskBytes > size) return kTruncated;
    }
    for (int c = 0; c < 3; ++c) {
      layout->masks[c] = LoadLe32(m + 4 * c);
      if (!IsUsableMask(layout->masks[c], bits)) return N_("BMP colour masks are not supported");
    }
  }

  // The colour table: as many entries as the header says, or as the bits
  // allow, but only those that lie before the pixel rows.
  const uint64_t tableStart = kFileHeaderSize + headerSize + maskBytes;
  const uint64_t entryBytes = kind == BmpHeaderKind::Os2Core ? 3 : 4;
  uint64_t entries = 0;
  if (bits <= 8) {
    if (coloursUsed > 256) return N_("BMP colour table is damaged");
    entries = coloursUsed == 0 ? (uint64_t{1} << bits) : std::min<uint64_t>(coloursUsed, uint64_t{1} << bits);
  }
  uint64_t dataOffset;
  if (offset >= tableStart) {
    dataOffset = offset;
    entries = std::min<uint64_t>(entries, (offset - tableStart) / entryBytes);
  } else {
    // A pixel-data offset that points into the headers: assume the rows
    // follow the table, as old writers did.
    dataOffset = tableStart + entryBytes * entries;
  }
  layout->paletteEntryBytes = static_cast<int>(entryBytes);
  layout->paletteOffset = tableStart;
  layout->paletteEntries = static_cast<uint32_t>(entries);
  layout->dataOffset = dataOffset;
  layout->stride = (uint64_t{layout->width} * static_cast<uint64_t>(bits) + 31) / 32 * 4;
  if (layout->DataEnd() > size) return kTruncated;
  return nullptr;
}

}  // namespace lumenkeep

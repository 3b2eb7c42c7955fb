// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/support/bmp_builder.h"

#include <algorithm>

#include "tests/support/image_fixtures.h"

namespace lumenkeep::test {

// Builds BMP files in memory from a recipe and a function that gives each pixel's stored value.
// The pixel rows are packed first, because the header records their size; the info header follows,
// then the masks and colour table that stand between header and rows. Only when all these lengths
// are known can the pixel data offset and file size be written, so the parts are kept in separate
// vectors and joined last. The palette helper supplies colours for indexed recipes, and the file
// writer stores the finished bytes under a path.
std::vector<std::array<uint8_t, 3>> TestPalette(int entries) {
  std::vector<std::array<uint8_t, 3>> palette;
  for (int i = 0; i < entries; ++i) {
    // Green drops by one per entry, so up to 256 entries stay distinct, while red and blue wrap:
    // entry 40 is (24, 215, 120).
    palette.push_back({static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3)});
  }
  return palette;
}

// The palette starts empty and is written only as given, so an indexed picture needs one set on
// the returned recipe before it is built.
BmpRecipe BmpRecipeOf(int width, int height, int bitsPerPixel, uint32_t compression, std::array<uint32_t, 4> masks,
                      int headerSize) {
  BmpRecipe r;
  r.width = width;
  r.height = height;
  r.bitsPerPixel = bitsPerPixel;
  r.compression = compression;
  r.masks = masks;
  r.headerSize = headerSize;
  return r;
}

// Calls `pixel` once per pixel in stored order, so for a bottom-up file the first call is for the
// left end of the bottom row.
std::vector<uint8_t> BuildBmp(const BmpRecipe& recipe, const BmpPixelFunction& pixel) {
  const int bits = recipe.bitsPerPixel;
  // Rows are padded to a multiple of four bytes. Three pixels of 24 bits take 72 bits: (72 + 31) /
  // 32 = 3 words, so 12 bytes, the last three of them zero.
  const std::size_t stride = (static_cast<std::size_t>(recipe.width) * static_cast<std::size_t>(bits) + 31) / 32 * 4;
  std::vector<uint8_t> rows;
  for (int stored = 0; stored < recipe.height; ++stored) {
    const int y = recipe.topDown ? stored : recipe.height - 1 - stored;
    std::vector<uint8_t> row(stride, 0);
    for (int x = 0; x < recipe.width; ++x) {
      const uint32_t v = pixel(x, y);
      const std::size_t ux = static_cast<std::size_t>(x);
      switch (bits) {
        case 1: case 4: case 8: {
          const int perByte = 8 / bits;
          // The leftmost pixel takes the highest bits: with 4 bits, x = 0 shifts by 4 and x = 1 by
          // 0. Values are not masked, so an index too large for its depth would also set bits of
          // the pixel to its left.
          const int shift = 8 - bits * (x % perByte + 1);
          row[ux / static_cast<std::size_t>(perByte)] |= static_cast<uint8_t>(v << shift);
          break;
        }
        case 16:
          row[2 * ux] = static_cast<uint8_t>(v);
          row[2 * ux + 1] = static_cast<uint8_t>(v >> 8);
          break;
        case 24:
          row[3 * ux] = static_cast<uint8_t>(v);            // blue
          row[3 * ux + 1] = static_cast<uint8_t>(v >> 8);   // green
          row[3 * ux + 2] = static_cast<uint8_t>(v >> 16);  // red
          break;
        default:
          for (int i = 0; i < 4; ++i) row[4 * ux + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
      }
    }
    rows.insert(rows.end(), row.begin(), row.end());
  }

  const bool windows = recipe.headerSize == 40 || recipe.headerSize == 52 || recipe.headerSize == 56 ||
                       recipe.headerSize == 108 || recipe.headerSize == 124;
  std::vector<uint8_t> info;
  if (recipe.headerSize == 12) {
    // OS/2 1.x: 16-bit width and height, no compression, three-byte entries.
    PutLe32(info, 12);
    PutLe16(info, static_cast<uint32_t>(recipe.width));
    PutLe16(info, static_cast<uint32_t>(recipe.height));
    PutLe16(info, 1);
    PutLe16(info, static_cast<uint32_t>(bits));
  } else {
    PutLe32(info, static_cast<uint32_t>(recipe.headerSize));
    PutLe32(info, static_cast<uint32_t>(recipe.width));
    // A negative height marks top-down rows and must agree with the row order chosen above: -8 is
    // stored as 0xFFFFFFF8.
    PutLe32(info, static_cast<uint32_t>(recipe.topDown ? -recipe.height : recipe.height));
    PutLe16(info, 1);
    PutLe16(info, static_cast<uint32_t>(bits));
    PutLe32(info, recipe.compression);
    PutLe32(info, static_cast<uint32_t>(rows.size()));
    PutLe32(info, static_cast<uint32_t>(recipe.pixelsPerMetre));
    PutLe32(info, static_cast<uint32_t>(recipe.pixelsPerMetre));
    PutLe32(info, recipe.coloursUsed);
    PutLe32(info, 0);
  }
  std::vector<uint8_t> afterHeader;
  if (!windows) {
    // OS/2 2.x: the first 40 bytes as Windows has them, cut short or
    // followed by OS/2's own fields: pixels per metre, bottom-up rows,
    // error diffusion at 50% damping, RGB, and the writer's own identifier.
    // OS/2 1.x's 12 bytes are complete.
    if (recipe.headerSize != 12) info.resize(static_cast<std::size_t>(recipe.headerSize), 0);
    if (recipe.headerSize == 64) {
      info[46] = 1;
      info[48] = 50;
      std::copy_n("LKid", 4, info.begin() + 60);
    }
  } else if (recipe.headerSize == 40) {
    // A 40-byte header has no room for masks, so they go between it and the colour table. There
    // they count towards the pixel data offset but not towards the header's size.
    if (recipe.compression == 3 || recipe.compression == 6) {
      for (int i = 0; i < (recipe.compression == 6 ? 4 : 3); ++i) PutLe32(afterHeader, recipe.masks[static_cast<std::size_t>(i)]);
    }
  } else {
    // Here the masks belong to the header itself: three bring the 40 bytes to 52, four to 56. They
    // are written whatever the compression, since the header's length depends on them.
    for (int i = 0; i < (recipe.headerSize >= 56 ? 4 : 3); ++i) PutLe32(info, recipe.masks[static_cast<std::size_t>(i)]);
    if (recipe.headerSize >= 108) {
      // A profile overrides the recipe's colour space, as readers look for an embedded profile
      // only under this tag.
      PutLe32(info, recipe.embeddedProfile.empty() ? recipe.colourSpace : 0x4D424544);  // 'MBED'
      while (info.size() < 108) info.push_back(0);  // end points and gamma
    }
    if (recipe.headerSize >= 124) {
      PutLe32(info, 4);  // intent: perceptual
      // At this point `info` holds 112 bytes; the 12 added are this offset, the profile size and
      // the reserved field, which complete the 124. Colour table and rows then lie before the
      // profile.
      const std::size_t profileAt = info.size() + 12 + afterHeader.size() + 4 * recipe.palette.size() + rows.size();
      // Counted from the start of the info header.
      PutLe32(info, recipe.embeddedProfile.empty() ? 0 : static_cast<uint32_t>(profileAt + 0));
      PutLe32(info, static_cast<uint32_t>(recipe.embeddedProfile.size()));
      PutLe32(info, 0);
    }
  }
  for (const auto& c : recipe.palette) {
    afterHeader.push_back(c[2]);
    afterHeader.push_back(c[1]);
    afterHeader.push_back(c[0]);
    if (recipe.headerSize != 12) afterHeader.push_back(0);
  }

  // The file header takes 14 bytes, so a 24-bit picture with a 40-byte header and no palette has
  // its pixels at 54. At 8 x 8 its rows take 192 bytes and the file 246.
  const uint32_t offset = static_cast<uint32_t>(14 + info.size() + afterHeader.size());
  std::vector<uint8_t> file = {'B', 'M'};
  PutLe32(file, static_cast<uint32_t>(offset + rows.size() + recipe.embeddedProfile.size()));
  PutLe32(file, 0);
  PutLe32(file, offset);
  file.insert(file.end(), info.begin(), info.end());
  file.insert(file.end(), afterHeader.begin(), afterHeader.end());
  file.insert(file.end(), rows.begin(), rows.end());
  file.insert(file.end(), recipe.embeddedProfile.begin(), recipe.embeddedProfile.end());
  return file;
}

void WriteBmpFile(const std::string& path, const BmpRecipe& recipe, const BmpPixelFunction& pixel) {
  WriteFileBytes(path, BuildBmp(recipe, pixel));
}

}  // namespace lumenkeep::test

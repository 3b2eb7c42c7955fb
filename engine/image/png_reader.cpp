// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/image/png_reader.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "engine/files/file_io.h"
#include "engine/image/png_rows.h"
#include "base/translatable.h"

namespace lumenkeep {
namespace {

constexpr char kDamagedPng[] = N_("PNG file is damaged");
constexpr char kNoMemory[] = N_("not enough memory");

void ReadFromFile(png_structp png, png_bytep data, png_size_t length) {
  if (!static_cast<InputFile*>(png_get_io_ptr(png))->Read(data, length)) png_error(png, "read failed");
}

}  // namespace

struct PngReader::State {
  explicit State(InputFile& f) : file(f) {}
  ~State() {
    if (png != nullptr) png_destroy_read_struct(&png, &info, nullptr);
  }

  bool Fail() {
    problem = std::strstr(errors.message, "memory") != nullptr ? kNoMemory : kDamagedPng;
    return false;
  }

  InputFile& file;
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngErrors errors;
  PngHeader header;
  int channels = 0;
  std::size_t rowBytes = 0;
  std::string problem;
};

PngReader::PngReader(InputFile& file) : state_(new State(file)) {}
PngReader::~PngReader() = default;

const PngHeader& PngReader::Header() const { return state_->header; }
int PngReader::Channels() const { return state_->channels; }
std::size_t PngReader::RowBytes() const { return state_->rowBytes; }
const std::string& PngReader::Problem() const { return state_->problem; }

bool PngReader::Start() {
  State& s = *state_;
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s.errors, OnPngError, OnPngWarning);
  s.info = s.png != nullptr ? png_create_info_struct(s.png) : nullptr;
  if (s.info == nullptr || !s.file.Seek(0)) {
    s.problem = kNoMemory;
    return false;
  }
  if (setjmp(s.errors.jump)) return s.Fail();
  png_set_read_fn(s.png, &s.file, ReadFromFile);
  // The pixel limit is ours and was checked before; the library's own
  // (a million pixels a side) would refuse long, thin images below it.
  png_set_user_limits(s.png, 0x7fffffff, 0x7fffffff);
  // Nothing but the pixels and their transparency is needed: the other
  // chunks are skipped unparsed (and copied from the file when saving).
  png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  // Each chunk's CRC already guards the compressed bytes; the zlib stream's
  // own checksum over the inflated bytes adds nothing but time.
  png_set_option(s.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  png_read_info(s.png, s.info);

  png_uint_32 width, height;
  int depth, colourType, interlace;
  png_get_IHDR(s.png, s.info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
  s.header = PngHeader{width, height, depth, colourType, interlace == PNG_INTERLACE_ADAM7};
  const bool transparent = png_get_valid(s.png, s.info, PNG_INFO_tRNS) != 0;
  const bool colour = (colourType & PNG_COLOR_MASK_COLOR) != 0;
  const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparent;
  s.channels = (colour ? 3 : 1) + (alpha ? 1 : 0);

  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s.png);
  if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(s.png);
  if (transparent) png_set_tRNS_to_alpha(s.png);
  png_read_update_info(s.png, s.info);
  s.rowBytes = png_get_rowbytes(s.png, s.info);
  // The channels the rows come in, which libpng alone knows for sure: it
  // keeps a transparency chunk on record that a later palette cancelled.
  s.channels = png_get_channels(s.png, s.info);
  return true;
}

bool PngReader::ReadRow(uint8_t* row) {
  State& s = *state_;
  if (setjmp(s.errors.jump)) return s.Fail();
  png_read_row(s.png, row, nullptr);
  return true;
}

namespace {

// How many leading rows of `pass` hold a kept sample: row j's first sample
// in channel 0, the earliest it has, lies at x0 + width * (y0 + j dy).
uint32_t RowsKept(const Pass& pass, const SamplePlanes& planes) {
  if (planes.Complete()) return pass.rows;
  const uint64_t first = pass.x0 + uint64_t{planes.width} * pass.y0;
  if (planes.kept <= first) return 0;
  const uint64_t rows = (planes.kept - 1 - first) / (uint64_t{planes.width} * pass.dy) + 1;
  return rows < pass.rows ? static_cast<uint32_t>(rows) : pass.rows;
}

}  // namespace

bool PngReader::ReadImage(const SamplePlanes& planes, bool wholeFile) {
  State& s = *state_;
  const std::vector<Pass> passes = StoredPasses(s.header.width, s.header.height, s.header.interlaced);
  // Rows come pass by pass, each pass top to bottom, so the kept rows of a
  // pass are its first ones; reading stops after the last of the last pass
  // that has any. (An interlaced picture's first rows need every pass.)
  std::vector<uint32_t> rows(passes.size(), 0);
  for (std::size_t p = 0; p < passes.size(); ++p) {
    const uint32_t kept = wholeFile ? passes[p].rows : RowsKept(passes[p], planes);
    if (kept == 0) continue;
    for (std::size_t q = 0; q < p; ++q) rows[q] = passes[q].rows;
    rows[p] = kept;
  }
  std::vector<uint8_t> row(s.rowBytes);
  const int bytes = s.header.bitDepth == 16 ? 2 : 1;
  for (std::size_t p = 0; p < passes.size(); ++p) {
    for (uint32_t j = 0; j < rows[p]; ++j) {
      if (!ReadRow(row.data())) return false;
      RowToPlanes(row.data(), passes[p], j, bytes, planes);
    }
  }
  if (!wholeFile) return true;
  if (setjmp(s.errors.jump)) return s.Fail();
  png_read_end(s.png, nullptr);
  return true;
}

}  // namespace lumenkeep

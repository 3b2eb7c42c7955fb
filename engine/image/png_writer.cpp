// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/image/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <memory>
#include <vector>

#include "base/byte_order.h"
#include "engine/files/file_io.h"
#include "engine/image/png_chunks.h"
#include "engine/image/png_reader.h"
#include "engine/image/png_rows.h"

namespace lumenkeep {
namespace {

void FlushNothing(png_structp) {}

int ColourTypeFor(int channels) {
  switch (channels) {
    case 1: return PNG_COLOR_TYPE_GRAY;
    case 2: return PNG_COLOR_TYPE_GRAY_ALPHA;
    case 3: return PNG_COLOR_TYPE_RGB;
    default: return PNG_COLOR_TYPE_RGB_ALPHA;
  }
}

struct PngCompression {
  int level;
  int strategy;
  int filters;
};

// Writes a PNG into an output buffer, or only counts its bytes.
class PngWriter {
 public:
  explicit PngWriter(OutputBuffer* out) : out_(out) {}
  ~PngWriter() {
    if (png_ != nullptr) png_destroy_write_struct(&png_, &info_);
  }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  bool Begin(const PngHeader& header, const PngCompression& compression) {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors_, OnPngError, OnPngWarning);
    if (png_ == nullptr) return false;
    info_ = png_create_info_struct(png_);
    if (info_ == nullptr) return false;
    if (setjmp(errors_.jump)) return false;
    png_set_write_fn(png_, this, Accept, FlushNothing);
    png_set_user_limits(png_, 0x7fffffff, 0x7fffffff);
    png_set_IHDR(png_, info_, header.width, header.height, header.bitDepth, header.colourType,
                 header.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png_, compression.level);
    png_set_compression_strategy(png_, compression.strategy);
    png_set_filter(png_, PNG_FILTER_TYPE_BASE, compression.filters);
    png_set_compression_buffer_size(png_, 1u << 16);
    png_write_info(png_, info_);
    return true;
  }

  bool Chunk(uint32_t type, const uint8_t* data, std::size_t length) {
    const png_byte name[5] = {png_byte(type >> 24), png_byte(type >> 16), png_byte(type >> 8), png_byte(type), 0};
    if (setjmp(errors_.jump)) return false;
    png_write_chunk(png_, name, data, length);
    return true;
  }

  bool Row(const uint8_t* row) {
    if (setjmp(errors_.jump)) return false;
    png_write_row(png_, row);
    return true;
  }

  bool End() {
    if (setjmp(errors_.jump)) return false;
    png_write_end(png_, nullptr);
    return true;
  }

  uint64_t BytesWritten() const { return written_; }

 private:
  static void Accept(png_structp png, png_bytep data, png_size_t length) {
    auto* self = static_cast<PngWriter*>(png_get_io_ptr(png));
    self->written_ += length;
    if (self->out_ == nullptr) return;
    self->out_->Write(data, length);
    if (self->out_->Failed()) png_error(png, "write failed");
  }

  OutputBuffer* out_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  PngErrors errors_;
  uint64_t written_ = 0;
};

// Photographs compress as small as libpng's defaults make them, several
// times faster, with every filter and run-length matching only; pictures
// with large flat areas and repeated shapes (screenshots, diagrams) need
// matches far back and compress best unfiltered, where a middle level is
// quick and still beats the defaults. Which kind a picture is shows when a
// few bands of its rows are compressed both ways.
constexpr PngCompression kForPhotos{6, Z_RLE, PNG_ALL_FILTERS};
constexpr PngCompression kForFlatPictures{4, Z_DEFAULT_STRATEGY, PNG_FILTER_NONE};

uint64_t BandSize(const SamplePlanes& planes, int colourType, const Pass& band, const PngCompression& compression) {
  PngWriter writer(nullptr);
  if (!writer.Begin(PngHeader{planes.width, band.rows, 8, colourType, false}, compression)) return UINT64_MAX;
  std::vector<uint8_t> row(std::size_t{planes.width} * static_cast<std::size_t>(planes.channels));
  for (uint32_t j = 0; j < band.rows; ++j) {
    PlanesToRow(planes, band, j, 1, row.data());
    if (!writer.Row(row.data())) return UINT64_MAX;
  }
  return writer.End() ? writer.BytesWritten() : UINT64_MAX;
}

PngCompression ChooseCompression(const SamplePlanes& planes, int colourType, int bitDepth) {
  constexpr uint32_t kBandRows = 32;
  // Small pictures are quick either way; 16-bit ones are mostly photographs.
  if (bitDepth != 8 || planes.height < 8 * kBandRows) return kForPhotos;
  uint64_t photo = 0, flat = 0;
  for (uint32_t band = 1; band <= 3; ++band) {
    const Pass rows{planes.width, kBandRows, 0, 1, planes.height * (2 * band - 1) / 6, 1};
    photo += BandSize(planes, colourType, rows, kForPhotos);
    flat += BandSize(planes, colourType, rows, kForFlatPictures);
  }
  return flat < photo ? kForFlatPictures : kForPhotos;
}

// The original's chunks, as the new file should have them.
class ChunkCarrier {
 public:
  ChunkCarrier(InputFile& source, const PngHeader& original, const PngHeader& output)
      : source_(source), original_(original), output_(output) {}

  // Reads the palette, if any, which a background index refers to.
  void NotePalette(const PngChunk& chunk) {
    std::vector<uint8_t> data;
    if (Read(chunk, &data)) palette_ = data;
  }

  bool Carry(const PngChunk& chunk, PngWriter& writer) {
    const ChunkFate fate = FateOfChunk(chunk.type, original_, output_.colourType, output_.bitDepth);
    if (fate == ChunkFate::Drop) return true;
    std::vector<uint8_t> data;
    // A damaged chunk was dropped when the file was read; it stays dropped.
    if (!Read(chunk, &data)) return true;
    if (fate == ChunkFate::ConvertBackground && !ConvertBackground(&data)) return true;
    if (fate == ChunkFate::CheckBits && !ClaimsEveryBit(data)) return true;
    return writer.Chunk(chunk.type, data.data(), data.size());
  }

 private:
  bool Read(const PngChunk& chunk, std::vector<uint8_t>* data) {
    data->resize(chunk.length);
    uint8_t stored[4];
    if (!source_.ReadAt(chunk.offset - 4, stored, 4)) return false;  // the type
    uLong crc = crc32(0L, stored, 4);
    if (chunk.length > 0 && !source_.ReadAt(chunk.offset, data->data(), chunk.length)) return false;
    crc = crc32(crc, data->data(), chunk.length);
    return source_.ReadAt(chunk.offset + chunk.length, stored, 4) && LoadBe32(stored) == static_cast<uint32_t>(crc);
  }

  // bKGD in the new file's colour type: a palette index becomes its colour,
  // grey below 8 bits is widened like the pixels.
  bool ConvertBackground(std::vector<uint8_t>* data) const {
    if (original_.colourType == PNG_COLOR_TYPE_PALETTE) {
      if (data->size() != 1) return false;
      const std::size_t index = (*data)[0];
      if (3 * index + 3 > palette_.size()) return false;
      *data = {0, palette_[3 * index], 0, palette_[3 * index + 1], 0, palette_[3 * index + 2]};
      return true;
    }
    const bool grey = (original_.colourType & PNG_COLOR_MASK_COLOR) == 0;
    if (data->size() != (grey ? 2u : 6u)) return false;
    if (grey && original_.bitDepth < 8) {
      const unsigned largest = (1u << original_.bitDepth) - 1;
      const unsigned value = ((*data)[0] << 8 | (*data)[1]) & largest;
      *data = {0, static_cast<uint8_t>(value * 255 / largest)};
    }
    return true;
  }

  // sBIT says how many bits of each sample are significant; after the
  // lowest bit carries the message only "all of them" is still true.
  bool ClaimsEveryBit(const std::vector<uint8_t>& data) const {
    if (original_.colourType != output_.colourType || original_.bitDepth != output_.bitDepth) return false;
    for (uint8_t bits : data) {
      if (bits != output_.bitDepth) return false;
    }
    return !data.empty();
  }

  InputFile& source_;
  const PngHeader& original_;
  const PngHeader& output_;
  std::vector<uint8_t> palette_;
};

}  // namespace

bool WritePngLike(InputFile& source, const SamplePlanes& planes, OutputBuffer& out) {
  PngHeader original;
  std::vector<PngChunk> chunks;
  if (ReadPngChunks(source, &original, &chunks) != nullptr) return false;
  if (original.width != planes.width || original.height != planes.height) return false;
  const PngHeader output{planes.width, planes.height, original.bitDepth == 16 ? 16 : 8,
                         ColourTypeFor(planes.channels), original.interlaced};
  const int bytes = output.bitDepth / 8;

  // A 16-bit file's high bytes are not in the working image: they come from
  // decoding the original again, row for row alongside the new one.
  std::unique_ptr<PngReader> original16;
  if (bytes == 2) {
    original16 = std::make_unique<PngReader>(source);
    if (!original16->Start() || original16->Channels() != planes.channels) return false;
  }

  ChunkCarrier carrier(source, original, output);
  for (const PngChunk& chunk : chunks) {
    if (chunk.type == PngChunkType("PLTE")) carrier.NotePalette(chunk);
  }
  PngWriter writer(&out);
  if (!writer.Begin(output, ChooseCompression(planes, output.colourType, output.bitDepth))) return false;

  std::size_t next = 0;
  for (; next < chunks.size() && chunks[next].type != PngChunkType("IDAT"); ++next) {
    if (!carrier.Carry(chunks[next], writer)) return false;
  }

  std::vector<uint8_t> row(std::size_t{planes.width} * static_cast<std::size_t>(planes.channels * bytes));
  if (original16 && original16->RowBytes() > row.size()) return false;
  for (const Pass& pass : StoredPasses(planes.width, planes.height, output.interlaced)) {
    for (uint32_t j = 0; j < pass.rows; ++j) {
      if (original16 && !original16->ReadRow(row.data())) return false;
      PlanesToRow(planes, pass, j, bytes, row.data());
      if (!writer.Row(row.data())) return false;
    }
  }

  for (; next < chunks.size(); ++next) {
    if (chunks[next].type != PngChunkType("IDAT") && !carrier.Carry(chunks[next], writer)) return false;
  }
  return writer.End() && !out.Failed();
}

bool WritePlainPng(const SamplePlanes& planes, OutputBuffer& out) {
  const PngHeader output{planes.width, planes.height, 8, ColourTypeFor(planes.channels), false};
  PngWriter writer(&out);
  if (!writer.Begin(output, ChooseCompression(planes, output.colourType, output.bitDepth))) return false;
  std::vector<uint8_t> row(std::size_t{planes.width} * static_cast<std::size_t>(planes.channels));
  const Pass all{planes.width, planes.height, 0, 1, 0, 1};
  for (uint32_t y = 0; y < planes.height; ++y) {
    PlanesToRow(planes, all, y, 1, row.data());
    if (!writer.Row(row.data())) return false;
  }
  return writer.End() && !out.Failed();
}

}  // namespace lumenkeep

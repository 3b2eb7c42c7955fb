// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/image/png_rows.h"

#include <algorithm>
#include <cstdio>

namespace lumenkeep {

// Moves samples between the interleaved rows libpng handles and the working image's separate
// channel planes, and gives libpng its error handlers. A caller takes the passes from StoredPasses
// in order and, for each pass row, calls RowToPlanes after decoding or PlanesToRow before
// encoding. On an error, the message is copied, cut to fit, before the jump abandons the libpng
// call.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
  std::snprintf(errors->message, sizeof errors->message, "%s", message != nullptr ? message : "");
  std::longjmp(errors->jump, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

std::vector<Pass> StoredPasses(uint32_t width, uint32_t height, bool interlaced) {
  if (!interlaced) return {Pass{width, height, 0, 1, 0, 1}};
  static constexpr uint32_t kX0[7] = {0, 4, 0, 2, 0, 1, 0}, kDx[7] = {8, 8, 4, 4, 2, 2, 1};
  static constexpr uint32_t kY0[7] = {0, 0, 4, 0, 2, 0, 1}, kDy[7] = {8, 8, 8, 4, 4, 2, 2};
  std::vector<Pass> passes;
  for (int p = 0; p < 7; ++p) {
    // Rounds up, so a partly covered grid step still counts: with x0 4 and dx 8, width 5 gives (5
    // - 4 + 7) / 8 = 1 column. The comparison keeps the unsigned subtraction from wrapping on
    // narrower images.
    const uint32_t columns = width > kX0[p] ? (width - kX0[p] + kDx[p] - 1) / kDx[p] : 0;
    const uint32_t rows = height > kY0[p] ? (height - kY0[p] + kDy[p] - 1) / kDy[p] : 0;
    if (columns > 0 && rows > 0) passes.push_back(Pass{columns, rows, kX0[p], kDx[p], kY0[p], kDy[p]});
  }
  return passes;
}

void RowToPlanes(const uint8_t* row, const Pass& pass, uint32_t passRow, int bytes, const SamplePlanes& planes) {
  const uint32_t y = pass.y0 + passRow * pass.dy;
  const std::size_t step = static_cast<std::size_t>(planes.channels * bytes);
  for (int c = 0; c < planes.channels; ++c) {
    const uint64_t start = planes.RowStart(c, y);
    if (start >= planes.kept) break;  // later channels start later still
    const uint64_t room = planes.kept - start;
    // A cut inside the row keeps only columns left of it: room 6, x0 1, dx 2 gives 3, at x = 1, 3
    // and 5.
    const uint32_t columns = room >= planes.width ? pass.columns
                             : room <= pass.x0    ? 0
                                                  : std::min<uint32_t>(pass.columns, static_cast<uint32_t>((room - pass.x0 + pass.dx - 1) / pass.dx));
    uint8_t* out = planes.samples + start + pass.x0;
    const uint8_t* in = row + c * bytes + (bytes - 1);
    if (pass.dx == 1) {
      for (uint32_t i = 0; i < columns; ++i) out[i] = in[i * step];
    } else {
      for (uint32_t i = 0; i < columns; ++i) out[std::size_t{i} * pass.dx] = in[i * step];
    }
  }
}

void PlanesToRow(const SamplePlanes& planes, const Pass& pass, uint32_t passRow, int bytes, uint8_t* row) {
  const uint32_t y = pass.y0 + passRow * pass.dy;
  const std::size_t step = static_cast<std::size_t>(planes.channels * bytes);
  for (int c = 0; c < planes.channels; ++c) {
    // Unlike RowToPlanes, this ignores planes.kept, so the planes must hold the whole row.
    const uint8_t* in = planes.Row(c, y) + pass.x0;
    uint8_t* out = row + c * bytes + (bytes - 1);
    // At two bytes per sample, row must already hold the high bytes: over zeros, 0x1234 would
    // become 0x0034.
    for (uint32_t i = 0; i < pass.columns; ++i) out[i * step] = in[std::size_t{i} * pass.dx];
  }
}

}  // namespace lumenkeep

#include "engine/formats/syndrome_trellis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/byte_order.h"

namespace lumenkeep {
namespace {

// Rows a block's column reaches before the chunk ends, as a mask.
uint32_t RowMask(uint64_t rowsLeft, int height) {
  return rowsLeft >= static_cast<uint64_t>(height) ? (uint32_t{1} << height) - 1
                                                   : (uint32_t{1} << rowsLeft) - 1;
}

double EmbedChunk(const TrellisCode& code, const uint8_t* cover, const float* costs, const uint8_t* message,
                  uint64_t rows, uint8_t* stego) {
  const int h = code.height;
  const std::size_t width = code.columns.size();
  const uint32_t states = uint32_t{1} << h;
  const std::size_t words = (states + 63) / 64;
  const double infinity = std::numeric_limits<double>::infinity();
  std::vector<double> weight(states, infinity), next(states);
  weight[0] = 0;
  // One bit a state a sample: whether the cheapest way into that state set
  // the sample's stego bit to 1.
  std::vector<uint64_t> path(rows * width * words, 0);

  uint64_t sample = 0;
  for (uint64_t row = 0; row < rows; ++row) {
    const uint32_t mask = RowMask(rows - row, h);
    for (std::size_t j = 0; j < width; ++j, ++sample) {
      const uint32_t column = code.columns[j] & mask;
      const double keep0 = cover[sample] ? costs[sample] : 0.0;
      const double keep1 = cover[sample] ? 0.0 : costs[sample];
      uint64_t* bits = &path[sample * words];
      for (uint32_t k = 0; k < states; ++k) {
        const double zero = weight[k] + keep0;
        const double one = weight[k ^ column] + keep1;
        if (one < zero) {
          next[k] = one;
          bits[k / 64] |= uint64_t{1} << (k % 64);
        } else {
          next[k] = zero;
        }
      }
      weight.swap(next);
    }
    // Row `row` is complete: only states whose lowest bit is the message's
    // go on, shifted out.
    for (uint32_t k = 0; k < states / 2; ++k) next[k] = weight[2 * k | message[row]];
    std::fill(next.begin() + states / 2, next.end(), infinity);
    weight.swap(next);
  }

  uint32_t state = 0;
  for (uint64_t row = rows; row-- > 0;) {
    state = (state << 1 | message[row]) & (states - 1);
    const uint32_t mask = RowMask(rows - row, h);
    for (std::size_t j = width; j-- > 0;) {
      --sample;
      const uint8_t y = (path[sample * words + state / 64] >> (state % 64)) & 1u;
      stego[sample] = y;
      if (y) state ^= code.columns[j] & mask;
    }
  }
  return weight[0];
}

// Mean over a (2r+1) x (2r+1) window, the plane's edge repeated outwards.
// Each window is summed afresh: flat areas cost around 1e10, and a running
// sum would lose the small costs next to them.
void BoxMean(const std::vector<float>& in, int width, int height, int r, std::vector<float>* out) {
  std::vector<double> rowsDone(in.size());
  for (int y = 0; y < height; ++y) {
    const float* line = &in[static_cast<std::size_t>(y) * width];
    for (int x = 0; x < width; ++x) {
      double sum = 0;
      for (int d = -r; d <= r; ++d) sum += line[std::clamp(x + d, 0, width - 1)];
      rowsDone[static_cast<std::size_t>(y) * width + x] = sum;
    }
  }
  out->resize(in.size());
  const double scale = 1.0 / ((2.0 * r + 1) * (2.0 * r + 1));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double sum = 0;
      for (int d = -r; d <= r; ++d) sum += rowsDone[static_cast<std::size_t>(std::clamp(y + d, 0, height - 1)) * width + x];
      (*out)[static_cast<std::size_t>(y) * width + x] = static_cast<float>(sum * scale);
    }
  }
}

}  // namespace

TrellisCode MakeTrellisCode(const uint8_t* stream, int height, int width) {
  TrellisCode code{height, std::vector<uint32_t>(static_cast<std::size_t>(width))};
  const uint32_t ends = (uint32_t{1} << (height - 1)) | 1u;
  for (int j = 0; j < width; ++j) {
    code.columns[j] = (LoadLe32(stream + 4 * j) & ((uint32_t{1} << height) - 1)) | ends;
  }
  return code;
}

void TrellisSyndrome(const TrellisCode& code, const uint8_t* bits, uint64_t messageBits, uint8_t* syndrome) {
  const std::size_t width = code.columns.size();
  uint64_t sample = 0;
  for (uint64_t first = 0; first < messageBits; first += kTrellisChunkBits) {
    const uint64_t rows = std::min(kTrellisChunkBits, messageBits - first);
    uint32_t window = 0;
    for (uint64_t row = 0; row < rows; ++row) {
      const uint32_t mask = RowMask(rows - row, code.height);
      for (std::size_t j = 0; j < width; ++j, ++sample) {
        if (bits[sample] & 1u) window ^= code.columns[j] & mask;
      }
      syndrome[first + row] = window & 1u;
      window >>= 1;
    }
  }
}

double TrellisEmbed(const TrellisCode& code, const uint8_t* cover, const float* costs, const uint8_t* message,
                    uint64_t messageBits, uint8_t* stego) {
  const std::size_t width = code.columns.size();
  double total = 0;
  for (uint64_t first = 0; first < messageBits; first += kTrellisChunkBits) {
    const uint64_t rows = std::min(kTrellisChunkBits, messageBits - first);
    const uint64_t at = first * width;
    total += EmbedChunk(code, cover + at, costs + at, message + first, rows, stego + at);
  }
  return total;
}

void HillCosts(const uint8_t* plane, int width, int height, float* costs) {
  const std::size_t size = static_cast<std::size_t>(width) * height;
  // The KB high-pass filter, the plane's edge mirrored outwards.
  static const int kKernel[3][3] = {{-1, 2, -1}, {2, -4, 2}, {-1, 2, -1}};
  const auto at = [&](int x, int y) {
    x = x < 0 ? -x : x >= width ? 2 * width - 2 - x : x;
    y = y < 0 ? -y : y >= height ? 2 * height - 2 - y : y;
    return static_cast<int>(plane[static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * width +
                                  std::clamp(x, 0, width - 1)]);
  };
  std::vector<float> residual(size);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int sum = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) sum += kKernel[dy + 1][dx + 1] * at(x + dx, y + dy);
      }
      residual[static_cast<std::size_t>(y) * width + x] = static_cast<float>(std::abs(sum)) / 4.0f;
    }
  }
  std::vector<float> spread;
  BoxMean(residual, width, height, 1, &spread);
  for (float& v : spread) v = 1.0f / (v + 1e-10f);
  std::vector<float> smoothed;
  BoxMean(spread, width, height, 7, &smoothed);
  std::copy(smoothed.begin(), smoothed.end(), costs);
}

}  // namespace lumenkeep

#include "engine/formats/embedding_costs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/parallel_ranges.h"

namespace lumenkeep {
namespace {

// Index `i` of a line of `size` reflected back into it beyond either end.
uint32_t Mirror(int64_t i, uint32_t size) {
  const int64_t period = 2 * int64_t{size};
  int64_t m = i % period;
  if (m < 0) m += period;
  return static_cast<uint32_t>(m < size ? m : period - 1 - m);
}

// Mean over a (2r+1) x (2r+1) window, in place. Running sums, in double so
// that small values beside large ones keep their digits.
void BoxMean(std::vector<float>* plane, uint32_t width, uint32_t height, int r) {
  std::vector<float>& values = *plane;
  std::vector<double> line(width);
  for (uint32_t y = 0; y < height; ++y) {
    float* row = &values[uint64_t{y} * width];
    double sum = 0;
    for (int d = -r; d <= r; ++d) sum += row[Mirror(d, width)];
    for (uint32_t x = 0; x < width; ++x) {
      line[x] = sum;
      sum += row[Mirror(int64_t{x} + r + 1, width)] - row[Mirror(int64_t{x} - r, width)];
    }
    std::copy(line.begin(), line.end(), row);
  }
  const double scale = 1.0 / ((2.0 * r + 1) * (2.0 * r + 1));
  std::vector<double> sums(width, 0.0);
  for (int d = -r; d <= r; ++d) {
    const float* row = &values[uint64_t{Mirror(d, height)} * width];
    for (uint32_t x = 0; x < width; ++x) sums[x] += row[x];
  }
  std::vector<float> out(values.size());
  for (uint32_t y = 0; y < height; ++y) {
    float* target = &out[uint64_t{y} * width];
    const float* entering = &values[uint64_t{Mirror(int64_t{y} + r + 1, height)} * width];
    const float* leaving = &values[uint64_t{Mirror(int64_t{y} - r, height)} * width];
    for (uint32_t x = 0; x < width; ++x) {
      target[x] = static_cast<float>(sums[x] * scale);
      sums[x] += double{entering[x]} - leaving[x];
    }
  }
  values.swap(out);
}

// A plane's costs as whole numbers: its median (of an even spread of up to
// 4096 samples) becomes 16.
void Quantise(const float* costs, uint64_t count, uint8_t* out) {
  std::vector<float> spread;
  const uint64_t step = std::max<uint64_t>(1, count / 4096);
  for (uint64_t i = 0; i < count; i += step) spread.push_back(costs[i]);
  std::nth_element(spread.begin(), spread.begin() + spread.size() / 2, spread.end());
  const double scale = 16.0 / spread[spread.size() / 2];
  for (uint64_t i = 0; i < count; ++i) {
    out[i] = static_cast<uint8_t>(std::clamp(std::lround(costs[i] * scale), 1L, 255L));
  }
}

}  // namespace

void HillCosts(const uint8_t* plane, uint32_t width, uint32_t height, float* costs) {
  static const int kKernel[3][3] = {{-1, 2, -1}, {2, -4, 2}, {-1, 2, -1}};
  std::vector<float> values(uint64_t{width} * height);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* rows[3];
    for (int d = 0; d < 3; ++d) rows[d] = plane + uint64_t{Mirror(int64_t{y} + d - 1, height)} * width;
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t columns[3] = {Mirror(int64_t{x} - 1, width), x, Mirror(int64_t{x} + 1, width)};
      int sum = 0;
      for (int dy = 0; dy < 3; ++dy) {
        for (int dx = 0; dx < 3; ++dx) sum += kKernel[dy][dx] * rows[dy][columns[dx]];
      }
      values[uint64_t{y} * width + x] = static_cast<float>(std::abs(sum));
    }
  }
  BoxMean(&values, width, height, 1);
  // A flat area has no residual at all; its cost is high but finite.
  for (float& v : values) v = 1.0f / (v + 1e-3f);
  BoxMean(&values, width, height, 7);
  std::copy(values.begin(), values.end(), costs);
}

std::vector<uint8_t> EmbeddingCosts(const uint8_t* samples, uint64_t count, const SampleGeometry& geometry) {
  std::vector<uint8_t> out(count);
  const uint64_t planeSize = std::max<uint64_t>(1, geometry.planeSize);
  const uint64_t planes = (count + planeSize - 1) / planeSize;
  const uint32_t width = std::max<uint32_t>(1, geometry.width);
  ForRangesInParallel(planes, 1, [&](uint64_t first, uint64_t end) {
    for (uint64_t p = first; p < end; ++p) {
      const uint64_t start = p * planeSize;
      const uint64_t size = std::min(planeSize, count - start);
      const uint64_t rows = size / width;
      if (rows == 0) {
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(start),
                  out.begin() + static_cast<std::ptrdiff_t>(start + size), uint8_t{16});
        continue;
      }
      std::vector<float> costs(rows * width);
      HillCosts(samples + start, width, static_cast<uint32_t>(rows), costs.data());
      Quantise(costs.data(), costs.size(), out.data() + start);
      // A row cut short by the end of the samples costs what the row above it does.
      for (uint64_t i = rows * width; i < size; ++i) out[start + i] = out[start + i - width];
    }
  });
  return out;
}

}  // namespace lumenkeep

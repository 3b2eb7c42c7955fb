// Syndrome-trellis codes and HILL costs on plain arrays.

#include "engine/formats/syndrome_trellis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace lumenkeep {
namespace {

std::vector<uint8_t> Stream(std::size_t size, uint32_t seed) {
  std::vector<uint8_t> out(size);
  uint32_t x = seed * 2654435761u + 7;
  for (auto& b : out) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(x >> 24);
  }
  return out;
}

std::vector<uint8_t> Bits(std::size_t size, uint32_t seed) {
  std::vector<uint8_t> bits = Stream(size, seed);
  for (auto& b : bits) b &= 1u;
  return bits;
}

TEST(SyndromeTrellis, TheReaderFindsTheMessageWithFewChanges) {
  const struct {
    int height, width;
    uint64_t messageBits;
    double mostChangesPerBit;  // LSB matching: 0.5
  } cases[] = {
      {7, 2, 3000, 0.33}, {7, 4, 5000, 0.25}, {7, 10, 9000, 0.17}, {10, 10, 2000, 0.16}, {2, 3, 100, 0.5},
      {7, 20, 1, 1.0},
  };
  for (const auto& c : cases) {
    const TrellisCode code = MakeTrellisCode(Stream(4 * c.width, 3).data(), c.height, c.width);
    const uint64_t n = c.messageBits * c.width;
    const std::vector<uint8_t> cover = Bits(n, 1), message = Bits(c.messageBits, 2);
    const std::vector<float> costs(n, 1.0f);
    std::vector<uint8_t> stego(n, 9), syndrome(c.messageBits, 9);
    const double cost = TrellisEmbed(code, cover.data(), costs.data(), message.data(), c.messageBits, stego.data());
    TrellisSyndrome(code, stego.data(), c.messageBits, syndrome.data());
    EXPECT_EQ(syndrome, message) << c.height << "/" << c.width;
    uint64_t changes = 0;
    for (uint64_t i = 0; i < n; ++i) changes += stego[i] != cover[i];
    EXPECT_EQ(cost, static_cast<double>(changes));
    EXPECT_LE(static_cast<double>(changes) / c.messageBits, c.mostChangesPerBit) << c.height << "/" << c.width;
  }
}

TEST(SyndromeTrellis, ExpensiveSamplesAreAvoided) {
  // Every other sample costs a thousand times more: almost all changes go
  // to the cheap ones.
  const TrellisCode code = MakeTrellisCode(Stream(40, 5).data(), 8, 10);
  const uint64_t bits = 3000, n = bits * 10;
  const std::vector<uint8_t> cover = Bits(n, 6), message = Bits(bits, 7);
  std::vector<float> costs(n);
  for (uint64_t i = 0; i < n; ++i) costs[i] = i % 2 ? 1000.0f : 1.0f;
  std::vector<uint8_t> stego(n), syndrome(bits);
  TrellisEmbed(code, cover.data(), costs.data(), message.data(), bits, stego.data());
  TrellisSyndrome(code, stego.data(), bits, syndrome.data());
  EXPECT_EQ(syndrome, message);
  uint64_t cheap = 0, dear = 0;
  for (uint64_t i = 0; i < n; ++i) (i % 2 ? dear : cheap) += stego[i] != cover[i];
  EXPECT_GT(cheap, 100u);
  EXPECT_LT(dear, cheap / 50);
}

TEST(HillCosts, SmoothAreasCostMoreThanTexture) {
  // Left half flat, right half noise.
  constexpr int kWidth = 64, kHeight = 32;
  std::vector<uint8_t> plane(kWidth * kHeight);
  const std::vector<uint8_t> noise = Stream(plane.size(), 9);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) plane[y * kWidth + x] = x < kWidth / 2 ? 128 : noise[y * kWidth + x];
  }
  std::vector<float> costs(plane.size());
  HillCosts(plane.data(), kWidth, kHeight, costs.data());
  for (int y = 0; y < kHeight; ++y) {
    EXPECT_GT(costs[y * kWidth + 2], 1000 * costs[y * kWidth + kWidth - 3]) << y;
    for (int x = 0; x < kWidth; ++x) EXPECT_GT(costs[y * kWidth + x], 0.0f);
  }
}

}  // namespace
}  // namespace lumenkeep

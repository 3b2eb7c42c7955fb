// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What changing a sample by one costs, for a writer that may choose where its
// changes go: HILL (Li, Wang, Huang and Li, 2014), an additive cost that is
// low in textured areas, where a change hides among the picture's own noise,
// and high in smooth ones, where it would stand out. A high-pass residual is
// averaged over 3 x 3, inverted, then averaged over 15 x 15.
#pragma once

#include <cstdint>
#include <vector>

namespace lumenkeep {

// How planar samples lie: rows of `width` samples, planes of `planeSize`
// samples one after another (the last plane may be cut short).
struct SampleGeometry {
  uint32_t width;
  uint64_t planeSize;
};

// The HILL cost of changing each sample of a width x height plane by one
// (mirrored beyond its edges): above 0, about 1000 at most.
void HillCosts(const uint8_t* plane, uint32_t width, uint32_t height, float* costs);
// The same, with working memory that the caller keeps from plane to plane.
void HillCosts(const uint8_t* plane, uint32_t width, uint32_t height, float* costs, std::vector<float>* scratch);

// Costs of the `count` samples as small whole numbers, 1 to 255: each
// plane's HILL costs scaled so that its median cost is 16, and clipped.
// Planes are worked on side by side.
std::vector<uint8_t> EmbeddingCosts(const uint8_t* samples, uint64_t count, const SampleGeometry& geometry);

}  // namespace lumenkeep

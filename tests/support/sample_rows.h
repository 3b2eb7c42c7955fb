// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Sample arrays that are not pictures, given a shape for the sealed writer's
// costs: rows of 40 samples (fewer when there are fewer), one plane.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/formats/embedding_costs.h"

namespace lumenkeep {

inline SampleGeometry SampleRows(uint64_t count) {
  return SampleGeometry{static_cast<uint32_t>(std::max<uint64_t>(1, std::min<uint64_t>(count, 40))), count};
}

}  // namespace lumenkeep

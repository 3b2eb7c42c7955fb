// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The application icon as PNG files compiled into the program, one for each
// size rendered from lumenkeep.svg, so that the window shows the same icon as
// the menu wherever the program runs from (installed or in its build folder).
#pragma once

#include <cstddef>

namespace lumenkeep {

struct AppIconImage {
  int size;  // width and height in pixels
  const unsigned char* png;
  std::size_t length;
};

// Smallest first.
extern const AppIconImage kAppIconImages[];
extern const std::size_t kAppIconImageCount;

}  // namespace lumenkeep

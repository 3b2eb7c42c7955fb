#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Cross-builds Lumenkeep for Windows: makes sure the MinGW-w64 libraries are
# in their cache (scripts/windows-deps.sh), configures BUILD_DIR for them and
# builds the given targets (all of them when none is given).
#
#   scripts/windows-build.sh BUILD_DIR [TARGET...]
set -euo pipefail

build_dir=${1:?usage: windows-build.sh BUILD_DIR [TARGET...]}
shift
source_dir=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}

deps=$(bash "$source_dir/scripts/windows-deps.sh" | tail -n 1)
cmake -S "$source_dir" -B "$build_dir" \
  -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-x86_64.cmake" \
  -DLUMENKEEP_WINDOWS_DEPS="$deps" -DCMAKE_BUILD_TYPE=Release -DLUMENKEEP_BUILD_BENCH=OFF \
  ${CMAKE_FLAGS:-}
if [ $# -eq 0 ]; then
  cmake --build "$build_dir" -j "$jobs"
else
  cmake --build "$build_dir" -j "$jobs" --target "$@"
fi

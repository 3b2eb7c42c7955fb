// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The system's own handle of an open file, with one owner: a descriptor on
// POSIX systems, a HANDLE on Windows.
#pragma once

#ifdef _WIN32
#include "engine/files/windows/unique_handle.h"
#else
#include "engine/files/unique_fd.h"
#endif

namespace lumenkeep {

#ifdef _WIN32
using UniqueNativeFile = UniqueHandle;
#else
using UniqueNativeFile = UniqueFd;
#endif

}  // namespace lumenkeep

// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Reached only by tests: what a save's temporary files are called, and a
// switch that makes saves behave as on a file system without unnamed
// temporary files. The product never calls these.
#pragma once

#include <string>

namespace lumenkeep::test_seams {

// Whether a file name is one of the temporaries of a save, of either kind.
bool IsSaveTemporaryName(const std::string& name);

// From now on, behave (or stop behaving) as on a file system without unnamed
// temporary files.
void UseNamedTemporariesOnly(bool namedOnly);

}  // namespace lumenkeep::test_seams

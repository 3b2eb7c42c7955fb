// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Arms the save faults of lumenkeep-cli-save-faults, the tool built with
// tests/support/save_faults.cpp, before its main() runs.

#include "tests/support/save_faults.h"

namespace {

const bool g_armed = [] {
  lumenkeep::test::ArmSaveFaultsFromEnvironment();
  return true;
}();

}  // namespace

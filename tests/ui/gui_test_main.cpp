// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// GoogleTest main for the window tests: starts the toolkit without entering
// its main loop, so tests create windows and call handlers directly.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/memconf.h>

#include <clocale>
#include <cstdio>

#include "tests/ui/gui_testing.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

  std::setlocale(LC_ALL, "C.UTF-8");
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "cannot start the toolkit: no display?\n");
    return 1;
  }
  wxTheApp->CallOnInit();
  // What windows remember stays in memory: tests leave the user's settings
  // alone, and each test that cares starts from its own.
  wxConfigBase::Set(new wxMemoryConfig);
  int result;
  {
    // Any dialog that no test expects fails the test instead of waiting for a click.
    lumenkeep::test::UnexpectedDialogGuard guard;
    result = RUN_ALL_TESTS();
  }
  delete wxConfigBase::Set(nullptr);
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}

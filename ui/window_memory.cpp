// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/window_memory.h"

#include <algorithm>

namespace lumenkeep::ui {
namespace {

// The leading slash makes each path absolute, so the store's current group does not matter.
const char kWidth[] = "/Window/Width";
const char kHeight[] = "/Window/Height";
const char kFolder[] = "/Files/LastFolder";

}  // namespace

std::optional<wxSize> RememberedWindowSize(const wxConfigBase& config) {
  long width = 0, height = 0;
  if (!config.Read(kWidth, &width) || !config.Read(kHeight, &height)) return std::nullopt;
  // Checked while still long, so the casts to int below cannot lose digits. 100000 itself still
  // passes.
  if (width <= 0 || height <= 0 || width > 100000 || height > 100000) return std::nullopt;
  return wxSize(static_cast<int>(width), static_cast<int>(height));
}

void RememberWindowSize(wxConfigBase& config, const wxSize& size) {
  config.Write(kWidth, static_cast<long>(size.GetWidth()));
  config.Write(kHeight, static_cast<long>(size.GetHeight()));
}

wxString RememberedFolder(const wxConfigBase& config) { return config.Read(kFolder, wxString()); }

void RememberFolder(wxConfigBase& config, const wxString& folder) { config.Write(kFolder, folder); }

wxSize SizeOnScreen(const wxSize& wanted, const wxSize& minimum, const wxSize& available) {
  // The room is applied after the minimum and so wins over it: want 300, least 400, room 350 gives
  // 350. The outer max keeps the result at 1 or more even when room is 0 or negative.
  const auto fit = [](int want, int least, int room) { return std::max(std::min(std::max(want, least), room), 1); };
  return wxSize(fit(wanted.GetWidth(), minimum.GetWidth(), available.GetWidth()),
                fit(wanted.GetHeight(), minimum.GetHeight(), available.GetHeight()));
}

}  // namespace lumenkeep::ui

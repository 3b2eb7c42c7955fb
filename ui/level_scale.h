// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The arithmetic of the level bar, free of any window: fill colour along a
// colour scale, fill width, caption and tooltip.
#pragma once

#include <vector>

#include <wx/colour.h>
#include <wx/string.h>

namespace lumenkeep::ui {

// A point on the bar's colour scale; `position` is a fraction of the maximum.
struct ColourStop {
  float position;
  wxColour colour;
};

// Adds a stop, keeping the list sorted by position; a stop at the same
// position as an existing one goes after it.
void InsertColourStop(std::vector<ColourStop>& stops, const ColourStop& stop);

// Fill colour for value/maximum, interpolated between the stops around the
// ratio (startColour at 0, endColour at 1); a full or over-full bar is
// endColour. Only called while the maximum is known (above 0).
wxColour InterpolateFillColour(const std::vector<ColourStop>& stops, const wxColour& startColour,
                               const wxColour& endColour, int value, int maximum);

// Black or white, whichever is the more readable on `background`: by its
// relative luminance, where the contrast with either is the same.
wxColour ContrastingTextColour(const wxColour& background);

// Width in pixels of the fill of a bar `width` pixels wide; 0 when the maximum
// is unknown (below 1). A value at or above the maximum fills the bar.
int FillWidth(int width, int value, int maximum);

// A number with its digits grouped in threes ("115,182"), by the locale's
// thousands separator, or a comma where the locale has none.
wxString GroupedNumber(long long number);

// The caption drawn in the bar: `text` when set, else "unknown size" while the
// maximum is below 1, else "<value> of <maximum> <unit>" ("77 of 115,182
// bytes").
wxString BarCaption(const wxString& text, int value, int maximum, const wxString& unit);

// "<maximum - value> of <maximum> <unit> left".
wxString BarTooltip(int value, int maximum, const wxString& unit);

}  // namespace lumenkeep::ui

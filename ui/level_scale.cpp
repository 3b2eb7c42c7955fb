// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/level_scale.h"
#include "ui/system_encoding.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>

#include <wx/strconv.h>
#include <wx/translation.h>

namespace lumenkeep::ui {

// Computes what a level bar shows from its value and maximum, keeping no state between calls.
// InsertColourStop keeps the stops in the ascending order that InterpolateFillColour relies on to
// find the pair around the ratio, which it then mixes channel by channel through Blend. BarCaption
// and BarTooltip write their numbers through GroupedNumber, which looks up the C locale's
// separator at each call.
void InsertColourStop(std::vector<ColourStop>& stops, const ColourStop& stop) {
  stops.push_back(stop);
  std::stable_sort(stops.begin(), stops.end(),
                   [](const ColourStop& a, const ColourStop& b) { return a.position < b.position; });
}

namespace {

unsigned char Blend(double t, unsigned char upper, unsigned char lower) {
  // The cast below drops the fraction: halfway between 0 and 255 gives 127.
  const double channel = t * upper + (1.0 - t) * lower;
  return static_cast<unsigned char>(static_cast<long long>(channel) & 0xFF);
}

}  // namespace

wxColour InterpolateFillColour(const std::vector<ColourStop>& stops, const wxColour& startColour,
                               const wxColour& endColour, int value, int maximum) {
  if (value >= maximum) return endColour;
  const float ratio = static_cast<float>(static_cast<double>(value) / maximum);

  // -1 marks that no stop lies below the ratio; the start colour at 0 then becomes the lower end.
  float lowerPosition = -1.0f;
  wxColour lowerColour, upperColour;
  float upperPosition = 1.0f;
  for (std::size_t i = 0; i < stops.size(); ++i) {
    // No early exit: in ascending order the last match is the nearest stop below the ratio. A stop
    // exactly at the ratio serves as the upper end.
    if (stops[i].position < ratio) {
      lowerPosition = stops[i].position;
      lowerColour = stops[i].colour;
      if (i + 1 < stops.size()) {
        upperPosition = stops[i + 1].position;
        upperColour = stops[i + 1].colour;
      } else {
        upperPosition = 1.0f;
        upperColour = endColour;
      }
    }
  }
  if (lowerPosition < 0.0f) {
    lowerPosition = 0.0f;
    lowerColour = startColour;
    if (stops.empty()) {
      upperPosition = 1.0f;
      upperColour = endColour;
    } else {
      upperPosition = stops.front().position;
      upperColour = stops.front().colour;
    }
  }

  // With one stop at 0.5, value 75 of 100 falls between it and the end colour: (0.75 - 0.5) / (1 -
  // 0.5) = 0.5, an even mix.
  const float t = static_cast<float>((ratio - lowerPosition) / (upperPosition - lowerPosition));
  return wxColour(Blend(t, upperColour.Red(), lowerColour.Red()), Blend(t, upperColour.Green(), lowerColour.Green()),
                  Blend(t, upperColour.Blue(), lowerColour.Blue()), 255);
}

namespace {

// Undoes the sRGB curve, since relative luminance is a weighted sum of linear light, not of stored
// channel values.
double LinearChannel(unsigned char channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

wxColour ContrastingTextColour(const wxColour& background) {
  const double luminance = 0.2126 * LinearChannel(background.Red()) + 0.7152 * LinearChannel(background.Green()) +
                           0.0722 * LinearChannel(background.Blue());
  // (L + 0.05) / 0.05 against black equals 1.05 / (L + 0.05) against white
  // at L = sqrt(1.05 * 0.05) - 0.05.
  const double even = std::sqrt(1.05 * 0.05) - 0.05;
  // The threshold is about 0.179: grey 128, with luminance near 0.216, gets black text; grey 100,
  // near 0.127, gets white.
  return luminance > even ? wxColour(0, 0, 0) : wxColour(255, 255, 255);
}

int FillWidth(int width, int value, int maximum) {
  if (maximum < 1) return 0;
  // At 300 pixels, 50 of 200 fills 300 * 50 / 200 = 75; 250 of 200 is clamped and fills 300.
  const int clamped = value >= maximum ? maximum : value;
  // 64-bit so that a wide bar and a large value cannot overflow.
  return static_cast<int>(static_cast<int64_t>(width) * clamped / maximum);
}

namespace {

wxString ThousandsSeparator() {
  const std::lconv* conventions = std::localeconv();
  if (conventions != nullptr && conventions->thousands_sep != nullptr && conventions->thousands_sep[0] != '\0') {
    const wxString separator(conventions->thousands_sep, SystemNarrowEncoding());
    // Bytes that fail to decode leave an empty string, and the comma takes over.
    if (!separator.empty()) return separator;
  }
  return ",";
}

}  // namespace

wxString GroupedNumber(long long number) {
  // Digits of the magnitude, computed unsigned so that the smallest number
  // has one too.
  unsigned long long magnitude =
      number < 0 ? 0ULL - static_cast<unsigned long long>(number) : static_cast<unsigned long long>(number);
  const wxString separator = ThousandsSeparator();
  wxString grouped;
  int digits = 0;
  // The body runs before the test, so that 0 still yields one digit.
  do {
    // Digits come lowest first, so the separator goes in front just before the 4th, 7th and so on:
    // 115182 grows from "182" to ",182" to "5,182".
    if (digits > 0 && digits % 3 == 0) grouped.Prepend(separator);
    grouped.Prepend(static_cast<wxChar>('0' + magnitude % 10));
    magnitude /= 10;
    ++digits;
  } while (magnitude != 0);
  if (number < 0) grouped.Prepend('-');
  return grouped;
}

wxString BarCaption(const wxString& text, int value, int maximum, const wxString& unit) {
  if (!text.empty()) return text;
  if (maximum < 1) return _("unknown size");
  // TRANSLATORS: the counter's caption, "77 of 115,182 bytes": the space
  // used, the image's capacity and the unit ("bytes", translated apart).
  return wxString::Format(_("%s of %s %s"), GroupedNumber(value), GroupedNumber(maximum), unit);
}

// The maximum is widened before the subtraction, so a negative value cannot overflow an int. A
// value past the maximum gives a negative count: 1200 of 1000 leaves -200.
wxString BarTooltip(int value, int maximum, const wxString& unit) {
  // TRANSLATORS: the counter's tooltip, "115,105 of 115,182 bytes left": the
  // space left, the image's capacity and the unit ("bytes", translated apart).
  return wxString::Format(_("%s of %s %s left"), GroupedNumber(static_cast<long long>(maximum) - value),
                          GroupedNumber(maximum), unit);
}

}  // namespace lumenkeep::ui

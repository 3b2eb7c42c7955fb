// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/strength_rating.h"

#include <cwctype>

#include <wx/translation.h>

namespace lumenkeep::ui {
namespace {

enum class CharClass { Upper, Lower, Digit, Other };

CharClass Classify(wchar_t c) {
  if (std::iswupper(static_cast<wint_t>(c))) return CharClass::Upper;
  if (std::iswlower(static_cast<wint_t>(c))) return CharClass::Lower;
  if (std::iswdigit(static_cast<wint_t>(c))) return CharClass::Digit;
  return CharClass::Other;
}

// The password's characters in place: rating runs on every keystroke, and a
// copy would be one more secret to wipe.
struct Characters {
  const wchar_t* data;
  int size;
  wchar_t operator[](int i) const { return data[i]; }
  const wchar_t* begin() const { return data; }
  const wchar_t* end() const { return data + size; }
};

// Runs of consecutive upper-case letters, lower-case letters or digits cost
// 2 per character beyond the second. Other characters are skipped: they
// neither extend nor end a run.
int RunPenalty(const Characters& text) {
  int penalty = 0;
  int length = 0;
  CharClass current = CharClass::Other;
  auto endRun = [&] {
    if (length >= 3) penalty += 2 * (length - 2);
  };
  for (wchar_t c : text) {
    const CharClass cls = Classify(c);
    if (cls == CharClass::Other) continue;
    if (length > 0 && cls == current) {
      ++length;
    } else {
      endRun();
      current = cls;
      length = 1;
    }
  }
  endRun();
  return penalty;
}

// Sequences of neighbouring character codes (each step +1 or -1, in either
// direction) cost 3 per step beyond the second.
int SequencePenalty(const Characters& text) {
  int penalty = 0;
  int steps = 0;
  auto endSequence = [&] {
    if (steps >= 3) penalty += 3 * (steps - 2);
    steps = 0;
  };
  for (int i = 1; i < text.size; ++i) {
    const long difference = static_cast<long>(text[i]) - static_cast<long>(text[i - 1]);
    if (difference == 1 || difference == -1) {
      ++steps;
    } else {
      endSequence();
    }
  }
  endSequence();
  return penalty;
}

}  // namespace

int RatePassword(const wxString& password) {
  const Characters text{password.wc_str(), static_cast<int>(password.length())};
  const int n = text.size;
  if (n == 0) return 0;

  int upper = 0, lower = 0, digits = 0, others = 0;
  for (wchar_t c : text) {
    switch (Classify(c)) {
      case CharClass::Upper: ++upper; break;
      case CharClass::Lower: ++lower; break;
      case CharClass::Digit: ++digits; break;
      case CharClass::Other: ++others; break;
    }
  }
  const int classes = (upper > 0) + (lower > 0) + (digits > 0) + (others > 0);

  int score = 2 * (4 * n + 2 * digits + 3 * others - lower - upper);
  if (n > 8 && classes >= 3) score += 2 * n;
  if (lower + upper == n) score -= n;
  if (digits == n) score -= n;

  // Repeats compare lower-cased characters, one pair at a time.
  for (int i = 1; i < n; ++i) {
    if (std::towlower(static_cast<wint_t>(text[i])) == std::towlower(static_cast<wint_t>(text[i - 1]))) --score;
  }
  score -= RunPenalty(text);
  score -= SequencePenalty(text);
  return score;
}

wxString StrengthLabel(int score) {
  // TRANSLATORS: the password strength meter's words, from worst to best:
  // Too Short, Very Weak, Weak, Good, Strong, Very Strong.
  if (score == 0) return _("Too Short");
  if (score > 80) return _("Very Strong");
  if (score > 60) return _("Strong");
  if (score > 40) return _("Good");
  if (score > 20) return _("Weak");
  return _("Very Weak");
}

}  // namespace lumenkeep::ui

// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The plain text form of a key list, as it is stored inside a hidden message:
// "keys:\n", then for each pair the key, a line feed, the value, a line feed.
// No escaping; the parser pairs lines blindly. Both directions take time in
// proportion to the text, and the checks make no copy of it.
#pragma once

#include <cstddef>
#include <vector>

#include <wx/string.h>

#include "ui/text_conversion.h"

namespace lumenkeep::ui {

extern const wxString kKeyListPrefix;  // "keys:\n"

// Whether the "Keys" box may switch to key view for this text: the empty text,
// or a text starting with the prefix whose number of non-empty lines
// (the "keys:" line included) is odd.
bool IsKeyListText(const wxString& text);

// Where one pair lies in a text form: offsets and lengths in characters.
struct KeyListRow {
  std::size_t keyStart, keyLength;
  std::size_t valueStart, valueLength;
};

// The pairs of a text form, as places in it, so that no piece of a secret
// is copied before it is needed. The first six characters are dropped
// unexamined (a shorter text is used whole); a final key without its line
// feed is dropped, a final value without its line feed is kept.
std::vector<KeyListRow> ParseKeyListText(const wxString& text);

// One row of the list, held as secrets.
struct KeyValuePair {
  SecretText key;
  SecretText value;
};

// The text form of a list: "keys:\n", then key, line feed, value, line feed
// for each row. Built in one buffer of the final length, so that no partial
// copy is left behind.
SecretText BuildKeyListText(const std::vector<KeyValuePair>& rows);

}  // namespace lumenkeep::ui

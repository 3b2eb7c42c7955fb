// The plain text form of a key list, as it is stored inside a hidden message:
// "keys:\n", then for each pair the key, a line feed, the value, a line feed.
// No escaping; the parser pairs lines blindly.
#pragma once

#include <utility>
#include <vector>

#include <wx/string.h>

extern const wxString kKeyListPrefix;  // "keys:\n"

using KeyValueRows = std::vector<std::pair<wxString, wxString>>;

// Whether the "Keys" box may switch to key view for this text: the empty text,
// or a text starting with the prefix whose number of non-empty lines
// (the "keys:" line included) is odd.
bool IsKeyListText(const wxString& text);

// The rows of a text form. The first six characters are dropped unexamined; a
// final key without its line feed is dropped, a final value without its line
// feed is kept.
KeyValueRows ParseKeyListText(const wxString& text);

// The text form of the rows.
wxString BuildKeyListText(const KeyValueRows& rows);

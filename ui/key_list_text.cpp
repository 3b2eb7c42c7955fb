#include "ui/key_list_text.h"

#include <wx/tokenzr.h>

const wxString kKeyListPrefix = "keys:\n";

bool IsKeyListText(const wxString& text) {
  if (text.empty()) return true;
  if (!text.StartsWith(kKeyListPrefix)) return false;
  // With a whitespace delimiter the default tokenizer mode returns no empty
  // tokens: runs of line feeds count as one separator.
  wxStringTokenizer lines(text, "\n");
  int nonEmpty = 0;
  while (lines.HasMoreTokens()) {
    if (!lines.GetNextToken().empty()) ++nonEmpty;
  }
  return nonEmpty % 2 == 1;
}

KeyValueRows ParseKeyListText(const wxString& text) {
  KeyValueRows rows;
  wxString rest = text.length() >= kKeyListPrefix.length() ? text.Mid(kKeyListPrefix.length()) : text;
  while (true) {
    const int keyEnd = rest.Find('\n');
    if (keyEnd == wxNOT_FOUND) break;
    const wxString key = rest.Left(static_cast<size_t>(keyEnd));
    rest = rest.Mid(static_cast<size_t>(keyEnd) + 1);
    const int valueEnd = rest.Find('\n');
    if (valueEnd == wxNOT_FOUND) {
      rows.emplace_back(key, rest);
      break;
    }
    rows.emplace_back(key, rest.Left(static_cast<size_t>(valueEnd)));
    rest = rest.Mid(static_cast<size_t>(valueEnd) + 1);
  }
  return rows;
}

wxString BuildKeyListText(const KeyValueRows& rows) {
  wxString text = kKeyListPrefix;
  for (const auto& row : rows) {
    text << row.first << '\n' << row.second << '\n';
  }
  return text;
}

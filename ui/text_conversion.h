// Text and bytes at the engine's boundary, in the encoding of the current
// system locale. Nothing is ever turned silently into an empty string.
#pragma once

#include <optional>
#include <string>

#include <wx/string.h>

// The bytes of `text` in the locale's encoding, or nothing when some
// character of it cannot be represented there.
std::optional<std::string> ToLocaleBytes(const wxString& text);

// The text of `bytes` in the locale's encoding; bytes that are not valid text
// there are decoded one by one as Latin-1 instead.
wxString FromLocaleBytes(const std::string& bytes);

// How many bytes the engine stores for `text`: its length in the locale's
// encoding (its length in characters if it cannot be represented).
int StoredByteCount(const wxString& text);

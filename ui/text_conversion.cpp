#include "ui/text_conversion.h"

#include <wx/strconv.h>

std::optional<std::string> ToLocaleBytes(const wxString& text) {
  if (text.empty()) return std::string();
  size_t length = 0;
  const wxWCharBuffer wide = text.wc_str();
  const wxCharBuffer bytes = wxConvLibc.cWC2MB(wide.data(), text.length(), &length);
  if (length == wxCONV_FAILED || bytes.data() == nullptr) return std::nullopt;
  return std::string(bytes.data(), length);
}

wxString FromLocaleBytes(const std::string& bytes) {
  if (bytes.empty()) return wxString();
  size_t length = 0;
  const wxWCharBuffer wide = wxConvLibc.cMB2WC(bytes.data(), bytes.size(), &length);
  if (length != wxCONV_FAILED && wide.data() != nullptr) return wxString(wide.data(), length);
  return wxString(bytes.data(), wxConvISO8859_1, bytes.size());
}

int StoredByteCount(const wxString& text) {
  const std::optional<std::string> bytes = ToLocaleBytes(text);
  return static_cast<int>(bytes ? bytes->size() : text.length());
}

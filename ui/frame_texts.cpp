#include "ui/frame_texts.h"

#include <wx/filename.h>

namespace lumenkeep::ui {

wxString ImageName(const wxString& path) { return wxFileName(path).GetFullName(); }

wxString WindowTitle(const wxString& path) {
  if (path.empty()) return "Lumenkeep";
  return ImageName(path) + wxString::FromUTF8(" \xE2\x80\x93 Lumenkeep");
}

wxString HiddenStatus(const wxString& path) { return "Message hidden in " + ImageName(path); }

wxString ReadStatus(const wxString& path) { return "Message read from " + ImageName(path); }

wxString ImageErrorDetail(const wxString& path, const wxString& reason) {
  if (reason.empty()) return path;
  return path + ": " + reason;
}

}  // namespace lumenkeep::ui

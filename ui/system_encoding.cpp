// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/system_encoding.h"

#include <wx/strconv.h>

#ifdef __WXMSW__
#include <windows.h>
#endif

namespace lumenkeep::ui {

#ifdef __WXMSW__
namespace {

// CP_ACP through the system's own conversions. The manifest makes that
// UTF-8 on Windows 10 version 1903 and later; older systems keep their legacy
// code page (Windows-1252 in Western Europe), in which characters outside it
// cannot be written at all.
class AnsiCodePage : public wxMBConv {
 public:
  size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen = wxNO_LEN) const override {
    const int count = srcLen == wxNO_LEN ? -1 : static_cast<int>(srcLen);
    const int written = MultiByteToWideChar(CodePage(), MB_ERR_INVALID_CHARS, src, count, dst,
                                            dst == nullptr ? 0 : static_cast<int>(dstLen));
    return written == 0 && count != 0 ? wxCONV_FAILED : static_cast<size_t>(written);
  }

  size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override {
    const int count = srcLen == wxNO_LEN ? -1 : static_cast<int>(srcLen);
    const UINT page = CodePage();
    // UTF-8 refuses lone surrogates; a legacy page must not swap in a
    // "best fit" or the default character, which would hide other bytes
    // than the user typed.
    BOOL usedDefault = FALSE;
    const bool utf8 = page == CP_UTF8;
    const int written =
        WideCharToMultiByte(page, utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS, src, count, dst,
                            dst == nullptr ? 0 : static_cast<int>(dstLen), nullptr, utf8 ? nullptr : &usedDefault);
    if ((written == 0 && count != 0) || usedDefault) return wxCONV_FAILED;
    return static_cast<size_t>(written);
  }

  size_t GetMBNulLen() const override { return 1; }
  wxMBConv* Clone() const override { return new AnsiCodePage; }

 private:
  static UINT CodePage() { return GetACP(); }
};

}  // namespace

const wxMBConv& SystemNarrowEncoding() {
  static const AnsiCodePage encoding;
  return encoding;
}
#else
const wxMBConv& SystemNarrowEncoding() { return wxConvLibc; }
#endif

}  // namespace lumenkeep::ui

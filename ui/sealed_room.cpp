// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/sealed_room.h"

#include <wx/translation.h>

#include "ui/level_scale.h"

namespace lumenkeep::ui {

wxString SealedRefusal(const SealedRoom& room) {
  if (room.capacity < 0) return _("Image is too small to hold a sealed message");
  if (room.messageBytes <= static_cast<uint64_t>(room.capacity)) return wxString();
  // The counter's way of counting, so that the two numbers read alike.
  // TRANSLATORS: the message's size and the sealed capacity, in bytes. English
  // says "bytes" for every number; the form follows the capacity.
  return wxString::Format(wxPLURAL("Message exceeds file limit when sealed: %s of %s bytes",
                                   "Message exceeds file limit when sealed: %s of %s bytes", room.capacity),
                          GroupedNumber(static_cast<long long>(room.messageBytes)), GroupedNumber(room.capacity));
}

}  // namespace lumenkeep::ui

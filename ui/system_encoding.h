// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The system's narrow text encoding, in which messages and passwords become
// the bytes that are hidden: the C library's locale encoding on Linux, the
// ANSI code page on Windows.
//
// On Windows the C runtime's own locale would not do: it knows nothing of the
// UTF-8 code page that the program's manifest asks for, and would read
// UTF-8 bytes as Windows-1252.
#pragma once

class wxMBConv;

namespace lumenkeep::ui {

// Strict both ways: a character the encoding cannot hold, or bytes that are
// not valid in it, make the conversion fail instead of being replaced by a
// look-alike or a question mark.
const wxMBConv& SystemNarrowEncoding();

}  // namespace lumenkeep::ui

// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// For the crypto files that call libsodium: it must be started once before
// use. Not for callers outside crypto/.
#pragma once

namespace lumenkeep {

// Starts libsodium the first time; thread-safe and cheap after that. It
// fails only without a system random source, and then nothing sealed can be
// made safely: the program stops, as on the cipher's failed self-checks.
void EnsureSodium();

}  // namespace lumenkeep

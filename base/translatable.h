// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Texts the user reads, defined below the front ends. They stay English here:
// the engine knows neither a locale nor a window. N_ only marks them, so that
// xgettext puts them in the translators' catalog; each front end translates
// them where it shows them.
#pragma once

// Guarded: the toolkit's translation header defines it too.
#ifndef N_
#define N_(text) text
#endif

// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The image layer including the formats layer: the layering check must refuse it.
#include "engine/formats/magic.h"

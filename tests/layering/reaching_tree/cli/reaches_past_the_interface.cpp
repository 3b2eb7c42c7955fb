// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A front end that includes an image header: the layering check must refuse it.
#include "engine/image/carrier_image.h"

#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Packs square PNG icons into one Windows .ico file, each stored as PNG.

    pack_ico.py OUTPUT.ico SIZE/icon.png...

Windows Vista and later read PNG entries of any size; an entry of 256 pixels
is written with width and height 0, as the format wants.
"""

import os
import struct
import sys


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG file")
    return struct.unpack(">II", data[16:24])


def main(output, inputs):
    images = []
    for path in inputs:
        with open(path, "rb") as f:
            data = f.read()
        width, height = png_size(data)
        if width != height or width > 256:
            raise ValueError(f"{path}: icons must be square and at most 256 pixels")
        images.append((width, data))
    images.sort()

    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = b""
    for size, data in images:
        side = size % 256  # 256 is written as 0
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(output + ".tmp", "wb") as f:
        f.write(header + entries + b"".join(data for _, data in images))
    os.replace(output + ".tmp", output)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2:])

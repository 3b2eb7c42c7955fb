#!/bin/sh

# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Grey 256 x 256 covers cut from the photographs of Debian's mate-backgrounds
# (the twelve in nature/), for bench/spam_detector. Each photo is first shrunk
# to 70%, which blurs away the 8 x 8 block grid its JPEG compression left and
# would otherwise help any detector, then turned to grey (luminance) and cut
# into whole tiles: 246 covers. They are not kept in git.
#
#   bench/photo_covers.sh [OUTPUT_DIR]          (build/bench/photo_covers)
#
# Installs mate-backgrounds when it is missing (needs root or sudo), and uses
# ImageMagick's convert and identify for the decoding, which only the bench
# does: nothing the product builds links them.
set -eu

out=${1:-build/bench/photo_covers}
photos=/usr/share/backgrounds/mate/nature
scale=70
tile=256

if ! ls "$photos"/*.jpg >/dev/null 2>&1; then
  if [ "$(id -u)" = 0 ]; then sudo=; else sudo=sudo; fi
  $sudo apt-get install -y --no-install-recommends mate-backgrounds
fi
for tool in convert identify; do
  command -v "$tool" >/dev/null || { echo "$tool (ImageMagick) is needed" >&2; exit 1; }
done

mkdir -p "$out"
rm -f "$out"/*.png
count=0
for photo in "$photos"/*.jpg; do
  name=$(basename "$photo" .jpg)
  # Only whole tiles: the shrunk size rounded down to a multiple of the tile.
  size=$(identify -format '%w %h' "$photo")
  w=$(( ${size% *} * scale / 100 / tile * tile ))
  h=$(( ${size#* } * scale / 100 / tile * tile ))
  convert "$photo" -resize "$scale%" -colorspace Gray -gravity center -crop "${w}x${h}+0+0" +repage \
    -crop "${tile}x${tile}" +repage -depth 8 -define png:color-type=0 "$out/$name-%03d.png"
  count=$(( count + (w / tile) * (h / tile) ))
done
echo "$count covers of ${tile} x ${tile} grey in $out"

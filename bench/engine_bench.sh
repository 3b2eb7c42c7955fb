#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Times lumenkeep-cli hide and reveal beside the floor: a plain load (+ save)
# of the same file through the CImg library, built with the same flags.
#
# Pictures: a photo-like 4000x3000 RGB image as PNG and as BMP, and a flat,
# screenshot-like 3840x2160 PNG; messages of 1 KiB and 1 MiB. For each
# command: the median of RUNS runs in wall-clock and in CPU time (user +
# system; steadier on a shared machine), the ratios to the floor, the peak
# resident size, and that peak over the raw samples plus the file's size.
# For PNG, the carrier's size over the size CImg's writer gives the same
# samples. The photo is also hidden in and read as a sealed carrier; those
# rows include the key derivation (about a second and 256 MiB;
# build/bench/sealed_bench times it and the spreading apart).
#
#   bench/engine_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail

build=${1:-build}
runs=${2:-5}
cli=$build/cli/lumenkeep-cli
floor=$build/bench/cimg_floor
[ -x /usr/bin/time ] || { echo "needs GNU time (Debian package 'time')" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LUMENKEEP_PASSWORD="benchmark passphrase"

"$floor" photo "$work/photo.png" 4000 3000
"$floor" photo "$work/photo.bmp" 4000 3000
"$floor" screenshot "$work/flat.png" 3840 2160
head -c 1024 /dev/urandom > "$work/msg-1KiB"
head -c 1048576 /dev/urandom > "$work/msg-1MiB"

# Runs a command RUNS times on a fresh copy of an image (as run.EXT); prints
# "wall_seconds cpu_seconds peak_kib": the medians and the largest peak.
measure() {
  local image=$1; shift
  local walls=() cpus=() peak=0
  for _ in $(seq "$runs"); do
    cp "$work/$image" "$work/run.${image##*.}"
    sync
    local start end
    start=$(date +%s%N)
    # `times` gives the children's user and system time to the millisecond.
    ( /usr/bin/time -f "%M" -o "$work/peak" "$@" > /dev/null 2>&1 || true; times ) > "$work/times"
    end=$(date +%s%N)
    read -r k < "$work/peak"
    [ "$k" -gt "$peak" ] && peak=$k
    walls+=("$(awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }')")
    cpus+=("$(awk 'NR == 2 { n = split($0, t, /[ ms]+/); printf "%.4f", t[1] * 60 + t[2] + t[3] * 60 + t[4] }' "$work/times")")
  done
  local mid=$(( (runs + 1) / 2 ))
  printf '%s %s %s\n' "$(printf '%s\n' "${walls[@]}" | sort -n | sed -n "${mid}p")" \
    "$(printf '%s\n' "${cpus[@]}" | sort -n | sed -n "${mid}p")" "$peak"
}

row() {  # picture message format command wall cpu peak_kib floor_wall floor_cpu raw_bytes file_bytes [size_ratio]
  awk -v p="$1" -v m="$2" -v f="$3" -v c="$4" -v w="$5" -v u="$6" -v k="$7" -v fw="$8" -v fu="$9" \
      -v raw="${10}" -v file="${11}" -v size="${12:--}" 'BEGIN {
    printf "%-9s %-5s %-7s %-7s %8.3f %8.3f %6.2f %8.3f %8.3f %6.2f %9.1f %6.2f %6s\n",
      p, m, f, c, w, fw, w / fw, u, fu, u / fu, k / 1024, k * 1024 / (raw + file), size }'
}

printf '%-9s %-5s %-7s %-7s %8s %8s %6s %8s %8s %6s %9s %6s %6s\n' picture msg format command wall floor ratio \
  cpu floor ratio peak_MiB xmem size
for picture in photo.png photo.bmp flat.png; do
  case $picture in flat.png) raw=$((3840 * 2160 * 3)) ;; *) raw=$((4000 * 3000 * 3)) ;; esac
  ext=${picture##*.}
  file_bytes=$(stat -c %s "$work/$picture")
  read -r save_w save_u _ < <(measure "$picture" "$floor" loadsave "$work/run.$ext")
  formats=(default sealed)
  [ "$picture" = flat.png ] && formats=(default)
  for size in 1KiB 1MiB; do
    for format in "${formats[@]}"; do
      flags=()
      [ "$format" = sealed ] && flags=(--sealed)
      read -r hide_w hide_u hide_k < <(measure "$picture" "$cli" hide "$work/run.$ext" "${flags[@]}" \
        --message-file "$work/msg-$size")
      carrier="carrier-$format-$size.$ext"
      cp "$work/$picture" "$work/$carrier"
      "$cli" hide "$work/$carrier" "${flags[@]}" --message-file "$work/msg-$size"
      size_ratio=-
      if [ "$ext" = png ]; then
        # The same samples through CImg's writer.
        cp "$work/$carrier" "$work/cimg-$carrier"
        "$floor" loadsave "$work/cimg-$carrier"
        size_ratio=$(awk -v a="$(stat -c %s "$work/$carrier")" -v b="$(stat -c %s "$work/cimg-$carrier")" \
          'BEGIN { printf "%.3f", a / b }')
      fi
      read -r load_w load_u _ < <(measure "$carrier" "$floor" load "$work/run.$ext")
      read -r reveal_w reveal_u reveal_k < <(measure "$carrier" "$cli" reveal "$work/run.$ext")
      row "$picture" "$size" "$format" hide "$hide_w" "$hide_u" "$hide_k" "$save_w" "$save_u" "$raw" \
        "$file_bytes" "$size_ratio"
      row "$picture" "$size" "$format" reveal "$reveal_w" "$reveal_u" "$reveal_k" "$load_w" "$load_u" "$raw" \
        "$(stat -c %s "$work/$carrier")"
    done
  done
done

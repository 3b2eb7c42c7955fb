#!/usr/bin/env bash
# Times lumenkeep-cli hide and reveal on a photo-like 4000x3000 RGB image, as
# PNG and as BMP, with a 1 KiB and a 1 MiB message, in the default and the
# sealed format, beside the floor: a plain load (+ save) of the same file
# through the same image library. Reports the median of several runs, the
# ratio to the floor and the peak memory. (Sealed rows include the key
# derivation, about a second and 256 MiB; build/bench/sealed_bench times it
# and the spreading apart.)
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
head -c 1024 /dev/urandom > "$work/msg-1KiB"
head -c 1048576 /dev/urandom > "$work/msg-1MiB"
raw=$((4000 * 3000 * 3))

# Runs a command RUNS times on a fresh copy of the image; prints "seconds kib"
# of the median run (by time) and the largest peak resident size.
measure() {
  local image=$1; shift
  local times=() peak=0
  for _ in $(seq "$runs"); do
    cp "$work/$image" "$work/run.${image##*.}"
    sync
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$work/t" "$@" > /dev/null
    end=$(date +%s%N)
    read -r k < "$work/t"
    times+=("$(awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }')")
    [ "$k" -gt "$peak" ] && peak=$k
  done
  printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")" "$peak"
}

printf '%-5s %-5s %-8s %-7s %9s %9s %7s %10s %8s\n' format msg carrier command seconds floor ratio peak_MiB xraw
for ext in png bmp; do
  read -r loadsave_s _ < <(measure "photo.$ext" "$floor" loadsave "$work/run.$ext")
  read -r load_s _ < <(measure "photo.$ext" "$floor" load "$work/run.$ext")
  for size in 1KiB 1MiB; do
    for carrier in default sealed; do
      flags=()
      [ "$carrier" = sealed ] && flags=(--sealed)
      read -r hide_s hide_k < <(measure "photo.$ext" "$cli" hide "$work/run.$ext" "${flags[@]}" --message-file "$work/msg-$size")
      cp "$work/photo.$ext" "$work/carrier.$ext"
      "$cli" hide "$work/carrier.$ext" "${flags[@]}" --message-file "$work/msg-$size"
      read -r reveal_s reveal_k < <(measure "carrier.$ext" "$cli" reveal "$work/run.$ext")
      for row in "hide $hide_s $loadsave_s $hide_k" "reveal $reveal_s $load_s $reveal_k"; do
        set -- $row
        awk -v f="$ext" -v m="$size" -v t="$carrier" -v c="$1" -v s="$2" -v fl="$3" -v k="$4" -v raw="$raw" 'BEGIN {
          printf "%-5s %-5s %-8s %-7s %9.3f %9.3f %7.2f %10.1f %8.2f\n", f, m, t, c, s, fl, s / fl, k / 1024, k * 1024 / raw }'
      done
    done
  done
done

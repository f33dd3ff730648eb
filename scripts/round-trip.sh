#!/usr/bin/env bash
# Installs a generated login image on a fresh demo volume and restores the original, without a
# display, and renders the window after each job.
#   scripts/round-trip.sh [VERSION] OUTDIR
# VERSION is 10.5, 10.6, 10.7, 10.7.4 or 10.8 (default 10.8). Writes after-set.png (the current
# preview shows the installed picture) and after-reset.png (the system's own image again), with
# the usual screenshots, and prints their paths. Runs with --elevation none on a volume you own.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${SCENEVA_BUILD_DIR:-$top/build}"
version="10.8"
if [ $# -gt 1 ] && [[ "$1" =~ ^10\.[0-9.]+$ ]]; then version="$1"; shift; fi
[ $# -eq 1 ] || { sed -n '4p' "$0" | sed 's/^# *//' >&2; exit 2; }
out="$1"

"$top/scripts/build.sh" >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/tools/demovolume/sceneva-demo-volume" --system "$version" \
  --balloonhelp "$build/Sceneva.app/Contents/Resources/BalloonHelp" "$work/volume" >/dev/null
mkdir -p "$work/home/Library/Preferences"
convert -size 1920x1200 gradient:orange-navy "$work/new login image.jpg"
"$top/scripts/screenshot.sh" "$out" --root "$work/volume" --home "$work/home" --screen 1440x900 \
  --elevation none --drop-image "$work/new login image.jpg" --set --reset

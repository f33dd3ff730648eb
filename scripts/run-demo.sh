#!/usr/bin/env bash
# Builds Sceneva, writes a demo Mac OS X volume and home folder under demo/, and starts the
# program on them. Without a display it renders the windows to PNG files instead.
#   scripts/run-demo.sh [VERSION] [program options...]
# VERSION is 10.5, 10.6, 10.7, 10.7.4 or 10.8 (default 10.8). The volume and home folder are kept
# between runs, so the second run finds the backup the first one took; delete demo/ to start afresh.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${SCENEVA_BUILD_DIR:-$top/build}"
version="10.8"
if [ $# -gt 0 ] && [[ "$1" =~ ^10\.[0-9.]+$ ]]; then version="$1"; shift; fi

"$top/scripts/build.sh"
demo="$top/demo/$version"
if [ ! -d "$demo/volume/System" ]; then
  "$build/tools/demovolume/sceneva-demo-volume" --system "$version" \
    --balloonhelp "$build/Sceneva.app/Contents/Resources/BalloonHelp" "$demo/volume"
fi
mkdir -p "$demo/home/Library/Preferences"

options=(--root "$demo/volume" --home "$demo/home" --screen 1440x900 --elevation none "$@")
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  exec "$build/Sceneva.app/Contents/MacOS/Sceneva" "${options[@]}"
fi
echo "No display: rendering the windows to $demo/screenshots instead."
"$top/scripts/screenshot.sh" "$demo/screenshots" "${options[@]}"

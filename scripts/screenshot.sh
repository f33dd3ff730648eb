#!/usr/bin/env bash
# Renders Sceneva's windows to PNG files without a display.
#   scripts/screenshot.sh ROOT HOME OUTDIR [more program options]
#   scripts/screenshot.sh OUTDIR [program options, with --root and --home]
# Writes main-login-image.png, main-login-logo.png, about.png, the login-window mock-up at the
# target's screen size (login-window.png) and its window (login-window-preview.png), and a
# message-N.png for every message box, and prints their paths. Brings the tool up to date first. With
# --drop-image FILE and --drop-logo FILE the pictures are dropped on the two targets first, so
# the main-window pictures show their previews (or the refusal's message box). --set then
# installs the dropped picture and --reset restores the original, each rendered afterwards
# (after-set.png, after-reset.png); the demo volume needs --elevation none, its default there.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${SCENEVA_BUILD_DIR:-$top/build}"
tool="$build/tools/screenshot/sceneva-screenshot"

usage() { sed -n '3,4p' "$0" | sed 's/^# *//' >&2; exit 2; }
[ $# -ge 1 ] || usage
if [ $# -ge 3 ] && [[ "$1" != -* && "$2" != -* && "$3" != -* ]]; then
  root="$1" home="$2" out="$3"
  shift 3
  set -- --root "$root" --home "$home" "$@"
else
  out="$1"
  shift
fi

[ -f "$build/CMakeCache.txt" ] || cmake -S "$top" -B "$build" >/dev/null
cmake --build "$build" --target sceneva-screenshot -j"$(nproc)" >/dev/null
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
exec "$tool" --out "$out" "$@"

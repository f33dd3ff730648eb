#!/usr/bin/env bash
# Installs a generated login image on a fresh demo volume and restores the original, without a
# display, and renders the window after each job.
#   scripts/round-trip.sh [--pkexec] [VERSION] OUTDIR
# VERSION is 10.5, 10.6, 10.7, 10.7.4 or 10.8 (default 10.8). Writes after-set.png (the current
# preview shows the installed picture) and after-reset.png (the system's own image again), with
# the usual screenshots, and prints their paths. Runs with --elevation none on a volume you own.
# --pkexec runs every change through the real pkexec instead. That needs root (whom polkit
# authorizes without a password) and a system bus with polkitd: when none runs, the script
# starts its own and stops them at the end. Where they cannot run, it says why and exits 0.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${SCENEVA_BUILD_DIR:-$top/build}"
version="10.8"
elevation="none"
if [ "${1:-}" = "--pkexec" ]; then elevation="pkexec"; shift; fi
if [ $# -gt 1 ] && [[ "$1" =~ ^10\.[0-9.]+$ ]]; then version="$1"; shift; fi
[ $# -eq 1 ] || { sed -n '4p' "$0" | sed 's/^# *//' >&2; exit 2; }
out="$1"

skip() { echo "round-trip under pkexec skipped: $*"; exit 0; }
# Before anything is built or written: another user can neither build in this tree nor start
# the system's bus and polkitd.
if [ "$elevation" = "pkexec" ] && [ "$(id -u)" -ne 0 ]; then
  skip "the real pkexec is tried as root only (root needs no password)"
fi
# shellcheck source=scripts/polkit-bus.sh
source "$top/scripts/polkit-bus.sh"

work="$(mktemp -d)"
cleanup() {
  polkit_bus_stop
  rm -rf "$work"
}
trap cleanup EXIT

"$top/scripts/build.sh" >/dev/null
if [ "$elevation" = "pkexec" ]; then
  command -v pkexec >/dev/null || skip "pkexec is not installed"
  polkit_bus_start || skip "$polkit_bus_problem"
fi
"$build/tools/demovolume/sceneva-demo-volume" --system "$version" \
  --balloonhelp "$build/Sceneva.app/Contents/Resources/BalloonHelp" "$work/volume" >/dev/null
mkdir -p "$work/home/Library/Preferences"
convert -size 1920x1200 gradient:orange-navy "$work/new login image.jpg"
(cd "$work/volume" && find . -type f -print0 | sort -z | xargs -0 sha256sum) >"$work/before"
"$top/scripts/screenshot.sh" "$out" --root "$work/volume" --home "$work/home" --screen 1440x900 \
  --elevation "$elevation" --drop-image "$work/new login image.jpg" --set --reset
[ "$elevation" = "none" ] && exit 0

# Under pkexec a refusal shows as a message box and leaves the files as they were, so check
# that the install changed the preview and the restore gave the system its own bytes back.
if compgen -G "$out/message-*.png" >/dev/null; then
  echo "round trip under pkexec failed: a message box was shown (see $out/message-*.png)" >&2
  exit 1
fi
if cmp -s "$out/after-set.png" "$out/after-reset.png"; then
  echo "round trip under pkexec failed: the install did not change the current preview" >&2
  exit 1
fi
(cd "$work/volume" && sha256sum --quiet -c "$work/before") ||
  { echo "round trip under pkexec failed: the restore left a system file changed" >&2; exit 1; }
echo "round trip under pkexec: installed and restored through pkexec as root"

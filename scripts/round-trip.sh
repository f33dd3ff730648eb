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
bus_socket=/run/dbus/system_bus_socket
polkit_named() {
  dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.PolicyKit1 2>/dev/null |
    grep -q 'boolean true'
}
wait_until() { for _ in $(seq 100); do "$@" && return 0; sleep 0.05; done; return 1; }

started=()
stop_started() {
  local pid
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
}

# Starts a system bus and polkitd for this run unless they run already; a bus that runs
# without polkitd is someone else's and is left alone.
start_polkit() {
  local polkitd=/usr/lib/polkit-1/polkitd tool
  for tool in pkexec dbus-daemon dbus-send; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
  [ -x "$polkitd" ] || skip "polkitd is not installed"
  if [ -S "$bus_socket" ]; then
    polkit_named || skip "a system bus runs without polkitd; this script does not touch it"
    return
  fi
  mkdir -p /run/dbus
  dbus-daemon --system --nofork --nopidfile & started+=($!)
  wait_until test -S "$bus_socket" || skip "the system bus did not start"
  "$polkitd" --no-debug & started+=($!)
  # pkexec can ask polkitd only once it owns its name on the bus.
  wait_until polkit_named || skip "polkitd did not take its name on the bus"
}

work="$(mktemp -d)"
cleanup() {
  stop_started
  # The socket goes only when this script started the bus, which is the first thing it starts.
  [ "${#started[@]}" -eq 0 ] || rm -f "$bus_socket"
  rm -rf "$work"
}
trap cleanup EXIT

"$top/scripts/build.sh" >/dev/null
[ "$elevation" = "none" ] || start_polkit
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

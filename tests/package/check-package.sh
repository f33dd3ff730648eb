#!/usr/bin/env bash
# Proves the Debian package on this machine. Makes it from an existing build tree (no second
# build), checks it with lintian, installs it with apt-get, checks the polkit action, desktop
# entry, metainfo, manual page and icons with their own tools, starts the installed `sceneva` on
# a demo volume under Xvfb and grabs its window as a PNG, then removes the package and checks
# that no file of it is left.
#   tests/package/check-package.sh [BUILD_DIR [OUTDIR]]
# BUILD_DIR defaults to build/ ($SCENEVA_BUILD_DIR), OUTDIR to BUILD_DIR/package-test; OUTDIR
# receives the package, lintian's report and installed-main-window.png. Root only, since it
# installs and removes a system package: anyone else gets the reason and exit status 0, and so
# does a machine where a sceneva package is installed already (the test would replace it).
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-${SCENEVA_BUILD_DIR:-$top/build}}" && pwd)"
out="${2:-$build/package-test}"
package=sceneva
action=com.dravik.sceneva.replace-login-artwork
bundle=/usr/lib/sceneva/Sceneva.app

skip() { echo "package test skipped: $*"; exit 0; }
fail() { echo "package test FAILED: $*" >&2; exit 1; }
installed() { dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; }

[ "$(id -u)" -eq 0 ] || skip "it installs and removes a system package, which needs root"
[ -f "$build/CPackConfig.cmake" ] || fail "$build is not a configured build tree"
# Two runs on one machine would install and remove the same package under each other.
mkdir -p /run/lock
exec 9>/run/lock/sceneva-package-test.lock
flock -w 900 9 || fail "another package test holds /run/lock/sceneva-package-test.lock"
installed && skip "a $package package is installed already; this test would replace and remove it"

start=$SECONDS
# apt's unprivileged download user must be able to read the package, hence a readable folder.
work="$(mktemp -d)"
chmod 755 "$work"
mkdir -p "$out"
rm -f "$out"/*.deb "$out"/*.png
# shellcheck source=scripts/polkit-bus.sh
source "$top/scripts/polkit-bus.sh"
we_installed=0
program=""
xvfb=""
cleanup() {
  for pid in $program $xvfb; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  polkit_bus_stop
  if [ "$we_installed" = 1 ] && installed; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "$package" >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=300)

# 1. The package, from the tree the tests were built in.
cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
  { tail -n 30 "$work/cpack.log" >&2; fail "cpack could not make the package"; }
debs=("$work"/cpack/"$package"_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single $package .deb"
deb="$out/$(basename "${debs[0]}")"
cp "${debs[0]}" "$deb"
echo "package: $deb"
dpkg-deb -f "$deb" Package Version Architecture Depends | sed 's/^/  /'

# 2. lintian: errors fail the test; warnings are printed, each kept one is explained in docs.
# A development tree links the art-file tool statically, which the release package does not.
suppress=()
if grep -q '^SCENEVA_STATIC_ART_TOOL:BOOL=ON' "$build/CMakeCache.txt"; then
  suppress=(--suppress-tags statically-linked-binary)
  echo "lintian: statically-linked-binary not checked, this tree links the art-file tool statically"
fi
lintian --fail-on error --tag-display-limit 0 "${suppress[@]}" "$deb" >"$out/lintian.txt" 2>&1 ||
  { cat "$out/lintian.txt" >&2; fail "lintian found errors"; }
echo "lintian: $(grep -c '^E:' "$out/lintian.txt" || true) errors, $(grep -c '^W:' "$out/lintian.txt" || true) warnings"
grep '^[EW]:' "$out/lintian.txt" | sed 's/^/  /' || true

# 3. Install with apt-get, as a user would, and note every path the package owns.
"${apt[@]}" --no-install-recommends install "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get could not install the package"; }
we_installed=1
dpkg-query -L "$package" >"$work/owned"
[ "$(command -v sceneva)" = /usr/bin/sceneva ] || fail "the sceneva command is not /usr/bin/sceneva"
[ "$(readlink -f /usr/bin/sceneva)" = "$bundle/Contents/MacOS/Sceneva" ] ||
  fail "/usr/bin/sceneva does not lead to the bundle's program"
# --version and --help need no display at all, as in an ssh session.
version="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM sceneva --version 2>/dev/null)"
[ "$version" = "Sceneva $(dpkg-deb -f "$deb" Version)" ] || fail "sceneva --version says \"$version\""

# 4. The validators.
polkit_bus_start || fail "$polkit_bus_problem"
pkaction --action-id "$action" --verbose >"$work/pkaction" || fail "pkaction does not know $action"
launcher="$(sed -n 's/.*org\.freedesktop\.policykit\.exec\.path -> //p' "$work/pkaction")"
[ "$launcher" = "$bundle/Contents/MacOS/sceneva-launcher" ] && [ -x "$launcher" ] ||
  { cat "$work/pkaction" >&2; fail "the action's exec path is not the installed launcher"; }
echo "pkaction: $action runs $launcher"
# Nothing later needs the bus, and apt's hooks would start services on it.
polkit_bus_stop

desktop=/usr/share/applications/com.dravik.sceneva.desktop
desktop-file-validate "$desktop" >"$work/desktop" 2>&1 || { cat "$work/desktop" >&2; fail "desktop-file-validate"; }
echo "desktop-file-validate: $([ -s "$work/desktop" ] && cat "$work/desktop" || echo "no remarks")"

# No network here, so the screenshot's address is not fetched.
metainfo=/usr/share/metainfo/com.dravik.sceneva.metainfo.xml
appstreamcli validate --no-net --pedantic "$metainfo" >"$work/metainfo" 2>&1 ||
  { cat "$work/metainfo" >&2; fail "appstreamcli validate"; }
mkdir "$work/tree"
dpkg-deb -x "$deb" "$work/tree"
appstreamcli validate-tree --no-net "$work/tree" >>"$work/metainfo" 2>&1 ||
  { cat "$work/metainfo" >&2; fail "appstreamcli validate-tree"; }
echo "appstreamcli validate --no-net --pedantic, validate-tree --no-net: passed"

[ "$(man -w sceneva)" = /usr/share/man/man1/sceneva.1.gz ] || fail "man does not find sceneva(1)"
MANWIDTH=80 man --warnings=all sceneva 2>"$work/man" >/dev/null
[ ! -s "$work/man" ] || { cat "$work/man" >&2; fail "the manual page has formatting warnings"; }
echo "man: sceneva(1) formats without warnings"

sizes=0
for icon in /usr/share/icons/hicolor/*/apps/com.dravik.sceneva.png; do
  folder="$(basename "$(dirname "$(dirname "$icon")")")"
  [ "$(identify -format '%wx%h' "$icon")" = "$folder" ] || fail "$icon is not $folder"
  sizes=$((sizes + 1))
done
[ "$sizes" -ge 3 ] || fail "the icon comes in $sizes sizes"
echo "icon: $sizes sizes in hicolor"

# 5. The installed program on a demo volume, under a virtual X server; the home is a fresh one,
# so the program makes its working folder where a new user's would be.
"$build/tools/demovolume/sceneva-demo-volume" --system 10.8 \
  --balloonhelp "$bundle/Contents/Resources/BalloonHelp" "$work/volume" >/dev/null
mkdir -p "$work/home"
exec 8>"$work/display"
Xvfb -displayfd 8 -screen 0 1440x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 & xvfb=$!
exec 8>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
display=":$(cat "$work/display")"
env -u XDG_DATA_HOME -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" DISPLAY="$display" \
  sceneva --root "$work/volume" --screen 1440x900 >"$work/program.log" 2>&1 & program=$!

window=""
for _ in $(seq 120); do
  kill -0 "$program" 2>/dev/null || { cat "$work/program.log" >&2; fail "sceneva ended before it showed its window"; }
  # The main window's title names the volume after the program: "Sceneva — volume (10.8.2)".
  window="$( (xwininfo -display "$display" -root -tree 2>/dev/null || true) |
    sed -n 's/^ *\(0x[0-9a-f]*\) "Sceneva\( —[^"]*\)\{0,1\}": ("[^"]*" "Sceneva").*/\1/p' | head -n 1)"
  [ -n "$window" ] && xwininfo -display "$display" -id "$window" | grep -q 'IsViewable' && break
  window=""
  sleep 0.5
done
[ -n "$window" ] || {
  cat "$work/program.log" >&2
  xwininfo -display "$display" -root -tree 2>&1 | grep -v '^ *0x[0-9a-f]* (has no name)' >&2 || true
  fail "no Sceneva window within 60 s"
}
# The previews arrive after the window shows; the picture counts once two grabs agree.
shot="$out/installed-main-window.png"
previous=""
for _ in $(seq 60); do
  sleep 0.5
  import -display "$display" -window "$window" "$work/grab.png" 2>/dev/null || continue
  current="$(identify -format '%#' "$work/grab.png")"
  [ "$current" = "$previous" ] && break
  previous="$current"
done
cp "$work/grab.png" "$shot"
colours="$(identify -format '%k' "$shot")"
[ "$colours" -gt 100 ] || fail "the window grab has only $colours colours: $shot"
# A start-up failure would show a message box, not this window, and no working folder.
[ -n "$(find "$work/home" -type d -name com.dravik.sceneva)" ] ||
  { cat "$work/program.log" >&2; fail "the program made no working folder under its home"; }
echo "window: $shot ($(identify -format '%wx%h' "$shot"), $colours colours)"
kill "$program" && wait "$program" 2>/dev/null || true
program=""

# 5b. The command line of the installed package, with no display: status as JSON on the same
# volume, and the completion file where bash-completion finds it.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_DATA_HOME HOME="$work/home" \
  sceneva --root "$work/volume" --json status >"$work/status.json" 2>"$work/status.log" ||
  { cat "$work/status.log" >&2; fail "sceneva status --json failed"; }
python3 -c 'import json, sys; s = json.load(open(sys.argv[1])); assert s["system"]["supported"] and s["backups"]["image"]["matchesCurrent"], s' \
  "$work/status.json" || fail "sceneva status --json does not report the volume and its backups"
echo "command line: status --json reports $(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["system"]["productVersion"])' "$work/status.json")"
[ -f /usr/share/bash-completion/completions/sceneva ] || fail "no bash completion for sceneva"

# 6. Removal leaves nothing of the package behind.
"${apt[@]}" purge "$package" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get could not remove it"; }
we_installed=0
left=()
while IFS= read -r path; do
  [ "$path" = /. ] && continue
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    # A folder stays rightly when another package still owns it.
    dpkg-query -S "$path" >/dev/null 2>&1 || left+=("$path")
  elif [ -e "$path" ] || [ -L "$path" ]; then
    left+=("$path")
  fi
done <"$work/owned"
[ ${#left[@]} -eq 0 ] || fail "left after removal: ${left[*]}"
echo "removal: none of the package's $(wc -l <"$work/owned") paths is left"
echo "package test passed in $((SECONDS - start)) s"

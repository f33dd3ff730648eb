#!/usr/bin/env bash
# Installs what is missing, builds, fuzzes the art-file reader and the picture decoding briefly
# (FUZZ_SECONDS each, default 10; 0 skips them), runs every test headless, then, as root, makes
# the Debian package from the same build tree and proves it (tests/package/check-package.sh).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${SCENEVA_BUILD_DIR:-$top/build}"
"$top/scripts/build.sh"
seconds="${FUZZ_SECONDS:-10}"
if [ "$seconds" -gt 0 ]; then
  # Side by side: each builds and fuzzes on one processor. Their logs are shown one after the
  # other, and either one's finding fails the run.
  logs="$(mktemp -d)"
  "$top/scripts/fuzz-artfile.sh" "$seconds" >"$logs/artfile" 2>&1 & artfile=$!
  "$top/scripts/fuzz-pictures.sh" "$seconds" >"$logs/pictures" 2>&1 & pictures=$!
  failed=()
  wait "$artfile" || failed+=(artfile)
  wait "$pictures" || failed+=(pictures)
  tail -q -n 3 "$logs/artfile" "$logs/pictures"
  for name in "${failed[@]}"; do tail -n 70 "$logs/$name" >&2; done
  rm -rf "$logs"
  [ ${#failed[@]} -eq 0 ] || { echo "fuzzing failed: ${failed[*]}" >&2; exit 1; }
fi
export QT_QPA_PLATFORM=offscreen
(cd "$build" && ctest --output-on-failure -j"$(nproc)" --timeout 300)
"$top/tests/package/check-package.sh" "$build"

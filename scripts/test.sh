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
  "$top/scripts/fuzz-artfile.sh" "$seconds" 2>&1 | tail -n 3
  "$top/scripts/fuzz-pictures.sh" "$seconds" 2>&1 | tail -n 3
fi
export QT_QPA_PLATFORM=offscreen
(cd "$build" && ctest --output-on-failure -j"$(nproc)" --timeout 300)
"$top/tests/package/check-package.sh" "$build"

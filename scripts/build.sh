#!/usr/bin/env bash
# Configures and builds into build/ (or $SCENEVA_BUILD_DIR).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${SCENEVA_BUILD_DIR:-$top/build}"
"$top/scripts/install-deps.sh"
# Optimised as the program ships, but without debug information: it would only cost build time
# here, and the package strips it. Ninja, where the build folder is new, starts a test's files
# without waiting for the libraries it links.
generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
cmake --build "$build" -j"$(nproc)"

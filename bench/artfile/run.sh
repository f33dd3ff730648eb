#!/usr/bin/env bash
# Builds the art-file tool and its benchmark, then runs the benchmark; arguments go to it
# (--rounds N, --dir PARENT, --sizes small|large|both). Needs about 2 GB free in the working folder's file system.
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
build="${SCENEVA_BUILD_DIR:-$top/build}"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target BalloonHelp artfile-bench >/dev/null
exec "$build/bench/artfile/artfile-bench" "$@"

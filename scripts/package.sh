#!/usr/bin/env bash
# Builds Sceneva for release and makes its Debian package, then checks it with lintian.
#   scripts/package.sh
# Builds in Release, with Debian's hardening flags, the art-file tool linked dynamically and
# without the tests, into build-release/
# (or $SCENEVA_RELEASE_BUILD_DIR), and writes dist/sceneva_VERSION_ARCH.deb and lintian's
# report dist/lintian.txt. Exits non-zero when lintian finds an error.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${SCENEVA_RELEASE_BUILD_DIR:-$top/build-release}"
dist="$top/dist"
"$top/scripts/install-deps.sh"

# The flags Debian builds its own packages with: fortified functions, stack protector, format
# checks and read-only relocations after start.
flags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
link="$(dpkg-buildflags --get LDFLAGS) -Wl,-z,now"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSCENEVA_BUILD_TESTS=OFF -DSCENEVA_STATIC_ART_TOOL=OFF "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$link" -DCMAKE_SHARED_LINKER_FLAGS="$link" \
  -DCMAKE_MODULE_LINKER_FLAGS="$link" >/dev/null
cmake --build "$build" -j"$(nproc)"

mkdir -p "$dist"
rm -f "$dist"/sceneva_*.deb
cpack --config "$build/CPackConfig.cmake" -B "$build/cpack"
mv "$build"/cpack/sceneva_*.deb "$dist/"
deb="$(ls "$dist"/sceneva_*.deb)"
status=0
lintian --fail-on error "$deb" >"$dist/lintian.txt" 2>&1 || status=$?
cat "$dist/lintian.txt"
echo "$deb"
exit "$status"

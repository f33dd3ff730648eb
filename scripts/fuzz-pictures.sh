#!/usr/bin/env bash
# Fuzzes picture decoding (format sniffing, header checks, the JPEG, PNG, TIFF and Photoshop
# readers behind them, and the scaled drawing) with libFuzzer, AddressSanitizer and UBSan.
#   scripts/fuzz-pictures.sh [SECONDS]     default 20 seconds of fuzzing
# Needs clang++ and libclang-rt-14-dev, and the picture libraries' development packages (all in
# scripts/packages.txt); no CMake build needed. The pixel limit is lowered to 4 megapixels, so
# a header within the limit cannot make the run allocate much. On a finding it keeps its
# temporary folder (the crashing input is in artifacts/) and exits non-zero.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
case "$seconds" in ''|*[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 2 ;; esac

cxx="${FUZZ_CXX:-$(command -v clang++-14 || command -v clang++ || true)}"
[ -n "$cxx" ] || { echo "fuzz-pictures: clang++ not found" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/fuzz-pictures.XXXXXX")"
keep=0
trap '[ "$keep" = 1 ] || rm -rf "$work"' EXIT

# shellcheck disable=SC2046
flags=($(pkg-config --cflags --libs Qt6Gui vips-cpp Magick++))
echo "fuzz-pictures: building in $work"
"$cxx" -std=c++20 -O1 -g -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -DSCENEVA_FUZZ_MAX_PICTURE_PIXELS=4194304 -I "$top/src" \
  "$top/tests/platform/PictureDecoderFuzzer.cpp" "$top/src/platform/Picture.cpp" "$top/src/platform/FileHandle.cpp" \
  "$top/src/platform/FileSystemSteps.cpp" \
  "${flags[@]}" -o "$work/fuzzer"

# Seeds: one small file of every format and mode, made fresh, and cut-off copies of them.
mkdir -p "$work/corpus" "$work/artifacts" "$work/files"
c="$work/corpus"
convert -size 24x16 gradient:red-blue "$c/rgb.jpg"
convert -size 24x16 gradient:red-blue -interlace JPEG "$c/progressive.jpg"
convert -size 24x16 gradient:red-blue -colorspace CMYK "$c/cmyk.jpg"
convert -size 24x16 gradient:none-green "$c/alpha.png"
convert -size 24x16 gradient:white-black -depth 16 "$c/gray16.png"
convert -size 24x16 gradient:red-blue -compress LZW "$c/lzw.tif"
convert -size 24x16 gradient:none-blue "$c/alpha.tif"
for space in sRGB Gray CMYK; do
  for depth in 8 16; do
    convert -size 24x16 gradient:red-blue -colorspace "$space" -depth "$depth" -compress RLE "$c/$space-$depth.psd"
  done
done
for f in "$c"/*; do head -c "$(( $(stat -c %s "$f") * 2 / 3 ))" "$f" > "$f.cut"; done

echo "fuzz-pictures: fuzzing for ${seconds}s"
if ! FUZZ_WORK="$work/files" ASAN_OPTIONS=detect_leaks=0 "$work/fuzzer" -max_total_time="$seconds" -max_len=65536 \
     -timeout=20 -rss_limit_mb=2048 -malloc_limit_mb=1024 -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
     "$c" 2> "$work/fuzz.log"; then
  keep=1
  tail -n 60 "$work/fuzz.log" >&2
  echo "fuzz-pictures: FAILED; input and log kept in $work" >&2
  exit 1
fi
grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)|DONE' "$work/fuzz.log" || true
echo "fuzz-pictures: no findings"

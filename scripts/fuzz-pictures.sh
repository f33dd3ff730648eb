#!/usr/bin/env bash
# Fuzzes picture decoding (format sniffing, header checks, the JPEG, PNG, TIFF and Photoshop
# readers behind them, and the scaled drawing) with libFuzzer, AddressSanitizer and UBSan.
#   scripts/fuzz-pictures.sh [SECONDS]     default 20 seconds of fuzzing
# Needs clang++ and libclang-rt-14-dev, and the picture libraries' development packages (all in
# scripts/packages.txt); no CMake build needed: the picture module's codec is linked in. The pixel limit is lowered to 4 megapixels, so
# a header within the limit cannot make the run allocate much. On a finding it keeps its
# temporary folder (the crashing input is in artifacts/) and exits non-zero.
set -euo pipefail
# shellcheck source=scripts/fuzz-common.sh
source "$(dirname "$0")/fuzz-common.sh"
fuzz_begin fuzz-pictures "${1:-20}"

# shellcheck disable=SC2046
flags=($(pkg-config --cflags --libs Qt6Gui vips-cpp Magick++ libjpeg libpng))
echo "fuzz-pictures: building in $work"
"$cxx" -std=c++20 -O1 -g -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -DSCENEVA_FUZZ_MAX_PICTURE_PIXELS=4194304 -I "$top/src" \
  "$top/tests/platform/PictureDecoderFuzzer.cpp" "$top/src/platform/Picture.cpp" "$top/src/platform/PictureFormat.cpp" \
  "$top/src/platform/PictureModule.cpp" "$top/src/platform/Platform.cpp" "$top/src/platform/FileHandle.cpp" \
  "$top/src/platform/FileSystemSteps.cpp" "$top/src/platform/pictures/VipsPictureCodec.cpp" \
  "$top/src/platform/JpegReader.cpp" "$top/src/platform/PngBands.cpp" "$top/src/platform/DecodeGeometry.cpp" \
  "$top/src/platform/PictureMemory.cpp" \
  "$top/src/platform/pictures/MagickPhotoshopDecoder.cpp" "$top/src/platform/pictures/LinkedPictureCodec.cpp" \
  "$top/src/artwork/PreviewGeometry.cpp" \
  "${flags[@]}" -o "$work/fuzzer"

# Seeds: one small file of every format and mode, made fresh, and cut-off copies of them.
mkdir -p "$work/files"
c="$work/corpus"
convert -size 24x16 gradient:red-blue "$c/rgb.jpg"
convert -size 24x16 gradient:red-blue -interlace JPEG "$c/progressive.jpg"
convert -size 24x16 gradient:red-blue -colorspace CMYK "$c/cmyk.jpg"
convert -size 24x16 gradient:white-black -colorspace Gray "$c/gray.jpg"
convert -size 40x24 gradient:red-blue -define jpeg:restart-interval=1 "$c/restart.jpg"
convert -size 24x16 gradient:none-green "$c/alpha.png"
convert -seed 1 -size 40x120 xc: +noise Random "$c/noise.png"
convert -size 24x16 gradient:white-black -depth 16 "$c/gray16.png"
convert -size 24x16 gradient:red-blue -compress LZW "$c/lzw.tif"
convert -size 24x16 gradient:none-blue "$c/alpha.tif"
for space in sRGB Gray CMYK; do
  for depth in 8 16; do
    convert -size 24x16 gradient:red-blue -colorspace "$space" -depth "$depth" -compress RLE "$c/$space-$depth.psd"
  done
done
for f in "$c"/*; do head -c "$(( $(stat -c %s "$f") * 2 / 3 ))" "$f" > "$f.cut"; done
# PNGs spoilt in their last IDAT chunk, as damaged downloads leave them: a wrong checksum over
# whole data, and the file ending half-way through the chunk. Both fail only after most rows.
for f in "$c"/*.png; do
  idat="$(grep -obUa IDAT "$f" | tail -n 1 | cut -d: -f1)"
  length="$(od -An -tu4 --endian=big -j "$(( idat - 4 ))" -N4 "$f" | tr -d ' ')"
  cp "$f" "$f.bad-checksum"
  printf 'ZZZZ' | dd of="$f.bad-checksum" bs=1 seek="$(( idat + 4 + length ))" conv=notrunc status=none
  head -c "$(( idat + 4 + length / 2 ))" "$f" > "$f.cut-in-idat"
done

# Many threads in the picture library, as on a big machine, where a failed row could go unnoticed.
fuzz_run env FUZZ_WORK="$work/files" VIPS_CONCURRENCY=8 ASAN_OPTIONS=detect_leaks=0 "$work/fuzzer" -max_len=65536 -timeout=20 \
  -rss_limit_mb=2048 -malloc_limit_mb=1024

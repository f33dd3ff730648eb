#!/usr/bin/env bash
# Fuzzes the art-file reader (the unpack parser) with libFuzzer, AddressSanitizer and UBSan.
#   scripts/fuzz-artfile.sh [SECONDS]     default 20 seconds of fuzzing
# Needs clang++ and libclang-rt-14-dev (both in scripts/packages.txt); no CMake build needed.
# Builds in a temporary folder and fuzzes in memory only; on a finding it keeps that folder
# (the crashing input is in artifacts/) and exits non-zero.
set -euo pipefail
# shellcheck source=scripts/fuzz-common.sh
source "$(dirname "$0")/fuzz-common.sh"
fuzz_begin fuzz-artfile "${1:-20}"

lib=("$top"/tools/balloonhelp/artfile/*.cpp)
inc=(-I "$top/tools/balloonhelp/artfile")

echo "fuzz-artfile: building in $work"
"$cxx" -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all "${inc[@]}" \
  "$top/tests/tools/ArtFileReaderFuzzer.cpp" "${lib[@]}" -lz -o "$work/fuzzer"
# A plain build of the tool makes the seed art files, so seeds are exactly what the tool writes.
"$cxx" -std=c++20 -O1 "${inc[@]}" "$top/tools/balloonhelp/main.cpp" "${lib[@]}" -lz -o "$work/BalloonHelp"

mkdir -p "$work/seed/none" "$work/seed/one" "$work/seed/several"
printf 'x' > "$work/seed/one/a"
printf '' > "$work/seed/several/empty"
printf 'hello\n' > "$work/seed/several/b.txt"
head -c 300 /dev/urandom > "$work/seed/several/c.bin"
printf 'z' > "$work/seed/several/Z name with blanks"
for set in none one several; do
  "$work/BalloonHelp" -e "$work/seed/$set" "$work/corpus/$set.art"
done
head -c 30 "$work/corpus/several.art" > "$work/corpus/truncated.art"

fuzz_run "$work/fuzzer" -max_len=4096 -timeout=10 -rss_limit_mb=2048

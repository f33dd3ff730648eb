# The opening and closing that the fuzz scripts share; sourced by them (in strict mode), not run
# on its own.

# fuzz_begin NAME SECONDS: checks SECONDS, finds clang++ and makes the working folder. Sets
# top, seconds, cxx and work; work/corpus and work/artifacts exist afterwards, and work is
# removed on exit unless a finding keeps it.
fuzz_begin() {
  fuzz_name="$1"
  top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  seconds="$2"
  case "$seconds" in ''|*[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 2 ;; esac

  cxx="${FUZZ_CXX:-$(command -v clang++-14 || command -v clang++ || true)}"
  [ -n "$cxx" ] || { echo "$fuzz_name: clang++ not found" >&2; exit 1; }

  work="$(mktemp -d "${TMPDIR:-/tmp}/$fuzz_name.XXXXXX")"
  keep=0
  trap '[ "$keep" = 1 ] || rm -rf "$work"' EXIT
  mkdir -p "$work/corpus" "$work/artifacts"
}

# fuzz_run FUZZER [OPTION...]: fuzzes work/corpus for the given seconds. On a finding it keeps
# the working folder, shows the end of the log and exits 1; otherwise it prints the final figures.
fuzz_run() {
  echo "$fuzz_name: fuzzing for ${seconds}s"
  if ! "$@" -max_total_time="$seconds" -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$work/corpus" \
       2> "$work/fuzz.log"; then
    keep=1
    tail -n 60 "$work/fuzz.log" >&2
    echo "$fuzz_name: FAILED; input and log kept in $work" >&2
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)|DONE' "$work/fuzz.log" || true
  echo "$fuzz_name: no findings"
}

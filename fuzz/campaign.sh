#!/usr/bin/env bash
# Runs every fuzz target at once for the same number of seconds, each from
# its seed corpus, and prints each target's rate beside that of the empty
# target, which measures the fuzzing machinery alone.
#
#   fuzz/campaign.sh BUILD_DIR SECONDS [CORPUS_ROOT]
#
# CORPUS_ROOT is where each target's corpus grows and stays between runs;
# without it the corpora live in a temporary folder. A crash leaves its
# input in BUILD_DIR/fuzz-findings/TARGET/ and makes the script fail.
# A target's options file (fuzz/fuzz_NAME.options: "name = value" lines
# under [libfuzzer]) gives it libFuzzer flags of its own, such as max_len.
set -euo pipefail

build=${1:?build folder}
seconds=${2:?seconds}
root=${3:-}
src=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
[ -n "$root" ] || root=$logs/corpus
# A sanitizer's report ends the target with its input kept, whatever the
# build's recovery flags.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}

names=()
pids=()
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  short=${name#fuzz_}
  corpus=$root/$short
  findings=$build/fuzz-findings/$short
  mkdir -p "$corpus" "$findings"
  if [ -d "$src/corpus/$short" ]; then cp -rn "$src/corpus/$short"/. "$corpus"/; fi
  flags=()
  if [ -f "$src/$name.options" ]; then
    while read -r flag; do flags+=("$flag"); done < <(sed -n 's/^ *\([a-z_][a-z_]*\) *= *\([^ ]*\) *$/-\1=\2/p' "$src/$name.options")
  fi
  "$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/" \
    ${flags[@]+"${flags[@]}"} "$corpus" >"$logs/$short.log" 2>&1 &
  names+=("$short")
  pids+=($!)
done
[ ${#names[@]} -gt 0 ] || { echo "campaign.sh: no fuzz targets in $build/fuzz" >&2; exit 1; }

failed=()
for i in "${!names[@]}"; do
  wait "${pids[$i]}" || failed+=("${names[$i]}")
done

stat() { sed -n "s/^stat::$2: *//p" "$logs/$1.log" | tail -n 1; }
empty_rate=$(stat empty average_exec_per_sec)
printf '%-12s %12s %10s %10s\n' target runs runs/s "x empty"
for short in "${names[@]}"; do
  runs=$(stat "$short" number_of_executed_units)
  rate=$(stat "$short" average_exec_per_sec)
  ratio=-
  if [ -n "$empty_rate" ] && [ -n "$rate" ] && [ "$empty_rate" -gt 0 ]; then
    ratio=$(awk -v r="$rate" -v e="$empty_rate" 'BEGIN { printf "%.3f", r / e }')
  fi
  printf '%-12s %12s %10s %10s\n' "$short" "${runs:--}" "${rate:--}" "$ratio"
done

for short in "${failed[@]}"; do
  echo "== fuzz_$short failed; its input is in $build/fuzz-findings/$short/" >&2
  tail -n 40 "$logs/$short.log" >&2
done
[ ${#failed[@]} -eq 0 ]

#!/usr/bin/env bash
# Builds the libFuzzer target and fuzzes the whole conversion for SECONDS_TOTAL seconds of fuzzing
# in total (default 600), split over min(nproc, 8) parallel jobs. Fails on any crash, sanitizer
# report, leak or timeout, and prints the number of executions made.
#
#   bash scripts/fuzz.sh [SECONDS_TOTAL]
#
# One job fuzzes the real fonts (whole fonts behind an option header: few executions, deep
# reads); every other job fuzzes small inputs grown from the built seeds of fuzz/corpus, at most
# ORVALE_FUZZ_MAX_LEN bytes (default 8192), which is where the executions come from.
# ORVALE_FUZZ_BUILD: build directory (default build-fuzz); ORVALE_FUZZ_KEEP=1 keeps the scratch
# directory (grown corpora, logs) after a clean run; after a failure it is always kept.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

total=${1:-600}
if ! [[ $total =~ ^[0-9]+$ ]] || ((total < 1)); then
  echo "Usage: $0 [SECONDS_TOTAL]  (a positive number of seconds, default 600)" >&2
  exit 2
fi
cores=$(nproc)
workers=$((cores < 8 ? cores : 8))
per_job=$(((total + workers - 1) / workers))
max_len=${ORVALE_FUZZ_MAX_LEN:-8192}

build=${ORVALE_FUZZ_BUILD:-$root/build-fuzz}
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DORVALE_FUZZ=ON -DORVALE_TESTS=OFF >/dev/null
cmake --build "$build" -j "$cores" --target orvale_convert_fuzzer >/dev/null
fuzzer=$build/fuzz/orvale_convert_fuzzer

scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvale-fuzz.XXXXXX")
mkdir -p "$scratch/small" "$scratch/large" "$scratch/real" "$scratch/artifacts"

# Seeds from the real fonts: each font behind an option header (see fuzz/fuzz_options.h), once
# with the default options and once with -i -kr.
real=("$root/samples/Vera.ttf")
shopt -s nullglob
real+=(/usr/share/fonts/truetype/ttf-bitstream-vera/*.ttf)
shopt -u nullglob
n=0
for font in "${real[@]}"; do
  n=$((n + 1))
  name=$(basename "$font" .ttf)
  { printf '\x00\x00\x00\x00\x00\x23\x28'; cat "$font"; } >"$scratch/real/$n-$name"
  { printf '\x06\x00\x00\x00\x00\x23\x28'; cat "$font"; } >"$scratch/real/$n-$name-i-kr"
done

echo "Fuzzing for ${total} s in total: $workers jobs of $per_job s, one on the real fonts," \
  "the others on inputs of at most $max_len bytes (scratch: $scratch)."
pids=()
for ((job = 0; job < workers; job++)); do
  if ((job == 0 && workers > 1)); then
    corpora=("$scratch/large" "$scratch/real" "$root/fuzz/corpus")
    limits=()
  else
    corpora=("$scratch/small" "$root/fuzz/corpus" "$root/fuzz/regressions")
    limits=(-max_len="$max_len")
  fi
  (
    cd "$scratch"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      timeout --kill-after=30 $((per_job + 600)) \
      "$fuzzer" -max_total_time="$per_job" "${limits[@]}" -timeout=5 -rss_limit_mb=2048 \
      -detect_leaks=1 -print_final_stats=1 -dict="$root/fuzz/ttf.dict" \
      -artifact_prefix="$scratch/artifacts/" "${corpora[@]}"
  ) >"$scratch/fuzz-$job.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=$?
done

# Sum the executions and seconds over all jobs.
executions=0
seconds=0
problems=0
for ((job = 0; job < workers; job++)); do
  log=$scratch/fuzz-$job.log
  units=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -n 1)
  if [[ -z $units ]]; then  # a job that stopped early: its last status line
    units=$(sed -n 's/^#\([0-9][0-9]*\).*/\1/p' "$log" | tail -n 1)
  fi
  executions=$((executions + ${units:-0}))
  spent=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)
  seconds=$((seconds + ${spent:-0}))
  if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|libFuzzer)|runtime error:|deadly signal|ALARM: working on the last Unit|Test unit written to' "$log"; then
    problems=$((problems + 1))
    ((problems > 3)) && continue  # the first reports are enough
    echo "--- $log" >&2
    grep -m 20 -E 'ERROR|SUMMARY|runtime error:|ALARM|deadly signal|Test unit written to|#[0-9]+ in ' "$log" >&2 || true
  fi
done
artifacts=$(find "$scratch/artifacts" -type f | wc -l)

rate=0
((seconds > 0)) && rate=$((executions / seconds))
echo "Fuzzing: $workers jobs, $executions executions in $seconds s of fuzzing ($rate per second" \
  "per job on average, $((rate * workers)) per second in all); corpora grew to" \
  "$(find "$scratch/small" -type f | wc -l) small and $(find "$scratch/large" -type f | wc -l)" \
  "large inputs."
if ((status != 0 || problems != 0 || artifacts != 0)); then
  echo "Fuzzing FAILED (fuzzer status $status, $problems job(s) with a report, $artifacts" \
    "artifact(s)); logs, corpora and artifacts are kept in $scratch" >&2
  for artifact in "$scratch"/artifacts/*; do
    [[ -f $artifact ]] || continue
    echo "Reproduce: $fuzzer $artifact" >&2
    echo "Keep it as a test: cp $artifact fuzz/regressions/<what-it-broke>" >&2
  done
  exit 1
fi
if ((seconds < total)); then
  echo "Fuzzing FAILED: only $seconds s of the $total s requested were spent fuzzing" >&2
  exit 1
fi
if [[ ${ORVALE_FUZZ_KEEP:-0} == 1 ]]; then
  echo "Scratch directory kept: $scratch"
else
  rm -rf "$scratch"
fi
echo "Fuzzing passed."

#!/usr/bin/env bash
# Builds the fuzz preset, replays every input of fuzz/regressions/, then runs each libFuzzer
# target for SECONDS (side by side, as many at a time as there are cores) from its seed corpus
# in fuzz/corpus/, and prints per target the inputs it executed and whether it crashed.
# Exit 1 when a regression input or a target crashed; a crashing input is kept in
# build/fuzz/artifacts/TARGET/ with the target's log.
#
# Usage: fuzz/run_fuzzers.sh SECONDS [TARGET...]   TARGET: text_reader, rewrite, ... (all if none)
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $# -lt 1 || ! $1 =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: fuzz/run_fuzzers.sh SECONDS [TARGET...]" >&2
  exit 2
fi
seconds=$1
shift
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for source in fuzz/*_fuzzer.cpp; do
    name=${source#fuzz/}
    targets+=("${name%_fuzzer.cpp}")
  done
fi
for target in "${targets[@]}"; do
  if [[ ! -f fuzz/${target}_fuzzer.cpp ]]; then
    echo "run_fuzzers: no target $target (fuzz/${target}_fuzzer.cpp)" >&2
    exit 2
  fi
done

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

binaries=build/fuzz/fuzz
artifacts=$PWD/build/fuzz/artifacts
# The rewrite target syncs its files for every input: a file system in memory keeps that cheap.
base=/dev/shm
[[ -d $base && -w $base ]] || base=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$base/zormel-fuzz-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Room for a line over the 32,767 characters of a text where lines are read.
max_len() {
  case $1 in
    text_reader | rewrite) echo 40000 ;;
    *) echo 4096 ;;
  esac
}

crashed=0

for target in "${targets[@]}"; do
  shopt -s nullglob
  inputs=(fuzz/regressions/"$target"/*)
  shopt -u nullglob
  [[ ${#inputs[@]} -eq 0 ]] && continue
  mkdir -p "$scratch/replay-$target"
  if TMPDIR=$scratch/replay-$target "$binaries/${target}_fuzzer" "${inputs[@]}" \
    >"$scratch/replay-$target.log" 2>&1; then
    echo "$target: ${#inputs[@]} regression inputs replayed"
  else
    echo "$target: a regression input crashes"
    tail -n 30 "$scratch/replay-$target.log"
    crashed=1
  fi
done

fuzz_target() {
  local target=$1
  local dir=$scratch/$target
  mkdir -p "$dir/corpus" "$dir/tmp" "$artifacts/$target"
  local status=0
  TMPDIR=$dir/tmp "$binaries/${target}_fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -timeout=10 -max_len="$(max_len "$target")" -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target/" "$dir/corpus" "fuzz/corpus/$target" \
    >"$dir/log" 2>&1 || status=$?
  echo "$status" >"$dir/status"
}

jobs=$(nproc)
running=0
for target in "${targets[@]}"; do
  if [[ $running -ge $jobs ]]; then
    wait -n
    running=$((running - 1))
  fi
  fuzz_target "$target" &
  running=$((running + 1))
done
wait

printf '%-14s %14s  %s\n' target executed result
for target in "${targets[@]}"; do
  log=$scratch/$target/log
  executed=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  if [[ $(cat "$scratch/$target/status") == 0 ]]; then
    printf '%-14s %14s  %s\n' "$target" "${executed:-?}" "no crash"
  else
    cp "$log" "$artifacts/$target/log"
    printf '%-14s %14s  %s\n' "$target" "${executed:-?}" \
      "CRASHED: input and log in build/fuzz/artifacts/$target/"
    crashed=1
  fi
done
for target in "${targets[@]}"; do
  if [[ $(cat "$scratch/$target/status") != 0 ]]; then
    echo "== $target"
    grep -E 'ERROR|broken invariant|runtime error|SUMMARY|Test unit written' \
      "$scratch/$target/log" | head -n 20
  fi
done
exit "$crashed"

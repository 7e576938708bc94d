#!/usr/bin/env bash
# kill -9 at random moments of an All run over many menu files, half of them with a backup
# present. The run makes its renames durable together; whatever moment the kill falls on, each
# file must be left as one rewrite may leave it: before its renames (the old text under its
# name, a work file if any the start of the new text), between them (the menu file gone, the
# work file the whole new text), or after them (the new text under its name, no work file). A
# backup that was there is never changed; one made by the run is the original text. A work list
# left behind is the program's own listing. Anything else counts as broken.
set -euo pipefail
# shellcheck source=reliability/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

parse_arguments "usage: $(basename "$0") [--quick] [ZORMEL]

  --quick  10 kills of an All run over 20 files (for CI) instead of 100 over 60

  ZORMEL_KILL_RUNS (kills), ZORMEL_KILL_FILES (menu files) and ZORMEL_KILL_SEED (random seed)
  change the defaults." "$@"
make_scratch kill-all

if [[ $quick == 1 ]]; then runs=10 files=20; else runs=100 files=60; fi
runs=${ZORMEL_KILL_RUNS:-$runs}
files=${ZORMEL_KILL_FILES:-$files}
RANDOM=${ZORMEL_KILL_SEED:-1}

original=$scratch/original.mdf
new_text=$scratch/expected.mdf
old_backup=$scratch/old_backup
make_menu_file 1 7 "$original"
expected_rewrite "$original" "$new_text"
printf '%%Old backup\r\n*kept as it was\r\n' >"$old_backup"
dir=$scratch/menus

prepare() {
  rm -rf "$dir"
  mkdir "$dir"
  for ((i = 0; i < files; i++)); do
    cp "$original" "$dir/m$i.mdf"
    if ((i % 2 == 1)); then cp "$old_backup" "$dir/m$i.###"; fi
  done
}


# Sorts what the run left of file i into before / between / after, or reports it broken.
declare -A outcomes=()
classify_file() { # i what
  local i=$1 mdf=$dir/m$1.mdf wrk=$dir/m$1.wrk bak=$dir/m$1.### outcome=
  if ((i % 2 == 1)) && ! same "$old_backup" "$bak"; then
    outcome=
  elif same "$original" "$mdf" && { ((i % 2 == 1)) || [[ ! -e $bak ]]; }; then
    if [[ ! -e $wrk ]] || start_of_new_text "$wrk"; then outcome=before; fi
  elif [[ ! -e $mdf ]] && same "$new_text" "$wrk" && { ((i % 2 == 1)) || same "$original" "$bak"; }; then
    outcome=between
  elif same "$new_text" "$mdf" && { [[ ! -e $wrk ]] || same "$original" "$wrk"; } &&
    { ((i % 2 == 1)) || same "$original" "$bak"; }; then
    # The old menu file, swapped aside to the work file's name for a last look, may still be
    # there when the kill came before its removal.
    outcome=after
  fi
  if [[ -z $outcome ]]; then
    report_broken "$2, m$i: left '$(cd "$dir" && find . -maxdepth 1 -name "m$i.*" -printf '%f\n' | sort | tr '\n' ' ')'"
    outcome=broken
  fi
  outcomes[$outcome]=$((${outcomes[$outcome]:-0} + 1))
  last_outcome=$outcome
}

classify_run() { # what
  local i extra
  for ((i = 0; i < files; i++)); do classify_file "$i" "$1"; done
  extra=$(cd "$dir" && find . -mindepth 1 -maxdepth 1 ! -name '.*' -printf '%f\n' | sort |
    { grep -v -E '^m[0-9]+\.(mdf|wrk|###)$' | grep -v -x 'PELTOX.WRK' || true; })
  [[ -z $extra ]] || report_broken "$1: unexpected files: $extra"
}

run_all() { # pid_file
  python3 "$support_dir/all_run.py" --pid-file "$1" "$dir" "$zormel"
}

calibrate() {
  local t0 t1 times=() i
  for _ in 1 2 3; do
    prepare
    t0=$EPOCHREALTIME
    run_all "$scratch/pid" >/dev/null 2>&1
    t1=$EPOCHREALTIME
    times+=("$(awk "BEGIN { printf \"%d\", ($t1 - $t0) * 1000 }")")
    for ((i = 0; i < files; i++)); do
      classify_file "$i" "an unkilled run"
      [[ $last_outcome == after ]] || report_broken "an unkilled All run left m$i $last_outcome"
    done
  done
  outcomes=()
  printf '%s\n' "${times[@]}" | sort -n | sed -n 2p
}

echo "zormel: $zormel"
echo "$files menu files of $(stat -c %s "$original") bytes, every other one with a backup"
run_ms=$(calibrate)
window_ms=$((run_ms * 5 / 4 + 1))
echo "one All run takes $run_ms ms; kills at random in 0..$window_ms ms after it started; $runs kills"

finished=0
for ((run = 1; run <= runs; run++)); do
  prepare
  rm -f "$scratch/pid"
  delay_ms=$(((RANDOM * 32768 + RANDOM) % (window_ms + 1)))
  run_all "$scratch/pid" >/dev/null 2>"$scratch/stderr" &
  driver=$!
  while [[ ! -s $scratch/pid ]]; do sleep 0.01; done
  sleep "$((delay_ms / 1000)).$(printf '%03d' $((delay_ms % 1000)))"
  kill -KILL "$(cat "$scratch/pid")" 2>/dev/null || true
  set +e
  wait "$driver"
  rc=$?
  set -e
  case $rc in
    137) ;;
    0) finished=$((finished + 1)) ;;
    *) report_broken "run $run: exit $rc: $(head -c 200 "$scratch/stderr")" ;;
  esac
  classify_run "run $run, kill at $delay_ms ms"
done
printf 'files killed before their renames %5d, between %5d, after %5d, broken %d\n' \
  "${outcomes[before]:-0}" "${outcomes[between]:-0}" "${outcomes[after]:-0}" "${outcomes[broken]:-0}"
echo "kills: $runs, of which $finished came after the program had ended"
finish "$runs kills of All runs over $files files"

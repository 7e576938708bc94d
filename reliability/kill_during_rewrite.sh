#!/usr/bin/env bash
# kill -9 at random moments of large rewrites, first rewrites and rewrites with a backup
# present. Afterwards a backup that was there must be untouched, one made by the run must be
# the original text; and the menu file's name must hold the old text or the new one, or, when
# the kill fell between removing the menu file and renaming the work file, the work file the
# whole new text. A work file left beside the old menu file may be cut short, but must be the
# start of the new text. Anything else counts as broken.
set -euo pipefail
# shellcheck source=reliability/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

parse_arguments "usage: $(basename "$0") [--quick] [ZORMEL]

  --quick  20 kills of an 8 MiB rewrite (for CI) instead of 400 of a 32 MiB one
  ZORMEL   the built program (default: build/debug/zormel of this checkout)

  ZORMEL_KILL_RUNS (kills per case), ZORMEL_KILL_MIB (menu file size) and
  ZORMEL_KILL_SEED (random seed) change the defaults." "$@"
make_scratch kill

if [[ $quick == 1 ]]; then runs=10 mib=8; else runs=200 mib=32; fi
runs=${ZORMEL_KILL_RUNS:-$runs}
mib=${ZORMEL_KILL_MIB:-$mib}
RANDOM=${ZORMEL_KILL_SEED:-1}

original=$scratch/original.mdf
new_text=$scratch/expected.mdf
old_backup=$scratch/old_backup
make_menu_file "$mib" 5 "$original"
expected_rewrite "$original" "$new_text"
printf '%%Old backup\r\n*kept as it was\r\n' >"$old_backup"
readonly backup_time=1000000000
dir=$scratch/menu

prepare() { # case
  rm -rf "$dir"
  mkdir "$dir"
  cp "$original" "$dir/MENU.MDF"
  if [[ $1 == second ]]; then
    cp "$old_backup" "$dir/MENU.###"
    touch -d "@$backup_time" "$dir/MENU.###"
  fi
}


# After the replace: the old menu file, swapped aside to the work file's name for a last look,
# is gone, or still there when the kill came before its removal (the next run clears it).
swapped_aside_or_gone() { # work file
  [[ ! -e $1 ]] || same "$original" "$1"
}

# Sorts what a run left into before / between / after the renames, or reports it broken.
declare -A outcomes=()
outcome=
classify() { # case label
  local case=$1 what=$2 mdf=$dir/MENU.MDF wrk=$dir/MENU.WRK bak=$dir/MENU.### names
  outcome=
  names=$(names_in "$dir")
  case $case in
    first)
      if [[ $names == "MENU.MDF" || $names == "MENU.MDF MENU.WRK" ]] && same "$original" "$mdf"; then
        if [[ ! -e $wrk ]] || start_of_new_text "$wrk"; then outcome=before; fi
      elif [[ $names == "MENU.### MENU.WRK" ]] && same "$original" "$bak" && same "$new_text" "$wrk"; then
        outcome=between
      elif [[ $names == "MENU.### MENU.MDF" || $names == "MENU.### MENU.MDF MENU.WRK" ]] &&
        same "$original" "$bak" && same "$new_text" "$mdf" && swapped_aside_or_gone "$wrk"; then
        outcome=after
      fi
      ;;
    second)
      if ! same "$old_backup" "$bak" || [[ $(stat -c %Y "$bak") != "$backup_time" ]]; then
        outcome=
      elif [[ $names == "MENU.### MENU.MDF" || $names == "MENU.### MENU.MDF MENU.WRK" ]] &&
        same "$original" "$mdf"; then
        if [[ ! -e $wrk ]] || start_of_new_text "$wrk"; then outcome=before; fi
      elif [[ $names == "MENU.### MENU.WRK" ]] && same "$new_text" "$wrk"; then
        outcome=between
      elif [[ $names == "MENU.### MENU.MDF" || $names == "MENU.### MENU.MDF MENU.WRK" ]] &&
        same "$new_text" "$mdf" && swapped_aside_or_gone "$wrk"; then
        outcome=after
      fi
      ;;
  esac
  if [[ -z $outcome ]]; then
    report_broken "$what: left '$names'" \
      "(menu file: $(describe "$mdf"), work file: $(describe "$wrk"), backup: $(describe "$bak"))"
    outcome=broken
  fi
  outcomes[$case.$outcome]=$((${outcomes[$case.$outcome]:-0} + 1))
}

describe() { # file
  if [[ ! -e $1 ]]; then
    echo none
  elif same "$original" "$1"; then
    echo original
  elif same "$new_text" "$1"; then
    echo "new text"
  elif same "$old_backup" "$1"; then
    echo "old backup"
  elif start_of_new_text "$1"; then
    echo "start of the new text ($(stat -c %s "$1") bytes)"
  else
    echo "other ($(stat -c %s "$1") bytes)"
  fi
}

# One rewrite without a kill: its time sets the window the kills are spread over, and its
# result must be the awk rewrite's.
calibrate() {
  local t0 t1 times=()
  for _ in 1 2 3; do
    prepare first
    t0=$EPOCHREALTIME
    (cd "$dir" && "$zormel" MENU)
    t1=$EPOCHREALTIME
    times+=("$(awk "BEGIN { printf \"%d\", ($t1 - $t0) * 1000 }")")
    same "$new_text" "$dir/MENU.MDF" || report_broken "an unkilled rewrite differs from rewrite.awk's"
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 2p
}

echo "zormel: $zormel"
echo "menu file: $(stat -c %s "$original") bytes; rewrite: $(stat -c %s "$new_text") bytes"
rewrite_ms=$(calibrate)
# A little past the whole rewrite, so that some kills come after it has ended.
window_ms=$((rewrite_ms * 5 / 4 + 1))
echo "one rewrite takes $rewrite_ms ms; kills at random in 0..$window_ms ms; $runs kills per case"

finished=0
for case in first second; do
  for ((run = 1; run <= runs; run++)); do
    prepare "$case"
    delay_ms=$(((RANDOM * 32768 + RANDOM) % (window_ms + 1)))
    (cd "$dir" && exec "$zormel" MENU >/dev/null 2>"$scratch/stderr") &
    pid=$!
    sleep "$((delay_ms / 1000)).$(printf '%03d' $((delay_ms % 1000)))"
    kill -KILL "$pid" 2>/dev/null || true
    set +e
    wait "$pid" 2>/dev/null
    rc=$?
    set -e
    what="$case run $run, kill at $delay_ms ms"
    classify "$case" "$what"
    case $rc in
      137) ;;
      0)
        finished=$((finished + 1))
        [[ $outcome == after ]] || report_broken "$what: ended by itself, yet the rewrite is not in place"
        ;;
      *) report_broken "$what: exit $rc: $(head -c 200 "$scratch/stderr")" ;;
    esac
  done
  printf '%-22s killed before the renames %4d, between %4d, after %4d, broken %d\n' \
    "$case rewrites:" "${outcomes[$case.before]:-0}" "${outcomes[$case.between]:-0}" \
    "${outcomes[$case.after]:-0}" "${outcomes[$case.broken]:-0}"
done
echo "kills: $((2 * runs)), of which $finished came after the program had ended"
finish "$((2 * runs)) kills"

#!/usr/bin/env bash
# Several zormel runs in one directory at once, and an editor saving a menu file during a
# rewrite. Runs that meet take turns: each one finishes, or gives up waiting with error 70 and a
# line saying that another zormel works there. Every run that finished rewrote the text the run
# before it left, so a menu file ends as its rewrite applied once per run that finished with it,
# and its backup is the untouched text (or the backup that was there). An editor's save is never
# lost: the run refuses to replace a file that changed under it, or it had replaced the file
# before the save. No work file or work list is left. A text that is not where it belongs counts
# as lost; that and anything else unexpected counts as broken.
set -euo pipefail
# shellcheck source=reliability/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

parse_arguments "usage: $(basename "$0") [--quick] [ZORMEL]

  --quick  a few trials of each kind on smaller files (for CI)
  ZORMEL   the built program (default: build/debug/zormel of this checkout)

  ZORMEL_CONCURRENT_TRIALS (trials of each kind), ZORMEL_EDITOR_MIB (size of the file the
  editor saves) and ZORMEL_CONCURRENT_SEED (random seed) change the defaults." "$@"
make_scratch concurrent
# The All runs list the directory themselves.
unset COMSPEC

declare -A trials_of
if [[ $quick == 1 ]]; then
  trials_of=([small]=10 [large]=3 [medium]=4 [stopped]=1 [editor]=3)
  large_mib=4 medium_mib=0.25 editor_mib=16 stopped_cases=later
else
  trials_of=([small]=100 [large]=20 [medium]=30 [stopped]=2 [editor]=10)
  large_mib=16 medium_mib=1 editor_mib=128 stopped_cases='first later'
fi
if [[ -n ${ZORMEL_CONCURRENT_TRIALS:-} ]]; then
  for kind in "${!trials_of[@]}"; do trials_of[$kind]=$ZORMEL_CONCURRENT_TRIALS; done
fi
editor_mib=${ZORMEL_EDITOR_MIB:-$editor_mib}
RANDOM=${ZORMEL_CONCURRENT_SEED:-1}

# Nothing here has reason to write a file of more than four times the largest menu file.
prlimit --pid $$ --fsize="$(awk -v a="$large_mib" -v b="$editor_mib" \
  'BEGIN { m = a > b ? a : b; printf "%d", 4 * (m < 1 ? 1 : m) * 1048576 }')"

# What a run that gave up waiting reports: the DOS line of error 70, then in plain words that
# another zormel works in the directory. And the line of a run that found its file changed.
readonly gave_up_line='^Error  70  Occurred @ Line  [0-9]+ $'
readonly gave_up_words='^zormel: .*another zormel'
readonly dos_line='^Error  [0-9]+  Occurred @ Line  [0-9]+ $'
readonly changed_words='zormel: M.MDF: changed by another program during the rewrite; not replaced'

readonly original_time=1100000000 backup_time=1000000000
old_backup=$scratch/old_backup
printf '%%Old backup\r\n*kept as it was\r\n' >"$old_backup"
texts=$scratch/texts
dir=$scratch/menus
go=$scratch/go
mkdir "$texts"
all_names=(A B C D M)

# texts/SET.NAME.0 is the text of menu file NAME in a set, texts/SET.NAME.K its rewrite
# applied K times by rewrite.awk. A rewrite of a rewrite widens each menu of 48 characters or
# less by the blank the first one put before its selections; after that the text stays, so the
# third rewrite is the second, and three runs that finished are told from two only by their
# exit codes. The first three must differ, or the check would be weaker than it says.
make_chain() { # set name
  local base=$texts/$1.$2 k
  for ((k = 1; k <= 3; k++)); do expected_rewrite "$base.$((k - 1))" "$base.$k"; done
  if cmp -s "$base.0" "$base.1" || cmp -s "$base.1" "$base.2"; then
    echo "note: the $1 text $2 is not changed by a rewrite or a second one" >&2
  fi
}
seed=20
for name in "${all_names[@]}"; do
  printf '%%Office %s\r\n*Letters\r\n*Sales\r\n?Pick one.\r\n' "$name" >"$texts/small.$name.0"
  make_menu_file "$medium_mib" "$((seed += 1))" "$texts/medium.$name.0"
  make_chain small "$name"
  make_chain medium "$name"
done
make_menu_file "$large_mib" 11 "$texts/large.M.0"
make_chain large M
# The large M among small others, for a run that is stopped while it rewrites M.
for ((k = 0; k <= 3; k++)); do
  for name in "${all_names[@]}"; do
    if [[ $name == M ]]; then set=large; else set=small; fi
    ln -s "$texts/$set.$name.$k" "$texts/mixed.$name.$k"
  done
done

declare -A size_of=(
  [small]="$(stat -c %s "$texts/small.M.0") bytes"
  [medium]="${medium_mib} MiB"
  [large]="${large_mib} MiB"
)

# A fresh directory of menu files of one set, with the old backups of a later rewrite.
prepare() { # set case names...
  local set=$1 case=$2 name
  shift 2
  rm -rf "$dir"
  mkdir "$dir"
  for name in "$@"; do
    cp "$texts/$set.$name.0" "$dir/$name.MDF"
    touch -d "@$original_time" "$dir/$name.MDF"
    if [[ $case == later ]]; then
      cp "$old_backup" "$dir/$name.###"
      touch -d "@$backup_time" "$dir/$name.###"
    fi
  done
}

# Whether a process has not ended yet (an ended one stays a zombie until it is waited for).
running() { # pid
  local state
  read -r _ _ state _ <"/proc/$1/stat" 2>/dev/null && [[ $state != Z ]]
}

# Processes started and not yet waited for, ended if the script is.
pids=()
stop_runs() {
  local pid
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
}
cleanup_hooks+=(stop_runs)

# The runs, one process each, released at one moment; their exit codes in codes[].
codes=()
run_together() { # argument of each run...
  local i=0 argument
  rm -f "$go" "$scratch"/run.*
  pids=()
  for argument in "$@"; do
    (
      cd "$dir"
      until [[ -e $go ]]; do :; done
      exec "$zormel" "$argument" >"$scratch/run.$i.out" 2>"$scratch/run.$i.err"
    ) &
    pids[i]=$!
    i=$((i + 1))
  done
  touch "$go"
  codes=()
  for ((i = 0; i < ${#pids[@]}; i++)); do
    if wait "${pids[i]}"; then codes[i]=0; else codes[i]=$?; fi
  done
  pids=()
}

# Whether a run's standard error holds only pairs of error 70's lines.
gave_up_waiting() { # stderr
  awk -v dos="$gave_up_line" -v words="$gave_up_words" '
    NR % 2 == 1 && $0 !~ dos { bad = 1 }
    NR % 2 == 0 && tolower($0) !~ words { bad = 1 }
    END { exit (bad || NR == 0 || NR % 2) }' "$1"
}

describe() { # file set name
  local k
  if [[ ! -e $1 ]]; then
    echo none
    return
  fi
  for ((k = 0; k <= 3; k++)); do
    if same "$texts/$2.$3.$k" "$1"; then
      echo "the text rewritten $k times"
      return
    fi
  done
  if same "$old_backup" "$1"; then echo "the old backup"; else echo "other ($(stat -c %s "$1") bytes)"; fi
}

# Whether a file holds these bytes and has kept this modification time.
same_file_and_date() { # text time file
  same "$1" "$3" && [[ $(stat -c %Y "$3") == "$2" ]]
}

texts_lost=0
lost() { # what
  texts_lost=$((texts_lost + 1))
  report_broken "text lost: $*"
}

# Judges one trial in $dir: what each run said, and what each file holds now. The trial's
# menu files are in trial_names[], the argument of each run in trial_runs[].
trial_names=() trial_runs=()
finished=0 gave_up=0
judge_runs() { # what set case
  local what=$1 set=$2 case=$3 name i k low high found rc err ok=0 expected=() left
  for ((i = 0; i < ${#trial_runs[@]}; i++)); do
    rc=${codes[i]} err=$scratch/run.$i.err
    if [[ -s $scratch/run.$i.out ]]; then
      report_broken "$what: zormel ${trial_runs[i]}: exit $rc:" \
        "$(cat "$scratch/run.$i.out" "$err" | head -c 300 | tr -s '\r\n' '||')"
    elif [[ $rc == 0 && ! -s $err ]]; then
      ok=$((ok + 1))
    elif [[ $rc == 1 ]] && gave_up_waiting "$err"; then
      gave_up=$((gave_up + 1))
    else
      report_broken "$what: zormel ${trial_runs[i]}: exit $rc: $(head -c 300 "$err" | tr '\n' '|')"
    fi
  done
  finished=$((finished + ok))
  ((ok > 0)) || report_broken "$what: no run got through"

  for name in "${trial_names[@]}"; do
    expected+=("$name.MDF")
    # How many runs rewrote this file: those that finished did; one that gave up on it did
    # not; an All run that gave up on other files, or a run that failed otherwise, may have.
    low=0 high=0
    for ((i = 0; i < ${#trial_runs[@]}; i++)); do
      [[ ${trial_runs[i]} == --all || ${trial_runs[i]} == "$name" ]] || continue
      rc=${codes[i]} err=$scratch/run.$i.err
      if [[ $rc == 0 ]]; then
        low=$((low + 1)) high=$((high + 1))
      elif [[ $rc != 1 ]] || ! gave_up_waiting "$err" ||
        { [[ ${trial_runs[i]} == --all ]] && ! grep -q "^zormel: $name.MDF:" "$err"; }; then
        high=$((high + 1))
      fi
    done
    found=
    for ((k = low; k <= high; k++)); do
      if same "$texts/$set.$name.$k" "$dir/$name.MDF"; then found=$k; fi
    done
    [[ -n $found ]] || lost "$what: $name.MDF is $(describe "$dir/$name.MDF" "$set" "$name")," \
      "not the text rewritten $low..$high times"
    # The backup: the one that was there, untouched; else the untouched text, once a run
    # has rewritten the file (a run may also have made it and then failed).
    if [[ $case == later ]]; then
      if ! same_file_and_date "$old_backup" "$backup_time" "$dir/$name.###"; then
        lost "$what: the old backup $name.### is $(describe "$dir/$name.###" "$set" "$name")"
      fi
    elif [[ $found == 0 && ! -e $dir/$name.### ]]; then
      continue
    elif ! same_file_and_date "$texts/$set.$name.0" "$original_time" "$dir/$name.###"; then
      lost "$what: the backup $name.### is $(describe "$dir/$name.###" "$set" "$name")," \
        "not the untouched text"
    fi
    expected+=("$name.###")
  done
  left=$(names_in "$dir")
  [[ $left == "$(printf '%s\n' "${expected[@]}" | sort | tr '\n' ' ' | sed 's/ $//')" ]] ||
    report_broken "$what: left $left"
}

total_trials=0
# The line of one kind of trials; the counts since the marks taken before them.
print_counts() { # label case size trials broken_before lost_before
  local lost=$((texts_lost - $6))
  printf '%-32s %-6s %-11s trials %4d, runs finished %4d, gave up %3d; texts lost %3d, other faults %3d\n' \
    "$1" "$2" "$3" "$4" "$finished" "$gave_up" "$lost" "$((broken - $5 - lost))"
}

# Trials of runs that start together on one directory.
concurrent_case() { # set case runs...
  local set=$1 case=$2 trial broken_before=$broken lost_before=$texts_lost label
  shift 2
  label="$*"
  trial_runs=("$@") trial_names=(M)
  [[ " $* " != *" --all "* ]] || trial_names=("${all_names[@]}")
  finished=0 gave_up=0
  for ((trial = 1; trial <= trials_of[$set]; trial++)); do
    prepare "$set" "$case" "${trial_names[@]}"
    run_together "$@"
    judge_runs "$*, $case rewrite, trial $trial" "$set" "$case"
  done
  total_trials=$((total_trials + trials_of[$set]))
  print_counts "zormel ${label// /" & zormel "}:" "$case" "${size_of[$set]}" "${trials_of[$set]}" \
    "$broken_before" "$lost_before"
}

echo "zormel: $zormel"
echo "menu files: ${size_of[small]}, ${size_of[large]}, and ${#all_names[@]} of ${size_of[medium]} for the All runs"
for runs in "M M" "M M M" "--all M" "--all --all"; do
  if [[ $runs == *--all* ]]; then sets="small medium"; else sets="small large"; fi
  for set in $sets; do
    for case in first later; do
      # shellcheck disable=SC2086  # one word per run
      concurrent_case "$set" "$case" $runs
    done
  done
done

# A run stopped (SIGSTOP) while it rewrites M holds the directory for as long as it likes; a
# second run and an All run started meanwhile must give up waiting, naming its process, and
# leave everything to it. It finishes once it is continued.
stopped_case() { # case
  local case=$1 trial i holder broken_before=$broken lost_before=$texts_lost
  trial_runs=(M M --all) trial_names=("${all_names[@]}")
  finished=0 gave_up=0
  for ((trial = 1; trial <= trials_of[stopped]; trial++)); do
    prepare mixed "$case" "${trial_names[@]}"
    rm -f "$scratch"/run.*
    (cd "$dir" && exec "$zormel" M >"$scratch/run.0.out" 2>"$scratch/run.0.err") &
    holder=$!
    pids=("$holder")
    until [[ -e $dir/M.WRK ]] || ! running "$holder"; do :; done
    kill -STOP "$holder"
    running "$holder" || report_broken "zormel M, $case rewrite: ended before it could be stopped"
    for i in 1 2; do
      (cd "$dir" && exec "$zormel" "${trial_runs[i]}" >"$scratch/run.$i.out" 2>"$scratch/run.$i.err") &
      pids[i]=$!
    done
    for i in 1 2; do
      if wait "${pids[i]}"; then codes[i]=0; else codes[i]=$?; fi
    done
    kill -CONT "$holder"
    if wait "$holder"; then codes[0]=0; else codes[0]=$?; fi
    pids=()
    local what="zormel M stopped, $case rewrite, trial $trial"
    for i in 1 2; do
      if [[ ${codes[i]} != 1 ]] || ! grep -qw "$holder" "$scratch/run.$i.err"; then
        report_broken "$what: zormel ${trial_runs[i]} did not give up on process $holder:" \
          "exit ${codes[i]}: $(head -c 300 "$scratch/run.$i.err" | tr '\n' '|')"
      fi
    done
    judge_runs "$what" mixed "$case"
  done
  total_trials=$((total_trials + trials_of[stopped]))
  print_counts "zormel M stopped, M, --all:" "$case" "${size_of[large]}" "${trials_of[stopped]}" \
    "$broken_before" "$lost_before"
}
for case in $stopped_cases; do stopped_case "$case"; done

# The editor: E, the old text with a line added, saved while a rewrite of a large file runs.
editor_text=$texts/editor.M.0
edited=$texts/editor.edited
make_menu_file "$editor_mib" 31 "$editor_text"
{ printf '%%Saved by the editor\r\n'; cat "$editor_text"; } >"$edited"
rewritten_old=$texts/editor.rewritten
editor_rc=$scratch/editor.rc

start_editor_run() {
  rm -f "$editor_rc"
  (
    cd "$dir"
    rc=0
    "$zormel" M >"$scratch/editor.out" 2>"$scratch/editor.err" || rc=$?
    echo "$rc" >"$editor_rc"
  ) &
  pids=($!)
}
# Polls until the run writes its work file, or has ended without one seen; says which.
under_way() {
  until [[ -e $dir/M.WRK || -e $editor_rc ]]; do :; done
  [[ ! -e $editor_rc ]]
}
wait_editor_run() {
  wait "${pids[0]}" || true
  pids=()
}

save() { # way
  case $1 in
    # A new file, renamed over the old one.
    rename) cp "$edited" "$dir/M.MDF.new" && mv -f "$dir/M.MDF.new" "$dir/M.MDF" ;;
    # The old file emptied (O_TRUNC) and written again.
    in-place) cat "$edited" >"$dir/M.MDF" ;;
  esac
}

describe_editor() { # file
  if [[ ! -e $1 ]]; then
    echo none
  elif same "$edited" "$1"; then
    echo "the edited text"
  elif same "$rewritten_old" "$1"; then
    echo "the rewrite of the text before the save"
  elif same "$editor_text" "$1"; then
    echo "the text before the save"
  else
    echo "other ($(stat -c %s "$1") bytes)"
  fi
}

# From the work file's first appearance to the run's end, as long as the longer of two runs.
window_ms=0
for _ in 1 2; do
  prepare editor first M
  start_editor_run
  under_way || true
  t0=$EPOCHREALTIME
  wait_editor_run
  ms=$(ms_since "$t0")
  ((ms <= window_ms)) || window_ms=$ms
done
cp "$dir/M.MDF" "$rewritten_old"
echo "the editor saves a file of $editor_mib MiB, at random 0..$((window_ms * 5 / 4)) ms after the run's work file appears"

judge_editor() { # what case
  local what=$1 case=$2 rc
  rc=$(cat "$editor_rc")
  [[ ! -s $scratch/editor.out ]] || report_broken "$what: wrote on standard output"
  same "$edited" "$dir/M.MDF" || lost "$what: exit $rc, M.MDF is $(describe_editor "$dir/M.MDF")"
  if [[ $rc == 1 ]] && [[ $(wc -l <"$scratch/editor.err") == 2 ]] &&
    head -n 1 "$scratch/editor.err" | grep -qE "$dos_line" &&
    [[ $(tail -n 1 "$scratch/editor.err") == "$changed_words" ]]; then
    refused=$((refused + 1))
    if [[ $case == first && -e $dir/M.### ]]; then
      report_broken "$what: refused, yet made the backup M.###"
    fi
  elif [[ $rc == 0 && ! -s $scratch/editor.err ]]; then
    finished=$((finished + 1))
    if [[ $case == first ]] && ! same_file_and_date "$editor_text" "$original_time" "$dir/M.###"; then
      lost "$what: the backup M.### is $(describe_editor "$dir/M.###"), not the text before the save"
    fi
  else
    report_broken "$what: exit $rc: $(head -c 300 "$scratch/editor.err" | tr '\n' '|')"
  fi
  if [[ $case == later ]] && ! same_file_and_date "$old_backup" "$backup_time" "$dir/M.###"; then
    lost "$what: the old backup M.### is $(describe_editor "$dir/M.###")"
  fi
  local left want="M.MDF"
  [[ ! -e $dir/M.### ]] || want="M.### M.MDF"
  left=$(names_in "$dir")
  [[ $left == "$want" ]] || report_broken "$what: left $left"
}

for way in rename in-place; do
  for case in first later; do
    broken_before=$broken lost_before=$texts_lost refused=0 finished=0 during=0
    for ((trial = 1; trial <= trials_of[editor]; trial++)); do
      prepare editor "$case" M
      start_editor_run
      delay_ms=
      if under_way; then
        delay_ms=$(((RANDOM * 32768 + RANDOM) % (window_ms * 5 / 4 + 1)))
        sleep_ms "$delay_ms"
      fi
      [[ -e $editor_rc ]] || during=$((during + 1))
      save "$way"
      wait_editor_run
      judge_editor "a save $way ${delay_ms:+$delay_ms ms }into a $case rewrite, trial $trial" "$case"
    done
    total_trials=$((total_trials + trials_of[editor]))
    printf 'editor saving %-8s %-6s %3d MiB  trials %4d, saved during the run %3d; refused %3d, finished %3d; texts lost %3d, other faults %3d\n' \
      "$way:" "$case" "$editor_mib" "${trials_of[editor]}" "$during" "$refused" "$finished" \
      "$((texts_lost - lost_before))" "$((broken - broken_before - (texts_lost - lost_before)))"
  done
done

echo "trials run: $total_trials, texts lost: $texts_lost"
finish "$total_trials trials"

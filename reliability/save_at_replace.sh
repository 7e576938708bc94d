#!/usr/bin/env bash
# An editor's in-place save (the file emptied and written again, as nano saves) aimed at the
# end of a rewrite, where the run looks at the menu file for the last time and replaces it.
# Each save must stand as M.MDF at the end: the run refused (exit 1, the menu file as the
# editor left it, no backup made) or had replaced the file before the save. A saved text left
# only as the backup, or gone, counts as broken. Not part of CI, which has the editor's saves of
# concurrent_runs.sh: thousands of trials take minutes.
set -euo pipefail
# shellcheck source=reliability/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
parse_arguments "usage: $0 [--quick] [ZORMEL]
  In-place saves at random moments around the end of rewrites of a 4 MiB menu file, first
  rewrites and later ones: 1,500 of each, 100 with --quick. ZORMEL_SAVE_TRIALS changes the
  count; the scratch directory is made under \$TMPDIR." "$@"
trials=$((quick ? 100 : 1500))
trials=${ZORMEL_SAVE_TRIALS:-$trials}
make_scratch save
prlimit --pid $$ --fsize=$((64 * 1024 * 1024))

original=$scratch/original
edited=$scratch/edited
make_menu_file 4 5 "$original"
{ printf '%%Saved by the editor\r\n'; cat "$original"; } >"$edited"
dir=$scratch/run
mkdir "$dir"

prepare() { # case
  rm -f "$dir"/M.*
  cp "$original" "$dir/M.MDF"
  [[ $1 == first ]] || cp "$original" "$dir/M.###"
}

# One unsaved rewrite, to aim at its end.
prepare first
t0=$EPOCHREALTIME
(cd "$dir" && "$zormel" M)
run_us=$(awk -v t0="$t0" -v t1="$EPOCHREALTIME" 'BEGIN { printf "%d", (t1 - t0) * 1e6 }')
echo "one rewrite of $(stat -c %s "$original") bytes takes $run_us us; saves at random in" \
  "$((run_us * 7 / 10))..$((run_us * 12 / 10)) us after it starts, $trials of each case"

for case in first later; do
  after=0 refused=0 as_backup=0 lost=0
  for ((trial = 1; trial <= trials; trial++)); do
    prepare "$case"
    delay=$(awk -v us="$run_us" -v r="$RANDOM" 'BEGIN { printf "%.6f", us * (0.7 + r / 32768 * 0.5) / 1e6 }')
    (cd "$dir" && exec "$zormel" M >/dev/null 2>&1) &
    pid=$!
    sleep "$delay"
    cat "$edited" >"$dir/M.MDF"
    rc=0
    wait "$pid" || rc=$?
    if same "$edited" "$dir/M.MDF"; then
      if [[ $rc == 1 ]]; then refused=$((refused + 1)); else after=$((after + 1)); fi
    elif same "$edited" "$dir/M.###"; then
      as_backup=$((as_backup + 1))
      report_broken "$case rewrite, save ${delay}s in: the saved text is the backup, M.MDF the rewrite before the save"
    else
      lost=$((lost + 1))
      report_broken "$case rewrite, save ${delay}s in: the saved text is gone (exit $rc)"
    fi
  done
  printf '%-6s rewrites: saved after the replace %5d, refused %5d, left as the backup %3d, lost %3d\n' \
    "$case" "$after" "$refused" "$as_backup" "$lost"
done
finish "$((2 * trials)) saves aimed at the replace"

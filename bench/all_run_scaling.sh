#!/usr/bin/env bash
# The All run over many small menu files: whether its cost per file stays the same however many
# files the directory holds, and what it costs against a shell loop of command-line runs.
#
#   bench/all_run_scaling.sh [-n SMALL] [-N LARGE] [-l LOOP] [ZORMEL]
#
# SMALL and LARGE (default 1000 and 10000) are the directory sizes compared; LOOP (default 2000)
# files are also rewritten by one command-line run each. ZORMEL defaults to build/release/zormel.
# Every figure is measured in this run: wall time of one All run (in a pseudo-terminal, through
# tests/support/all_run.py), and the directory reads (getdents64) and file syncs it makes, counted
# by strace in a second run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
small=1000 large=10000 loop=2000
while getopts n:N:l: option; do
  case $option in
    n) small=$OPTARG ;;
    N) large=$OPTARG ;;
    l) loop=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
zormel=$(realpath "${1:-$root/build/release/zormel}")
[[ -x $zormel ]] || { echo "no zormel at $zormel (build the release preset)" >&2; exit 2; }
command -v strace >/dev/null || { echo "strace is needed" >&2; exit 2; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zormel-all-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export LC_ALL=C

# COUNT menu files of a few menus each, in lower case as Linux users name them.
make_files() { # directory count
  rm -rf "$1"
  mkdir -p "$1"
  (cd "$1" && for ((i = 0; i < $2; i++)); do
    printf '%%Menu %d\r\n*Word\r\n*  Spreadsheet\r\n?Starts it\r\n%%Second\r\n*A\r\n' "$i" >"m$i.mdf"
  done)
}

seconds() { # command...
  local t0 t1
  t0=$EPOCHREALTIME
  "$@"
  t1=$EPOCHREALTIME
  awk "BEGIN { printf \"%.3f\", $t1 - $t0 }"
}

all_run() { # directory [wrapper...]
  local directory=$1
  shift
  python3 "$root/tests/support/all_run.py" "$directory" "$@" "$zormel"
}

# The number of calls of a system call in an strace -c summary.
calls_of() { # summary syscall
  awk -v name="$2" '$NF == name { print ($4 ~ /^[0-9]+$/ ? $4 : $3) }' "$1" | head -1 | grep . || echo 0
}

declare -A per_file
echo "zormel: $zormel"
printf '%8s %10s %12s %12s %8s %8s\n' files seconds "ms/file" getdents64 fsync renames
for count in "$small" "$large"; do
  make_files "$scratch/d$count" "$count"
  wall=$(seconds all_run "$scratch/d$count")
  [[ $(find "$scratch/d$count" -maxdepth 1 -name '*.###' -printf . | wc -c) == "$count" ]] || { echo "not every file was rewritten" >&2; exit 1; }
  make_files "$scratch/d$count" "$count"
  all_run "$scratch/d$count" strace -f -c -o "$scratch/strace.$count" \
    -e trace=getdents64,fsync,fdatasync,rename,renameat2
  per_file[$count]=$(awk "BEGIN { printf \"%.4f\", $wall * 1000 / $count }")
  printf '%8d %10s %12s %12s %8s %8s\n' "$count" "$wall" "${per_file[$count]}" \
    "$(calls_of "$scratch/strace.$count" getdents64)" \
    "$(( $(calls_of "$scratch/strace.$count" fsync) + $(calls_of "$scratch/strace.$count" fdatasync) ))" \
    "$(( $(calls_of "$scratch/strace.$count" rename) + $(calls_of "$scratch/strace.$count" renameat2) ))"
done
echo "cost per file at $large / at $small: $(awk "BEGIN { printf \"%.2f\", ${per_file[$large]} / ${per_file[$small]} }")x"

make_files "$scratch/loop" "$loop"
# shellcheck disable=SC2016  # the inner shell expands its own arguments
loop_seconds=$(seconds bash -c 'cd "$1" && for f in *.mdf; do "$2" "${f%.mdf}" || exit 1; done' _ "$scratch/loop" "$zormel")
make_files "$scratch/loop" "$loop"
all_seconds=$(seconds all_run "$scratch/loop")
echo "$loop files: shell loop of command-line runs ${loop_seconds} s, one All run ${all_seconds} s:" \
  "the All run is $(awk "BEGIN { printf \"%.1f\", $loop_seconds / $all_seconds }")x faster"

#!/usr/bin/env bash
# Peak memory and time of the command-line looks at a large menu file: the filter
# (`zormel - < MENU.MDF`), `--check` and `--diff`, beside `zormel MENU` itself. The
# filter's output is compared byte for byte with the rewrite. Every figure printed
# is measured in this run.
#
# usage: bench/command_line_bench.sh [MIB [DIFF_MIB]] [ZORMEL]
#   MIB       size of the menu file for the filter, --check and the rewrite (default 256)
#   DIFF_MIB  size of the one --diff gets, which holds both texts and their edit script in
#             memory (default 16)
#   ZORMEL    the built program (default: build/release/zormel of this checkout)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
size_mib=${1:-256}
diff_mib=${2:-16}
zormel=${3:-$here/../build/release/zormel}
[[ -x $zormel ]] || { echo "no executable at $zormel (build the release preset)" >&2; exit 2; }
zormel=$(cd "$(dirname "$zormel")" && pwd)/$(basename "$zormel")
[[ -x /usr/bin/time ]] || { echo "GNU time (/usr/bin/time) is needed" >&2; exit 2; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zormel-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
python3 "$here/../tests/support/make_menu_file.py" -s "$size_mib" --seed 1 MENU.MDF
python3 "$here/../tests/support/make_menu_file.py" -s "$diff_mib" --seed 1 SMALL.MDF
cp MENU.MDF COPY.MDF

# Runs the command under GNU time; prints the label, seconds and peak resident memory.
measure() {
    local label=$1
    shift
    /usr/bin/time -f "%e %M" -o time.txt "$@" || true
    # GNU time puts a line about a non-zero exit status first.
    read -r seconds kib < <(tail -n 1 time.txt)
    printf '%-28s %8s s %10s KiB peak\n' "$label" "$seconds" "$kib"
}

echo "menu file: $size_mib MiB ($(wc -l < MENU.MDF) lines); --diff on $diff_mib MiB"
measure "zormel - (filter)" sh -c "'$zormel' - < MENU.MDF > filtered.txt"
measure "zormel --check" sh -c "'$zormel' --check menu > /dev/null"
measure "zormel --diff" sh -c "'$zormel' --diff small > /dev/null"
measure "zormel COPY (rewrite)" "$zormel" copy
if cmp -s filtered.txt COPY.MDF; then
    echo "filter output: MATCH the rewrite"
else
    echo "filter output: DIFFER from the rewrite"
    exit 1
fi

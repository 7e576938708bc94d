#!/usr/bin/env bash
# What a later rewrite pays for leaving an unchanged menu file as it stands. Three later rewrites
# of one large tidy text (a backup exists), timed as the median of RUNS each:
#   unchanged  the rewrite gives the text back byte for byte: both files are compared whole,
#              the menu file is kept (its inode is checked) and the work file removed;
#   same       the last title is off centre, so the text differs only near its end, at the same
#              length: the whole comparison, then the replace;
#   other      the last title is shortened: the lengths differ, so there is no comparison, only
#              the replace. This is the cost of a later rewrite without the check.
# Every figure printed is measured in this run.
#
# usage: bench/unchanged_rewrite_bench.sh [-s MIB] [-r RUNS] [-d DIR] [ZORMEL]
#   MIB   size of the menu file (default 128)
#   RUNS  timed runs of each case (default 7)
#   DIR   where the scratch directory is made (default $TMPDIR or /tmp; /dev/shm for memory)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
size_mib=128 runs=7 where=${TMPDIR:-/tmp}
while getopts s:r:d: option; do
    case $option in
        s) size_mib=$OPTARG ;;
        r) runs=$OPTARG ;;
        d) where=$OPTARG ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
zormel=${1:-$here/../build/release/zormel}
[[ -x $zormel ]] || { echo "no executable at $zormel (build the release preset)" >&2; exit 2; }
zormel=$(cd "$(dirname "$zormel")" && pwd)/$(basename "$zormel")

scratch=$(mktemp -d "$where/zormel-unchanged.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

# A menu that a rewrite gives back byte for byte (a selection over 48 characters keeps its block
# without outer blanks), repeated to the size; then the two variants of its last title.
python3 - "$size_mib" <<'PYTHON'
import sys

menu = (b"%" + b"Office".center(70) + b"\r\n?" + b"Programs for the office".center(50) +
        b"\r\n*Word processing with the big editor of the office xx\r\nCD \\WP\r\nWP\r\n"
        b"*Spreadsheet" + b" " * 41 + b"\r\nCALC\r\n")
text = menu * ((int(sys.argv[1]) << 20) // len(menu))
last = text.rindex(b"\r\n%") + 2
end = text.index(b"\r\n", last)
title = text[last + 1:end]
open("TIDY.MDF", "wb").write(text)
off_centre = title.strip().ljust(len(title))
open("SAME.MDF", "wb").write(text[:last + 1] + off_centre + text[end:])
open("OTHER.MDF", "wb").write(text[:last + 1] + title.strip() + text[end:])
PYTHON
for name in SAME OTHER; do mv "$name.MDF" "$name.orig"; done
"$zormel" tidy
cp TIDY.MDF before.txt
"$zormel" tidy
cmp -s before.txt TIDY.MDF || { echo "the text is not a fixed point of the rewrite" >&2; exit 1; }
rm before.txt
for name in SAME OTHER; do cp TIDY.### "$name.###"; done

# One timed rewrite of NAME, printed as CASE and its milliseconds.
timed_rewrite() {
    local start end
    start=$(date +%s%N)
    "$zormel" "$2"
    end=$(date +%s%N)
    echo "$1 $(((end - start) / 1000000))"
}

# Stops the benchmark when a case does not measure what it says.
require() {
    "$@" || { echo "failed: $*" >&2; exit 1; }
}

require test "$(stat -c %s SAME.orig)" = "$(stat -c %s TIDY.MDF)"
require test "$(stat -c %s OTHER.orig)" != "$(stat -c %s TIDY.MDF)"
inode=$(stat -c %i TIDY.MDF)

# The cases take turns, one run of each a round, so that a change in the machine's load or in the
# state of its page cache falls on all three alike; run one after another, they differed more.
for _ in $(seq "$runs"); do
    timed_rewrite unchanged tidy
    cp SAME.orig SAME.MDF
    timed_rewrite same same
    require cmp -s SAME.MDF TIDY.MDF
    cp OTHER.orig OTHER.MDF
    timed_rewrite other other
    require cmp -s OTHER.MDF TIDY.MDF
done >times.txt
require test "$(stat -c %i TIDY.MDF)" = "$inode"
require test ! -e TIDY.WRK

# The median, fastest and slowest of one case's times.
summary() {
    sort -k2n times.txt | awk -v case="$1" '$1 == case { ms[++n] = $2 }
        END { print ms[int((n + 1) / 2)], ms[1], ms[n] }'
}

echo "menu file: $(stat -c %s TIDY.MDF) bytes in $where, $runs runs of each case"
declare -A median
for case in unchanged same other; do
    read -r middle fastest slowest < <(summary "$case")
    median[$case]=$middle
    printf '%-10s median %5d ms (%d-%d ms)\n' "$case" "$middle" "$fastest" "$slowest"
done
echo "the comparison: $((median[same] - median[other])) ms (same - other);" \
    "unchanged - other: $((median[unchanged] - median[other])) ms"

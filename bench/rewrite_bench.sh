#!/usr/bin/env bash
# Whole-process benchmark of `zormel MENU`: the first rewrite of a large menu
# file, timed beside the I/O floor (the same bytes moved by cat and dd) and
# beside the awk rewrite in rewrite.awk, plus a byte-for-byte cross-check of
# zormel's output against that awk rewrite. Every figure printed is measured
# in this run.
set -euo pipefail

usage() {
    cat <<EOF
usage: $(basename "$0") [-s MIB] [-a MIB] [-c MIB] [-r RUNS] [-k] [ZORMEL]

  ZORMEL   the built program (default: build/release/zormel of this checkout)
  -s MIB   size of the big menu file (default \$ZORMEL_BENCH_MIB or 256)
  -a MIB   size of the file the awk rewrite is timed on (default
           \$ZORMEL_BENCH_AWK_MIB or 32; equal to -s reuses the big file)
  -c MIB   size of the cross-check file (default 4)
  -r RUNS  timed runs of each side; the median is reported (default 3)
  -k       keep the scratch directory and print where it is

Scratch files go to a directory made by mktemp -d (honours \$TMPDIR), about
3 x the -s size; it is removed at the end unless -k is given.
EOF
}

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
size_mib=${ZORMEL_BENCH_MIB:-256}
awk_mib=${ZORMEL_BENCH_AWK_MIB:-32}
check_mib=4
runs=3
keep=0
while getopts ":s:a:c:r:kh" opt; do
    case $opt in
        s) size_mib=$OPTARG ;;
        a) awk_mib=$OPTARG ;;
        c) check_mib=$OPTARG ;;
        r) runs=$OPTARG ;;
        k) keep=1 ;;
        h) usage; exit 0 ;;
        :) echo "option -$OPTARG needs a value" >&2; usage >&2; exit 2 ;;
        *) echo "unknown option -$OPTARG" >&2; usage >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[[ $# -le 1 ]] || { usage >&2; exit 2; }
zormel=${1:-$root/build/release/zormel}
for v in "$size_mib" "$awk_mib" "$check_mib"; do
    [[ $v =~ ^[0-9]+([.][0-9]+)?$ ]] || { echo "not a size in MiB: $v" >&2; exit 2; }
done
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "not a number of runs: $runs" >&2; exit 2; }
[[ -x $zormel && -f $zormel ]] || { echo "no executable at $zormel (build it, or pass its path)" >&2; exit 2; }
zormel=$(cd "$(dirname "$zormel")" && pwd)/$(basename "$zormel")
[[ -x /usr/bin/time ]] || { echo "GNU time (/usr/bin/time) is needed" >&2; exit 2; }

export LC_ALL=C
gen=$here/make_menu_file.py
awk_rewrite=$here/rewrite.awk

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zormel-bench.XXXXXX")
cleanup() {
    if [[ $keep == 1 ]]; then echo "scratch kept: $scratch"; else rm -rf "$scratch"; fi
}
trap cleanup EXIT

now() { echo "${EPOCHREALTIME:-$(date +%s.%N)}"; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
minimum() { sort -g | head -n 1; }
maximum() { sort -g | tail -n 1; }
kib_to_mib() { calc "%.1f" "$1 / 1024"; }
bytes() { stat -c %s "$1"; }
lines() { tr -cd '\n' <"$1" | wc -c; }

# A fresh directory holding the menu file under NAME, flushed to disk and read
# once so that the timed run finds the input in the page cache and no dirty
# pages of the copy are left for its fsync to wait on.
prepare() { # dir source name
    rm -rf "$1"
    mkdir -p "$1"
    cp "$2" "$1/$3"
    sync
    cat "$1/$3" >/dev/null
}

# Runs zormel MENU in a directory; sets run_secs, run_kib, run_rc and keeps
# what it printed in $1/.out and $1/.err (outside the name space it looks at
# only by the exact names it derives).
run_zormel() { # dir
    local t0 t1
    t0=$(now)
    set +e
    (cd "$1" && /usr/bin/time -f %M -o "$scratch/zormel.mem" "$zormel" MENU >"$scratch/zormel.out" 2>"$scratch/zormel.err")
    run_rc=$?
    set -e
    t1=$(now)
    run_secs=$(calc "%.4f" "$t1 - $t0")
    run_kib=$(tail -n 1 "$scratch/zormel.mem")
}

# The awk rewrite as the program does it: work file, fsync, original kept as
# the backup, work file renamed over the menu file.
run_awk() { # dir
    local t0 t1
    t0=$(now)
    (cd "$1" &&
        /usr/bin/time -f %M -o "$scratch/awk.mem" awk -f "$awk_rewrite" MENU.MDF >MENU.WRK &&
        sync MENU.WRK && mv MENU.MDF MENU.### && mv MENU.WRK MENU.MDF)
    t1=$(now)
    run_secs=$(calc "%.4f" "$t1 - $t0")
    run_kib=$(tail -n 1 "$scratch/awk.mem")
}

# Explains where two files part: byte offset, line, and both lines shown.
diff_hint() { # expected actual
    local at line
    at=$(cmp "$1" "$2" 2>&1 | head -n 1 || true)
    echo "    $at"
    line=$(cmp "$1" "$2" 2>/dev/null | sed -n 's/.* line \([0-9]*\).*/\1/p' || true)
    if [[ -n $line ]]; then
        echo "    rewrite.awk, line $line: $(sed -n "${line}p" "$1" | cat -A | cut -c1-100)"
        echo "    zormel,      line $line: $(sed -n "${line}p" "$2" | cat -A | cut -c1-100)"
    fi
    echo "    sizes: rewrite.awk $(bytes "$1") bytes, zormel $(bytes "$2") bytes"
}

failures=0
verdict() { # label ok(0/1) [hint command...]
    local label=$1 ok=$2
    shift 2
    if [[ $ok == 1 ]]; then
        printf '  %-58s MATCH\n' "$label"
    else
        printf '  %-58s DIFFER\n' "$label"
        failures=$((failures + 1))
        if [[ $# -gt 0 ]]; then "$@"; fi
    fi
}

# One first rewrite and one second rewrite of a generated file, in a
# directory where the menu file is spelt NAME, compared with rewrite.awk.
cross_check() { # label source name
    local label=$1 src=$2 name=$3 dir=$scratch/check stem backup
    stem=${name%.*}
    backup=$stem.###
    LC_ALL=C awk -f "$awk_rewrite" "$src" >"$scratch/expect1"
    LC_ALL=C awk -f "$awk_rewrite" "$scratch/expect1" >"$scratch/expect2"
    prepare "$dir" "$src" "$name"

    run_zormel "$dir"
    local quiet=1
    [[ $run_rc == 0 && ! -s $scratch/zormel.out && ! -s $scratch/zormel.err ]] || quiet=0
    echo "$label: $(bytes "$src") bytes in, $(lines "$src") line feeds, file $name"
    verdict "first run: exit 0, nothing printed" "$quiet" \
        echo "    exit $run_rc; stdout: $(head -c 200 "$scratch/zormel.out")  stderr: $(head -c 200 "$scratch/zormel.err")"
    if [[ -f $dir/$name ]]; then
        verdict "first run: $name == rewrite.awk output" "$(cmp -s "$scratch/expect1" "$dir/$name" && echo 1 || echo 0)" \
            diff_hint "$scratch/expect1" "$dir/$name"
    else
        verdict "first run: $name == rewrite.awk output" 0 echo "    $name is missing afterwards"
    fi
    verdict "first run: $backup == the original" "$(cmp -s "$src" "$dir/$backup" && echo 1 || echo 0)" \
        echo "    files: $(cd "$dir" && printf '%s ' *)"
    verdict "first run: no work file left" "$([[ -z $(find "$dir" -maxdepth 1 -iname "$stem.wrk") ]] && echo 1 || echo 0)"

    run_zormel "$dir"
    if [[ $run_rc == 0 && -f $dir/$name ]]; then
        verdict "second run: $name == rewrite.awk of the first result" \
            "$(cmp -s "$scratch/expect2" "$dir/$name" && echo 1 || echo 0)" \
            diff_hint "$scratch/expect2" "$dir/$name"
    else
        verdict "second run: $name == rewrite.awk of the first result" 0 echo "    exit $run_rc"
    fi
    verdict "second run: $backup still the original" "$(cmp -s "$src" "$dir/$backup" && echo 1 || echo 0)"
    rm -rf "$dir"
}

echo "zormel:  $zormel"
echo "awk:     $(readlink -f "$(command -v awk)") ($(awk -W version 2>/dev/null | head -n 1 || awk --version | head -n 1))"
echo "scratch: $scratch ($(df -h --output=source,fstype "$scratch" | tail -n 1 | tr -s ' '))"
echo

# --- Cross-check -------------------------------------------------------------
echo "== cross-check against rewrite.awk"
python3 "$gen" -s "$check_mib" --seed 7 "$scratch/check.mdf" 2>/dev/null
cross_check "${check_mib} MiB, CR LF line ends" "$scratch/check.mdf" MENU.MDF
python3 "$gen" -s 1 --seed 8 --line-ends mixed "$scratch/mixed.mdf" 2>/dev/null
cross_check "1 MiB, mixed line ends, bytes 0, Ctrl-Z" "$scratch/mixed.mdf" menu.mdf
echo

# --- zormel beside the I/O floor ---------------------------------------------
echo "== first rewrite of a ${size_mib} MiB menu file, $runs run(s), median"
t0=$(now)
python3 "$gen" -s "$size_mib" --seed 1 "$scratch/big.mdf" 2>/dev/null
in_bytes=$(bytes "$scratch/big.mdf")
echo "input: $in_bytes bytes, $(lines "$scratch/big.mdf") lines (made in $(calc "%.1f" "$(now) - $t0") s)"

: >"$scratch/z.secs"; : >"$scratch/z.kib"; : >"$scratch/f.secs"; : >"$scratch/f.kib"
: >"$scratch/f.cat1"; : >"$scratch/f.cat2"; : >"$scratch/f.dd"
dir=$scratch/run
out_bytes=0
for ((i = 1; i <= runs; i++)); do
    prepare "$dir" "$scratch/big.mdf" MENU.MDF
    run_zormel "$dir"
    if [[ $run_rc != 0 || ! -f $dir/MENU.MDF || ! -f $dir/MENU.### ]]; then
        echo "zormel MENU failed (exit $run_rc): $(head -c 300 "$scratch/zormel.err")" >&2
        exit 1
    fi
    echo "$run_secs" >>"$scratch/z.secs"
    echo "$run_kib" >>"$scratch/z.kib"
    out_bytes=$(bytes "$dir/MENU.MDF")

    # The floor: the input read twice from the page cache, the rewritten
    # bytes written once and fsynced. dd reads them from zormel's result,
    # still in the page cache, so the disk gets the same data, not zeros a
    # virtual disk might skip.
    rm -f "$scratch/floor.out"
    sync
    cat "$dir/MENU.###" >/dev/null
    cat "$dir/MENU.MDF" >/dev/null
    t0=$(now)
    /usr/bin/time -f %M -o "$scratch/m1" cat "$dir/MENU.###" >/dev/null
    t1=$(now)
    /usr/bin/time -f %M -o "$scratch/m2" cat "$dir/MENU.###" >/dev/null
    t2=$(now)
    /usr/bin/time -f %M -o "$scratch/m3" dd if="$dir/MENU.MDF" of="$scratch/floor.out" bs=1M conv=fsync status=none
    t3=$(now)
    calc "%.4f\n" "$t3 - $t0" >>"$scratch/f.secs"
    calc "%.4f\n" "$t1 - $t0" >>"$scratch/f.cat1"
    calc "%.4f\n" "$t2 - $t1" >>"$scratch/f.cat2"
    calc "%.4f\n" "$t3 - $t2" >>"$scratch/f.dd"
    cat "$scratch/m1" "$scratch/m2" "$scratch/m3" | maximum >>"$scratch/f.kib"
    printf '  run %d: zormel %.3f s, floor %.3f s\n' "$i" "$(tail -n 1 "$scratch/z.secs")" "$(tail -n 1 "$scratch/f.secs")"
done
rm -f "$scratch/floor.out"
rm -rf "$dir"

z_med=$(median <"$scratch/z.secs")
f_med=$(median <"$scratch/f.secs")
z_kib=$(maximum <"$scratch/z.kib")
f_kib=$(maximum <"$scratch/f.kib")
ratio=$(calc "%.2f" "$z_med / $f_med")
echo "output: $out_bytes bytes"
printf '  %-36s %8.3f s  (min %.3f)  %6.0f MB/s in  peak RSS %s MiB\n' "zormel MENU" "$z_med" \
    "$(minimum <"$scratch/z.secs")" "$(calc "%.1f" "$in_bytes / $z_med / 1e6")" "$(kib_to_mib "$z_kib")"
printf '  %-36s %8.3f s  (min %.3f)  peak RSS %s MiB\n' "I/O floor: cat x2 + dd conv=fsync" "$f_med" \
    "$(minimum <"$scratch/f.secs")" "$(kib_to_mib "$f_kib")"
printf '    %-34s %8.3f s\n' "cat input > /dev/null (1st)" "$(median <"$scratch/f.cat1")"
printf '    %-34s %8.3f s\n' "cat input > /dev/null (2nd)" "$(median <"$scratch/f.cat2")"
printf '    %-34s %8.3f s\n' "dd output, bs=1M conv=fsync" "$(median <"$scratch/f.dd")"
printf '  %-36s %8sx\n' "zormel / floor" "$ratio"
echo

# --- zormel beside the awk rewrite -------------------------------------------
echo "== awk rewrite beside zormel on a ${awk_mib} MiB menu file, $runs run(s), median"
if [[ $awk_mib == "$size_mib" ]]; then
    awk_src=$scratch/big.mdf
else
    rm -f "$scratch/big.mdf"
    python3 "$gen" -s "$awk_mib" --seed 1 "$scratch/awk.mdf" 2>/dev/null
    awk_src=$scratch/awk.mdf
fi
awk_in=$(bytes "$awk_src")
echo "input: $awk_in bytes, $(lines "$awk_src") lines"
: >"$scratch/a.secs"; : >"$scratch/a.kib"; : >"$scratch/az.secs"
same=1
for ((i = 1; i <= runs; i++)); do
    prepare "$scratch/za" "$awk_src" MENU.MDF
    run_zormel "$scratch/za"
    [[ $run_rc == 0 ]] || { echo "zormel MENU failed (exit $run_rc)" >&2; exit 1; }
    echo "$run_secs" >>"$scratch/az.secs"
    prepare "$scratch/aa" "$awk_src" MENU.MDF
    run_awk "$scratch/aa"
    echo "$run_secs" >>"$scratch/a.secs"
    echo "$run_kib" >>"$scratch/a.kib"
    cmp -s "$scratch/za/MENU.MDF" "$scratch/aa/MENU.MDF" || same=0
    printf '  run %d: awk %.3f s, zormel %.3f s\n' "$i" "$(tail -n 1 "$scratch/a.secs")" "$(tail -n 1 "$scratch/az.secs")"
    rm -rf "$scratch/za" "$scratch/aa"
done
a_med=$(median <"$scratch/a.secs")
az_med=$(median <"$scratch/az.secs")
printf '  %-36s %8.3f s  (min %.3f)  %6.0f MB/s in  peak RSS %s MiB\n' "awk -f rewrite.awk (+ fsync, renames)" \
    "$a_med" "$(minimum <"$scratch/a.secs")" "$(calc "%.1f" "$awk_in / $a_med / 1e6")" \
    "$(kib_to_mib "$(maximum <"$scratch/a.kib")")"
printf '  %-36s %8.3f s  (min %.3f)  %6.0f MB/s in\n' "zormel MENU" "$az_med" \
    "$(minimum <"$scratch/az.secs")" "$(calc "%.1f" "$awk_in / $az_med / 1e6")"
printf '  %-36s %8sx\n' "awk / zormel" "$(calc "%.2f" "$a_med / $az_med")"
verdict "outputs of both on this file" "$same"
echo

# --- Goals -------------------------------------------------------------------
met() { [[ $1 == 1 ]] && echo "met" || echo "NOT met"; }
printf '%-48s %s (%sx)\n' "goal: rewrite within 1.3x of the I/O floor" \
    "$(met "$(calc "%d" "$ratio <= 1.3")")" "$ratio"
printf '%-48s %s (%s MiB)\n' "goal: peak memory under 8 MiB" \
    "$(met "$(calc "%d" "$z_kib < 8192")")" "$(kib_to_mib "$z_kib")"
if [[ $failures -gt 0 ]]; then
    echo "cross-check: $failures comparison(s) DIFFER"
    exit 1
fi
echo "cross-check: all comparisons MATCH"

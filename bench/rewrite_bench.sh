#!/usr/bin/env bash
# The benchmark of zormel's goals, every row from one run: the first rewrite of a large menu
# file beside its I/O floor (the same bytes moved by cat and dd), on disk and in memory; a
# later rewrite (the backup exists) beside the same floor plus the rm of the old file; --check,
# the filter and --diff of the large file beside its rewrite; the rewrite beside mawk running
# rewrite.awk; the peak memory of the large rewrite, of --diff and of a file under 1 MiB; an All
# run of the dialogue over thousands of small menu files beside a shell loop of command-line
# runs; and the All run's cost per file in a large directory beside a small one. A byte-for-byte
# cross-check of zormel's output against rewrite.awk comes first. Every figure printed is
# measured in this run.
set -euo pipefail

usage() {
    cat <<USAGE
usage: $(basename "$0") [-s MIB] [-a MIB] [-c MIB] [-r RUNS] [-n FILES] [-m SMALL,LARGE] [-k] [ZORMEL]

  ZORMEL   the built program (default: build/release/zormel of this checkout)
  -s MIB   size of the big menu file (default \$ZORMEL_BENCH_MIB or 256)
  -a MIB   size of the file mawk is timed on, in memory (default \$ZORMEL_BENCH_AWK_MIB or 32)
  -c MIB   size of the cross-check file (default 4)
  -r RUNS  timed runs of each big-file side; the median is reported, with the range (default 3)
  -n FILES menu files of the All run beside the shell loop (default 2000)
  -m S,L   the two directory sizes whose All-run cost per file is compared (default 1000,10000)
  -k       keep the scratch directories and print where they are

Scratch files go to a directory made by mktemp -d on disk (honours \$TMPDIR; about 6 x the -s
size, and some 200 MB of small menu files kept until the end) and one in memory under
\$ZORMEL_BENCH_MEMORY or /dev/shm (about 6 x the -s size); both are removed at the end unless
-k is given. Needs the packages of bench/packages.txt.
USAGE
}

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
size_mib=${ZORMEL_BENCH_MIB:-256}
awk_mib=${ZORMEL_BENCH_AWK_MIB:-32}
check_mib=4
runs=3
many=2000
scale=1000,10000
keep=0
while getopts ":s:a:c:r:n:m:kh" opt; do
    case $opt in
        s) size_mib=$OPTARG ;;
        a) awk_mib=$OPTARG ;;
        c) check_mib=$OPTARG ;;
        r) runs=$OPTARG ;;
        n) many=$OPTARG ;;
        m) scale=$OPTARG ;;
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
[[ $many =~ ^[1-9][0-9]*$ ]] || { echo "not a number of files: $many" >&2; exit 2; }
[[ $scale =~ ^([1-9][0-9]*),([1-9][0-9]*)$ ]] || { echo "not two numbers of files: $scale" >&2; exit 2; }
scale_small=${BASH_REMATCH[1]}
scale_large=${BASH_REMATCH[2]}
[[ -x $zormel && -f $zormel ]] || { echo "no executable at $zormel (build it, or pass its path)" >&2; exit 2; }
zormel=$(cd "$(dirname "$zormel")" && pwd)/$(basename "$zormel")
for tool in /usr/bin/time mawk python3; do
    command -v "$tool" >/dev/null ||
        { echo "$tool is needed: scripts/install_packages.sh \$(cat bench/packages.txt)" >&2; exit 2; }
done

export LC_ALL=C
gen=$root/tests/support/make_menu_file.py
awk_rewrite=$root/tests/support/rewrite.awk
all_run=$root/tests/support/all_run.py

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zormel-bench.XXXXXX")
memory=$(mktemp -d "${ZORMEL_BENCH_MEMORY:-/dev/shm}/zormel-bench.XXXXXX")
cleanup() {
    if [[ $keep == 1 ]]; then echo "scratch kept: $scratch $memory"; else rm -rf "$scratch" "$memory"; fi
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
# "median (min-max)" of the numbers in a file, with the format given.
spread() { # format file
    # shellcheck disable=SC2059  # the format is the caller's, used three times
    printf "$1 ($1-$1)" "$(median <"$2")" "$(minimum <"$2")" "$(maximum <"$2")"
}
# The ratios of the runs in a file: sets ratio_med, which the goals judge, and
# ratio_spread, "medianx (min-max)".
ratios() { # format file
    ratio_med=$(calc "$1" "$(median <"$2")")
    ratio_spread="${ratio_med}x ($(calc "$1" "$(minimum <"$2")")-$(calc "$1" "$(maximum <"$2")"))"
}

# A fresh directory holding the menu file under NAME (and a copy under BACKUP),
# flushed to disk and read once so that the timed run finds the input in the
# page cache and no dirty pages of the copy are left for its fsync to wait on.
prepare() { # dir source name [backup]
    rm -rf "$1"
    mkdir -p "$1"
    cp "$2" "$1/$3"
    if [[ $# -gt 3 ]]; then cp "$2" "$1/$4"; fi
    sync
    cat "$1/$3" >/dev/null
}

# Runs a command under GNU time in a directory, its standard input and output
# redirected as given and its standard error kept in $scratch/zormel.err; sets
# run_secs (wall time), run_kib (peak RSS) and run_rc.
run_timed() { # dir stdin stdout command...
    local dir=$1 input=$2 output=$3 t0 t1
    shift 3
    t0=$(now)
    set +e
    (cd "$dir" && /usr/bin/time -f %M -o "$scratch/zormel.mem" "$@" <"$input" >"$output" 2>"$scratch/zormel.err")
    run_rc=$?
    set -e
    t1=$(now)
    run_secs=$(calc "%.4f" "$t1 - $t0")
    run_kib=$(tail -n 1 "$scratch/zormel.mem")
}

# Runs zormel MENU in a directory; sets run_secs, run_kib, run_rc and keeps
# what it printed in $scratch/zormel.out and zormel.err.
run_zormel() { # dir
    run_timed "$1" /dev/null "$scratch/zormel.out" "$zormel" MENU
}

# Stops the benchmark when a rewrite failed, left the wrong files or left the
# text as it was (then nothing was replaced and the run measured less).
require_rewrite() { # dir source
    if [[ $run_rc != 0 || ! -f $1/MENU.MDF || ! -f $1/MENU.### || -e $1/MENU.WRK ]]; then
        echo "zormel MENU failed (exit $run_rc): $(head -c 300 "$scratch/zormel.err")" >&2
        exit 1
    fi
    if cmp -s "$2" "$1/MENU.MDF"; then
        echo "zormel MENU left $(bytes "$2") bytes as they were: no rewrite to time" >&2
        exit 1
    fi
}

# The awk rewrite as the program does it: work file, fsync, original kept as
# the backup, work file renamed over the menu file.
run_awk() { # dir
    local t0 t1
    t0=$(now)
    (cd "$1" &&
        /usr/bin/time -f %M -o "$scratch/awk.mem" mawk -f "$awk_rewrite" MENU.MDF >MENU.WRK &&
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
    mawk -f "$awk_rewrite" "$src" >"$scratch/expect1"
    mawk -f "$awk_rewrite" "$scratch/expect1" >"$scratch/expect2"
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


# A rewrite of the big file in a directory under $2, beside the floor: the input
# read twice by cat (zormel reads it twice) and the rewritten output written
# once, fsynced by dd on disk, by cat in memory. The writer copies zormel's own
# result, still in the page cache, so the disk gets the real bytes rather than
# zeros a virtual disk might skip. A later rewrite finds its backup already
# there (a copy of the original) and renames the work file over the old menu
# file, whose blocks are freed: its floor adds the rm of a copy of the input.
# Sets ratio_med and ratio_spread.
beside_floor() { # where(disk|memory) base-dir kind(first|later)
    local where=$1 base=$2 kind=$3 dir=$2/run i t0 t1 t2 t3 t4
    local -a backup=()
    [[ $kind == first ]] || backup=(MENU.###)
    : >"$scratch/z.secs"; : >"$scratch/f.secs"; : >"$scratch/f.cat1"; : >"$scratch/f.cat2"
    : >"$scratch/f.out"; : >"$scratch/f.rm"; : >"$scratch/ratio"
    for ((i = 1; i <= runs; i++)); do
        prepare "$dir" "$scratch/big.mdf" MENU.MDF "${backup[@]}"
        run_zormel "$dir"
        require_rewrite "$dir" "$scratch/big.mdf"
        echo "$run_secs" >>"$scratch/z.secs"
        echo "$run_kib" >>"$scratch/big.kib"
        rm -f "$base/floor.out"
        [[ $kind == first ]] || cp "$scratch/big.mdf" "$base/old.mdf"
        sync
        cat "$dir/MENU.###" "$dir/MENU.MDF" >/dev/null
        t0=$(now)
        cat "$dir/MENU.###" >/dev/null
        t1=$(now)
        cat "$dir/MENU.###" >/dev/null
        t2=$(now)
        if [[ $where == disk ]]; then
            dd if="$dir/MENU.MDF" of="$base/floor.out" bs=1M conv=fsync status=none
        else
            cat "$dir/MENU.MDF" >"$base/floor.out"
        fi
        t3=$(now)
        t4=$t3
        if [[ $kind == later ]]; then
            rm "$base/old.mdf"
            t4=$(now)
        fi
        calc "%.4f\n" "$t4 - $t0" >>"$scratch/f.secs"
        calc "%.4f\n" "$t1 - $t0" >>"$scratch/f.cat1"
        calc "%.4f\n" "$t2 - $t1" >>"$scratch/f.cat2"
        calc "%.4f\n" "$t3 - $t2" >>"$scratch/f.out"
        calc "%.4f\n" "$t4 - $t3" >>"$scratch/f.rm"
        calc "%.2f\n" "$run_secs / ($t4 - $t0)" >>"$scratch/ratio"
        printf '  run %d: zormel %.3f s, floor %.3f s, ratio %.2f\n' "$i" "$run_secs" \
            "$(tail -n 1 "$scratch/f.secs")" "$(tail -n 1 "$scratch/ratio")"
        rm -f "$base/floor.out"
    done
    rm -rf "$dir"
    local writer="dd output, bs=1M conv=fsync" floor="I/O floor: cat x2 + the output once"
    [[ $where == disk ]] || writer="cat output > file"
    [[ $kind == first ]] || floor="I/O floor: cat x2, the output, rm"
    printf '  %-36s %s s  %6.0f MB/s in\n' "zormel MENU, $kind rewrite" "$(spread %.3f "$scratch/z.secs")" \
        "$(calc "%.1f" "$in_bytes / $(median <"$scratch/z.secs") / 1e6")"
    printf '  %-36s %s s\n' "$floor" "$(spread %.3f "$scratch/f.secs")"
    printf '    %-34s %8.3f s\n' "cat input > /dev/null (1st)" "$(median <"$scratch/f.cat1")"
    printf '    %-34s %8.3f s\n' "cat input > /dev/null (2nd)" "$(median <"$scratch/f.cat2")"
    printf '    %-34s %8.3f s\n' "$writer" "$(median <"$scratch/f.out")"
    [[ $kind == first ]] ||
        printf '    %-34s %8.3f s\n' "rm of a copy of the input" "$(median <"$scratch/f.rm")"
    ratios %.2f "$scratch/ratio"
    printf '  %-36s %s\n' "zormel / floor, each run" "$ratio_spread"
}

# One look at the big file, timed under GNU time in the directory of its
# original text: appends its seconds, peak RSS and its ratio to the rewrite
# just timed to $scratch/NAME.secs, .kib and .ratio. Stops the benchmark on an
# exit status outside the ones given.
look() { # name allowed-exits(regex) rewrite-secs stdin stdout command...
    local name=$1 allowed=$2 rewrite=$3
    shift 3
    run_timed "$memory/looks" "$@"
    if [[ ! $run_rc =~ ^($allowed)$ ]]; then
        echo "zormel $name failed (exit $run_rc): $(head -c 300 "$scratch/zormel.err")" >&2
        exit 1
    fi
    echo "$run_secs" >>"$scratch/$name.secs"
    echo "$run_kib" >>"$scratch/$name.kib"
    calc "%.2f\n" "$run_secs / $rewrite" >>"$scratch/$name.ratio"
}

# A directory of N copies of the small menu file, MENU00001.MDF on, flushed to disk.
# Each directory of many files is new and stays until the end: on a file system that avoids
# inodes freed moments ago (ext4 without a journal looks at each of them and passes it over),
# files made where thousands were just removed cost several times what they cost elsewhere,
# which would measure the benchmark's own clean-up. The parent is marked for new directories to
# go where there is room (chattr +T, where the file system has it).
fresh_dirs=$scratch/fresh
mkdir "$fresh_dirs"
chattr +T "$fresh_dirs" 2>/dev/null || true
fresh_count=0
# Makes a new directory of COUNT copies of the small menu file; sets many_dir to it.
many_files() { # count
    many_dir=$fresh_dirs/$((++fresh_count))
    python3 - "$scratch/small.mdf" "$many_dir" "$1" <<'PY'
import os, sys
source, directory, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(source, "rb").read()
os.makedirs(directory)
for i in range(1, count + 1):
    with open(os.path.join(directory, "MENU%05d.MDF" % i), "wb") as f:
        f.write(data)
PY
    sync
}

# Every menu file of the directory rewritten once (its text is the rewrite of the
# small file), its backup the small file, no work file left: prints MATCH or DIFFER.
check_many() { # dir count
    python3 - "$scratch/small.mdf" "$scratch/small.expect" "$1" "$2" <<'PY'
import os, sys
source, expect, directory, count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
old, new = open(source, "rb").read(), open(expect, "rb").read()
names = os.listdir(directory)
menus = [n for n in names if n.endswith(".MDF")]
ok = (len(menus) == count and len(names) == 2 * count
      and all(open(os.path.join(directory, n), "rb").read() == new for n in menus)
      and all(open(os.path.join(directory, n[:-3] + "###"), "rb").read() == old for n in menus))
print("MATCH" if ok else "DIFFER")
PY
}

# An All run of the dialogue over N fresh files, driven through a pseudo-terminal by
# tests/support/all_run.py under GNU time; sets all_secs, from the key A to the program's
# end, and all_kib, its peak RSS, and checks the result.
all_run() { # count
    local dir rc
    many_files "$1"
    dir=$many_dir
    set +e
    all_secs=$(python3 "$all_run" --seconds "$dir" /usr/bin/time -f %M -o "$scratch/all_run.mem" "$zormel")
    rc=$?
    set -e
    [[ $rc == 0 ]] || { echo "the All run over $1 files ended with exit $rc" >&2; exit 1; }
    all_kib=$(tail -n 1 "$scratch/all_run.mem")
    verdict "All run over $1 files: every file rewritten once" "$([[ $(check_many "$dir" "$1") == MATCH ]] && echo 1 || echo 0)"
}

echo "zormel:  $zormel"
echo "mawk:    $(mawk -W version 2>/dev/null | head -n 1)"
echo "disk:    $scratch ($(df -h --output=source,fstype "$scratch" | tail -n 1 | tr -s ' '))"
echo "memory:  $memory ($(df -h --output=source,fstype "$memory" | tail -n 1 | tr -s ' '))"
echo "load:    $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
echo

# --- Cross-check -------------------------------------------------------------
echo "== cross-check against rewrite.awk"
python3 "$gen" -s "$check_mib" --seed 7 "$scratch/check.mdf" 2>/dev/null
cross_check "${check_mib} MiB, CR LF line ends" "$scratch/check.mdf" MENU.MDF
python3 "$gen" -s 1 --seed 8 --line-ends mixed "$scratch/mixed.mdf" 2>/dev/null
cross_check "1 MiB, mixed line ends, bytes 0, Ctrl-Z" "$scratch/mixed.mdf" menu.mdf
echo


# --- One large file ----------------------------------------------------------
t0=$(now)
python3 "$gen" -s "$size_mib" --seed 1 "$scratch/big.mdf" 2>/dev/null
in_bytes=$(bytes "$scratch/big.mdf")
echo "big file: $in_bytes bytes, $(lines "$scratch/big.mdf") lines (made in $(calc "%.1f" "$(now) - $t0") s)"
: >"$scratch/big.kib"
echo "== first rewrite of the ${size_mib} MiB file on disk, $runs run(s)"
beside_floor disk "$scratch" first
disk_ratio=$ratio_spread
disk_med=$ratio_med
echo "== later rewrite on disk: MENU.### already there, a copy of the original, $runs run(s)"
beside_floor disk "$scratch" later
later_ratio=$ratio_spread
later_med=$ratio_med
echo "== first rewrite in memory"
beside_floor memory "$memory" first
memory_ratio=$ratio_spread
memory_med=$ratio_med
echo

# --check, the filter and --diff read the original text in $memory/looks and
# write what they show to $memory/look.out; each run times them beside a first
# rewrite of the same text in $memory/run.
echo "== --check, the filter and --diff of the ${size_mib} MiB file in memory, each run beside a first rewrite, $runs run(s)"
mkdir "$memory/looks"
cp "$scratch/big.mdf" "$memory/looks/MENU.MDF"
: >"$scratch/r.secs"
for name in check filter diff; do : >"$scratch/$name.secs"; : >"$scratch/$name.kib"; : >"$scratch/$name.ratio"; done
same=1
for ((i = 1; i <= runs; i++)); do
    prepare "$memory/run" "$scratch/big.mdf" MENU.MDF
    run_zormel "$memory/run"
    require_rewrite "$memory/run" "$scratch/big.mdf"
    rewrite_secs=$run_secs
    echo "$run_secs" >>"$scratch/r.secs"
    echo "$run_kib" >>"$scratch/big.kib"
    # --check and --diff exit 1 on a file a rewrite would change, as this one.
    look check '0|1' "$rewrite_secs" /dev/null /dev/null "$zormel" --check MENU
    rm -f "$memory/look.out"
    look filter 0 "$rewrite_secs" MENU.MDF "$memory/look.out" "$zormel" -
    cmp -s "$memory/look.out" "$memory/run/MENU.MDF" || same=0
    rm -f "$memory/look.out"
    look diff '0|1' "$rewrite_secs" /dev/null "$memory/look.out" "$zormel" --diff MENU
    diff_bytes=$(bytes "$memory/look.out")
    rm -rf "$memory/look.out" "$memory/run"
    printf '  run %d: rewrite %.3f s, --check %.3f s, filter %.3f s, --diff %.3f s\n' "$i" "$rewrite_secs" \
        "$(tail -n 1 "$scratch/check.secs")" "$(tail -n 1 "$scratch/filter.secs")" "$(tail -n 1 "$scratch/diff.secs")"
done
rm -rf "$memory/looks"
rm -f "$scratch/big.mdf"
printf '  %-36s %s s\n' "zormel MENU, first rewrite" "$(spread %.3f "$scratch/r.secs")"
declare -A look_label=([check]="zormel --check MENU" [filter]="zormel - < MENU.MDF > OUT"
    [diff]="zormel --diff MENU > OUT") look_ratio look_med
for name in check filter diff; do
    ratios %.2f "$scratch/$name.ratio"
    look_ratio[$name]=$ratio_spread
    look_med[$name]=$ratio_med
    printf '  %-36s %s s  peak RSS %s MiB  / rewrite %s\n' "${look_label[$name]}" \
        "$(spread %.3f "$scratch/$name.secs")" "$(kib_to_mib "$(maximum <"$scratch/$name.kib")")" "$ratio_spread"
done
diff_kib=$(maximum <"$scratch/diff.kib")
echo "  the diff: $diff_bytes bytes"
verdict "the filter's output == the rewrite's, every run" "$same"
echo

# --- A file under 1 MiB ------------------------------------------------------
under_mib=0.9
python3 "$gen" -s "$under_mib" --seed 3 "$memory/under.mdf" 2>/dev/null
echo "== first rewrite of a file under 1 MiB ($under_mib MiB, $(bytes "$memory/under.mdf") bytes) in memory, $runs run(s)"
: >"$scratch/u.secs"; : >"$scratch/u.kib"
for ((i = 1; i <= runs; i++)); do
    prepare "$memory/run" "$memory/under.mdf" MENU.MDF
    run_zormel "$memory/run"
    require_rewrite "$memory/run" "$memory/under.mdf"
    echo "$run_secs" >>"$scratch/u.secs"
    echo "$run_kib" >>"$scratch/u.kib"
done
rm -rf "$memory/run" "$memory/under.mdf"
under_kib=$(maximum <"$scratch/u.kib")
printf '  %-36s %s s  peak RSS %s MiB\n' "zormel MENU" "$(spread %.3f "$scratch/u.secs")" "$(kib_to_mib "$under_kib")"
echo

echo "== mawk and rewrite.awk beside zormel on a ${awk_mib} MiB file in memory, $runs run(s)"
python3 "$gen" -s "$awk_mib" --seed 1 "$memory/awk.mdf" 2>/dev/null
awk_in=$(bytes "$memory/awk.mdf")
echo "input: $awk_in bytes, $(lines "$memory/awk.mdf") lines"
: >"$scratch/a.secs"; : >"$scratch/az.secs"; : >"$scratch/a.ratio"
same=1
for ((i = 1; i <= runs; i++)); do
    prepare "$memory/za" "$memory/awk.mdf" MENU.MDF
    run_zormel "$memory/za"
    [[ $run_rc == 0 ]] || { echo "zormel MENU failed (exit $run_rc)" >&2; exit 1; }
    z_secs=$run_secs
    prepare "$memory/aa" "$memory/awk.mdf" MENU.MDF
    run_awk "$memory/aa"
    echo "$z_secs" >>"$scratch/az.secs"
    echo "$run_secs" >>"$scratch/a.secs"
    calc "%.1f\n" "$run_secs / $z_secs" >>"$scratch/a.ratio"
    cmp -s "$memory/za/MENU.MDF" "$memory/aa/MENU.MDF" || same=0
    printf '  run %d: mawk %.3f s, zormel %.3f s\n' "$i" "$run_secs" "$z_secs"
    rm -rf "$memory/za" "$memory/aa"
done
rm -f "$memory/awk.mdf"
printf '  %-36s %s s  peak RSS %s MiB\n' "mawk -f rewrite.awk (+ sync, renames)" \
    "$(spread %.3f "$scratch/a.secs")" "$(kib_to_mib "$run_kib")"
printf '  %-36s %s s\n' "zormel MENU" "$(spread %.3f "$scratch/az.secs")"
ratios %.1f "$scratch/a.ratio"
awk_ratio=$ratio_spread
awk_med=$ratio_med
printf '  %-36s %s\n' "mawk / zormel, each run" "$awk_ratio"
verdict "outputs of both on this file" "$same"
echo

# --- Many small files --------------------------------------------------------
python3 "$gen" -s 0.004 --seed 5 "$scratch/small.mdf" 2>/dev/null
mawk -f "$awk_rewrite" "$scratch/small.mdf" >"$scratch/small.expect"
echo "== $many small menu files ($(bytes "$scratch/small.mdf") bytes each) on disk: the dialogue's All run beside a shell loop"
all_run "$many"
many_all=$all_secs
many_kib=$all_kib
many_files "$many"
t0=$(now)
(cd "$many_dir" && for f in MENU*.MDF; do "$zormel" "$f" || exit 1; done)
many_loop=$(calc "%.3f" "$(now) - $t0")
verdict "shell loop over $many files: every file rewritten once" \
    "$([[ $(check_many "$many_dir" "$many") == MATCH ]] && echo 1 || echo 0)"
loop_ratio=$(calc "%.2f" "$many_loop / $many_all")
printf '  %-36s %8.3f s  %6.2f ms a file  peak RSS %s MiB\n' "All run" "$many_all" \
    "$(calc "%.3f" "$many_all * 1000 / $many")" "$(kib_to_mib "$many_kib")"
printf '  %-36s %8.3f s  %6.2f ms a file\n' "for f in *.MDF; do zormel \$f; done" "$many_loop" \
    "$(calc "%.3f" "$many_loop * 1000 / $many")"
printf '  %-36s %8sx\n' "shell loop / All run" "$loop_ratio"
echo

echo "== the All run's cost per file: $scale_large files beside $scale_small"
all_run "$scale_small"
small_per_file=$(calc "%.4f" "$all_secs * 1000 / $scale_small")
printf '  %-36s %8.3f s  %6.2f ms a file  peak RSS %s MiB\n' "All run over $scale_small files" "$all_secs" \
    "$small_per_file" "$(kib_to_mib "$all_kib")"
all_run "$scale_large"
large_per_file=$(calc "%.4f" "$all_secs * 1000 / $scale_large")
printf '  %-36s %8.3f s  %6.2f ms a file  peak RSS %s MiB\n' "All run over $scale_large files" "$all_secs" \
    "$large_per_file" "$(kib_to_mib "$all_kib")"
scale_ratio=$(calc "%.2f" "$large_per_file / $small_per_file")
printf '  %-36s %8sx\n' "cost per file, $scale_large / $scale_small" "$scale_ratio"
echo

# --- Goals -------------------------------------------------------------------
big_kib=$(maximum <"$scratch/big.kib")
met() { [[ $(calc "%d" "($1)") == 1 ]] && echo "met" || echo "NOT met"; }
echo "== goals"
row() { printf '| %-62s | %-26s | %-14s | %s\n' "$@"; }
row "what" "measured" "goal" "met"
row "${size_mib} MiB first rewrite / disk floor (cat x2 + dd conv=fsync)" "$disk_ratio" "<= 0.9x" \
    "$(met "$disk_med <= 0.9")"
row "${size_mib} MiB later rewrite / the same floor + rm of a copy" "$later_ratio" "<= 0.9x" \
    "$(met "$later_med <= 0.9")"
row "${size_mib} MiB rewrite in tmpfs / floor (cat x2 + cat out)" "$memory_ratio" "<= 0.9x" \
    "$(met "$memory_med <= 0.9")"
row "mawk with rewrite.awk / zormel, ${awk_mib} MiB in tmpfs" "$awk_ratio" ">= 50x" "$(met "$awk_med >= 50")"
row "peak memory of the ${size_mib} MiB rewrite" "$(kib_to_mib "$big_kib") MiB" "< 12 MiB" \
    "$(met "$big_kib < 12 * 1024")"
row "peak memory of the rewrite of a file under 1 MiB ($under_mib MiB)" "$(kib_to_mib "$under_kib") MiB" "< 8 MiB" \
    "$(met "$under_kib < 8 * 1024")"
row "zormel --check MENU / the rewrite (${size_mib} MiB, tmpfs)" "${look_ratio[check]}" "<= 0.6x" \
    "$(met "${look_med[check]} <= 0.6")"
row "zormel - < MENU > OUT / the rewrite (${size_mib} MiB, tmpfs)" "${look_ratio[filter]}" "<= 1.0x" \
    "$(met "${look_med[filter]} <= 1.0")"
row "zormel --diff MENU > OUT / the rewrite (${size_mib} MiB, tmpfs)" "${look_ratio[diff]}" "<= 2.5x" \
    "$(met "${look_med[diff]} <= 2.5")"
row "peak memory of that --diff" "$(kib_to_mib "$diff_kib") MiB" "< 16 MiB" "$(met "$diff_kib < 16 * 1024")"
row "shell loop of $many runs / one All run over $many files" "${loop_ratio}x" ">= 25x" \
    "$(met "$loop_ratio >= 25")"
row "All run cost per file, $scale_large files / $scale_small files" "${scale_ratio}x" "<= 1.2x" \
    "$(met "$scale_ratio <= 1.2")"
echo "(ratios: median (lowest-highest) of the runs, met judged on the median; peak memory: the largest of the runs)"

if [[ $failures -gt 0 ]]; then
    echo "cross-check: $failures comparison(s) DIFFER"
    exit 1
fi
echo "cross-check: all comparisons MATCH"

#!/usr/bin/env bash
# What a command-line run on a small menu file costs beyond starting a program at all:
# `zormel MENU` on a menu file of 5 KiB in a tmpfs (so no disk's fsync shows) against `true`,
# as wall time per run over many runs and, where valgrind is installed, as instructions
# counted by callgrind (the same count on every run, whatever else the machine does),
# with the dynamic loader's share of them.
#
# usage: bench/start_up_bench.sh [RUNS] [ZORMEL]
#   RUNS    runs of each command for the wall time (default 1000)
#   ZORMEL  the built program (default: build/release/zormel of this checkout)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
runs=${1:-1000}
zormel=${2:-$here/../build/release/zormel}
[[ -x $zormel ]] || { echo "no executable at $zormel (build the release preset)" >&2; exit 2; }
zormel=$(cd "$(dirname "$zormel")" && pwd)/$(basename "$zormel")

memory=/dev/shm
[[ -d $memory && -w $memory ]] || memory=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$memory/zormel-start.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
python3 - <<'PY'
lines = [b"%Office", b"*Word processor", b"?Letters and memos", b"*Spreadsheet", b"R 123"]
text = b"".join(line + b"\r\n" for line in lines * 60)
open("MENU.MDF", "wb").write(text[: text.rfind(b"\r\n", 0, 2048) + 2])
PY
"$zormel" MENU # the first rewrite makes the backup; every run below is a later one

# Mean wall milliseconds per run of the command given.
per_run_ms() {
    python3 - "$runs" "$@" <<'PY'
import subprocess, sys, time
runs, command = int(sys.argv[1]), sys.argv[2:]
start = time.perf_counter()
for _ in range(runs):
    subprocess.run(command, check=True)
print(f"{(time.perf_counter() - start) / runs * 1000:.2f}")
PY
}

echo "menu file: $(stat -c %s MENU.MDF) bytes in $(df --output=fstype . | tail -n 1); $runs runs each"
printf '%-14s %8s ms a run\n' "zormel MENU" "$(per_run_ms "$zormel" MENU)"
printf '%-14s %8s ms a run\n' "true" "$(per_run_ms true)"

if command -v valgrind >/dev/null; then
    # Instructions in all, and those of the dynamic loader's relocation.
    count() {
        valgrind --tool=callgrind --callgrind-out-file=callgrind.out "$@" >/dev/null 2>&1
        local total loader
        total=$(sed -n 's/^summary: //p' callgrind.out)
        loader=$(callgrind_annotate --inclusive=yes callgrind.out 2>/dev/null |
            awk '/_dl_relocate_object/ { gsub(",", "", $1); print $1; exit }')
        printf '%-14s %10s instructions, %10s of them binding symbols\n' "$(basename "$1") $2" \
            "$total" "${loader:-0}"
    }
    count "$zormel" MENU
    count "$(command -v true)" ""
fi

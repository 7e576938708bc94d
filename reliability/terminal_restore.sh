#!/usr/bin/env bash
# The full-screen program in a pseudo-terminal, ended every way it can end: normally, by the
# general report, by the fatal report, by Ctrl+C, by SIGTERM, SIGHUP and SIGSEGV (also during
# the "Hit any key" wait). Each case compares the terminal's modes before and after (tcgetattr,
# told as `stty -a` words when they differ) and the exit code.
set -euo pipefail
# shellcheck source=reliability/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

parse_arguments "usage: $(basename "$0") [--quick] [ZORMEL]

  --quick  accepted for symmetry; every case takes about a second, so all run
  ZORMEL   the built program (default: build/debug/zormel of this checkout)" "$@"

echo "zormel: $zormel"
python3 "$reliability_dir/terminal_restore.py" "$zormel"

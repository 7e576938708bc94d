#!/usr/bin/env bash
# The reliability scripts in their short form, for CI: reliability/ci.sh [ZORMEL]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
for script in disk_full kill_during_rewrite kill_during_all_run concurrent_runs terminal_restore; do
  echo "== reliability: $script --quick"
  "$here/$script.sh" --quick "$@"
done

#!/usr/bin/env bash
# Static checks: clang-tidy (the checks of .clang-tidy) over src/, and cppcheck over src/, tests/
# and tools/. Exits non-zero on any finding. clang-tidy reads the compile commands of the debug
# build.
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck disable=SC2046
scripts/install_packages.sh $(cat scripts/build_packages.txt scripts/test_packages.txt)
cmake --preset debug >/dev/null

jobs=$(nproc)
status=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Prints what clang-tidy found, without its progress lines, colours and counts of warnings in
# system headers.
show_findings() {
  sed -e 's/\x1b\[[0-9;]*m//g' "$log" |
    grep -v -E '^([^ ]*clang-tidy-14 .*|[0-9]+ warnings? (and [0-9]+ errors? )?generated\.|Suppressed [0-9]+ warnings.*|Use -header-filter=.*|Use -system-headers.*)$' || true
}

# Every source file of src/ from the compile commands matching the regex, through clang-tidy;
# further arguments go to clang-tidy.
tidy() {
  local files=$1
  shift
  if command -v run-clang-tidy-14 >/dev/null; then
    run-clang-tidy-14 -clang-tidy-binary "$(command -v clang-tidy-14)" -p build/debug -j "$jobs" \
      -quiet -extra-arg=-Wno-unknown-warning-option "$@" "$files" >"$log" 2>&1
  else
    grep -o '"file": "[^"]*"' build/debug/compile_commands.json | cut -d'"' -f4 |
      grep -P "$files" |
      xargs -r -P "$jobs" -n 1 clang-tidy-14 -p build/debug --quiet \
        --extra-arg=-Wno-unknown-warning-option "$@" >"$log" 2>&1
  fi
}

src=$(realpath src)
echo "== clang-tidy: the program's sources"
tidy "^$src/(?!.*_test\.cpp$).*\.cpp$" || status=1
show_findings
# The static analyzer's path search over GoogleTest's macros takes most of the time and finds
# nothing the other checks do not; the tests get every other check.
echo "== clang-tidy: the unit tests"
tidy "^$src/.*_test\.cpp$" -checks=-clang-analyzer-* || status=1
show_findings

echo "== cppcheck"
# readdir is safe here: each stream is read by one thread only, and readdir_r is deprecated.
cppcheck --enable=warning,performance,portability --error-exitcode=1 --inline-suppr --quiet \
  --std=c++20 --language=c++ --library=googletest --library=posix --suppress=readdirCalled \
  -I src -I tests -I tools -j "$jobs" src tests tools || status=1

if [ "$status" -ne 0 ]; then
  echo "lint: findings above" >&2
else
  echo "lint: clean"
fi
exit "$status"

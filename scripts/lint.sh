#!/usr/bin/env bash
# Static checks: clang-tidy (the checks of .clang-tidy) over src/, cppcheck over src/, tests/
# and tools/, clang-format (the style of .clang-format) over every C++ source, and shellcheck
# over every shell script. Exits non-zero on any finding. clang-tidy reads the compile commands
# of the debug build.
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck disable=SC2046
scripts/install_packages.sh $(cat scripts/build_packages.txt scripts/test_packages.txt)
cmake --preset debug >/dev/null

# The newest NAME-NN on the PATH, else plain NAME; nothing when there is neither.
newest_tool() { # name
  local version
  version=$(compgen -c "$1-" | sed -n -E "s/^$1-([0-9]+)$/\1/p" | sort -n | tail -n 1)
  if [ -n "$version" ]; then
    echo "$1-$version"
  elif command -v "$1" >/dev/null; then
    echo "$1"
  fi
}

# The newest version of a tool, or a clear stop when it is missing.
require_tool() { # name
  local tool
  tool=$(newest_tool "$1")
  if [ -z "$tool" ]; then
    echo "lint: no $1 found: install Debian's $1 package" >&2
    exit 2
  fi
  echo "$tool"
}

clang_tidy=$(require_tool clang-tidy)
# run-clang-tidy comes with clang-tidy, in the same version.
run_clang_tidy=run-${clang_tidy}
clang_format=$(require_tool clang-format)

jobs=$(nproc)
status=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Prints what clang-tidy found, without its progress lines, colours and counts of warnings in
# system headers.
show_findings() {
  sed -e 's/\x1b\[[0-9;]*m//g' "$log" |
    grep -v -E '^([^ ]*clang-tidy(-[0-9]+)? .*|[0-9]+ warnings? (and [0-9]+ errors? )?generated\.|Suppressed [0-9]+ warnings.*|Use -header-filter=.*|Use -system-headers.*)$' || true
}

# Every source file of src/ from the compile commands matching the regex, through clang-tidy;
# further arguments go to clang-tidy.
tidy() {
  local files=$1
  shift
  if command -v "$run_clang_tidy" >/dev/null; then
    "$run_clang_tidy" -clang-tidy-binary "$(command -v "$clang_tidy")" -p build/debug -j "$jobs" \
      -quiet -extra-arg=-Wno-unknown-warning-option "$@" "$files" >"$log" 2>&1
  else
    grep -o '"file": "[^"]*"' build/debug/compile_commands.json | cut -d'"' -f4 |
      grep -P "$files" |
      xargs -r -P "$jobs" -n 1 "$clang_tidy" -p build/debug --quiet \
        --extra-arg=-Wno-unknown-warning-option "$@" >"$log" 2>&1
  fi
}

src=$(realpath src)
echo "== clang-tidy ($clang_tidy): the program's sources"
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

# The repository's own files, tracked or new, without what .gitignore leaves out (the builds).
repository_files() { git ls-files --cached --others --exclude-standard; }

echo "== clang-format ($clang_format)"
repository_files | grep -E '\.(cpp|hpp)$' | xargs -r "$clang_format" --dry-run -Werror || status=1

echo "== shellcheck"
# A script is a .sh file or a file that starts with a shell's #! line; sourced files are
# followed from the repository's root, where their source= directives point.
shell_scripts() {
  local file
  repository_files | while read -r file; do
    [ -f "$file" ] || continue
    case $file in
      *.sh) echo "$file" ;;
      *) if head -n 1 "$file" | grep -q -E '^#!.*\b(ba|da)?sh\b'; then echo "$file"; fi ;;
    esac
  done
}
shell_scripts | xargs -r shellcheck -x || status=1

if [ "$status" -ne 0 ]; then
  echo "lint: findings above" >&2
else
  echo "lint: clean"
fi
exit "$status"

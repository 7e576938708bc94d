# shellcheck shell=bash
# Sourced by the shell-script tests: what each of them needs before it starts.

# Skips the test (exit 77, CTest's skip) unless every program named is installed.
skip_unless_installed() {
  local program
  for program in "$@"; do
    command -v "$program" >/dev/null || {
      echo "$program is not installed: skipped"
      exit 77
    }
  done
}

# Makes a scratch directory, removed when the test ends, and works in it; its path in $scratch.
enter_scratch() {
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  cd "$scratch" || exit 2
}

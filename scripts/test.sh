#!/usr/bin/env bash
# Installs what the tests need (only what is missing), then builds and runs every test twice:
# the debug build, and the build with AddressSanitizer and UndefinedBehaviorSanitizer. Then the
# static checks, the short runs of the fuzzers and of the reliability scripts, and the Debian
# package installed and removed again.
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck disable=SC2046
scripts/install_packages.sh $(cat scripts/build_packages.txt scripts/test_packages.txt)
for preset in debug asan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

echo "== static checks"
scripts/lint.sh
echo "== fuzzers, 20 seconds each"
fuzz/run_fuzzers.sh 20
echo "== reliability, short runs"
reliability/ci.sh build/debug/zormel
echo "== the Debian package"
scripts/package_test.sh

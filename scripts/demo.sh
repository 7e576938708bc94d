#!/usr/bin/env bash
# Builds zormel and rewrites the shipped sample menu in a scratch folder (the shipped file stays
# as it is), showing the file before and after. Lines are shown between [ and ] so that the
# blanks the rewrite adds can be seen.
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck disable=SC2046
scripts/install_packages.sh $(cat scripts/build_packages.txt)
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp examples/OFFICE.MDF "$scratch/"
show() { sed -e 's/\r$//' -e 's/.*/[&]/' "$1"; }

echo "== examples/OFFICE.MDF as shipped"
show "$scratch/OFFICE.MDF"
(cd "$scratch" && "$OLDPWD/build/release/zormel" office)
echo
echo "== after: zormel office   (OFFICE.### now holds the original)"
show "$scratch/OFFICE.MDF"
ls "$scratch"

#!/usr/bin/env bash
# Makes the README's pictures: docs/sign-on.png and docs/main-prompt.png, and the same screens
# in monochrome: docs/sign-on-mono.png and docs/main-prompt-mono.png.
set -euo pipefail
cd "$(dirname "$0")/../.."

packages=(libvterm-dev python3-pil fonts-dejavu-core)
usage() {
  cat <<USAGE
usage: $0 [OUTPUT_DIR]

Runs the built zormel in a pseudo-terminal of 80 x 25, captures the sign-on screen and, after
Enter, the main prompt, and draws both as PNG files in the CGA colours:
OUTPUT_DIR/sign-on.png and OUTPUT_DIR/main-prompt.png (OUTPUT_DIR defaults to docs). Then the
same under NO_COLOR, as a terminal without colours shows them: OUTPUT_DIR/sign-on-mono.png and
OUTPUT_DIR/main-prompt-mono.png.

Installs what is missing of the build packages and: ${packages[*]}
USAGE
}
case "${1:-}" in
  -h | --help)
    usage
    exit 0
    ;;
esac
[ $# -le 1 ] || {
  usage >&2
  exit 2
}
output=$(realpath -m "${1:-docs}")

# shellcheck disable=SC2046
scripts/install_packages.sh $(cat scripts/build_packages.txt) "${packages[@]}"
cmake --preset tools >/dev/null
cmake --build --preset tools >/dev/null
capture=$PWD/build/tools/tools/screenshot/zormel_capture_screens
render=$PWD/tools/screenshot/render_screen.py

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$output"
# The program runs in an empty folder of its own.
(cd "$scratch" && "$capture" sign-on.cells main-prompt.cells)
(cd "$scratch" && "$capture" --monochrome sign-on-mono.cells main-prompt-mono.cells)
for screen in sign-on main-prompt sign-on-mono main-prompt-mono; do
  /usr/bin/python3 "$render" "$scratch/$screen.cells" "$output/$screen.png"
  echo "$output/$screen.png"
done

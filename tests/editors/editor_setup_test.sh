#!/usr/bin/env bash
# Saves menu files in a real vim or emacs (the second argument) set up with the README's own
# snippet (its ```vim or ```elisp block): a menu file saved must hold exactly what the filter
# makes of it, whatever its line ends, a Ctrl-Z tail or code page 437 characters; one that
# zormel cannot rewrite must stay byte for byte as it was, with zormel's reason shown. Exits 77
# (a skip for CTest) when the editor is not installed.
# Usage: editor_setup_test.sh ZORMEL_BINARY vim|emacs
set -euo pipefail
zormel=$(realpath "$1")
editor=$2
readme=$(cd "$(dirname "$0")/../.." && pwd)/README.md
# shellcheck source=tests/support/shell_test.sh
source "$(dirname "$0")/../support/shell_test.sh"
skip_unless_installed "$editor"
enter_scratch
# Nothing of the user's own set-up, and the editor finds zormel by its name as a user's does.
HOME=$scratch
PATH=$(dirname "$zormel"):$PATH

case $editor in
  vim) block=vim ;;
  emacs) block=elisp ;;
  *)
    echo "no such editor to test: $editor" >&2
    exit 2
    ;;
esac
awk -v block="$block" '$0 == "```" block { inside = 1; next } /^```/ { inside = 0 } inside' \
  "$readme" >setup
[ -s setup ] || {
  echo "FAILED: the README has no \`\`\`$block block"
  exit 1
}

# Opens FILE, marks it changed and saves it; the editor's messages go to standard output.
save_in_editor() {
  case $editor in
    vim) vim -N -u setup -i NONE -es -c 'write' -c 'redir! > messages' -c 'messages' \
      -c 'redir END' -c 'quit' "$1" && cat messages ;;
    emacs) emacs -Q --batch -l setup --eval \
      "(progn (find-file \"$1\") (set-buffer-modified-p t) (save-buffer))" 2>&1 ;;
  esac
}

failures=0
check_saved() {
  local name=$1 text=$2 messages
  printf '%b' "$text" >"$name"
  zormel - <"$name" >wanted
  if ! messages=$(save_in_editor "$name"); then
    echo "FAILED: $editor could not save $name: $messages"
    failures=$((failures + 1))
  elif ! cmp -s "$name" wanted; then
    echo "FAILED: $editor saves $name otherwise than the filter rewrites it"
    od -c "$name" | head -5
    echo "$messages"
    failures=$((failures + 1))
  fi
}

check_saved CRLF.MDF '%Office Menu\r\n*Word Processing\r\n*Spreadsheet\r\n!Help\r\n'
check_saved mixed.mdf '%Office Menu\n*Word Processing\r\n*Spreadsheet\n'
check_saved tail.Mdf '%Office Menu\r\n*Mail\r\n\x1aleft after Ctrl-Z'
check_saved cp437.MDF '%Men\x81 \xb0\xb1\xb2\r\n*S\x82lection \xdb\r\n'
# Bytes an editor takes for Latin-1 characters: sent as anything else, the title's width changes.
check_saved latin1.MDF '%Caf\xe9 cr\xe8me br\xfbl\xe9e\r\n*Men\xfc\r\n'

# A title of 80 characters stops a rewrite: the file stays as it was, the reason is shown.
printf '%%%s\r\n*Selection\r\n' "$(printf 'T%.0s' {1..80})" >LONG.MDF
cp LONG.MDF original
messages=$(save_in_editor LONG.MDF) || true
if ! cmp -s LONG.MDF original; then
  echo "FAILED: $editor changed a file zormel could not rewrite"
  failures=$((failures + 1))
fi
if ! grep -q 'a title longer than 70 characters' <<<"$messages"; then
  echo "FAILED: $editor does not show why zormel failed; it shows: $messages"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "$editor: the README's set-up saves menu files as the filter rewrites them"
[ "$failures" -eq 0 ]

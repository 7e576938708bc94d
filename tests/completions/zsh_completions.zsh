#!/usr/bin/env zsh
# Prints the matches that zsh's completion system offers for a command line, one a line, as an
# interactive zsh finds them on Tab: zsh runs in a pseudo-terminal (zpty) with the completion
# functions of the folder given first, and compadd is wrapped to print what it adds (and still
# adds it: _files offers every file when its patterns seem to match nothing). The markers are
# typed in two quoted halves, so that the echo of what is typed never holds them whole.
# Usage: zsh_completions.zsh FUNCTION_DIR 'zormel --ch'
emulate -L zsh
zmodload zsh/zpty || exit 2
local function_dir=$1 line=$2

zpty shell env TERM=dumb zsh -f -i
zpty -w shell "fpath=(${(q)function_dir} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w shell 'PROMPT= RPROMPT=; unset zle_bracketed_paste'
zpty -w shell 'compadd() {
  if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return; fi
  local -a hits; local -A given
  builtin compadd -A hits "$@"
  zparseopts -E -A given p:
  local hit; for hit in $hits; do print -r -- "<"match">$IPREFIX${given[-p]}$hit"; done
  builtin compadd "$@"
}'
zpty -w shell 'comppostfuncs=(finish); finish() { print -r -- "<"finished">"; exit }'
zpty -n -w shell "$line"$'\t'

local output chunk
while zpty -r -t shell chunk || sleep 0.05; do
  output+=$chunk
  [[ $output == *'<finished>'* ]] && break
  (( SECONDS > 20 )) && { print -u2 "zsh gave no completions for '$line'"; exit 2 }
done
zpty -d shell
local text; for text in ${(f)output//$'\r'/}; do
  [[ $text == *'<match>'* ]] && print -r -- ${text##*<match>}
done | sort -u

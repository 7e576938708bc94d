#!/usr/bin/env zsh
# Prints the matches that zsh's completion system offers for each command line given, as an
# interactive zsh finds them on Tab, sorted, one a line, each line's list ended by a line
# '<end>'. zsh runs in a pseudo-terminal (zpty) with the completion functions of the folder
# given first, and compadd is wrapped to print what it adds (and still adds it: _files offers
# every file when its patterns seem to match nothing). The markers are typed in two quoted
# halves, so that the echo of what is typed never holds them whole.
# Usage: zsh_completions.zsh FUNCTION_DIR 'zormel --ch' 'zormel -c M'...
emulate -L zsh
zmodload zsh/zpty || exit 2
local function_dir=$1
shift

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
# Tab completes as always, then says so; Ctrl+U clears the line for the next one.
zpty -w shell 'traced-complete() { zle complete-word; print -r -- "<"finished">" }'
zpty -w shell 'zle -N traced-complete; bindkey "^I" traced-complete'

local line output chunk text
local -i give_up
for line; do
  output=
  give_up=$(( SECONDS + 20 ))
  zpty -n -w shell $'\C-u'"$line"$'\t'
  while [[ $output != *'<finished>'* ]]; do
    if zpty -r -t shell chunk; then output+=$chunk; else sleep 0.02; fi
    (( SECONDS < give_up )) || { print -u2 "zsh gave no completions for '$line'"; exit 2 }
  done
  for text in ${(f)output//$'\r'/}; do
    [[ $text == *'<match>'* ]] && print -r -- ${text##*<match>}
  done | sort -u
  print -r -- '<end>'
done
zpty -d shell

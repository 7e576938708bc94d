#!/usr/bin/env zsh
# Prints the matches that an interactive bash or zsh offers on Tab for each command line given,
# sorted, one a line, each line's list ended by a line '<end>'. The shell runs in a
# pseudo-terminal (zpty) with the completion of the folder given, so that its line editor
# splits the words and calls the completion as at a terminal; the completion is wrapped to
# print what it offers (bash's also the readline options it set, as '[filenames]' and
# '[nospace]'). The markers are typed in two quoted halves, so that the echo of what is
# typed never holds them whole.
# Usage: interactive_completions.zsh bash|zsh COMPLETIONS_DIR 'zormel --ch' 'zormel -c M'...
emulate -L zsh
zmodload zsh/zpty || exit 2
local shell=$1 completions=$2
shift 2

case $shell in
  bash)
    zpty session env TERM=dumb bash --norc --noprofile -i
    zpty -w session "PS1=''; source ${(q)completions}/zormel.bash"
    zpty -w session '_traced_zormel() {
      _zormel "$@"
      printf "<""match>%s\n" "${COMPREPLY[@]}"
      local option
      for option in filenames nospace; do
        [[ $(compopt) == *" -o $option "* ]] && printf "<""match>[%s]\n" "$option"
      done
      printf "<""finished>\n"
    }'
    zpty -w session 'complete -F _traced_zormel zormel'
    ;;
  zsh)
    zpty session env TERM=dumb zsh -f -i
    zpty -w session "fpath=(${(q)completions} \$fpath); autoload -Uz compinit; compinit -u -D"
    zpty -w session 'PROMPT= RPROMPT=; unset zle_bracketed_paste'
    # compadd prints what it adds, and still adds it: _files offers every file when its
    # patterns seem to match nothing.
    zpty -w session 'compadd() {
      if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return; fi
      local -a hits; local -A given
      builtin compadd -A hits "$@"
      zparseopts -E -A given p:
      local hit; for hit in $hits; do print -r -- "<"match">$IPREFIX${given[-p]}$hit"; done
      builtin compadd "$@"
    }'
    zpty -w session 'traced-complete() { zle complete-word; print -r -- "<"finished">" }'
    zpty -w session 'zle -N traced-complete; bindkey "^I" traced-complete'
    ;;
  *)
    print -u2 "no such shell to drive: $shell"
    exit 2
    ;;
esac

# Each line is typed after Ctrl+U, which clears what the last one left.
local line output chunk text
local -i give_up
for line; do
  output=
  give_up=$(( SECONDS + 20 ))
  zpty -n -w session $'\C-u'"$line"$'\t'
  while [[ $output != *'<finished>'* ]]; do
    if zpty -r -t session chunk; then output+=$chunk; else sleep 0.02; fi
    (( SECONDS < give_up )) || { print -u2 "$shell gave no completions for '$line'"; exit 2 }
  done
  for text in ${(f)output//$'\r'/}; do
    [[ $text == *'<match>'?* ]] && print -r -- ${text##*<match>}
  done | sort -u
  print -r -- '<end>'
done
zpty -d session

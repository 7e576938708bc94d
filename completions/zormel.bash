# bash completion for zormel: its options, and as names the menu files (*.mdf in any case) and
# the directories that may hold more of them.

# The word as the shell will hand it over: readline already drops the quote that opens it, the
# backslashes before blanks and other special characters are left to undo here.
_zormel_unescaped() {
  local word=$1 plain=''
  while [[ $word == *\\* ]]; do
    plain+=${word%%\\*}
    word=${word#*\\}
    plain+=${word:0:1}
    word=${word:1}
  done
  printf '%s' "$plain$word"
}

# Adds the menu files and directories that begin with the word to COMPREPLY; readline then
# quotes them and ends a directory with a slash (left off for options alone: it would quote the
# '=' of --color=).
_zormel_menu_files() {
  local prefix name offered=${#COMPREPLY[@]}
  prefix=$(_zormel_unescaped "$1")
  while IFS= read -r name; do
    [[ -d $name ]] || COMPREPLY+=("$name")
  done < <(compgen -f -X '!*.[Mm][Dd][Ff]' -- "$prefix")
  while IFS= read -r name; do
    COMPREPLY+=("$name")
  done < <(compgen -d -- "$prefix")
  ((${#COMPREPLY[@]} == offered)) || compopt -o filenames
}

_zormel() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()

  # bash splits --color=WHEN at the '=': the value is its own word after a word '='.
  if [[ $cur == = && $prev == --color ]]; then
    mapfile -t COMPREPLY < <(compgen -W 'auto always never')
    return 0
  fi
  if [[ $prev == = && ${COMP_WORDS[COMP_CWORD - 2]} == --color ]]; then
    mapfile -t COMPREPLY < <(compgen -W 'auto always never' -- "$cur")
    return 0
  fi

  local word mode='' options_ended=false i
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    case $word in
      --)
        # What follows are names: none of them sets a mode.
        options_ended=true
        break
        ;;
      -h | --help | --version) return 0 ;;
      -a | --all) mode='all' ;;
      -c | --check) mode='check' ;;
      -d | --diff) mode='diff' ;;
    esac
  done
  # --all takes no name, and none of the other options beside it.
  [[ $mode == all ]] && return 0

  if ! $options_ended && [[ $cur == -* ]]; then
    local options
    case $mode in
      check) options='' ;;
      diff) options='--color=' ;;
      *) options='-c --check -d --diff -a --all -h --help --version --color=' ;;
    esac
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  fi
  # The word as readline passes it has lost an opening quote, which COMP_WORDS still holds.
  # A menu file whose name starts with '-' is offered too, as the shell's own completion would.
  _zormel_menu_files "$2"
  [[ ${COMPREPLY[*]} == --color= ]] && compopt -o nospace
  return 0
}

complete -F _zormel zormel

#!/usr/bin/env bash
# Completes zormel command lines in a real bash, zsh or fish (the first argument) with the
# completion files of completions/, in a directory of menu files spelt in every case beside
# other files and directories, and compares what the shell offers with what each line should
# offer. Exits 77 (a skip for CTest) when the shell is not installed.
# Usage: completion_test.sh bash|zsh|fish
set -euo pipefail
shell=$1
here=$(cd "$(dirname "$0")" && pwd)
completions=$(cd "$here/../../completions" && pwd)
# shellcheck source=tests/support/shell_test.sh
source "$here/../support/shell_test.sh"
skip_unless_installed "$shell"
enter_scratch
# The shells' own files (fish keeps some in the home directory) stay apart from the menu files.
mkdir home menus
HOME=$scratch/home
cd menus
mkdir sub other.mdf.d
touch MENU.MDF menu.mdf Other.Mdf 'two words.mdf' ./-B.MDF notes.txt MENU.### sub/INNER.mdf \
  sub/readme.txt

# What readline hands a completion function for LINE with the cursor at its end: COMP_WORDS
# split at blanks outside quotes and at '=', the word being completed as the second argument,
# without the quote that opens it, and the word before it as the third.
bash_offers() {
  local line=$1 word='' quote='' char i
  local -a words=()
  for ((i = 0; i < ${#line}; i++)); do
    char=${line:i:1}
    if [[ -n $quote ]]; then
      word+=$char
      [[ $char == "$quote" ]] && quote=''
      continue
    fi
    case $char in
      \\)
        word+=$char${line:i+1:1}
        i=$((i + 1))
        ;;
      \' | \") quote=$char word+=$char ;;
      ' ')
        [[ -n $word ]] && words+=("$word")
        word=''
        ;;
      =)
        [[ -n $word ]] && words+=("$word")
        words+=('=')
        word=''
        ;;
      *) word+=$char ;;
    esac
  done
  [[ $line == *= ]] || words+=("$word")
  local current=${words[-1]}
  [[ $current == = ]] && current=''
  [[ $current == [\'\"]* ]] && current=${current:1}
  # compopt only sets readline's options for the matches (quoting, no blank after '='), and
  # works only in a completion readline started.
  CURRENT=$current bash --norc --noprofile -c '
    source "$1/zormel.bash"
    compopt() { :; }
    shift
    COMP_CWORD=$(($# - 1))
    COMP_WORDS=("$@")
    _zormel zormel "$CURRENT" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"' \
    zormel "$completions" "${words[@]}"
}

fish_offers() {
  # shellcheck disable=SC2016 # fish expands its own $argv
  fish --no-config -c 'source $argv[1]/zormel.fish; complete -C $argv[2]' "$completions" "$1" |
    cut -f 1
}

# One spelling for all three shells: no description, no slash after a directory or '=' after
# an option that takes a value, a value of --color alone, a blank unescaped.
normalised() {
  sed -e 's|/$||' -e 's|=$||' -e 's|^--color=||' -e 's|\\ | |g' -e '/^$/d' | LC_ALL=C sort -u
}

# A command line, '|', and what it offers, separated by commas (nothing: it offers nothing).
cases=$(
  cat <<'EOF'
zormel |MENU.MDF,menu.mdf,Other.Mdf,two words.mdf,-B.MDF,sub,other.mdf.d
zormel M|MENU.MDF
zormel Ot|Other.Mdf
zormel su|sub
zormel sub/|sub/INNER.mdf
zormel two|two words.mdf
zormel two\ w|two words.mdf
zormel 'two w|two words.mdf
zormel q|
zormel -c |MENU.MDF,menu.mdf,Other.Mdf,two words.mdf,-B.MDF,sub,other.mdf.d
zormel --diff M|MENU.MDF
zormel -- |MENU.MDF,menu.mdf,Other.Mdf,two words.mdf,sub,other.mdf.d,-B.MDF
zormel -- -|-B.MDF
zormel -|-c,--check,-d,--diff,-a,--all,-h,--help,--version,--color,-B.MDF
zormel --c|--check,--color
zormel --color=|auto,always,never
zormel --color=a|auto,always
zormel --diff -|--color,-B.MDF
zormel --check -|-B.MDF
zormel --check --|
zormel -d -c|
zormel --all |
zormel -a M|
zormel --help |
zormel --version M|
EOF
)

# What the shell offers for each line, one list after the other, each ended by a line '<end>'.
# zsh completes them all in one session: starting it takes most of the time.
mapfile -t lines < <(cut -d '|' -f 1 <<<"$cases")
if [ "$shell" = zsh ]; then
  zsh "$here/zsh_completions.zsh" "$completions" "${lines[@]}"
else
  for line in "${lines[@]}"; do
    "${shell}_offers" "$line"
    echo '<end>'
  done
fi </dev/null >"$scratch/offered"

failures=0
exec 3<"$scratch/offered"
while IFS='|' read -r line expected; do
  offered=''
  while IFS= read -r match <&3 && [ "$match" != '<end>' ]; do
    offered+=$match$'\n'
  done
  offered=$(printf '%s' "$offered" | normalised | tr '\n' '|')
  wanted=$(tr ',' '\n' <<<"$expected" | normalised | tr '\n' '|')
  if [ "$offered" != "$wanted" ]; then
    echo "FAILED: '$line' offers '$offered', not '$wanted'"
    failures=$((failures + 1))
  fi
done <<<"$cases"
exec 3<&-

# bash-completion finds the file by the command's name when zormel is first completed.
if [ "$shell" = bash ] && [ -r /usr/share/bash-completion/bash_completion ]; then
  mkdir -p data/bash-completion/completions
  ln -s "$completions/zormel.bash" data/bash-completion/completions/zormel
  loaded=$(XDG_DATA_DIRS=$PWD/data bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    __load_completion zormel && complete -p zormel')
  if [ "$loaded" != "complete -F _zormel zormel" ]; then
    echo "FAILED: bash-completion loads '$loaded' for zormel"
    failures=$((failures + 1))
  fi
fi

total=$(wc -l <<<"$cases")
echo "$shell: $((total - failures)) of $total command lines complete as they should"
[ "$failures" -eq 0 ]

#!/usr/bin/env bash
# Completes zormel command lines in a real bash, zsh or fish (the first argument) with the
# completion files of completions/, in a directory of menu files spelt in every case beside
# other files and directories, and compares what the shell offers with what each line should
# offer. bash and zsh are driven at a pseudo-terminal by zsh's zpty, fish answers for itself.
# Exits 77 (a skip for CTest) when the shell or zsh is not installed.
# Usage: completion_test.sh bash|zsh|fish
set -euo pipefail
shell=$1
here=$(cd "$(dirname "$0")" && pwd)
completions=$(cd "$here/../../completions" && pwd)
# shellcheck source=tests/support/shell_test.sh
source "$here/../support/shell_test.sh"
skip_unless_installed "$shell"
[ "$shell" = fish ] || skip_unless_installed zsh
enter_scratch
# The shells' own files (fish keeps some in the home directory) stay apart from the menu files.
mkdir home menus
HOME=$scratch/home
cd menus
mkdir sub other.mdf.d
touch MENU.MDF menu.mdf Other.Mdf 'two words.mdf' ./-B.MDF notes.txt MENU.### sub/INNER.mdf \
  sub/readme.txt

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

# A command line, '|', and what it offers, separated by commas (nothing: it offers nothing);
# for bash also '|' and the readline options its completion sets: 'filenames' quotes the names
# and ends a directory with '/', 'nospace' adds no blank (after --color=).
cases=$(
  cat <<'EOF'
zormel |MENU.MDF,menu.mdf,Other.Mdf,two words.mdf,-B.MDF,sub,other.mdf.d|filenames
zormel M|MENU.MDF|filenames
zormel Ot|Other.Mdf|filenames
zormel su|sub|filenames
zormel sub/|sub/INNER.mdf|filenames
zormel two|two words.mdf|filenames
zormel two\ w|two words.mdf|filenames
zormel 'two w|two words.mdf|filenames
zormel q|
zormel -c |MENU.MDF,menu.mdf,Other.Mdf,two words.mdf,-B.MDF,sub,other.mdf.d|filenames
zormel --diff M|MENU.MDF|filenames
zormel -- |MENU.MDF,menu.mdf,Other.Mdf,two words.mdf,sub,other.mdf.d,-B.MDF|filenames
zormel -- -|-B.MDF|filenames
zormel -|-c,--check,-d,--diff,-a,--all,-h,--help,--version,--color,-B.MDF|filenames
zormel --c|--check,--color|
zormel --col|--color|nospace
zormel --color=|auto,always,never|
zormel --color=a|auto,always|
zormel --diff -|--color,-B.MDF|filenames
zormel --check -|-B.MDF|filenames
zormel --check --|
zormel -d -c|
zormel --all |
zormel -a M|
zormel --help |
zormel --version M|
EOF
)

# What the shell offers for each line, one list after the other, each ended by a line '<end>'.
mapfile -t lines < <(cut -d '|' -f 1 <<<"$cases")
if [ "$shell" = fish ]; then
  for line in "${lines[@]}"; do
    fish_offers "$line"
    echo '<end>'
  done
else
  zsh "$here/interactive_completions.zsh" "$shell" "$completions" "${lines[@]}"
fi </dev/null >"$scratch/offered"

failures=0
exec 3<"$scratch/offered"
while IFS='|' read -r line expected readline_options; do
  offered='' options='' failed=false
  while IFS= read -r match <&3 && [ "$match" != '<end>' ]; do
    if [[ $match == \[*\] ]]; then options+=${match:1:-1},; else offered+=$match$'\n'; fi
  done
  offered=$(printf '%s' "$offered" | normalised | tr '\n' '|')
  wanted=$(tr ',' '\n' <<<"$expected" | normalised | tr '\n' '|')
  if [ "$offered" != "$wanted" ]; then
    echo "FAILED: '$line' offers '$offered', not '$wanted'"
    failed=true
  fi
  if [ "$shell" = bash ] && [ "${options%,}" != "$readline_options" ]; then
    echo "FAILED: '$line' sets readline's options '${options%,}', not '$readline_options'"
    failed=true
  fi
  if $failed; then failures=$((failures + 1)); fi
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

#!/usr/bin/env bash
# Runs the hook of .pre-commit-hooks.yaml through the real pre-commit framework, as a project
# that uses it would: a repository of its own holds the hook file, a project's repository names
# it in its .pre-commit-config.yaml. The hook must take the menu files in every spelling (and a
# name that starts with '-'), leave out other files, fail on the untidy ones and pass once every
# menu file is tidy. Exits 77 (a skip for CTest) when pre-commit or git is not installed.
# Usage: pre_commit_hook_test.sh ZORMEL_BINARY
set -euo pipefail
zormel=$(realpath "$1")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tests/support/shell_test.sh
source "$source_dir/tests/support/shell_test.sh"
skip_unless_installed pre-commit git
enter_scratch
fail() {
  echo "pre-commit hook test FAILED: $*" >&2
  exit 1
}
# Nothing of the user's: pre-commit's cache and git's configuration are the scratch folder's.
export HOME=$scratch PRE_COMMIT_HOME=$scratch/cache GIT_CONFIG_NOSYSTEM=1
PATH=$(dirname "$zormel"):$PATH
git_commit() {
  git -c user.name=test -c user.email=test@example.org commit -q "$@"
}
# Runs the project's hooks over all its files as they are staged: their exit status in $status,
# what they wrote in $output.
run_hooks() {
  git add -A
  status=0
  output=$(pre-commit run --all-files 2>&1) || status=$?
  echo "$output"
}

mkdir "$scratch/hooks"
cp "$source_dir/.pre-commit-hooks.yaml" "$scratch/hooks/"
git -C "$scratch/hooks" init -q
git -C "$scratch/hooks" add .pre-commit-hooks.yaml
(cd "$scratch/hooks" && git_commit -m hooks)
hooks_revision=$(git -C "$scratch/hooks" rev-parse HEAD)

project=$scratch/project
mkdir -p "$project/sub"
cd "$project"
git init -q
cat >.pre-commit-config.yaml <<EOF
repos:
  - repo: $scratch/hooks
    rev: $hooks_revision
    hooks:
      - id: zormel-check
EOF
untidy=$source_dir/examples/OFFICE.MDF
for name in MENU.MDF sub/menu.mdf Other.Mdf ./-Dash.MDF notes.txt MENU.###; do
  cp "$untidy" "$name"
done
run_hooks
[ "$status" -eq 1 ] || fail "pre-commit exits $status over untidy menu files, not 1"
for name in MENU.MDF sub/menu.mdf Other.Mdf -Dash.MDF; do
  grep -q -i -F -x -e "$name" <<<"$output" || grep -q -i -F -e "$name:" <<<"$output" ||
    fail "the hook does not name $name"
done
if grep -q -e 'notes\.txt' -e 'MENU\.###' <<<"$output"; then
  fail "the hook takes files that are no menu files"
fi

# Rewritten through the filter until a rewrite gives each file back as it is: then it is tidy,
# and the commit may go ahead.
for name in MENU.MDF sub/menu.mdf Other.Mdf ./-Dash.MDF; do
  for _ in 1 2 3; do
    zormel - <"$name" >"$scratch/rewritten"
    cmp -s "$name" "$scratch/rewritten" && break
    cp "$scratch/rewritten" "$name"
  done
done
run_hooks
[ "$status" -eq 0 ] || fail "pre-commit exits $status once every menu file is tidy, not 0"
echo "the pre-commit hook names the untidy menu files in every spelling and passes tidy ones"

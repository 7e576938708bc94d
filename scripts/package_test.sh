#!/usr/bin/env bash
# Builds the release, makes the Debian package and, as root, installs it, tries the installed
# program and its manual page, and removes it again. Without root it stops after the package
# is made. Refuses to run when zormel is installed as a package already, as the removal at the
# end would take it away.
set -euo pipefail
cd "$(dirname "$0")/.."

# Among the test packages: dpkg-dev (dpkg-shlibdeps computes the dependencies), man-db and
# lintian.
# shellcheck disable=SC2046
scripts/install_packages.sh $(cat scripts/build_packages.txt scripts/test_packages.txt)
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
rm -f build/release/zormel_*.deb
cpack --preset release >/dev/null
package=$(echo build/release/zormel_*.deb)
echo "== $package"
dpkg-deb --info "$package" | sed -n 's/^ \(Package\|Version\|Depends\|Section\):/&/p'

fail() {
  echo "package test FAILED: $*" >&2
  exit 1
}

# The dependencies come from the binary; libtinfo6 is the one library beyond the C++ runtime.
depends=$(dpkg-deb --field "$package" Depends)
[[ $depends == *libtinfo6* && $depends == *libc6* ]] || fail "dependencies not computed: '$depends'"
contents=$(dpkg-deb --contents "$package")
completion_files=(/usr/share/bash-completion/completions/zormel
  /usr/share/zsh/vendor-completions/_zormel /usr/share/fish/vendor_completions.d/zormel.fish)
for path in /usr/bin/zormel /usr/share/man/man1/zormel.1.gz /usr/share/doc/zormel/copyright \
  /usr/share/doc/zormel/changelog.gz "${completion_files[@]}"; do
  grep -q " \.$path\$" <<<"$contents" || fail "no $path in the package"
done
# The copyright file carries LICENSE's text, in the indented form of a machine-readable one.
licence_text=$(sed -n '/^License: Expat$/,$p' build/release/copyright | tail -n +2 |
  sed -e 's/^ //' -e 's/^\.$//')
[ "$licence_text" = "$(sed -n '/^Permission is hereby granted/,$p' LICENSE)" ] ||
  fail "the copyright file's licence text is not that of LICENSE"
maintainer=$(dpkg-deb --field "$package" Maintainer)
[[ $maintainer == *' <'*@*'>' ]] || fail "the maintainer has no address: '$maintainer'"

# Every tag lintian has is shown, informational and pedantic ones included; an error or a
# warning fails the test. Its remark about running as root is left out.
echo "== lintian"
lintian_status=0
lintian_output=$(lintian --display-info --pedantic --fail-on error,warning "$package" 2>&1) ||
  lintian_status=$?
grep -v '^running with root privileges is not recommended!$' <<<"$lintian_output" || true
[ "$lintian_status" -eq 0 ] || fail "lintian: errors or warnings (exit $lintian_status)"
echo "lintian: no errors or warnings"

# The manual page renders without a single warning of groff's, and describes every option
# that --help lists.
echo "== the manual page"
groff_warnings=$(groff -ww -z -man man/zormel.1 2>&1)
[ -z "$groff_warnings" ] || fail "groff warns about man/zormel.1: $groff_warnings"
page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l man/zormel.1 2>/dev/null)
# The options are the first column of the lines that start with one; the descriptions beside
# them may name another program's options (patch --binary).
options=$(build/release/zormel --help | grep -E '^ +-' | sed -E 's/^ +//; s/  .*//' |
  grep -o -E -- '--?[[:alpha:]][[:alnum:]-]*' | sort -u)
[ -n "$options" ] || fail "zormel --help lists no options"
for option in $options; do
  grep -q -E -e "(^|[^[:alnum:]-])$option([^[:alnum:]-]|\$)" <<<"$page" ||
    fail "the manual page does not describe $option"
done
echo "every option of --help described: $(tr '\n' ' ' <<<"$options")"

if [ "$(id -u)" -ne 0 ]; then
  echo "== not root: the package is not installed (run as root to try it installed)"
  exit 0
fi
if dpkg-query -W -f='${Status}' zormel 2>/dev/null | grep -q 'install ok installed'; then
  fail "zormel is installed already; remove it first (dpkg -r zormel)"
fi

scratch=$(mktemp -d)
cleanup() {
  rm -rf "$scratch"
  if dpkg-query -W zormel >/dev/null 2>&1; then dpkg -r zormel >/dev/null || true; fi
}
trap cleanup EXIT

echo "== dpkg -i"
dpkg -i "$package" >/dev/null
version=$(dpkg-deb --field "$package" Version)
[ "$(/usr/bin/zormel --version)" = "zormel $version" ] || fail "zormel --version from /usr/bin"
[ "$(man -w zormel)" = /usr/share/man/man1/zormel.1.gz ] || fail "man -w zormel: $(man -w zormel)"
page=$(MANWIDTH=80 man zormel 2>/dev/null)
grep -q 'tidy the menu definition files' <<<"$page" || fail "man zormel does not show the page"
cmp -s build/release/copyright /usr/share/doc/zormel/copyright || fail "the installed copyright file"
[ "$(dpkg-parsechangelog -l /usr/share/doc/zormel/changelog.gz -S Version)" = "$version" ] ||
  fail "the installed changelog's latest entry is not version $version"

# Each shell finds the installed completion by itself: bash-completion loads it when zormel is
# first completed, zsh's compinit binds it, fish completes from it.
bash_binding=$(bash --norc --noprofile -c 'source /usr/share/bash-completion/bash_completion
  __load_completion zormel && complete -p zormel')
[ "$bash_binding" = "complete -F _zormel zormel" ] || fail "bash-completion loads '$bash_binding'"
# shellcheck disable=SC2016 # zsh expands its own $_comps
zsh_binding=$(HOME=$scratch zsh -f -c 'autoload -Uz compinit && compinit -u -D
  print -r -- $_comps[zormel]')
[ "$zsh_binding" = _zormel ] || fail "zsh's compinit binds '$zsh_binding' to zormel"
fish_offers=$(HOME=$scratch fish -c 'complete -C "zormel --ch"' | cut -f 1)
[ "$fish_offers" = --check ] || fail "fish completes 'zormel --ch' as '$fish_offers'"
echo "bash, zsh and fish complete zormel from the installed files"

# The installed program rewrites the sample as the built one does and keeps the original.
mkdir "$scratch/installed" "$scratch/built"
cp examples/OFFICE.MDF "$scratch/installed/"
cp examples/OFFICE.MDF "$scratch/built/"
(cd "$scratch/installed" && /usr/bin/zormel office </dev/null) || fail "installed zormel office"
(cd "$scratch/built" && "$OLDPWD/build/release/zormel" office </dev/null)
cmp -s examples/OFFICE.MDF "$scratch/installed/OFFICE.###" || fail "OFFICE.### is not the original"
cmp -s examples/OFFICE.MDF "$scratch/installed/OFFICE.MDF" && fail "OFFICE.MDF was not rewritten"
cmp -s "$scratch/built/OFFICE.MDF" "$scratch/installed/OFFICE.MDF" ||
  fail "the installed program rewrites OFFICE.MDF otherwise than the built one"

echo "== dpkg -r"
dpkg -r zormel >/dev/null
[ ! -e /usr/bin/zormel ] || fail "/usr/bin/zormel is still there"
[ ! -e /usr/share/man/man1/zormel.1.gz ] || fail "the manual page is still there"
[ ! -e /usr/share/doc/zormel ] || fail "/usr/share/doc/zormel is still there"
for path in "${completion_files[@]}"; do
  [ ! -e "$path" ] || fail "$path is still there"
done
if man -w zormel >/dev/null 2>&1; then fail "man still finds zormel"; fi
echo "package test passed"

# shellcheck shell=bash
# Variables set here are read by the scripts that source this file.
# shellcheck disable=SC2034
# Shared by the reliability scripts: arguments, the program under test, a scratch directory,
# and the count of broken invariants. Sourced, not run.

reliability_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root_dir=$(cd "$reliability_dir/.." && pwd)
# The menu file generator, the rewrite in awk and the dialogue's driver, shared with bench/.
support_dir=$root_dir/tests/support
export LC_ALL=C

quick=0
zormel=
# Takes [--quick] [ZORMEL]; ZORMEL defaults to the debug build of this checkout.
parse_arguments() { # usage_text args...
  local usage=$1
  shift
  while [[ $# -gt 0 ]]; do
    case $1 in
      --quick) quick=1 ;;
      -h | --help) echo "$usage"; exit 0 ;;
      -*) echo "unknown option $1" >&2; echo "$usage" >&2; exit 2 ;;
      *) [[ -z $zormel ]] || { echo "$usage" >&2; exit 2; }; zormel=$1 ;;
    esac
    shift
  done
  zormel=${zormel:-$root_dir/build/debug/zormel}
  [[ -x $zormel && -f $zormel ]] || { echo "no executable at $zormel (build it, or pass its path)" >&2; exit 2; }
  zormel=$(cd "$(dirname "$zormel")" && pwd)/$(basename "$zormel")
}

scratch=
make_scratch() { # name
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/zormel-$1.XXXXXX")
  trap cleanup EXIT
}
cleanup_hooks=()
cleanup() {
  local hook
  for hook in "${cleanup_hooks[@]}"; do "$hook" || true; done
  rm -rf "$scratch"
}

# A broken invariant: counted, and the first few told in full.
broken=0
broken_shown=0
report_broken() { # text...
  broken=$((broken + 1))
  if [[ $broken_shown -lt 20 ]]; then
    broken_shown=$((broken_shown + 1))
    printf '  BROKEN: %s\n' "$*"
  fi
}

# The names in a directory, sorted, on one line.
names_in() { # dir
  (cd "$1" && find . -mindepth 1 -maxdepth 1 -printf '%f\n' | sort | tr '\n' ' ' | sed 's/ $//')
}

# Whether the second file exists and holds exactly the bytes of the first.
same() { [[ -f $2 ]] && cmp -s "$1" "$2"; }
# Whether the file is the start of the new text in $new_text: a work file as far as it got.
start_of_new_text() { # file
  local size
  size=$(stat -c %s "$1")
  # shellcheck disable=SC2154  # new_text is set by the script that sources this one
  ((size <= $(stat -c %s "$new_text"))) && cmp -s -n "$size" "$new_text" "$1"
}

# The rewrite as written by hand in awk: the independent oracle for what the program must write.
expected_rewrite() { # source target
  awk -f "$support_dir/rewrite.awk" "$1" >"$2"
}

make_menu_file() { # mib seed target
  python3 "$support_dir/make_menu_file.py" -s "$1" --seed "$2" "$3" 2>/dev/null
}

finish() { # what survived
  if [[ $broken -eq 0 ]]; then
    echo "result: all survived ($1)"
  else
    echo "result: $broken invariant(s) BROKEN ($1)"
    exit 1
  fi
}

# Sleeps a number of milliseconds.
sleep_ms() { # ms
  sleep "$(($1 / 1000)).$(printf '%03d' $(($1 % 1000)))"
}
# The whole milliseconds since a moment taken from $EPOCHREALTIME.
ms_since() { # epochrealtime
  awk -v t0="$1" -v t1="$EPOCHREALTIME" 'BEGIN { printf "%d", (t1 - t0) * 1000 }'
}

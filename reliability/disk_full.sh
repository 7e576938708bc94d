#!/usr/bin/env bash
# A full disk at every write of the work file. The work file goes out in buffers of 256 KiB;
# the disk is made to fill up at each buffer boundary and at offsets inside the buffers, by the
# file-size limit (prlimit --fsize, any user) and by a small tmpfs (root only). After every
# fault the menu file must be as it was, no backup made (or the one there unchanged), the work
# file hold exactly the bytes that reached the disk, and the report name the step whose write
# failed: 130 while a copied line is written, 32767 while a formatted one is, 140 at the close.
set -euo pipefail
# shellcheck source=reliability/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

parse_arguments "usage: $(basename "$0") [--quick] [ZORMEL]

  --quick  buffer boundaries only, one menu file, three tmpfs sizes (for CI)
  ZORMEL   the built program (default: build/debug/zormel of this checkout)

The menu file is ZORMEL_DISK_FULL_MIB MiB (default 2); from 4 MiB on it is rewritten by
several threads." "$@"
make_scratch disk-full

readonly buffer=262144
readonly page=4096
readonly backup_time=1000000000

# For the expected rewrite in $1: its size, and for every buffer boundary inside it whether
# the line holding the boundary's byte is formatted (its first character is %, * or ?) or copied.
declare -A crossing=()
output_size=0
read_layout() { # expected
  crossing=()
  local k kind
  while read -r k kind; do crossing[$k]=$kind; done < <(
    awk -v B="$buffer" 'BEGIN { RS = "\r\n"; t = B }
      { end += length($0) + 2
        for (; t < end; t += B) print t / B, (substr($0, 1, 1) ~ /^[%*?]$/ ? "formatted" : "copied") }' "$1")
  output_size=$(stat -c %s "$1")
}

# A buffer is written out when the first byte behind it is put into it, during the write of
# the line that holds that byte, or when the file is closed if there is none.
expected_label() { # bytes that reach the disk
  local next=$(($1 / buffer + 1))
  if ((next * buffer >= output_size)); then
    echo 140
  elif [[ ${crossing[$next]} == formatted ]]; then
    echo 32767
  else
    echo 130
  fi
}

# A fresh menu directory: the menu file, and in the second-run case an older backup.
prepare() { # dir source case
  rm -rf "${1:?}"/*
  cp "$2" "$1/MENU.MDF"
  if [[ $3 == second ]]; then
    cp "$scratch/old_backup" "$1/MENU.###"
    touch -d "@$backup_time" "$1/MENU.###"
  fi
}

run_rc=0
run_err=
# Standard error comes back through a pipe and standard output goes through cat, so that
# neither is a file under the size limit.
run_zormel() { # dir [prlimit arguments]
  local dir=$1
  shift
  set +e
  run_err=$( { cd "$dir" && "$@" "$zormel" MENU | cat >"$scratch/stdout"; } 2>&1)
  run_rc=$?
  set -e
}

faults=0
declare -A labels_seen=()
check_fault() { # what dir source expected case written
  local what=$1 dir=$2 source=$3 expected=$4 case=$5 written=$6 label want_names
  faults=$((faults + 1))
  label=$(expected_label "$written")
  labels_seen[$label]=$((${labels_seen[$label]:-0} + 1))
  want_names="MENU.MDF MENU.WRK"
  [[ $case == first ]] || want_names="MENU.### $want_names"
  [[ $run_rc == 1 ]] || report_broken "$what: exit $run_rc, not 1"
  # The DOS line, then the same in plain words: the work file and the system's reason, a file
  # too large under the file-size limit, no space left on the small file system.
  [[ $run_err == "Error  61  Occurred @ Line  $label "$'\n'"zormel: MENU.WRK: File too large" ||
     $run_err == "Error  61  Occurred @ Line  $label "$'\n'"zormel: MENU.WRK: No space left on device" ]] ||
    report_broken "$what: stderr '$run_err', expected 'Error  61  Occurred @ Line  $label ' and its plain words"
  [[ ! -s $scratch/stdout ]] || report_broken "$what: wrote to standard output"
  [[ $(names_in "$dir") == "$want_names" ]] || report_broken "$what: files '$(names_in "$dir")', expected '$want_names'"
  cmp -s "$source" "$dir/MENU.MDF" || report_broken "$what: the menu file changed"
  if [[ $case == second ]]; then
    cmp -s "$scratch/old_backup" "$dir/MENU.###" || report_broken "$what: the backup changed"
    [[ $(stat -c %Y "$dir/MENU.###") == "$backup_time" ]] || report_broken "$what: the backup's date changed"
  fi
  if [[ -f $dir/MENU.WRK ]]; then
    [[ $(stat -c %s "$dir/MENU.WRK") == "$written" ]] ||
      report_broken "$what: work file of $(stat -c %s "$dir/MENU.WRK") bytes, expected $written"
    head -c "$written" "$expected" | cmp -s - "$dir/MENU.WRK" ||
      report_broken "$what: the work file is not the start of the rewrite"
  fi
}

# The control: exactly as much room as the work file needs is enough.
controls=0
check_success() { # what dir source expected case
  local what=$1 dir=$2 source=$3 expected=$4 case=$5 backup
  controls=$((controls + 1))
  backup=$source
  [[ $case == first ]] || backup=$scratch/old_backup
  [[ $run_rc == 0 && -z $run_err ]] || report_broken "$what: exit $run_rc, stderr '$run_err'"
  [[ $(names_in "$dir") == "MENU.### MENU.MDF" ]] || report_broken "$what: files '$(names_in "$dir")'"
  cmp -s "$expected" "$dir/MENU.MDF" || report_broken "$what: the menu file is not the rewrite"
  cmp -s "$backup" "$dir/MENU.###" || report_broken "$what: the backup is not the right text"
}

# The bytes allowed to reach the disk: every buffer boundary, and in full runs also one byte
# past it, the middle of the buffer and its last byte; never the whole rewrite.
fault_points() { # step
  local k last=$(((output_size - 1) / buffer)) n
  for ((k = 0; k <= last; k++)); do
    for n in $((k * buffer)) $((k * buffer + 1)) $((k * buffer + buffer / 2)) $((k * buffer + buffer - 1)); do
      ((n < output_size && n % $1 == 0)) || continue
      [[ $quick == 1 && $n != $((k * buffer)) ]] && continue
      echo "$n"
    done
  done
}

# --- the menu files -----------------------------------------------------------------------
make_menu_file "${ZORMEL_DISK_FULL_MIB:-2}" 11 "$scratch/base.mdf"
printf '%%Old backup\r\n*kept as it was\r\n' >"$scratch/old_backup"
expected_rewrite "$scratch/base.mdf" "$scratch/base.expected"
read_layout "$scratch/base.expected"

# Shifted copies of it, behind one copied line of the right length, so that the second buffer
# boundary falls on the first byte of a line, and between a line's CR and LF.
shifted() { # name prefix_length
  { printf ';%*s\r\n' "$(($2 - 3))" '' | tr ' ' '-'; cat "$scratch/base.mdf"; } >"$scratch/$1.mdf"
}
read -r line_start < <(awk -v B="$buffer" 'BEGIN { RS = "\r\n" }
  { start = end; end += length($0) + 2 }
  end > B - 3 && !done { print start; done = 1 }' "$scratch/base.expected")
menus=(base)
if [[ $quick == 0 ]]; then
  shifted at_line_start $((buffer - line_start))
  shifted in_line_end $((buffer + 1 - line_start))
  menus+=(at_line_start in_line_end)
fi

echo "zormel: $zormel"
echo "menu file: $(stat -c %s "$scratch/base.mdf") bytes; rewrite: $output_size bytes," \
  "$(((output_size + buffer - 1) / buffer)) buffers of $buffer"

# --- the file-size limit ------------------------------------------------------------------
dir=$scratch/menu
mkdir -p "$dir"
for menu in "${menus[@]}"; do
  source=$scratch/$menu.mdf
  expected=$scratch/$menu.expected
  [[ -f $expected ]] || expected_rewrite "$source" "$expected"
  read_layout "$expected"
  for case in first second; do
    before=$faults
    for n in $(fault_points 1); do
      prepare "$dir" "$source" "$case"
      run_zormel "$dir" prlimit --fsize="$n"
      check_fault "limit $n, $menu, $case run" "$dir" "$source" "$expected" "$case" "$n"
    done
    prepare "$dir" "$source" "$case"
    run_zormel "$dir" prlimit --fsize="$output_size"
    check_success "limit $output_size (exactly enough), $menu, $case run" "$dir" "$source" "$expected" "$case"
    echo "file-size limit, $menu, $case run: $((faults - before)) faults"
  done
done

# --- a full tmpfs -------------------------------------------------------------------------
mount_dir=$scratch/tmpfs
unmount() { if mountpoint -q "$mount_dir"; then umount "$mount_dir"; fi; }
if [[ $(id -u) != 0 ]]; then
  echo "tmpfs: skipped (needs root)"
elif ! mkdir -p "$mount_dir" || ! mount -t tmpfs -o size=64m tmpfs "$mount_dir" 2>/dev/null; then
  echo "tmpfs: skipped (mount refused)"
else
  cleanup_hooks+=(unmount)
  read_layout "$scratch/base.expected"
  points=$(fault_points "$page")
  if [[ $quick == 1 ]]; then
    points=$(echo "$points" | sed -n '1p;2p;$p')
  fi
  for case in first second; do
    before=$faults
    for n in $points; do
      mount -o remount,size=64m "$mount_dir"
      prepare "$mount_dir" "$scratch/base.mdf" "$case"
      used=$(df -B1 --output=used "$mount_dir" | tail -n 1)
      mount -o remount,size=$((used + n)) "$mount_dir"
      run_zormel "$mount_dir"
      check_fault "tmpfs with $n bytes free, $case run" "$mount_dir" "$scratch/base.mdf" "$scratch/base.expected" "$case" "$n"
    done
    echo "tmpfs, base, $case run: $((faults - before)) faults"
  done
fi

# Every label must have come up, or the layout of the files missed a case.
for label in 130 32767 140; do
  [[ -n ${labels_seen[$label]:-} ]] || report_broken "no fault was expected to report step $label"
done
echo "faults injected: $faults (step 130: ${labels_seen[130]:-0}, step 32767: ${labels_seen[32767]:-0}," \
  "step 140: ${labels_seen[140]:-0}); exactly-enough controls: $controls"
finish "$faults faults, $controls controls"

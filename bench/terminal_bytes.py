#!/usr/bin/env python3
"""Bytes the full-screen program writes to its terminal, and in how many writes.

Runs zormel (no arguments) in a pseudo-terminal of 80 x 25 under strace, so that every write()
to the terminal is seen, and measures three moments against their goals:
  the sign-on screen     one write of at most 8 KiB
  a typed character      at most 32 bytes for its echo
  a redraw after resize  at most 12 KiB
"""
import argparse
import fcntl
import os
import pty
import re
import select
import shutil
import struct
import sys
import tempfile
import termios
import time

GOALS = {"sign-on screen": 8 * 1024, "echo of a typed character": 32,
         "full redraw after a resize": 12 * 1024}


def set_size(fd, columns, rows):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


def drain(fd, quiet=0.5, limit=10.0):
    """Reads until the program has been quiet for `quiet` seconds."""
    data = b""
    end = time.time() + limit
    while time.time() < end:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
    return data


def terminal_writes(trace_file, since):
    """Sizes of the writes to the terminal recorded in the strace log after line `since`."""
    with open(trace_file, encoding="latin-1") as log:
        lines = log.read().splitlines()
    sizes = []
    for line in lines[since:]:
        match = re.search(r"write\((\d+),.*\) = (\d+)$", line)
        if match and match.group(1) != "2":
            sizes.append(int(match.group(2)))
    return sizes, len(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("zormel", nargs="?", default="build/release/zormel")
    zormel = os.path.abspath(parser.parse_args().zormel)
    if not os.access(zormel, os.X_OK):
        sys.exit(f"no executable at {zormel} (build it, or pass its path)")
    if not shutil.which("strace"):
        sys.exit("strace is needed: apt-get install strace")

    scratch = tempfile.mkdtemp()
    trace = os.path.join(scratch, "trace")
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(scratch)
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        env.pop("COMSPEC", None)
        os.execvpe("strace", ["strace", "-qq", "-e", "trace=write", "-o", trace, zormel], env)
    set_size(fd, 80, 25)

    results = []
    drain(fd, quiet=1.0)
    sizes, seen = terminal_writes(trace, 0)
    results.append(("sign-on screen", sizes))

    os.write(fd, b"\r")
    drain(fd)
    os.write(fd, b"s")
    drain(fd)
    _, seen = terminal_writes(trace, 0)
    os.write(fd, b"m")
    drain(fd)
    sizes, seen = terminal_writes(trace, seen)
    results.append(("echo of a typed character", sizes))

    # The kernel tells the terminal's foreground process by SIGWINCH.
    set_size(fd, 100, 30)
    drain(fd)
    sizes, seen = terminal_writes(trace, seen)
    results.append(("full redraw after a resize", sizes))

    # Rub out the typed character: Esc ends only an empty field.
    os.write(fd, b"\x7f\x1b")
    drain(fd)
    os.kill(pid, 15)
    os.waitpid(pid, 0)
    shutil.rmtree(scratch)

    print(f"{'moment':<28}{'writes':>7}{'bytes':>8}{'goal':>8}  met")
    for name, sizes in results:
        total = sum(sizes)
        goal = GOALS[name]
        met = total <= goal and (name != "sign-on screen" or len(sizes) == 1)
        print(f"{name:<28}{len(sizes):>7}{total:>8}{goal:>8}  {'yes' if met else 'NO'}")


if __name__ == "__main__":
    main()

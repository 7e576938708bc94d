#!/usr/bin/env python3
"""Time an All run of the full-screen dialogue over the menu files of a directory.

Starts zormel without arguments in DIR, inside an 80 x 25 pseudo-terminal, as a user would:
waits for the sign-on screen, presses a key, waits for the main prompt, presses `a` and reads
the screen until the program ends. Prints the seconds from the `a` to the end of the program
and exits with the program's exit status. With --peak-memory FILE the program runs under GNU
time, which writes its peak memory (maximum resident set, KiB) into FILE; a child of this
script would count the Python process it was forked from. Everything the program writes to the terminal is
read as it comes, so that it never waits on a full terminal. Python 3 standard library only.

    python3 bench/all_run.py [--peak-memory FILE] build/release/zormel DIR
"""
import argparse
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time


def set_size(fd, columns, rows):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


def read_until_quiet(fd, quiet, limit=30.0):
    """Reads what the program writes until it has been quiet for `quiet` seconds."""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            return
        try:
            if not os.read(fd, 65536):
                return
        except OSError:
            return


def read_until_end(fd):
    """Reads until the terminal closes: the program has ended."""
    while True:
        try:
            if not os.read(fd, 65536):
                return
        except OSError:  # EIO once the program's side of the terminal is closed
            return


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--peak-memory", metavar="FILE")
    parser.add_argument("zormel")
    parser.add_argument("directory")
    args = parser.parse_args()
    zormel = os.path.abspath(args.zormel)
    if not os.access(zormel, os.X_OK):
        sys.exit(f"no executable at {zormel}")

    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(args.directory)
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        # Without COMSPEC the program makes the directory listing itself.
        env.pop("COMSPEC", None)
        command = [zormel]
        if args.peak_memory:
            command = ["/usr/bin/time", "-f", "%M", "-o", os.path.abspath(args.peak_memory)] + command
        os.execve(command[0], command, env)
    set_size(fd, 80, 25)
    read_until_quiet(fd, quiet=0.5)  # the sign-on screen
    os.write(fd, b" ")
    read_until_quiet(fd, quiet=0.3)  # the main prompt
    start = time.monotonic()
    os.write(fd, b"a")
    read_until_end(fd)
    _, status = os.waitpid(pid, 0)
    print(f"{time.monotonic() - start:.3f}")
    sys.exit(os.waitstatus_to_exitcode(status))


if __name__ == "__main__":
    main()

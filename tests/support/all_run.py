"""Runs zormel's All run in a pseudo-terminal, in a directory: Enter at the sign-on screen, then
A at the main prompt, and waits for the program to end. Exits with the program's exit code (128
+ the signal for a program a signal ended); prints nothing but failures of its own.

    python3 all_run.py [--pid-file FILE] [--seconds] DIRECTORY COMMAND...

COMMAND is zormel, or zormel behind a wrapper such as strace or GNU time. With --pid-file the
process id of COMMAND is written to FILE as soon as it runs, so that another process can kill it.
With --seconds the seconds from the key A to the program's end are printed: the All run itself,
without the start and the sign-on screen, which would swamp the cost of a small directory.
"""

import argparse
import fcntl
import os
import re
import select
import struct
import subprocess
import sys
import termios
import time

ESCAPES = re.compile(rb"\x1b\[[0-?]*[ -/]*[@-~]|\x1b\][^\x07\x1b]*(\x07|\x1b\\)|\x1b[()][0-9A-Za-z]|\x1b[=>78MDEHc]")
PATIENCE = 30.0  # seconds until the screens it types at must have appeared


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid-file")
    parser.add_argument("--seconds", action="store_true")
    parser.add_argument("directory")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    arguments = parser.parse_args()

    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    env = {k: v for k, v in os.environ.items() if k not in ("COLUMNS", "LINES", "COMSPEC")}
    env.update({"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
    process = subprocess.Popen(
        arguments.command, cwd=arguments.directory, env=env, stdin=slave, stdout=slave,
        stderr=slave, start_new_session=True,
        preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
    os.close(slave)
    if arguments.pid_file:
        with open(arguments.pid_file + ".new", "w") as pid_file:
            pid_file.write("%d\n" % process.pid)
        os.rename(arguments.pid_file + ".new", arguments.pid_file)

    output = b""
    steps = [(rb"<Enter>", b"\r"), (rb"lective or", b"a")]
    give_up = time.monotonic() + PATIENCE
    started = None
    while process.poll() is None:
        ready, _, _ = select.select([master], [], [], 0.1)
        if ready:
            try:
                output += os.read(master, 65536)
            except OSError:
                pass
        if steps and re.search(steps[0][0], ESCAPES.sub(b"", output)):
            key = steps.pop(0)[1]
            if key == b"a":
                started = time.monotonic()
            os.write(master, key)
            output = b""
            give_up = time.monotonic() + PATIENCE
        if steps and time.monotonic() > give_up:
            print("all_run.py: no %r on the screen" % steps[0][0].decode(), file=sys.stderr)
            process.kill()
    code = process.wait()
    if arguments.seconds and started is not None:
        print("%.3f" % (time.monotonic() - started))
    os.close(master)
    sys.exit(128 - code if code < 0 else code)


main()

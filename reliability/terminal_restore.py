"""Runs the full-screen program in a pseudo-terminal once per way of ending it and compares the
terminal's modes before and after. Prints one line per case; exits 1 when any case leaves the
modes changed or does not end the way it should.

    python3 terminal_restore.py ZORMEL
"""

import fcntl
import os
import re
import resource
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

PATIENCE = 10.0  # seconds; waits end as soon as their condition holds

ESCAPES = re.compile(rb"\x1b\[[0-?]*[ -/]*[@-~]|\x1b\][^\x07\x1b]*(\x07|\x1b\\)|\x1b[()][0-9A-Za-z]|\x1b[=>78MDEHc]")

FLAG_NAMES = ["iflag", "oflag", "cflag", "lflag", "ispeed", "ospeed", "cc"]


class Session:
    """The program in a pty of its own: the pty is its controlling terminal and its standard
    input, output and error. The terminal side stays open here too, so its modes can be read
    after the program has gone."""

    def __init__(self, zormel, directory, environment):
        self.master, self.slave = os.openpty()
        os.set_blocking(self.master, False)
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.modes_at_start = comparable(termios.tcgetattr(self.slave))
        self.stty_at_start = stty(self.slave)
        env = {k: v for k, v in os.environ.items() if k not in ("COLUMNS", "LINES", "COMSPEC")}
        env.update({"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
        env.update(environment)

        def become_session_leader_of_the_pty():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            # A crash case must not leave a core file behind.
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))

        self.process = subprocess.Popen(
            [zormel], cwd=directory, env=env, stdin=self.slave, stdout=self.slave, stderr=self.slave,
            start_new_session=True, preexec_fn=become_session_leader_of_the_pty)
        self.output = b""

    def read(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if ready:
            try:
                self.output += os.read(self.master, 65536)
            except (BlockingIOError, OSError):
                pass

    def text(self):
        return ESCAPES.sub(b"", self.output).decode("utf-8", "replace")

    def wait_for(self, pattern):
        """True as soon as the output, escape sequences taken out, matches the pattern."""
        give_up = time.monotonic() + PATIENCE
        while time.monotonic() < give_up:
            if re.search(pattern, self.text()):
                return True
            self.read(0.1)
        return False

    def type(self, data):
        os.write(self.master, data)

    def signal(self, number):
        self.process.send_signal(number)

    def wait_for_exit(self, keep_typing=None):
        """The exit code (128 + the signal for a program a signal ended), None when it is still
        running after the patience. Keys typed before a key wait are thrown away, so
        `keep_typing` is typed again and again until the program has ended."""
        give_up = time.monotonic() + PATIENCE
        while time.monotonic() < give_up:
            code = self.process.poll()
            if code is not None:
                self.read(0)
                return 128 - code if code < 0 else code
            if keep_typing is not None:
                self.type(keep_typing)
            self.read(0.2)
        return None

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        os.close(self.master)
        os.close(self.slave)


def comparable(modes):
    """Python gives VMIN and VTIME as numbers while ICANON is off, as bytes otherwise."""
    cc = [c if isinstance(c, int) else c[0] for c in modes[6]]
    return modes[:6] + [cc]


def stty(fd):
    return subprocess.run(["stty", "-a"], stdin=fd, capture_output=True, text=True, check=True).stdout


def stty_differences(before, after):
    """The words of `stty -a` that changed, as before -> after."""
    old, new = before.replace(";", " ").split(), after.replace(";", " ").split()
    gone = [w for w in old if w not in new]
    came = [w for w in new if w not in old]
    return "%s -> %s" % (" ".join(gone) or "-", " ".join(came) or "-")


# Each step: ("wait", pattern), ("type", bytes) or ("signal", number).
SIGN_ON = [("wait", r"<Enter>"), ("type", b"\r"), ("wait", r"lective or")]
SELECTIVE_MENU = SIGN_ON + [("type", b"s"), ("wait", r"filename:"), ("type", b"menu\r")]
FATAL = SELECTIVE_MENU + [("wait", r"File already exists"), ("wait", r"Hit any key to return to system")]
BREAK = SIGN_ON + [("type", b"\x03"), ("wait", r"\*Break\*"), ("wait", r"Hit any key to return to system")]

# name, steps, what is typed until the end, the exit code, the environment, a directory named
# MENU.### beside MENU.MDF
CASES = [
    ("normal end (Enter, e)", SIGN_ON + [("type", b"e")], None, 0, {}, False),
    ("general report (All, COMSPEC=/nonexistent)",
     SIGN_ON + [("type", b"a"), ("wait", r"Error\s*5\s*Occurred\s*@\s*Line\s*50")], None, 1,
     {"COMSPEC": "/nonexistent"}, False),
    ("fatal report (MENU.### a directory), a key", FATAL, b"x", 1, {}, True),
    ("Ctrl+C, then a key", BREAK, b"x", 130, {}, False),
    ("Ctrl+C, then Ctrl+C as the key", BREAK, b"\x03", 130, {}, False),
    ("SIGTERM at the main prompt", SIGN_ON + [("signal", signal.SIGTERM)], None,
     128 + signal.SIGTERM, {}, False),
    ("SIGHUP at the main prompt", SIGN_ON + [("signal", signal.SIGHUP)], None,
     128 + signal.SIGHUP, {}, False),
    ("SIGSEGV at the main prompt", SIGN_ON + [("signal", signal.SIGSEGV)], None,
     128 + signal.SIGSEGV, {}, False),
    ("SIGTERM on the sign-on screen", [("wait", r"<Enter>"), ("signal", signal.SIGTERM)], None,
     128 + signal.SIGTERM, {}, False),
    ("SIGTERM at Hit any key (fatal report)", FATAL + [("signal", signal.SIGTERM)], None,
     128 + signal.SIGTERM, {}, True),
    ("SIGHUP at Hit any key (Ctrl+C)", BREAK + [("signal", signal.SIGHUP)], None,
     128 + signal.SIGHUP, {}, False),
]


def run_case(zormel, case):
    name, steps, keep_typing, exit_code, environment, backup_directory = case
    with tempfile.TemporaryDirectory(prefix="zormel-tty.") as directory:
        with open(os.path.join(directory, "MENU.MDF"), "wb") as menu:
            menu.write(b"%Main Menu\r\n*Word\r\n")
        if backup_directory:
            os.mkdir(os.path.join(directory, "MENU.###"))
        session = Session(zormel, directory, environment)
        try:
            for kind, value in steps:
                if kind == "wait" and not session.wait_for(value):
                    return False, "never showed %r; output: %r" % (value, session.text()[-300:])
                if kind == "type":
                    session.type(value)
                if kind == "signal":
                    session.signal(value)
            code = session.wait_for_exit(keep_typing)
            modes = comparable(termios.tcgetattr(session.slave))
            changed = [n for n, a, b in zip(FLAG_NAMES, session.modes_at_start, modes) if a != b]
            problems = []
            if code != exit_code:
                problems.append("exit %s, expected %d" % (code, exit_code))
            if changed:
                problems.append("modes differ in %s: %s" % (
                    ", ".join(changed), stty_differences(session.stty_at_start, stty(session.slave))))
            return not problems, "; ".join(problems) or "modes equal, exit %d" % code
        finally:
            session.close()


def main():
    zormel = sys.argv[1]
    failures = 0
    for case in CASES:
        ok, what = run_case(zormel, case)
        failures += not ok
        print("  %-48s %s %s" % (case[0], "ok    " if ok else "BROKEN", what))
    print("terminal cases: %d, passed %d" % (len(CASES), len(CASES) - failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Write a large, realistic menu definition file for the benchmarks.

The file is a run of menus: a title line "%...", an optional explanation of
the menu, then 5 to 15 selections "*...", most followed by an explanation
"?..." and one to three command lines, with a comment line now and then and,
rarely, an empty line. Titles and explanations come in both raw and already
centred form, selections with and without blanks after the "*" and with
trailing blanks; about one menu in ten has a selection of 49 characters or
more. Near the end stands one "#" line followed by a few more menus.

Every title fits in 70 characters and every explanation in 50, so the whole
file can be rewritten without an error. Output is deterministic for a given
seed and size.

With --line-ends mixed the file also exercises line reading: lines end in
CR LF, LF alone or CR alone, some lines carry bytes 0 and tabs, and the file
ends in a last line without a line end, a Ctrl-Z and junk behind it.
"""

import argparse
import random
import sys

MIB = 1024 * 1024

WORDS = (
    "Word Processing Spreadsheet Database Accounting Payroll Inventory Mail "
    "Reports Backup Restore Utilities Games Network Printer Setup Editor "
    "Compiler Debugger Terminal Fax Modem Calendar Contacts Invoices Orders "
    "Customers Suppliers Ledger Budget Graphics Paint Draw Music Sound Disk "
    "Files Directory Archive Viewer Scanner Labels Letters Forms Tax Sales "
    "Projects Time Billing Quotes Shipping Stock Catalogue Library Notes "
    "Daily Weekly Monthly Annual Quick Full Custom Main System Office Home"
).split()

VERBS = "Run Start Open Edit Print View Check Update Backup Copy Format List".split()

NAMES = (
    "WP WS LOTUS QPRO DBASE CLIPPER PARADOX TURBO EDIT NORTON PCTOOLS "
    "PROCOMM TELIX PKZIP ARJ LHA SCAN CHKDSK FORMAT XCOPY MODE PRINT "
    "BASIC PASCAL MASM LINK DEBUG QEDIT BRIEF PAINT DRAW CAD LEDGER PAY"
).split()

EXPLAIN = (
    "Press Enter to start the program|Type a file name when asked|"
    "Back up your work before you leave|Needs the printer switched on|"
    "Ask the office manager for the password|Runs from the network drive|"
    "Close all files before you start|Insert the disk labelled Data|"
    "Takes about two minutes|Prints on the laser printer in room 2|"
    "Only for the accounts department|Reads the files of the last month"
).split("|")


def title_text(rng):
    n = rng.randint(1, 6)
    text = " ".join(rng.choice(WORDS) for _ in range(n))
    if rng.random() < 0.3:
        text = text.upper()
    if rng.random() < 0.2:
        text += " - " + rng.choice(WORDS) + " Menu"
    return text[:70].rstrip()


def selection_text(rng, long_menu):
    if long_menu and rng.random() < 0.3:
        target = rng.randint(49, 64)
    else:
        target = rng.randint(4, 34)
    parts = [rng.choice(VERBS)]
    while len(" ".join(parts)) < target:
        parts.append(rng.choice(WORDS))
    text = " ".join(parts)[:target].rstrip()
    if rng.random() < 0.15:
        text = "%d. %s" % (rng.randint(1, 9), text)
    return text


def explanation_text(rng):
    text = rng.choice(EXPLAIN)
    if rng.random() < 0.4:
        text = rng.choice(WORDS) + ": " + text
    return text[:50].rstrip()


def centred(text, field):
    d = field - len(text)
    left = round(d / 2)  # ties to even, as the rewrite does
    return " " * left + text + " " * (d - left)


def kind_line(rng, kind, text, field):
    """A title or explanation line as someone might have typed it."""
    r = rng.random()
    if r < 0.35:
        return kind + centred(text, field)  # already rewritten once
    if r < 0.55:
        return kind + " " * rng.randint(1, 3) + text + " " * rng.randint(0, 4)
    return kind + text


def command_lines(rng):
    name = rng.choice(NAMES)
    out = []
    if rng.random() < 0.6:
        out.append("CD \\%s" % name)
    out.append(
        rng.choice(
            (
                name,
                "%s.EXE" % name,
                "C:\\%s\\%s %%1" % (name, name),
                "CALL %s.BAT" % name,
            )
        )
    )
    if rng.random() < 0.3:
        out.append("CD \\")
    return out


def menu_lines(rng):
    """Lines of one menu, without line ends."""
    lines = [kind_line(rng, "%", title_text(rng), 70)]
    if rng.random() < 0.3:
        lines.append(kind_line(rng, "?", explanation_text(rng), 50))
    long_menu = rng.random() < 0.1
    for _ in range(rng.randint(5, 15)):
        text = selection_text(rng, long_menu)
        lead = " " * rng.choice((0, 0, 0, 0, 1, 1, 2))
        trail = " " * rng.choice((0, 0, 0, 0, 1, 3))
        lines.append("*" + lead + text + trail)
        if rng.random() < 0.7:
            lines.append(kind_line(rng, "?", explanation_text(rng), 50))
        lines.extend(command_lines(rng))
        r = rng.random()
        if r < 0.04:
            lines.append("; " + " ".join(rng.choice(WORDS) for _ in range(3)))
        elif r < 0.05:
            lines.append("   REM " + rng.choice(EXPLAIN) + "  ")
        elif r < 0.052:
            lines.append("")
    return lines


def mixed(rng, line):
    """Add tabs and bytes 0 to a line; lengths after reading stay in bounds."""
    if line and rng.random() < 0.05:
        i = rng.randint(1, len(line))
        line = line[:i] + "\0" + line[i:]
    if line and line[0] not in "%?" and rng.random() < 0.03:
        line += "\t"
    return line


class Writer:
    def __init__(self, out, limit, rng, line_ends):
        self.out = out
        self.limit = limit
        self.rng = rng
        self.line_ends = line_ends
        self.size = 0
        self.prev_end = b"\r\n"
        self.chunk = []

    def end(self, line):
        if self.line_ends == "crlf":
            return b"\r\n"
        r = self.rng.random()
        e = b"\r\n" if r < 0.6 else (b"\n" if r < 0.9 else b"\r")
        # An empty line ended by LF right after a CR would read as one CR LF.
        if not line and e == b"\n" and self.prev_end == b"\r":
            e = b"\r\n"
        return e

    def put(self, line):
        """Append one line; False once the size limit would be passed."""
        data = line.encode("latin-1")
        e = self.end(line)
        if self.size + len(data) + len(e) > self.limit:
            return False
        self.chunk.append(data + e)
        self.prev_end = e
        self.size += len(data) + len(e)
        if len(self.chunk) >= 4096:
            self.flush()
        return True

    def flush(self):
        self.out.write(b"".join(self.chunk))
        self.chunk = []


def generate(out, size, seed, line_ends):
    rng = random.Random(seed)
    tail = b"\x1ajunk behind the end of the file\r\n*not read\r\n"
    last = b"; last line without a line end"
    reserve = len(tail) + len(last) if line_ends == "mixed" else 0
    w = Writer(out, size - reserve, rng, line_ends)
    hash_at = w.limit - min(64 * 1024, w.limit // 10)
    hash_done = False
    full = True
    while full:
        for line in menu_lines(rng):
            if line_ends == "mixed":
                line = mixed(rng, line)
            if not hash_done and w.size >= hash_at:
                hash_done = True
                if not w.put("# menus below are not measured"):
                    full = False
                    break
            if not w.put(line):
                full = False
                break
    w.flush()
    if line_ends == "mixed":
        out.write(last + tail)
        w.size += len(last) + len(tail)
    return w.size


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("output", help="file to write ('-' for standard output)")
    ap.add_argument(
        "-s", "--size-mib", type=float, default=256.0,
        help="size of the file in MiB (default 256); the last line is not cut, "
        "so the file may be a few bytes short of it",
    )
    ap.add_argument("--seed", type=int, default=1, help="random seed (default 1)")
    ap.add_argument(
        "--line-ends", choices=("crlf", "mixed"), default="crlf",
        help="crlf (default) or mixed: CR LF, LF, CR, bytes 0, tabs, Ctrl-Z tail",
    )
    args = ap.parse_args()
    size = int(args.size_mib * MIB)
    if size < 4096:
        ap.error("size must be at least 4 KiB")
    if args.output == "-":
        written = generate(sys.stdout.buffer, size, args.seed, args.line_ends)
    else:
        with open(args.output, "wb") as f:
            written = generate(f, size, args.seed, args.line_ends)
    print("%s: %d bytes" % (args.output, written), file=sys.stderr)


if __name__ == "__main__":
    main()

# rewrite.awk - the menu file rewrite done in plain awk, written independently
# of the C++ code so the two can be checked against each other and timed
# side by side.
#
#   LC_ALL=C awk -f tests/support/rewrite.awk MENU.MDF > MENU.WRK
#
# Reads the menu file twice (pass 1 measures, pass 2 writes) and prints the
# rewritten text on standard output with CR LF line ends. Works with mawk and
# gawk; run it under LC_ALL=C so lengths count bytes, not characters.
#
# Line reading follows the program: CR LF, CR alone and LF alone each end a
# line, a last line without an end is taken whole, a byte 0 is dropped and a
# Ctrl-Z ends the file (nothing behind it is read).
#
# Rewrite:
#   "%" title        text centred in 70 (left = half the slack, ties to even)
#   "?" explanation  text centred in 50
#   "*" selection    text filled out to the widest selection of its menu, one
#                    blank either side while that width is 48 or less
#   anything else    copied unchanged, empty lines included
# The text of a line is everything after its first byte, blanks (32) at both
# ends removed. Pass 1 takes the width of a menu as the longest selection line
# (trailing blanks removed) minus its "*", and stops at the first "#" line; a
# selection whose own text is wider than its menu's width (only possible after
# that "#") gets a block as wide as its text, so nothing is ever cut.
# A title longer than 70 or an explanation longer than 50 is an error: a
# message on standard error and exit status 1.

BEGIN {
    if (ARGC != 2) {
        print "usage: LC_ALL=C awk -f rewrite.awk MENU.MDF > MENU.WRK" > "/dev/stderr"
        exit 2
    }
    # Two passes over the same file, told apart by an assignment operand.
    menu_file = ARGV[1]
    ARGV[1] = "pass=1"
    ARGV[2] = menu_file
    ARGV[3] = "pass=2"
    ARGV[4] = menu_file
    ARGC = 5

    # Split on LF only and take CRs apart by hand: a regex RS can see a CR LF
    # torn across two read buffers as two line ends.
    RS = "\n"
    ORS = "\r\n"
    pad = "                                                                "
    menu1 = 0        # titles seen by pass 1
    menu2 = 0        # titles seen by pass 2
    measuring = 1    # pass 1 still before the first "#" line
    line_no = 0      # lines written by pass 2, for messages
}

# One record is the text up to an LF. A Ctrl-Z in it ends the file there.
{
    rec = $0
    stop = 0
    z = index(rec, "\032")
    if (z) {
        rec = substr(rec, 1, z - 1)
        stop = 1
    }
    if (!stop || rec != "") {
        # A CR right before the LF belongs to that line end; every other CR
        # ends a line of its own.
        if (substr(rec, length(rec)) == "\r")
            rec = substr(rec, 1, length(rec) - 1)
        if (index(rec, "\r")) {
            n = split(rec, part, "\r")
            for (i = 1; i <= n; i++)
                take(part[i])
        } else {
            take(rec)
        }
    }
    if (pass == 1 && (stop || !measuring))
        nextfile
    if (pass == 2 && stop)
        exit 0
}

function take(line) {
    if (index(line, "\000"))
        gsub(/\000/, "", line)
    if (pass == 1)
        measure(line)
    else
        write_line(line)
}

function measure(line,    kind, n) {
    if (!measuring)
        return
    kind = substr(line, 1, 1)
    if (kind == "#") {
        measuring = 0
    } else if (kind == "%") {
        menu1++
    } else if (kind == "*") {
        sub(/ +$/, "", line)
        n = length(line) - 1
        if (n > width[menu1] + 0)
            width[menu1] = n
    }
}

function write_line(line,    kind, text, w, n) {
    line_no++
    kind = substr(line, 1, 1)
    if (kind != "%" && kind != "*" && kind != "?") {
        print line
        return
    }
    text = substr(line, 2)
    sub(/^ +/, "", text)
    sub(/ +$/, "", text)
    n = length(text)
    if (kind == "%") {
        menu2++
        centre(kind, text, n, 70)
    } else if (kind == "?") {
        centre(kind, text, n, 50)
    } else {
        w = width[menu2] + 0
        if (n > w)
            w = n
        if (w + 2 <= 50)
            print kind " " text blanks(w - n) " "
        else
            print kind text blanks(w - n)
    }
}

function centre(kind, text, n, field,    d, half, left) {
    d = field - n
    if (d < 0) {
        printf "rewrite.awk: line %d: %s longer than %d characters\n", \
            line_no, (kind == "%" ? "title" : "explanation"), field > "/dev/stderr"
        exit 1
    }
    if (d % 2 == 0) {
        left = d / 2
    } else {
        # d/2 ends in .5: round to the even neighbour.
        half = (d - 1) / 2
        left = (half % 2 == 0) ? half : half + 1
    }
    print kind blanks(left) text blanks(d - left)
}

function blanks(n) {
    while (length(pad) < n)
        pad = pad pad
    return substr(pad, 1, n)
}

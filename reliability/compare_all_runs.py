#!/usr/bin/env python3
"""One build against another: the All run (zormel --all, and the dialogue's All in a
pseudo-terminal) over directories of five menu files with a failure, or something to pass over,
at every position and at every two neighbouring ones: a directory or a FIFO under a menu file's
name, a line too long, a title too long, a full disk (prlimit --fsize), a work file left
standing, a backup present, a read-only menu file, hard and symbolic links, case twins. Compares
exit codes, all that was written to the terminal or to standard output and error, and every file
left (name, mode, links, bytes). Exits 1 when any run differs.

    reliability/compare_all_runs.py OLD NEW"""
import os, pty, re, select, signal, stat, subprocess, sys, tempfile, time

old, new = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
ROOT = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
N = 5
SMALL = b'%Menu\r\n*Word\r\n*  Spreadsheet\r\n?Starts it\r\n%Second\r\n*A\r\n'
BIG = subprocess.run(['python3', os.path.join(ROOT, 'tests/support/make_menu_file.py'), '-s', '1', '-'],
                     capture_output=True, check=True).stdout
LIMIT = 400000  # bytes a file may grow to: every small file and work list fits, BIG does not

def make(d, kinds):
    for i in range(N):
        name = os.path.join(d, f'm{i}.mdf')
        kind = kinds.get(i)
        text = SMALL + b'?number %d\r\n' % i
        if kind == 'dir':
            os.mkdir(name); continue
        if kind == 'fifo':
            os.mkfifo(name); continue
        if kind == 'longline':
            text += b'y' * 40000 + b'\r\n'
        if kind == 'title':
            text = b'%' + b'T' * 75 + b'\r\n' + text
        if kind == 'full':
            text = BIG
        if kind == 'hardlink' and i > 0:
            os.link(os.path.join(d, f'm{i-1}.mdf'), name); continue
        if kind == 'symlink' and i > 0:
            os.symlink(f'm{i-1}.mdf', name); continue
        open(name, 'wb').write(text)
        if kind == 'stale':
            open(os.path.join(d, f'm{i}.wrk'), 'wb').write(b'stale')
        if kind in ('backup', 'readonly'):
            open(os.path.join(d, f'm{i}.###'), 'wb').write(b'old backup\r\n')
        if kind == 'readonly':
            os.chmod(name, 0o444)
        if kind == 'twin':
            open(os.path.join(d, f'M{i}.MDF'), 'wb').write(text + b'*twin\r\n')

def snapshot(d):
    files = {}
    for root, dirs, names in os.walk(d):
        for n in sorted(dirs + names):
            p = os.path.join(root, n)
            st = os.lstat(p)
            rel = os.path.relpath(p, d)
            if stat.S_ISREG(st.st_mode):
                files[rel] = (oct(st.st_mode), st.st_nlink, open(p, 'rb').read())
            elif stat.S_ISLNK(st.st_mode):
                files[rel] = ('link', os.readlink(p))
            else:
                files[rel] = (oct(st.st_mode),)
    return files

def limited(binary):
    return ['prlimit', f'--fsize={LIMIT}', binary]

def run_cli(binary, d):
    p = subprocess.run(limited(binary) + ['--all'], cwd=d, capture_output=True, stdin=subprocess.DEVNULL,
                       env={'PATH': '/usr/bin:/bin', 'LANG': 'C.UTF-8'}, timeout=60)
    return p.returncode, p.stdout, p.stderr.replace(d.encode(), b'DIR')

def run_dialogue(binary, d):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(d)
        os.execve('/usr/bin/prlimit', limited(binary),
                  {'PATH': '/usr/bin:/bin', 'TERM': 'xterm-256color', 'LANG': 'C.UTF-8', 'LC_ALL': 'C.UTF-8'})
    out = b''
    steps = [b'<Enter>', b'lective or']
    keys = [b'\r', b'a']
    plain = lambda b: re.sub(rb'\x1b\[[0-?]*[ -/]*[@-~]|\x1b[()][0-9A-Za-z]|\x1b[=>78MDEHc]', b'', b)
    deadline = time.monotonic() + 30
    last = time.monotonic()
    while True:
        r, _, _ = select.select([fd], [], [], 0.1)
        if r:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            out += chunk
            last = time.monotonic()
        if steps and steps[0] in plain(out):
            steps.pop(0); os.write(fd, keys.pop(0))
        elif not steps and time.monotonic() - last > 1.0:
            os.write(fd, b'\r')  # any key a report waits for
            last = time.monotonic()
        if time.monotonic() > deadline:
            os.kill(pid, signal.SIGKILL)
            break
    _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status), out.replace(d.encode(), b'DIR')

def outcome(binary, kinds, runner):
    with tempfile.TemporaryDirectory() as d:
        make(d, kinds)
        result = runner(binary, d)
        return result, snapshot(d)

kinds_list = ['dir', 'fifo', 'longline', 'title', 'full', 'stale', 'backup', 'readonly', 'hardlink',
              'symlink', 'twin']
cases = [{p: k} for k in kinds_list for p in range(N)]
cases += [{p: a, p + 1: b} for a, b in [('full', 'full'), ('title', 'full'), ('readonly', 'dir'),
                                         ('stale', 'full'), ('full', 'stale')] for p in range(N - 1)]
cases.append({})
differ = 0
total = 0
for kinds in cases:
    for label, runner in (('--all', run_cli), ('dialogue', run_dialogue)):
        total += 1
        a, b = outcome(old, kinds, runner), outcome(new, kinds, runner)
        if a != b:
            differ += 1
            print(f'DIFFER {label} {kinds}: old exit {a[0][0]} new exit {b[0][0]}')
            if a[1] != b[1]:
                for k in sorted(set(a[1]) | set(b[1])):
                    if a[1].get(k) != b[1].get(k):
                        print('   file', k, str(a[1].get(k))[:80], '|', str(b[1].get(k))[:80])
            else:
                print('   output differs')
print(f'{total} runs compared, {differ} differ')
sys.exit(1 if differ else 0)

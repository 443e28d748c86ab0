"""quillbase-tool's progress line: on a terminal, import, export, index create and rebuild,
reconfigure and pack show "PHASE n of m" on stderr, updated every few thousand records and
cleared before the result; with stderr not a terminal they write nothing there, and the results
are the same.  Usage: tool_progress.py TOOL"""
import csv
import os
import pty
import re
import subprocess
import sys
import tempfile

TOOL = sys.argv[1]
N = 10000
FAILURES = []

COMMANDS = [  # (words, the phase its progress names)
    (["import", "cust", "{dir}/rows.csv"], "Importing"),
    (["index", "create", "cust", "byname", "NAME"], "Building index BYNAME"),
    (["index", "rebuild", "cust"], "Building index BYNAME"),
    (["export", "cust", "{dir}/out.csv"], "Exporting"),
    (["reconfigure", "cust", "NAME,C,8;AMOUNT,N,9,1;NOTE,M", "--yes", "--no-backup"], "Copying records"),
    (["pack", "cust", "--no-backup"], "Copying records"),
]


def on_terminal(folder, words):
    """Runs the tool with stderr on a pseudo-terminal: exit code, stdout, what the terminal got."""
    master, slave = pty.openpty()
    p = subprocess.Popen([TOOL, "--dir", folder, *words], stdout=subprocess.PIPE, stderr=slave)
    os.close(slave)
    seen = b""
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the terminal's last reader has gone
            break
        if not chunk:
            break
        seen += chunk
    out = p.stdout.read().decode()
    p.wait()
    os.close(master)
    return p.returncode, out, seen.decode()


def fill(folder):
    with open(os.path.join(folder, "rows.csv"), "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["name", "amount", "note"])
        for i in range(N):
            w.writerow(["n%05d" % (i * 7919 % N), i * 0.5, "memo %d" % i if i % 3 else ""])


with tempfile.TemporaryDirectory() as here, tempfile.TemporaryDirectory() as there:
    fill(here)
    fill(there)
    for words, phase in COMMANDS:
        code, out, seen = on_terminal(here, [w.format(dir=here) for w in words])
        plain = subprocess.run([TOOL, "--dir", there, *[w.format(dir=there) for w in words]],
                               capture_output=True, text=True)
        what = " ".join(words)
        if code != 0 or plain.returncode != 0:
            FAILURES.append("%s: exit %d / %d: %r %r" % (what, code, plain.returncode, seen, plain.stderr))
            continue
        shown = [int(n) for n in re.findall(r"\r\x1b\[K" + re.escape(phase) + r" (\d+)", seen)]
        steps = [b - a for a, b in zip(shown, shown[1:])]
        if len([n for n in shown if 0 < n < N]) < 2 or any(s < 4096 and b != N for s, b in zip(steps, shown[1:])):
            FAILURES.append("%s: progress %r" % (what, seen))
        if not seen.endswith("\r\x1b[K"):
            FAILURES.append("%s: the line is not cleared: %r" % (what, seen))
        if plain.stderr != "":
            FAILURES.append("%s: stderr not a terminal got %r" % (what, plain.stderr))
        if out.replace(here, "") != plain.stdout.replace(there, ""):
            FAILURES.append("%s: results differ: %r %r" % (what, out, plain.stdout))

for f in FAILURES:
    print("FAIL:", f)
sys.exit(1 if FAILURES else 0)

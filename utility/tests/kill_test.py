"""Kills quillbase-tool at random moments of a pack, a reconfigure and an import into the
database, and checks after each kill that the database opens (the next run of the tool finishes
or forgets the interrupted replacement), that every record is in its old form or every record in
its new form, memos included, and that the indexes are sound.  Usage: kill_test.py TOOL [ROUNDS]
(ROUNDS default 200 each; the environment's QB_KILL_ROUNDS overrides it)."""
import csv
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import dbf  # python3-dbf

TOOL = sys.argv[1]
ROUNDS = int(os.environ.get("QB_KILL_ROUNDS", sys.argv[2] if len(sys.argv) > 2 else "200"))
N = 3000


def tool(folder, *words):
    return subprocess.run([TOOL, "--dir", folder, *words], capture_output=True, text=True)


def rows(folder):
    t = dbf.Table(os.path.join(folder, "CUST.DBF"), codepage="cp437")
    t.open(dbf.READ_ONLY)
    out = [(dbf.is_deleted(r), *[(v.rstrip(" ") if isinstance(v, str) and f != "notes" else v)
                                 for f, v in zip(t.field_names, r)]) for r in t]
    t.close()
    return out


base = tempfile.mkdtemp(prefix="qbkill")
seed_dir = os.path.join(base, "seed")
os.mkdir(seed_dir)
assert tool(seed_dir, "create", "cust", "NAME,C,20;AMOUNT,N,9,2;NOTES,M").returncode == 0
t = dbf.Table(os.path.join(seed_dir, "CUST.DBF"), codepage="cp437")
t.open(dbf.READ_WRITE)
for i in range(1, N + 1):
    t.append(("Name %05d xyz" % (i * 7919 % N), i * 0.25, ("memo %d " % i) * (i % 9)))
for i, r in enumerate(t):
    if i % 2:
        dbf.delete(r)
t.close()
for index, key in [("BYNAME", "NAME"), ("BYAMT", "AMOUNT")]:
    assert tool(seed_dir, "index", "create", "cust", index, key).returncode == 0

more = os.path.join(base, "more.csv")
with open(more, "w", newline="") as f:
    w = csv.writer(f)
    w.writerow(["amount", "name", "notes"])
    w.writerows([(i * 0.5, "Added %05d" % i, "added memo %d " % i * (i % 5)) for i in range(N)])

old = rows(seed_dir)
# The new forms, made once without a kill.
expect = {}
for name, words in [("pack", ["pack", "cust", "--no-backup"]),
                    ("reconfigure", ["reconfigure", "cust", "NAME,C,12;NOTES,M;AMOUNT,N,9,2", "--yes", "--no-backup"]),
                    ("import", ["import", "cust", more, "--into-existing", "--yes", "--no-backup"])]:
    d = os.path.join(base, name)
    shutil.copytree(seed_dir, d)
    started = time.monotonic()
    r = tool(d, *words)
    assert r.returncode == 0, r.stderr
    expect[name] = (words, rows(d), time.monotonic() - started)
    shutil.rmtree(d)

failures = 0
random.seed(int(os.environ.get("QB_KILL_SEED", "1")))
for name, (words, new, duration) in expect.items():
    outcomes = {"old": 0, "new": 0}
    for round_number in range(ROUNDS):
        d = os.path.join(base, "run")
        shutil.copytree(seed_dir, d)
        p = subprocess.Popen([TOOL, "--dir", d, *words], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(random.uniform(0, duration * 1.1))
        p.send_signal(signal.SIGKILL)
        p.wait()
        checks = [tool(d, "index", "check", "cust", i) for i in ("BYNAME", "BYAMT")]
        got = rows(d)
        form = "old" if got == old else "new" if got == new else None
        sound = all(c.returncode == 0 for c in checks)
        leftovers = [f for f in os.listdir(d) if f.endswith("$")]
        if form is None or not sound or leftovers:
            failures += 1
            keep = os.path.join(base, "failed-%s-%d" % (name, round_number))
            shutil.move(d, keep)
            print("FAIL %s round %d: form %s, sound %s, leftovers %s (%s)" % (name, round_number, form, sound,
                                                                             leftovers, keep))
            continue
        outcomes[form] += 1
        shutil.rmtree(d)
    print("%s: %d kills, %d left the old database, %d the new one" % (name, ROUNDS, outcomes["old"], outcomes["new"]))
if failures:
    print("%d failure(s); files in %s" % (failures, base))
    sys.exit(1)
shutil.rmtree(base)

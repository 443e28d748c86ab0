"""quillbase-tool against other dBASE readers: a database with every field type created by the
tool and filled by python3-dbf, its indexes, a reconfigure that narrows and changes types, a pack,
and names that break the 8.3 rules.  Usage: tool_interop.py TOOL NDX_WALK_PL"""
import datetime
import os
import subprocess
import sys
import tempfile

import dbf  # python3-dbf
import dbfread  # python3-dbfread

TOOL, WALK = sys.argv[1], sys.argv[2]
FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what)


def tool(folder, *words):
    r = subprocess.run([TOOL, "--dir", folder, *words], capture_output=True, text=True)
    return r.returncode, r.stdout, r.stderr


def norm(field, v):
    if field == "NOTES":
        return v or ""
    if isinstance(v, str):
        return v.rstrip(" ")
    return v


def read_all(folder, name="CUST"):
    """Every record (deleted ones too) by python3-dbf, checked against python3-dbfread's live ones."""
    path = os.path.join(folder, name + ".DBF")
    t = dbf.Table(path, codepage="cp437")
    t.open(dbf.READ_ONLY)
    rows = [{f.upper(): norm(f.upper(), r[f]) for f in t.field_names} for r in t]
    live = [i for i, r in enumerate(t) if not dbf.is_deleted(r)]
    t.close()
    other = [{k: norm(k, v) for k, v in r.items()}
             for r in dbfread.DBF(path, encoding="cp437", char_decode_errors="strict")]
    check(other == [rows[i] for i in live], "python3-dbfread and python3-dbf read %s alike" % name)
    return rows, other


def memo_of(i):
    # Memos of many lengths, across block boundaries, with accents and a trailing blank.
    return "" if i % 4 == 0 else ("Zeile %d äöü " % i) * (i * 7 % 90)


def name_of(i):
    return ["Müller", "Smith", "Ångström", "van der Berg", "O'Neil", "Zoë"][i % 6] + " %03d" % (i * 37 % 500)


N = 400
work = tempfile.mkdtemp(prefix="qbtool")

# 1. create with every field type, fill from outside, index.
rc, out, err = tool(work, "create", "cust", "NAME,C,20;AMOUNT,N,10,2;BORN,D;PAID,L;NOTES,M;CODE,C,6")
check(rc == 0, "create: %d %s" % (rc, err))
check(sorted(os.listdir(work)) == ["CUST.DBF", "CUST.DBT", "CUST.DRF"], "files %s" % os.listdir(work))
a, b = read_all(work)
check(a == [] and b == [], "a new database is empty")
t = dbf.Table(os.path.join(work, "CUST.DBF"), codepage="cp437")
t.open(dbf.READ_WRITE)
for i in range(1, N + 1):
    t.append((name_of(i), (i * 91 % 2000 - 1000) / 4, datetime.date(1950 + i % 70, 1 + i % 12, 1 + i % 28),
              i % 3 == 0, memo_of(i), "X%d" % (i % 17) if i % 5 else "12345"))
for i, r in enumerate(t):
    if (i + 1) % 2 == 0:
        dbf.delete(r)
t.close()

for index, key, extra in [("BYNAME", "NAME", []), ("BYAMT", "AMOUNT", []), ("BYBORN", "BORN", []),
                          ("BYCODE", "UPPER(CODE)+NAME", ["--unique"])]:
    rc, out, err = tool(work, "index", "create", "cust", index, key, *extra)
    check(rc == 0, "index create %s: %s" % (index, err))
rc, out, err = tool(work, "index", "create", "cust", "BYNAME2", "NOSUCH")
check(rc == 1 and "NOSUCH" in err, "a key naming no field is refused: %s" % err)


def walk(index, kind):
    r = subprocess.run(["perl", WALK, os.path.join(work, index + ".NDX"), kind], capture_output=True, text=True)
    check(r.returncode == 0, "XBase::Index reads %s: %s" % (index, r.stderr))
    return [int(line.split("\t")[0]) for line in r.stdout.splitlines()]


def check_indexes(rows):
    """Every index, walked by XBase::Index, in the order of sorting the values; and sound to our checker."""
    raw = lambda v: (v or "").encode("cp437")
    expect = {
        "BYNAME": sorted(range(1, len(rows) + 1), key=lambda r: (raw(rows[r - 1]["NAME"]).ljust(20), r)),
        "BYAMT": sorted(range(1, len(rows) + 1), key=lambda r: (rows[r - 1]["AMOUNT"], r)),
        "BYBORN": sorted(range(1, len(rows) + 1), key=lambda r: (rows[r - 1]["BORN"] or datetime.date.min, r)),
    }
    for index, order in expect.items():
        got = walk(index, "C" if index == "BYNAME" else "N")
        check(got == order, "%s walks in sorted order (%d entries, %d expected)" % (index, len(got), len(order)))
    seen, unique = set(), []
    for r in range(1, len(rows) + 1):
        k = (raw(rows[r - 1]["CODE"]).upper().ljust(6) + raw(rows[r - 1]["NAME"]).ljust(20))[:26]
        if k not in seen:
            seen.add(k)
            unique.append((k, r))
    check(walk("BYCODE", "C") == [r for k, r in sorted(unique)], "the unique index keeps the first record of each key")
    for index in ["BYNAME", "BYAMT", "BYBORN", "BYCODE"]:
        rc, out, err = tool(work, "index", "check", "cust", index)
        check(rc == 0 and "sound" in out, "checker: %s %s %s" % (index, out, err))


a, b = read_all(work)
check(len(a) == N and len(b) == N // 2, "readers see %d records, %d live" % (len(a), len(b)))
for i, ra in enumerate(a, 1):
    check(ra["NAME"] == name_of(i), "name %d" % i)
    check(ra["NOTES"] == memo_of(i), "memo %d" % i)
check_indexes(a)
old_rows = a

# 2. reconfigure: narrowing shows the cut count and cuts exactly those.
narrow = "NAME,C,8;AMOUNT,N,10,2;BORN,D;PAID,L;NOTES,M;CODE,C,6"
want_cut = sum(1 for r in old_rows if len(r["NAME"].rstrip()) > 8)
rc, out, err = tool(work, "reconfigure", "cust", narrow)
check(rc == 4 and ("NAME: %d value(s) cut" % want_cut) in out, "preview of the cut: %d %r" % (rc, out))
check(read_all(work)[0] == old_rows, "nothing changes without --yes")
rc, out, err = tool(work, "reconfigure", "cust", narrow, "--yes")
check(rc == 0, "reconfigure --yes: %s" % err)
a, b = read_all(work)
check([r["NAME"] for r in a] == [r["NAME"][:8].rstrip() for r in old_rows], "exactly the long names are cut")
check([r["NOTES"] for r in a] == [r["NOTES"] for r in old_rows], "memos survive byte for byte")
check(os.path.exists(os.path.join(work, "CUST.BAK")) and os.path.exists(os.path.join(work, "CUST.TBK")), "backups kept")

# A type change that fails for some records says which.
rc, out, err = tool(work, "reconfigure", "cust", "NAME,C,8;AMOUNT,N,10,2;BORN,D;PAID,L;NOTES,M;CODE,N,6")
bad = [i for i, r in enumerate(a, 1) if r["CODE"].strip() and not r["CODE"].strip().lstrip("-").isdigit()]
listed = " ".join(str(r) for r in bad[:20])
check(rc == 4 and ("CODE: %d value(s) cannot be converted (record %s" % (len(bad), listed)) in out,
      "failed conversions are named: %r" % out)
rc, out, err = tool(work, "reconfigure", "cust", "NAME,C,8;AMOUNT,N,10,2;BORN,D;PAID,L;NOTES,M;CODE,N,6", "--yes", "--no-backup")
check(rc == 0 and "Dropped from the index list: BYCODE" in out, "type change --yes; the index on the text leaves the list: %r" % out)
a2, _ = read_all(work)
check([r["CODE"] for r in a2] == [None if i in bad or not r["CODE"].strip() else int(r["CODE"]) for i, r in enumerate(a, 1)],
      "converted codes, failed ones blank")
# Removing and reordering fields keeps the memos too; an index whose field is gone leaves the list.
rc, out, err = tool(work, "reconfigure", "cust", "NOTES,M;BORN,D;NAME,C,8;AMOUNT,N,10,2", "--yes")
check(rc == 0 and "PAID: %d value(s) lost with the field" % sum(1 for r in a2 if r["PAID"] is not None) in out,
      "the values of a removed field are counted: %r %s" % (out, err))
a3, _ = read_all(work)
check([r["NOTES"] for r in a3] == [r["NOTES"] for r in old_rows], "memos survive a reorder byte for byte")

# 3. pack: the deleted records go, the memo file shrinks, the indexes follow.
check(len(a3) == N and len(read_all(work)[1]) == N // 2, "half the records are deleted")
size_before = os.path.getsize(os.path.join(work, "CUST.DBT"))
rc, out, err = tool(work, "pack", "cust")
check(rc == 0 and "%d records before, %d after" % (N, N // 2) in out, "pack: %r %s" % (out, err))
a4, _ = read_all(work)
check([r["NOTES"] for r in a4] == [r["NOTES"] for i, r in enumerate(old_rows, 1) if i % 2 == 1], "pack keeps the live memos")
check(os.path.getsize(os.path.join(work, "CUST.DBT")) < size_before, "the memo file is compacted")
for index in ["BYNAME", "BYAMT", "BYBORN"]:
    rc, out, err = tool(work, "index", "check", "cust", index)
    check(rc == 0, "after pack %s: %s" % (index, out))

# 4. names and usage.
for words, code, text in [
        (["create", "customers1", "A,C,1"], 1, "not a database name"),
        (["create", "cust.dbf", "A,C,1"], 1, "not a database name"),
        (["create", "a-b", "A,C,1"], 1, "not a database name"),
        (["create", "cust", "A,C,1"], 1, "exists already"),
        (["create", "new", "1A,C,1"], 2, "field name"),
        (["create", "new", "A,C,300"], 2, "width"),
        (["create", "new", "A,N,5,4"], 2, "decimals"),
        (["create", "new", "A,X,5"], 2, "type"),
        (["index", "create", "cust", "byname.ndx", "NAME"], 1, "not an index name"),
        (["index", "check", "cust", "NOSUCH"], 1, "NOSUCH.NDX"),
        (["frobnicate"], 2, "unknown command"),
        (["pack"], 2, "pack takes NAME"),
        (["--bogus"], 2, "unknown option")]:
    rc, out, err = tool(work, *words)
    check(rc == code and text in err, "%s: %d %r" % (words, rc, err))
check(not os.path.exists(os.path.join(work, "NEW.DBF")), "a refused create writes nothing")
rc, out, err = tool(work, "--help")
check(rc == 0 and "index rebuild" in out and "Exit codes" in out, "--help")

# A damaged index is reported by the checker (exit 3) and repaired by a rebuild.
path = os.path.join(work, "BYNAME.NDX")
with open(path, "r+b") as f:
    f.seek(512 + 12)
    f.write(b"\xff" * 8)
rc, out, err = tool(work, "index", "check", "cust", "byname")
check(rc == 3 and "problem" in out, "damage found: %d %r" % (rc, out))
rc, out, err = tool(work, "index", "rebuild", "cust")
check(rc == 0 and "Rebuilt BYNAME.NDX" in out, "rebuild all")
rc, out, err = tool(work, "index", "check", "cust", "byname")
check(rc == 0, "sound after the rebuild")

if FAILURES:
    print("%d failure(s); files in %s" % (len(FAILURES), work))
    sys.exit(1)
subprocess.run(["rm", "-rf", work])
print("all checks passed")

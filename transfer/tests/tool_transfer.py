#!/usr/bin/env python3
"""quillbase-tool import and export: 1000 rows written by Python's csv module go in and come out
equal (CSV and SQLite, compared by compare_rows.py); bad input gives a message and an exit code
and leaves no file; import --into-existing adds rows to a database by field name, all or nothing,
and keeps its index sound.  tool_transfer.py TOOL"""
import csv
import datetime
import hashlib
import os
import sqlite3
import subprocess
import sys
import tempfile

tool = sys.argv[1]
here = os.path.dirname(os.path.abspath(__file__))
failures = []


def run(*words):
    return subprocess.run([tool, *words], capture_output=True, text=True)


def expect(condition, what):
    if not condition:
        failures.append(what)


with tempfile.TemporaryDirectory() as folder:
    rows = os.path.join(folder, "rows.csv")
    subprocess.run([sys.executable, os.path.join(here, "make_rows.py"), rows, "1000"], check=True)
    r = run("--dir", folder, "import", "people", rows)
    expect(r.returncode == 0 and "1000 records imported into PEOPLE" in r.stdout, "import: %r" % (r,))
    out_csv, out_db = os.path.join(folder, "out.csv"), os.path.join(folder, "out.db")
    for target in (out_csv, out_db):
        r = run("--dir", folder, "export", "PEOPLE", target)
        expect(r.returncode == 0 and "1000 records exported" in r.stdout, "export: %r" % (r,))
    r = subprocess.run([sys.executable, os.path.join(here, "compare_rows.py"), rows, out_csv,
                        out_db, "PEOPLE"], capture_output=True, text=True)
    expect(r.returncode == 0, "compare: " + r.stdout + r.stderr)

    # Back in from the SQLite file, and a code page 850 CSV with semicolons.
    r = run("--dir", folder, "import", "again", out_db)
    expect(r.returncode == 0 and "1000 records imported into AGAIN" in r.stdout, "sqlite in: %r" % (r,))
    r = run("--dir", folder, "export", "PEOPLE", os.path.join(folder, "cp850.csv"),
            "--separator=;", "--code-page=850")
    expect(r.returncode == 0, "850 out: %r" % (r,))
    with open(os.path.join(folder, "cp850.csv"), "rb") as f:
        text = f.read().decode("cp850")
    expect(text.startswith("NAME;CITY;AMOUNT;COUNT;BORN;NOTE\r\n") and "Müller" in text, "850 text")

    before = sorted(os.listdir(folder))
    with open(os.path.join(folder, "ragged.csv"), "w") as f:
        f.write("a,b\n1,2\n3\n")
    with open(os.path.join(folder, "binary.csv"), "wb") as f:
        f.write(b"\x7fELF\x02\x01\x00\x00,\n")
    with open(os.path.join(folder, "not.db"), "w") as f:
        f.write("not an SQLite database, just words " * 10)
    made = ["ragged.csv", "binary.csv", "not.db"]
    sqlite3.connect(os.path.join(folder, "two.db")).executescript(
        "CREATE TABLE a(x); CREATE TABLE b(y);").close()
    made.append("two.db")
    cases = [
        (["import", "R", "ragged.csv"], 1, "Line 3 has 1 values; the header has 2"),
        (["import", "B", "binary.csv"], 1, "not a text file"),
        (["import", "N", "not.db"], 1, "is not an SQLite database"),
        (["import", "T", "two.db"], 2, "holds several tables: give --table="),
        (["import", "TOOLONGNAME", "ragged.csv"], 1, "is not a database name"),
        (["import", "PEOPLE", "ragged.csv"], 1, "PEOPLE.DBF exists already"),
        (["import", "X", "rows.xls"], 2, "neither .csv, .db nor .dbf"),
        (["export", "PEOPLE", "out.csv", "--code-page=866"], 2, "--code-page is"),
        (["export", "NOSUCH", "x.csv"], 1, "NOSUCH.DBF"),
        (["export", "PEOPLE", "PEOPLE.DBF"], 1, "that is the database itself"),
    ]
    for words, code, message in cases:
        words = [w if not w.endswith((".csv", ".db", ".xls", ".DBF")) else os.path.join(folder, w)
                 for w in words]
        r = run("--dir", folder, *words)
        expect(r.returncode == code and message in r.stderr, "%s: %d %r" % (words, r.returncode, r.stderr))
    after = sorted(os.listdir(folder))
    expect(after == sorted(before + made), "files left: %r" % (sorted(set(after) - set(before) - set(made)),))


def digest(folder):
    """The database's files as they stand."""
    return {n: hashlib.sha256(open(os.path.join(folder, n), "rb").read()).hexdigest()
            for n in sorted(os.listdir(folder))
            if n.startswith(("CUST.", "BYNAME.")) and os.path.isfile(os.path.join(folder, n))}


def records(folder):
    import dbfread  # python3-dbfread (Debian)
    return [(r["NAME"], r["AMOUNT"], r["BORN"], r["NOTES"] or "")
            for r in dbfread.DBF(os.path.join(folder, "CUST.DBF"), encoding="cp437")]


with tempfile.TemporaryDirectory() as folder:
    r = run("--dir", folder, "create", "cust", "NAME,C,10;AMOUNT,N,6,2;BORN,D;NOTES,M")
    r = run("--dir", folder, "index", "create", "cust", "byname", "UPPER(NAME)")
    expect(r.returncode == 0, "index: %r" % (r,))
    # Columns in another order and case, one that matches no field, memos with commas, quotes and
    # line ends; row 3's name is cut and its amount does not fit.
    rows = [("first, \"quoted\"\nsecond line", "Smith", "12.5", "1980-04-12", "x"),
            ("", "alpha", "3", "", "y"),
            ("m" * 3000, "A name far too long", "1234567", "2001-01-31", "z")]
    source = os.path.join(folder, "more.csv")
    with open(source, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["notes", "Name", "amount", "born", "extra"])
        w.writerows(rows)
    before = digest(folder)
    r = run("--dir", folder, "import", "cust", source, "--into-existing")
    expect(r.returncode == 4 and "NAME C 10  1 value(s) cut (first in row 3)" in r.stdout
           and "Column extra matches no field" in r.stdout, "preview: %r" % (r,))
    expect(digest(folder) == before, "a refused import changed the files")
    r = run("--dir", folder, "import", "cust", source, "--into-existing", "--yes")
    expect(r.returncode == 0 and "3 records imported into CUST (3 records)" in r.stdout, "into: %r" % (r,))
    want = [("Smith", 12.5, datetime.date(1980, 4, 12), rows[0][0]),
            ("alpha", 3.0, None, ""),
            ("A name far", None, datetime.date(2001, 1, 31), "m" * 3000)]
    got = records(folder)
    expect(got == want, "records: %r" % (got,))
    expect(os.path.exists(os.path.join(folder, "CUST.BAK")), "no backup kept")
    # Again without a backup: the old records stay first.
    r = run("--dir", folder, "import", "cust", source, "--into-existing", "--yes", "--no-backup")
    expect(r.returncode == 0 and records(folder) == want + want, "twice: %r" % (r,))
    r = run("--dir", folder, "index", "check", "cust", "byname")
    expect(r.returncode == 0 and "6 entries" in r.stdout, "index check: %r" % (r,))
    # More rows than a data file holds: refused whole, the database as it was, nothing left over.
    big = os.path.join(folder, "big.csv")
    with open(big, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["name"])
        w.writerows([["n%d" % i] for i in range(65535)])
    before = digest(folder)
    r = run("--dir", folder, "import", "cust", big, "--into-existing", "--yes")
    expect(r.returncode == 1 and "CUST is as it was" in r.stderr, "too many: %r" % (r,))
    expect(digest(folder) == before, "a failed import changed the files")
    expect(not [n for n in os.listdir(folder) if n.endswith("$")], "temporary files left")
    # A rewrite stopped at its last step (the backup name is a folder): no new file is left.
    os.remove(os.path.join(folder, "CUST.BAK"))
    os.mkdir(os.path.join(folder, "CUST.BAK"))
    before = digest(folder)
    r = run("--dir", folder, "import", "cust", source, "--into-existing", "--yes")
    expect(r.returncode == 1 and "CUST is as it was" in r.stderr, "backup refused: %r" % (r,))
    expect(digest(folder) == before, "a refused replacement changed the files")
    expect(not [n for n in os.listdir(folder) if n.endswith("$")], "temporary files left")
    r = run("--dir", folder, "import", "nosuch", source, "--into-existing")
    expect(r.returncode == 1 and "NOSUCH.DBF does not exist" in r.stderr, "no such: %r" % (r,))

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("tool import/export: all cases passed")

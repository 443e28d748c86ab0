#!/usr/bin/env python3
"""quillbase-tool import and export: 1000 rows written by Python's csv module go in and come out
equal (CSV and SQLite, compared by compare_rows.py); bad input gives a message and an exit code
and leaves no file.  tool_transfer.py TOOL"""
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

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("tool import/export: all cases passed")

#!/usr/bin/env python3
"""Compares the rows a CSV export and an SQLite export hold with the rows that were imported.
compare_rows.py ORIGINAL.CSV EXPORT.CSV EXPORT.DB TABLE; prints the first difference and exits 1."""
import csv
import sqlite3
import sys

original, exported_csv, exported_db, table = sys.argv[1:5]


def rows_of(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.reader(f))


want = rows_of(original)
got = rows_of(exported_csv)
if [c.upper() for c in want[0]] != got[0]:
    sys.exit("CSV header %r, want %r" % (got[0], want[0]))
if len(got) != len(want):
    sys.exit("CSV has %d rows, want %d" % (len(got), len(want)))
for n, (w, g) in enumerate(zip(want[1:], got[1:]), 1):
    if w != g:
        sys.exit("CSV row %d: %r, want %r" % (n, g, w))

db = sqlite3.connect(exported_db)
names = [d[1] for d in db.execute('PRAGMA table_info("%s")' % table.replace('"', '""'))]
if names != got[0]:
    sys.exit("SQLite columns %r" % names)
rows = db.execute('SELECT * FROM "%s" ORDER BY rowid' % table.replace('"', '""')).fetchall()
if len(rows) != len(want) - 1:
    sys.exit("SQLite has %d rows, want %d" % (len(rows), len(want) - 1))
for n, (w, g) in enumerate(zip(want[1:], rows), 1):
    for value, cell in zip(w, g):
        if value == "":
            ok = cell is None or cell == ""
        elif isinstance(cell, (int, float)) and not isinstance(cell, bool):
            ok = abs(float(value) - cell) < 1e-9
        else:
            ok = value == cell
        if not ok:
            sys.exit("SQLite row %d: %r, want %r" % (n, g, w))
print("equal: %d rows" % (len(want) - 1))

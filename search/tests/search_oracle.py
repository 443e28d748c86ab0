#!/usr/bin/env python3
"""The records a search should find, computed independently with python3-dbfread.

usage: search_oracle.py DBF ORDER CONDITION [START END]
  ORDER      recno, name (LASTNAME+FIRSTNAME, ties by record number) or name-reverse
  CONDITION  a Python expression over the field names, e.g. "BALANCE > 1000 and ACTIVE"
  START END  name orders only: the range runs from the first key not below START to the first
             key not below END, both included (in the reverse order the walk goes down)
Prints the record numbers found, in visiting order, separated by blanks.
"""
import sys

from dbfread import DBF


def main():
    path, order, condition = sys.argv[1:4]
    table = DBF(path, load=True, ignore_missing_memofile=True, char_decode_errors="replace")
    widths = {f.name: f.length for f in table.fields}
    rows = list(enumerate(table.records, start=1))

    def key(item):
        _, r = item
        return r["LASTNAME"].ljust(widths["LASTNAME"]) + r["FIRSTNAME"].ljust(widths["FIRSTNAME"])

    if order != "recno":
        rows.sort(key=lambda item: (key(item), item[0]))
        if len(sys.argv) > 5:
            length = widths["LASTNAME"] + widths["FIRSTNAME"]

            def seek(text):
                text = text.ljust(length)
                for i, item in enumerate(rows):
                    if key(item) >= text:
                        return i
                return len(rows) - 1

            start, end = seek(sys.argv[4]), seek(sys.argv[5])
            if order == "name-reverse":
                rows = rows[end:start + 1][::-1]
            else:
                rows = rows[start:end + 1]
        elif order == "name-reverse":
            rows.reverse()
    found = [n for n, r in rows if eval(condition, {}, dict(r))]
    print(" ".join(str(n) for n in found))


main()

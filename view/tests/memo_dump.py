"""Prints the memo text of one field of one record (1-based, file order) as python3-dbfread
reads it, in hexadecimal: every byte as it is in the memo file."""
import sys

from dbfread import DBF

path, record, field = sys.argv[1], int(sys.argv[2]), sys.argv[3]
table = DBF(path, encoding="latin1", load=True, ignore_missing_memofile=False)
value = list(table.records)[record - 1][field] if record <= len(table.records) else None
print((value or "").encode("latin1").hex())

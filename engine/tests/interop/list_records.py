"""Prints, for python3-dbfread and python3-dbf in turn, the first field of every record each of
them reads from one data file: "READER COUNT VALUE,VALUE,..." (deleted records included)."""
import sys

import dbf
from dbfread import DBF

path = sys.argv[1]
try:
    table = DBF(path, encoding="cp437", load=True, char_decode_errors="replace")
    first = table.field_names[0]
    values = [row[first] for row in table.records + table.deleted]
    print("dbfread %d %s" % (len(values), ",".join(str(v).strip() for v in values)))
except Exception as error:  # a reader that fails on the file says so
    print("dbfread failed: %s" % type(error).__name__)
try:
    table = dbf.Table(path, codepage="cp437")
    table.open(mode=dbf.READ_ONLY)
    values = [str(row[0]).strip() for row in table]
    table.close()
    print("dbf %d %s" % (len(values), ",".join(values)))
except Exception as error:
    print("dbf failed: %s" % type(error).__name__)

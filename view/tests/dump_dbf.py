"""Prints every record of a data file as python3-dbfread reads it, in file order, one line each:
the deletion mark ("*" or " ") then the field values separated by "|"."""
import struct
import sys

from dbfread import DBF


def text(value):
    if value is None:
        return ""
    if isinstance(value, bool):
        return "T" if value else "F"
    if isinstance(value, float):
        return "%.2f" % value
    if hasattr(value, "strftime"):
        return value.strftime("%Y%m%d")
    return str(value).rstrip().replace("\r\n", "\\n").replace("\n", "\\n")


path = sys.argv[1]
table = DBF(path, encoding="cp437", load=True, ignore_missing_memofile=True)
# dbfread lists live and deleted records apart; the marks in the file put them back in order.
with open(path, "rb") as f:
    data = f.read()
count, header, length = struct.unpack("<IHH", data[4:12])
live, gone = iter(table.records), iter(table.deleted)
for i in range(count):
    mark = data[header + i * length : header + i * length + 1]
    record = next(gone) if mark == b"*" else next(live)
    print(("*" if mark == b"*" else " ") + "|".join(text(v) for v in record.values()))

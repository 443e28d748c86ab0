"""dbfread reads every record, field type, deletion mark and memo the engine wrote."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dbfread import DBF  # noqa: E402
from expected import N, active_of, amount_of, date_of, deleted, memo_of, name_of  # noqa: E402

table = DBF(os.path.join(sys.argv[1], "PEOPLE.DBF"), encoding="cp437", load=True)
live = [i for i in range(1, N + 1) if not deleted(i)]
gone = [i for i in range(1, N + 1) if deleted(i)]
assert len(table.records) == len(live), len(table.records)
assert len(table.deleted) == len(gone), len(table.deleted)
for rows, numbers in ((table.records, live), (table.deleted, gone)):
    for row, i in zip(rows, numbers):
        assert row["NAME"] == name_of(i), (i, row["NAME"])
        assert abs(row["AMOUNT"] - amount_of(i)) < 1e-9, (i, row["AMOUNT"])
        assert row["BORN"] == date_of(i), (i, row["BORN"])
        assert row["ACTIVE"] == active_of(i), (i, row["ACTIVE"])
        assert (row["NOTES"] or "") == memo_of(i), (i, row["NOTES"])
print("dbfread: %d live, %d deleted records match" % (len(live), len(gone)))

"""python-dbf reads every record, field type, deletion mark and memo the engine wrote."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dbf  # noqa: E402
from expected import N, active_of, amount_of, date_of, deleted, memo_of, name_of  # noqa: E402

table = dbf.Table(os.path.join(sys.argv[1], "PEOPLE.DBF"), codepage="cp437")
table.open(mode=dbf.READ_ONLY)
assert len(table) == N, len(table)
for i, row in enumerate(table, start=1):
    assert dbf.is_deleted(row) == deleted(i), i
    assert row.name.rstrip() == name_of(i), (i, row.name)
    assert abs(row.amount - amount_of(i)) < 1e-9, (i, row.amount)
    assert row.born == date_of(i), (i, row.born)
    active = row.active
    if active_of(i) is None:
        assert active is None or active is dbf.Unknown or active == dbf.Unknown, (i, active)
    else:
        assert bool(active) == active_of(i), (i, active)
    assert row.notes.rstrip("\x00") == memo_of(i), (i, len(row.notes))
table.close()
print("python-dbf: %d records match" % N)

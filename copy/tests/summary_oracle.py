"""Checks a summary database against python3-dbfread's reading of its source.

usage: summary_oracle.py SOURCE.DBF SUMMARY.DBF GROUP SUM,SUM... [LIST.SLT]

The expected summary: one record per value of GROUP over the records not marked deleted (only
those of the search list file when one is given), in the order of the values, with the count of
records and the exact sums of the SUM fields.  Prints "groups N records M" when SUMMARY.DBF holds
exactly that, with the expected field table; otherwise what differs, and exits 1.
"""
import re
import struct
import sys
from decimal import Decimal

import dbfread


class ExactNumbers(dbfread.FieldParser):
    """N values as exact decimals; a value that is not a plain number as None."""
    def parseN(self, field, data):
        text = data.strip(b' \0').decode('ascii', 'replace')
        return Decimal(text) if re.fullmatch(r'[-+]?(\d+\.?\d*|\.\d+)', text) else None


def all_records(path):
    """Every record in file order (deleted ones too) with its deleted mark."""
    table = dbfread.DBF(path, parserclass=ExactNumbers, load=False)
    with open(path, 'rb') as f:
        head = f.read(32)
        count, header_length, record_length = struct.unpack('<IHH', head[4:12])
        flags = []
        for n in range(count):
            f.seek(header_length + n * record_length)
            flags.append(f.read(1) == b'*')
    live, deleted = iter(table), iter(table.deleted)
    return table, [(next(deleted) if d else next(live), d) for d in flags]


def main():
    source, summary, group, sums = sys.argv[1:5]
    sums = [s for s in sums.split(',') if s]
    table, records = all_records(source)
    if len(sys.argv) > 5:
        data = open(sys.argv[5], 'rb').read()
        n = struct.unpack('<H', data[:2])[0]
        chosen = [struct.unpack('<H', data[2 + 2 * i:4 + 2 * i])[0] for i in range(n)]
        records = [records[r - 1] for r in chosen]
    groups = {}
    used = 0
    for record, deleted in records:
        if deleted:
            continue
        used += 1
        g = groups.setdefault(record[group], [0] + [Decimal(0)] * len(sums))
        g[0] += 1
        for i, name in enumerate(sums):
            if record[name] is not None:
                g[i + 1] += record[name]
    expected = [[key] + values for key, values in
                sorted(groups.items(), key=lambda kv: (kv[0] not in (None, ''), kv[0]))]

    fields = {f.name: f for f in table.fields}
    g = fields[group]
    want_fields = [(group, g.type, g.length, g.decimal_count), ('COUNT', 'N', 5, 0)]
    want_fields += [(s, 'N', min(fields[s].length + 6, 19), fields[s].decimal_count) for s in sums]
    out = dbfread.DBF(summary, parserclass=ExactNumbers)
    got_fields = [(f.name, f.type, f.length, f.decimal_count) for f in out.fields]
    if got_fields != want_fields:
        print('fields', got_fields, 'expected', want_fields)
        return 1
    got = [[r[name] for name, *_ in want_fields] for r in out]
    if got != expected:
        print('records', got, 'expected', expected)
        return 1
    print('groups %d records %d' % (len(expected), used))
    return 0


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env python3
"""Count, total and average of AMOUNT per GRP in a dBASE file, read with dbfread.

Prints one line per group in group order, "GROUP count total average", then "ALL count total
average"; totals and averages with two decimals, halves rounded away from zero.
"""
import sys
from decimal import Decimal, ROUND_HALF_UP

import dbfread


def figures(count, total):
    cent = Decimal("0.01")
    average = (total / count) if count else Decimal(0)
    return "%d %s %s" % (count, total.quantize(cent, ROUND_HALF_UP),
                         average.quantize(cent, ROUND_HALF_UP))


def main(path):
    groups = {}
    table = dbfread.DBF(path, load=False, char_decode_errors="strict")
    for record in table:
        amount = Decimal(str(record["AMOUNT"]))
        count, total = groups.get(record["GRP"], (0, Decimal(0)))
        groups[record["GRP"]] = (count + 1, total + amount)
    for group in sorted(groups):
        print(group, figures(*groups[group]))
    print("ALL", figures(sum(c for c, _ in groups.values()),
                         sum((t for _, t in groups.values()), Decimal(0))))


if __name__ == "__main__":
    main(sys.argv[1])

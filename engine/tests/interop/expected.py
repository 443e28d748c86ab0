"""The values interop_writer.cpp writes, recomputed from the record number."""

N = 10000


def name_of(i):
    if i % 10 == 0:
        return "Café è" + str(i)
    return "N%05d" % ((i * 7919) % 100000)


def amount_of(i):
    return ((i * 37) % 20000 - 10000) / 4.0


def day_of(i):
    return 2440000 + (i * 13) % 20000


def date_of(i):
    import datetime
    return datetime.date.fromordinal(day_of(i) - 1721425)


def active_of(i):
    if i % 7 == 0:
        return None
    return i % 2 == 0


def memo_of(i):
    if i > 60:
        return ""
    return "memo %d:" % i + "".join(chr(ord("a") + k % 26) for k in range(i * 53))


def deleted(i):
    return i % 11 == 0

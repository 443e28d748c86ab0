#!/usr/bin/env python3
"""Writes N rows of awkward values with Python's csv module: make_rows.py FILE N."""
import csv
import random
import sys

path, count = sys.argv[1], int(sys.argv[2])
rnd = random.Random(1234)
words = ["Müller", "Zoë", "Ångström", "café", "naïve", "O'Brien", 'say "hi"', "a,b", "x;y",
         "Straße", "piñata", "Ünïcode", "plain", "½ off", "£5"]
with open(path, "w", newline="", encoding="utf-8") as f:
    w = csv.writer(f)
    w.writerow(["name", "city", "amount", "count", "born", "note"])
    for i in range(count):
        name = " ".join(rnd.choice(words) for _ in range(rnd.randint(0, 3)))
        city = rnd.choice(["", "Paris", "Köln, Nord", "Málaga", '"Quoted"'])
        amount = "" if i % 7 == 0 else "%d.%02d" % (rnd.randint(-999, 99999), rnd.randint(0, 99))
        count_ = "" if i % 11 == 0 else str(rnd.randint(-50, 5000))
        born = "" if i % 5 == 0 else "%04d-%02d-%02d" % (rnd.randint(1900, 2030),
                                                         rnd.randint(1, 12), rnd.randint(1, 28))
        note = "" if i % 3 == 0 else "\r\n".join(
            " ".join(rnd.choice(words) for _ in range(rnd.randint(1, 40)))
            for _ in range(rnd.randint(1, 6)))
        if i == 1:
            note = "long " * 300  # longer than any character field
        w.writerow([name, city, amount, count_, born, note])

#!/usr/bin/python3
"""Writes a dBase table with python3-dbf and a CSV file with the csv module
into the folder given, and beside each the values their readers (dbfread,
csv) see, one line per field: row TAB column TAB text, in UTF-8. Dates are
written dd.mm.yyyy, numbers as Python prints them."""
import csv
import datetime
import os
import sys

import dbf
import dbfread

out = sys.argv[1]

# dBase III with a memo file, code page 1252, one deleted record.
path = os.path.join(out, "people.dbf")
table = dbf.Table(path, "name C(20); amount N(10,2); born D; note M", codepage="cp1252",
                  dbf_type="db3")
table.open(dbf.READ_WRITE)
rows = [
    ("Müller", 123.45, datetime.date(1996, 12, 31), "Erste Zeile\r\nzweite Zeile " + "x" * 600),
    ("Ärger & Söhne", -7.5, datetime.date(2024, 2, 29), "kurz"),
    ("gelöscht", 1.0, datetime.date(2000, 1, 1), ""),
    ("Leer", 0.0, None, ""),
]
for r in rows:
    table.append(r)
with table[2] as rec:
    dbf.delete(rec)
table.close()

with open(os.path.join(out, "people.expected"), "w", encoding="utf-8") as f:
    for i, rec in enumerate(dbfread.DBF(path, encoding="cp1252", char_decode_errors="strict")):
        for j, name in enumerate(["NAME", "AMOUNT", "BORN", "NOTE"]):
            v = rec[name]
            if v is None:
                text = ""
            elif isinstance(v, datetime.date):
                text = v.strftime("%d.%m.%Y")
            elif isinstance(v, (int, float)):
                text = repr(float(v))
            else:
                text = v.strip()
            f.write("%d\t%d\t%s\n" % (i, j, text.replace("\r", "\\r").replace("\n", "\\n")))

# CSV with ';', quotes inside quotes, a separator and a line break inside
# quotes, blanks inside unquoted values.
rows = [
    ["Name", "Straße", "Notiz"],
    ["Meier", "Neue Str 5", 'sagt "hallo"'],
    ["Schulz; Anna", "Am Markt 1", "zwei\nZeilen"],
    ["Öztürk", "", "Ende"],
]
cpath = os.path.join(out, "people.csv")
with open(cpath, "w", encoding="cp1252", newline="") as f:
    csv.writer(f, delimiter=";", lineterminator="\r\n").writerows(rows)
with open(cpath, encoding="cp1252", newline="") as f, \
        open(os.path.join(out, "csv.expected"), "w", encoding="utf-8") as e:
    for i, rec in enumerate(csv.reader(f, delimiter=";")):
        if i == 0:
            continue
        for j, v in enumerate(rec):
            e.write("%d\t%d\t%s\n" % (i - 1, j, v.replace("\r", "\\r").replace("\n", "\\n")))

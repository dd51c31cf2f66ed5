#!/bin/sh
# Foreign files for the document shell's detection and import tests, each
# written by an outside program (run from this folder; needs gnumeric's
# ssconvert, python3 with xlwt, and the npm package xlsx under /work/oracle).
set -e
here=$(pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A BIFF5 workbook ("Book" stream) by gnumeric.
printf 'Name,Wert\nAlpha,1\nBeta,2.5\n' > "$tmp/in.csv"
ssconvert -T Gnumeric_Excel:excel_biff7 "$tmp/in.csv" "$here/biff5.xls"

# A BIFF8 workbook ("Workbook" stream) by xlwt: not to be taken for BIFF5.
/usr/bin/python3 - "$here/biff8.xls" <<'PY'
import sys, xlwt
wb = xlwt.Workbook()
ws = wb.add_sheet("Tabelle1")
ws.write(0, 0, "Name"); ws.write(0, 1, "Wert")
ws.write(1, 0, "Alpha"); ws.write(1, 1, 1)
wb.save(sys.argv[1])
PY

# A dBase III table by python3's dbf module.
/usr/bin/python3 - "$here/table3.dbf" <<'PY'
import sys, dbf
t = dbf.Table(sys.argv[1], "NAME C(10); WERT N(6,2)", dbf_type="db3")
t.open(dbf.READ_WRITE)
t.append(("Alpha", 1))
t.append(("Beta", 2.5))
t.close()
PY

# Lotus WK1, dBase (Visual FoxPro kind) and plain BIFF2 to BIFF4 files by SheetJS.
cd /work/oracle
node -e '
const X = require("xlsx");
const ws = X.utils.aoa_to_sheet([["Name", "Wert"], ["Alpha", 1], ["Beta", 2.5]]);
const wb = X.utils.book_new();
X.utils.book_append_sheet(wb, ws, "Tabelle1");
const dir = process.argv[1];
X.writeFile(wb, dir + "/sheet.wk1", {bookType: "wk1"});
X.writeFile(wb, dir + "/table.dbf", {bookType: "dbf"});
X.writeFile(wb, dir + "/biff2.xls", {bookType: "biff2"});
X.writeFile(wb, dir + "/biff3.xls", {bookType: "biff3"});
X.writeFile(wb, dir + "/biff4.xls", {bookType: "biff4"});
' "$here"

#!/usr/bin/env bash
# Makes the Excel import's oracle files from their sources: gnumeric's
# ssconvert writes the BIFF5 workbooks, python3-xlrd 1.2 reads them back and
# writes what every cell holds (sheet, row, column, xlrd cell type, value),
# one cell a line, which the import tests compare cell by cell.
#   workbook.gnumeric  -> workbook5.xls, workbook5.expected
#   functions.txt      -> functions5.xls, functions5.expected: one formula
#                         of the list a row (column D), over fixed inputs
#   formats.gnumeric   -> formats5.xls; formats5.csv, the cell texts as
#                         ssconvert shows them (format=preserve), and
#                         formats5.expected, xlrd's format string per cell
#   xlsx_values.js     -> xlsx2.xls (BIFF2), xlsx5.xls (BIFF5) and their
#                         .expected, written by the npm package xlsx (installed
#                         under /work/oracle: npm install xlsx)
#   biff34.py          -> biff3.xls, biff4.xls (worksheets), biff4w.xls (a
#                         workbook of two sheets), built record by record
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
ssconvert -T Gnumeric_Excel:excel_biff7 workbook.gnumeric workbook5.xls
/usr/bin/python3 - <<'PY'
import html
rows = [l.rstrip('\n') for l in open('functions.txt', encoding='utf-8') if l.strip()]
inputs = {(0, 0): 1, (1, 0): 2, (2, 0): 3, (3, 0): 4.56, (4, 0): 10, (5, 0): 43890,
          (0, 1): 'hello', (1, 1): 'World'}
out = ['<?xml version="1.0" encoding="UTF-8"?>',
       '<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd"><gnm:SheetNameIndex>'
       '<gnm:SheetName>F</gnm:SheetName></gnm:SheetNameIndex><gnm:Sheets><gnm:Sheet><gnm:Name>F</gnm:Name><gnm:Cells>']
for (r, c), v in inputs.items():
    t = 60 if isinstance(v, str) else 40
    out.append('<gnm:Cell Row="%d" Col="%d" ValueType="%d">%s</gnm:Cell>' % (r, c, t, v))
for i, f in enumerate(rows):
    out.append('<gnm:Cell Row="%d" Col="3">=%s</gnm:Cell>' % (i, html.escape(f)))
out.append('</gnm:Cells></gnm:Sheet></gnm:Sheets></gnm:Workbook>')
open('functions.gnumeric', 'w', encoding='utf-8').write('\n'.join(out))
PY
ssconvert -T Gnumeric_Excel:excel_biff7 functions.gnumeric functions5.xls
rm functions.gnumeric
ssconvert -T Gnumeric_Excel:excel_biff7 formats.gnumeric formats5.xls
ssconvert -O 'format=preserve' -T Gnumeric_stf:stf_assistant formats5.xls formats5.csv
XLSX_MODULE=/work/oracle/node_modules/xlsx node xlsx_values.js
/usr/bin/python3 biff34.py
/usr/bin/python3 - <<'PY'
import xlrd
for name in ('workbook5', 'functions5', 'xlsx2', 'xlsx5', 'biff3', 'biff4', 'biff4w'):
    book = xlrd.open_workbook(name + '.xls', formatting_info=name in ('workbook5', 'functions5', 'xlsx5'))
    with open(name + '.expected', 'w', encoding='utf-8') as out:
        for s in book.sheets():
            out.write('sheet\t%s\t%d\n' % (s.name, s.visibility))
            for r in range(s.nrows):
                for c in range(s.ncols):
                    cell = s.cell(r, c)
                    if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                        continue
                    v = cell.value
                    if cell.ctype == xlrd.XL_CELL_NUMBER:
                        v = repr(float(v))
                    elif cell.ctype == xlrd.XL_CELL_ERROR:
                        v = xlrd.error_text_from_code[v]
                    out.write('%d\t%d\t%d\t%s\n' % (r, c, cell.ctype, v))
book = xlrd.open_workbook('formats5.xls', formatting_info=True)
s = book.sheet_by_index(0)
with open('formats5.expected', 'w', encoding='utf-8') as out:
    for r in range(s.nrows):
        cell = s.cell(r, 0)
        out.write('%d\t%s\n' % (r, book.format_map[book.xf_list[cell.xf_index].format_key].format_str))
PY

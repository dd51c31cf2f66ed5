#!/usr/bin/env python3
# Writes small BIFF3 and BIFF4 worksheets and a BIFF4 workbook record by
# record (no tool here writes these versions): numbers, RK values, texts,
# BOOLERR, a FORMULA with its cached value, the BIFF2 cell records beside
# them, a second sheet in the workbook.
# make_fixtures.sh reads them back with xlrd for the .expected files.
import struct


def rec(i, b=b''):
    return struct.pack('<HH', i, len(b)) + b


def formats(v3):
    out = rec(0x0042, struct.pack('<H', 1252))
    out += rec(0x0231, struct.pack('<HBBH', 200, 0, 0, 0x7FFF) + bytes([5]) + b'Arial')
    xf = 0x0243 if v3 else 0x0443
    for _ in range(16):
        out += rec(xf, bytes([0, 0]) + struct.pack('<HHHHH', 1, 0, 0, 0, 0))
    return out


def cells(v3, with_formats=True):
    number = 0x0203
    label = 0x0204
    out = formats(v3) if with_formats else b''
    out += rec(number, struct.pack('<HHHd', 0, 0, 15, 1.25))
    out += rec(0x027E, struct.pack('<HHHI', 1, 0, 15, (123 << 2) | 2))
    out += rec(0x027E, struct.pack('<HHHI', 2, 0, 15, (12345 << 2) | 3))
    out += rec(label, struct.pack('<HHHH', 0, 1, 15, 5) + 'Größe'.encode('cp1252'))
    out += rec(0x0205, struct.pack('<HHHBB', 1, 1, 15, 1, 0))
    out += rec(0x0205, struct.pack('<HHHBB', 2, 1, 15, 0x07, 1))
    tokens = bytes([0x44, 0, 0xC0, 0, 0x1E, 2, 0, 0x05])  # A1*2
    formula = 0x0206 if v3 else 0x0406
    out += rec(formula, struct.pack('<HHHdHH', 0, 2, 15, 2.5, 0, len(tokens)) + tokens)
    # The BIFF2 cell records, which keep their three attribute bytes in
    # these versions too: NUMBER -7 and 70000, BOOLERR #DIV/0!.
    out += rec(0x0003, struct.pack('<HHBBBd', 3, 0, 0, 0, 0, -7.0))
    out += rec(0x0003, struct.pack('<HHBBBd', 4, 0, 0, 0, 0, 70000.0))
    out += rec(0x0005, struct.pack('<HHBBBBB', 3, 1, 0, 0, 0, 0x07, 1))
    return out


def sheet(bof, type_, body):
    return rec(bof, struct.pack('<HH', 0, type_)) + body + rec(0x000A)


with open('biff3.xls', 'wb') as f:
    f.write(sheet(0x0209, 0x0010, cells(True)))
with open('biff4.xls', 'wb') as f:
    f.write(sheet(0x0409, 0x0010, cells(False)))
with open('biff4w.xls', 'wb') as f:
    # Globals: BOF, SHEETSOFFSET, the sheet names (BOUNDSHEET, the name alone in BIFF4W);
    # then per sheet SHEETHDR (length of its substream, name) and the
    # substream (each with its own fonts and XF records); the globals' EOF
    # at the very end.
    subs = [('Eins', sheet(0x0409, 0x0010, cells(False))),
            ('Zwei', sheet(0x0409, 0x0010, formats(False) + rec(0x0203, struct.pack('<HHHd', 0, 0, 15, 42.0))))]
    out = rec(0x0409, struct.pack('<HH', 0, 0x0100))
    names = b''.join(rec(0x0085, bytes([len(n)]) + n.encode()) for n, _ in subs)
    # SHEETSOFFSET: where the first SHEETHDR stands (header 4 + 4 bytes).
    out += rec(0x008E, struct.pack('<I', len(out) + 8 + len(names)))
    for name, _ in subs:
        out += rec(0x0085, bytes([len(name)]) + name.encode())
    for name, body in subs:
        out += rec(0x008F, struct.pack('<I', len(body)) + bytes([len(name)]) + name.encode()) + body
    f.write(out + rec(0x000A))

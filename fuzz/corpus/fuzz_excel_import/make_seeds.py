#!/usr/bin/env python3
# Writes the small record streams of the Excel import's seed corpus (one per
# BIFF version, with the record kinds the import reads); gnumeric_biff5.xls
# beside them is tests/data/excel/workbook5.xls (fuzz/corpus/fuzz_excel_import).
# BIFF3 and BIFF4 BOF records carry six bytes (version, type, build), as
# Excel writes them and the file-type detection expects.
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def rec(i, b=b''):
    return struct.pack('<HH', i, len(b)) + b


def write(name, data):
    with open(os.path.join(here, name), 'wb') as f:
        f.write(data)


write('biff2_sheet.bin',
      rec(9, struct.pack('<HH', 0, 0x10)) + rec(0x24, struct.pack('<BBH', 0, 2, 2560)) +
      rec(3, struct.pack('<HHBBBd', 0, 0, 0, 0, 0, 1.5)) + rec(4, struct.pack('<HHBBBB', 1, 0, 63, 0, 0, 3) + b'abc') +
      rec(2, struct.pack('<HHBBBH', 2, 0, 0, 0, 0, 7)) + rec(5, struct.pack('<HHBBBBB', 3, 0, 0, 0, 0, 1, 0)) +
      rec(6, struct.pack('<HHBBBdBB', 4, 0, 0, 0, 0, 2.0, 0, 7) + bytes([0x1E, 1, 0, 0x1E, 2, 0, 3])) +
      rec(8, struct.pack('<HHHHHBB', 5, 0, 0, 400, 0, 0, 0)) +
      rec(0x18, bytes([0, 0, 0, 1, 3]) + b'N' + bytes([0x1E, 1, 0, 0])) + rec(10))
write('biff3_sheet.bin',
      rec(0x209, struct.pack('<HHH', 0, 0x10, 0)) + rec(0x231, struct.pack('<HBBH', 200, 1, 0, 8) + bytes([5]) + b'Arial') +
      rec(0x1E, bytes([4]) + b'0.00') + rec(0x243, bytes([0, 0]) + struct.pack('<HHHHH', 1, 0x12, 0x41, 0x0101, 0x0202)) +
      rec(0x27E, struct.pack('<HHHI', 0, 0, 0, 494)) + rec(0x7D, struct.pack('<HHHHBB', 1, 3, 2560, 0, 1, 1)) +
      rec(0x208, struct.pack('<HHHHHHBBH', 1, 0, 0, 300, 0, 0, 1, 0, 0)) +
      rec(0x206, struct.pack('<HHHdHH', 2, 0, 0, 3.0, 0, 3) + bytes([0x1E, 5, 0])) + rec(10))
write('biff4_workbook.bin',
      rec(0x409, struct.pack('<HHH', 0, 0x100, 0)) + rec(0x409, struct.pack('<HHH', 0, 0x10, 0)) +
      rec(0x203, struct.pack('<HHHd', 0, 0, 0, 1.0)) + rec(10) + rec(0x409, struct.pack('<HHH', 0, 0x10, 0)) +
      rec(0x406, struct.pack('<HHHdBBH', 0, 0, 0, 5.0, 0, 0, 3) + bytes([0x1E, 5, 0])) + rec(10) + rec(10))
write('biff5_stream.bin',
      rec(0x809, struct.pack('<HHHH', 0x500, 5, 0, 0)) + rec(0x85, struct.pack('<IBB', 0, 0, 0) + bytes([1]) + b'A') +
      rec(0x85, struct.pack('<IBB', 0, 1, 0) + bytes([1]) + b'B') + rec(0x17, bytes([1, 3]) + b'A') +
      rec(0x18, struct.pack('<HBBHHHBBBB', 0, 0, 1, 7, 0, 0, 0, 0, 0, 0) + b'X' + bytes([0x3A, 0xFF, 0xFF]) + bytes(8) +
          struct.pack('<HHHB', 0, 0, 0, 0)) + rec(10) +
      rec(0x809, struct.pack('<HHHH', 0x500, 0x10, 0, 0)) + rec(0xBD, struct.pack('<HHHIHIH', 0, 0, 15, 494, 15, 495, 1)) +
      rec(6, struct.pack('<HHHdHIH', 1, 0, 15, 1.0, 0, 0, 5) + bytes([1, 1, 0, 0, 0])) +
      rec(0x4BC, struct.pack('<HHBBHH', 1, 2, 0, 0, 0, 5) + bytes([0x2C, 0xFF, 0xFF, 0xFF, 0x15])) + rec(10) +
      rec(0x809, struct.pack('<HHHH', 0x500, 0x10, 0, 0)) +
      rec(0x6, struct.pack('<HHHdHIH', 0, 0, 15, 0, 0, 0, 4) + bytes([0x24, 0, 0xC0, 0])) + rec(10))

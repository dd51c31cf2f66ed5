// Which of the document factory's filters reads a file, told from the file
// itself without loading it: a compound storage by the streams it holds
// ("Book" Excel 5 first, then "TabrixDocument" native), a plain file by its
// first bytes (a Lotus BOF, or one of three Excel BIFF2 to BIFF4 BOFs). CSV
// and dBase files, and files of the older table format, are never detected:
// they are opened only when the user picks their filter.
//
// Start patterns are lists of 16-bit entries matched against the file's
// bytes in order:
//   0x0000..0x00FF  the byte must equal the value
//   0x0100          any byte
//   0x0200 + n      the byte must equal one of the n entries that follow
//   0x8000          end: the file matches
// The end entry is only looked at after one more byte could be read, so a
// file exactly as long as a pattern's bytes does not match.
#pragma once

#include <cstdint>

#include "rtools/String.h"

struct PlxFilter;

// The program string (111 native, 113 Lotus, 114 Excel) naming the filter
// of the file, or 0 when the file is not recognised or cannot be read.
uint16_t TxDetectFilterString(const String& rFileName);

// The application's filter for the file (PlxApplication::GetFilter of the
// filter's name); false when the file is not recognised. nFlags is the
// framework's and asks nothing here.
bool TxDetectFilter(const String& rFileName, const PlxFilter*& rpFilter, uint32_t nFlags = 0);

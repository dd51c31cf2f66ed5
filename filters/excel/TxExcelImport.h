// Entry of the Excel import (BIFF2 to BIFF5).
#pragma once

#include <cstdint>

class ObMedium;
class TxDocument;

// Reads the workbook from the storage's "Book" stream or from the plain
// file into doc. mode is 1, charSet the character set of the texts (9, the
// program's own). Answers 0 on success, a negative code on failure.
int16_t ImportExcel(ObMedium& medium, TxDocument& doc, uint16_t mode, uint16_t charSet);

// Import of documents of the older table format: files beginning with
// "Quarne-Tabelle", versions 101 and 102. The layout is in
// docs/formats/oldtable.md.
#pragma once

#include <cstdint>

class ObStream;
class TxDocument;

// Results of ImportOldTable besides 0 (success) and the stream's error
// codes (ERRCODE_IO_EOF for a file that ends inside a section).
enum TxOldTableResult : uint16_t {
    TXOLDTABLE_OK = 0,
    TXOLDTABLE_BADFILE = 1,     // magic, version, a cell count, a cell type, an object
    TXOLDTABLE_BADSECTION = 2,  // a list or section of the wrong type or out of order
    TXOLDTABLE_NOMEMORY = 3,
};

// Reads the file into doc (a fresh document); the document shell passes the
// file's character set 1 (ANSI) and the system's 9. The document keeps what
// was read before an error; its formulas are compiled and computed either
// way.
uint16_t ImportOldTable(ObStream& in, TxDocument& doc, uint16_t fileCharSet, uint16_t systemCharSet);

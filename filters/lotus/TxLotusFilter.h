// Entries of the Lotus import and export.
#pragma once

#include <cstdint>

class ObStream;
class TxDocument;

// Reads a Lotus worksheet (WKS, WK1, and the labels of the 0x1000 format)
// into doc; the document shell passes the file's character set 3 (IBM PC)
// and the system's 9. 0 on success; -3 no memory; -4 the file does not start
// with an accepted BOF; -5 the file is damaged (a record shorter than its
// fields, an opcode above 255, the end inside a record). The document keeps
// what was read before a -5.
int16_t ImportLotus(ObStream& in, TxDocument& doc, uint16_t fileCharSet, uint16_t systemCharSet);

// What the export could not write in the WK1 format.
struct TxLotusExportReport {
    uint32_t otherTables = 0;       // tables after the first, not written
    uint32_t cutTexts = 0;          // texts cut to 240 characters
    uint32_t formulasAsValues = 0;  // formulas written as their values
    uint32_t lostCharacters = 0;    // texts with characters the file's set lacks (written as '?')
};

// Writes table 0 of doc as a WK1 worksheet (selector 0, character sets 3
// and 9 as for the import). 0 on success, -6 for a selector other than 0
// (nothing written), -7 when the stream failed. report, when given,
// receives what the file could not hold.
int16_t ExportLotus(ObStream& out, TxDocument& doc, uint16_t selector, uint16_t fileCharSet, uint16_t systemCharSet,
                    TxLotusExportReport* report = nullptr);

// Entries of the Lotus import and export.
#pragma once

#include <cstdint>

class ObStream;
class TxDocument;

// Reads a Lotus worksheet into doc (kind 3, character set 9). 0 on success,
// a negative code on failure.
int16_t ImportLotus(ObStream& in, TxDocument& doc, uint16_t kind, uint16_t charSet);
// Writes doc as a Lotus worksheet (0, 3, 9); a non-zero refuse makes it
// refuse. 0 on success.
int16_t ExportLotus(ObStream& out, TxDocument& doc, uint16_t refuse, uint16_t kind, uint16_t charSet);

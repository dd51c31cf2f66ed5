// Entry of the import of the older native table format.
#pragma once

#include <cstdint>

class ObStream;
class TxDocument;

// Reads a file of the older native table format into doc (mode 1,
// character set 9). 0 on success.
int16_t ImportOlderNativeTable(ObStream& in, TxDocument& doc, uint16_t mode, uint16_t charSet);

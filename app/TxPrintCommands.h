// Printing a document: Datei > Drucken... (the print dialog, then the pages
// on the printer or into a PDF file) and the print of the page preview.
#pragma once

#include <cstdint>

#include "rtools/String.h"

class TxDocShell;
class Window;

// The print dialog, then the pages of the document. False when cancelled,
// when there is nothing to print or the job failed (each told in a box).
bool TxPrintDocument(TxDocShell& rShell, Window* pParent);

// Messages of printing (string resources).
enum TxPrintMessage : uint16_t {
    STR_PRINT_NOTHING = 26780,
    STR_PRINT_CANNOT_START = 26781,
    STR_PRINT_FAILED = 26782,
};

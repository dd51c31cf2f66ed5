// Printing a document: Datei > Drucken... (the print dialog, then the pages
// on the printer or into a PDF file), the print of the page preview and the
// page style dialog of Format > Seite....
#pragma once

#include <cstdint>

#include "rtools/String.h"

class TxDocShell;
class Window;

// The print dialog, then the pages of the document. False when cancelled,
// when there is nothing to print or the job failed (each told in a box).
bool TxPrintDocument(TxDocShell& rShell, Window* pParent);

// Format > Seite...: the page style dialog over the document's page style
// (nTab: the current table, for the areas); after OK the style takes the
// changes, the automatic page breaks follow and the grids repaint. False when
// cancelled or without a page style. nFirstPage: the page shown first.
bool TxFormatPage(TxDocShell& rShell, uint16_t nTab, Window* pParent, uint16_t nFirstPage = 0);
// Format > Kopf- und Fußzeilen...: the same dialog on its header page.
constexpr uint16_t TX_SID_EDIT_HEADER_FOOTER = 20235;

// Recomputes the automatic page breaks of every table, as the page style
// gives them, and repaints the grids.
void TxUpdatePageBreaks(TxDocShell& rShell);

// Messages of printing (string resources).
enum TxPrintMessage : uint16_t {
    STR_PRINT_NOTHING = 26780,
    STR_PRINT_CANNOT_START = 26781,
    STR_PRINT_FAILED = 26782,
};

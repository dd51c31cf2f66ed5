// Printing a document: Datei > Drucken... (the print dialog, then the pages
// on the printer or into a PDF file), the print of the page preview and the
// page style dialog of Format > Seite... and the print area of Format >
// Druckbereich.
#pragma once

#include <cstdint>

#include "rtools/String.h"

class TxArea;
class TxDocShell;
class TxDocument;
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

// Format > Druckbereich: the print area of the document's page style
// becomes the mark, grows to take in the mark as well, or goes; each an
// undoable change of the style. False without a page style, or when there
// is no print area to grow or remove.
enum TxPrintAreaChange : uint16_t { TX_PRINTAREA_DEFINE, TX_PRINTAREA_ADD, TX_PRINTAREA_DELETE };
bool TxSetPrintArea(TxDocShell& rShell, TxPrintAreaChange eChange, const TxArea& rMark);
// The print area of the document's page style; false when none is set.
bool TxGetPrintArea(const TxDocument& rDoc, TxArea& rArea);
enum : uint16_t {
    TX_SID_DEFINE_PRINTAREA = 26050,
    TX_SID_ADD_PRINTAREA = 26051,
    TX_SID_DELETE_PRINTAREA = 26052,
};

// Recomputes the automatic page breaks of every table, as the page style
// gives them, and repaints the grids.
void TxUpdatePageBreaks(TxDocShell& rShell);

// Messages of printing (string resources).
enum TxPrintMessage : uint16_t {
    STR_PRINT_NOTHING = 26780,
    STR_PRINT_CANNOT_START = 26781,
    STR_PRINT_FAILED = 26782,
};

// What the document model asks of the document shell that owns a normal
// document: its title (the drawing layer is named after it), repaint requests
// for changed areas and the modified flag. The application's document shell
// implements it; the document keeps the pointer without owning it, and clip
// and undo documents have no shell.
#pragma once

#include <cstdint>

#include "rtools/String.h"

class TxDocument;

// Parts of a repaint request.
enum TxPaintPart : uint16_t {
    PAINT_GRID = 0x01,    // the cells
    PAINT_TOP = 0x02,     // the column headers
    PAINT_LEFT = 0x04,    // the row headers
    PAINT_EXTRAS = 0x08,  // tab bar and scroll bars
    PAINT_ALL = 0x0F,
};

class TxDocShellInterface {
public:
    virtual ~TxDocShellInterface() = default;

    // The document the shell owns.
    virtual TxDocument* GetDocument() const = 0;
    // The shell's title (the document's file name, or the name of a new
    // document); empty when it has none.
    virtual String GetTitle() const = 0;
    // Asks every view of the document to repaint the area (corners in any
    // order; parts: TxPaintPart bits). The views clamp it to the tables.
    virtual void PostPaint(uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2, uint16_t tab2,
                           uint16_t parts, uint16_t flags) = 0;
    virtual void SetDocumentModified(bool modified) = 0;
};

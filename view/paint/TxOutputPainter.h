// The cell painter: paints a rectangle of cells from an output info onto any
// output device (a grid pane, a printer page, a picture). Each Draw operation
// paints one layer of the picture; the caller chooses which to run and in
// which order. A painter lives for one paint, on the caller's stack.
//
// Coordinates are output units; widths and heights come from the output info
// already scaled. Records 1 to count - 2 are painted (when their paint flag is
// set); the two frame records only give borders, merges and texts running in.
#pragma once

#include <cstdint>

#include "obgui/Brush.h"
#include "obgui/Color.h"
#include "obgui/Font.h"
#include "obgui/Pen.h"
#include "rtools/Rectangle.h"
#include "view/paint/TxOutputInfo.h"

class OutputDevice;
class TxDocument;

class TxOutputPainter {
public:
    // nX, nY: the output position of the first painted cell's top left corner.
    TxOutputPainter(OutputDevice& rDev, bool bPrinting, TxOutputInfo& rInfo, TxDocument& rDoc, int32_t nX, int32_t nY,
                    uint16_t nZoom);

    void SetEditCell(uint16_t nCol, uint16_t nRow) {
        bEditCell_ = true;
        nEditCol_ = nCol;
        nEditRow_ = nRow;
    }
    void SetMetafile(bool b) { bMetafile_ = b; }
    void SetChangedOnly(bool b) { bChangedOnly_ = b; }
    // Values, texts and formulas in colours of their own; no cell backgrounds
    // except the protection display.
    void SetSyntax(bool b) { bSyntax_ = b; }
    // Formula cells show their formula text; zero values show nothing.
    void SetShowFormulas(bool b) { bFormulas_ = b; }
    void SetHideZero(bool b) { bHideZero_ = b; }
    // The colour of the grid lines on the screen (printed ones are black).
    void SetGridColor(const Color& r) { aGridColor_ = r; }

    void FindChangedRows();
    void DrawClear();
    void DrawBackground();
    void DrawGrid();
    void DrawFrame();
    void DrawStrings();
    void DrawEdit();
    void DrawMarks();
    void DrawRefMark(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2);
    void DrawNoteMarks();

    int32_t GetTotalWidth() const { return nTotalWidth_; }
    int32_t GetTotalHeight() const { return nTotalHeight_; }

private:
    // One device pixel in output units (0 for metafile output).
    int32_t OnePixelX() const;
    int32_t OnePixelY() const;
    // The output x of the column's left edge (painted columns only).
    int32_t ColX(uint16_t nCol) const;
    bool IsPainted(size_t nRecord) const;
    TxCellInfo& Entry(size_t nRecord, uint16_t nCol) { return rInfo_.aRows[nRecord].aCells[size_t(nCol) + 1]; }
    void DrawText(size_t nRecord, uint16_t nCol, int32_t nX, int32_t nY);
    void FillRect(const Rectangle& r, const Color& rColor);

    OutputDevice& rDev_;
    TxOutputInfo& rInfo_;
    TxDocument& rDoc_;
    uint16_t nTab_;
    int32_t nX_;
    int32_t nY_;
    int32_t nTotalWidth_ = 0;
    int32_t nTotalHeight_ = 0;
    uint16_t nX1_, nY1_, nX2_, nY2_;
    bool bPrinting_;
    uint16_t nZoom_;
    bool bEditCell_ = false;
    Color aGridColor_ = Color(COL_LIGHTGRAY);
    uint16_t nEditCol_ = 0, nEditRow_ = 0;
    bool bMetafile_ = false;
    bool bChangedOnly_ = false;
    bool bSyntax_ = false;
    bool bFormulas_ = false;
    bool bHideZero_ = false;
    const TxCellPattern* pLastPattern_ = nullptr;
    Font aLastFont_;
    Pen aEmptyPen_ = Pen(PEN_NULL);
    Brush aEmptyBrush_ = Brush(BRUSH_NULL);
};

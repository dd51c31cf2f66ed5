// The output info: the table from which every picture of cells is painted.
//
// TxFillInfo builds it for a rectangle of cells of one table: one row record
// per visible row, with a frame record above the first and below the last
// requested row (row number 8192 beyond the table's edge), and in every row
// record one entry per column from column -1 to the last column + 1 (entry e
// stands for column e - 1). Each entry carries what the painter needs without
// asking the document again: cell, pattern, background, the border lines
// after the conflicts between neighbours are settled, the width in output
// units, the mark and the merge state. Widths and heights are already scaled
// by the factors given, so one table serves screen pixels and printer units.
//
// The table grows as needed: a tall window at a small zoom gets every row it
// shows (a fixed number of records would silently drop the rest).
#pragma once

#include <cstdint>
#include <vector>

#include "rtools/String.h"

class BorderLine;
class BoxItem;
class BrushItem;
class TxCell;
class TxCellPattern;
class TxDocument;

struct TxCellInfo {
    TxCell* pCell = nullptr;
    const TxCellPattern* pPattern = nullptr;
    const BrushItem* pBackground = nullptr;
    const BoxItem* pBox = nullptr;
    const BorderLine* pBottomLine = nullptr;     // own bottom line
    const BorderLine* pLowerTopLine = nullptr;   // top line of the cell below
    const BorderLine* pRightLine = nullptr;      // own right line
    const BorderLine* pRightLeftLine = nullptr;  // left line of the cell to the right
    const BorderLine* pRightEdge = nullptr;      // the winner drawn on the right edge
    const BorderLine* pBottomEdge = nullptr;     // the winner drawn on the bottom edge
    uint16_t nWidth = 0;
    bool bMarked = false;
    bool bEmpty = true;
    bool bMerged = false;
    bool bHorOverlapped = false;
    bool bVerOverlapped = false;
    bool bFilterButton = false;
    bool bPivotButton = false;
    bool bOverflow = false;   // a text from the left runs into this cell
    bool bRichPaint = false;  // painted by the rich-text painter
};

struct TxRowInfo {
    std::vector<TxCellInfo> aCells;  // last column + 3 entries
    uint16_t nHeight = 0;
    uint16_t nRow = 0;  // 8192 for a frame row beyond the table
    bool bDefaultBackground = true;
    bool bNoCells = true;
    bool bHasFilterButtons = false;
    bool bHasPivotButtons = false;
    bool bPaint = true;
};

constexpr uint16_t TXINFO_FRAMEROW = 8192;

struct TxOutputInfo {
    std::vector<TxRowInfo> aRows;
    uint16_t nFirstCol = 0, nFirstRow = 0, nLastCol = 0, nLastRow = 0, nTab = 0;
    double fColFactor = 1.0, fRowFactor = 1.0;
    uint16_t Count() const { return uint16_t(aRows.size()); }
};

// Fills rInfo for the cells (c1, r1)..(c2, r2) of the table; the factors are
// output units per twip. Answers the number of row records.
uint16_t TxFillInfo(TxOutputInfo& rInfo, const TxDocument& rDoc, uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2,
                    uint16_t nTab, double fColFactor, double fRowFactor);

// The origin of the merged area holding (col, row) and its last cell.
void TxFindMergeOrigin(const TxDocument& rDoc, uint16_t nTab, uint16_t& nCol, uint16_t& nRow);
void TxGetMergeEnd(const TxDocument& rDoc, uint16_t nTab, uint16_t nCol, uint16_t nRow, uint16_t& nEndCol,
                   uint16_t& nEndRow);

// The layers of a cell picture. Rectangles include their right and bottom
// edges; a cell of width w at x covers x .. x + w - 1, its grid line being the
// last of these pixels. Border lines are drawn as filled rectangles centred on
// the grid line, their widths (twips) scaled across the line and never below
// one unit.
#include "view/paint/TxOutputPainter.h"

#include <algorithm>
#include <memory>

#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxCellPattern.h"
#include "core/TxCellText.h"
#include "core/TxDocument.h"
#include "core/TxFormulaCell.h"
#include "core/TxGlobal.h"
#include "core/TxOutputFontDevice.h"
#include "obgui/Fraction.h"
#include "obgui/OutputDevice.h"
#include "obitems/BoxItem.h"
#include "obitems/BrushItem.h"
#include "obitems/JustifyItem.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "textengine/EditEngine.h"

namespace {

// Bits of the flags that GetColFlags and GetRowFlags answer. A break flag stands on the column or
// row after the break, so DrawGrid asks the next one when it chooses the pen for a line.
constexpr uint8_t nHiddenFlag = 0x01;
constexpr uint8_t nAutoBreakFlag = 0x04;
constexpr uint8_t nManualBreakFlag = 0x08;

// The cast is unchecked: nWhich must name an item that really is a PlxUInt16Item, such as the
// orientation or justify attributes asked for below.
uint16_t ItemValue16(const TxCellPattern& rPat, uint16_t nWhich) {
    return static_cast<const PlxUInt16Item&>(rPat.GetItem(nWhich)).GetValue();
}

// A line's three parts across the line, scaled.
struct LineParts {
    // The three parts in output units. For a single line nDist and nInner are 0, so Total() is
    // then nOuter alone.
    int32_t nOuter = 0, nDist = 0, nInner = 0;
    int32_t Total() const { return nOuter + nDist + nInner; }
};

// Zero stays zero, so a missing part adds nothing, while a thin part survives a small scale. With
// f = 0.1, a width of 35 gives 3, a width of 5 would truncate to 0 and is raised to 1.
int32_t ScaleWidth(uint16_t n, double f) {
    if (n == 0) return 0;
    return std::max<int32_t>(1, int32_t(n * f));
}

// The distance counts only when there is an inner line; otherwise a single line with a leftover
// distance would be taken as wider and be centred wrongly. Outer 20, distance 10 and inner 20 at f
// = 0.125 give 2, 1 and 2, in total 5.
LineParts Scale(const BorderLine& r, double f) {
    LineParts a;
    a.nOuter = ScaleWidth(r.GetOutWidth(), f);
    a.nInner = ScaleWidth(r.GetInWidth(), f);
    a.nDist = r.GetInWidth() ? ScaleWidth(r.GetDistance(), f) : 0;
    return a;
}

// A null line has width 0 and is not double, so JoinOffsets can be given missing neighbours
// without a check by its callers.
int32_t TotalWidth(const BorderLine* p, double f) { return p ? Scale(*p, f).Total() : 0; }
bool IsDouble(const BorderLine* p) { return p && p->GetInWidth() != 0; }

// How far a single line's ends reach over the lines crossing them: a, b
// cross the start, c, d the end; l and r continue the line there. Negative
// starts and positive ends lengthen the line.
void JoinOffsets(const BorderLine* a, const BorderLine* b, const BorderLine* c, const BorderLine* d,
                 const BorderLine* l, const BorderLine* r, double fCross, int32_t& nStart, int32_t& nEnd) {
    // Both ends stay 0 where a single line continues this one: the piece then starts on the
    // previous grid line and ends on its own, and overlaps its neighbour by one unit, which lets
    // DrawFrame join the two.
    nStart = 0;
    nEnd = 0;
    if (!l || IsDouble(l)) {
        // m is the wider of the two crossing lines. Callers start the rectangle at x - 1 + nStart.
        // With m = 0 nStart is 1 and the line begins at x, the cell's first unit; m = 1 gives 0; m
        // = 3 gives -1, so it begins at x - 2 and covers the crossing line, which spans x - 2 ..
        // x. If both crossing lines are double, or a double line continues here, the sign of m / 2
        // turns and the line is shortened instead.
        const int32_t m = std::max(TotalWidth(a, fCross), TotalWidth(b, fCross));
        nStart = ((m / 2 != 0 && IsDouble(a) && IsDouble(b)) || l) ? (m + 1) % 2 + m / 2 : (m + 1) % 2 - m / 2;
    }
    if (!r || IsDouble(r)) {
        // The end mirrors the start without the parity term, since the rectangle already ends on
        // the grid line. A single crossing line of width 4 covers one unit before the grid line
        // and two after it, and n / 2 = 2 reaches its far side.
        const int32_t n = std::max(TotalWidth(c, fCross), TotalWidth(d, fCross));
        nEnd = ((n / 2 != 0 && IsDouble(c) && IsDouble(d)) || r) ? -(n / 2) : n / 2;
    }
}

}  // namespace

// rInfo must be filled before the painter is made: the column range and the total sizes are taken
// from it here. It is kept by reference and written to later, when rows are switched off and
// entries get their rich and overflow flags.
TxOutputPainter::TxOutputPainter(OutputDevice& rDev, bool bPrinting, TxOutputInfo& rInfo, TxDocument& rDoc, int32_t nX,
                                 int32_t nY, uint16_t nZoom)
    : rDev_(rDev), rInfo_(rInfo), rDoc_(rDoc), nTab_(rInfo.nTab), nX_(nX), nY_(nY), nX1_(rInfo.nFirstCol),
      nY1_(rInfo.nFirstRow), nX2_(rInfo.nLastCol), nY2_(rInfo.nLastRow), bPrinting_(bPrinting), nZoom_(nZoom) {
    // Works on the painter's own range; rInfo_ keeps the range it was filled for. Loops that start
    // at nX1_ still begin their x at nX_, the place of rInfo_.nFirstCol, so the two agree only
    // while the columns between them have no width.
    rDoc_.StripHidden(nX1_, nY1_, nX2_, nY2_, nTab_);
    // Record 0 serves as the width table for the whole picture. The check matters because Entry(0,
    // ...) needs a record to exist.
    if (!rInfo_.aRows.empty())
        for (uint32_t c = rInfo_.nFirstCol; c <= rInfo_.nLastCol; ++c) nTotalWidth_ += Entry(0, uint16_t(c)).nWidth;
    // The first and last records are frame rows and add no height. Writing i + 1 < size() instead
    // of i < size() - 1 keeps an empty table from wrapping round to a huge bound. Rows with bPaint
    // off still count, as they keep their place.
    for (size_t i = 1; i + 1 < rInfo_.aRows.size(); ++i) nTotalHeight_ += rInfo_.aRows[i].nHeight;
}

// One device pixel in logic units, to be taken off where a rectangle or line must stop short of
// the next cell. For a metafile it is 0, so shapes there run right up to the next cell's start.
int32_t TxOutputPainter::OnePixelX() const { return bMetafile_ ? 0 : rDev_.PixelToLogicSize(Size(1, 1)).width; }
int32_t TxOutputPainter::OnePixelY() const { return bMetafile_ ? 0 : rDev_.PixelToLogicSize(Size(1, 1)).height; }

// The left edge of a column, also for one left of the picture, which DrawText needs for merged
// areas that start there. With nX_ = 10, nFirstCol = 3 and widths 50 and 60 for columns 3 and 4,
// ColX(5) is 120, while ColX(2) is 10 less the width of column 2. Needs at least one record, and
// no column beyond the last entry.
int32_t TxOutputPainter::ColX(uint16_t nCol) const {
    const auto& rCells = rInfo_.aRows[0].aCells;
    int32_t x = nX_;
    if (nCol >= rInfo_.nFirstCol) {
        for (uint32_t c = rInfo_.nFirstCol; c < nCol; ++c) x += rCells[c + 1].nWidth;
    } else {
        for (uint32_t c = nCol; c < rInfo_.nFirstCol; ++c) x -= rCells[c + 1].nWidth;
    }
    return x;
}

// The frame records answer false whatever their bPaint says, since they lie outside the picture.
bool TxOutputPainter::IsPainted(size_t i) const {
    return i >= 1 && i + 1 < rInfo_.aRows.size() && rInfo_.aRows[i].bPaint;
}

// Leaves the device with an empty pen and this brush. Code that draws lines afterwards has to set
// its own pen.
void TxOutputPainter::FillRect(const Rectangle& r, const Color& rColor) {
    rDev_.SetPen(aEmptyPen_);
    rDev_.SetFillInBrush(Brush(rColor));
    rDev_.DrawRect(r);
}

// Narrows the next layers to rows holding a changed formula, by overwriting bPaint. It must
// therefore run before the layers that are to be limited, and a row without formulas is switched
// off even if its other cells differ.
void TxOutputPainter::FindChangedRows() {
    for (size_t i = 1; i + 1 < rInfo_.aRows.size(); ++i) {
        bool bChanged = false;
        for (uint32_t c = rInfo_.nFirstCol; c <= rInfo_.nLastCol; ++c) {
            TxCell* pCell = Entry(i, uint16_t(c)).pCell;
            if (pCell && pCell->GetCellType() == CELLTYPE_FORMULA) {
                auto* pF = static_cast<TxFormulaCell*>(pCell);
                // The result is dropped; the call stands here so that the changed flag is read
                // after the value has been asked for. The loop goes on after the first hit, so the
                // remaining formulas of the row are asked too.
                pF->GetValue();
                if (pF->GetChanged()) bChanged = true;
            }
        }
        rInfo_.aRows[i].bPaint = bChanged;
    }
}

// Wipes the painted rows with the window colour, a row at a time so that skipped rows keep their
// picture. y moves on for skipped rows as well; the other layers follow the same rule, or the rows
// below would shift up.
void TxOutputPainter::DrawClear() {
    if (nTotalWidth_ <= 0) return;
    int32_t y = nY_;
    for (size_t i = 1; i + 1 < rInfo_.aRows.size(); ++i) {
        const TxRowInfo& rRow = rInfo_.aRows[i];
        if (rRow.bPaint && rRow.nHeight)
            FillRect(Rectangle(nX_, y, nX_ + nTotalWidth_ - 1, y + rRow.nHeight - 1), Color(COL_WINDOW));
        y += rRow.nHeight;
    }
}

// Fills runs of neighbouring cells with the same brush item in one rectangle. Widths 50, 60 and 40
// from x = 0 with items A, A, B give two fills, starting at 0 and at 110. The syntax view shows no
// cell backgrounds; on a protected table it tints the protected cells instead.
void TxOutputPainter::DrawBackground() {
    const int32_t nPX = OnePixelX();
    const int32_t nPY = OnePixelY();
    const bool bProtectView = bSyntax_ && rDoc_.IsTabProtected(nTab_);
    int32_t y = nY_;
    for (size_t i = 1; i + 1 < rInfo_.aRows.size(); ++i) {
        TxRowInfo& rRow = rInfo_.aRows[i];
        if (rRow.bPaint && ((!rRow.bDefaultBackground && !bSyntax_) || bProtectView)) {
            const BrushItem* pRun = nullptr;
            int32_t nRunX = nX_;
            int32_t x = nX_;
            // Closes the run that ends before nEndX. A null item, an empty brush or a run of
            // hidden columns without width paints nothing, so the window colour underneath stays.
            auto Flush = [&](int32_t nEndX) {
                if (pRun && pRun->GetStyle() != BRUSH_NULL && nEndX > nRunX)
                    FillRect(Rectangle(nRunX, y, nEndX - nPX, y + rRow.nHeight - nPY), pRun->GetColor());
            };
            for (uint32_t c = nX1_; c <= nX2_; ++c) {
                const TxCellInfo& rE = Entry(i, uint16_t(c));
                const BrushItem* pItem = rE.pBackground;
                // The protection replaces the cell's own background: cells that are protected or
                // hidden get the protected brush, others, and cells without a pattern, the empty
                // one.
                if (bProtectView) {
                    const auto* pProt =
                        rE.pPattern ? &static_cast<const TxProtectionItem&>(rE.pPattern->GetItem(ATTR_PROTECTION))
                                    : nullptr;
                    pItem = pProt && (pProt->GetProtect() || pProt->GetHideCell()) ? GetProtectedBrushItem()
                                                                                   : GetEmptyBrushItem();
                }
                // Items are compared by address. Two equal items at different addresses merely
                // split the run into two rectangles of the same colour.
                if (pItem != pRun) {
                    Flush(x);
                    pRun = pItem;
                    nRunX = x;
                }
                x += rE.nWidth;
            }
            // The last run has no following cell to close it.
            Flush(x);
        }
        y += rRow.nHeight;
    }
}

// Draws the lines on the last pixel of a column or row. A line is drawn in one stroke if nothing
// interrupts it, and otherwise cell by cell, leaving out the pieces inside merged areas and in
// rows that are not painted.
void TxOutputPainter::DrawGrid() {
    const int32_t nPX = OnePixelX();
    const int32_t nPY = OnePixelY();
    const Pen aGridPen(bPrinting_ ? Color(COL_BLACK) : aGridColor_);
    const Pen aAutoPen(Color(COL_BLACK), 0, PEN_DOT);
    const Pen aManualPen(Color(COL_BLACK), 0, PEN_DASH);
    // A manual break wins where both break flags are set. On paper the breaks are not drawn with a
    // pen of their own.
    auto PenFor = [&](uint8_t nFlags) -> const Pen& {
        if (bPrinting_) return aGridPen;
        if (nFlags & nManualBreakFlag) return aManualPen;
        if (nFlags & nAutoBreakFlag) return aAutoPen;
        return aGridPen;
    };
    const size_t nCount = rInfo_.aRows.size();
    // With fewer than three records there is no row between the two frame records.
    if (nCount < 3) return;

    // Vertical lines.
    int32_t x = nX_;
    for (uint32_t c = nX1_; c <= nX2_; ++c) {
        const uint16_t nWidth = Entry(0, uint16_t(c)).nWidth;
        x += nWidth;
        // A hidden column has no line of its own, but x has already moved on, and its neighbour's
        // flags are looked at below.
        if (nWidth == 0) continue;
        const uint8_t nNextFlags = c < 255 ? rDoc_.GetColFlags(uint16_t(c + 1), nTab_) : 0;
        // On paper the line is left out where the page ends, at a break or after the last column,
        // 255.
        if (bPrinting_ && (c == 255 || (nNextFlags & (nAutoBreakFlag | nManualBreakFlag)))) continue;
        rDev_.SetPen(PenFor(nNextFlags));
        const int32_t nLineX = x - nPX;
        bool bSegments = false;
        if (c != 255) {
            // Reasons to draw in pieces: some rows are not painted, the column to the right is
            // hidden so that the next visible one must be found, or a painted row has a merged
            // area crossing the line. After column 255 nothing can cross.
            bSegments = bChangedOnly_ || (nNextFlags & nHiddenFlag);
            for (size_t i = 1; !bSegments && i + 1 < nCount; ++i)
                if (IsPainted(i) && Entry(i, uint16_t(c + 1)).bHorOverlapped) bSegments = true;
        }
        if (!bSegments) {
            rDev_.DrawLine(Point(nLineX, nY_), Point(nLineX, nY_ + nTotalHeight_ - nPY));
            continue;
        }
        // The next visible column decides whether the cell right of the line
        // belongs to the same merged area.
        uint32_t nNext = c + 1;
        while (nNext <= 255 && (rDoc_.GetColFlags(uint16_t(nNext), nTab_) & nHiddenFlag)) ++nNext;
        int32_t y = nY_;
        for (size_t i = 1; i + 1 < nCount; ++i) {
            const TxRowInfo& rRow = rInfo_.aRows[i];
            bool bSame = false;
            if (nNext <= 255) {
                // The record has entries up to the last column + 1. A visible column farther off,
                // behind hidden ones, has to be asked from the document.
                bSame = nNext <= size_t(rInfo_.nLastCol) + 1 ? Entry(i, uint16_t(nNext)).bHorOverlapped
                                                             : rDoc_.IsHorOverlapped(uint16_t(nNext), rRow.nRow, nTab_);
                // With hidden columns between, the first of them must be overlapped too. If column
                // 3 is hidden and an area covers 3 and 4, column 4 is overlapped but 3 is the
                // origin, so the line after column 2 is the area's left edge and is drawn.
                if (bSame && nNext != c + 1) bSame = rDoc_.IsHorOverlapped(uint16_t(c + 1), rRow.nRow, nTab_);
            }
            if (rRow.bPaint && !bSame && rRow.nHeight)
                rDev_.DrawLine(Point(nLineX, y), Point(nLineX, y + rRow.nHeight - nPY));
            y += rRow.nHeight;
        }
    }

    // Horizontal lines.
    int32_t y = nY_;
    for (size_t i = 1; i + 1 < nCount; ++i) {
        const TxRowInfo& rRow = rInfo_.aRows[i];
        y += rRow.nHeight;
        // Comes after y has moved on, so that a skipped row still takes its space.
        if (!rRow.bPaint || rRow.nHeight == 0) continue;
        const uint16_t nNextRow = rRow.nRow + 1;
        // Row 8191 is the last of the table and has no next row whose flags could be asked.
        const uint8_t nNextFlags = rRow.nRow < 8191 ? rDoc_.GetRowFlags(nNextRow, nTab_) : 0;
        if (bPrinting_ && (rRow.nRow >= 8191 || (nNextFlags & (nAutoBreakFlag | nManualBreakFlag)))) continue;
        rDev_.SetPen(PenFor(nNextFlags));
        const int32_t nLineY = y - nPY;
        const TxRowInfo& rNext = rInfo_.aRows[i + 1];
        // The next record may be farther down when rows between are hidden. The merge state of the
        // row directly below is then not in the table, and the line is drawn in pieces to check it
        // cell by cell.
        bool bSegments = rNext.nRow != nNextRow;
        for (uint32_t c = nX1_; !bSegments && c <= nX2_; ++c)
            if (Entry(i + 1, uint16_t(c)).bVerOverlapped) bSegments = true;
        if (!bSegments) {
            rDev_.DrawLine(Point(nX_, nLineY), Point(nX_ + nTotalWidth_ - nPX, nLineY));
            continue;
        }
        int32_t x2 = nX_;
        for (uint32_t c = nX1_; c <= nX2_; ++c) {
            const uint16_t nWidth = Entry(0, uint16_t(c)).nWidth;
            bool bSame = Entry(i + 1, uint16_t(c)).bVerOverlapped;
            // The same test as for hidden columns: the next visible row being overlapped is not
            // enough, the row directly below must be overlapped as well, or a new area starts
            // between them. The bound keeps the frame row 8192 out of it.
            if (bSame && rNext.nRow != nNextRow && rNext.nRow <= 8191)
                bSame = rDoc_.IsVerOverlapped(uint16_t(c), nNextRow, nTab_);
            if (nWidth && !bSame) rDev_.DrawLine(Point(x2, nLineY), Point(x2 + nWidth - nPX, nLineY));
            x2 += nWidth;
        }
    }
}

// Paints the settled borders as filled rectangles, first the horizontal and then the vertical
// ones. It reads the winning edges only, pRightEdge and pBottomEdge, and looks at the entries
// around them for the joints at the corners.
void TxOutputPainter::DrawFrame() {
    const size_t nCount = rInfo_.aRows.size();
    if (nCount < 3) return;
    // The rectangles are fills without an outline; a pen would add its own width to a line that
    // may be one unit thick.
    rDev_.SetPen(aEmptyPen_);
    bool bHaveColor = false;
    Color aColor;
    bool bPending = false;
    Rectangle aPending;
    // Draws the waiting rectangle with the brush now set on the device, which is why it has to be
    // called before the brush changes.
    auto Flush = [&]() {
        if (bPending) rDev_.DrawRect(aPending);
        bPending = false;
    };
    // Pieces that continue each other are joined into one rectangle.
    auto Piece = [&](const Rectangle& r, const Color& rColor, bool bHorizontal) {
        // JoinOffsets can shorten a piece until nothing is left, for instance in a very narrow
        // cell between double lines.
        if (r.Right() < r.Left() || r.Bottom() < r.Top()) return;
        // The order matters: the waiting rectangle still belongs to the old colour and must be out
        // before the new brush is set.
        if (!bHaveColor || rColor != aColor) {
            Flush();
            rDev_.SetFillInBrush(Brush(rColor));
            aColor = rColor;
            bHaveColor = true;
        }
        if (bPending) {
            // Two pieces join when they lie in the same band and the new one starts within the
            // waiting one or directly after it. A waiting piece 0 .. 49 takes one starting at 49
            // or 50, but not one at 51.
            const bool bJoin = bHorizontal ? (aPending.Top() == r.Top() && aPending.Bottom() == r.Bottom() &&
                                              r.Left() <= aPending.Right() + 1 && r.Left() >= aPending.Left())
                                           : (aPending.Left() == r.Left() && aPending.Right() == r.Right() &&
                                              r.Top() <= aPending.Bottom() + 1 && r.Top() >= aPending.Top());
            if (bJoin) {
                // The larger end is kept, because the waiting piece may have been lengthened past
                // the end of the new one.
                aPending = Rectangle(aPending.Left(), aPending.Top(), std::max(aPending.Right(), r.Right()),
                                     std::max(aPending.Bottom(), r.Bottom()));
                return;
            }
            Flush();
        }
        aPending = r;
        bPending = true;
    };

    // Horizontal lines: the bottom edges of record 0 (the top of the picture)
    // to the last painted record.
    int32_t nEdge = nY_ - 1;
    for (size_t i = 0; i + 1 < nCount; ++i) {
        // nEdge is the last unit of record i, its grid line. For record 0 it is the unit above the
        // picture, so the top border is painted there.
        if (i > 0) nEdge += rInfo_.aRows[i].nHeight;
        if (i > 0 && !rInfo_.aRows[i].bPaint) continue;
        int32_t x = nX_;
        for (uint32_t c = rInfo_.nFirstCol; c <= rInfo_.nLastCol; ++c) {
            const TxCellInfo& rE = Entry(i, uint16_t(c));
            const uint16_t nWidth = Entry(0, uint16_t(c)).nWidth;
            if (rE.pBottomEdge && nWidth) {
                // A horizontal line is thick in the direction of the rows, hence the row factor
                // here, while the lines crossing it are measured with the column factor.
                const LineParts a = Scale(*rE.pBottomEdge, rInfo_.fRowFactor);
                // Centres the line on nEdge. A total of 3 on edge 99 covers 98 .. 100; an even
                // total of 4 covers 98 .. 101, the spare unit lying below.
                const int32_t nTop = nEdge - (a.Total() - 1) / 2;
                const Color& rCol = rE.pBottomEdge->GetColor();
                const auto& rHere = rInfo_.aRows[i].aCells;
                const auto& rBelow = rInfo_.aRows[i + 1].aCells;
                const size_t e = size_t(c) + 1;
                int32_t nStart, nEnd;
                // The lines crossing the start are the right edges of the left neighbours, in this
                // record and the one below; at the end they are the right edges of the cell itself
                // and of the one below it. The bottom edges to the left and right tell whether the
                // line goes on. The extra entries at both sides make e - 1 and e + 1 valid at the
                // picture's border.
                JoinOffsets(rHere[e - 1].pRightEdge, rBelow[e - 1].pRightEdge, rHere[e].pRightEdge,
                            rBelow[e].pRightEdge, rHere[e - 1].pBottomEdge, rHere[e + 1].pBottomEdge, rInfo_.fColFactor,
                            nStart, nEnd);
                Piece(Rectangle(x - 1 + nStart, nTop, x + nWidth - 1 + nEnd, nTop + a.nOuter - 1), rCol, true);
                // The inner line lies below the outer one with the distance left unpainted. Parts
                // 2, 1 and 2 on edge 99 start at 97: outer 97 .. 98, gap 99, inner 100 .. 101.
                if (a.nInner) {
                    const int32_t nIn = nTop + a.nOuter + a.nDist;
                    Flush();
                    Piece(Rectangle(x - 1 + nStart, nIn, x + nWidth - 1 + nEnd, nIn + a.nInner - 1), rCol, true);
                }
            }
            x += nWidth;
        }
        // Pieces join within one record only.
        Flush();
    }

    // Vertical lines: the right edges of the column left of the picture (its
    // left edge) and of every painted column.
    for (int32_t c = int32_t(rInfo_.nFirstCol) - 1; c <= int32_t(rInfo_.nLastCol); ++c) {
        const int32_t x =
            c < int32_t(rInfo_.nFirstCol) ? nX_ - 1 : ColX(uint16_t(c)) + Entry(0, uint16_t(c)).nWidth - 1;
        if (c >= 0 && Entry(0, uint16_t(c)).nWidth == 0) continue;
        int32_t y = nY_;
        for (size_t i = 1; i + 1 < nCount; ++i) {
            const TxRowInfo& rRow = rInfo_.aRows[i];
            // The entries are indexed directly because c can be -1 when the picture starts at
            // column 0; entry 0 then supplies the left border.
            const TxCellInfo& rE = rRow.aCells[size_t(c + 1)];
            if (rRow.bPaint && rE.pRightEdge && rRow.nHeight) {
                const LineParts a = Scale(*rE.pRightEdge, rInfo_.fColFactor);
                const int32_t nLeft = x - (a.Total() - 1) / 2;
                const Color& rCol = rE.pRightEdge->GetColor();
                const size_t e = size_t(c + 1);
                const auto& rAbove = rInfo_.aRows[i - 1].aCells;
                const auto& rHere = rRow.aCells;
                const auto& rBelow = rInfo_.aRows[i + 1].aCells;
                int32_t nStart, nEnd;
                // The same joint turned by a quarter: bottom edges of the record above and of this
                // one cross the line, on both sides of it, and the right edges above and below
                // continue it. Thickness across is now measured with the row factor.
                JoinOffsets(rAbove[e].pBottomEdge, rAbove[e + 1].pBottomEdge, rHere[e].pBottomEdge,
                            rHere[e + 1].pBottomEdge, rAbove[e].pRightEdge, rBelow[e].pRightEdge, rInfo_.fRowFactor,
                            nStart, nEnd);
                Piece(Rectangle(nLeft, y - 1 + nStart, nLeft + a.nOuter - 1, y + rRow.nHeight - 1 + nEnd), rCol, false);
                if (a.nInner) {
                    const int32_t nIn = nLeft + a.nOuter + a.nDist;
                    Flush();
                    Piece(Rectangle(nIn, y - 1 + nStart, nIn + a.nInner - 1, y + rRow.nHeight - 1 + nEnd), rCol, false);
                }
            }
            y += rRow.nHeight;
        }
        Flush();
    }
    Flush();
}

// Has to run before DrawEdit: DrawText does not paint rich or wrapping texts but sets bRichPaint
// on their entries, and DrawEdit goes by those flags. Hidden columns are skipped, so their cells
// neither paint nor run into others.
void TxOutputPainter::DrawStrings() {
    const size_t nCount = rInfo_.aRows.size();
    int32_t y = nY_;
    for (size_t i = 1; i + 1 < nCount; ++i) {
        TxRowInfo& rRow = rInfo_.aRows[i];
        if (rRow.bPaint && rRow.nHeight) {
            int32_t x = nX_;
            for (uint32_t c = rInfo_.nFirstCol; c <= rInfo_.nLastCol; ++c) {
                const uint16_t nWidth = Entry(0, uint16_t(c)).nWidth;
                if (nWidth) DrawText(i, uint16_t(c), x, y);
                x += nWidth;
            }
        }
        y += rRow.nHeight;
    }
}

// Paints the text belonging to the entry at (nX, nY). It first settles whose text that is: the
// cell's own, that of a merged area starting outside the picture, or one running in from the left.
// Then it sets the font, makes the string, fits it into the width and draws it, clipped where
// needed. Texts for DrawEdit are flagged and left.
void TxOutputPainter::DrawText(size_t i, uint16_t nCol, int32_t nX, int32_t nY) {
    TxRowInfo& rRow = rInfo_.aRows[i];
    TxCellInfo& rE = Entry(i, nCol);
    const uint16_t nRow = rRow.nRow;
    if (bEditCell_ && nCol == nEditCol_ && nRow == nEditRow_) return;

    TxCell* pCell = rE.pCell;
    const TxCellPattern* pPat = rE.pPattern;
    uint16_t nCellCol = nCol, nCellRow = nRow;
    int32_t nCellX = nX, nCellY = nY;
    int32_t nWidth = rE.nWidth;
    int32_t nHeight = rRow.nHeight;
    bool bMergeArea = rE.bMerged;
    bool bFromLeft = false;

    if (rE.bHorOverlapped || rE.bVerOverlapped) {
        // Only the first visible piece of a merged area whose origin lies
        // outside the picture paints the area's text.
        uint16_t oc = nCol, orow = nRow;
        TxFindMergeOrigin(rDoc_, nTab_, oc, orow);
        // An origin inside the picture paints itself, so its pieces return. For an origin at
        // column 1, row 1 and a picture starting at column 3, row 5, only the piece in column 3 of
        // the first record goes on. If the origin is only above, the piece must lie in the
        // origin's own column.
        const bool bOriginLeft = oc < rInfo_.nFirstCol;
        const bool bOriginAbove = orow < rInfo_.aRows[1].nRow;
        if (!bOriginLeft && !bOriginAbove) return;
        if (bOriginLeft ? nCol != rInfo_.nFirstCol : nCol != oc) return;
        if (bOriginAbove ? i != 1 : nRow != orow) return;
        nCellCol = oc;
        nCellRow = orow;
        nCellX = ColX(oc);
        // The rows above the picture have no records, so their heights come from the document,
        // scaled one by one.
        for (uint16_t r = orow; r < nRow; ++r) nCellY -= int32_t(rDoc_.GetRowHeight(r, nTab_) * rInfo_.fRowFactor);
        pCell = rDoc_.GetCell(oc, orow, nTab_);
        pPat = rDoc_.GetPattern(oc, orow, nTab_);
        // The flag goes to this entry if the origin is in the same row. If it lies above, the flag
        // goes to record 0, which DrawEdit walks separately to find the area's true top.
        if (pCell && pCell->GetCellType() == CELLTYPE_EDIT) {
            (orow == nRow ? rE : Entry(0, nCol)).bRichPaint = true;
            return;
        }
        bMergeArea = true;
    } else if (!pCell && nCol == rInfo_.nFirstCol && nCol > 0) {
        // A text left of the picture may run into it.
        int32_t c = int32_t(nCol) - 1;
        // Walks left to the nearest cell with content. With nX = 100, an empty column of 40 and
        // then a text column of 30, nLeftX ends at 30, the left edge of the text's cell.
        int32_t nLeftX = nX;
        while (c >= 0 && !Entry(i, uint16_t(c)).pCell) nLeftX -= Entry(0, uint16_t(c--)).nWidth;
        if (c < 0) return;
        TxCellInfo& rLeft = Entry(i, uint16_t(c));
        nLeftX -= Entry(0, uint16_t(c)).nWidth;
        const TxCellPattern* pLeftPat = rDoc_.GetPattern(uint16_t(c), nRow, nTab_);
        if (rLeft.pCell->GetCellType() == CELLTYPE_EDIT) {
            if (!rDoc_.HasAttrib(uint16_t(c), nRow, nTab_, nCol, nRow, nTab_, 6)) rLeft.bRichPaint = true;
            return;
        }
        // Numbers never run into a neighbour, as they turn into ### when too wide; rotated and
        // wrapping texts stay in their own cell.
        if (rLeft.pCell->GetCellType() != CELLTYPE_STRING || !pLeftPat) return;
        if (ItemValue16(*pLeftPat, ATTR_ORIENTATION) != 0 ||
            static_cast<const PlxBoolItem&>(pLeftPat->GetItem(ATTR_LINEBREAK)).GetValue())
            return;
        if (rDoc_.HasAttrib(uint16_t(c), nRow, nTab_, nCol, nRow, nTab_, 6)) return;
        pCell = rLeft.pCell;
        pPat = pLeftPat;
        nCellCol = uint16_t(c);
        nCellX = nLeftX;
        // The width spans from the text's own cell to the right edge of this one. The clip further
        // down keeps only the part inside the picture.
        nWidth = nX - nLeftX + rE.nWidth;
        bFromLeft = true;
    }
    if (!pCell) return;
    if (pCell->GetCellType() == CELLTYPE_EDIT) {
        rE.bRichPaint = true;
        return;
    }
    if (!pPat) pPat = rDoc_.GetDefPattern();
    if (!pPat) return;
    if (bMergeArea) {
        // The full size of the area comes from the document, since it may reach beyond the
        // records. Columns are truncated one at a time: two columns of 1290 twips at a factor of
        // 0.05 give 64 + 64 = 128, not 129.
        uint16_t ec, er;
        TxGetMergeEnd(rDoc_, nTab_, nCellCol, nCellRow, ec, er);
        nWidth = 0;
        nHeight = 0;
        for (uint32_t c = nCellCol; c <= ec; ++c)
            nWidth += int32_t(rDoc_.GetColWidth(uint16_t(c), nTab_) * rInfo_.fColFactor);
        for (uint32_t r = nCellRow; r <= er; ++r)
            nHeight += int32_t(rDoc_.GetRowHeight(uint16_t(r), nTab_) * rInfo_.fRowFactor);
    }

    // The font is made again only when the pattern changes from one cell to
    // the next, and set on the device only when it differs.
    if (pPat != pLastPattern_) {
        aLastFont_ = TxGetPatternFont(*pPat, &rDev_, nZoom_);
        pLastPattern_ = pPat;
    }
    // Orientation and colour are set on a copy, so that the font kept for the pattern is not
    // changed by one cell's value.
    Font aFont = aLastFont_;
    const uint16_t nOrient = ItemValue16(*pPat, ATTR_ORIENTATION);
    aFont.SetOrientation(nOrient == 1 ? 2700 : nOrient == 2 ? 900 : 0);
    const uint16_t nKind = pCell->GetCellType();
    bool bNumber = nKind == CELLTYPE_VALUE;
    if (nKind == CELLTYPE_FORMULA) bNumber = static_cast<TxFormulaCell*>(pCell)->IsValue();
    if (bSyntax_)
        aFont.SetColor(Color(nKind == CELLTYPE_VALUE ? COL_BLUE : nKind == CELLTYPE_FORMULA ? COL_GREEN : COL_BLACK));
    const uint32_t nKey = static_cast<const PlxUInt32Item&>(pPat->GetItem(ATTR_VALUE_FORMAT)).GetValue();
    String aText;
    FormatColor eColor = FORMATCOLOR_NONE;
    GetCellOutputString(pCell, nKey, aText, eColor, rDoc_.GetFormatter());
    // A formula shown as its source counts as text from here on: it stands at the left and may run
    // into empty neighbours rather than become ###. Its zero result is not hidden either.
    if (bFormulas_ && nKind == CELLTYPE_FORMULA) {
        static_cast<TxFormulaCell*>(pCell)->GetFormula(aText);
        bNumber = false;
    } else if (bHideZero_ && bNumber) {
        const double f = nKind == CELLTYPE_VALUE ? static_cast<TxValueCell*>(pCell)->GetValue()
                                                 : static_cast<TxFormulaCell*>(pCell)->GetValue();
        if (f == 0.0) aText = String();
    }
    // In the syntax view the colour tells the kind of cell, so a colour from the number format
    // must not replace it.
    if (eColor != FORMATCOLOR_NONE && !bSyntax_) aFont.SetColor(Color(GetFormatColorRgb(eColor)));
    aFont.SetTransparent(true);
    if (!(aFont == rDev_.GetFont())) rDev_.SetFont(aFont);

    const auto& rMargin = static_cast<const TxMarginItem&>(pPat->GetItem(ATTR_MARGIN));
    const int32_t nLeftM = int32_t(rMargin.GetLeftMargin() * rInfo_.fColFactor);
    const int32_t nRightM = int32_t(rMargin.GetRightMargin() * rInfo_.fColFactor);
    const int32_t nTopM = int32_t(rMargin.GetTopMargin() * rInfo_.fRowFactor);
    const int32_t nBottomM = int32_t(rMargin.GetBottomMargin() * rInfo_.fRowFactor);

    int32_t nTextW = rDev_.GetTextWidth(aText);
    int32_t nTextH = rDev_.GetTextHeight();
    // For turned text the measured length takes up height and the line height takes up width. From
    // here nTextW and nTextH mean the space used in the cell.
    if (nOrient != 0) std::swap(nTextW, nTextH);

    uint16_t nHor = ItemValue16(*pPat, ATTR_HOR_JUSTIFY);
    // From here 1 is left, 2 centred and 3 right. Without an explicit setting numbers go right,
    // texts left and other kinds to the centre.
    if (nHor == HOR_JUSTIFY_STANDARD)
        nHor = nKind == CELLTYPE_VALUE     ? 3
               : nKind == CELLTYPE_STRING  ? 1
               : nKind == CELLTYPE_FORMULA ? (bNumber ? 3 : 1)
                                           : 2;
    // Block and repeat are painted as left-aligned here. A text from the left must start at its
    // own cell's edge, or the visible part would not fit the part outside the picture.
    if (nHor == HOR_JUSTIFY_BLOCK || nHor == HOR_JUSTIFY_REPEAT || bFromLeft) nHor = 1;
    // On screen both margins count; on paper only the one on the aligned side, and none for
    // centred text. A text of 80 with margins of 5 needs 90 on screen, but 85 left-aligned and 80
    // centred on paper.
    int32_t nNeeded = nTextW;
    if (!bPrinting_)
        nNeeded += nLeftM + nRightM;
    else if (nHor == 1)
        nNeeded += nLeftM;
    else if (nHor == 3)
        nNeeded += nRightM;
    else if (nHor != 2)
        nNeeded += nLeftM + nRightM;

    // A text fits if the cell is at least one unit wider than needed: 80 needed in a width of 80
    // already wraps. Wrapping is left to DrawEdit; a text that fits on one line is painted here.
    if (static_cast<const PlxBoolItem&>(pPat->GetItem(ATTR_LINEBREAK)).GetValue() && nWidth < nNeeded + 1) {
        rE.bRichPaint = true;
        return;
    }
    bool bClip = bMergeArea || bFromLeft;
    const bool bString = nKind == CELLTYPE_STRING || (nKind == CELLTYPE_FORMULA && !bNumber);
    if (nWidth < nNeeded + 1) {
        if (bString && nOrient == 0 && !bMergeArea) {
            // Run into empty neighbours to the right; the grid lines the text
            // passes over are covered with the background of the cell
            // beyond each, so that the text reads as one.
            const int32_t nPX = OnePixelX();
            const int32_t nPY = OnePixelY();
            // Takes over columns until the text fits or something stands in the way. A text
            // needing 100 in a cell of 60, followed by empty columns of 30, takes two of them: 90
            // is still short, 120 is enough.
            for (uint32_t c = nCol + 1u; nWidth < nNeeded + 1 && c <= rInfo_.nLastCol; ++c) {
                TxCellInfo& rNext = Entry(i, uint16_t(c));
                // Merged areas stop the text even when they are empty, and so does the cell being
                // edited.
                if (!rNext.bEmpty || rNext.bHorOverlapped || rNext.bVerOverlapped || rNext.bMerged) break;
                if (bEditCell_ && c == nEditCol_ && nRow == nEditRow_) break;
                const uint16_t nNextWidth = Entry(0, uint16_t(c)).nWidth;
                if (nNextWidth) {
                    // nWidth still ends at the previous cell here, so this is that cell's grid
                    // line. It has to be computed before the new width is added.
                    const int32_t nLineX = nCellX + nWidth - nPX;
                    const BrushItem* pBack = bSyntax_ ? nullptr : rNext.pBackground;
                    const bool bOwn = pBack && pBack->GetStyle() != BRUSH_NULL;
                    FillRect(Rectangle(nLineX, nCellY, nLineX + nPX - 1, nCellY + nHeight - 1 - nPY),
                             bOwn ? pBack->GetColor() : Color(COL_WINDOW));
                }
                nWidth += nNextWidth;
                rNext.bOverflow = true;
            }
            // Space was gained on the right only, so the text starts at the left whatever
            // alignment was set. If the neighbours were not enough, it is cut at the last one
            // reached.
            nHor = 1;
            if (nWidth < nNeeded + 1) bClip = true;
        } else if (!bString && nKind != CELLTYPE_NOTE) {
            // A number cut off would read as a different number, so it is replaced as a whole. The
            // new width is measured because the alignment below depends on it.
            aText = String("###");
            nTextW = rDev_.GetTextWidth(aText);
            if (nWidth < nTextW + nLeftM + nRightM + 1) bClip = true;
        } else {
            bClip = true;
        }
    }
    int32_t x = nCellX + nLeftM;
    // Centres within the margins. For a width of 100, a left margin of 10, no right margin and a
    // text of 40 the offset is (100 + 10 - 40) / 2 = 35, with 25 free on both sides.
    if (nHor == 2)
        x = nCellX + (nWidth + nLeftM - nRightM - nTextW) / 2;
    else if (nHor == 3)
        x = nCellX + nWidth - nRightM - nTextW;
    const uint16_t nVer = ItemValue16(*pPat, ATTR_VER_JUSTIFY);
    // The bottom is the default, used when neither top nor centre is set.
    int32_t y = nCellY + nHeight - nBottomM - nTextH;
    if (nVer == VER_JUSTIFY_TOP)
        y = nCellY + nTopM;
    else if (nVer == VER_JUSTIFY_CENTER)
        y = nCellY + nTopM + (nHeight - nBottomM - nTopM - nTextH) / 2;
    if (nTopM + nTextH > nHeight) bClip = true;
    // Turned text is drawn from a different corner: text running down starts at the top right of
    // its space, text running up at the bottom left. nTextW and nTextH are already swapped.
    if (nOrient == 1)
        x += nTextW;
    else if (nOrient == 2)
        y += nTextH;

    if (bClip && !bMetafile_) {
        // The clip is the cell with its overflow, in the picture only, and
        // within the clip the caller set.
        Rectangle aClip(std::max(nCellX, nX_), std::max(nCellY, nY_), nCellX + nWidth - 1, nCellY + nHeight - 1);
        // The caller's clip is saved here and put back after drawing; without that the next cells
        // would be cut to this one. It is read in pixels and turned into logic units, as
        // SetClipRect is given logic units.
        const bool bOuter = rDev_.IsClipped();
        const Rectangle aOuter = bOuter ? rDev_.PixelToLogicRect(rDev_.GetClipRectPixel()) : Rectangle();
        if (bOuter)
            aClip = Rectangle(std::max(aClip.Left(), aOuter.Left()), std::max(aClip.Top(), aOuter.Top()),
                              std::min(aClip.Right(), aOuter.Right()), std::min(aClip.Bottom(), aOuter.Bottom()));
        // An empty intersection means that no part of the text is visible, so nothing is drawn.
        if (aClip.Right() >= aClip.Left() && aClip.Bottom() >= aClip.Top()) {
            rDev_.SetClipRect(aClip);
            rDev_.DrawText(Point(x, y), aText);
        }
        if (bOuter)
            rDev_.SetClipRect(aOuter);
        else
            rDev_.ResetClipRect();
    } else {
        rDev_.DrawText(Point(x, y), aText);
    }
}

// Paints what DrawText flagged with bRichPaint, in two walks: first record 0, for merged areas
// starting above the picture, then the rows themselves. Both hand the origin cell and the position
// of its area to PaintCell, which lays out and draws it.
void TxOutputPainter::DrawEdit() {
    // Rich texts and texts that wrap, laid out and painted by one text
    // engine for the whole paint: its units are hundredths of a millimetre at
    // the painter's zoom, measured on the painter's device.
    const size_t nCount = rInfo_.aRows.size();
    if (nCount < 3) return;
    std::unique_ptr<EditEngine> pEngine;
    std::unique_ptr<PlxItemSet> pDefaults;
    // The pattern last given to the engine. Its defaults are set again only when the next cell has
    // a different one.
    const TxCellPattern* pLastPat = nullptr;
    MapMode aEngineMode(MAP_100TH_MM);
    const uint16_t nZoom = nZoom_ ? nZoom_ : 100;
    aEngineMode.SetScaleX(Fraction(nZoom, 100));
    aEngineMode.SetScaleY(Fraction(nZoom, 100));
    // Device units to the engine's and back, through the device's pixels.
    auto ToEngine = [&](int32_t n) {
        // The detour through pixels rounds to whole device pixels, so that the engine breaks lines
        // at widths the device can really show.
        const int32_t nPixel = rDev_.LogicToPixelSize(Size(n, n)).width;
        return rDev_.PixelToLogicSizeIn(Size(nPixel, nPixel), aEngineMode).width;
    };
    auto ToDevice = [&](int32_t n) {
        const int32_t nPixel = rDev_.LogicToPixelSizeIn(Size(n, n), aEngineMode).width;
        return rDev_.PixelToLogicSize(Size(nPixel, nPixel)).width;
    };

    // One cell (the origin of a merged area) whose area starts at (nX, nY).
    auto PaintCell = [&](size_t i, uint16_t nCol, uint16_t nCellCol, uint16_t nCellRow, int32_t nX, int32_t nY) {
        TxCell* pCell = rDoc_.GetCell(nCellCol, nCellRow, nTab_);
        if (!pCell) return;
        const TxCellPattern* pPat = rDoc_.GetPattern(nCellCol, nCellRow, nTab_);
        if (!pPat) pPat = rDoc_.GetDefPattern();
        if (!pPat) return;
        int32_t nWidth = 0, nHeight = 0;
        // TxGetMergeEnd gives the area's last cell; if that is the cell itself, it is not merged
        // and the record's own width and height are used instead of the sums from the document.
        uint16_t ec = nCellCol, er = nCellRow;
        TxGetMergeEnd(rDoc_, nTab_, nCellCol, nCellRow, ec, er);
        const bool bMerged = ec != nCellCol || er != nCellRow;
        for (uint32_t c = nCellCol; c <= ec; ++c)
            nWidth += int32_t(rDoc_.GetColWidth(uint16_t(c), nTab_) * rInfo_.fColFactor);
        for (uint32_t r = nCellRow; r <= er; ++r)
            nHeight += int32_t(rDoc_.GetRowHeight(uint16_t(r), nTab_) * rInfo_.fRowFactor);
        if (!bMerged) {
            nWidth = Entry(0, nCol).nWidth;
            nHeight = rInfo_.aRows[i].nHeight;
        }
        const bool bWrap = static_cast<const PlxBoolItem&>(pPat->GetItem(ATTR_LINEBREAK)).GetValue();
        uint16_t nOrient = ItemValue16(*pPat, ATTR_ORIENTATION);
        if (nOrient == 3) nOrient = 0;
        const uint16_t nHor = ItemValue16(*pPat, ATTR_HOR_JUSTIFY);
        const uint16_t nVer = ItemValue16(*pPat, ATTR_VER_JUSTIFY);

        // The engine is made at the first cell that needs it, so a picture without rich or
        // wrapping text does not pay for it. The set cloned here is filled again for each new
        // pattern.
        if (!pEngine) {
            pEngine = std::make_unique<EditEngine>();
            pEngine->SetRefDevice(&rDev_);
            pEngine->SetRefMapMode(aEngineMode);
            pDefaults.reset(pEngine->GetEmptyItemSet().Clone(false));
        }
        if (pPat != pLastPat) {
            // The adjustment is put after the pattern's attributes, so that it holds against
            // anything the pattern wrote for the same item, and before SetDefaults hands the set
            // over.
            pPat->FillEditSet(*pDefaults);
            uint16_t nAdjust = EE_ADJUST_LEFT;
            // In turned text the lines run along the cell's height, so the vertical justification
            // becomes the paragraph's. Text running down begins at the top, so top means left;
            // text running up ends there, so top means right. Text that does not wrap stays left
            // here and is placed by x and y below.
            if (bWrap && nOrient)
                nAdjust = nVer == VER_JUSTIFY_CENTER ? EE_ADJUST_CENTER
                          : nVer == VER_JUSTIFY_TOP  ? (nOrient == 1 ? EE_ADJUST_LEFT : EE_ADJUST_RIGHT)
                                                     : (nOrient == 1 ? EE_ADJUST_RIGHT : EE_ADJUST_LEFT);
            else if (bWrap)
                nAdjust = nHor == HOR_JUSTIFY_CENTER ? EE_ADJUST_CENTER
                          : nHor == HOR_JUSTIFY_RIGHT ? EE_ADJUST_RIGHT
                          : nHor == HOR_JUSTIFY_BLOCK ? EE_ADJUST_BLOCK
                                                      : EE_ADJUST_LEFT;
            pDefaults->Put(EditAdjustItem(EE_PARA_JUST, nAdjust));
            pEngine->SetDefaults(*pDefaults);
            pLastPat = pPat;
        }
        const auto& rMargin = static_cast<const TxMarginItem&>(pPat->GetItem(ATTR_MARGIN));
        const int32_t nLeftM = int32_t(rMargin.GetLeftMargin() * rInfo_.fColFactor);
        const int32_t nRightM = int32_t(rMargin.GetRightMargin() * rInfo_.fColFactor);
        const int32_t nTopM = int32_t(rMargin.GetTopMargin() * rInfo_.fRowFactor);
        const int32_t nBottomM = int32_t(rMargin.GetBottomMargin() * rInfo_.fRowFactor);
        int32_t nAreaW = nWidth - nLeftM - nRightM;
        int32_t nAreaH = nHeight - nTopM - nBottomM;
        // Lines of turned text are as long as the cell is high. A wrapping text gets this as its
        // paper width, at least 1 even if the margins use up the cell; for others the paper is so
        // wide that they stay on one line.
        const int32_t nPaper = nOrient ? nAreaH : nAreaW;
        pEngine->SetPaperSize(bWrap ? Size(ToEngine(std::max<int32_t>(nPaper, 1)), 1000000) : Size(1000000, 1000000));

        const EditTextObject* pData =
            pCell->GetCellType() == CELLTYPE_EDIT ? static_cast<const TxEditCell*>(pCell)->GetData() : nullptr;
        // Plain cells, flagged because their text wraps, have no text object, and neither may a
        // rich cell; their output string is laid out instead.
        if (pData) {
            pEngine->SetText(*pData);
        } else {
            String aText;
            FormatColor eColor = FORMATCOLOR_NONE;
            const uint32_t nKey = static_cast<const PlxUInt32Item&>(pPat->GetItem(ATTR_VALUE_FORMAT)).GetValue();
            GetCellOutputString(pCell, nKey, aText, eColor, rDoc_.GetFormatter());
            pEngine->SetText(aText);
        }
        // A wrapping text is taken as wide as its paper, since the engine has aligned it there.
        // The engine's sizes are unsigned and are capped before the cast, as a larger value would
        // turn negative.
        int32_t nTextW = bWrap ? nPaper : ToDevice(int32_t(std::min<uint32_t>(pEngine->CalcTextWidth(), INT32_MAX)));
        int32_t nTextH = ToDevice(int32_t(std::min<uint32_t>(pEngine->GetTextHeight(), INT32_MAX)));
        if (nOrient) std::swap(nTextW, nTextH);

        // A text that does not wrap runs on over empty cells to the right.
        if (!bWrap && !bMerged && !nOrient && nTextW > nAreaW) {
            // Both widths grow: nAreaW for the alignment and the test against the text, nWidth for
            // the clip. The same obstacles stop the text as in DrawText.
            for (uint32_t c = nCol + 1u; nTextW > nAreaW && c <= rInfo_.nLastCol; ++c) {
                const TxCellInfo& rNext = Entry(i, uint16_t(c));
                if (!rNext.bEmpty || rNext.bHorOverlapped || rNext.bVerOverlapped || rNext.bMerged) break;
                if (bEditCell_ && c == nEditCol_ && rInfo_.aRows[i].nRow == nEditRow_) break;
                nWidth += Entry(0, uint16_t(c)).nWidth;
                nAreaW += Entry(0, uint16_t(c)).nWidth;
            }
        }
        int32_t x = nX + nLeftM, y = nY + nTopM;
        // Wrapped upright text was already aligned by the engine within its paper, and moving x as
        // well would align it twice.
        if (!bWrap || nOrient) {
            if (nHor == HOR_JUSTIFY_RIGHT)
                x += nAreaW - nTextW;
            else if (nHor == HOR_JUSTIFY_CENTER)
                x += (nAreaW - nTextW) / 2;
        }
        // Text higher than its cell shows its first lines.
        if (!(bWrap && nOrient) && nTextH <= nAreaH) {
            // The standard setting means bottom here, as in DrawText. Turned wrapped text is left
            // out, its vertical place being given by the paragraph adjustment.
            if (nVer == VER_JUSTIFY_STANDARD || nVer == VER_JUSTIFY_BOTTOM)
                y += nAreaH - nTextH;
            else if (nVer == VER_JUSTIFY_CENTER)
                y += (nAreaH - nTextH) / 2;
        }
        int16_t nAngle = 0;
        // The drawing point moves to the corner where the turned text starts. After the swap
        // nTextW is the height of the lines taken together.
        if (nOrient == 1) {
            nAngle = 2700;
            x += nTextW;
        } else if (nOrient == 2) {
            nAngle = 900;
            y += nTextH;
        }
        const bool bClip = !bMetafile_ && (nTextW > nAreaW || nTextH > nAreaH || nX < nX_);
        const bool bOuter = rDev_.IsClipped();
        const Rectangle aOuter = bOuter ? rDev_.PixelToLogicRect(rDev_.GetClipRectPixel()) : Rectangle();
        if (bClip) {
            Rectangle aClip(std::max(nX, nX_), std::max(nY, nY_), nX + nWidth - 1, nY + nHeight - 1);
            if (bOuter)
                aClip = Rectangle(std::max(aClip.Left(), aOuter.Left()), std::max(aClip.Top(), aOuter.Top()),
                                  std::min(aClip.Right(), aOuter.Right()), std::min(aClip.Bottom(), aOuter.Bottom()));
            // Leaves before the clip is set, so there is nothing to put back.
            if (aClip.Right() < aClip.Left() || aClip.Bottom() < aClip.Top()) return;
            rDev_.SetClipRect(aClip);
        }
        pEngine->Draw(rDev_, Point(x, y), nAngle);
        if (!bClip) return;
        if (bOuter)
            rDev_.SetClipRect(aOuter);
        else
            rDev_.ResetClipRect();
    };

    // Merged areas whose origin lies above the picture (record 0).
    const uint16_t nFirstRow = rInfo_.aRows[1].nRow;
    int32_t x = nX_;
    for (uint32_t c = rInfo_.nFirstCol; c <= rInfo_.nLastCol; ++c) {
        const uint16_t nWidth = Entry(0, uint16_t(c)).nWidth;
        if (Entry(0, uint16_t(c)).bRichPaint) {
            uint16_t oc = uint16_t(c), orow = nFirstRow;
            TxFindMergeOrigin(rDoc_, nTab_, oc, orow);
            int32_t y = nY_;
            // Goes up from the first row by the heights of the rows above it, so y lies above nY_.
            // With two rows of 20 above and nY_ = 0 the area starts at -40.
            for (uint16_t r = orow; r < nFirstRow; ++r) y -= int32_t(rDoc_.GetRowHeight(r, nTab_) * rInfo_.fRowFactor);
            int32_t nOx = x;
            // Goes back from this column to the origin's, using the document's widths as the
            // origin may lie left of the picture.
            for (uint16_t k = oc; k < c; ++k) nOx -= int32_t(rDoc_.GetColWidth(k, nTab_) * rInfo_.fColFactor);
            PaintCell(1, uint16_t(c), oc, orow, nOx, y);
        }
        x += nWidth;
    }
    int32_t y = nY_;
    for (size_t i = 1; i + 1 < nCount; ++i) {
        TxRowInfo& rRow = rInfo_.aRows[i];
        x = nX_;
        for (uint32_t c = rInfo_.nFirstCol; c <= rInfo_.nLastCol; ++c) {
            TxCellInfo& rE = Entry(i, uint16_t(c));
            const uint16_t nWidth = Entry(0, uint16_t(c)).nWidth;
            if (rRow.bPaint && rE.bRichPaint && !(bEditCell_ && c == nEditCol_ && rRow.nRow == nEditRow_)) {
                // The entry of a merged area's piece stands for its origin.
                uint16_t oc = uint16_t(c), orow = rRow.nRow;
                int32_t nOx = x;
                // A piece has no content of its own; the origin is looked up and x moved back to
                // the area's left edge, so that the text is laid out over the whole area and not
                // just the visible part.
                if (rE.bHorOverlapped || rE.bVerOverlapped || !rE.pCell) {
                    TxFindMergeOrigin(rDoc_, nTab_, oc, orow);
                    for (uint16_t k = oc; k < c; ++k) nOx -= int32_t(rDoc_.GetColWidth(k, nTab_) * rInfo_.fColFactor);
                }
                // An entry without a cell is painted only if it led to an origin elsewhere;
                // otherwise there is no text to show.
                if (rE.pCell || oc != c || orow != rRow.nRow) PaintCell(i, uint16_t(c), oc, orow, nOx, y);
            }
            x += nWidth;
        }
        y += rRow.nHeight;
    }
}

// Inverts the marked cells, one rectangle per run in a row. Inverting twice restores the picture,
// so the rectangles must not overlap, and this layer must not be run again over its own result.
void TxOutputPainter::DrawMarks() {
    int32_t y = nY_;
    for (size_t i = 1; i + 1 < rInfo_.aRows.size(); ++i) {
        const TxRowInfo& rRow = rInfo_.aRows[i];
        if (rRow.bPaint && rRow.nHeight) {
            int32_t x = nX_;
            int32_t nRunX = -1;
            // Goes one column past the end, where bMarked is false, to close a run reaching the
            // last column. Widths 10, 20 and 30 from x = 0 with the first two marked invert 0 ..
            // 29 once.
            for (uint32_t c = nX1_; c <= nX2_ + 1u; ++c) {
                const bool bMarked = c <= nX2_ && Entry(i, uint16_t(c)).bMarked;
                if (bMarked && nRunX < 0) nRunX = x;
                if (!bMarked && nRunX >= 0) {
                    if (x > nRunX) rDev_.Invert(Rectangle(nRunX, y, x - 1, y + rRow.nHeight - 1));
                    nRunX = -1;
                }
                if (c <= nX2_) x += Entry(0, uint16_t(c)).nWidth;
            }
        }
        y += rRow.nHeight;
    }
}

// Frames the cells between two corners, given in any order, with red lines. Sides outside the
// picture are left out and the others run on to the picture's edge.
void TxOutputPainter::DrawRefMark(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2) {
    if (c1 > c2) std::swap(c1, c2);
    if (r1 > r2) std::swap(r1, r2);
    if (c1 == c2 && r1 == r2) rDoc_.ExtendMerge(c1, r1, c2, r2, nTab_, false);
    const size_t nCount = rInfo_.aRows.size();
    if (nCount < 3 || c2 < nX1_ || c1 > nX2_ || r2 < rInfo_.aRows[1].nRow || r1 > rInfo_.aRows[nCount - 2].nRow) return;
    // -1 stands for a side that is not in the picture. It also remains if r1 or r2 has no record
    // of its own.
    int32_t nTop = -1, nBottom = -1, y = nY_;
    for (size_t i = 1; i + 1 < nCount; ++i) {
        const TxRowInfo& rRow = rInfo_.aRows[i];
        if (rRow.nRow == r1) nTop = y;
        y += rRow.nHeight;
        // y is now the first unit after the row, so its grid line is at y - 1 and the mark lies
        // one unit inside it. A row at 0 with height 20 gets its bottom line at 18. The right side
        // is set in by the same amount.
        if (rRow.nRow == r2) nBottom = y - 2;
    }
    const int32_t nLeft = c1 >= nX1_ ? ColX(c1) : -1;
    const int32_t nRight = c2 <= nX2_ ? ColX(c2) + Entry(0, c2).nWidth - 2 : -1;
    const int32_t x1 = nLeft >= 0 ? nLeft : nX_;
    const int32_t x2 = nRight >= 0 ? nRight : nX_ + nTotalWidth_;
    const int32_t y1 = nTop >= 0 ? nTop : nY_;
    const int32_t y2 = nBottom >= 0 ? nBottom : nY_ + nTotalHeight_;
    rDev_.SetPen(Pen(Color(COL_LIGHTRED)));
    if (nTop >= 0) rDev_.DrawLine(Point(x1, nTop), Point(x2, nTop));
    if (nBottom >= 0) rDev_.DrawLine(Point(x1, nBottom), Point(x2, nBottom));
    if (nLeft >= 0) rDev_.DrawLine(Point(nLeft, y1), Point(nLeft, y2));
    if (nRight >= 0) rDev_.DrawLine(Point(nRight, y1), Point(nRight, y2));
}

// Puts a small red square into the upper right corner of cells with a note.
void TxOutputPainter::DrawNoteMarks() {
    int32_t y = nY_;
    for (size_t i = 1; i + 1 < rInfo_.aRows.size(); ++i) {
        const TxRowInfo& rRow = rInfo_.aRows[i];
        int32_t x = nX_;
        for (uint32_t c = nX1_; c <= nX2_; ++c) {
            const TxCellInfo& rE = Entry(i, uint16_t(c));
            const uint16_t nWidth = Entry(0, uint16_t(c)).nWidth;
            if (rRow.bPaint && nWidth && rE.pCell && rE.pCell->GetNote()) {
                const int32_t nRight = x + nWidth - 1;
                // The square is 3 by 3 units and keeps clear of the grid line. A cell at x = 0
                // with width 50 has its grid line at 49 and the square at 45 .. 47.
                FillRect(Rectangle(nRight - 4, y, nRight - 2, y + 2), Color(COL_LIGHTRED));
            }
            x += nWidth;
        }
        y += rRow.nHeight;
    }
}

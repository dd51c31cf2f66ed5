/*
 * Gathers in one table what is needed to paint a range of cells: sizes, cells, patterns,
 * backgrounds, marks and border lines. TxFillInfo first makes the rows, with a frame row above and
 * below, then fills them column by column. After that it collects the lines from both sides of
 * each edge, corrects them for merged blocks and only then picks the line to draw, so these passes
 * must keep their order. The entries point to the document's own cells and items, so fill the
 * table again after the document changes.
 */
#include "view/paint/TxOutputInfo.h"

#include <algorithm>

#include "core/TxAttrItems.h"
#include "core/TxCellPattern.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "obitems/BoxItem.h"
#include "obitems/BrushItem.h"
#include "plxcore/PlxItemPool.h"

namespace {

constexpr uint8_t nColHidden = 0x01;

}  // namespace

// Follows the overlap flags left, then up, and changes the position in place. In a block starting
// at column 1, row 1, the cell at column 2, row 2 steps to column 1 and then to row 1. A cell
// without flags stays where it is.
void TxFindMergeOrigin(const TxDocument& rDoc, uint16_t nTab, uint16_t& nCol, uint16_t& nRow) {
    while (nCol > 0 && rDoc.IsHorOverlapped(nCol, nRow, nTab)) --nCol;
    while (nRow > 0 && rDoc.IsVerOverlapped(nCol, nRow, nTab)) --nRow;
}

// Counts from the given cell, so pass the block's origin. A missing item or a size of 0 counts as
// one cell. The end is kept on the sheet: 3 columns from column 254 would end at 256 and give 255.
void TxGetMergeEnd(const TxDocument& rDoc, uint16_t nTab, uint16_t nCol, uint16_t nRow, uint16_t& nEndCol,
                   uint16_t& nEndRow) {
    const auto* pMerge = static_cast<const TxMergeItem*>(rDoc.GetAttr(nCol, nRow, nTab, ATTR_MERGE));
    const uint16_t nCols = pMerge ? std::max<uint16_t>(pMerge->GetColMerge(), 1) : 1;
    const uint16_t nRows = pMerge ? std::max<uint16_t>(pMerge->GetRowMerge(), 1) : 1;
    nEndCol = uint16_t(std::min<uint32_t>(nCol + nCols - 1, 255));
    nEndRow = uint16_t(std::min<uint32_t>(nRow + nRows - 1, 8191));
}

uint16_t TxFillInfo(TxOutputInfo& rInfo, const TxDocument& rDoc, uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2,
                    uint16_t nTab, double fColFactor, double fRowFactor) {
    rInfo.aRows.clear();
    rInfo.nFirstCol = c1;
    rInfo.nFirstRow = r1;
    rInfo.nLastCol = c2;
    rInfo.nLastRow = r2;
    rInfo.nTab = nTab;
    rInfo.fColFactor = fColFactor;
    rInfo.fRowFactor = fRowFactor;
    PlxItemPool* pPool = rDoc.GetPool();
    // The defaults are compared by address below. Without a pool they are null, so that every
    // background and border counts as set and the border passes run.
    const PlxPoolItem* pDefBack = pPool ? &pPool->GetDefaultItem(ATTR_BACKGROUND) : nullptr;
    const PlxPoolItem* pDefMerge = pPool ? &pPool->GetDefaultItem(ATTR_MERGE) : nullptr;
    const PlxPoolItem* pDefBox = pPool ? &pPool->GetDefaultItem(ATTR_BORDER) : nullptr;
    const bool bProtected = rDoc.IsTabProtected(nTab);

    // The simple mark grown over adjoining hidden columns and rows.
    uint16_t mc1 = 0, mr1 = 0, mt1 = 0, mc2 = 0, mr2 = 0, mt2 = 0;
    const bool bSimpleMark = rDoc.IsMarked();
    if (bSimpleMark) {
        rDoc.GetMarkArea(mc1, mr1, mt1, mc2, mr2, mt2);
        rDoc.ExtendHidden(mc1, mr1, mc2, mr2, nTab);
    }
    auto InMark = [&](uint16_t nCol, uint16_t nRow) {
        return bSimpleMark && nCol >= mc1 && nCol <= mc2 && nRow >= mr1 && nRow <= mr2 && nTab >= mt1 && nTab <= mt2;
    };
    // Entry e stands for column e - 1, counted from column 0 and not from c1. With c2 = 5 there
    // are 8 entries: entry 0 left of the sheet, columns 0 to 5, and column 6 as the right
    // neighbour.
    const size_t nEntries = size_t(c2) + 3;

    // Rows; a hidden row in the place of the lower frame row moves the end on,
    // so that a visible frame row always follows.
    int32_t nEnd = int32_t(r2) + 1;
    // For rows 3 to 5 with 4 and 6 hidden, the table gets rows 2, 3, 5 and 7: row 6 moves the end
    // on to 7. The first row is kept even when hidden, so index 0 is the upper frame row.
    for (int32_t r = int32_t(r1) - 1; r <= nEnd; ++r) {
        const bool bFrame = r < 0 || r > 8191;
        const uint32_t nTwips = bFrame ? 256 : rDoc.GetRowHeight(uint16_t(r), nTab);
        // The fraction is cut off, so a row scaled to less than 1 is left out like a hidden one.
        const uint16_t nHeight = uint16_t(std::min(65535.0, nTwips * fRowFactor));
        if (rInfo.aRows.empty() || nHeight != 0 || bFrame) {
            TxRowInfo& rRow = rInfo.aRows.emplace_back();
            rRow.nHeight = nHeight;
            rRow.nRow = bFrame ? TXINFO_FRAMEROW : uint16_t(r);
            rRow.aCells.resize(nEntries);
            for (size_t e = 1; e < nEntries; ++e) rRow.aCells[e].bMarked = InMark(uint16_t(e - 1), rRow.nRow);
        } else if (r == nEnd) {
            ++nEnd;
        }
        if (r > 8191) break;
    }
    const size_t nCount = rInfo.aRows.size();

    bool bBorders = false;
    bool bMerges = false;
    const bool bMulti = rDoc.IsMultiMarked();
    TxAddress aEmbStart, aEmbEnd;
    rDoc.GetEmbedded(aEmbStart, aEmbEnd);

    for (size_t e = 1; e < nEntries; ++e) {
        const uint32_t c = uint32_t(e - 1);
        if (c > 255 || (rDoc.GetColFlags(uint16_t(c), nTab) & nColHidden)) continue;
        const uint16_t nCol = uint16_t(c);
        const uint16_t nWidth = uint16_t(std::min(65535.0, rDoc.GetColWidth(nCol, nTab) * fColFactor));
        rInfo.aRows[0].aCells[e].nWidth = nWidth;
        for (size_t i = 0; i < nCount; ++i) {
            TxRowInfo& rRow = rInfo.aRows[i];
            TxCellInfo& rE = rRow.aCells[e];
            rE.nWidth = nWidth;
            if (rRow.nRow > 8191) continue;
            // The frame rows get no cells, but their patterns are still read below, because their
            // borders share edges with the picture's outer rows.
            if (i > 0 && i + 1 < nCount) {
                if (TxCell* pCell = rDoc.GetCell(nCol, rRow.nRow, nTab)) {
                    rE.pCell = pCell;
                    rE.bEmpty = false;
                    rRow.bNoCells = false;
                }
            }
            // With c1 = 5, columns 0 to 3 stop here. Column 4 goes on, since its right edge is the
            // left edge of the picture; its entry has index c1, where the later loops begin.
            if (c + 1 < c1) continue;  // left of the picture: only cells, for texts running in
            const TxCellPattern* pPat = rDoc.GetPattern(nCol, rRow.nRow, nTab);
            if (!pPat) continue;
            const PlxPoolItem* pBack = &pPat->GetItem(ATTR_BACKGROUND);
            const PlxPoolItem* pBox = &pPat->GetItem(ATTR_BORDER);
            const PlxPoolItem* pMerge = &pPat->GetItem(ATTR_MERGE);
            const uint16_t nFlags = static_cast<const TxMergeFlagItem&>(pPat->GetItem(ATTR_MERGE_FLAG)).GetFlags();
            const bool bMerged = pMerge != pDefMerge && static_cast<const TxMergeItem*>(pMerge)->IsMerged();
            if (pBox != pDefBox) bBorders = true;
            // A covered cell counts too, as the origin of its block may lie outside the range.
            if (bMerged || (nFlags & (MF_HOR | MF_VER))) bMerges = true;
            if (pBack != pDefBack) rRow.bDefaultBackground = false;
            if (nFlags & MF_AUTO) rRow.bHasFilterButtons = true;
            if (nFlags & MF_BUTTON) rRow.bHasPivotButtons = true;
            rE.pPattern = pPat;
            rE.pBackground = static_cast<const BrushItem*>(pBack);
            rE.pBox = static_cast<const BoxItem*>(pBox);
            rE.bMerged = bMerged;
            rE.bHorOverlapped = nFlags & MF_HOR;
            rE.bVerOverlapped = nFlags & MF_VER;
            rE.bFilterButton = nFlags & MF_AUTO;
            rE.bPivotButton = nFlags & MF_BUTTON;
            if (nFlags & (MF_BUTTON | MF_SCENARIO)) {
                rE.pBackground = GetButtonBrushItem();
                rRow.bDefaultBackground = false;
            } else if (rDoc.IsEmbedded() && nTab >= aEmbStart.GetTab() && nTab <= aEmbEnd.GetTab() &&
                       nCol >= aEmbStart.GetCol() && nCol <= aEmbEnd.GetCol() && rRow.nRow >= aEmbStart.GetRow() &&
                       rRow.nRow <= aEmbEnd.GetRow()) {
                rE.pBackground = GetEmbeddedBrushItem();
                rRow.bDefaultBackground = false;
            }
            // Has to follow the cell lookup, which cleared bEmpty; pCell stays set.
            if (bProtected && static_cast<const TxProtectionItem&>(pPat->GetItem(ATTR_PROTECTION)).GetHideCell())
                rE.bEmpty = true;
            if (bMulti && rDoc.IsCellMarked(nCol, rRow.nRow, nTab, true)) rE.bMarked = true;
        }
    }
    // The merge pass can bring in lines from an origin outside the range even if no cell inside
    // has a border. The edges must then be chosen as well.
    if (bMerges) bBorders = true;

    auto Box = [](const TxCellInfo& r) { return r.pBox; };
    // Each edge is stored with the cell above or to the left of it, once from either side. Hidden
    // rows are not in the table, so the cell below is the one in the next row kept.
    if (bBorders) {
        for (size_t i = 0; i < nCount; ++i) {
            for (size_t e = c1; e < nEntries; ++e) {
                TxCellInfo& rE = rInfo.aRows[i].aCells[e];
                const BoxItem* pB = Box(rE);
                rE.pBottomLine = pB ? pB->GetBottom() : nullptr;
                rE.pRightLine = pB ? pB->GetRight() : nullptr;
                const BoxItem* pBelow = i + 1 < nCount ? Box(rInfo.aRows[i + 1].aCells[e]) : nullptr;
                rE.pLowerTopLine = pBelow ? pBelow->GetTop() : nullptr;
                const BoxItem* pNext =
                    (e + 1 < nEntries && e <= size_t(c2) + 1) ? Box(rInfo.aRows[i].aCells[e + 1]) : nullptr;
                rE.pRightLeftLine = pNext ? pNext->GetLeft() : nullptr;
            }
        }
    }
    if (bMerges) {
        for (size_t i = 0; i < nCount; ++i) {
            TxRowInfo& rRow = rInfo.aRows[i];
            if (rRow.nRow > 8191) continue;
            for (size_t e = std::max<size_t>(c1, 1); e < nEntries; ++e) {
                TxCellInfo& rE = rRow.aCells[e];
                if (!rE.bMerged && !rE.bHorOverlapped && !rE.bVerOverlapped) continue;
                const uint16_t nCol = uint16_t(e - 1);
                uint16_t oc = nCol, orow = rRow.nRow;
                TxFindMergeOrigin(rDoc, nTab, oc, orow);
                uint16_t ec, er;
                TxGetMergeEnd(rDoc, nTab, oc, orow, ec, er);
                // The items are read at the true origin oc, orow, while the outer lines go to the
                // corners that StripHidden leaves.
                uint16_t sc = oc, sr = orow;
                rDoc.StripHidden(sc, sr, ec, er, nTab);
                const auto* pOBox = static_cast<const BoxItem*>(rDoc.GetAttr(oc, orow, nTab, ATTR_BORDER));
                // Lines inside the block are removed from both sides. In a block over columns 1
                // and 2, column 1 loses its right line and column 2 clears the left line stored
                // with column 1. The outer lines then come from the origin's box.
                if (nCol != sc && e > 1) rRow.aCells[e - 1].pRightLeftLine = nullptr;
                if (rRow.nRow != sr && i > 0) rInfo.aRows[i - 1].aCells[e].pLowerTopLine = nullptr;
                if (nCol != ec) rE.pRightLine = nullptr;
                if (rRow.nRow != er) rE.pBottomLine = nullptr;
                if (pOBox) {
                    if (nCol == sc && e > 1) rRow.aCells[e - 1].pRightLeftLine = pOBox->GetLeft();
                    if (rRow.nRow == sr && i > 0) rInfo.aRows[i - 1].aCells[e].pLowerTopLine = pOBox->GetTop();
                    if (nCol == ec) rE.pRightLine = pOBox->GetRight();
                    if (rRow.nRow == er) rE.pBottomLine = pOBox->GetBottom();
                }
                rE.pBackground = static_cast<const BrushItem*>(rDoc.GetAttr(oc, orow, nTab, ATTR_BACKGROUND));
                rRow.bDefaultBackground = false;
                // Replaces the cell's own mark, so that the whole block is marked or unmarked with
                // its origin.
                rE.bMarked = InMark(oc, orow) || (bMulti && rDoc.IsCellMarked(oc, orow, nTab, true));
            }
        }
    }
    if (bBorders) {
        for (size_t i = 0; i < nCount; ++i) {
            for (size_t e = c1; e < nEntries; ++e) {
                TxCellInfo& rE = rInfo.aRows[i].aCells[e];
                if (rE.pBottomLine || rE.pLowerTopLine)
                    rE.pBottomEdge =
                        HasBorderLinePriority(rE.pBottomLine, rE.pLowerTopLine) ? rE.pBottomLine : rE.pLowerTopLine;
                if (rE.pRightLine || rE.pRightLeftLine)
                    rE.pRightEdge =
                        HasBorderLinePriority(rE.pRightLine, rE.pRightLeftLine) ? rE.pRightLine : rE.pRightLeftLine;
            }
        }
    }
    // The count includes both frame rows; even the whole sheet gives only 8194, so the limit does
    // not cut anything off.
    return uint16_t(std::min<size_t>(nCount, 65535));
}

// The view functions that enter rich texts and array formulas, apply
// attributes and styles to the mark, merge cells and fill areas.
#include <algorithm>
#include <memory>

#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxCellPattern.h"
#include "core/TxColumn.h"
#include "core/TxColumnSize.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "obgui/Application.h"
#include "obgui/Font.h"
#include "obgui/OutputDevice.h"
#include "obitems/BoxItem.h"
#include "obitems/FontItem.h"
#include "plxapp/PlxApplication.h"
#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxItemSet.h"
#include "view/TxTabView.h"
#include "view/TxUndo.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

// MergeCells hands this mask to HasAttrib and refuses the area when that reports a hit, so merges
// can't be nested or overlap.
constexpr uint16_t MERGED_OR_COVERED = 6;  // mask of HasAttrib
constexpr uint16_t SID_MERGE_ON = 20293;
constexpr uint16_t SID_MERGE_OFF = 20294;

// The selected tables in ascending order; the current table when none is.
std::vector<uint16_t> SelectedTabs(const TxDocument& rDoc, uint16_t nCurrent) {
    // The result is never empty, so callers may use front() and back() unchecked. With tables 1
    // and 3 selected it is {1, 3}; with none selected it holds nCurrent alone.
    std::vector<uint16_t> aTabs;
    for (uint16_t t = 0; t < rDoc.GetTableCount(); ++t)
        if (rDoc.IsTableSelected(t)) aTabs.push_back(t);
    if (aTabs.empty()) aTabs.push_back(nCurrent);
    return aTabs;
}

// Bound to a scope: the callers open a block just around the slow document call, so waiting ends
// before undo and painting go on, and also if the call throws.
class WaitCursor {
public:
    WaitCursor() { Application::Wait(true); }
    ~WaitCursor() { Application::Wait(false); }
};

}  // namespace

// Does nothing while there is no application object, so it can be called without a user interface.
void TxViewFunc::Invalidate(uint16_t nSlot) {
    if (PlxApplication* pApp = PlxApplication::Get()) pApp->GetBindings().Invalidate(nSlot);
}

// True for either form of the mark, the simple rectangle or the multi mark. It only reads, whereas
// GetSelectionPattern converts the mark and back.
bool TxViewFunc::HasMarkedArea() const {
    const TxDocument& rDoc = GetDocument();
    return rDoc.IsMarked() || rDoc.IsMultiMarked();
}

// A missing merge attribute counts as not merged.
bool TxViewFunc::IsCursorMerged() const {
    const PlxPoolItem* p = GetDocument().GetAttr(rState_.GetCurX(), rState_.GetCurY(), GetTable(), ATTR_MERGE);
    return p && static_cast<const TxMergeItem*>(p)->IsMerged();
}

// ---------------------------------------------------------------------------
// Rich texts and array formulas

bool TxViewFunc::EnterEditCell(uint16_t nCol, uint16_t nRow, uint16_t nTab, const EditTextObject& rText) {
    TxDocument& rDoc = GetDocument();
    if (!rDoc.IsBlockEditable(nTab, nCol, nRow, nCol, nRow)) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return false;
    }
    // The former cell and the new one are kept, so that a rich text is
    // undone like any typed entry.
    auto pUndoDoc = TxMakeUndoDocument(rDoc, nTab, nTab, false, false);
    // Must come before PutCell, which replaces the cell; afterwards the former contents could no
    // longer be copied.
    rDoc.CopyToDocument(nCol, nRow, nTab, nCol, nRow, nTab, IDF_CONTENTS, false, *pUndoDoc);
    rDoc.PutCell(nCol, nRow, nTab, new TxEditCell(&rText));
    // Copied back out of the document after PutCell, so redo restores the cell as the document
    // holds it and doesn't depend on rText living on.
    auto pRedoDoc = TxMakeUndoDocument(rDoc, nTab, nTab, false, false);
    rDoc.CopyToDocument(nCol, nRow, nTab, nCol, nRow, nTab, IDF_CONTENTS, false, *pRedoDoc);
    RecordUndo(rShell_, new TxUndoEnterBlock(&rShell_, TxAddress(nCol, nRow, nTab), TxAddress(nCol, nRow, nTab),
                                             std::move(pUndoDoc), std::move(pRedoDoc), String()));
    rDoc.SetDirty();
    AdjustRowHeight(nRow, true);
    rShell_.PostPaint(nCol, nRow, nTab, nCol, nRow, nTab, PAINT_GRID, 0);
    BroadcastDocChanged(rShell_);
    rShell_.SetDocumentModified(true);
    return true;
}

bool TxViewFunc::EnterMatrixFormula(const String& rText) {
    TxDocument& rDoc = GetDocument();
    uint16_t c1, r1, t1, c2, r2, t2;
    if (!GetSingleArea(c1, r1, t1, c2, r2, t2)) {
        ShowMessage(TXMSG_SEVERAL_AREAS);
        return false;
    }
    // Two checks are needed: the first covers the selected tables, the second the block's own
    // table t1, which is the target when no table is selected.
    if (!rDoc.IsSelectedBlockEditable(c1, r1, c2, r2) || !rDoc.IsBlockEditable(t1, c1, r1, c2, r2)) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return false;
    }
    std::vector<uint16_t> aTabs = SelectedTabs(rDoc, t1);
    // The undo and redo range runs from the first to the last selected table. With 1 and 3
    // selected it is 1 to 3, so it spans table 2 as well.
    const uint16_t u1 = aTabs.front(), u2 = aTabs.back();
    auto pUndoDoc = TxMakeUndoDocument(rDoc, u1, u2, false, false);
    rDoc.CopyToDocument(c1, r1, u1, c2, r2, u2, IDF_CONTENTS, false, *pUndoDoc);
    rDoc.SetDirty();
    {
        WaitCursor aWait;
        // The call names columns and rows but no table, unlike the copies around it; the tables
        // are settled inside the document.
        rDoc.InsertMatrixFormula(c1, r1, c2, r2, rText);
    }
    auto pRedoDoc = TxMakeUndoDocument(rDoc, u1, u2, false, false);
    rDoc.CopyToDocument(c1, r1, u1, c2, r2, u2, IDF_CONTENTS, false, *pRedoDoc);
    RecordUndo(rShell_, new TxUndoEnterBlock(&rShell_, TxAddress(c1, r1, u1), TxAddress(c2, r2, u2),
                                             std::move(pUndoDoc), std::move(pRedoDoc), rText));
    // Everything is repainted, not just the block, because formulas elsewhere may refer to the new
    // results.
    rShell_.PostPaint(0, 0, 0, 255, 8191, 255, PAINT_GRID, 0);
    BroadcastDocChanged(rShell_);
    rShell_.SetDocumentModified(true);
    return true;
}

// ---------------------------------------------------------------------------
// Reading the attributes

const TxCellPattern* TxViewFunc::GetSelectionPattern() {
    TxDocument& rDoc = GetDocument();
    // A simple mark is turned into a multi mark so that one query serves both forms. Without a
    // mark there is still no multi mark afterwards, and the cursor cell is used.
    rDoc.MarkToMulti();
    if (rDoc.IsMultiMarked()) {
        const TxCellPattern* p = rDoc.GetSelectionPattern();
        // Each path that converted the mark has to convert it back, as other methods test for the
        // simple form with IsMarked.
        rDoc.MarkToSimple();
        return p;
    }
    const TxCellPattern* p = rDoc.GetPattern(rState_.GetCurX(), rState_.GetCurY(), GetTable());
    // A cell position without a pattern of its own reports the document's default pattern.
    return p ? p : rDoc.GetDefPattern();
}

void TxViewFunc::GetSelectionFrame(BoxItem& rOuter, BoxInfoItem& rInner) {
    TxDocument& rDoc = GetDocument();
    if (HasMarkedArea()) {
        rDoc.GetSelectionFrame(rOuter, rInner);
        return;
    }
    const uint16_t c = rState_.GetCurX(), r = rState_.GetCurY(), t = GetTable();
    // When an attribute is missing, the caller's item keeps the value it came with, so callers
    // should pass initialised items.
    if (const PlxPoolItem* p = rDoc.GetAttr(c, r, t, ATTR_BORDER)) rOuter = static_cast<const BoxItem&>(*p);
    if (const PlxPoolItem* p = rDoc.GetAttr(c, r, t, ATTR_BORDER_INNER)) rInner = static_cast<const BoxInfoItem&>(*p);
    // One cell: no inner lines, distances as set.
    rInner.SetTable(false);
    rInner.SetDist(true);
    rInner.SetMinDist(false);
}

TxStyleSheet* TxViewFunc::GetSelectionStyle() {
    TxDocument& rDoc = GetDocument();
    if (HasMarkedArea()) return rDoc.GetSelectionStyle();
    return rDoc.GetStyle(rState_.GetCurX(), rState_.GetCurY(), GetTable());
}

// ---------------------------------------------------------------------------
// Applying attributes

void TxViewFunc::ApplyAttributes(const PlxItemSet& rNew, const PlxItemSet& rOld, bool bRecordUndo) {
    if (!IsMarkEditable()) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return;
    }
    // Both patterns work on copies of the sets, so the removals below leave the caller's rNew and
    // rOld untouched.
    TxCellPattern aNew(new PlxItemSet(rNew), nullptr);
    TxCellPattern aOld(new PlxItemSet(rOld), nullptr);
    // Only what differs between old and new is to be applied. Otherwise changing one attribute
    // over a mixed area would also force all the others to the same value in every cell.
    aNew.DeleteUnchanged(aOld);

    const auto& rNewBox = static_cast<const BoxItem&>(rNew.Get(ATTR_BORDER));
    const auto& rOldBox = static_cast<const BoxItem&>(rOld.Get(ATTR_BORDER));
    const auto& rNewInner = static_cast<const BoxInfoItem&>(rNew.Get(ATTR_BORDER_INNER));
    const auto& rOldInner = static_cast<const BoxInfoItem&>(rOld.Get(ATTR_BORDER_INNER));
    // Items in a pool are shared, so equal addresses settle the question without a comparison. The
    // cast picks the comparison that takes the base class.
    const bool bBoxChanged = &rNewBox != &rOldBox && !(rNewBox == static_cast<const PlxPoolItem&>(rOldBox));
    const bool bInnerChanged = &rNewInner != &rOldInner && !(rNewInner == static_cast<const PlxPoolItem&>(rOldInner));
    // The frame path needs three things: a border set explicitly in rNew, a change in the outer or
    // inner item, and at least one valid line flag. If both items are equal to the old ones, the
    // plain pattern path is taken.
    const bool bLines = rNew.GetItemState(ATTR_BORDER, true) != PLX_ITEM_DEFAULT && (bBoxChanged || bInnerChanged) &&
                        (rNewInner.GetFlags() & BOXINFO_VALID_ALL) != 0;
    // The lines go through the frame of the whole area, never cell by cell.
    aNew.GetItemSet().ClearItem(ATTR_BORDER);
    // rNewBox and rNewInner refer to items of rNew, not of aNew, so they stay usable after both
    // are cleared here.
    aNew.GetItemSet().ClearItem(ATTR_BORDER_INNER);

    if (bLines)
        ApplyPatternLines(aNew, &rNewBox, &rNewInner, bRecordUndo);
    else
        ApplySelectionPattern(aNew, bRecordUndo);
    // Comes last because the heights depend on the attributes just applied, such as a larger font.
    AdjustMarkedRowHeights(true);
}

void TxViewFunc::ApplyAttr(const PlxPoolItem& rItem) {
    if (!IsMarkEditable()) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return;
    }
    // The pattern holds this one item only, so the other attributes of the cells keep their
    // values.
    TxCellPattern aPattern(GetDocument().GetPool());
    aPattern.GetItemSet().Put(rItem);
    ApplySelectionPattern(aPattern, true);
    AdjustMarkedRowHeights(true);
}

void TxViewFunc::InsertSymbol(const Font& rFont, char c) {
    // Refused here, so that a protected cell gets one message, not a second
    // one from the input the character would start.
    if (!IsMarkEditable()) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return;
    }
    // The font goes in first, so the cell already has it when the character arrives as input. This
    // makes an undo step of its own.
    ApplyAttr(FontItem(ATTR_FONT, rFont.GetFamily(), rFont.GetName(), rFont.GetStyleName(), rFont.GetPitch(),
                       uint8_t(rFont.GetCharSet())));
    TxTabView* pView = rState_.GetTabView();
    TxViewInput* pInput = pView ? pView->GetInput() : nullptr;
    // Without a view, an input or a character, the font change stands and nothing is typed.
    if (!pInput || !c) return;
    KeyEvent aKey;
    aKey.cCharCode = c;
    pInput->KeyInput(aKey);
}

void TxViewFunc::ApplySelectionPattern(const TxCellPattern& rPattern, bool bRecordUndo) {
    TxDocument& rDoc = GetDocument();
    // Has to be read before MarkToMulti, after which a simple mark could not be told from a multi
    // mark.
    const bool bWasMulti = rDoc.IsMultiMarked();
    rDoc.MarkToMulti();
    if (rDoc.IsMultiMarked()) {
        uint16_t c1, r1, t1, c2, r2, t2;
        rDoc.GetMultiMarkArea(c1, r1, t1, c2, r2, t2);
        if (bRecordUndo) {
            auto pUndoDoc = TxMakeUndoDocument(rDoc, t1, t2, false, false);
            // bWasMulti decides how the copy is taken: for a simple mark the rectangle is the
            // whole selection, while for a multi mark it is only the bounds and may include
            // unmarked cells.
            rDoc.CopyToDocument(c1, r1, t1, c2, r2, t2, IDF_ATTRIB, bWasMulti, *pUndoDoc);
            rDoc.CopyMarksTo(*pUndoDoc);
            // The multi form is asked for again after the marks were copied, since the pattern is
            // applied through it below.
            rDoc.MarkToMulti();
            // The two null pointers stand for the frame items: this action changes no lines,
            // unlike the one recorded by ApplyPatternLines.
            RecordUndo(rShell_, new TxUndoSelectionAttr(&rShell_, TxAddress(c1, r1, t1), TxAddress(c2, r2, t2),
                                                        std::move(pUndoDoc), bWasMulti, rPattern, nullptr, nullptr));
        }
        rDoc.ApplySelectionPattern(rPattern);
        rShell_.PostPaint(c1, r1, t1, c2, r2, t2, PAINT_GRID, 1);
        rShell_.SetDocumentModified(true);
        rDoc.MarkToSimple();
        return;
    }
    const uint16_t c = rState_.GetCurX(), r = rState_.GetCurY(), t = GetTable();
    const TxCellPattern* pCurrent = rDoc.GetPattern(c, r, t);
    if (!pCurrent) pCurrent = rDoc.GetDefPattern();
    // A copy, because applying the pattern replaces the one the cell points to, and pCurrent need
    // not stay valid after that.
    std::unique_ptr<TxCellPattern> pOld(pCurrent ? new TxCellPattern(*pCurrent) : nullptr);
    rDoc.ApplyPattern(c, r, t, rPattern);
    const TxCellPattern* pNew = rDoc.GetPattern(c, r, t);
    // Recorded after the change, unlike in the marked case, since the action needs the resulting
    // pattern too. If either pattern is missing, no undo step is made.
    if (bRecordUndo && pOld && pNew)
        RecordUndo(rShell_, new TxUndoCursorAttr(&rShell_, c, r, t, *pOld, *pNew, rPattern));
    rShell_.PostPaint(c, r, t, c, r, t, PAINT_GRID, 0);
    rShell_.SetDocumentModified(true);
}

void TxViewFunc::ApplyPatternLines(const TxCellPattern& rPattern, const BoxItem* pOuter, const BoxInfoItem* pInner,
                                   bool bRecordUndo) {
    TxDocument& rDoc = GetDocument();
    uint16_t c1, r1, t1, c2, r2, t2;
    // A frame has one outside and one inside, so it needs a single rectangle; areas that don't
    // form one are refused before anything is changed.
    if (!GetSingleArea(c1, r1, t1, c2, r2, t2)) {
        ShowMessage(TXMSG_LINES_SEVERAL_AREAS);
        return;
    }
    // The frame and pattern calls below take no coordinates and work on the mark. With no simple
    // mark the single area is therefore marked first, and it stays marked afterwards.
    if (!rDoc.IsMarked()) {
        RestartMarking();
        rDoc.ResetMark();
        rDoc.SetMarkArea(c1, r1, t1, c2, r2, t2);
    }
    if (bRecordUndo) {
        // Taken after the mark was set, so the marks copied along match the area, and before the
        // frame changes any attribute.
        auto pUndoDoc = TxMakeUndoDocument(rDoc, t1, t2, false, false);
        rDoc.CopyToDocument(c1, r1, t1, c2, r2, t2, IDF_ATTRIB, false, *pUndoDoc);
        rDoc.CopyMarksTo(*pUndoDoc);
        RecordUndo(rShell_, new TxUndoSelectionAttr(&rShell_, TxAddress(c1, r1, t1), TxAddress(c2, r2, t2),
                                                    std::move(pUndoDoc), false, rPattern, pOuter, pInner));
    }
    // Must be asked before the new frame is applied, or the new lines would count as old ones. The
    // answer widens the repaint, so that removed lines vanish from the screen too.
    const bool bHadLines = rDoc.HasLines(c1, r1, t1, c2, r2, t2);
    if (pOuter && pInner) rDoc.ApplySelectionFrame(*pOuter, *pInner);
    // The frame is applied with the simple mark; the remaining attributes then go through the
    // multi form, and the last line restores the simple one.
    rDoc.MarkToMulti();
    rDoc.ApplySelectionPattern(rPattern);
    rShell_.PostPaint(c1, r1, t1, c2, r2, t2, PAINT_GRID, bHadLines ? 3 : 2);
    rShell_.SetDocumentModified(true);
    rDoc.MarkToSimple();
}

void TxViewFunc::ApplyStyle(TxStyleSheet* pStyle) {
    TxDocument& rDoc = GetDocument();
    if (!IsMarkEditable()) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return;
    }
    if (!pStyle) return;
    // The area's attributes before and after go into the undo action.
    const bool bMulti = HasMarkedArea();
    // Starts as the cursor cell, a range of one cell. With a mark it is overwritten by the bounds
    // of the marked area.
    uint16_t c1 = rState_.GetCurX(), r1 = rState_.GetCurY(), t1 = GetTable(), c2 = c1, r2 = r1, t2 = t1;
    if (bMulti) {
        rDoc.MarkToMulti();
        rDoc.GetMultiMarkArea(c1, r1, t1, c2, r2, t2);
    }
    auto pUndoDoc = TxMakeUndoDocument(rDoc, t1, t2, false, false);
    // The bMulti argument limits the copy to marked cells inside the bounds; the redo copy below
    // uses the same setting so that both match.
    rDoc.CopyToDocument(c1, r1, t1, c2, r2, t2, IDF_ATTRIB, bMulti, *pUndoDoc);
    if (bMulti) {
        rDoc.CopyMarksTo(*pUndoDoc);
        rDoc.MarkToMulti();
        rDoc.ApplySelectionStyle(pStyle);
        rDoc.MarkToSimple();
    } else {
        rDoc.ApplyStyleArea(c1, r1, c1, r1, t1, pStyle);
    }
    // Can only be taken now that the style is applied. The action then restores either state from
    // its copies without applying the style again.
    auto pRedoDoc = TxMakeUndoDocument(rDoc, t1, t2, false, false);
    rDoc.CopyToDocument(c1, r1, t1, c2, r2, t2, IDF_ATTRIB, bMulti, *pRedoDoc);
    RecordUndo(rShell_, new TxUndoApplyStyle(&rShell_, TxAddress(c1, r1, t1), TxAddress(c2, r2, t2),
                                             std::move(pUndoDoc), std::move(pRedoDoc), bMulti));
    rShell_.PostPaint(0, 0, 0, 255, 8191, 255, PAINT_GRID, 0);
    rShell_.SetDocumentModified(true);
    AdjustMarkedRowHeights(true);
}

// Hands the style to the same document call as StyleSheetChanged, but also sets the document
// modified, which the other leaves to its caller.
void TxViewFunc::StyleSheetRemoved(const TxStyleSheet* pStyle) {
    if (!pStyle) return;
    VirtualDevice aDev;
    // Text is measured on a virtual device at the view's scale and zoom, so no window is needed.
    // The device is declared first and so outlives the measure that uses it.
    TxDeviceColumnMeasure aMeasure(aDev, rState_.GetScale(), rState_.GetScale(), rState_.GetZoom());
    GetDocument().StyleSheetChanged(pStyle, aMeasure);
    rShell_.PostPaint(0, 0, 0, 255, 8191, 255, PAINT_GRID | PAINT_LEFT, 0);
    rShell_.SetDocumentModified(true);
}

void TxViewFunc::StyleSheetChanged(const TxStyleSheet* pStyle) {
    if (!pStyle) return;
    VirtualDevice aDev;
    TxDeviceColumnMeasure aMeasure(aDev, rState_.GetScale(), rState_.GetScale(), rState_.GetZoom());
    GetDocument().StyleSheetChanged(pStyle, aMeasure);
    // The left border is painted with the grid because a changed style can alter row heights.
    rShell_.PostPaint(0, 0, 0, 255, 8191, 255, PAINT_GRID | PAINT_LEFT, 0);
}

// ---------------------------------------------------------------------------
// Merging

void TxViewFunc::MergeCells(bool bRecordUndo) {
    TxDocument& rDoc = GetDocument();
    if (!IsMarkEditable()) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return;
    }
    // Turns the mark into one rectangle where possible. If it still isn't simple, or nothing is
    // marked, the test below refuses the merge.
    rDoc.MarkToSimple();
    if (!rDoc.IsMarked()) {
        ShowMessage(TXMSG_SEVERAL_AREAS);
        return;
    }
    uint16_t c1, r1, t1, c2, r2, t2;
    rDoc.GetMarkArea(c1, r1, t1, c2, r2, t2);
    if (rDoc.HasAttrib(c1, r1, t1, c2, r2, t2, MERGED_OR_COVERED)) {
        ShowMessage(TXMSG_MERGE_OVER_MERGED);
        return;
    }
    // Stores just the corners and the direction, no copy of cells: the cells under the merge are
    // flagged, not deleted. The area was checked to hold no merge before.
    if (bRecordUndo) RecordUndo(rShell_, new TxUndoMerge(&rShell_, TxAddress(c1, r1, t1), TxAddress(c2, r2, t2), true));
    HideCursors();
    // Flags the covered cells in three parts. For columns 1 to 3 and rows 1 to 3, cells 2-3 of row
    // 1 get MF_HOR, rows 2-3 of column 1 get MF_VER, and the remaining four get both. The guards
    // avoid reversed ranges when the area is one column or one row.
    if (c1 < c2) rDoc.ApplyMergeFlags(uint16_t(c1 + 1), r1, c2, r1, t1, MF_HOR);
    if (r1 < r2) rDoc.ApplyMergeFlags(c1, uint16_t(r1 + 1), c1, r2, t1, MF_VER);
    if (c1 < c2 && r1 < r2) rDoc.ApplyMergeFlags(uint16_t(c1 + 1), uint16_t(r1 + 1), c2, r2, t1, MF_HOR | MF_VER);
    // The top left cell carries the size of the merge. Columns 1 to 3 and rows 1 to 3 give 3 by 3;
    // the ends are inclusive, hence the added 1.
    rDoc.ApplyAttr(c1, r1, t1, TxMergeItem(uint16_t(c2 - c1 + 1), uint16_t(r2 - r1 + 1)));
    ShowCursors();
    // The cursor moves to the top left cell, as any other cell of the area is now covered.
    rState_.SetCurX(c1);
    rState_.SetCurY(r1);
    rShell_.PostPaint(c1, r1, t1, c2, r2, t2, PAINT_GRID, 0);
    // Both slots depend on whether the cursor cell is merged, so their shown state is fetched
    // anew.
    Invalidate(SID_MERGE_ON);
    Invalidate(SID_MERGE_OFF);
    rShell_.SetDocumentModified(true);
}

void TxViewFunc::RemoveMerge(bool bRecordUndo) {
    TxDocument& rDoc = GetDocument();
    // Works from the cursor cell, not from the mark, and needs the cell that carries the merge
    // size; without one it only beeps.
    const uint16_t c = rState_.GetCurX(), r = rState_.GetCurY(), t = GetTable();
    if (!rDoc.IsBlockEditable(t, c, r, c, r)) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return;
    }
    const auto* pMerge = static_cast<const TxMergeItem*>(rDoc.GetAttr(c, r, t, ATTR_MERGE));
    if (!pMerge || !pMerge->IsMerged()) {
        Sound::Beep();
        return;
    }
    // The end is worked out before the item is reset below. Column 2 with a width of 3 ends at 4;
    // a width of 0 is treated as 1, as otherwise the end would fall before the start.
    const uint16_t c2 = uint16_t(c + std::max<uint16_t>(pMerge->GetColMerge(), 1) - 1);
    const uint16_t r2 = uint16_t(r + std::max<uint16_t>(pMerge->GetRowMerge(), 1) - 1);
    if (bRecordUndo) RecordUndo(rShell_, new TxUndoMerge(&rShell_, TxAddress(c, r, t), TxAddress(c2, r2, t), false));
    HideCursors();
    // Any former mark is replaced by the area being split, which stays marked afterwards.
    RestartMarking();
    rDoc.ResetMark();
    rDoc.SetMarkArea(c, r, t, c2, r2, t);
    rDoc.MarkToMulti();
    rDoc.RemoveMergeFlags(c, r, c2, r2, t, MF_HOR | MF_VER);
    // Putting back the pool's default merge item clears the size in the top left cell, after the
    // covered cells have lost their flags.
    rDoc.ApplyAttr(c, r, t, rDoc.GetPool()->GetDefaultItem(ATTR_MERGE));
    ShowCursors();
    rShell_.PostPaint(c, r, t, c2, r2, t, PAINT_GRID, 0);
    rShell_.SetDocumentModified(true);
    Invalidate(SID_MERGE_ON);
    Invalidate(SID_MERGE_OFF);
}

// ---------------------------------------------------------------------------
// Fills

void TxViewFunc::FillSimple(uint16_t nDirection, bool bRecordUndo) {
    // A copy has no series, so date unit, step and limit are just neutral values. The final false
    // makes FillArea take a single line as the source.
    FillArea(nDirection, TX_FILLCMD_COPY, 0, 1.0, TX_FILL_NO_LIMIT, bRecordUndo, false);
}

void TxViewFunc::FillSeries(uint16_t nDirection, uint16_t nCommand, uint16_t nDateUnit, double fStep, double fMax,
                            bool bRecordUndo) {
    // The final true makes FillArea find the source by looking for empty lines, so it may be
    // several lines deep.
    FillArea(nDirection, nCommand, nDateUnit, fStep, fMax, bRecordUndo, true);
}

void TxViewFunc::FillArea(uint16_t nDirection, uint16_t nCommand, uint16_t nDateUnit, double fStep, double fMax,
                          bool bRecordUndo, bool bSeries) {
    TxDocument& rDoc = GetDocument();
    // Comes first because IsMarked below needs the simple form; separate areas that can't be
    // joined end in the beep.
    rDoc.MarkToSimple();
    if (!IsMarkEditable()) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return;
    }
    // Rejecting directions above FILL_LEFT lets the default branches of the switches below stand
    // for FILL_LEFT alone.
    if (!rDoc.IsMarked() || nDirection > FILL_LEFT) {
        Sound::Beep();
        return;
    }
    uint16_t c1, r1, t1, c2, r2, t2;
    rDoc.GetMarkArea(c1, r1, t1, c2, r2, t2);
    // The source lines and how many lines beyond them are filled.
    uint16_t s1 = c1, s2 = c2, q1 = r1, q2 = r2, nCount = 0;
    // The source is the one line at the edge where the fill starts. Filling down over rows 2 to 6
    // gives source row 2 and a count of 4; filling up gives source row 6 and the same count.
    if (!bSeries) {
        switch (nDirection) {
        case FILL_DOWN:
            q2 = r1, nCount = uint16_t(r2 - r1);
            break;
        case FILL_RIGHT:
            s2 = c1, nCount = uint16_t(c2 - c1);
            break;
        case FILL_UP:
            q1 = r2, nCount = uint16_t(r2 - r1);
            break;
        default:
            s1 = c2, nCount = uint16_t(c2 - c1);
            break;
        }
    } else {
        // The empty lines at the far end in fill direction are the target; the rest is the source.
        // Filling down over rows 0 to 9 with data in rows 0 and 1 gives 8, so the source ends at
        // row 9 - 8 = 1.
        nCount = rDoc.GetEmptyLinesInBlock(c1, r1, t1, c2, r2, nDirection);
        const bool bRows = nDirection == FILL_DOWN || nDirection == FILL_UP;
        const uint16_t nLines = bRows ? uint16_t(r2 - r1 + 1) : uint16_t(c2 - c1 + 1);
        // An area without a source line has nothing to fill from.
        if (nCount >= nLines) {
            Sound::Beep();
            return;
        }
        switch (nDirection) {
        case FILL_DOWN:
            q2 = uint16_t(r2 - nCount);
            break;
        case FILL_RIGHT:
            s2 = uint16_t(c2 - nCount);
            break;
        // Filling up, the empty lines lie at the top: with 8 of them in rows 0 to 9 the source
        // begins at row 8.
        case FILL_UP:
            q1 = uint16_t(r1 + nCount);
            break;
        default:
            s1 = uint16_t(c1 + nCount);
            break;
        }
    }
    // Leaves before undo is recorded, so a fill without a target makes no empty undo step.
    if (nCount == 0) return;  // nothing beyond the source
    if (bRecordUndo) {
        // The copy covers source and target with IDF_ALL, since a fill may overwrite attributes as
        // well as contents.
        auto pUndoDoc = TxMakeUndoDocument(rDoc, t1, t2, false, false);
        rDoc.CopyToDocument(c1, r1, t1, c2, r2, t2, IDF_ALL, false, *pUndoDoc);
        RecordUndo(rShell_, new TxUndoFill(&rShell_, TxAddress(c1, r1, t1), TxAddress(c2, r2, t2), std::move(pUndoDoc),
                                           nDirection, nCommand, nDateUnit, fStep, fMax, bSeries));
    }
    {
        WaitCursor aWait;
        // Gets the source range, not the marked area; the target follows from direction and count.
        rDoc.Fill(s1, q1, s2, q2, nDirection, nCount, nCommand, nDateUnit, fStep, fMax);
    }
    rDoc.SetDirty();
    rShell_.PostPaint(0, 0, 0, 255, 8191, 255, PAINT_GRID, 0);
    BroadcastDocChanged(rShell_);
    rShell_.SetDocumentModified(true);
}

void TxViewFunc::FillAuto(uint16_t nDirection, uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2, uint16_t nCount,
                          bool bRecordUndo) {
    TxDocument& rDoc = GetDocument();
    const uint16_t t = GetTable();
    // Only down and right are accepted, so a direction that isn't FILL_DOWN means right in the
    // rest of the method.
    if (nCount == 0 || nDirection > FILL_RIGHT) return;
    if (c1 > c2) std::swap(c1, c2);
    if (r1 > r2) std::swap(r1, r2);
    // The end of source plus target. The sum is formed in 32 bits and capped at the sheet's edge:
    // in 16 bits, 60000 + 10000 would wrap to 4464 and end before the source.
    uint16_t e2 = c2, f2 = r2;
    if (nDirection == FILL_DOWN)
        f2 = uint16_t(std::min<uint32_t>(TX_MAXROW, uint32_t(r2) + nCount));
    else
        e2 = uint16_t(std::min<uint32_t>(TX_MAXCOL, uint32_t(c2) + nCount));
    // Checks the extended range, as the target lies outside the source and may be protected on its
    // own.
    if (!rDoc.IsBlockEditable(t, c1, r1, e2, f2)) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return;
    }
    if (bRecordUndo) {
        auto pUndoDoc = TxMakeUndoDocument(rDoc, t, t, false, false);
        rDoc.CopyToDocument(c1, r1, t, e2, f2, t, IDF_ALL, false, *pUndoDoc);
        // The number of lines that fit on the sheet, taken from the capped end; it is smaller than
        // nCount when the fill reaches the edge.
        const uint16_t nAdded = nDirection == FILL_DOWN ? uint16_t(f2 - r2) : uint16_t(e2 - c2);
        RecordUndo(rShell_, new TxUndoFill(&rShell_, TxAddress(c1, r1, t), TxAddress(e2, f2, t), std::move(pUndoDoc),
                                           nDirection, TX_FILLCMD_AUTO, 0, 1.0, TX_FILL_NO_LIMIT, true, nAdded));
    }
    {
        WaitCursor aWait;
        rDoc.Fill(c1, r1, c2, r2, nDirection, nCount, TX_FILLCMD_AUTO, 0, 1.0, TX_FILL_NO_LIMIT);
    }
    // The mark grows to source and target together, so the filled cells are selected afterwards.
    RestartMarking();
    rDoc.ResetMark();
    rDoc.SetMarkArea(c1, r1, t, e2, f2, t);
    rDoc.SetDirty();
    rShell_.PostPaint(0, 0, 0, 255, 8191, 255, PAINT_GRID, 0);
    BroadcastDocChanged(rShell_);
    rShell_.SetDocumentModified(true);
}

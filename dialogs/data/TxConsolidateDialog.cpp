/*
 * Edits a copy of the consolidation parameters: a list of source areas, a destination cell, a
 * function and three options. Source areas are kept as text in aAreas_; Add normalises and appends
 * them, and OkClicked parses them back into the result. References come from typing, from the name
 * lists, or from SetReference, which writes to the edit that RefEdit picks. The dialog can run
 * with handlers, where OK calls fnOk_ and then fnClose_, or without them, where it ends with a
 * return code.
 */
#include "dialogs/data/TxConsolidateDialog.h"

#include <algorithm>
#include <initializer_list>

#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "dialogs/data/TxNamedAreas.h"

namespace {

// Function codes by list position (the names: the dialog's strings 1..11).
constexpr uint16_t aCodes[] = {9, 3, 1, 4, 5, 6, 2, 7, 8, 10, 11};
constexpr uint16_t STR_FUNC_FIRST = 1;
// Program strings: an area listed already, a text that is no reference,
// the first entry of the name lists.
constexpr uint16_t TXSTR_AREA_LISTED = 104;
constexpr uint16_t TXSTR_BAD_REFERENCE = 105;
constexpr uint16_t TXSTR_NO_NAME = 25108;

}  // namespace

// A position past the table, including "nothing selected", gives 9, the code of the first entry.
uint16_t TxConsolidateDialog::CodeOfPos(uint16_t nPos) { return nPos < std::size(aCodes) ? aCodes[nPos] : 9; }

// The inverse of CodeOfPos: code 1 is at position 2. An unknown code selects the first entry.
uint16_t TxConsolidateDialog::PosOfCode(uint16_t nCode) {
    for (uint16_t i = 0; i < std::size(aCodes); ++i)
        if (aCodes[i] == nCode) return i;
    return 0;
}

TxConsolidateDialog::TxConsolidateDialog(Window* pParent, TxDocument& rDoc, uint16_t nTab,
                                         const TxConsolidateParams& rParams)
    : TxModalDialog(pParent, RID_TX_CONSOLIDATE_DIALOG), rDoc_(rDoc), nTab_(nTab), aParams_(rParams),
      aFuncText_(this, 11), aAreasText_(this, 12), aSourceText_(this, 13), aDestText_(this, 14), aFunctions_(this, 1, WB_DROPDOWN),
      aAreas_(this, 2), aSourceNames_(this, 3, WB_DROPDOWN), aDestNames_(this, 4, WB_DROPDOWN), aSource_(this, 3),
      aDest_(this, 4), aAdd_(this, 5), aRemove_(this, 6), aMore_(this, 60), aOptionsFrame_(this, 10), aByRow_(this, 1),
      aByCol_(this, 2), aLinks_(this, 3), pRefEdit_(&aSource_) {
    for (uint16_t i = 0; i < std::size(aCodes); ++i) aFunctions_.InsertEntry(GetDialogString(uint16_t(STR_FUNC_FIRST + i)));
    aFunctions_.SelectEntryPos(PosOfCode(rParams.eFunction));
    aByRow_.Check(rParams.bByRow);
    aByCol_.Check(rParams.bByCol);
    aLinks_.Check(rParams.bReferenceData);
    // Areas on tables the document no longer has are dropped.
    for (const TxArea& r : rParams.GetAreas()) {
        if (r.nTab >= rDoc_.GetTableCount()) continue;
        String aText;
        FormatAreaText(r, aText, &rDoc_, false);
        aAreas_.InsertEntry(aText);
    }
    // A destination on a table that is gone leaves the edit empty, and OK then asks for a
    // reference.
    if (rParams.nTab < rDoc_.GetTableCount()) {
        String aText;
        MakeRefText(aText, &rDoc_, TX_ANYTAB, TxRefAddress(rParams.nCol, rParams.nRow, rParams.nTab, false, false, false));
        aDest_.SetText(aText);
    }
    // Both name lists show aNamed_ in its order after one leading "no name" entry, so list
    // position n stands for aNamed_[n - 1]. ListSelected relies on that shift.
    aNamed_ = TxCollectNamedAreas(rDoc_);
    for (ListBox* p : {&aSourceNames_, &aDestNames_}) {
        p->InsertEntry(TxProgramString(TXSTR_NO_NAME));
        for (const auto& r : aNamed_) p->InsertEntry(r.first);
        p->SelectEntryPos(0);
        p->SetSelectHdl([this](ListBox& r) { ListSelected(r); });
    }
    aAreas_.SetSelectHdl([this](ListBox& r) { ListSelected(r); });
    aSource_.SetModifyHdl([this](Edit&) { aAdd_.Enable(!aSource_.GetText().IsEmpty()); });
    // A destination typed by hand no longer belongs to a name, so the list returns to its first
    // entry.
    aDest_.SetModifyHdl([this](Edit&) { aDestNames_.SelectEntryPos(0); });
    // The edit last focused is remembered, because the focus may be on another control when a
    // reference arrives.
    aSource_.SetGetFocusHdl([this](Edit&) { pRefEdit_ = &aSource_; });
    aDest_.SetGetFocusHdl([this](Edit&) { pRefEdit_ = &aDest_; });
    aAdd_.SetClickHdl([this](PushButton&) { Add(); });
    aMore_.SetClickHdl([this](PushButton&) { Expand(!bExpanded_); });
    aRemove_.SetClickHdl([this](PushButton&) { Remove(); });
    aAdd_.Enable(false);
    aRemove_.Enable(false);
    aOk_.SetClickHdl([this](PushButton&) { OkClicked(); });
    aCancel_.SetClickHdl([this](PushButton&) {
        if (fnClose_)
            fnClose_();
        else
            EndDialog(RET_CANCEL);
    });
    Arrange(LayoutBox()
                .Add(aFuncText_)
                .Add(aFunctions_)
                .Add(aAreasText_)
                .Add(aAreas_)
                .Add(aSourceText_)
                .Add(LayoutBox(LayoutBox::ROW).Add(aSourceNames_).Add(aSource_).Add(aAdd_).Add(aRemove_))
                .Add(aDestText_)
                .Add(LayoutBox(LayoutBox::ROW).Add(aDestNames_).Add(aDest_))
                .Add(LayoutBox(LayoutBox::ROW).Add(aMore_).AddStretch())
                .Add(aOptionsFrame_, LayoutBox(LayoutBox::ROW).Add(aByRow_).Add(aByCol_).Add(aLinks_)));
    // The options start unfolded if one of them is set, so an active option is never hidden at
    // first.
    Expand(rParams.bByCol || rParams.bByRow || rParams.bReferenceData);
    aSource_.SetText(String());
    aSource_.GrabFocus();
}

// Folding only hides the controls; OkClicked still reads the check boxes, so their settings count
// while hidden.
void TxConsolidateDialog::Expand(bool bExpand) {
    bExpanded_ = bExpand;
    for (Window* p : std::initializer_list<Window*>{&aOptionsFrame_, &aByRow_, &aByCol_, &aLinks_}) p->Show(bExpand);
}

// A focused source or destination edit wins; otherwise the last one used is taken. pRefEdit_
// starts at the source edit, so there is a target before either has had the focus.
Edit& TxConsolidateDialog::RefEdit() {
    if (GetFocusControl() == &aSource_ || GetFocusControl() == &aDest_) pRefEdit_ = static_cast<Edit*>(GetFocusControl());
    return *pRefEdit_;
}

// The corners may come in any order. For columns 3 and 1 and rows 5 and 2, the source edit gets
// columns 1 to 3 and rows 2 to 5, while the destination takes just the cell at column 1, row 2, on
// table t1.
void TxConsolidateDialog::SetReference(uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2, uint16_t r2, uint16_t t2) {
    Edit& rEdit = RefEdit();
    String aText;
    if (&rEdit == &aSource_) {
        FormatRangeText(TxAddress(std::min(c1, c2), std::min(r1, r2), std::min(t1, t2)),
                        TxAddress(std::max(c1, c2), std::max(r1, r2), std::max(t1, t2)), aText, &rDoc_);
        aSource_.SetText(aText);
        aAdd_.Enable(!aText.IsEmpty());
    } else {
        MakeRefText(aText, &rDoc_, TX_ANYTAB, TxRefAddress(std::min(c1, c2), std::min(r1, r2), t1, false, false, false));
        aDest_.SetText(aText);
        aDestNames_.SelectEntryPos(0);
    }
}

void TxConsolidateDialog::ListSelected(ListBox& rList) {
    if (&rList == &aAreas_) {
        aRemove_.Enable(aAreas_.GetSelectEntryPos() != LISTBOX_ENTRY_NOTFOUND);
        return;
    }
    // The first entry, no selection or a position past the names clears the edit; position 3 takes
    // aNamed_[2].
    const uint16_t n = rList.GetSelectEntryPos();
    const bool bSource = &rList == &aSourceNames_;
    Edit& rEdit = bSource ? aSource_ : aDest_;
    if (n == LISTBOX_ENTRY_NOTFOUND || n == 0 || size_t(n - 1) >= aNamed_.size()) {
        rEdit.SetText(String());
    } else {
        const String& rSymbol = aNamed_[n - 1].second;
        // The destination is a single cell, so only the first reference of the named area is used
        // there.
        rEdit.SetText(bSource ? rSymbol : GetFirstRefText(rSymbol));
    }
    if (bSource) aAdd_.Enable(!aSource_.GetText().IsEmpty());
}

// The text is tried as a range over several tables first, and as a single reference only if that
// fails. What cannot be read either way shows an error and puts the focus back on the edit.
void TxConsolidateDialog::Add() {
    const String aText = aSource_.GetText();
    if (aText.IsEmpty()) return;
    std::vector<TxArea> aTabAreas;
    if (ParseTabRangeText(aText, &rDoc_, &aTabAreas)) {
        // A range over several tables: one area per table.
        for (const TxArea& r : aTabAreas) {
            String aOne;
            FormatAreaText(r, aOne, &rDoc_, false);
            // Areas already listed are skipped without a message here, so the tables still missing
            // are added.
            if (aAreas_.GetEntryPos(aOne) == LISTBOX_ENTRY_NOTFOUND) aAreas_.InsertEntry(aOne);
        }
        return;
    }
    TxRefAddress aStart, aEnd;
    if (!ParseRefRangeText(aText, &rDoc_, nTab_, nullptr, &aStart, &aEnd)) {
        ShowError(GetStringResource(TXSTR_BAD_REFERENCE));
        aSource_.GrabFocus();
        return;
    }
    // Sorting the corners gives one spelling per area, whichever corner was typed first. The
    // duplicate check below compares texts and would miss an area written the other way round.
    String aNormal;
    FormatAreaText(TxArea(aStart.GetTab(), std::min(aStart.GetCol(), aEnd.GetCol()),
                          std::min(aStart.GetRow(), aEnd.GetRow()), std::max(aStart.GetCol(), aEnd.GetCol()),
                          std::max(aStart.GetRow(), aEnd.GetRow())),
                   aNormal, &rDoc_, false);
    // The edit shows the normalised text even if the area turns out to be listed already.
    aSource_.SetText(aNormal);
    if (aAreas_.GetEntryPos(aNormal) != LISTBOX_ENTRY_NOTFOUND) {
        ShowError(GetStringResource(TXSTR_AREA_LISTED));
        return;
    }
    aAreas_.InsertEntry(aNormal);
}

void TxConsolidateDialog::Remove() {
    const uint16_t n = aAreas_.GetSelectEntryPos();
    if (n != LISTBOX_ENTRY_NOTFOUND) aAreas_.RemoveEntry(n);
    // The button stays off until ListSelected sees a new selection in the area list.
    aRemove_.Enable(false);
}

// With no areas there is nothing to consolidate, so OK acts like Cancel and fnOk_ is not called.
// Otherwise the destination must parse before the result is built; on an error the dialog stays
// open.
void TxConsolidateDialog::OkClicked() {
    if (aAreas_.GetEntryCount() == 0) {
        if (fnClose_)
            fnClose_();
        else
            EndDialog(RET_CANCEL);
        return;
    }
    TxRefAddress aDest;
    if (!ParseRefText(aDest_.GetText(), &rDoc_, nTab_, nullptr, &aDest)) {
        ShowError(GetStringResource(TXSTR_BAD_REFERENCE));
        aDest_.GrabFocus();
        return;
    }
    std::vector<TxArea> aList;
    for (uint16_t i = 0; i < aAreas_.GetEntryCount(); ++i) {
        TxArea a;
        // Only entries that parse as a range reach the result.
        if (ParseRangeText(aAreas_.GetEntry(i), a, &rDoc_, nTab_)) aList.push_back(a);
    }
    // Starting from the parameters passed in keeps whatever the dialog has no control for.
    aResult_ = aParams_;
    aResult_.nCol = aDest.GetCol();
    aResult_.nRow = aDest.GetRow();
    aResult_.nTab = aDest.GetTab();
    aResult_.eFunction = CodeOfPos(aFunctions_.GetSelectEntryPos());
    aResult_.bByCol = aByCol_.IsChecked();
    aResult_.bByRow = aByRow_.IsChecked();
    aResult_.bReferenceData = aLinks_.IsChecked();
    aResult_.SetAreas(aList);
    // Without an OK handler the result waits in aResult_ and the dialog ends with RET_OK.
    if (!fnOk_) {
        EndDialog(RET_OK);
        return;
    }
    // The handler gets the finished parameters before the dialog is closed; fnClose_ comes last,
    // and no member is used after it.
    fnOk_(aResult_);
    if (fnClose_) fnClose_();
}

/*
 * Builds three filter dialogs that turn their controls into a TxQueryParams. The standard and
 * pivot dialogs share the three condition rows, the special dialog reads its conditions from a
 * criteria area in the table, and the standard and special dialogs share the options manager. On
 * OK the dialogs work on a copy of the parameters, check it and store it as the result only when
 * the checks pass; a failed check shows a message, moves the focus and keeps the dialog open. The
 * standard and special dialogs then call their handlers if an OK handler is set, while the pivot
 * dialog ends directly.
 */
#include "dialogs/data/TxFilterDialog.h"

#include <algorithm>

#include "core/TxAddress.h"
#include "core/TxCollection.h"
#include "core/TxDatabaseRange.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxNamedRange.h"
#include "core/TxTableQuery.h"
#include "dialogs/data/TxSortDialog.h"
#include "numfmt/NumberFormatter.h"
#include "rtools/LocaleSettings.h"
#include "rtools/ResourceManager.h"

namespace {

// The last column offered in the field lists: for an area over columns 1 to 300 the lists end at
// column 200.
constexpr uint16_t MAX_FIELD = 200;
constexpr uint16_t TYPE_CRITERIA = 2;  // a named range meant as criteria area
constexpr uint16_t TYPE_COPY_TO = 32 | 64 | 128;
// The order is part of the data: a list position is stored as the operator code and read back as a
// position, so ">=" at position 4 is nOp 4. Reordering the texts would change the meaning of
// filters.
const char* const OPERATORS[] = {"=", "<", ">", "<=", ">=", "<>"};
// Position 0 stands for TX_QUERY_AND and position 1 for TX_QUERY_OR; Put and Reset rely on this.
const char* const CONNECTORS[] = {"UND", "ODER"};

String ProgramString(uint16_t nId) {
    // The resource manager is static, so it is set up at the first call and then shared by all
    // later ones.
    static const ResourceManager aRes(String("tabrix3"));
    return aRes.GetString(nId);
}

// Collects in list order the named ranges that have at least one bit of nTypes set. The pointers
// belong to the document's list, and without a document or a list the result is empty.
std::vector<const TxNamedRange*> NamedRanges(const TxDocument* pDoc, uint16_t nTypes) {
    std::vector<const TxNamedRange*> a;
    if (!pDoc || !pDoc->GetRangeName()) return a;
    const TxNamedRangeList& rList = *pDoc->GetRangeName();
    for (uint16_t i = 0; i < rList.GetCount(); ++i)
        if (const TxNamedRange* p = rList.GetRange(i); p && (p->GetType() & nTypes)) a.push_back(p);
    return a;
}

String SymbolOf(const TxNamedRange& r) {
    String a;
    r.GetSymbol(a);
    return a;
}

// Cuts a range down to its first cell: "$A$1:$B$5" becomes "$A$1". Text without a colon comes back
// unchanged.
String BeforeColon(String a) {
    const uint16_t n = a.Search(':');
    if (n != STRING_NOTFOUND) a.Erase(n);
    return a;
}

// The area with the name of the database range that has exactly it.
String AreaLabel(const TxDocument* pDoc, uint16_t nTab, const TxQueryParams& r, const TxDatabaseRange** ppRange) {
    String aText;
    // Cleared before the early return, so the caller gets a null pointer and not an old value when
    // there is no document.
    if (ppRange) *ppRange = nullptr;
    if (!pDoc) return aText;
    FormatAreaText(TxArea(nTab, r.nCol1, r.nRow1, r.nCol2, r.nRow2), aText, pDoc, false);
    const TxDatabaseRange* pRange = pDoc->GetDBAtArea(r.nCol1, r.nRow1, r.nCol2, r.nRow2, nTab);
    String aName = ProgramString(RID_STR_UNNAMED);
    // The unnamed range is labelled like an area without a range, but it still goes out through
    // ppRange, because its labels flag is wanted.
    if (pRange && pRange->GetName() != GetStringResource(39 /* the unnamed range */)) aName = pRange->GetName();
    if (ppRange) *ppRange = pRange;
    aText += " (";
    aText += aName;
    aText += ")";
    return aText;
}

// A condition's regular expression that does not compile: the search's
// message; false then.
bool PatternsValid(const TxDocument* pDoc, uint16_t nTab, const TxQueryParams& r) {
    if (!r.bRegExp || !pDoc || !pDoc->GetTable(nTab)) return true;
    // A matcher is built just for this test, from the finished parameters. The caller must
    // therefore have filled in the conditions and bRegExp before.
    return !TxQueryMatcher(*pDoc->GetTable(nTab), r).HasPatternFault();
}

}  // namespace

// ---------------------------------------------------------------------------
// Options manager

TxFilterOptionsManager::TxFilterOptionsManager(TxModalDialog& rDialog, const TxDocument* pDoc, uint16_t nTab,
                                               TxQueryParams& rParams, PushButton& rMore, CheckBox& rCaseSens,
                                               CheckBox& rRegExp, CheckBox& rHeader, CheckBox& rNoDuplicates,
                                               CheckBox& rCopyResult, ListBox& rAreaList, Edit& rCopyTo,
                                               FixedText& rAreaWord, FixedText& rArea, GroupBox& rFrame)
    : rDialog_(rDialog), pDoc_(pDoc), nTab_(nTab), rParams_(rParams), rMore_(rMore), rCopyResult_(rCopyResult),
      rAreaList_(rAreaList), rCopyTo_(rCopyTo) {
    // The controls that Expand shows and hides together. The button rMore_ is not among them, as
    // it has to stay visible to open the options again.
    aOptions_ = {&rCaseSens, &rRegExp, &rHeader, &rNoDuplicates, &rCopyResult, &rAreaList,
                 &rCopyTo,   &rAreaWord, &rArea, &rFrame};
    rAreaList_.SetSelectHdl([this](ListBox&) { NamedAreaSelected(); });
    rCopyTo_.SetModifyHdl([this](Edit&) { CopyToModified(); });
    rCopyResult_.SetClickHdl([this](CheckBox& r) {
        rAreaList_.Enable(r.IsChecked());
        rCopyTo_.Enable(r.IsChecked());
        if (r.IsChecked()) rCopyTo_.GrabFocus();
    });
    rMore_.SetClickHdl([this](PushButton&) { Expand(!bExpanded_); });
    rCaseSens.Check(rParams_.bCaseSens);
    rHeader.Check(rParams_.bHasHeader);
    rRegExp.Check(rParams_.bRegExp);
    // The box has the opposite sense of the flag: bDuplicate true means duplicates stay, so the
    // box is unchecked. The OK handlers turn it round again.
    rNoDuplicates.Check(!rParams_.bDuplicate);
    // This first entry means no named area. It shifts the candidates by one, so list position n
    // belongs to aCandidates_[n - 1].
    rAreaList_.InsertEntry(ProgramString(RID_STR_NO_FIELD));
    rAreaList_.SelectEntryPos(0);
    rCopyTo_.SetText(String());
    if (pDoc_) {
        aCandidates_ = NamedRanges(pDoc_, TYPE_COPY_TO);
        for (const TxNamedRange* p : aCandidates_) rAreaList_.InsertEntry(p->GetName());
        const TxDatabaseRange* pRange = nullptr;
        rArea.SetText(AreaLabel(pDoc_, nTab_, rParams_, &pRange));
        if (pRange) {
            // An existing database range decides over the labels flag that came with the
            // parameters.
            rHeader.Check(pRange->HasHeader());
            // A named range owns its labels flag.
            if (pRange->GetName() != GetStringResource(39)) rHeader.Enable(false);
        }
    }
    // A filter that copies its result shows where, with the box checked.
    const bool bCopy = pDoc_ && !rParams_.bInplace;
    // The list and the edit are enabled by hand to match the box, as its click handler does when
    // the user clicks.
    rCopyResult_.Check(bCopy);
    rAreaList_.Enable(bCopy);
    rCopyTo_.Enable(bCopy);
    if (bCopy) {
        String aText;
        MakeRefText(aText, pDoc_, TX_ANYTAB,
                    TxRefAddress(rParams_.nDestCol, rParams_.nDestRow, rParams_.nDestTab, false, false, false));
        rCopyTo_.SetText(aText);
        // Selects the named area that has this destination, or the first entry if none has it.
        CopyToModified();
    }
}

bool TxFilterOptionsManager::IsCopyToValid(const String& rText) const {
    // Just the part before the colon is checked, so a whole range is accepted when its first cell
    // is valid.
    return ParseRefText(BeforeColon(rText), pDoc_, nTab_);
}

void TxFilterOptionsManager::Expand(bool bExpand) {
    bExpanded_ = bExpand;
    for (Window* p : aOptions_) p->Show(bExpand);
}

void TxFilterOptionsManager::NamedAreaSelected() {
    // Position 0, and a missing selection, empty the edit. For a named area just its first cell is
    // taken over, since the copy needs a start cell and no extent.
    const uint16_t nPos = rAreaList_.GetSelectEntryPos();
    if (nPos >= 1 && nPos <= aCandidates_.size())
        rCopyTo_.SetText(BeforeColon(SymbolOf(*aCandidates_[nPos - 1])));
    else
        rCopyTo_.SetText(String());
}

void TxFilterOptionsManager::CopyToModified() {
    if (aCandidates_.empty()) {
        rAreaList_.SelectEntryPos(0);
        return;
    }
    const String& rText = rCopyTo_.GetText();
    // Text that is neither a range nor a cell, such as a half typed reference, leaves the list
    // selection alone. A valid reference without a matching name falls back to position 0.
    if (!ParseRefRangeText(rText, pDoc_, nTab_) && !ParseRefText(rText, pDoc_, nTab_)) return;
    uint16_t nPos = 0;
    // The loop stops at the first match, because nPos is then no longer 0. With two names for the
    // same area the earlier one is selected.
    for (size_t i = 0; i < aCandidates_.size() && !nPos; ++i)
        if (SymbolOf(*aCandidates_[i]) == rText) nPos = uint16_t(i + 1);
    rAreaList_.SelectEntryPos(nPos);
}

// ---------------------------------------------------------------------------
// The condition rows

TxFilterConditions::TxFilterConditions(TxModalDialog& rDialog, const TxDocument* pDoc, uint16_t nTab,
                                       const TxQueryParams& rParams)
    : aConnectLabel_(&rDialog, 20), aFieldLabel_(&rDialog, 21), aCondLabel_(&rDialog, 22),
      aValueLabel_(&rDialog, 23), aConnect2_(&rDialog, 27, WB_DROPDOWN), aConnect3_(&rDialog, 28, WB_DROPDOWN),
      aField1_(&rDialog, 24, WB_DROPDOWN), aField2_(&rDialog, 25, WB_DROPDOWN), aField3_(&rDialog, 26, WB_DROPDOWN),
      aCond1_(&rDialog, 29, WB_DROPDOWN), aCond2_(&rDialog, 30, WB_DROPDOWN), aCond3_(&rDialog, 31, WB_DROPDOWN),
      aValue1_(&rDialog, 32), aValue2_(&rDialog, 33), aValue3_(&rDialog, 34), aValues1_(&rDialog, 42, WB_DROPDOWN),
      aValues2_(&rDialog, 43, WB_DROPDOWN), aValues3_(&rDialog, 44, WB_DROPDOWN), rDialog_(rDialog), pDoc_(pDoc),
      nTab_(nTab), aArea_(rParams) {
    // The first row has no row before it to be joined to, so its connector is null. Code that runs
    // over the rows has to test for this.
    apConnect_[0] = nullptr, apConnect_[1] = &aConnect2_, apConnect_[2] = &aConnect3_;
    apField_[0] = &aField1_, apField_[1] = &aField2_, apField_[2] = &aField3_;
    apCond_[0] = &aCond1_, apCond_[1] = &aCond2_, apCond_[2] = &aCond3_;
    apValue_[0] = &aValue1_, apValue_[1] = &aValue2_, apValue_[2] = &aValue3_;
    apValues_[0] = &aValues1_, apValues_[1] = &aValues2_, apValues_[2] = &aValues3_;
    for (uint16_t i = 0; i < 3; ++i) {
        for (const char* p : OPERATORS) apCond_[i]->InsertEntry(String(p));
        if (apConnect_[i]) {
            for (const char* p : CONNECTORS) apConnect_[i]->InsertEntry(String(p));
            apConnect_[i]->SetSelectHdl([this](ListBox& r) { ListSelected(r); });
        }
        apField_[i]->SetSelectHdl([this](ListBox& r) { ListSelected(r); });
        // A value picked from the column's entries goes into the value.
        apValues_[i]->SetSelectHdl([this, i](ListBox& r) { apValue_[i]->SetText(r.GetSelectEntry()); });
    }
    bHeader_ = rParams.bHasHeader;
    // The field lists must be filled before Reset, which looks up list positions for the columns
    // of the entries.
    FillFieldLists(bHeader_);
    Reset(rParams);
}

void TxFilterConditions::LayoutInto(LayoutBox& rBox, GroupBox& rFrame) {
    // The grid is built from five columns side by side. The stretch in the connector column takes
    // the place of the missing first connector, and the one in the last column takes the place of
    // a heading.
    LayoutBox aGrid(LayoutBox::ROW);
    LayoutBox aC, aF, aO, aV, aL;
    aC.Add(aConnectLabel_).AddStretch().Add(aConnect2_).Add(aConnect3_);
    aF.Add(aFieldLabel_).Add(aField1_).Add(aField2_).Add(aField3_);
    aO.Add(aCondLabel_).Add(aCond1_).Add(aCond2_).Add(aCond3_);
    aV.Add(aValueLabel_).Add(aValue1_).Add(aValue2_).Add(aValue3_);
    aL.AddStretch().Add(aValues1_).Add(aValues2_).Add(aValues3_);
    aGrid.Add(std::move(aC)).Add(std::move(aF)).Add(std::move(aO)).Add(std::move(aV)).Add(std::move(aL));
    rBox.Add(rFrame, std::move(aGrid));
}

uint16_t TxFilterConditions::FieldPos(uint16_t nCol) const {
    // The search skips element 0, a placeholder for the "none" entry; otherwise column 0 would be
    // found there. With columns 3 to 5, aColumns_ is {0, 3, 4, 5} and column 4 gives position 2. A
    // column not in the list gives 0, which is "none".
    auto it = std::find(aColumns_.begin() + 1, aColumns_.end(), nCol);
    return it == aColumns_.end() ? 0 : uint16_t(it - aColumns_.begin());
}

// Rebuilds the three field lists and aColumns_ in step, so that a list position is also the index
// of its column. The selections are lost with the old entries, and the caller has to set them
// again.
void TxFilterConditions::FillFieldLists(bool bHeader) {
    bHeader_ = bHeader;
    for (ListBox* p : apField_) {
        p->Clear();
        p->InsertEntry(ProgramString(RID_STR_FIELD_NONE));
    }
    aColumns_.assign(1, 0);
    if (!pDoc_) return;
    const uint16_t nLast = std::min<uint16_t>(aArea_.nCol2, MAX_FIELD);
    for (uint32_t c = aArea_.nCol1; c <= nLast; ++c) {
        String aText;
        if (bHeader) pDoc_->GetString(uint16_t(c), aArea_.nRow1, nTab_, aText);
        // Used without labels and also for an empty label cell, so no entry is left blank.
        if (aText.IsEmpty()) aText = TxColumnLabel(ProgramString(RID_STR_COLUMN_WORD), uint16_t(c));
        for (ListBox* p : apField_) p->InsertEntry(aText);
        aColumns_.push_back(uint16_t(c));
    }
}

// Brings the value list back to its two fixed entries and also empties the value edit.
// FillValueList leaves the edit alone.
void TxFilterConditions::ClearValueList(uint16_t nRow) {
    ListBox& r = *apValues_[nRow];
    r.Clear();
    r.InsertEntry(ProgramString(RID_STR_NONEMPTY_CELLS));
    r.InsertEntry(ProgramString(RID_STR_EMPTY_CELLS));
    apValue_[nRow]->SetText(String());
}

void TxFilterConditions::FillValueList(uint16_t nRow) {
    ListBox& r = *apValues_[nRow];
    r.Clear();
    r.InsertEntry(ProgramString(RID_STR_NONEMPTY_CELLS));
    r.InsertEntry(ProgramString(RID_STR_EMPTY_CELLS));
    const uint16_t nPos = apField_[nRow]->GetSelectEntryPos();
    // Without a document or a chosen field the list keeps just the two fixed entries.
    if (!pDoc_ || nPos == 0 || nPos >= aColumns_.size()) return;
    TxStrCollection aEntries(TXCOLL_MAXCOUNT, 64, false);
    if (!pDoc_->GetFilterEntries(aColumns_[nPos], aArea_.nRow1, nTab_, aEntries)) return;
    // Numbers by value, then the texts in German order.
    NumberFormatter* pFormatter = pDoc_->GetFormatter();
    const LocaleSettings& rLocale = GetGlobalLocaleSettings();
    std::vector<std::pair<double, String>> aNumbers;
    std::vector<String> aTexts;
    for (uint16_t i = 0; i < aEntries.GetCount(); ++i) {
        const String& s = static_cast<const TxStringData*>(aEntries.At(i))->GetString();
        uint32_t nKey = 0;
        double f = 0.0;
        // Sorting by value puts "9" before "10", which a text comparison would turn round. Without
        // a formatter all entries count as texts.
        if (pFormatter && pFormatter->ParseNumber(s, nKey, f))
            aNumbers.emplace_back(f, s);
        else
            aTexts.push_back(s);
    }
    // The stable sort keeps entries of equal value, such as "1" and "1,0", in the order
    // GetFilterEntries gave them.
    std::stable_sort(aNumbers.begin(), aNumbers.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::stable_sort(aTexts.begin(), aTexts.end(), [&](const String& a, const String& b) {
        return rLocale.Compare(a, b, LOCALE_CAPITALS) == LOCALE_COMPARE_FIRST;
    });
    for (const auto& n : aNumbers) r.InsertEntry(n.second);
    for (const String& s : aTexts) r.InsertEntry(s);
}

void TxFilterConditions::EnableRow(uint16_t nRow, bool bConnect, bool bRest) {
    if (apConnect_[nRow]) apConnect_[nRow]->Enable(bConnect);
    apField_[nRow]->Enable(bRest);
    apCond_[nRow]->Enable(bRest);
    apValue_[nRow]->Enable(bRest);
    apValues_[nRow]->Enable(bRest);
}

// Shows the first three entries in the rows in three passes: contents, connectors, then enabling.
// The last pass reads the selections of the first two and the state of the row before, so the
// order matters. With one entry, row two has just its connector open and row three is closed.
void TxFilterConditions::Reset(const TxQueryParams& rParams) {
    for (uint16_t i = 0; i < 3; ++i) {
        const TxQueryEntry& e = rParams.aEntry[i];
        const bool bActive = i < rParams.GetEntryCount();
        String aValue;
        uint16_t nOp = 0;
        if (bActive) {
            if (e.nOp == TX_QUERY_EMPTY)
                aValue = ProgramString(RID_STR_EMPTY_CELLS);
            else if (e.nOp == TX_QUERY_NOT_EMPTY)
                aValue = ProgramString(RID_STR_NONEMPTY_CELLS);
            else
                aValue = e.aStr, nOp = e.nOp;
        }
        // The field has to be selected before FillValueList, which reads its column from that
        // selection.
        apField_[i]->SelectEntryPos(bActive ? FieldPos(e.nField) : 0);
        // Codes without a text in OPERATORS show as "=", as do the two conditions for empty and
        // non-empty cells, whose meaning is in the value text.
        apCond_[i]->SelectEntryPos(nOp < 6 ? nOp : 0);
        FillValueList(i);
        apValue_[i]->SetText(aValue);
    }
    for (uint16_t i = 1; i < 3; ++i) {
        if (apField_[i - 1]->GetSelectEntryPos() != 0 && apField_[i]->GetSelectEntryPos() != 0)
            apConnect_[i]->SelectEntryPos(rParams.aEntry[i].nConnect == TX_QUERY_AND ? 0 : 1);
        else
            apConnect_[i]->SelectEntryPos(apConnect_[i]->GetSelectEntryPos(), false);
    }
    for (uint16_t i = 1; i < 3; ++i) {
        // The IsEnabled test passes a closed row on to the next one, which is why the rows are
        // handled in ascending order.
        const bool bBefore = apField_[i - 1]->GetSelectEntryPos() != 0 && apField_[i - 1]->IsEnabled();
        const bool bConnected = apConnect_[i]->GetSelectEntryPos() != LISTBOX_ENTRY_NOTFOUND;
        EnableRow(i, bBefore, bBefore && bConnected);
    }
}

// Keeps the rows filled from top to bottom: a field opens the next connector, and a connector
// opens the rest of its own row. The sender is recognised by its address, as the field and
// connector lists share this handler.
void TxFilterConditions::ListSelected(ListBox& rList) {
    for (uint16_t i = 0; i < 3; ++i) {
        if (&rList == apField_[i]) {
            if (rList.GetSelectEntryPos() == 0) {
                // No field: the rows after it are cleared and closed.
                ClearValueList(i);
                for (uint16_t k = uint16_t(i + 1); k < 3; ++k) {
                    apConnect_[k]->SelectEntryPos(apConnect_[k]->GetSelectEntryPos(), false);
                    apField_[k]->SelectEntryPos(0);
                    apCond_[k]->SelectEntryPos(0);
                    ClearValueList(k);
                    EnableRow(k, false, false);
                }
            } else {
                FillValueList(i);
                // Just the connector of the next row opens here; its field follows once the
                // connector is chosen. An open one is left as it is.
                if (i < 2 && !apConnect_[i + 1]->IsEnabled()) apConnect_[i + 1]->Enable(true);
            }
            return;
        }
        if (apConnect_[i] && &rList == apConnect_[i]) {
            if (!apField_[i]->IsEnabled()) EnableRow(i, true, true);
            return;
        }
    }
}

// Changes the column names between labels and plain column words while keeping the conditions. The
// saved positions remain valid because the columns and their order are the same; connectors and
// enabled states are not touched.
void TxFilterConditions::HeaderChanged(bool bHeader) {
    uint16_t aPos[3];
    String aText[3];
    for (uint16_t i = 0; i < 3; ++i) aPos[i] = apField_[i]->GetSelectEntryPos(), aText[i] = apValue_[i]->GetText();
    FillFieldLists(bHeader);
    for (uint16_t i = 0; i < 3; ++i) {
        apField_[i]->SelectEntryPos(aPos[i]);
        FillValueList(i);
        apValue_[i]->SetText(aText[i]);
    }
}

// Writes the rows into the parameters. Entries that the rows do not show must survive where
// possible, so the new ones are first gathered in aNew and the old ones beyond the third are set
// aside.
void TxFilterConditions::Put(TxQueryParams& r) const {
    const String aEmpty = ProgramString(RID_STR_EMPTY_CELLS), aNonEmpty = ProgramString(RID_STR_NONEMPTY_CELLS);
    TxQueryEntry aNew[3];
    uint16_t nCount = 0;
    for (uint16_t i = 0; i < 3; ++i) {
        const uint16_t nPos = apField_[i]->GetSelectEntryPos();
        // The first row without a field ends the filter, so the entries have no gaps even if later
        // rows hold something.
        if (nPos == 0 || nPos >= aColumns_.size() || !apField_[i]->IsEnabled()) break;
        TxQueryEntry& e = aNew[nCount++];
        e.bDoQuery = true;
        e.nField = aColumns_[nPos];
        const uint16_t nOp = apCond_[i]->GetSelectEntryPos();
        // A missing selection is also outside the six operators and counts as "equal".
        e.nOp = nOp < 6 ? nOp : uint16_t(TX_QUERY_EQUAL);
        const String& rValue = apValue_[i]->GetText();
        // The two fixed texts are recognised by their wording, whether picked or typed. They
        // replace the operator chosen in the row.
        if (rValue == aEmpty || rValue == aNonEmpty) {
            e.nOp = rValue == aEmpty ? TX_QUERY_EMPTY : TX_QUERY_NOT_EMPTY;
            e.bQueryByString = false;
            e.fVal = rValue == aEmpty ? TX_QUERY_VALUE_EMPTY : TX_QUERY_VALUE_NOT_EMPTY;
        } else {
            e.aStr = rValue;
            e.bQueryByString = true;
        }
        const uint16_t nConnect = apConnect_[i] ? apConnect_[i]->GetSelectEntryPos() : 0;
        // Without a selection, and in the first row, the entry gets TX_QUERY_AND.
        e.nConnect = nConnect == 1 ? TX_QUERY_OR : TX_QUERY_AND;
    }
    // The three rows stand for the first entries; later ones follow them.
    TxQueryEntry aRest[TX_MAXQUERY];
    uint16_t nRest = 0;
    for (uint16_t i = 3; i < r.GetEntryCount(); ++i) aRest[nRest++] = r.aEntry[i];
    for (TxQueryEntry& e : r.aEntry) e = TxQueryEntry();
    for (uint16_t i = 0; i < nCount; ++i) r.aEntry[i] = aNew[i];
    // The entries from the fourth on are kept just behind three full rows. With five old entries
    // and three rows in use, entries 3 and 4 stay; with two rows in use they are dropped, since
    // they would leave a gap at position 2.
    if (nCount == 3)
        for (uint16_t i = 0; i < nRest; ++i) r.aEntry[3 + i] = aRest[i];
}

// ---------------------------------------------------------------------------
// Standard filter

TxFilterDialog::TxFilterDialog(Window* pParent, const TxDocument* pDoc, uint16_t nTab, const TxQueryParams& rParams)
    : TxModalDialog(pParent, RID_TX_FILTER_DIALOG), pDoc_(pDoc), nTab_(nTab), aParams_(rParams), aOut_(rParams),
      aFrame_(this, 35), aRows_(*this, pDoc, nTab, rParams), aMore_(this, 60), aOptionsFrame_(this, 8),
      aNoDuplicates_(this, 1), aCaseSens_(this, 2), aRegExp_(this, 3), aHeader_(this, 4), aCopyResult_(this, 5),
      aAreaList_(this, 6, WB_DROPDOWN), aCopyTo_(this, 7), aAreaWord_(this, 9), aArea_(this, 10) {
    // Changing the labels box renames the fields in the rows at once.
    aHeader_.SetClickHdl([this](CheckBox& r) { aRows_.HeaderChanged(r.IsChecked()); });
    aOk_.SetClickHdl([this](PushButton&) { OkClicked(); });
    LayoutBox aBox;
    aRows_.LayoutInto(aBox, aFrame_);
    aBox.Add(LayoutBox(LayoutBox::ROW).Add(aMore_).AddStretch());
    aBox.Add(aOptionsFrame_, LayoutBox()
                                 .Add(LayoutBox(LayoutBox::ROW)
                                          .Add(LayoutBox().Add(aCaseSens_).Add(aRegExp_).Add(aNoDuplicates_))
                                          .Add(LayoutBox().Add(aHeader_).Add(aCopyResult_)))
                                 .Add(LayoutBox(LayoutBox::ROW).Add(aAreaList_).Add(aCopyTo_))
                                 .Add(LayoutBox(LayoutBox::ROW).Add(aAreaWord_).Add(aArea_).AddStretch()));
    Arrange(aBox);
    // The manager works on references to this dialog's controls, so it is made in the body, after
    // they all exist. It also sets their first values.
    pOptions_ = std::make_unique<TxFilterOptionsManager>(*this, pDoc_, nTab_, aParams_, aMore_, aCaseSens_, aRegExp_,
                                                         aHeader_, aNoDuplicates_, aCopyResult_, aAreaList_, aCopyTo_,
                                                         aAreaWord_, aArea_, aOptionsFrame_);
    // The options show when they matter: a filter that copies its result.
    pOptions_->Expand(!aParams_.bInplace);
    aRows_.aField1_.GrabFocus();
}

TxFilterDialog::~TxFilterDialog() = default;

// Collects rows and options into a copy, then checks the destination and the patterns. aOut_ is
// written after both checks, so a refused OK does not change the result.
void TxFilterDialog::OkClicked() {
    TxQueryParams a = aParams_;
    aRows_.Put(a);
    a.bHasHeader = aHeader_.IsChecked();
    a.bDuplicate = !aNoDuplicates_.IsChecked();
    a.bCaseSens = aCaseSens_.IsChecked();
    a.bRegExp = aRegExp_.IsChecked();
    TxRefAddress aRef;
    if (aCopyResult_.IsChecked()) {
        if (!pOptions_->IsCopyToValid(aCopyTo_.GetText()) ||
            !ParseCellRefText(pDoc_, BeforeColon(aCopyTo_.GetText()), nTab_, aRef)) {
            // The options are opened first, so that the edit getting the focus can be seen.
            if (!pOptions_->IsExpanded()) pOptions_->Expand(true);
            ShowError(GetStringResource(TXMSG_INVALID_REFERENCE));
            aCopyTo_.GrabFocus();
            return;
        }
        a.bInplace = false;
        a.nDestTab = aRef.GetTab(), a.nDestCol = aRef.GetCol(), a.nDestRow = aRef.GetRow();
    } else {
        a.bInplace = true;
        a.nDestTab = a.nDestCol = a.nDestRow = 0;
    }
    // Needs the conditions from Put and the bRegExp just read from the box, so it cannot move
    // further up.
    if (!PatternsValid(pDoc_, nTab_, a)) {
        ShowError(GetStringResource(TXMSG_BAD_PATTERN));
        // The check does not tell which condition failed, so the focus goes to the first row.
        aRows_.GetValueEdit(0).GrabFocus();
        return;
    }
    aOut_ = a;
    // Without an OK handler the dialog is ended with RET_OK and the caller fetches the result.
    // With one, closing is left to the close handler.
    if (!fnOk_) {
        EndDialog(RET_OK);
        return;
    }
    fnOk_(aOut_);
    if (fnClose_) fnClose_();
}

void TxFilterDialog::SetCloseHdl(std::function<void()> fn) {
    fnClose_ = std::move(fn);
    aCancel_.SetClickHdl([this](PushButton&) {
        if (fnClose_) fnClose_();
    });
}

void TxFilterDialog::SetCopyToReference(const String& rCell) {
    if (!pOptions_->IsExpanded()) pOptions_->Expand(true);
    // A click, unlike Check alone, also runs the handler that enables the list and the edit. The
    // test before it prevents a checked box from being switched off.
    if (!aCopyResult_.IsChecked()) aCopyResult_.Click();
    aCopyTo_.Type(rCell);
}

// ---------------------------------------------------------------------------
// Special filter

TxSpecialFilterDialog::TxSpecialFilterDialog(Window* pParent, const TxDocument* pDoc, uint16_t nTab,
                                             const TxQueryParams& rParams)
    : TxModalDialog(pParent, RID_TX_SPECIAL_FILTER_DIALOG), pDoc_(pDoc), nTab_(nTab), aParams_(rParams),
      aOut_(rParams), aCriteriaLabel_(this, 50), aCriteriaList_(this, 51, WB_DROPDOWN), aCriteriaEdit_(this, 52),
      aMore_(this, 60), aOptionsFrame_(this, 8), aNoDuplicates_(this, 1), aCaseSens_(this, 2), aRegExp_(this, 3),
      aHeader_(this, 4), aCopyResult_(this, 5), aAreaList_(this, 6, WB_DROPDOWN), aCopyTo_(this, 7),
      aAreaWord_(this, 9), aArea_(this, 10) {
    // As with the copy destinations, entry 0 stands for no name and position n for aCriteria_[n -
    // 1].
    aCriteria_ = NamedRanges(pDoc_, TYPE_CRITERIA);
    aCriteriaList_.InsertEntry(ProgramString(RID_STR_NO_FIELD));
    for (const TxNamedRange* p : aCriteria_) aCriteriaList_.InsertEntry(p->GetName());
    aCriteriaList_.SelectEntryPos(0);
    aCriteriaList_.SetSelectHdl([this](ListBox&) { CriteriaSelected(); });
    aCriteriaEdit_.SetModifyHdl([this](Edit&) { CriteriaModified(); });
    aOk_.SetClickHdl([this](PushButton&) { OkClicked(); });
    Arrange(LayoutBox()
                .Add(aCriteriaLabel_)
                .Add(LayoutBox(LayoutBox::ROW).Add(aCriteriaList_).Add(aCriteriaEdit_))
                .Add(LayoutBox(LayoutBox::ROW).Add(aMore_).AddStretch())
                .Add(aOptionsFrame_, LayoutBox()
                                         .Add(LayoutBox(LayoutBox::ROW)
                                                  .Add(LayoutBox().Add(aCaseSens_).Add(aRegExp_).Add(aNoDuplicates_))
                                                  .Add(LayoutBox().Add(aHeader_).Add(aCopyResult_)))
                                         .Add(LayoutBox(LayoutBox::ROW).Add(aAreaList_).Add(aCopyTo_))
                                         .Add(LayoutBox(LayoutBox::ROW).Add(aAreaWord_).Add(aArea_).AddStretch())));
    pOptions_ = std::make_unique<TxFilterOptionsManager>(*this, pDoc_, nTab_, aParams_, aMore_, aCaseSens_, aRegExp_,
                                                         aHeader_, aNoDuplicates_, aCopyResult_, aAreaList_, aCopyTo_,
                                                         aAreaWord_, aArea_, aOptionsFrame_);
    pOptions_->Expand(!aParams_.bInplace);
    aCriteriaEdit_.GrabFocus();
}

TxSpecialFilterDialog::~TxSpecialFilterDialog() = default;

void TxSpecialFilterDialog::CriteriaSelected() {
    const uint16_t nPos = aCriteriaList_.GetSelectEntryPos();
    // The whole area is taken over here, since the criteria need their full extent and not just a
    // start cell.
    aCriteriaEdit_.SetText(nPos >= 1 && nPos <= aCriteria_.size() ? SymbolOf(*aCriteria_[nPos - 1]) : String());
}

void TxSpecialFilterDialog::CriteriaModified() {
    if (!pDoc_ || aCriteria_.empty()) {
        aCriteriaList_.SelectEntryPos(0);
        return;
    }
    const String& rText = aCriteriaEdit_.GetText();
    // An unfinished reference leaves the selection as it is, so the list does not jump while the
    // user types.
    if (!ParseRefRangeText(rText, pDoc_, nTab_)) return;
    uint16_t nPos = 0;
    for (size_t i = 0; i < aCriteria_.size() && !nPos; ++i)
        if (SymbolOf(*aCriteria_[i]) == rText) nPos = uint16_t(i + 1);
    aCriteriaList_.SelectEntryPos(nPos);
}

void TxSpecialFilterDialog::OkClicked() {
    if (!pDoc_) return;
    TxQueryParams a = aParams_;
    TxRefAddress aRef;
    // aRef is filled just when the result is copied; otherwise the destination fields are set to 0
    // below.
    if (aCopyResult_.IsChecked() && !ParseCellRefText(pDoc_, BeforeColon(aCopyTo_.GetText()), nTab_, aRef)) {
        if (!pOptions_->IsExpanded()) pOptions_->Expand(true);
        ShowError(GetStringResource(TXMSG_INVALID_REFERENCE));
        aCopyTo_.GrabFocus();
        return;
    }
    TxArea aCriteria;
    // The second call puts the area into aCriteria, which CreateQueryParam needs as separate
    // coordinates.
    if (!ParseRefRangeText(aCriteriaEdit_.GetText(), pDoc_, nTab_) ||
        !ParseRangeText(aCriteriaEdit_.GetText(), aCriteria, pDoc_, nTab_)) {
        ShowError(GetStringResource(TXMSG_INVALID_REFERENCE));
        aCriteriaEdit_.GrabFocus();
        return;
    }
    a.bInplace = !aCopyResult_.IsChecked();
    a.nDestTab = a.bInplace ? 0 : aRef.GetTab();
    a.nDestCol = a.bInplace ? 0 : aRef.GetCol();
    a.nDestRow = a.bInplace ? 0 : aRef.GetRow();
    a.bHasHeader = aHeader_.IsChecked();
    a.bByRow = true;
    a.bCaseSens = aCaseSens_.IsChecked();
    a.bRegExp = aRegExp_.IsChecked();
    a.bDuplicate = !aNoDuplicates_.IsChecked();
    // Reads the conditions from the criteria area into a, which already holds the options. If no
    // query can be made from the area, the user gets a message and can choose another one.
    if (!pDoc_->CreateQueryParam(aCriteria.nCol1, aCriteria.nRow1, aCriteria.nCol2, aCriteria.nRow2, aCriteria.nTab,
                                 a)) {
        ShowError(GetStringResource(TXMSG_NO_CRITERIA));
        aCriteriaEdit_.GrabFocus();
        return;
    }
    // The patterns can be tested only now, since the conditions come from the criteria area and
    // not from the dialog.
    if (!PatternsValid(pDoc_, nTab_, a)) {
        ShowError(GetStringResource(TXMSG_BAD_PATTERN));
        aCriteriaEdit_.GrabFocus();
        return;
    }
    aOut_ = a;
    if (!fnOk_) {
        EndDialog(RET_OK);
        return;
    }
    fnOk_(aOut_);
    if (fnClose_) fnClose_();
}

void TxSpecialFilterDialog::SetCloseHdl(std::function<void()> fn) {
    fnClose_ = std::move(fn);
    aCancel_.SetClickHdl([this](PushButton&) {
        if (fnClose_) fnClose_();
    });
}

void TxSpecialFilterDialog::SetReference(const String& rArea, const String& rStartCell) {
    // The copy edit takes the picked area just when it has the focus, and then only its start
    // cell. With the focus anywhere else the whole area goes to the criteria.
    if (GetFocusControl() == &aCopyTo_) {
        aCopyTo_.Type(rStartCell);
        return;
    }
    aCriteriaEdit_.Type(rArea);
}

// ---------------------------------------------------------------------------
// Pivot filter

TxPivotFilterDialog::TxPivotFilterDialog(Window* pParent, const TxDocument* pDoc, uint16_t nTab,
                                         const TxQueryParams& rParams)
    : TxModalDialog(pParent, RID_TX_PIVOT_FILTER_DIALOG), pDoc_(pDoc), nTab_(nTab), aParams_(rParams), aOut_(rParams),
      aFrame_(this, 35), aRows_(*this, pDoc, nTab, rParams), aMore_(this, 60), aOptionsFrame_(this, 8),
      aNoDuplicates_(this, 1), aCaseSens_(this, 2), aRegExp_(this, 3), aAreaWord_(this, 9), aArea_(this, 10) {
    // This dialog sets its options itself, as it has no labels box and no copy controls for the
    // options manager.
    aCaseSens_.Check(rParams.bCaseSens);
    aRegExp_.Check(rParams.bRegExp);
    aNoDuplicates_.Check(!rParams.bDuplicate);
    aArea_.SetText(AreaLabel(pDoc_, nTab_, rParams, nullptr));
    aOk_.SetClickHdl([this](PushButton&) { OkClicked(); });
    aMore_.SetClickHdl([this](PushButton&) {
        bExpanded_ = !bExpanded_;
        for (Window* p : std::initializer_list<Window*>{&aOptionsFrame_, &aCaseSens_, &aRegExp_, &aNoDuplicates_,
                                                        &aAreaWord_, &aArea_})
            p->Show(bExpanded_);
    });
    LayoutBox aBox;
    aRows_.LayoutInto(aBox, aFrame_);
    aBox.Add(LayoutBox(LayoutBox::ROW).Add(aMore_).AddStretch());
    aBox.Add(aOptionsFrame_, LayoutBox()
                                 .Add(LayoutBox(LayoutBox::ROW).Add(aCaseSens_).Add(aRegExp_).Add(aNoDuplicates_))
                                 .Add(LayoutBox(LayoutBox::ROW).Add(aAreaWord_).Add(aArea_).AddStretch()));
    Arrange(aBox);
    // Hidden after Arrange, so the options are part of the layout but start closed. These are the
    // same six controls that the button shows and hides, and both lists have to stay alike.
    for (Window* p : std::initializer_list<Window*>{&aOptionsFrame_, &aCaseSens_, &aRegExp_, &aNoDuplicates_,
                                                    &aAreaWord_, &aArea_})
        p->Show(false);
    aRows_.aField1_.GrabFocus();
}

void TxPivotFilterDialog::OkClicked() {
    TxQueryParams a = aParams_;
    aRows_.Put(a);
    // The pivot filter never works in place and names no destination, so these fields are fixed
    // whatever came in. bHasHeader is passed through from the parameters, since there is no box
    // for it.
    a.bInplace = false;
    a.nDestTab = a.nDestCol = a.nDestRow = 0;
    a.bDuplicate = !aNoDuplicates_.IsChecked();
    a.bCaseSens = aCaseSens_.IsChecked();
    a.bRegExp = aRegExp_.IsChecked();
    if (!PatternsValid(pDoc_, nTab_, a)) {
        ShowError(GetStringResource(TXMSG_BAD_PATTERN));
        aRows_.GetValueEdit(0).GrabFocus();
        return;
    }
    aOut_ = a;
    EndDialog(RET_OK);
}

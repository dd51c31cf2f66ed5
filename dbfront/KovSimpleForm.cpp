/*
 * Builds the form's controls and keeps them consistent while the user picks tables and fields.
 * Choosing a table reloads the field lists from its columns and clears the rows; choosing a field
 * then unlocks the row below, and returning to the no-field entry clears the rows below. Entry 0
 * of the table list and of each field list means "nothing chosen", and the resets and the type
 * lookup rely on that position. User changes also set the modified flag.
 */
#include "dbfront/KovSimpleForm.h"

#include "dbfront/KovGraphicSql.h"
#include "dbfront/KovQueryDocSh.h"
#include "dbfront/KovResources.h"
#include "vrnconn/VrnConnection.h"

namespace {

// These texts go into the SQL as they stand and are matched by text when SQL is read back. The
// first entry of each array is the default, because a cleared row selects position 0: "=", AND and
// ASC.
const char* const OPERATORS[] = {"=", "<", "<=", ">", ">=", "<>", "LIKE"};
const char* const CONNECTORS[] = {"AND", "OR"};
const char* const DIRECTIONS[] = {"ASC", "DESC"};

String Text(uint16_t n) { return KovResListString(RID_KOV_SIMPLE_FORM, n); }

// Placement of the controls (pixels).
constexpr int32_t ROW_HEIGHT = 28;
constexpr int32_t LIST_HEIGHT = 24;
// Each column starts 10 pixels after the one before it ends: 20 + 70 + 10 = 100, 100 + 180 + 10 =
// 290, 290 + 80 + 10 = 380. Change a width and the later starts must move too.
constexpr int32_t COL_CONNECTOR = 20, COL_FIELD = 100, COL_OPERATOR = 290, COL_VALUE = 380;
constexpr int32_t W_CONNECTOR = 70, W_FIELD = 180, W_OPERATOR = 80, W_VALUE = 220;

}  // namespace

KovSimpleForm::KovSimpleForm(Window* pParent, KovQueryDocSh& rDoc)
    : Window(pParent),
      rDoc_(rDoc),
      aNoField_(Text(TXT_KOV_NO_FIELD)),
      aNoTable_(Text(TXT_KOV_NO_TABLE)),
      aTableLabel_(this, 1),
      aTable_(this, 17, WB_DROPDOWN),
      aConditionFrame_(this, 1),
      aOrderFrame_(this, 2) {
    aTableLabel_.SetText(Text(TXT_KOV_SIMPLE_TABLE));
    aConditionFrame_.SetText(Text(TXT_KOV_SIMPLE_CONDITIONS));
    aOrderFrame_.SetText(Text(TXT_KOV_SIMPLE_ORDER));
    // The keyboard order is the order of these pushes, so a new control must be pushed where the
    // user should reach it. The pointers are not owned; the controls live as long as the form.
    aTabOrder_.push_back(&aTable_);
    for (uint16_t n = 0; n < 3; ++n) {
        Row& r = aRows_[n];
        // The first condition has nothing to be joined to, so its connector stays null and code
        // that walks the rows must test for it.
        if (n > 0) {
            r.pConnector = std::make_unique<ListBox>(this, uint16_t(6 + n), WB_DROPDOWN);
            for (const char* p : CONNECTORS) r.pConnector->InsertEntry(String(p));
            aTabOrder_.push_back(r.pConnector.get());
        }
        r.pField = std::make_unique<ListBox>(this, uint16_t(1 + 2 * n), WB_DROPDOWN);
        r.pOperator = std::make_unique<ListBox>(this, uint16_t(2 + 2 * n), WB_DROPDOWN);
        r.pValue = std::make_unique<Edit>(this, uint16_t(1 + n));
        for (const char* p : OPERATORS) r.pOperator->InsertEntry(String(p));
        aTabOrder_.push_back(r.pField.get());
        aTabOrder_.push_back(r.pOperator.get());
        aTabOrder_.push_back(r.pValue.get());
    }
    for (uint16_t n = 0; n < 3; ++n) {
        SortRow& r = aSorts_[n];
        r.pField = std::make_unique<ListBox>(this, uint16_t(10 + n), WB_DROPDOWN);
        r.pDirection = std::make_unique<ListBox>(this, uint16_t(13 + n), WB_DROPDOWN);
        for (const char* p : DIRECTIONS) r.pDirection->InsertEntry(String(p));
        aTabOrder_.push_back(r.pField.get());
        aTabOrder_.push_back(r.pDirection.get());
    }
    for (uint16_t nText : {TXT_KOV_SIMPLE_FIELD, TXT_KOV_SIMPLE_OPERATOR, TXT_KOV_SIMPLE_VALUE, TXT_KOV_SIMPLE_FIELD,
                           TXT_KOV_SIMPLE_DIRECTION}) {
        // The size is read before the new label is added, so the ids run from 2 to 6; id 1 is the
        // table label. Resize relies on this order: labels 0 to 2 head the conditions, 3 and 4 the
        // sort rows.
        aLabels_.push_back(std::make_unique<FixedText>(this, uint16_t(2 + aLabels_.size())));
        aLabels_.back()->SetText(Text(nText));
    }
    for (uint16_t n = 0; n < 3; ++n) {
        ClearFieldList(*aRows_[n].pField, aNoField_);
        ClearFieldList(*aSorts_[n].pField, aNoField_);
    }
    aTable_.InsertEntry(aNoTable_);
    aTable_.SelectEntryPos(0);

    aTable_.SetSelectHdl([this](ListBox& r) {
        bModified_ = true;
        if (r.GetSelectEntryPos() != 0 && r.GetSelectEntryPos() != LISTBOX_ENTRY_NOTFOUND) {
            FillSimpleFields(r.GetSelectEntry());
            // The fields are filled first, then every row is cleared, so no operator or value
            // chosen for the previous table survives. Only the first row of each group is opened
            // again.
            DisableAll();
            EnableConditionRow(0, true);
            EnableSortRow(0, true);
        } else {
            DisableAll();
        }
    });
    for (uint16_t n = 0; n < 3; ++n) {
        // Condition lists report 0 to 2 and sort lists 10 to 12, which is how FieldSelected tells
        // the two groups apart.
        aRows_[n].pField->SetSelectHdl([this, n](ListBox&) { FieldSelected(uint16_t(n)); });
        aSorts_[n].pField->SetSelectHdl([this, n](ListBox&) { FieldSelected(uint16_t(10 + n)); });
        aRows_[n].pOperator->SetSelectHdl([this](ListBox&) { bModified_ = true; });
        aRows_[n].pValue->SetModifyHdl([this](Edit&) { bModified_ = true; });
        aSorts_[n].pDirection->SetSelectHdl([this](ListBox&) { bModified_ = true; });
        if (aRows_[n].pConnector) aRows_[n].pConnector->SetSelectHdl([this](ListBox&) { bModified_ = true; });
    }
    DisableAll();
    for (Control* p : aTabOrder_) p->Show();
    aTableLabel_.Show();
    aConditionFrame_.Show();
    aOrderFrame_.Show();
    for (auto& p : aLabels_) p->Show();
    Resize();
}

KovSimpleForm::~KovSimpleForm() = default;

void KovSimpleForm::ClearFieldList(ListBox& r, const String& rNoField) {
    r.Clear();
    r.InsertEntry(rNoField);
    r.SelectEntryPos(0);
}

void KovSimpleForm::FillSimpleTables() {
    aTable_.Clear();
    aTable_.InsertEntry(aNoTable_);
    if (VrnConnection* p = rDoc_.GetConnection()) {
        String aName;
        // The first flag is true for the first call only; the later calls continue the listing
        // until NextTable returns false. Without a connection the list keeps just the no-table
        // entry.
        for (bool bFirst = true; p->NextTable(aName, bFirst, 0, String(VrnAnyOwner)); bFirst = false)
            aTable_.InsertEntry(aName);
    }
    aTable_.SelectEntryPos(0);
}

void KovSimpleForm::FillSimpleFields(const String& rTable) {
    for (uint16_t n = 0; n < 3; ++n) {
        aRows_[n].pField->Clear();
        aRows_[n].pField->InsertEntry(aNoField_);
        aSorts_[n].pField->Clear();
        aSorts_[n].pField->InsertEntry(aNoField_);
    }
    // Slot 0 belongs to the no-field entry, so types and list positions stay in step: the third
    // column is entry 3 in each field list and its type is aFieldTypes_[3].
    aFieldTypes_.assign(1, 0);
    VrnConnection* pConnection = rDoc_.GetConnection();
    if (pConnection && !rTable.IsEmpty()) {
        // The statement is prepared just to learn the columns; no row is fetched here. If it
        // cannot be prepared, the lists keep only the no-field entry.
        if (auto pStatement = pConnection->Prepare("SELECT * FROM " + KovSqlName(rTable, pConnection))) {
            const VrnColumnList& rCols = pStatement->GetColumns();
            for (uint16_t i = 1; i <= rCols.GetCount(); ++i) {
                for (uint16_t n = 0; n < 3; ++n) {
                    aRows_[n].pField->InsertEntry(rCols.Get(i)->name);
                    aSorts_[n].pField->InsertEntry(rCols.Get(i)->name);
                }
                aFieldTypes_.push_back(rCols.Get(i)->type);
            }
            pStatement->Close();
        }
    }
    for (uint16_t n = 0; n < 3; ++n) {
        aRows_[n].pField->SelectEntryPos(0);
        aSorts_[n].pField->SelectEntryPos(0);
    }
}

// Without a match the selection stays as it was, so a caller that must know compares the selected
// entry afterwards, as ReadSimpleSql does.
void KovSimpleForm::SelectTable(const String& rName) {
    for (uint16_t i = 0; i < aTable_.GetEntryCount(); ++i)
        if (aTable_.GetEntry(i).EqualsIgnoreCase(rName)) {
            aTable_.SelectEntryPos(i);
            return;
        }
}

bool KovSimpleForm::SelectByText(ListBox& rList, const String& rText) {
    const uint16_t n = rList.GetEntryPos(rText);
    if (n == LISTBOX_ENTRY_NOTFOUND) return false;
    rList.SelectEntryPos(n);
    return true;
}

uint16_t KovSimpleForm::GetSelectedFieldType(const ListBox& rFieldList) const {
    const uint16_t n = rFieldList.GetSelectEntryPos();
    // The bound check also covers the time before the first FillSimpleFields, when the type vector
    // is still empty.
    return n < aFieldTypes_.size() ? aFieldTypes_[n] : 0;
}

void KovSimpleForm::EnableConditionRow(uint16_t n, bool bEnable) {
    Row& r = aRows_[n];
    for (Window* p : {static_cast<Window*>(r.pConnector.get()), static_cast<Window*>(r.pField.get()),
                      static_cast<Window*>(r.pOperator.get()), static_cast<Window*>(r.pValue.get())})
        if (p) p->Enable(bEnable);
    // Enabling keeps the row's contents, while disabling resets them. A disabled row therefore
    // names no field, and ComposeSimpleSql stops in front of it.
    if (bEnable) return;
    r.pField->SelectEntryPos(0);
    r.pOperator->SelectEntryPos(0);
    r.pValue->SetText(String());
    if (r.pConnector) r.pConnector->SelectEntryPos(0);
}

void KovSimpleForm::EnableSortRow(uint16_t n, bool bEnable) {
    aSorts_[n].pField->Enable(bEnable);
    aSorts_[n].pDirection->Enable(bEnable);
    if (bEnable) return;
    aSorts_[n].pField->SelectEntryPos(0);
    aSorts_[n].pDirection->SelectEntryPos(0);
}

void KovSimpleForm::DisableAll() {
    for (uint16_t n = 0; n < 3; ++n) {
        EnableConditionRow(n, false);
        EnableSortRow(n, false);
    }
}

// Takes the number set by the constructor: 11 is sort row 1 counted from 0, so naming a field
// there opens sort row 2. Emptying row 0 clears both rows after it, as a gap in the chain would
// cut off the later rows in the SQL.
void KovSimpleForm::FieldSelected(uint16_t nList) {
    bModified_ = true;
    const bool bSort = nList >= 10;
    const uint16_t n = bSort ? uint16_t(nList - 10) : nList;
    ListBox& r = bSort ? *aSorts_[n].pField : *aRows_[n].pField;
    const bool bEmpty = r.GetSelectEntry().Equals(aNoField_);
    // The last row has no successor to open or clear.
    if (n == 2) return;
    if (bSort) {
        if (bEmpty) {
            for (uint16_t k = uint16_t(n + 1); k < 3; ++k) EnableSortRow(k, false);
        } else {
            EnableSortRow(uint16_t(n + 1), true);
        }
    } else {
        if (bEmpty) {
            for (uint16_t k = uint16_t(n + 1); k < 3; ++k) EnableConditionRow(k, false);
        } else {
            EnableConditionRow(uint16_t(n + 1), true);
        }
    }
}

// A control that is not in the order, or null, counts as position 0. The last step, k equal to the
// count, comes back to the starting control, so it is returned if it alone is enabled; with
// everything disabled the table list is returned.
Control* KovSimpleForm::NextInTabOrder(const Control* pFrom, bool bBackwards) const {
    const size_t nCount = aTabOrder_.size();
    size_t nAt = 0;
    for (size_t i = 0; i < nCount; ++i)
        if (aTabOrder_[i] == pFrom) nAt = i;
    for (size_t k = 1; k <= nCount; ++k) {
        // Adding the count before subtracting keeps the unsigned index from wrapping. With 18
        // controls, one step back from position 0 gives (0 + 18 - 1) % 18 = 17, the last direction
        // list.
        Control* p = aTabOrder_[(bBackwards ? nAt + nCount - k : nAt + k) % nCount];
        if (p->IsEnabled()) return p;
    }
    return aTabOrder_[0];
}

// The layout is fixed and does not depend on the window's size. The condition frame runs from y 52
// to 192 with rows at 96, 124 and 152; the sort frame starts at 204 with rows at 248, 276 and 304.
void KovSimpleForm::Resize() {
    int32_t y = 12;
    aTableLabel_.SetPosSizePixel(Point(COL_CONNECTOR, y + 4), Size(COL_FIELD - COL_CONNECTOR - 4, 20));
    aTable_.SetPosSizePixel(Point(COL_FIELD, y), Size(W_FIELD, LIST_HEIGHT));
    y += ROW_HEIGHT + 12;
    const int32_t nFrameWidth = COL_VALUE + W_VALUE + 12 - 8;
    aConditionFrame_.SetPosSizePixel(Point(8, y), Size(nFrameWidth, 4 * ROW_HEIGHT + 28));
    y += 22;
    aLabels_[0]->SetPosSizePixel(Point(COL_FIELD, y), Size(W_FIELD, 20));
    aLabels_[1]->SetPosSizePixel(Point(COL_OPERATOR, y), Size(W_OPERATOR, 20));
    aLabels_[2]->SetPosSizePixel(Point(COL_VALUE, y), Size(W_VALUE, 20));
    y += 22;
    for (const Row& r : aRows_) {
        if (r.pConnector) r.pConnector->SetPosSizePixel(Point(COL_CONNECTOR, y), Size(W_CONNECTOR, LIST_HEIGHT));
        r.pField->SetPosSizePixel(Point(COL_FIELD, y), Size(W_FIELD, LIST_HEIGHT));
        r.pOperator->SetPosSizePixel(Point(COL_OPERATOR, y), Size(W_OPERATOR, LIST_HEIGHT));
        r.pValue->SetPosSizePixel(Point(COL_VALUE, y), Size(W_VALUE, LIST_HEIGHT));
        y += ROW_HEIGHT;
    }
    y += 24;
    aOrderFrame_.SetPosSizePixel(Point(8, y), Size(nFrameWidth, 4 * ROW_HEIGHT + 28));
    y += 22;
    aLabels_[3]->SetPosSizePixel(Point(COL_FIELD, y), Size(W_FIELD, 20));
    aLabels_[4]->SetPosSizePixel(Point(COL_OPERATOR, y), Size(W_OPERATOR + 40, 20));
    y += 22;
    for (const SortRow& r : aSorts_) {
        r.pField->SetPosSizePixel(Point(COL_FIELD, y), Size(W_FIELD, LIST_HEIGHT));
        r.pDirection->SetPosSizePixel(Point(COL_OPERATOR, y), Size(W_OPERATOR, LIST_HEIGHT));
        y += ROW_HEIGHT;
    }
}

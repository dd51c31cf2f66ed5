// The simple design of a query: a form on one table with three condition
// rows and three sort rows. A row becomes usable only when the row before
// it names a field. The form keeps no model of its own: its controls are the
// design, composed into SQL and filled from SQL by KovSimpleSql.h.
//
// Controls by their ids (texts in list 15511 of the front end's resources):
//   table list 17; condition rows: field lists 1, 3, 5, operator lists 2, 4,
//   6, value edits 1, 2, 3, connector lists 7 (row 2) and 8 (row 3); sort
//   rows: field lists 10, 11, 12 and direction lists 13, 14, 15.
// The keyboard moves through the controls in that order of the rows and
// skips disabled ones.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "obgui/Controls.h"
#include "obgui/Window.h"
#include "rtools/String.h"

class KovQueryDocSh;

constexpr uint16_t RID_KOV_SIMPLE_FORM = 15511;

// Texts of list 15511.
enum KovSimpleText : uint16_t {
    TXT_KOV_NO_FIELD = 1,
    TXT_KOV_NO_TABLE = 2,
    TXT_KOV_NO_OWNER = 3,
    TXT_KOV_SIMPLE_CANNOT_SHOW = 4,  // message 15501 of the simple design
    TXT_KOV_SIMPLE_TABLE = 5,
    TXT_KOV_SIMPLE_CONDITIONS = 6,
    TXT_KOV_SIMPLE_ORDER = 7,
    TXT_KOV_SIMPLE_FIELD = 8,
    TXT_KOV_SIMPLE_OPERATOR = 9,
    TXT_KOV_SIMPLE_VALUE = 10,
    TXT_KOV_SIMPLE_DIRECTION = 11,
};

class KovSimpleForm : public Window {
public:
    KovSimpleForm(Window* pParent, KovQueryDocSh& rDoc);
    ~KovSimpleForm() override;

    KovQueryDocSh& GetDocument() const { return rDoc_; }

    // The table list: the no-table entry, then the connection's tables.
    void FillSimpleTables();
    // The six field lists: the no-field entry, then the table's columns.
    void FillSimpleFields(const String& rTable);
    // Selects the first table entry of that name (without regard to case).
    void SelectTable(const String& rName);

    // Rows from 0.
    void EnableConditionRow(uint16_t n, bool bEnable);
    void EnableSortRow(uint16_t n, bool bEnable);
    void DisableAll();

    ListBox& GetTableList() { return aTable_; }
    ListBox& GetFieldList(uint16_t n) { return *aRows_[n].pField; }
    ListBox& GetOperatorList(uint16_t n) { return *aRows_[n].pOperator; }
    Edit& GetValueEdit(uint16_t n) { return *aRows_[n].pValue; }
    // Rows 1 and 2 only.
    ListBox& GetConnectorList(uint16_t n) { return *aRows_[n].pConnector; }
    ListBox& GetSortFieldList(uint16_t n) { return *aSorts_[n].pField; }
    ListBox& GetDirectionList(uint16_t n) { return *aSorts_[n].pDirection; }
    const ListBox& GetTableList() const { return aTable_; }
    const ListBox& GetFieldList(uint16_t n) const { return *aRows_[n].pField; }
    const ListBox& GetOperatorList(uint16_t n) const { return *aRows_[n].pOperator; }
    const Edit& GetValueEdit(uint16_t n) const { return *aRows_[n].pValue; }
    const ListBox& GetConnectorList(uint16_t n) const { return *aRows_[n].pConnector; }
    const ListBox& GetSortFieldList(uint16_t n) const { return *aSorts_[n].pField; }
    const ListBox& GetDirectionList(uint16_t n) const { return *aSorts_[n].pDirection; }

    // The data type code of the field selected in a field list (0 for none).
    uint16_t GetSelectedFieldType(const ListBox& rFieldList) const;
    const String& GetNoFieldText() const { return aNoField_; }
    const String& GetNoTableText() const { return aNoTable_; }
    // Selects the entry of that text; false (and the selection stays) when
    // the list lacks it.
    static bool SelectByText(ListBox& rList, const String& rText);

    // The user changed the form since it was filled.
    bool IsModified() const { return bModified_; }
    void SetModified(bool b) { bModified_ = b; }
    // The last reading of the SQL showed the whole query.
    bool IsReadComplete() const { return bReadComplete_; }
    void SetReadComplete(bool b) { bReadComplete_ = b; }

    // The next enabled control after (or before) the focused one, wrapping.
    Control* NextInTabOrder(const Control* pFrom, bool bBackwards) const;
    const std::vector<Control*>& GetTabOrder() const { return aTabOrder_; }

    void Resize() override;

private:
    struct Row {
        std::unique_ptr<ListBox> pConnector;
        std::unique_ptr<ListBox> pField;
        std::unique_ptr<ListBox> pOperator;
        std::unique_ptr<Edit> pValue;
    };
    struct SortRow {
        std::unique_ptr<ListBox> pField;
        std::unique_ptr<ListBox> pDirection;
    };
    void FieldSelected(uint16_t nList);
    static void ClearFieldList(ListBox& r, const String& rNoField);

    KovQueryDocSh& rDoc_;
    String aNoField_, aNoTable_;
    FixedText aTableLabel_;
    ListBox aTable_;
    GroupBox aConditionFrame_, aOrderFrame_;
    std::vector<std::unique_ptr<FixedText>> aLabels_;
    std::array<Row, 3> aRows_;
    std::array<SortRow, 3> aSorts_;
    std::vector<uint16_t> aFieldTypes_;  // entry data of the field lists, by position
    std::vector<Control*> aTabOrder_;
    bool bModified_ = false;
    bool bReadComplete_ = true;
};

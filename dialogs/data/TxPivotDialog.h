// Daten > Datenpilot > Aufrufen...: the layout of a pivot table. One field
// button per column of the source range stands in the selection area (16 at a
// time, the scroll bar below it pages by 8); the user drags buttons into the
// row, column and data areas, between them, or out again (onto the selection
// area or anywhere outside the areas). A double click on a placed button asks
// for its functions (TxPivotFuncDialog). OK builds the pivot parameters: the
// column and data fields in the order shown, the row fields followed by the
// data pseudo-field, the output position (a cell, or a new table) and the two
// options, and hands them to the OK handler.
//
// An area holds at most 8 fields; the row area 7, since the data pseudo-field
// takes the eighth place of the row list: an eighth row field is refused
// with a message instead of being lost when the record is made.
//
// The dialog stays open beside the table: a cell picked there becomes the
// output position. Control ids: list box 1 (output: - keine -, - neue
// Tabelle -, the named areas), edit 1 (output position), push button 60
// (Zusätze: shows and hides the output and the options), check boxes 3
// (ignore empty rows) and 4 (take items down empty cells), group boxes 10
// (layout) and 11 (result), fixed texts 1 (hint) and 2.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/TxParams.h"
#include "dialogs/TxModalDialog.h"
#include "obgui/ScrollBar.h"
#include "rtools/Rectangle.h"

class TxDocument;
class TxPivotDialog;

constexpr uint16_t RID_TX_PIVOT_DIALOG = 25634;
constexpr uint16_t RID_TX_PIVOT_FUNC_DIALOG = 256;

enum TxPivotArea : uint16_t { PIVOT_AREA_ROW = 0, PIVOT_AREA_COL = 1, PIVOT_AREA_DATA = 2, PIVOT_AREA_SELECT = 3 };

// One area of the layout: its buttons by slot (an empty text is an empty
// slot; the row, column and data areas fill from the front).
class TxPivotFieldWindow : public Window {
public:
    TxPivotFieldWindow(Window* pParent, TxPivotDialog& rDialog, TxPivotArea eKind, const String& rCaption);

    TxPivotArea GetKind() const { return eKind_; }
    uint16_t GetCapacity() const { return eKind_ == PIVOT_AREA_SELECT ? 16 : 8; }
    uint16_t GetButtonCount() const { return nCount_; }
    const String& GetButtonText(uint16_t i) const { return aTexts_[i]; }
    bool AddButton(const String& rText, uint16_t nSlot);
    // At the slot under the point (or the first empty one before it); the
    // slot, or -1 when refused (selection area, full).
    int32_t InsertButton(const String& rText, const Point& rPos);
    void RemoveButton(uint16_t i);
    void SetButtonText(uint16_t i, const String& rText);
    void Clear();
    // The slot under the point (window pixels); -1 for none.
    int32_t HitTest(const Point& rPos) const;
    // The middle of slot i, in window pixels (what a user aims at).
    Point GetSlotCenter(uint16_t i) const;
    Rectangle GetSlotRect(uint16_t i) const;

    void Paint(const Rectangle& rRect) override;
    void MouseButtonDown(const MouseEvent& rEvt) override;
    void MouseMove(const MouseEvent& rEvt) override;
    void MouseButtonUp(const MouseEvent& rEvt) override;

private:
    TxPivotDialog& rDialog_;
    TxPivotArea eKind_;
    String aCaption_;
    std::array<String, 16> aTexts_;
    uint16_t nCount_ = 0;
};

class TxPivotDialog : public TxModalDialog {
public:
    // rParams: the labels (one per source column), the fields placed now,
    // the output position and the two options. nTab: the current table.
    TxPivotDialog(Window* pParent, TxDocument& rDoc, uint16_t nTab, const TxPivotParams& rParams);
    ~TxPivotDialog() override;

    // A cell picked in the table: the output position.
    void SetReferenceCell(uint16_t nCol, uint16_t nRow, uint16_t nTab);
    void SetOkHdl(std::function<void(const TxPivotParams&)> fn) { fnOk_ = std::move(fn); }
    void SetCloseHdl(std::function<void()> fn) { fnClose_ = std::move(fn); }
    // After OK: the parameters made.
    const TxPivotParams& GetResult() const { return aResult_; }
    // Zusätze shows the output position and the options.
    bool IsExpanded() const { return bExpanded_; }
    void Expand(bool bExpand);

    TxPivotFieldWindow& GetArea(TxPivotArea e) { return *aAreas_[e]; }
    ScrollBar& GetScrollBar() { return *pScroll_; }
    // The columns and masks of an area's entries, in slot order.
    std::vector<TxPivotField> GetEntries(TxPivotArea e) const;
    // The text a data field's button shows for a mask (mask 0 and 4096 give
    // the label's default: sum with its flag set, else count).
    String FunctionText(uint16_t nMask, bool bFlag, uint16_t* pSettled = nullptr) const;

    // The drag of the field windows (window events, in field-window pixels).
    void ButtonDown(TxPivotFieldWindow& rFrom, const MouseEvent& rEvt);
    void DragMove(TxPivotFieldWindow& rFrom, const MouseEvent& rEvt);
    void ButtonUp(TxPivotFieldWindow& rFrom, const MouseEvent& rEvt);
    static uint16_t ButtonWidth() { return 84; }
    static uint16_t ButtonHeight() { return 20; }

private:
    struct Entry {
        uint16_t nCol = 0;
        uint16_t nMask = 0;
    };
    const TxPivotFieldLabel* LabelOf(uint16_t nCol) const;
    TxPivotFieldLabel* LabelOf(uint16_t nCol);
    String ButtonText(TxPivotArea e, const Entry& r, bool bOwnFlag, uint16_t& nMask) const;
    int32_t FindField(TxPivotArea e, uint16_t nCol) const;
    void RemoveEntry(TxPivotArea e, uint16_t i);
    bool InsertEntry(TxPivotArea e, Entry aEntry, const Point& rPos, bool bOwnFlag);
    void DropField(TxPivotArea eFrom, uint16_t nIndex, int32_t eTo, const Point& rInTo);
    void EditFunctions(TxPivotArea e, uint16_t i);
    void Scrolled();
    void FillSelection(uint16_t nOffset);
    void OutputSelected();
    void OutputModified();
    void OkClicked();
    void Layout();

    TxDocument& rDoc_;
    uint16_t nTab_;
    TxPivotParams aParams_;
    TxPivotParams aResult_;
    std::vector<TxPivotFieldLabel> aLabels_;
    uint16_t nOffset_ = 0;
    std::array<std::vector<Entry>, 3> aEntries_;  // row, column, data
    std::vector<Entry> aSelect_;                  // the visible selection buttons
    std::vector<std::pair<String, String>> aNamed_;  // named areas: name, expression
    std::function<void(const TxPivotParams&)> fnOk_;
    std::function<void()> fnClose_;
    // The drag: from which area, which button.
    bool bDragging_ = false;
    TxPivotArea eDragFrom_ = PIVOT_AREA_SELECT;
    uint16_t nDragIndex_ = 0;

    GroupBox aLayoutFrame_;
    std::unique_ptr<Window> pLayout_;  // holds the four areas and the scroll bar
    std::array<std::unique_ptr<TxPivotFieldWindow>, 4> aAreas_;
    std::unique_ptr<ScrollBar> pScroll_;
    FixedText aHint_;
    PushButton aMore_;
    bool bExpanded_ = true;
    GroupBox aResultFrame_;
    FixedText aOutputText_;
    ListBox aOutputList_;
    Edit aOutput_;
    CheckBox aIgnoreEmpty_, aDetectCat_;
};

// The functions of one field: for a row or column field none (mask 0),
// automatic (4096) or a chosen set; for a data field the chosen set alone.
// Control ids: radio buttons 1, 2, 3; check list 1 (the 11 functions, entry
// i the mask bit 1 << i); group box 10; fixed texts 5 and 6 (the field's
// name).
class TxPivotFuncDialog : public TxModalDialog {
public:
    TxPivotFuncDialog(Window* pParent, bool bRowOrCol, const String& rName, uint16_t nMask);
    uint16_t GetMask() const { return nMask_; }

private:
    bool bRowOrCol_;
    uint16_t nMask_;
    GroupBox aFrame_;
    RadioButton aNone_, aAuto_, aUser_;
    ListBox aList_;
    FixedText aNameText_, aName_;
};

// Controls of the program's dialogs: texts, buttons, check and radio
// buttons, edits, number fields, list boxes and group boxes.
//
// A control keeps its state (text, check mark, value, entries, selection)
// itself and shows it in its toolkit widget, so the state is read and set
// from C++ alone: a test's script fills a dialog through the same calls
// (obgui/DialogSeam.h). Setting a state from the program runs no handler;
// what the user does runs the control's handler, and the operations named
// after the user's action (Click, Select, DoubleClick, Type, Up, Down) do
// the same for a script.
//
// A control has an id. Made inside a ModalDialog it registers with it, so
// that FindControl<Kind>(dialog, id) finds it by kind and id: an edit 1 and
// a fixed text 1 may live in the same dialog. The dialog arranges its
// controls with ModalDialog::SetLayout and a LayoutBox.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "obgui/Color.h"
#include "obgui/MessageBox.h"
#include "obgui/Window.h"
#include "rtools/String.h"

// Style bits of controls, beside those of Window.
constexpr uint32_t WB_GROUP = 0x00010000;     // a radio button that starts a new group
constexpr uint32_t WB_PASSWORD = 0x00020000;  // an edit that shows what is typed as dots
constexpr uint32_t WB_READONLY = 0x00040000;  // an edit the user cannot change
constexpr uint32_t WB_DROPDOWN = 0x00080000;  // a list box that shows its choice and drops its entries
constexpr uint32_t WB_CHECKLIST = 0x00100000;  // a list box with a check box before each entry

class Control : public Window {
public:
    ~Control() override;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    uint16_t GetId() const { return nId_; }
    // The dialog the control was made in; null outside one.
    ModalDialog* GetDialog() const { return pDialog_; }

    // The control's own text (a label, a caption, an edit's contents). These
    // hide Window's title operations of the same name.
    void SetText(const String& rText);
    const String& GetText() const { return aText_; }

    // Puts the input focus here; the dialog remembers it (GetFocusControl).
    void GrabFocus();

protected:
    Control(Window* pParent, uint16_t nId, uint32_t nStyle, std::unique_ptr<WindowImpl> pImpl);
    // Shows aText_ in the widget.
    virtual void ShowText();
    // The text changed by the user in the widget (no ShowText).
    void TakeText(const String& rText) { aText_ = rText; }

private:
    friend class ModalDialog;
    uint16_t nId_;
    ModalDialog* pDialog_ = nullptr;
    String aText_;
};

// The control of that kind and id in the dialog, or null.
template <class T>
T* FindControl(const ModalDialog& rDialog, uint16_t nId) {
    for (Control* p : rDialog.GetControls())
        if (p->GetId() == nId)
            if (T* q = dynamic_cast<T*>(p)) return q;
    return nullptr;
}

class FixedText : public Control {
public:
    FixedText(Window* pParent, uint16_t nId, uint32_t nStyle = 0);
    ~FixedText() override;

protected:
    void ShowText() override;
};

// The frame with a caption around a group of controls (LayoutBox::Add).
class GroupBox : public Control {
public:
    GroupBox(Window* pParent, uint16_t nId, uint32_t nStyle = 0);
    ~GroupBox() override;

protected:
    void ShowText() override;
};

enum ButtonKind : uint8_t { BUTTON_PUSH, BUTTON_OK, BUTTON_CANCEL, BUTTON_HELP };

// A push button. Without a click handler an OK button ends its dialog with
// 1 and a Cancel button with 0; a Help button stays disabled until it has a
// handler (the program has no help to show).
class PushButton : public Control {
public:
    PushButton(Window* pParent, uint16_t nId, ButtonKind eKind = BUTTON_PUSH);
    ~PushButton() override;

    ButtonKind GetKind() const { return eKind_; }
    // The code the button ends its dialog with by itself: 1 OK, 0 Cancel, -1 none.
    int16_t GetEndCode() const;
    void SetClickHdl(std::function<void(PushButton&)> fn);
    // The user's click.
    void Click();

protected:
    void ShowText() override;

private:
    ButtonKind eKind_;
    std::function<void(PushButton&)> fnClick_;
};

// The dialog buttons with their German texts and usual ids.
class OKButton : public PushButton {
public:
    explicit OKButton(Window* pParent, uint16_t nId = 100);
};
class CancelButton : public PushButton {
public:
    explicit CancelButton(Window* pParent, uint16_t nId = 102);
};
class HelpButton : public PushButton {
public:
    explicit HelpButton(Window* pParent, uint16_t nId = 103);
};

// A radio button. Its group is the radio buttons made in the same dialog
// from one with WB_GROUP (or the dialog's first) up to the next with
// WB_GROUP; checking one unchecks the others of its group. Outside a dialog
// a button is a group of its own. A group may have none checked (the
// program unchecks the one that is).
class RadioButton : public Control {
public:
    RadioButton(Window* pParent, uint16_t nId, uint32_t nStyle = 0);
    ~RadioButton() override;

    void Check(bool bCheck = true);
    bool IsChecked() const { return bChecked_; }
    void SetClickHdl(std::function<void(RadioButton&)> fn) { fnClick_ = std::move(fn); }
    // The user's click: checks the button (and unchecks its group), then the
    // handler runs.
    void Click();
    // The buttons of the group, this one among them, in the order made.
    std::vector<RadioButton*> GetGroup() const;

protected:
    void ShowText() override;

private:
    void ShowCheck();
    bool bChecked_ = false;
    std::function<void(RadioButton&)> fnClick_;
};

// The states of a check box that allows the third one (a mark of cells
// whose values differ shows it).
enum TriState : uint8_t { STATE_NOCHECK = 0, STATE_CHECK = 1, STATE_DONTKNOW = 2 };

class CheckBox : public Control {
public:
    CheckBox(Window* pParent, uint16_t nId, uint32_t nStyle = 0);
    ~CheckBox() override;

    void Check(bool bCheck = true);
    bool IsChecked() const { return eState_ == STATE_CHECK; }
    // The third state only while it is allowed; Check and a click leave it.
    void EnableTriState(bool bEnable = true);
    bool IsTriStateEnabled() const { return bTriState_; }
    void SetState(TriState eState);
    TriState GetState() const { return eState_; }
    void SetClickHdl(std::function<void(CheckBox&)> fn) { fnClick_ = std::move(fn); }
    // The user's click: the mark toggles (the third state becomes checked),
    // then the handler runs.
    void Click();

protected:
    void ShowText() override;

private:
    void ShowCheck();
    TriState eState_ = STATE_NOCHECK;
    bool bTriState_ = false;
    std::function<void(CheckBox&)> fnClick_;
};

// A single-line edit (WB_PASSWORD hides what is typed, WB_READONLY takes no
// typing). The text is at most the maximum length (default 255 characters;
// a longer text set or typed is cut there).
class Edit : public Control {
public:
    Edit(Window* pParent, uint16_t nId, uint32_t nStyle = 0);
    ~Edit() override;

    void SetMaxTextLen(uint16_t nLen);
    uint16_t GetMaxTextLen() const { return nMaxLen_; }
    void SetText(const String& rText);
    // Runs after every change the user makes.
    void SetModifyHdl(std::function<void(Edit&)> fn) { fnModify_ = std::move(fn); }
    // The user replaces the text by typing (the handler runs).
    void Type(const String& rText);
    // Runs when the user puts the focus into the edit (a click, a tab),
    // which also makes it the dialog's focus control; Focus does the same
    // for a script.
    void SetGetFocusHdl(std::function<void(Edit&)> fn) { fnGetFocus_ = std::move(fn); }
    void Focus();

protected:
    void ShowText() override;

private:
    uint16_t nMaxLen_ = 255;
    bool bInFocus_ = false;
    std::function<void(Edit&)> fnModify_;
    std::function<void(Edit&)> fnGetFocus_;
};

// A text of several lines (lines separated by "\n").
// A coloured part of a line: columns first..last (from 0, both included).
struct TextColorSpan {
    uint16_t nFirst = 0;
    uint16_t nLast = 0;
    Color aColor;
};

class MultiLineEdit : public Control {
public:
    MultiLineEdit(Window* pParent, uint16_t nId, uint32_t nStyle = 0);
    ~MultiLineEdit() override;

    void SetModifyHdl(std::function<void(MultiLineEdit&)> fn) { fnModify_ = std::move(fn); }
    void Type(const String& rText);

    // Colours the text as it is shown and edited, a line at a time (syntax
    // colours of a program text); the function gets a line's text.
    using LineColors = std::function<std::vector<TextColorSpan>(const String& rLine)>;
    void SetLineColors(LineColors fn);
    // The colours of line n (from 0) of the text, as the function gives them.
    std::vector<TextColorSpan> GetLineColors(uint16_t nLine) const;

protected:
    void ShowText() override;

private:
    std::function<void(MultiLineEdit&)> fnModify_;
    LineColors fnColors_;
};

// A number with a fixed count of decimal digits, kept as an integer scaled
// by them: with 2 digits the value 150 is shown "1,50". The value stays
// within minimum and maximum; the spin buttons step by the spin size, and
// First/Last go to the first and last value. The text shown uses the German
// decimal comma, followed by the unit text when there is one.
class NumericField : public Control {
public:
    NumericField(Window* pParent, uint16_t nId, uint32_t nStyle = 0);
    ~NumericField() override;

    void SetDecimalDigits(uint16_t nDigits);
    uint16_t GetDecimalDigits() const { return nDigits_; }
    // Limits and steps, scaled like the value.
    void SetMin(int64_t n);
    int64_t GetMin() const { return nMin_; }
    void SetMax(int64_t n);
    int64_t GetMax() const { return nMax_; }
    void SetFirst(int64_t n) { nFirst_ = n; }
    int64_t GetFirst() const { return nFirst_; }
    void SetLast(int64_t n) { nLast_ = n; }
    int64_t GetLast() const { return nLast_; }
    void SetSpinSize(int64_t n) { nSpin_ = n > 0 ? n : 1; }
    int64_t GetSpinSize() const { return nSpin_; }
    void SetUnitText(const String& rUnit);
    const String& GetUnitText() const { return aUnit_; }

    // Clamped to minimum..maximum.
    void SetValue(int64_t nValue);
    int64_t GetValue() const { return nValue_; }
    void SetModifyHdl(std::function<void(NumericField&)> fn) { fnModify_ = std::move(fn); }

    // The user's actions (each runs the handler when the value changes).
    // Type: false (and nothing changes) for a text that is no number.
    bool Type(const String& rText);
    void Up();
    void Down();
    void First();
    void Last();

    // A number text as the field reads it ("1,5", "-2", "1,50 mm"): the value
    // scaled by the field's digits, rounded; false when it is no number.
    bool ParseText(const String& rText, int64_t& rValue) const;
    // The value as the field shows it.
    String FormatValue(int64_t nValue) const;

protected:
    // A change the user made (clamped; the handler runs when it moved).
    void ChangeValue(int64_t nValue);
    void ShowText() override;
    // Counts every change of the value, so that a kind of field can tell
    // whether the value is still the one it was given.
    uint32_t GetChangeCount() const { return nChanges_; }

private:
    void ShowValue();
    void KeepInRange();
    uint16_t nDigits_ = 0;
    int64_t nMin_ = 0, nMax_ = 0x7FFFFFFF, nFirst_ = 0, nLast_ = 0x7FFFFFFF, nSpin_ = 1;
    int64_t nValue_ = 0;
    uint32_t nChanges_ = 0;
    String aUnit_;
    std::function<void(NumericField&)> fnModify_;
};

// Units of a metric field.
enum FieldUnit : uint16_t {
    FUNIT_NONE = 0,
    FUNIT_MM = 1,
    FUNIT_CM = 2,
    FUNIT_INCH = 3,
    FUNIT_POINT = 4,
    FUNIT_TWIP = 5,
};

// A length: a numeric field in a unit ("mm", "cm", "\"", "pt", "Twips"),
// read and set in any unit. A value set in a unit and not changed since is
// read back in that unit exactly, not through the rounded display.
class MetricField : public NumericField {
public:
    MetricField(Window* pParent, uint16_t nId, uint32_t nStyle = 0);

    void SetUnit(FieldUnit eUnit);
    FieldUnit GetUnit() const { return eUnit_; }
    using NumericField::GetValue;
    using NumericField::SetValue;
    // A whole number of eUnit (twips, for instance), shown in the field's unit.
    void SetValue(int64_t nValue, FieldUnit eUnit);
    // The value as a whole number of eUnit, rounded.
    int64_t GetValue(FieldUnit eUnit) const;

    // Converts a whole number of one unit into another, rounded.
    static int64_t Convert(int64_t nValue, FieldUnit eFrom, FieldUnit eTo);

private:
    FieldUnit eUnit_ = FUNIT_NONE;
    FieldUnit eExactUnit_ = FUNIT_NONE;
    int64_t nExact_ = 0;
    uint32_t nExactAt_ = 0;
    bool bExact_ = false;
};

constexpr uint16_t LISTBOX_ENTRY_NOTFOUND = 0xFFFF;
constexpr uint16_t LISTBOX_APPEND = 0xFFFF;

// A list of texts with at most one selected.
class ListBox : public Control {
public:
    ListBox(Window* pParent, uint16_t nId, uint32_t nStyle = 0);
    ~ListBox() override;

    // The entry's position.
    uint16_t InsertEntry(const String& rText, uint16_t nPos = LISTBOX_APPEND);
    void RemoveEntry(uint16_t nPos);
    void Clear();
    uint16_t GetEntryCount() const { return uint16_t(aEntries_.size()); }
    // Empty for a position beyond the list.
    String GetEntry(uint16_t nPos) const;
    // LISTBOX_ENTRY_NOTFOUND when the list has no such entry.
    uint16_t GetEntryPos(const String& rText) const;

    void SelectEntryPos(uint16_t nPos, bool bSelect = true);
    // LISTBOX_ENTRY_NOTFOUND when none is selected.
    uint16_t GetSelectEntryPos() const { return nSelected_; }
    // Empty when none is selected.
    String GetSelectEntry() const;

    void SetSelectHdl(std::function<void(ListBox&)> fn) { fnSelect_ = std::move(fn); }
    void SetDoubleClickHdl(std::function<void(ListBox&)> fn) { fnDoubleClick_ = std::move(fn); }
    // The user selects an entry (the select handler runs when the selection
    // moved), or double-clicks it (selects, then the double-click handler).
    void Select(uint16_t nPos);
    void DoubleClick(uint16_t nPos);

    // With WB_CHECKLIST every entry has a check box (positions past the
    // end read as unchecked). SetCheck changes it quietly; the user's
    // click (ClickCheck) runs the check handler.
    bool IsChecked(uint16_t nPos) const { return nPos < aChecked_.size() && aChecked_[nPos]; }
    void SetCheck(uint16_t nPos, bool bCheck);
    void SetCheckHdl(std::function<void(ListBox&, uint16_t)> fn) { fnCheck_ = std::move(fn); }
    void ClickCheck(uint16_t nPos);

private:
    void ShowEntries();
    void ShowSelection();
    std::vector<String> aEntries_;
    std::vector<bool> aChecked_;  // as long as aEntries_
    uint16_t nSelected_ = LISTBOX_ENTRY_NOTFOUND;
    std::function<void(ListBox&)> fnSelect_, fnDoubleClick_;
    std::function<void(ListBox&, uint16_t)> fnCheck_;
};

// One page of a tab control: a window that holds its own controls (made
// with the page as parent, they still belong to the dialog) and arranges
// them with SetLayout.
class TabPage : public Window {
public:
    explicit TabPage(Window* pParent);
    ~TabPage() override;
    void SetLayout(const LayoutBox& rContents);
};

// Pages under tabs, one shown at a time. Pages are added with an id and the
// tab's text; the current page is set from the program without a handler,
// and the user's choice of a tab (SelectPage for a script) runs the
// activate handler after the page is current.
class TabControl : public Control {
public:
    TabControl(Window* pParent, uint16_t nId, uint32_t nStyle = 0);
    ~TabControl() override;

    void InsertPage(uint16_t nPageId, const String& rText, TabPage& rPage);
    uint16_t GetPageCount() const { return uint16_t(aPages_.size()); }
    // 0 for a position beyond the pages.
    uint16_t GetPageId(uint16_t nPos) const;
    TabPage* GetPage(uint16_t nPageId) const;
    String GetPageText(uint16_t nPageId) const;
    // A page id the control does not have changes nothing.
    void SetCurPageId(uint16_t nPageId);
    uint16_t GetCurPageId() const { return nCurrent_; }
    void SetActivatePageHdl(std::function<void(TabControl&)> fn) { fnActivate_ = std::move(fn); }
    void SelectPage(uint16_t nPageId);

private:
    struct Page {
        uint16_t nId;
        String aText;
        TabPage* pPage;
    };
    std::vector<Page> aPages_;
    uint16_t nCurrent_ = 0;
    std::function<void(TabControl&)> fnActivate_;
};

// The arrangement of a dialog's controls: a column, a row, or a form (pairs
// of label and field in two aligned columns, added label first). A box may
// hold boxes, and a group box framing a box.
class LayoutBox {
public:
    enum Kind : uint8_t { COLUMN, ROW, FORM };
    explicit LayoutBox(Kind eKind = COLUMN) : eKind_(eKind) {}

    LayoutBox& Add(Window& rControl);
    LayoutBox& Add(LayoutBox aBox);
    LayoutBox& Add(GroupBox& rFrame, LayoutBox aContents);
    // Space that takes up what the others leave.
    LayoutBox& AddStretch();

    struct Item {
        Window* pWindow = nullptr;  // a control, or the frame of pBox
        std::shared_ptr<LayoutBox> pBox;
        bool bStretch = false;
    };
    Kind GetKind() const { return eKind_; }
    const std::vector<Item>& GetItems() const { return aItems_; }

private:
    Kind eKind_;
    std::vector<Item> aItems_;
};

// A picture of the window as it is shown, with its controls, written as a
// PNG file (UTF-8 path); false when it cannot be written.
bool SaveWindowImage(const Window& rWindow, const String& rPath);

// Dialog controls: their state read and set without the toolkit's events,
// the user's actions with their handlers, radio groups, number fields and
// their units, list boxes, the layout, and how a dialog answers a press of
// its buttons. Expected numbers are hand computed (1 inch = 1440 twips =
// 25.4 mm = 72 pt).
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "obgui/Controls.h"
#include "obgui/DialogSeam.h"

inline void PrintTo(const String& r, std::ostream* pOut) { *pOut << '"' << r.ToUtf8() << '"'; }

TEST(TxControlsTest, RadioButtonsCheckOneOfTheirGroup) {
    ModalDialog aDlg(nullptr, 1);
    RadioButton aA(&aDlg, 1, WB_GROUP), aB(&aDlg, 2), aC(&aDlg, 3);
    FixedText aBetween(&aDlg, 4);  // other controls do not end a group
    RadioButton aX(&aDlg, 10, WB_GROUP), aY(&aDlg, 11);
    std::vector<uint16_t> aClicked;
    for (RadioButton* p : {&aA, &aB, &aC, &aX, &aY})
        p->SetClickHdl([&](RadioButton& r) { aClicked.push_back(r.GetId()); });
    EXPECT_EQ(aB.GetGroup(), (std::vector<RadioButton*>{&aA, &aB, &aC}));
    EXPECT_EQ(aY.GetGroup(), (std::vector<RadioButton*>{&aX, &aY}));

    aA.Check();
    aX.Check();
    EXPECT_TRUE(aClicked.empty());  // the program's checks run no handler
    aC.Click();
    EXPECT_EQ(aClicked, (std::vector<uint16_t>{3}));
    EXPECT_FALSE(aA.IsChecked());
    EXPECT_TRUE(aC.IsChecked());
    EXPECT_TRUE(aX.IsChecked());  // the other group keeps its check
    aC.Check(false);              // a group may have none checked
    for (RadioButton* p : {&aA, &aB, &aC}) EXPECT_FALSE(p->IsChecked());
    aB.Enable(false);
    aB.Click();  // a disabled button takes no click
    EXPECT_FALSE(aB.IsChecked());
    EXPECT_EQ(aClicked.size(), 1u);
    // Outside a dialog a button is a group of its own.
    RadioButton aAlone(nullptr, 1);
    EXPECT_EQ(aAlone.GetGroup(), (std::vector<RadioButton*>{&aAlone}));
}

TEST(TxControlsTest, CheckBoxesAndEdits) {
    CheckBox aBox(nullptr, 1);
    int nClicks = 0;
    aBox.SetClickHdl([&](CheckBox&) { ++nClicks; });
    aBox.Check();
    EXPECT_TRUE(aBox.IsChecked());
    aBox.Click();
    EXPECT_FALSE(aBox.IsChecked());
    EXPECT_EQ(nClicks, 1);

    Edit aEdit(nullptr, 1);
    std::vector<std::string> aModified;
    aEdit.SetModifyHdl([&](Edit& r) { aModified.push_back(r.GetText().ToUtf8()); });
    aEdit.SetText(String("Tabelle1"));
    EXPECT_TRUE(aModified.empty());
    aEdit.Type(String("Kosten"));
    EXPECT_EQ(aModified, (std::vector<std::string>{"Kosten"}));
    aEdit.SetMaxTextLen(4);  // a text longer than the limit is cut there
    EXPECT_EQ(aEdit.GetText(), String("Kost"));
    aEdit.Type(String("Planung"));
    EXPECT_EQ(aEdit.GetText(), String("Plan"));
    Edit aFixed(nullptr, 2, WB_READONLY);
    aFixed.SetText(String("fest"));
    aFixed.Type(String("anders"));
    EXPECT_EQ(aFixed.GetText(), String("fest"));
}

TEST(TxControlsTest, NumericFieldReadsAndShowsGermanNumbers) {
    NumericField aField(nullptr, 1);
    aField.SetDecimalDigits(2);
    aField.SetUnitText(String("mm"));
    aField.SetMin(-100000);
    aField.SetMax(100000);
    const struct {
        const char* pText;
        bool bOk;
        int64_t nValue;
    } aRows[] = {
        {"1,5", true, 150},    {"1,505", true, 151},       // halves round away from zero
        {"-2", true, -200},    {"1.000,5", true, 100050},  // "." groups thousands
        {"4,5 mm", true, 450}, {" 7 MM ", true, 700},     {",25", true, 25},  {"-0,004", true, 0}, {"", false, 0},
        {"abc", false, 0},     {"1,2,3", false, 0},       {"2 cm", false, 0}, {"-", false, 0},
    };
    for (const auto& r : aRows) {
        int64_t n = 0;
        EXPECT_EQ(aField.ParseText(String(r.pText), n), r.bOk) << r.pText;
        if (r.bOk) {
            EXPECT_EQ(n, r.nValue) << r.pText;
        }
    }
    const struct {
        uint16_t nDigits;
        int64_t nValue;
        const char* pText;
    } aShown[] = {
        {2, 150, "1,50 mm"},
        {2, -5, "-0,05 mm"},
        {0, 7, "7 mm"},
        {3, 12345, "12,345 mm"},
    };
    for (const auto& r : aShown) {
        aField.SetDecimalDigits(r.nDigits);
        EXPECT_EQ(aField.FormatValue(r.nValue), String(r.pText)) << r.pText;
    }
}

TEST(TxControlsTest, NumericFieldStaysInItsRangeAndSpins) {
    NumericField aField(nullptr, 1);
    aField.SetDecimalDigits(1);
    aField.SetMin(0);
    aField.SetMax(100);
    aField.SetFirst(10);
    aField.SetLast(90);
    aField.SetSpinSize(25);
    std::vector<int64_t> aSeen;
    aField.SetModifyHdl([&](NumericField& r) { aSeen.push_back(r.GetValue()); });
    aField.SetValue(250);
    EXPECT_EQ(aField.GetValue(), 100);
    EXPECT_EQ(aField.GetText(), String("10,0"));
    aField.Up();  // at the maximum: no change, no handler
    aField.Down();
    aField.Down();
    aField.First();
    aField.Down();
    aField.Last();
    EXPECT_TRUE(aField.Type(String("-3")));
    EXPECT_FALSE(aField.Type(String("viel")));
    EXPECT_EQ(aSeen, (std::vector<int64_t>{75, 50, 10, 0, 90, 0}));
    EXPECT_EQ(aField.GetValue(), 0);
    aField.SetMax(-5);  // a maximum below the minimum takes the minimum along
    EXPECT_EQ(aField.GetMin(), -5);
    EXPECT_EQ(aField.GetValue(), -5);
}

TEST(TxControlsTest, MetricFieldConvertsBetweenUnits) {
    const struct {
        int64_t nValue;
        FieldUnit eFrom, eTo;
        int64_t nResult;
    } aRows[] = {
        {1440, FUNIT_TWIP, FUNIT_INCH, 1},  {567, FUNIT_TWIP, FUNIT_MM, 10},  {1, FUNIT_CM, FUNIT_MM, 10},
        {20, FUNIT_POINT, FUNIT_TWIP, 400}, {1, FUNIT_INCH, FUNIT_POINT, 72}, {254, FUNIT_MM, FUNIT_INCH, 10},
        {-1440, FUNIT_TWIP, FUNIT_CM, -3},  // -2.54 cm
    };
    for (const auto& r : aRows)
        EXPECT_EQ(MetricField::Convert(r.nValue, r.eFrom, r.eTo), r.nResult) << r.nValue << " " << r.eFrom;

    MetricField aField(nullptr, 1);
    aField.SetUnit(FUNIT_MM);
    aField.SetDecimalDigits(2);
    aField.SetMax(100000);
    aField.SetSpinSize(100);
    aField.SetValue(1137, FUNIT_TWIP);
    EXPECT_EQ(aField.GetText(), String("20,06 mm"));
    // Unchanged, the value comes back as given, not through 20,06 mm (1137.2).
    EXPECT_EQ(aField.GetValue(FUNIT_TWIP), 1137);
    EXPECT_EQ(aField.GetValue(FUNIT_CM), 2);
    aField.Up();  // 21,06 mm
    EXPECT_EQ(aField.GetValue(FUNIT_TWIP), 1194);
    aField.SetValue(2006);  // the field's own scaled value: 20,06 mm again
    EXPECT_EQ(aField.GetValue(FUNIT_TWIP), 1137);
    aField.SetValue(1000000, FUNIT_TWIP);  // clamped to 1000 mm
    EXPECT_EQ(aField.GetValue(FUNIT_TWIP), 56693);
}

TEST(TxControlsTest, ListBoxKeepsItsSelectionAcrossChanges) {
    ListBox aList(nullptr, 1);
    std::vector<std::string> aLog;
    aList.SetSelectHdl([&](ListBox& r) { aLog.push_back("select " + r.GetSelectEntry().ToUtf8()); });
    aList.SetDoubleClickHdl([&](ListBox& r) { aLog.push_back("double " + r.GetSelectEntry().ToUtf8()); });
    EXPECT_EQ(aList.GetSelectEntryPos(), LISTBOX_ENTRY_NOTFOUND);
    EXPECT_EQ(aList.GetSelectEntry(), String());
    aList.InsertEntry(String("b"));
    aList.InsertEntry(String("c"));
    aList.SelectEntryPos(1);  // no handler for the program's selection
    EXPECT_EQ(aList.InsertEntry(String("a"), 0), 0);
    EXPECT_EQ(aList.GetSelectEntryPos(), 2);  // still "c"
    EXPECT_EQ(aList.GetEntryPos(String("b")), 1);
    EXPECT_EQ(aList.GetEntryPos(String("x")), LISTBOX_ENTRY_NOTFOUND);
    aList.Select(2);  // already selected: no handler
    aList.Select(0);
    aList.DoubleClick(1);
    aList.Select(7);  // beyond the list: nothing
    EXPECT_EQ(aLog, (std::vector<std::string>{"select a", "select b", "double b"}));
    aList.RemoveEntry(0);
    EXPECT_EQ(aList.GetSelectEntry(), String("b"));
    aList.RemoveEntry(0);
    EXPECT_EQ(aList.GetSelectEntryPos(), LISTBOX_ENTRY_NOTFOUND);
    aList.Clear();
    EXPECT_EQ(aList.GetEntryCount(), 0);
}

TEST(TxControlsTest, DialogFindsItsControlsAndAnswersThroughItsButtons) {
    ModalDialog aDlg(nullptr, 25000);
    Edit aEdit(&aDlg, 1);
    FixedText aLabel(&aDlg, 1);  // the same id, another kind
    OKButton aOk(&aDlg);
    CancelButton aCancel(&aDlg);
    HelpButton aHelp(&aDlg);
    EXPECT_EQ(FindControl<Edit>(aDlg, 1), &aEdit);
    EXPECT_EQ(FindControl<FixedText>(aDlg, 1), &aLabel);
    EXPECT_EQ(FindControl<CheckBox>(aDlg, 1), nullptr);
    EXPECT_EQ(aOk.GetText(), String("OK"));
    EXPECT_EQ(aCancel.GetText(), String("Abbrechen"));
    EXPECT_EQ(aHelp.GetText(), String("Hilfe"));
    // The program has no help: the button waits disabled for a handler.
    EXPECT_FALSE(aHelp.IsEnabled());
    aHelp.SetClickHdl([](PushButton&) {});
    EXPECT_TRUE(aHelp.IsEnabled());

    // An OK handler that refuses an empty edit keeps the dialog open.
    aOk.SetClickHdl([&](PushButton&) {
        if (aEdit.GetText().IsEmpty())
            aEdit.GrabFocus();
        else
            aDlg.EndDialog(RET_OK);
    });
    EXPECT_FALSE(aDlg.Answer(RET_OK));
    EXPECT_EQ(aDlg.GetFocusControl(), &aEdit);
    aEdit.Type(String("x"));
    EXPECT_TRUE(aDlg.Answer(RET_OK));
    EXPECT_EQ(aDlg.GetResult(), RET_OK);
    EXPECT_TRUE(aDlg.Answer(RET_CANCEL));  // Cancel ends with 0 by itself
    EXPECT_EQ(aDlg.GetResult(), RET_CANCEL);
    EXPECT_TRUE(aDlg.Answer(66));  // no button of that code: ends with it
    EXPECT_EQ(aDlg.GetResult(), 66);
}

// The focus moving into an edit runs its handler once and makes it the
// dialog's focus control; the program's GrabFocus runs none.
TEST(TxControlsTest, AnEditTellsWhenTheFocusComesIn) {
    ModalDialog aDlg(nullptr, 25000);
    Edit aFirst(&aDlg, 1), aSecond(&aDlg, 2);
    std::vector<uint16_t> aCalls;
    for (Edit* p : {&aFirst, &aSecond}) p->SetGetFocusHdl([&](Edit& r) { aCalls.push_back(r.GetId()); });
    aFirst.GrabFocus();
    EXPECT_TRUE(aCalls.empty());
    aSecond.Focus();
    aSecond.Focus();  // already there
    EXPECT_EQ(aDlg.GetFocusControl(), &aSecond);
    aFirst.Focus();
    EXPECT_EQ(aDlg.GetFocusControl(), &aFirst);
    EXPECT_EQ(aCalls, (std::vector<uint16_t>{2, 1}));
}

TEST(TxControlsTest, AControlMayOutliveItsDialog) {
    auto pDlg = std::make_unique<ModalDialog>(nullptr, 25000);
    auto pEdit = std::make_unique<Edit>(pDlg.get(), 1);
    pEdit->GrabFocus();
    EXPECT_EQ(pEdit->GetDialog(), pDlg.get());
    pDlg.reset();  // takes the edit's toolkit window along
    EXPECT_EQ(pEdit->GetDialog(), nullptr);
    pEdit->SetText(String("noch da"));
    EXPECT_EQ(pEdit->GetText(), String("noch da"));
    pEdit.reset();
}

TEST(TxControlsTest, LayoutAlignsAFormAndPutsTheButtonsRight) {
    ModalDialog aDlg(nullptr, 25000);
    FixedText aShort(&aDlg, 1), aLong(&aDlg, 2);
    Edit aFirst(&aDlg, 3), aSecond(&aDlg, 4);
    GroupBox aFrame(&aDlg, 5);
    CheckBox aBox(&aDlg, 6);
    OKButton aOk(&aDlg);
    CancelButton aCancel(&aDlg);
    aShort.SetText(String("~Name"));
    aLong.SetText(String("Ein viel längerer Name"));
    aFrame.SetText(String("Auswahl"));
    aBox.SetText(String("~Kopieren"));
    LayoutBox aForm(LayoutBox::FORM);
    aForm.Add(aShort).Add(aFirst).Add(aLong).Add(aSecond);
    aDlg.SetLayout(LayoutBox().Add(std::move(aForm)).Add(aFrame, LayoutBox().Add(aBox)));
    EXPECT_EQ(aFirst.GetPosPixel().x, aSecond.GetPosPixel().x);
    EXPECT_GT(aFirst.GetPosPixel().x, aShort.GetPosPixel().x);
    EXPECT_LT(aFirst.GetPosPixel().y, aSecond.GetPosPixel().y);
    // The check box lies inside its frame (positions relative to it).
    EXPECT_GT(aBox.GetPosPixel().y, 0);
    EXPECT_LT(aBox.GetPosPixel().y, aFrame.GetSizePixel().height);
    EXPECT_GT(aOk.GetPosPixel().x, aFirst.GetPosPixel().x + aFirst.GetSizePixel().width - 1);
    EXPECT_GT(aCancel.GetPosPixel().y, aOk.GetPosPixel().y);
    EXPECT_GT(aDlg.GetSizePixel().width, aOk.GetPosPixel().x + aOk.GetSizePixel().width - 1);
}

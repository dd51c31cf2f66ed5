// The fill series and size dialogs: what they show of the values given, the
// checks of OK with their error box, and the values returned. Numbers are
// read with the document's German formatter; expected values are hand
// computed (1 mm = 1440 / 25.4 twips).
#include <gtest/gtest.h>

#include "DialogScript.h"
#include "core/TxDocument.h"
#include "dialogs/TxFillSeriesDialog.h"
#include "dialogs/TxMetricInputDialog.h"

TEST(TxFillSeriesDialogTest, OpeningShowsTheValuesGiven) {
    TxDocument aDoc;
    // Directions 0, 1, 2, 3 belong to the buttons 4, 2, 3, 1, while type n belongs to button 9 +
    // n. The step is cut towards zero, so 2.5 shows as 2 and -7.9 as -7, not -8. TX_FILL_NO_END
    // and its negative both show as an empty end, whereas a real end of -1e6 is written out in
    // full.
    const struct {
        const char* pName;
        uint16_t nDirection, nType;
        double fStep, fEnd;
        uint16_t nDirectionButton, nTypeButton;
        const char* pStep;
        const char* pEnd;
    } aRows[] = {
        {"the command's start values", 0, 1, 1.0, TX_FILL_NO_END, 4, 10, "1", ""},
        {"right, geometric; the step truncated", 1, 2, 2.5, 100.0, 2, 11, "2", "100"},
        {"up, dates; a negative step", 2, 3, -7.9, -1e6, 3, 12, "-7", "-1000000"},
        {"left, automatic; no end below either", 3, 4, 1.0, -TX_FILL_NO_END, 1, 13, "1", ""},
    };
    for (const auto& r : aRows) {
        TxFillSeriesDialog aDlg(nullptr, &aDoc, r.nDirection, r.nType, 0, r.fStep, r.fEnd);
        // Compares every button of the group with the expected id, so a second checked button
        // fails as well as a missing one.
        for (uint16_t nId : {1, 2, 3, 4})
            EXPECT_EQ(Get<RadioButton>(aDlg, nId).IsChecked(), nId == r.nDirectionButton) << r.pName << " " << nId;
        for (uint16_t nId : {10, 11, 12, 13})
            EXPECT_EQ(Get<RadioButton>(aDlg, nId).IsChecked(), nId == r.nTypeButton) << r.pName << " " << nId;
        // The unit passed to the constructor is 0 in all rows, which is button 20; the units
        // follow the ids, so button 22 is unit 2.
        EXPECT_TRUE(Get<RadioButton>(aDlg, 20).IsChecked()) << r.pName;
        EXPECT_EQ(Get<Edit>(aDlg, 39).GetText(), String(r.pStep)) << r.pName;
        EXPECT_EQ(Get<Edit>(aDlg, 49).GetText(), String(r.pEnd)) << r.pName;
        // The type rule: date units only for dates, no numbers for automatic.
        EXPECT_EQ(Get<RadioButton>(aDlg, 22).IsEnabled(), r.nType == 3) << r.pName;
        EXPECT_EQ(Get<GroupBox>(aDlg, 29).IsEnabled(), r.nType == 3) << r.pName;
        EXPECT_EQ(Get<Edit>(aDlg, 39).IsEnabled(), r.nType != 4) << r.pName;
        EXPECT_EQ(Get<FixedText>(aDlg, 40).IsEnabled(), r.nType != 4) << r.pName;
    }
}

TEST(TxFillSeriesDialogTest, OkReturnsTheChoicesAndTheParsedNumbers) {
    TxDocument aDoc;
    // A button id of 0 or a null text leaves that control alone, while an empty text is really
    // typed and clears the field. An empty end takes its sign from the step: a step of 1 gives
    // TX_FILL_NO_END, a step of -1 gives -TX_FILL_NO_END, so that a falling series has no lower
    // limit. A date as the end becomes a day number: counted from 30.12.1899 as day 0, 1.1.2000 is
    // 36526 and 31.12.2026 is 46387.
    const struct {
        const char* pName;
        uint16_t nDirectionButton, nTypeButton, nUnitButton;
        const char* pStep;
        const char* pEnd;
        uint16_t nDirection, nType, nUnit;
        double fStep, fEnd;
    } aRows[] = {
        {"nothing changed", 0, 0, 0, nullptr, nullptr, 0, 1, 0, 1.0, TX_FILL_NO_END},
        {"left, step with a decimal comma", 1, 0, 0, "2,5", "10", 3, 1, 0, 2.5, 10.0},
        {"right, geometric", 2, 11, 0, "3", "1000", 1, 2, 0, 3.0, 1000.0},
        {"up, months of dates", 3, 12, 22, "1", "", 2, 3, 2, 1.0, TX_FILL_NO_END},
        {"an empty end with a falling step", 4, 0, 0, "-1", "", 0, 1, 0, -1.0, -TX_FILL_NO_END},
        {"an end given as a date", 0, 12, 21, "1", "31.12.2026", 0, 3, 1, 1.0, 46387.0},
    };
    for (const auto& r : aRows) {
        TxFillSeriesDialog aDlg(nullptr, &aDoc, 0, 1, 0, 1.0, TX_FILL_NO_END);
        EXPECT_EQ(RunScripted(aDlg, RET_OK,
                              [&r](ModalDialog& rDlg) {
                                  if (r.nDirectionButton) Get<RadioButton>(rDlg, r.nDirectionButton).Click();
                                  if (r.nTypeButton) Get<RadioButton>(rDlg, r.nTypeButton).Click();
                                  // Must come after the type button: the dialog opens with type 1,
                                  // where the date units are disabled, and only button 12 enables
                                  // them.
                                  if (r.nUnitButton) Get<RadioButton>(rDlg, r.nUnitButton).Click();
                                  if (r.pStep) Get<Edit>(rDlg, 39).Type(String(r.pStep));
                                  if (r.pEnd) Get<Edit>(rDlg, 49).Type(String(r.pEnd));
                              }),
                  RET_OK)
            << r.pName;
        EXPECT_EQ(aDlg.GetDirection(), r.nDirection) << r.pName;
        EXPECT_EQ(aDlg.GetSeriesType(), r.nType) << r.pName;
        EXPECT_EQ(aDlg.GetDateUnit(), r.nUnit) << r.pName;
        // Typed decimals are kept, so "2,5" gives 2.5; the cutting to whole numbers applies only
        // to the step shown on opening.
        EXPECT_DOUBLE_EQ(aDlg.GetIncrement(), r.fStep) << r.pName;
        EXPECT_DOUBLE_EQ(aDlg.GetEndValue(), r.fEnd) << r.pName;
    }
}

TEST(TxFillSeriesDialogTest, ANumberTheFormatterRefusesKeepsTheDialogOpen) {
    TxDocument aDoc;
    // An empty step is refused, although an empty end is accepted as no end. The last end looks
    // like 10 but finishes with the letter O.
    const struct {
        const char* pName;
        const char* pStep;
        const char* pEnd;
        uint16_t nFocusId;
    } aRows[] = {
        {"a step that is no number", "zwei", "10", 39},
        {"an empty step", "", "10", 39},
        {"an end that is no number", "1", "1O", 49},
    };
    for (const auto& r : aRows) {
        TxFillSeriesDialog aDlg(nullptr, &aDoc, 0, 1, 0, 1.0, TX_FILL_NO_END);
        ScriptedDialogs aScript;
        // The three expectations are used up in order by the single Execute below: OK with the bad
        // text, the error box, then the same dialog again, still open. A dialog that closed at the
        // first OK would leave the box and the second entry pending.
        aScript.ExpectDialog(RID_TX_FILL_SERIES_DIALOG, RET_OK, [&r](ModalDialog& rDlg) {
            Get<Edit>(rDlg, 39).Type(String(r.pStep));
            Get<Edit>(rDlg, 49).Type(String(r.pEnd));
        });
        aScript.ExpectBox(BOX_ERROR, String("Inkrement und Endwert"), RET_OK);
        // The user corrects the field at fault and presses OK again.
        aScript.ExpectDialog(RID_TX_FILL_SERIES_DIALOG, RET_OK, [&r](ModalDialog& rDlg) {
            // After the box the focus must be in the field that was refused, so the user can type
            // the correction at once.
            EXPECT_EQ(rDlg.GetFocusControl(), FindControl<Edit>(rDlg, r.nFocusId)) << r.pName;
            Get<Edit>(rDlg, r.nFocusId).Type(String("4"));
        });
        EXPECT_EQ(aDlg.Execute(), RET_OK) << r.pName;
        EXPECT_TRUE(aScript.GetUnexpected().empty()) << r.pName;
        EXPECT_EQ(aScript.GetPending(), 0u) << r.pName;
        // Only the corrected field is compared; the other one held a valid number from the start.
        EXPECT_DOUBLE_EQ(r.nFocusId == 39 ? aDlg.GetIncrement() : aDlg.GetEndValue(), 4.0) << r.pName;
    }
    {
        // Nobody corrects it: the script records that the dialog stayed open.
        TxFillSeriesDialog aDlg(nullptr, &aDoc, 0, 1, 0, 1.0, TX_FILL_NO_END);
        ScriptedDialogs aScript;
        aScript.ExpectDialog(RID_TX_FILL_SERIES_DIALOG, RET_OK,
                             [](ModalDialog& rDlg) { Get<Edit>(rDlg, 39).Type(String("x")); });
        aScript.ExpectBox(BOX_ERROR, String(), RET_OK);
        // The script has no second entry for the dialog, so after the error box it gives up and
        // the dialog ends with RET_CANCEL, even though the scripted answer was OK.
        EXPECT_EQ(aDlg.Execute(), RET_CANCEL);
        // Asserted, not just expected, because the next check reads element 0.
        ASSERT_EQ(aScript.GetUnexpected().size(), 1u);
        EXPECT_EQ(aScript.GetUnexpected()[0], String("dialog 25619 stayed open"));
        aScript.ForgetUnexpected();
    }
    {
        // The automatic series uses no numbers: a text left in its disabled
        // edits does not hold the dialog.
        TxFillSeriesDialog aDlg(nullptr, &aDoc, 0, 1, 0, 1.0, TX_FILL_NO_END);
        EXPECT_EQ(RunScripted(aDlg, RET_OK,
                              [](ModalDialog& rDlg) {
                                  // The order matters: the text goes in while the edit is still
                                  // enabled, then button 13 makes the series automatic and
                                  // disables it. Type 4 skips the parsing, so the increment stays
                                  // at the 1.0 given to the constructor.
                                  Get<Edit>(rDlg, 39).Type(String("x"));
                                  Get<RadioButton>(rDlg, 13).Click();
                              }),
                  RET_OK);
        EXPECT_EQ(aDlg.GetSeriesType(), 4);
        EXPECT_DOUBLE_EQ(aDlg.GetIncrement(), 1.0);
    }
}

TEST(TxMetricInputDialogTest, ShowsAndReturnsTwips) {
    // The commands' settings: 2 digits, millimetres, 0..1000, spin 1.
    const struct {
        const char* pName;
        int32_t nTwips;
        const char* pShown;
        const char* pTyped;  // null: OK without a change
        int32_t nResult;
    } aRows[] = {
        {"default row height back unchanged", 256, "4,52 mm", nullptr, 256},
        {"default column width back unchanged", 1138, "20,07 mm", nullptr, 1138},
        {"optimal extra of 0", 0, "0,00 mm", nullptr, 0},
        {"10 mm typed", 256, "4,52 mm", "10", 567},
        {"decimal comma and unit typed", 256, "4,52 mm", "4,5 mm", 255},
        {"above the maximum: 1000 mm", 256, "4,52 mm", "2000", 56693},
        {"below the minimum: 0", 256, "4,52 mm", "-3", 0},
    };
    for (const auto& r : aRows) {
        // In the argument list the maximum of 1000 comes before the minimum of 0. The value itself
        // goes in as twips, but the limits are in the unit of the field.
        TxMetricInputDialog aDlg(nullptr, String::FromUtf8("Zeilenhöhe"), String::FromUtf8("Höhe"), r.nTwips, 2,
                                 FUNIT_MM, 1000, 0, 1, 100, 1);
        EXPECT_EQ(Get<MetricField>(aDlg, 1).GetText(), String(r.pShown)) << r.pName;
        EXPECT_EQ(RunScripted(aDlg, RET_OK,
                              [&r](ModalDialog& rDlg) {
                                  if (r.pTyped) {
                                      // The field accepts the typing even for 2000 and -3; the
                                      // limits show only in the value returned.
                                      EXPECT_TRUE(Get<MetricField>(rDlg, 1).Type(String(r.pTyped)));
                                  }
                              }),
                  RET_OK)
            << r.pName;
        EXPECT_EQ(aDlg.GetInputValue(), r.nResult) << r.pName;
    }
}

TEST(TxMetricInputDialogTest, ALongLabelWidensTheDialog) {
    TxMetricInputDialog aShort(nullptr, String("Breite"), String("Breite"), 1138, 2, FUNIT_MM, 1000, 0, 1, 100, 1);
    TxMetricInputDialog aLong(nullptr, String("Breite"),
                              String("Zusatz zur optimalen Spaltenbreite, die der längste Inhalt braucht"), 0, 2,
                              FUNIT_MM, 1000, 0, 1, 100, 1);
    // Title, unit and limits are the same in both dialogs, so the extra width comes from the
    // label. The margin of 100 pixels keeps a difference of a few pixels from passing.
    EXPECT_GT(aLong.GetSizePixel().width, aShort.GetSizePixel().width + 100);
    // The buttons keep their places: OK right of the field, Cancel and Help
    // under it at the same left edge, at the same heights in both.
    for (TxMetricInputDialog* p : {&aShort, &aLong}) {
        const Point aField = Get<MetricField>(*p, 1).GetPosPixel();
        const Point aOk = Get<PushButton>(*p, 100).GetPosPixel();
        const Point aCancel = Get<PushButton>(*p, 102).GetPosPixel();
        const Point aHelp = Get<PushButton>(*p, 103).GetPosPixel();
        // The field covers the pixels from x to x + width - 1, so OK may start directly beside it
        // but not overlap it: a field at 10 with a width of 50 ends at 59, and OK may start at 60.
        EXPECT_GT(aOk.x, aField.x + Get<MetricField>(*p, 1).GetSizePixel().width - 1);
        EXPECT_EQ(aCancel.x, aOk.x);
        EXPECT_EQ(aHelp.x, aOk.x);
        EXPECT_LT(aOk.y, aCancel.y);
        EXPECT_LT(aCancel.y, aHelp.y);
    }
    // A longer label may make the dialog wider but must not push the buttons down, as it would if
    // the label wrapped onto a second line above them.
    EXPECT_EQ(Get<PushButton>(aShort, 102).GetPosPixel().y, Get<PushButton>(aLong, 102).GetPosPixel().y);
}

// The formatting commands through the dispatcher of a document window: the
// toggles and their states, the number-format buttons, Format > Zellen...
// with its pages scripted, and undo and redo of each, which must give back
// every attribute of every cell of the window. Expected values come from the
// commands' rules, by hand.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TxTestWindow.h"
#include "app/TxFormatCommands.h"
#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxAttrRuns.h"
#include "core/TxCellPattern.h"
#include "core/TxColumn.h"
#include "core/TxDocument.h"
#include "core/TxStyleSheet.h"
#include "core/TxTable.h"
#include "plxcore/PlxStringItem.h"
#include "dialogs/TxCellAttrDialog.h"
#include "dialogs/TxStyleCatalogDialog.h"
#include "dialogs/TxZoomDialog.h"
#include "numfmt/NumberFormatter.h"
#include "obgui/Controls.h"
#include "obitems/BoxItem.h"
#include "obitems/BrushItem.h"
#include "obitems/FontItem.h"
#include "obitems/JustifyItem.h"
#include "plxapp/PlxApplication.h"
#include "plxapp/PlxDispatcher.h"
#include "plxapp/PlxUndoManager.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "textengine/EditEngine.h"
#include "textengine/EditTextObject.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

// A pattern as text: the value text of every attribute 100..122 it shows
// (its own or its style's), the border lines spelled out (their value text
// names only their class), and the style's name.
std::string PatternText(const TxCellPattern& rPattern) {
    // Each value is put behind a blank, so the text can follow a position directly, as in
    // "0:2:0-3" and then the first value.
    std::string s;
    for (uint16_t w = ATTR_PATTERN_START; w <= ATTR_PATTERN_END; ++w)
        s += " " + rPattern.GetItem(w).GetValueText().ToUtf8();
    // Two borders that differ in a width or a colour would look alike without these numbers, and
    // an undo that restored the wrong line would pass. The cast holds because the item under
    // ATTR_BORDER is a BoxItem.
    const auto& rBox = static_cast<const BoxItem&>(rPattern.GetItem(ATTR_BORDER));
    // A side without a line adds nothing to the text, so a line that appears or vanishes changes
    // it as well.
    for (BoxLine e : {BOX_LINE_TOP, BOX_LINE_BOTTOM, BOX_LINE_LEFT, BOX_LINE_RIGHT})
        if (const BorderLine* p = rBox.GetLine(e))
            s += " line" + std::to_string(e) + "=" + std::to_string(p->GetOutWidth()) + "/" +
                 std::to_string(p->GetInWidth()) + "/" + std::to_string(p->GetColor().GetRGB());
    // The style's name is part of the text because a cell can link another style and still show
    // the same values. With the name, such a change of link is seen too.
    if (const TxStyleSheet* p = rPattern.GetStyleSheet()) s += " style " + p->GetName().ToUtf8();
    return s;
}

// The whole document as a user can see it: every table's attribute runs,
// column by column, and the texts of its used cells.
std::vector<std::string> Attributes(const TxDocument& rDoc) {
    // The entries come in a fixed order, by table, column and row, so two snapshots can be
    // compared with == and a failure shows the first entry that differs.
    std::vector<std::string> a;
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t) {
        const TxTable* pTable = rDoc.GetTable(t);
        // A missing table is skipped, not taken as the end, so tables behind a gap are still
        // compared.
        if (!pTable) continue;
        for (uint16_t c = 0; c <= TX_MAXCOL; ++c) {
            const TxColumn* pCol = pTable->GetColumn(c);
            if (!pCol || !pCol->GetAttrRuns()) continue;
            // The runs are read down to TX_MAXROW, not just to the last used cell, so attributes
            // left on empty cells below the data count as a difference.
            TxAttrRunIterator aIter(*pCol->GetAttrRuns(), 0, TX_MAXROW);
            // Next fills in the first and last row of the run, and both go into the entry. The
            // division into runs is therefore compared too: rows 0-1 and 2-3 with equal patterns
            // give two entries, a single run 0-3 gives one, and the snapshots differ.
            uint16_t r1 = 0, r2 = 0;
            while (const TxCellPattern* p = aIter.Next(r1, r2))
                a.push_back(std::to_string(t) + ":" + std::to_string(c) + ":" + std::to_string(r1) + "-" +
                            std::to_string(r2) + PatternText(*p));
        }
        // Both ends start at 0 and the loops below include them, so at least the first cell of the
        // table is read.
        uint16_t nEndCol = 0, nEndRow = 0;
        rDoc.GetPrintArea(t, nEndCol, nEndRow);
        for (uint16_t c = 0; c <= nEndCol; ++c)
            for (uint16_t r = 0; r <= nEndRow; ++r) {
                String aText;
                // The cell's text is taken, not its type. A text "7" and a number 7 can look the
                // same here, so a test that cares about the type has to ask GetCellType itself.
                rDoc.GetString(c, r, t, aText);
                if (!aText.IsEmpty())
                    a.push_back(std::to_string(t) + ":" + std::to_string(c) + "," + std::to_string(r) + " [" +
                                aText.ToUtf8() + "]");
            }
    }
    return a;
}

// A document window with shorthands for the tests. Mark sets the cells a command works on, Run
// sends the command through the dispatcher as a menu or button would, and Weight, Hor and
// FormatCode read the result from the document itself, so that a wrong command state cannot hide a
// wrong attribute. The shorthands work on table 0.
struct FormatWindow : TxTestWindow {
    PlxDispatcher& Disp() { return aApp.GetDispatcher(); }
    PlxUndoManager& Undo() { return *aDocShell.GetUndoManager(); }
    // Puts the cursor on the first corner and marks the area up to the second, both corners
    // included: Mark(0, 0, 2, 3) covers three columns by four rows. The old mark is dropped first,
    // so that areas of successive calls do not add up.
    void Mark(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2) {
        Doc().ResetMark();
        State().SetCurX(c1);
        State().SetCurY(r1);
        // A single cell gets no mark, just the cursor. Mark(1, 1, 1, 1) is thus how a test reaches
        // the path of a command that works on the cursor cell.
        if (c1 != c2 || r1 != r2) Doc().SetMarkArea(c1, r1, 0, c2, r2, 0);
    }
    // The call is synchronous, so the document, the states and the undo list can be checked on the
    // next line. Without arguments a toggle flips and a dialog command opens its dialog.
    PlxExecuteAnswer Run(uint16_t nSlot, const PlxItemSet* pArgs = nullptr) {
        return Disp().Execute(nSlot, PLX_CALL_SYNCHRON, pArgs);
    }
    // Passes the wanted state instead of letting the command toggle. The set holds the one id
    // nSlot, so the item must carry the slot as its own id to be found there.
    PlxExecuteAnswer RunBool(uint16_t nSlot, bool b) {
        PlxItemSet aArgs(*aApp.GetPool(), nSlot, nSlot);
        aArgs.Put(PlxBoolItem(nSlot, b));
        return Run(nSlot, &aArgs);
    }
    bool Checked(uint16_t nSlot) { return Disp().QueryState(nSlot).IsChecked(); }
    // The cast relies on the attribute being stored as a WeightItem; asking for another id with
    // this cast would be undefined.
    uint16_t Weight(uint16_t c, uint16_t r) {
        return static_cast<const WeightItem*>(Doc().GetAttr(c, r, 0, ATTR_FONT_WEIGHT))->GetWeight();
    }
    uint16_t Hor(uint16_t c, uint16_t r) {
        return static_cast<const PlxEnumItem*>(Doc().GetAttr(c, r, 0, ATTR_HOR_JUSTIFY))->GetValue();
    }
    // Turns the cell's format key into its code. A key the table does not know gives "?", so the
    // test fails on a readable comparison and not on a null pointer.
    String FormatCode(uint16_t c, uint16_t r) {
        const NumberFormatEntry* p = Doc().GetFormatTable()->GetEntry(Doc().GetNumberFormat(c, r, 0));
        return p ? p->GetFormatCode() : String("?");
    }
    // Runs the steps, checks them, then undoes and redoes all of them.
    void CheckUndoRedo(const std::function<void()>& fnSteps, size_t nActions) {
        // Actions left from the preparation of the window are dropped, otherwise the count below
        // would include them.
        Undo().Clear();
        const auto aBefore = Attributes(Doc());
        fnSteps();
        const auto aAfter = Attributes(Doc());
        // If the steps changed nothing, the comparisons after undo and redo would hold without
        // proving anything, so the check stops here.
        ASSERT_NE(aAfter, aBefore);
        // The count is asserted before the loops because they undo and redo exactly nActions
        // times. A command that records two actions would otherwise be undone halfway and fail
        // further down with a less clear message.
        ASSERT_EQ(Undo().GetUndoActionCount(), nActions);
        // The snapshots are compared after the last undo and after the last redo, not in between,
        // so a fault in a single step shows up in the total.
        for (size_t i = 0; i < nActions; ++i) EXPECT_TRUE(Run(PLX_SID_UNDO).bDone);
        EXPECT_EQ(Attributes(Doc()), aBefore);
        for (size_t i = 0; i < nActions; ++i) EXPECT_TRUE(Run(PLX_SID_REDO).bDone);
        EXPECT_EQ(Attributes(Doc()), aAfter);
    }
};

PlxExecuteAnswer RunStyle(FormatWindow& w, uint16_t nSlot, uint16_t nFamily, const char* pName) {
    // The set has to span the family id, the slot of the command and every id between the two
    // limits, since the name travels under the command's own slot and the family under
    // TX_SID_STYLE_FAMILY.
    PlxItemSet aArgs(*w.aApp.GetPool(), TX_SID_NEW_STYLE, TX_SID_UPDATE_STYLE_BY_EXAMPLE);
    aArgs.Put(PlxUInt16Item(TX_SID_STYLE_FAMILY, nFamily));
    aArgs.Put(PlxStringItem(nSlot, String(pName)));
    return w.Run(nSlot, &aArgs);
}

// Gives the number a command returned, or 0xFFFF if it returned nothing. A missing result thus
// differs from the 0 and 1 that the deletion tests expect. The cast fits commands whose result is
// a PlxUInt16Item.
uint16_t Returned(const PlxExecuteAnswer& a) {
    return a.pResult ? static_cast<const PlxUInt16Item&>(*a.pResult).GetValue() : 0xFFFF;
}


}  // namespace

// Bold is decided for the mark as a whole, not cell by cell. The toggle goes to normal if all
// cells are at least bold, otherwise all become bold: the weights bold, normal, bold give three
// bold cells, not normal, bold, normal. An explicit on or off ignores the weights found.
TEST(TxFormatCommandsTest, BoldTogglesFromTheMarksCommonWeight) {
    const struct {
        const char* pName;
        std::vector<uint16_t> aStart;  // weights of A1:A3 before
        int nMode;                     // -1 toggle, 0 off, 1 on
        uint16_t nExpected;            // the weight of all three after
    } aRows[] = {
        {"normal cells become bold", {WEIGHT_NORMAL, WEIGHT_NORMAL, WEIGHT_NORMAL}, -1, WEIGHT_BOLD},
        {"bold cells become normal, not lighter", {WEIGHT_BOLD, WEIGHT_BOLD, WEIGHT_BOLD}, -1, WEIGHT_NORMAL},
        {"heavier than bold counts as bold", {WEIGHT_BLACK, WEIGHT_BLACK, WEIGHT_BLACK}, -1, WEIGHT_NORMAL},
        {"semibold is not bold yet", {WEIGHT_SEMIBOLD, WEIGHT_SEMIBOLD, WEIGHT_SEMIBOLD}, -1, WEIGHT_BOLD},
        {"a partly bold mark becomes bold", {WEIGHT_BOLD, WEIGHT_NORMAL, WEIGHT_BOLD}, -1, WEIGHT_BOLD},
        {"on keeps bold cells bold", {WEIGHT_BOLD, WEIGHT_NORMAL, WEIGHT_BOLD}, 1, WEIGHT_BOLD},
        {"off on a normal mark stays normal", {WEIGHT_NORMAL, WEIGHT_NORMAL, WEIGHT_NORMAL}, 0, WEIGHT_NORMAL},
        {"off on a bold mark gives normal", {WEIGHT_BOLD, WEIGHT_BOLD, WEIGHT_BOLD}, 0, WEIGHT_NORMAL},
    };
    for (const auto& r : aRows) {
        SCOPED_TRACE(r.pName);
        FormatWindow w;
        // The starting weights are set in the document directly, so that the row tests one run of
        // the command and not two.
        for (uint16_t i = 0; i < 3; ++i) w.Doc().ApplyAttr(0, i, 0, WeightItem(ATTR_FONT_WEIGHT, r.aStart[i]));
        w.Mark(0, 0, 0, 2);
        // Mode -1 sends no argument, which makes the command toggle; 0 and 1 send false and true.
        const PlxExecuteAnswer a = r.nMode < 0 ? w.Run(TX_SID_ATTR_BOLD) : w.RunBool(TX_SID_ATTR_BOLD, r.nMode == 1);
        EXPECT_TRUE(a.bDone);
        for (uint16_t i = 0; i < 3; ++i) EXPECT_EQ(w.Weight(0, i), r.nExpected) << i;
        // The state is asked after the command with the mark still set, so it has to follow from
        // the weights the cells have now.
        EXPECT_EQ(w.Checked(TX_SID_ATTR_BOLD), r.nExpected == WEIGHT_BOLD);
    }
}

// The steps share one window and one cell and build on each other, so their order matters: each
// alignment starts from what the step before left.
TEST(TxFormatCommandsTest, TogglesAndTheirStatesOnTheCursorCell) {
    FormatWindow w;
    w.Mark(1, 1, 1, 1);
    EXPECT_FALSE(w.Checked(TX_SID_ATTR_BOLD));
    // A second toggle gives back what the first changed.
    for (uint16_t nSlot : {TX_SID_ATTR_BOLD, TX_SID_ATTR_ITALIC, TX_SID_ATTR_UNDERLINE}) {
        SCOPED_TRACE(nSlot);
        ASSERT_TRUE(w.Run(nSlot).bDone);
        EXPECT_TRUE(w.Checked(nSlot));
        ASSERT_TRUE(w.Run(nSlot).bDone);
        EXPECT_FALSE(w.Checked(nSlot));
    }
    // Left on a left cell: the standard alignment; again: left.
    ASSERT_TRUE(w.Run(TX_SID_ALIGN_LEFT).bDone);
    // The cell was on the standard alignment, so the first run sets left. The second run finds
    // left already there and takes it back to standard.
    EXPECT_EQ(w.Hor(1, 1), HOR_JUSTIFY_LEFT);
    EXPECT_TRUE(w.Checked(TX_SID_ALIGN_LEFT));
    ASSERT_TRUE(w.Run(TX_SID_ALIGN_LEFT).bDone);
    EXPECT_EQ(w.Hor(1, 1), HOR_JUSTIFY_STANDARD);
    ASSERT_TRUE(w.Run(TX_SID_ALIGN_RIGHT).bDone);
    EXPECT_TRUE(w.Checked(TX_SID_ALIGN_RIGHT));
    // The horizontal alignments share one attribute, so choosing right must switch the state of
    // left off.
    EXPECT_FALSE(w.Checked(TX_SID_ALIGN_LEFT));
    // The repeated alignment counts as standard: all four off.
    w.Doc().ApplyAttr(1, 1, 0, HorJustifyItem(ATTR_HOR_JUSTIFY, HOR_JUSTIFY_REPEAT));
    // Right was checked a moment ago and the attribute was changed behind the dispatcher's back,
    // so the loop also shows that the states come from the cell and not from the last command.
    for (uint16_t n : {TX_SID_ALIGN_LEFT, TX_SID_ALIGN_RIGHT, TX_SID_ALIGN_HCENTER, TX_SID_ALIGN_BLOCK})
        EXPECT_FALSE(w.Checked(n)) << n;
    // The vertical alignment is an attribute of its own. It can be set while the horizontal one is
    // still on repeat.
    ASSERT_TRUE(w.Run(TX_SID_ALIGN_VCENTER).bDone);
    EXPECT_TRUE(w.Checked(TX_SID_ALIGN_VCENTER));
    EXPECT_FALSE(w.Checked(TX_SID_ALIGN_TOP));
}

TEST(TxFormatCommandsTest, NumberFormatButtonsAndTheirStates) {
    FormatWindow w;
    // The checks below read once the second cell and once the first, so a button that changed just
    // the cursor cell would be noticed.
    w.Mark(0, 0, 0, 1);
    ASSERT_TRUE(w.Run(TX_SID_NUMBER_CURRENCY).bDone);
    EXPECT_TRUE(w.Checked(TX_SID_NUMBER_CURRENCY));
    EXPECT_FALSE(w.Checked(TX_SID_NUMBER_STANDARD));
    ASSERT_TRUE(w.Run(TX_SID_NUMBER_PERCENT).bDone);
    EXPECT_EQ(w.FormatCode(0, 1).ToUtf8(), "0,00%");
    EXPECT_TRUE(w.Checked(TX_SID_NUMBER_PERCENT));
    // The decimals are counted from the format the cells have: "0,00%" becomes "0,000%", then two
    // steps down lead over "0,00%" to "0,0%". The percent sign behind the digits stays.
    ASSERT_TRUE(w.Run(TX_SID_NUMBER_INC_DECIMALS).bDone);
    EXPECT_EQ(w.FormatCode(0, 0).ToUtf8(), "0,000%");
    ASSERT_TRUE(w.Run(TX_SID_NUMBER_DEC_DECIMALS).bDone);
    ASSERT_TRUE(w.Run(TX_SID_NUMBER_DEC_DECIMALS).bDone);
    EXPECT_EQ(w.FormatCode(0, 0).ToUtf8(), "0,0%");
    ASSERT_TRUE(w.Run(TX_SID_NUMBER_STANDARD).bDone);
    // Here the key is compared, not the code, because the cells must return to the standard format
    // itself and not to another entry that looks like it.
    EXPECT_EQ(w.Doc().GetNumberFormat(0, 0, 0), NF_KEY_STANDARD);
    EXPECT_TRUE(w.Checked(TX_SID_NUMBER_STANDARD));
}

TEST(TxFormatCommandsTest, DecimalsOfAFormatCode) {
    const struct {
        const char* pCode;
        int nDelta;
        const char* pExpected;  // null: nothing to change
    } aRows[] = {
        {"0", 1, "0,0"},
        {"0,00", 1, "0,000"},
        {"0,0", -1, "0"},
        {"0", -1, nullptr},
        {"#.##0,00 \"DM\"", 1, "#.##0,000 \"DM\""},
        {"#.##0 DM;[ROT]-#.##0 DM", 1, "#.##0,0 DM;[ROT]-#.##0,0 DM"},
        {"0,00E+00", -1, "0,0E+00"},
        {"\"0,0\" 0", 1, "\"0,0\" 0,0"},
        {"@", 1, nullptr},
    };
    // The rows need no window, as TxChangeDecimals works on the code alone. It changes each
    // section between semicolons, so "#.##0 DM;[ROT]-#.##0 DM" gets a decimal in both. Digits in
    // quotes are left alone: in "\"0,0\" 0" just the last 0 grows. Taking the last decimal away
    // removes the comma too, and decimals before an exponent are counted without the exponent's
    // own digits.
    for (const auto& r : aRows) {
        SCOPED_TRACE(r.pCode);
        String aOut;
        // The function reports false when there is nothing to change, as for "0" with one decimal
        // less or for the text format "@". The output is then not looked at.
        const bool b = TxChangeDecimals(String(r.pCode), r.nDelta, aOut);
        EXPECT_EQ(b, r.pExpected != nullptr);
        if (r.pExpected) {
            EXPECT_EQ(aOut.ToUtf8(), r.pExpected);
        }
    }
}

TEST(TxFormatCommandsTest, EveryCommandIsUndoneAndRedoneWhole) {
    // Each row has its steps as a function on a fresh window and the number of undo actions they
    // must leave. A command over a whole mark counts as one action, however many cells it changes.
    const struct {
        const char* pName;
        std::function<void(FormatWindow&)> fnRun;
        size_t nActions;
    } aRows[] = {
        {"bold over a mark", [](FormatWindow& w) { w.Mark(0, 0, 2, 3), w.Run(TX_SID_ATTR_BOLD); }, 1},
        {"italic and underline on the cursor cell",
         [](FormatWindow& w) { w.Mark(1, 1, 1, 1), w.Run(TX_SID_ATTR_ITALIC), w.Run(TX_SID_ATTR_UNDERLINE); }, 2},
        {"centred over a mark", [](FormatWindow& w) { w.Mark(0, 0, 3, 0), w.Run(TX_SID_ALIGN_HCENTER); }, 1},
        {"currency, then a decimal more",
         [](FormatWindow& w) { w.Mark(0, 0, 0, 4), w.Run(TX_SID_NUMBER_CURRENCY), w.Run(TX_SID_NUMBER_INC_DECIMALS); },
         2},
        {"Format > Zellen... with a number format and a font size",
         [](FormatWindow& w) {
             // The script has to be registered before the command runs, because the dialog opens
             // and closes inside the synchronous Run.
             w.aBoxes.ExpectDialog(RID_TX_CELLATTR_DIALOG, RET_OK, [](ModalDialog& d) {
                 FindControl<Edit>(d, 14)->Type(String("0,000"));
                 FindControl<Edit>(d, 35)->Type(String("14"));
             });
             w.Mark(0, 0, 1, 2);
             // Two pages of the dialog were changed, yet OK must leave a single action, so that
             // one undo takes back the number format and the font size together.
             w.Run(TX_SID_CELL_FORMAT);
         },
         1},
        {"Format > Zellen... with lines outside and inside, a background and protection off",
         [](FormatWindow& w) {
             w.aBoxes.ExpectDialog(RID_TX_CELLATTR_DIALOG, RET_OK, [](ModalDialog& d) {
                 FindControl<PushButton>(d, 73)->Click();
                 FindControl<ListBox>(d, 111)->Select(5);
                 // The id 1 is the tab control in other scripts of this dialog and a check box
                 // here, so the type given to FindControl decides which control is meant.
                 FindControl<CheckBox>(d, 1)->Click();
             });
             w.Mark(1, 1, 3, 4);
             w.Run(TX_SID_CELL_FORMAT);
         },
         1},
        {"a style by the example of a bold cell, then applied to a mark",
         [](FormatWindow& w) {
             w.Mark(0, 0, 0, 0);
             w.Run(TX_SID_ATTR_BOLD);
             // Three actions arise in this row: the bold cell, the new style and its use on the
             // mark. Moving the mark in between adds none. The undo must also take back the links
             // to the style, which PatternText shows by name.
             RunStyle(w, TX_SID_NEW_STYLE_BY_EXAMPLE, TX_STYLE_FAMILY_CELL, "Kopf");
             w.Mark(1, 1, 2, 3);
             RunStyle(w, TX_SID_APPLY_STYLE, TX_STYLE_FAMILY_CELL, "Kopf");
         },
         3},
        {"the frame command over a mark", [](FormatWindow& w) {
             w.Mark(0, 0, 1, 1);
             // The box item goes in under ATTR_BORDER although the command is TX_SID_FRAME, so the
             // set must reach from one id to the other.
             PlxItemSet aArgs(*w.aApp.GetPool(), ATTR_BORDER, TX_SID_FRAME);
             BoxItem aBox(ATTR_BORDER);
             const BorderLine aLine(Color(COL_BLACK), 20);
             aBox.SetLine(&aLine, BOX_LINE_BOTTOM);
             aArgs.Put(aBox);
             w.Run(TX_SID_FRAME, &aArgs);
         },
         1},
    };
    for (const auto& r : aRows) {
        SCOPED_TRACE(r.pName);
        FormatWindow w;
        w.CheckUndoRedo([&] { r.fnRun(w); }, r.nActions);
        EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
        // Nothing pending means that each scripted dialog really opened. Together with the check
        // above, it rules out a row that passes because its command did nothing with the dialog.
        EXPECT_EQ(w.aBoxes.GetPending(), 0u);
    }
}

TEST(TxFormatCommandsTest, CellAttributeDialogAppliesOnlyWhatChanged) {
    FormatWindow w;
    // The two marked cells now differ in weight, bold above normal, and the dialog is given a mark
    // without a common weight.
    w.Doc().ApplyAttr(0, 0, 0, WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
    w.aBoxes.ExpectDialog(RID_TX_CELLATTR_DIALOG, RET_OK, [](ModalDialog& d) {
        auto& rTabs = *FindControl<TabControl>(d, 1);
        EXPECT_EQ(rTabs.GetCurPageId(), TX_CELLATTR_PAGE_NUMBER);
        EXPECT_EQ(rTabs.GetPageCount(), 6);
        // The first cell's code and its number as the preview.
        EXPECT_EQ(FindControl<Edit>(d, 14)->GetText().ToUtf8(), "Standard");
        EXPECT_EQ(FindControl<FixedText>(d, 16)->GetText().ToUtf8(), "1");
        // The preview must follow the typing at once, before OK: the 1 shown under "Standard"
        // turns into "1,00".
        FindControl<Edit>(d, 14)->Type(String("0,00"));
        EXPECT_EQ(FindControl<FixedText>(d, 16)->GetText().ToUtf8(), "1,00");
        rTabs.SelectPage(TX_CELLATTR_PAGE_ALIGN);
        FindControl<RadioButton>(d, 54)->Click();  // right
    });
    w.Mark(0, 0, 0, 1);
    ASSERT_TRUE(w.Run(TX_SID_CELL_FORMAT).bDone);
    // Both cells must take the two changed attributes, although the dialog showed the code of the
    // first one.
    for (uint16_t r = 0; r < 2; ++r) {
        EXPECT_EQ(w.FormatCode(0, r).ToUtf8(), "0,00");
        EXPECT_EQ(w.Hor(0, r), HOR_JUSTIFY_RIGHT);
    }
    // The weights the cells did not share stay theirs.
    EXPECT_EQ(w.Weight(0, 0), WEIGHT_BOLD);
    // If the dialog wrote back attributes nobody touched, the second cell could end up with the
    // weight of the first.
    EXPECT_EQ(w.Weight(0, 1), WEIGHT_NORMAL);
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

// For each row the sequence is dialog, error box, dialog again. OK with a bad entry brings the
// message, then the second script looks at the dialog and cancels it.
TEST(TxFormatCommandsTest, RefusedInputKeepsTheDialogOpenOnItsField) {
    const struct {
        const char* pName;
        uint16_t nEdit;
        const char* pText;
        const char* pMessage;
        uint16_t nPage;
    } aRows[] = {
        {"a format code the formatter refuses", 14, "0,00\"", "Formatcode ist ungültig", TX_CELLATTR_PAGE_NUMBER},
        {"a font size below 2 pt", 35, "1", "zwischen 2 und 999", TX_CELLATTR_PAGE_FONT},
        {"a font size above 999 pt", 35, "1000", "zwischen 2 und 999", TX_CELLATTR_PAGE_FONT},
        {"a font size that is no number", 35, "groß", "zwischen 2 und 999", TX_CELLATTR_PAGE_FONT},
    };
    for (const auto& r : aRows) {
        SCOPED_TRACE(r.pName);
        FormatWindow w;
        w.Mark(0, 0, 0, 0);
        const auto aBefore = Attributes(w.Doc());
        // The scripts run later, inside Run, and capture by value, so they get their own copies of
        // the row's data.
        const uint16_t nEdit = r.nEdit, nPage = r.nPage;
        const std::string aText = r.pText;
        w.aBoxes.ExpectDialog(RID_TX_CELLATTR_DIALOG, RET_OK, [=](ModalDialog& d) {
            // The border page is made current first. Without this step the later check of the page
            // could pass just because the dialog had stayed where it was.
            FindControl<TabControl>(d, 1)->SelectPage(TX_CELLATTR_PAGE_BORDER);
            FindControl<Edit>(d, nEdit)->Type(String::FromUtf8(aText));
        });
        w.aBoxes.ExpectBox(BOX_ERROR, String::FromUtf8(r.pMessage), RET_OK);
        // Still open: the page of the field is current, the field focused.
        w.aBoxes.ExpectDialog(RID_TX_CELLATTR_DIALOG, RET_CANCEL, [=](ModalDialog& d) {
            EXPECT_EQ(FindControl<TabControl>(d, 1)->GetCurPageId(), nPage);
            EXPECT_EQ(d.GetFocusControl(), FindControl<Edit>(d, nEdit));
        });
        // After the refusal and the cancel the command counts as not done. It must leave neither a
        // changed attribute nor an undo action behind.
        EXPECT_FALSE(w.Run(TX_SID_CELL_FORMAT).bDone);
        EXPECT_EQ(Attributes(w.Doc()), aBefore);
        EXPECT_EQ(w.Undo().GetUndoActionCount(), 0u);
        EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
        EXPECT_EQ(w.aBoxes.GetPending(), 0u);
    }
}

TEST(TxFormatCommandsTest, ADeletedNumberFormatLeavesItsCellsOnTheStandardFormat) {
    FormatWindow w;
    NumberFormatter& rFormatter = *w.Doc().GetFormatTable();
    uint16_t nCheck = 0, nType = 0;
    uint32_t nKey = 0;
    // The code has to be new to the formatter for the entry to land among the user's formats. The
    // call returns its key in nKey, which the two cells below then carry.
    ASSERT_TRUE(rFormatter.PutEntry(String("0,0000"), nCheck, nType, nKey, 0, 0));
    // Two cells far from the mark use it, one of them on another table.
    w.Doc().ApplyAttr(3, 7, 0, TxNumberFormatItem(nKey));
    w.Doc().ApplyAttr(2, 2, 1, TxNumberFormatItem(nKey));
    w.aBoxes.ExpectDialog(RID_TX_CELLATTR_DIALOG, RET_OK, [](ModalDialog& d) {
        FindControl<ListBox>(d, 11)->Select(1);  // the user's own formats
        auto& rFormats = *FindControl<ListBox>(d, 12);
        // A failed ASSERT leaves just this script, not the test, so the checks after the command
        // still run.
        ASSERT_EQ(rFormats.GetEntryCount(), 1);
        rFormats.Select(0);
        FindControl<PushButton>(d, 19)->Click();
        // The entry leaves the list on the click itself, before OK closes the dialog.
        EXPECT_EQ(rFormats.GetEntryCount(), 0);
    });
    w.Mark(0, 0, 0, 0);
    ASSERT_TRUE(w.Run(TX_SID_CELL_FORMAT).bDone);
    // With the entry gone, a cell that kept the key would point at nothing. The cells outside the
    // mark and on the other table are checked because the command's mark covers neither.
    EXPECT_EQ(rFormatter.GetEntry(nKey), nullptr);
    EXPECT_EQ(w.Doc().GetNumberFormat(3, 7, 0), NF_KEY_STANDARD);
    EXPECT_EQ(w.Doc().GetNumberFormat(2, 2, 1), NF_KEY_STANDARD);
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

TEST(TxFormatCommandsTest, ZoomIsClampedAndTheFormatMenuShowsRealStates) {
    FormatWindow w;
    // The value goes in under the same id as the command, and the set holds that one id.
    auto Zoom = [&](uint16_t n) {
        PlxItemSet aArgs(*w.aApp.GetPool(), 10000, 10000);
        aArgs.Put(PlxUInt16Item(10000, n));
        return w.Run(10000, &aArgs);
    };
    // A value outside the range is accepted and pulled to the nearest limit, not refused: 10 ends
    // at TX_ZOOM_MIN and 500 at TX_ZOOM_MAX, and the command is done in both cases.
    ASSERT_TRUE(Zoom(10).bDone);
    EXPECT_EQ(w.State().GetZoom(), TX_ZOOM_MIN);
    ASSERT_TRUE(Zoom(500).bDone);
    EXPECT_EQ(w.State().GetZoom(), TX_ZOOM_MAX);
    w.aBoxes.ExpectDialog(RID_TX_ZOOM_DIALOG, RET_OK, [](ModalDialog& d) { FindControl<RadioButton>(d, 5)->Click(); });
    ASSERT_TRUE(w.Run(TX_SID_ZOOM_DIALOG).bDone);
    // The zoom stood at the maximum before, so 75 can come from the dialog's button alone.
    EXPECT_EQ(w.State().GetZoom(), 75);
    EXPECT_TRUE(w.Disp().QueryState(TX_SID_CELL_FORMAT).IsEnabled());
    EXPECT_TRUE(w.Disp().QueryState(TX_SID_ATTR_BOLD).IsEnabled());
    EXPECT_TRUE(w.Disp().QueryState(TX_SID_FORMAT_PAGE).IsEnabled());  // Format > Seite...
    // A protected table refuses the dialog.
    w.Doc().SetTabProtection(0, true, String());
    // The same query gave an enabled state a few lines above, so the protection makes the
    // difference.
    EXPECT_FALSE(w.Disp().QueryState(TX_SID_CELL_FORMAT).IsEnabled());
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}


TEST(TxFormatCommandsTest, StylesByExampleAndTheirDeletion) {
    FormatWindow w;
    TxStyleSheetPool& rPool = *w.Doc().GetStyleSheetPool();
    // A style by the example of a bold cell, used by B2.
    w.Doc().ApplyAttr(1, 1, 0, WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
    w.Mark(1, 1, 1, 1);
    ASSERT_TRUE(RunStyle(w, TX_SID_NEW_STYLE_BY_EXAMPLE, TX_STYLE_FAMILY_CELL, "Kopf").bDone);
    // The pointer is kept to find out later whether the second command changed this very style or
    // replaced it by another of the same name.
    PlxStyleSheet* pKopf = rPool.Find(String("Kopf"), TX_STYLE_FAMILY_CELL);
    ASSERT_NE(pKopf, nullptr);
    ASSERT_NE(w.Doc().GetStyle(1, 1, 0), nullptr);
    EXPECT_EQ(w.Doc().GetStyle(1, 1, 0)->GetName().ToUtf8(), "Kopf");
    // The same name again from an italic cell: the style B2 uses stays and
    // takes the new attributes.
    w.Doc().ApplyAttr(2, 2, 0, PostureItem(ATTR_FONT_POSTURE, ITALIC_NORMAL));
    w.Mark(2, 2, 2, 2);
    ASSERT_TRUE(RunStyle(w, TX_SID_NEW_STYLE_BY_EXAMPLE, TX_STYLE_FAMILY_CELL, "Kopf").bDone);
    EXPECT_EQ(rPool.Find(String("Kopf"), TX_STYLE_FAMILY_CELL), pKopf);
    // B2 links the style object itself. If the style were deleted and made anew, the cell would
    // lose its link or hold a stale one, so the object has to be changed in place.
    EXPECT_EQ(w.Doc().GetStyle(1, 1, 0), pKopf);
    EXPECT_EQ(static_cast<const PostureItem&>(pKopf->GetItemSet().Get(ATTR_FONT_POSTURE)).GetPosture(),
              ITALIC_NORMAL);
    // The standard styles and the page style in use are kept; a style of the
    // user's goes.
    const String aStandard = w.Doc().GetPageStyle();
    // The page style's name is used for both families, as the standard cell style has the same
    // name. The box must be expected before the command, which shows it while running.
    w.aBoxes.ExpectBox(BOX_INFO, String("Standardvorlagen"), RET_OK);
    // The result is the number of styles deleted, so a refusal gives 0.
    EXPECT_EQ(Returned(RunStyle(w, TX_SID_DELETE_STYLE, TX_STYLE_FAMILY_CELL, aStandard.GetStr())), 0);
    w.aBoxes.ExpectBox(BOX_INFO, String("Standardvorlagen"), RET_OK);
    EXPECT_EQ(Returned(RunStyle(w, TX_SID_DELETE_STYLE, TX_STYLE_FAMILY_PAGE, aStandard.GetStr())), 0);
    EXPECT_NE(rPool.Find(aStandard, TX_STYLE_FAMILY_PAGE), nullptr);
    // No box is expected for a style of the user's, and the check at the end would report one.
    // After this line pKopf must not be used any more, since its style is out of the pool.
    EXPECT_EQ(Returned(RunStyle(w, TX_SID_DELETE_STYLE, TX_STYLE_FAMILY_CELL, "Kopf")), 1);
    EXPECT_EQ(rPool.Find(String("Kopf"), TX_STYLE_FAMILY_CELL), nullptr);
    // Deleting a name that does not exist gives 0 as well, but without a message.
    EXPECT_EQ(Returned(RunStyle(w, TX_SID_DELETE_STYLE, TX_STYLE_FAMILY_CELL, "Kopf")), 0);
    // B2 links no style that is gone.
    const TxStyleSheet* pLeft = w.Doc().GetStyle(1, 1, 0);
    EXPECT_TRUE(!pLeft || pLeft->GetName().ToUtf8() != "Kopf");
    // The fill-format mode: on with a style, off again.
    EXPECT_FALSE(w.Checked(TX_SID_STYLE_FILL_MODE));
    // The same command with the same style switches the mode on and off, so its state is asked
    // before and after each run.
    ASSERT_TRUE(RunStyle(w, TX_SID_STYLE_FILL_MODE, TX_STYLE_FAMILY_CELL, aStandard.GetStr()).bDone);
    EXPECT_TRUE(w.Checked(TX_SID_STYLE_FILL_MODE));
    ASSERT_TRUE(RunStyle(w, TX_SID_STYLE_FILL_MODE, TX_STYLE_FAMILY_CELL, aStandard.GetStr()).bDone);
    EXPECT_FALSE(w.Checked(TX_SID_STYLE_FILL_MODE));
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
    EXPECT_EQ(w.aBoxes.GetPending(), 0u);
}

TEST(TxFormatCommandsTest, StyleCatalogueEditsACellStyleThroughItsDialog) {
    FormatWindow w;
    w.Mark(0, 0, 0, 0);
    const String aStandard = w.Doc().GetPageStyle();
    // Vorlagen: change the standard cell style, set it italic, then close.
    w.aBoxes.ExpectDialog(RID_TX_STYLE_CATALOG_DIALOG, TX_STYLE_CATALOG_EDIT, [&](ModalDialog& d) {
        auto& rList = *FindControl<ListBox>(d, 3);
        // The entry is looked up by name, so the test does not depend on the order of the list.
        rList.Select(rList.GetEntryPos(aStandard));
        FindControl<PushButton>(d, 12)->Click();
    });
    w.aBoxes.ExpectDialog(RID_TX_CELL_STYLE_DIALOG, RET_OK, [](ModalDialog& d) {
        // This dialog has seven pages, one more than the six of Format > Zellen...
        EXPECT_EQ(FindControl<TabControl>(d, 1)->GetPageCount(), 7);
        FindControl<ListBox>(d, 33)->Select(1);  // italic
    });
    // Then a new style, cancelled: the pool stays as it was.
    const uint16_t nStyles = w.Doc().GetStyleSheetPool()->Count();
    w.aBoxes.ExpectDialog(RID_TX_STYLE_CATALOG_DIALOG, TX_STYLE_CATALOG_NEW,
                          [](ModalDialog& d) { FindControl<PushButton>(d, 11)->Click(); });
    w.aBoxes.ExpectDialog(RID_TX_CELL_STYLE_DIALOG, RET_CANCEL);
    // The catalogue comes back after each style dialog, so one command uses five scripts:
    // catalogue, edit, catalogue, new, catalogue. This last one closes it.
    w.aBoxes.ExpectDialog(RID_TX_STYLE_CATALOG_DIALOG, RET_CANCEL);
    w.Run(TX_SID_STYLE_CATALOG);
    EXPECT_EQ(w.Doc().GetStyleSheetPool()->Count(), nStyles);
    PlxStyleSheet* pStyle = w.Doc().GetStyleSheetPool()->Find(aStandard, TX_STYLE_FAMILY_CELL);
    ASSERT_NE(pStyle, nullptr);
    // The catalogue was left with cancel, but the change confirmed in the style's own dialog
    // stays.
    EXPECT_EQ(static_cast<const PostureItem&>(pStyle->GetItemSet().Get(ATTR_FONT_POSTURE)).GetPosture(), ITALIC_NORMAL);
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
    EXPECT_EQ(w.aBoxes.GetPending(), 0u);
}

TEST(TxFormatCommandsTest, BackgroundAndFrameCommands) {
    const Color aRed(COL_RED), aBlue(COL_BLUE), aBlack(COL_BLACK);
    // Returns a copy of the first cell's background as it is now, so it must be called again after
    // a command.
    auto Brush = [](FormatWindow& w) { return *static_cast<const BrushItem*>(w.Doc().GetAttr(0, 0, 0, ATTR_BACKGROUND)); };
    auto RunBrush = [](FormatWindow& w, uint16_t nSlot, const BrushItem& r) {
        PlxItemSet aArgs(*w.aApp.GetPool(), nSlot, nSlot);
        // The given item has no id of its own yet. The copy gets the id of the slot, without which
        // the set for that slot would not take it.
        BrushItem a(r);
        a.SetWhich(nSlot);
        aArgs.Put(a);
        return w.Run(nSlot, &aArgs);
    };
    {
        SCOPED_TRACE("a colour on cells without fill: a solid fill of it");
        FormatWindow w;
        w.Mark(0, 0, 0, 0);
        RunBrush(w, TX_SID_BACKGROUND_COLOR, BrushItem(0, aRed));
        // Style 1 is the solid fill, whose visible colour is GetColor. In a pattern GetColor is
        // the colour of the pattern and GetFillColor the one behind it.
        EXPECT_EQ(Brush(w).GetStyle(), 1);
        EXPECT_EQ(Brush(w).GetColor(), aRed);
    }
    {
        SCOPED_TRACE("a colour on a pattern: only the colour behind it");
        FormatWindow w;
        w.Doc().ApplyAttr(0, 0, 0, BrushItem(ATTR_BACKGROUND, aBlack, aBlue, 3, false));
        w.Mark(0, 0, 0, 0);
        RunBrush(w, TX_SID_BACKGROUND_COLOR, BrushItem(0, aRed));
        // The cell started with black on blue in style 3. Red replaces the blue, while the black
        // and the style stay.
        EXPECT_EQ(Brush(w).GetStyle(), 3);
        EXPECT_EQ(Brush(w).GetColor(), aBlack);
        EXPECT_EQ(Brush(w).GetFillColor(), aRed);
    }
    {
        SCOPED_TRACE("solid to a pattern: the former colour shows behind it");
        FormatWindow w;
        w.Doc().ApplyAttr(0, 0, 0, BrushItem(ATTR_BACKGROUND, aBlue, aBlack, 1, false));
        w.Mark(0, 0, 0, 0);
        RunBrush(w, TX_SID_BACKGROUND_PATTERN, BrushItem(0, aBlack, aBlack, 4, false));
        EXPECT_EQ(Brush(w).GetStyle(), 4);
        // The solid blue moves from the pattern colour to the colour behind, and the black given
        // with the pattern takes its place. The fill colour given with the command is black too
        // and must not win over the blue.
        EXPECT_EQ(Brush(w).GetFillColor(), aBlue);
        EXPECT_EQ(Brush(w).GetColor(), aBlack);
    }
    {
        SCOPED_TRACE("the frame draws the sides given with the shell's line");
        FormatWindow w;
        w.Mark(1, 1, 2, 2);
        PlxItemSet aArgs(*w.aApp.GetPool(), ATTR_BORDER, TX_SID_FRAME);
        BoxItem aBox(ATTR_BORDER);
        // The line given is red and 80 wide, but the checks expect black and 20: the command takes
        // from the item which sides to draw and uses the shell's line for them.
        const BorderLine aThick(aRed, 80);
        aBox.SetLine(&aThick, BOX_LINE_TOP);
        aBox.SetLine(&aThick, BOX_LINE_LEFT);
        aArgs.Put(aBox);
        ASSERT_TRUE(w.Run(TX_SID_FRAME, &aArgs).bExecuted);
        const auto* pTop = static_cast<const BoxItem*>(w.Doc().GetAttr(1, 1, 0, ATTR_BORDER));
        ASSERT_TRUE(pTop->GetTop());
        EXPECT_EQ(pTop->GetTop()->GetOutWidth(), 20);
        EXPECT_EQ(pTop->GetTop()->GetColor(), aBlack);
        EXPECT_TRUE(pTop->GetLeft());
        EXPECT_FALSE(pTop->GetBottom());
        // The mark reaches from (1, 1) to (2, 2), so the top line belongs to its upper edge. The
        // lower right cell must have none, or the command would draw a line inside the mark.
        EXPECT_FALSE(static_cast<const BoxItem*>(w.Doc().GetAttr(2, 2, 0, ATTR_BORDER))->GetTop());
        // A frame line without a line resets the shell's line to black, 20.
        w.pShell->SetDefaultBorderLine(&aThick);
        // The shell's line was set to the thick red one just before, so the reset to black and 20
        // is a visible change.
        PlxItemSet aLine(*w.aApp.GetPool(), TX_SID_FRAME_LINE, TX_SID_FRAME_LINE);
        aLine.Put(BorderLineItem(TX_SID_FRAME_LINE, nullptr));
        w.Run(TX_SID_FRAME_LINE, &aLine);
        ASSERT_TRUE(w.pShell->GetDefaultBorderLine());
        EXPECT_EQ(*w.pShell->GetDefaultBorderLine(), BorderLine(aBlack, 20, 0, 0));
    }
    {
        SCOPED_TRACE("Font and FontHeight without arguments open the font page; FontColor does nothing");
        FormatWindow w;
        w.Mark(0, 0, 0, 0);
        // Registers one script for each of the two commands below. Both open on the same page, so
        // the script has no use for nSlot, and the cast to void keeps the compiler quiet about it.
        for (uint16_t nSlot : {TX_SID_ATTR_FONT, TX_SID_ATTR_FONTHEIGHT})
            w.aBoxes.ExpectDialog(RID_TX_CELLATTR_DIALOG, RET_CANCEL, [](ModalDialog& d) {
                EXPECT_EQ(FindControl<TabControl>(d, 1)->GetCurPageId(), TX_CELLATTR_PAGE_FONT);
            }), (void)nSlot;
        w.Run(TX_SID_ATTR_FONT);
        w.Run(TX_SID_ATTR_FONTHEIGHT);
        // No script is registered for this command, so a dialog would end up among the unexpected
        // ones.
        w.Run(TX_SID_ATTR_FONTCOLOR);
        EXPECT_EQ(w.aBoxes.GetPending(), 0u);
        EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
        EXPECT_EQ(w.Undo().GetUndoActionCount(), 0u);
    }
}

TEST(TxFormatCommandsTest, TypingOverARichTextIsUndoneToTheRichText) {
    FormatWindow w;
    EditEngine aEngine;
    aEngine.SetText(String("fett und normal"));
    // The attributes go on characters 0 to 4 of the first paragraph, the word "fett", so the text
    // has two parts that differ.
    std::unique_ptr<PlxItemSet> pBold(aEngine.GetEmptyItemSet().Clone(false));
    pBold->Put(WeightItem(EE_CHAR_WEIGHT, WEIGHT_BOLD));
    aEngine.QuickSetAttribs(*pBold, 0, 0, 4);
    std::unique_ptr<EditTextObject> pText(aEngine.CreateTextObject());
    w.Doc().PutCell(2, 2, 0, new TxEditCell(pText.get()));
    // The cell is stored as a text directly. Typed in, "1/2" could be read as a date, which is the
    // trap for an undo that enters the old text again.
    w.Doc().PutCell(2, 3, 0, new TxStringCell(String("1/2")));
    // The two undo steps below must meet the two entries and nothing from the preparation.
    w.Undo().Clear();
    w.Mark(2, 2, 2, 2);
    ASSERT_TRUE(w.pShell->GetViewFunc()->EnterData(2, 2, 0, String("neu")));
    ASSERT_TRUE(w.pShell->GetViewFunc()->EnterData(2, 3, 0, String("7")));
    // The entries are taken back in reverse order, first the 7 and then "neu".
    ASSERT_TRUE(w.Run(PLX_SID_UNDO).bDone);
    ASSERT_TRUE(w.Run(PLX_SID_UNDO).bDone);
    // The text "1/2" comes back as a text, not as a date.
    EXPECT_EQ(w.Doc().GetCellType(2, 3, 0), CELLTYPE_STRING);
    // The type is asserted before the cast below, which would be undefined on another kind of
    // cell.
    ASSERT_EQ(w.Doc().GetCellType(2, 2, 0), CELLTYPE_EDIT);
    const auto* pCell = static_cast<const TxEditCell*>(w.Doc().GetCell(2, 2, 0));
    ASSERT_TRUE(pCell->GetData());
    // The contents are compared, not the pointers, so the bold part must be back along with the
    // characters.
    EXPECT_TRUE(*pCell->GetData() == *pText);
}

TEST(TxFormatCommandsTest, AClickInTheFillModeAppliesTheRememberedStyle) {
    FormatWindow w;
    w.Doc().ApplyAttr(0, 0, 0, PostureItem(ATTR_FONT_POSTURE, ITALIC_NORMAL));
    w.Mark(0, 0, 0, 0);
    ASSERT_TRUE(RunStyle(w, TX_SID_NEW_STYLE_BY_EXAMPLE, TX_STYLE_FAMILY_CELL, "Schief").bDone);
    ASSERT_TRUE(RunStyle(w, TX_SID_STYLE_FILL_MODE, TX_STYLE_FAMILY_CELL, "Schief").bDone);
    // The cell is neither marked nor under the cursor before. The click alone has to bring the
    // style to it.
    w.ClickCell(3, 4);
    ASSERT_NE(w.Doc().GetStyle(3, 4, 0), nullptr);
    EXPECT_EQ(w.Doc().GetStyle(3, 4, 0)->GetName().ToUtf8(), "Schief");
    // Off again: a click only moves the cursor.
    ASSERT_TRUE(RunStyle(w, TX_SID_STYLE_FILL_MODE, TX_STYLE_FAMILY_CELL, "Schief").bDone);
    // The style before the click is taken as the measure, not null, as a cell the test has not
    // touched may already link one.
    const TxStyleSheet* pBefore = w.Doc().GetStyle(2, 6, 0);
    w.ClickCell(2, 6);
    EXPECT_EQ(w.Doc().GetStyle(2, 6, 0), pBefore);
    EXPECT_EQ(w.State().GetCurX(), 2);
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

TEST(TxFormatCommandsTest, ThePageStyleInUseFollowsItsNewName) {
    FormatWindow w;
    w.Doc().GetStyleSheetPool()->Make(String("Quer"), TX_STYLE_FAMILY_PAGE, 0xFFFF);
    ASSERT_TRUE(RunStyle(w, TX_SID_APPLY_STYLE, TX_STYLE_FAMILY_PAGE, "Quer").bDone);
    // The document knows its page style by name, and this name must be the old one before the
    // style is renamed.
    ASSERT_EQ(w.Doc().GetPageStyle().ToUtf8(), "Quer");
    w.aBoxes.ExpectDialog(RID_TX_PAGE_STYLE_DIALOG, RET_OK,
                          [](ModalDialog& d) { FindControl<Edit>(d, 201)->Type(String("Hoch")); });
    const PlxExecuteAnswer a = RunStyle(w, TX_SID_EDIT_STYLE, TX_STYLE_FAMILY_PAGE, "Quer");
    ASSERT_TRUE(a.bDone);
    EXPECT_TRUE(a.pResult);  // the style's mask
    // Renaming the style in the pool would leave the document with a name that finds nothing. The
    // command therefore has to carry the new name over to the document, and the next check shows
    // that the name leads to a style.
    EXPECT_EQ(w.Doc().GetPageStyle().ToUtf8(), "Hoch");
    EXPECT_NE(w.Doc().GetStyleSheetPool()->Find(String("Hoch"), TX_STYLE_FAMILY_PAGE), nullptr);
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

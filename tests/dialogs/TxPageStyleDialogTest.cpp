// Format > Seite...: the page style dialog over a page style's set, run
// through the scripted seam. What each page shows, what OK writes, and the
// input that keeps the dialog open with its message.
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "DialogScript.h"
#include "core/TxAttrItems.h"
#include "core/TxDocument.h"
#include "core/TxPageItems.h"
#include "core/TxStyleSheet.h"
#include "dialogs/TxPageStyleDialog.h"
#include "obitems/FontItem.h"
#include "obitems/LRSpaceItem.h"
#include "obitems/PageItem.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxSetItem.h"
#include "textengine/EditEngine.h"
#include "textengine/EditTextObject.h"
#include "textengine/EditView.h"

namespace {

// pSet points into the page style that the document's style pool holds, so it is valid as long as
// aDoc lives. Items put into it change the style itself, and a dialog opened afterwards starts
// from them.
struct PageStyleFixture {
    TxDocument aDoc;
    PlxItemSet* pSet = nullptr;
    PageStyleFixture() {
        TxPrinterInfo aA4;
        // The standard styles have to exist before the page style is looked up, since the result
        // of Find is used below without a check for null.
        aDoc.GetStyleSheetPool()->CreateStandardStyles(&aA4);
        aDoc.MakeTable(0);
        // The second table gives the list of tables on the print areas page an entry to tick and
        // one to leave alone.
        aDoc.MakeTable(1);
        pSet = &aDoc.GetStyleSheetPool()->Find(aDoc.GetPageStyle(), TX_STYLE_PAGE)->GetItemSet();
    }
};

// The casts are not checked at run time: the dialog passed in must be the page style dialog, and
// the id must belong to this page type. The scripts receive a plain ModalDialog, hence the way
// through both casts.
TxPageTablePage& TablePage(ModalDialog& r) {
    return *static_cast<TxPageTablePage*>(static_cast<TxPageStyleDialog&>(r).GetTabPage(TX_PAGEDLG_TABLE));
}
TxPrintAreasPage& AreasPage(ModalDialog& r) {
    return *static_cast<TxPrintAreasPage*>(static_cast<TxPageStyleDialog&>(r).GetTabPage(TX_PAGEDLG_AREAS));
}

}  // namespace

// Reads the page straight after construction, without running the dialog. Button 30 stands for no
// scaling, 31 for a scale and 33 for a number of pages; the field of a choice is enabled with its
// button, so the scale shows 100 but is closed.
TEST(TxPageStyleDialogTest, TablePageWithoutItemShowsNoScaling) {
    PageStyleFixture f;
    TxPageStyleDialog aDlg(nullptr, *f.pSet, f.aDoc, 0, String("Standard"));
    TxPageTablePage& r = TablePage(aDlg);
    EXPECT_TRUE(r.GetRadio(30).IsChecked());
    EXPECT_TRUE(r.GetRadio(20).IsChecked());
    EXPECT_EQ(r.GetScale().GetValue(), 100);
    EXPECT_FALSE(r.GetScale().IsEnabled());
    EXPECT_FALSE(r.GetPages().IsEnabled());
    r.GetRadio(33).Click();
    EXPECT_TRUE(r.GetPages().IsEnabled());
    EXPECT_FALSE(r.GetScale().IsEnabled());
}

// The output set holds what differs from the style. OK without an edit gives a set that exists but
// is empty, unlike cancel, after which there is no set at all.
TEST(TxPageStyleDialogTest, OkWritesOnlyWhatChanged) {
    PageStyleFixture f;
    {
        TxPageStyleDialog aDlg(nullptr, *f.pSet, f.aDoc, 0, String());
        ASSERT_EQ(RunScripted(aDlg, RET_OK), RET_OK);
        ASSERT_NE(aDlg.GetOutputSet(), nullptr);
        EXPECT_EQ(aDlg.GetOutputSet()->Count(), 0);
    }
    TxPageStyleDialog aDlg(nullptr, *f.pSet, f.aDoc, 0, String());
    ASSERT_EQ(RunScripted(aDlg, RET_OK,
                          [](ModalDialog& rDlg) {
                              TxPageTablePage& r = TablePage(rDlg);
                              r.GetBox(10).Check();  // grid
                              r.GetRadio(21).Click();
                              // Button 31 makes the scale count. The value set next is stored as
                              // nScale, and the button itself as the PAGEOPT_USESCALE option.
                              r.GetRadio(31).Click();
                              r.GetScale().SetValue(150);
                              TxPrintAreasPage& a = AreasPage(rDlg);
                              // Without a table in the text the range is taken on the table the
                              // dialog was opened for, number 0, so "A1:C5" becomes TxArea(0, 0,
                              // 0, 2, 4).
                              a.GetEdit(12).SetText(String("A1:C5"));
                              a.GetEdit(15).SetText(String("A1"));  // one reference repeats its row
                              a.GetSelected().Click();
                              // Ticks the second table, index 1. The item stores a count and the
                              // table numbers, so the result is nTableCount 1 with aTables[0]
                              // equal to 1.
                              a.GetTables().SetCheck(1, true);
                              // This variable is the beginning of a file name, not a folder: the
                              // page id and ".png" are added to it directly.
                              if (const char* p = std::getenv("TX_PAGEDLG_PNG")) {
                                  auto& d = static_cast<TxPageStyleDialog&>(rDlg);
                                  for (uint16_t nId : {TX_PAGEDLG_FORMAT, TX_PAGEDLG_HEADER, TX_PAGEDLG_TABLE, TX_PAGEDLG_AREAS}) {
                                      d.GetTabControl().SetCurPageId(nId);
                                      SaveWindowImage(d, String((std::string(p) + std::to_string(nId) + ".png").c_str()));
                                  }
                              }
                          }),
              RET_OK);
    const PlxItemSet& rOut = *aDlg.GetOutputSet();
    // The state is asserted before the item is fetched and cast, because the cast relies on the
    // item of this id being the one the dialog wrote.
    ASSERT_EQ(rOut.GetItemState(ATTR_PAGE_TABLE, false), PLX_ITEM_SET);
    const TxPageTableParam& rTable = static_cast<const TxPageTableItem&>(rOut.Get(ATTR_PAGE_TABLE)).GetParam();
    EXPECT_EQ(rTable.aOptions[PAGEOPT_GRID], 1);
    EXPECT_EQ(rTable.aOptions[PAGEOPT_5], 0);
    EXPECT_EQ(rTable.aOptions[PAGEOPT_6], 1);
    EXPECT_EQ(rTable.aOptions[PAGEOPT_USESCALE], 1);
    EXPECT_EQ(rTable.nScale, 150);
    ASSERT_EQ(rOut.GetItemState(ATTR_PAGE_AREA, false), PLX_ITEM_SET);
    const TxPageAreaParam& rArea = static_cast<const TxPageAreaItem&>(rOut.Get(ATTR_PAGE_AREA)).GetParam();
    EXPECT_EQ(rArea.bPrintArea, 1);
    EXPECT_EQ(rArea.aPrintArea, TxArea(0, 0, 0, 2, 4));
    EXPECT_EQ(rArea.bRepeatRows, 1);
    // "A1" in the field for repeated rows gives the rows 0 to 0. The field for repeated columns
    // was left empty, so its flag stays 0.
    EXPECT_EQ(rArea.aRepeatRows.nRow1, 0);
    EXPECT_EQ(rArea.aRepeatRows.nRow2, 0);
    EXPECT_EQ(rArea.bRepeatCols, 0);
    EXPECT_EQ(rArea.nTableCount, 1);
    EXPECT_EQ(rArea.aTables[0], 1);
    // The margins were not edited, so their item must be missing from the set; otherwise OK would
    // write values the user never changed.
    EXPECT_EQ(rOut.GetItemState(ATTR_LRSPACE, false), PLX_ITEM_DEFAULT);

    // Opened again on the written items, the pages show them.
    f.pSet->Put(rOut);
    TxPageStyleDialog aAgain(nullptr, *f.pSet, f.aDoc, 0, String());
    EXPECT_TRUE(TablePage(aAgain).GetRadio(31).IsChecked());
    EXPECT_EQ(TablePage(aAgain).GetScale().GetValue(), 150);
    // The range comes back in full absolute form with its table name, although it was typed as
    // "A1:C5".
    EXPECT_EQ(AreasPage(aAgain).GetEdit(12).GetText(), String("$Tabelle1.$A$1:$C$5"));
    EXPECT_TRUE(AreasPage(aAgain).GetTables().IsChecked(1));
    EXPECT_FALSE(AreasPage(aAgain).GetTables().IsChecked(0));
}

// Each row breaks one rule and names the message and the page expected for it. The scale is tried
// just outside both limits, with 401 and 9. A single reference is refused as a print range,
// although the field for repeated rows accepts one.
TEST(TxPageStyleDialogTest, BadInputKeepsTheDialogOpen) {
    struct Row {
        const char* name;
        std::function<void(ModalDialog&)> bad;
        const char* message;
        uint16_t page;
    };
    const Row aRows[] = {
        {"scale above 400", [](ModalDialog& r) { TablePage(r).GetRadio(31).Click(); TablePage(r).GetScale().SetValue(401); },
         "zwischen 10 und 400", TX_PAGEDLG_TABLE},
        {"scale below 10", [](ModalDialog& r) { TablePage(r).GetRadio(31).Click(); TablePage(r).GetScale().SetValue(9); },
         "zwischen 10 und 400", TX_PAGEDLG_TABLE},
        {"fit into no pages", [](ModalDialog& r) { TablePage(r).GetRadio(33).Click(); TablePage(r).GetPages().SetValue(0); },
         "mindestens 1", TX_PAGEDLG_TABLE},
        {"margins wider than the paper", [](ModalDialog& r) { FindControl<NumericField>(r, 14)->SetValue(150); FindControl<NumericField>(r, 15)->SetValue(80); },
         "Ränder", TX_PAGEDLG_FORMAT},
        {"print range of one reference", [](ModalDialog& r) { AreasPage(r).GetEdit(12).SetText(String("A1")); },
         "Bereichsangabe", TX_PAGEDLG_AREAS},
        {"print range that does not parse", [](ModalDialog& r) { AreasPage(r).GetEdit(12).SetText(String("A1:")); },
         "Bereichsangabe", TX_PAGEDLG_AREAS},
    };
    for (const Row& r : aRows) {
        SCOPED_TRACE(r.name);
        // A new fixture for each row, made before the dialog so that the style outlives it.
        PageStyleFixture f;
        TxPageStyleDialog aDlg(nullptr, *f.pSet, f.aDoc, 0, String());
        ScriptedDialogs aScript;
        aScript.ExpectDialog(RID_TX_PAGE_DIALOG, RET_OK, [&](ModalDialog& rDlg) { r.bad(rDlg); });
        aScript.ExpectBox(BOX_ERROR, String::FromUtf8(r.message), RET_OK);
        // The second answer to the dialog that stayed open: cancel.
        aScript.ExpectDialog(RID_TX_PAGE_DIALOG, RET_CANCEL);
        EXPECT_EQ(aDlg.Execute(), RET_CANCEL);
        EXPECT_TRUE(aScript.GetUnexpected().empty());
        EXPECT_EQ(aScript.GetPending(), 0u);
        // The dialog must have turned to the page at fault, so that the user sees the field the
        // message is about.
        EXPECT_EQ(aDlg.GetTabControl().GetCurPageId(), r.page);
        // Cancel after a refused OK must leave no output, not even the items of pages that were in
        // order.
        EXPECT_EQ(aDlg.GetOutputSet(), nullptr);
    }
}

// The areas are numbered 0 left, 1 centre and 2 right. Fields are shown as names between "#"
// signs, which lets the test compare them as plain text.
TEST(TxPageStyleDialogTest, HeaderPageEditsTheAreasWithTheirFields) {
    PageStyleFixture f;
    TxPageStyleDialog aDlg(nullptr, *f.pSet, f.aDoc, 0, String());
    auto& rHeader = *static_cast<TxHeaderFooterPage*>(aDlg.GetTabPage(TX_PAGEDLG_HEADER));
    EXPECT_TRUE(rHeader.GetOn().IsChecked());
    EXPECT_EQ(rHeader.GetArea(1).GetText(), String("#TABELLE#"));  // the standard header
    ASSERT_EQ(RunScripted(aDlg, RET_OK,
                          [&](ModalDialog&) {
                              rHeader.GetArea(0).Type(String("Stand: "));
                              // The button has no area of its own to write to. It uses the area
                              // that had the focus last, so typing into area 0 first decides where
                              // the date goes.
                              rHeader.GetFieldButton(2).Click();  // the date, into the area typed into
                              rHeader.GetShared().Check(false);
                          }),
              RET_OK);
    const PlxItemSet& rOut = *aDlg.GetOutputSet();
    ASSERT_EQ(rOut.GetItemState(ATTR_PAGE_HEADERRIGHT, false), PLX_ITEM_SET);
    const auto& rItem = static_cast<const TxPageHFItem&>(rOut.Get(ATTR_PAGE_HEADERRIGHT));
    // The item holds text objects, not strings. Loading each one into an engine gives the text
    // with its fields spelled out, the same form the dialog shows.
    EditEngine aEngine;
    aEngine.SetText(*rItem.GetLeftArea());
    EXPECT_EQ(aEngine.GetText(), String("Stand: #DATUM#"));
    aEngine.SetText(*rItem.GetCenterArea());
    EXPECT_EQ(aEngine.GetText(), String("#TABELLE#"));
    ASSERT_EQ(rOut.GetItemState(ATTR_PAGE_HEADERSET, false), PLX_ITEM_SET);
    // The shared flag lies one level deeper: the header has an item set of its own, wrapped in an
    // item of the page set. Hence the two casts to reach it.
    const PlxItemSet& rHF = static_cast<const PlxSetItem&>(rOut.Get(ATTR_PAGE_HEADERSET)).GetItemSet();
    EXPECT_FALSE(static_cast<const PlxBoolItem&>(rHF.Get(ATTR_PAGE_SHARED)).GetValue());
    EXPECT_EQ(rOut.GetItemState(ATTR_PAGE_FOOTERRIGHT, false), PLX_ITEM_DEFAULT);  // the footer unchanged

    // Switched off, the areas and buttons are disabled.
    TxPageStyleDialog aOff(nullptr, *f.pSet, f.aDoc, 0, String());
    auto& rFooter = *static_cast<TxHeaderFooterPage*>(aOff.GetTabPage(TX_PAGEDLG_FOOTER));
    rFooter.GetOn().Click();
    EXPECT_FALSE(rFooter.GetArea(0).IsEnabled());
    EXPECT_FALSE(rFooter.GetFieldButton(0).IsEnabled());
}

// Left pages of their own: the areas show the left pages' content (at first
// the right pages' texts), each side keeps what was typed, and OK writes
// the left pages' item; shared content leaves the choice disabled.
TEST(TxPageStyleDialogTest, HeaderPageEditsLeftPagesApart) {
    PageStyleFixture f;
    TxPageStyleDialog aDlg(nullptr, *f.pSet, f.aDoc, 0, String());
    auto& rHeader = *static_cast<TxHeaderFooterPage*>(aDlg.GetTabPage(TX_PAGEDLG_HEADER));
    EXPECT_TRUE(rHeader.GetShared().IsChecked());
    EXPECT_FALSE(rHeader.GetLeftPages().IsEnabled());
    ASSERT_EQ(RunScripted(aDlg, RET_OK,
                          [&](ModalDialog&) {
                              // Before any area had the focus a field goes nowhere.
                              rHeader.GetFieldButton(1).Click();
                              for (int i = 0; i < 3; ++i)
                                  EXPECT_EQ(rHeader.GetArea(i).GetText().Search(String("#SEITEN#")), STRING_NOTFOUND);
                              rHeader.GetShared().Click();
                              EXPECT_TRUE(rHeader.GetLeftPages().IsEnabled());
                              rHeader.GetLeftPages().Click();
                              // On the first change to the left pages their areas start with the
                              // texts of the right pages, so the header does not turn up empty.
                              EXPECT_EQ(rHeader.GetArea(1).GetText(), String("#TABELLE#"));
                              rHeader.GetArea(2).Type(String("Links "));
                              rHeader.GetFieldButton(0).Click();  // the page number, at the caret
                              // The same three areas serve both sides, so changing sides must
                              // store what is shown before loading the other. "Links #SEITE#" has
                              // to vanish here and be back after the next click.
                              rHeader.GetRightPages().Click();
                              EXPECT_EQ(rHeader.GetArea(2).GetText(), String());
                              rHeader.GetLeftPages().Click();
                              EXPECT_EQ(rHeader.GetArea(2).GetText(), String("Links #SEITE#"));
                              if (const char* p = std::getenv("TABRIX_DIALOG_PICTURES")) {
                                  aDlg.GetTabControl().SetCurPageId(TX_PAGEDLG_HEADER);
                                  SaveWindowImage(aDlg, String((std::string(p) + "/page-header-left.png").c_str()));
                              }
                          }),
              RET_OK);
    const PlxItemSet& rOut = *aDlg.GetOutputSet();
    // The areas were reloaded several times, yet the right pages' texts ended as they began, so no
    // item may be written for them.
    EXPECT_EQ(rOut.GetItemState(ATTR_PAGE_HEADERRIGHT, false), PLX_ITEM_DEFAULT);  // the right pages unchanged
    ASSERT_EQ(rOut.GetItemState(ATTR_PAGE_HEADERLEFT, false), PLX_ITEM_SET);
    const auto& rLeft = static_cast<const TxPageHFItem&>(rOut.Get(ATTR_PAGE_HEADERLEFT));
    EditEngine aEngine;
    // The centre was never typed into on the left side. Its starting copy of the right pages' text
    // must still be part of the left item.
    aEngine.SetText(*rLeft.GetCenterArea());
    EXPECT_EQ(aEngine.GetText(), String("#TABELLE#"));
    aEngine.SetText(*rLeft.GetRightArea());
    EXPECT_EQ(aEngine.GetText(), String("Links #SEITE#"));

    // Opened again on the changed style, the left pages show their own.
    f.pSet->Put(rOut);
    TxPageStyleDialog aAgain(nullptr, *f.pSet, f.aDoc, 0, String());
    auto& rAgain = *static_cast<TxHeaderFooterPage*>(aAgain.GetTabPage(TX_PAGEDLG_HEADER));
    EXPECT_FALSE(rAgain.GetShared().IsChecked());
    // Reopening starts on the right pages even if the left ones have their own content, which is
    // why area 2 is empty until the choice is clicked.
    EXPECT_TRUE(rAgain.GetRightPages().IsChecked());
    EXPECT_EQ(rAgain.GetArea(2).GetText(), String());
    rAgain.GetLeftPages().Click();
    EXPECT_EQ(rAgain.GetArea(2).GetText(), String("Links #SEITE#"));
    // Shared again: the right pages are shown and the choice is off.
    rAgain.GetShared().Click();
    EXPECT_TRUE(rAgain.GetRightPages().IsChecked());
    EXPECT_FALSE(rAgain.GetLeftPages().IsEnabled());
    EXPECT_EQ(rAgain.GetArea(2).GetText(), String());
}

// The area editors keep what the text engine holds: a bold part of an area
// stays bold when another area is edited, a field goes to the caret (not
// the end), and Tab inserts nothing.
TEST(TxPageStyleDialogTest, HeaderAreasKeepAttributesAndInsertAtTheCaret) {
    PageStyleFixture f;
    EditEngine aEngine;
    aEngine.SetText(String("Fett und normal"));
    PlxItemSet aBold(aEngine.GetEmptyItemSet());
    aBold.Put(WeightItem(EE_CHAR_WEIGHT, WEIGHT_BOLD));
    // Sets bold in paragraph 0 from position 0 to 4, which covers "Fett" and leaves " und normal"
    // as it was.
    aEngine.QuickSetAttribs(aBold, 0, 0, 4);
    TxPageHFItem aHeader(ATTR_PAGE_HEADERRIGHT);
    // The text object is a temporary and is gone at the end of this statement, while the item is
    // read again below. The item must therefore not depend on the pointer passed in.
    aHeader.SetLeftArea(aEngine.CreateTextObject().get());
    aEngine.SetText(String("Mitte"));
    aHeader.SetCenterArea(aEngine.CreateTextObject().get());
    f.pSet->Put(aHeader);
    // A copy of the bold text taken before the dialog runs, to compare with at the end.
    const std::unique_ptr<EditTextObject> pBoldText(aHeader.GetLeftArea()->Clone());

    TxPageStyleDialog aDlg(nullptr, *f.pSet, f.aDoc, 0, String());
    auto& rHeader = *static_cast<TxHeaderFooterPage*>(aDlg.GetTabPage(TX_PAGEDLG_HEADER));
    ASSERT_EQ(RunScripted(aDlg, RET_OK,
                          [&](ModalDialog&) {
                              TxHeaderFooterArea& rCenter = rHeader.GetArea(1);
                              EXPECT_EQ(rCenter.GetText(), String("Mitte"));
                              // The caret after "Mi": a field and a text there.
                              rCenter.GetEditView().SetSelection(ESelection(0, 2, 0, 2));
                              rCenter.Type(String("<"));
                              rHeader.GetFieldButton(4).Click();  // the title
                              // Sends the key directly to the area. A tab character taken into the
                              // text would break the comparison below.
                              KeyEvent aTab;
                              aTab.nCode = KEY_TAB;
                              rCenter.KeyInput(aTab);
                          }),
              RET_OK);
    const PlxItemSet& rOut = *aDlg.GetOutputSet();
    ASSERT_EQ(rOut.GetItemState(ATTR_PAGE_HEADERRIGHT, false), PLX_ITEM_SET);
    const auto& rItem = static_cast<const TxPageHFItem&>(rOut.Get(ATTR_PAGE_HEADERRIGHT));
    aEngine.SetText(*rItem.GetCenterArea());
    EXPECT_EQ(aEngine.GetText(), String("Mi<#TITEL#tte"));
    ASSERT_NE(rItem.GetLeftArea(), nullptr);
    // Compares the text objects themselves, not the pointers. Plain text would be equal even if
    // the bold part had been lost.
    EXPECT_TRUE(*rItem.GetLeftArea() == *pBoldText);
}

// Zeichen... edits the character attributes of the selection in the area
// that last had the focus (the whole text when nothing is selected) in the
// cell dialog's font page; before any area had the focus it opens nothing.
TEST(TxPageStyleDialogTest, CharacterButtonSetsTheSelectionsAttributes) {
    PageStyleFixture f;
    TxPageStyleDialog aDlg(nullptr, *f.pSet, f.aDoc, 0, String());
    auto& rHeader = *static_cast<TxHeaderFooterPage*>(aDlg.GetTabPage(TX_PAGEDLG_HEADER));
    ScriptedDialogs aScript;
    // No step has been announced at this point, so a dialog opened by this click would be reported
    // as unexpected in the last check of the test.
    rHeader.GetCharacterButton().Click();  // no area had the focus: no dialog
    TxHeaderFooterArea& rLeft = rHeader.GetArea(0);
    rLeft.Type(String("Umsatz 2026"));
    // Selects "Umsatz", positions 0 to 6, and leaves " 2026" out. The bold attribute must later
    // cover exactly this range.
    rLeft.GetEditView().SetSelection(ESelection(0, 0, 0, 6));
    bool bShown = false;
    aScript.ExpectDialog(RID_TX_CHARACTER_DIALOG, RET_OK, [&](ModalDialog& r) {
        bShown = true;
        EXPECT_EQ(Get<ListBox>(r, 33).GetSelectEntryPos(), 0);  // Standard
        Get<ListBox>(r, 33).SelectEntryPos(2);                  // Fett
    });
    rHeader.GetCharacterButton().Click();
    EXPECT_TRUE(bShown);
    EXPECT_EQ(aScript.GetPending(), 0u);
    const std::unique_ptr<EditTextObject> pText = rLeft.CreateTextObject();
    EditEngine aEngine;
    aEngine.SetText(*pText);
    // The attributes belong to aEngine and are read in place, so the engine must not get another
    // text while the loop runs.
    const std::vector<EditCharAttrib>* pAttribs = aEngine.GetCharAttribs(0);
    ASSERT_NE(pAttribs, nullptr);
    // Stays false if the paragraph has no weight attribute at all, a case in which the checks
    // inside the loop would never run.
    bool bBold = false;
    for (const EditCharAttrib& a : *pAttribs)
        if (a.Which() == EE_CHAR_WEIGHT) {
            bBold = static_cast<const WeightItem&>(a.GetItem()).GetWeight() == WEIGHT_BOLD;
            EXPECT_EQ(a.GetStart(), 0);
            EXPECT_EQ(a.GetEnd(), 6);
        }
    EXPECT_TRUE(bBold);
    if (const char* p = std::getenv("TABRIX_DIALOG_PICTURES")) {
        aDlg.GetTabControl().SetCurPageId(TX_PAGEDLG_HEADER);
        SaveWindowImage(aDlg, String((std::string(p) + "/page-header-bold.png").c_str()));
    }
    // Asked again inside the bold part, the page shows bold.
    rLeft.GetEditView().SetSelection(ESelection(0, 2, 0, 2));
    aScript.ExpectDialog(RID_TX_CHARACTER_DIALOG, RET_CANCEL,
                         [](ModalDialog& r) { EXPECT_EQ(Get<ListBox>(r, 33).GetSelectEntryPos(), 2); });
    rHeader.GetCharacterButton().Click();
    EXPECT_TRUE(aScript.GetUnexpected().empty());
}

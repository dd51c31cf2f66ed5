// The cell attribute dialog on its own: the cell protection page's three
// states and what it writes, and a picture of every page when
// TABRIX_DIALOG_PICTURES names a folder. Expected values follow the page's
// rules, by hand.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "DialogScript.h"
#include "core/TxAttrItems.h"
#include "core/TxDocumentPool.h"
#include "core/TxDocument.h"
#include "core/TxStyleSheet.h"
#include "dialogs/TxCellAttrDialog.h"
#include "dialogs/TxStyleCatalogDialog.h"
#include "dialogs/TxZoomDialog.h"
#include "numfmt/NumberFormatter.h"
#include "obitems/FontItem.h"
#include "plxcore/PlxItemSet.h"

namespace {

// Supplies the pool that the tests' item sets are built on. A set refers to its pool, so a Pool
// has to be declared before its sets and outlive them.
struct Pool {
    TxDocumentPool aPool{nullptr};
    PlxItemSet Set() { return PlxItemSet(aPool, ATTR_PATTERN_START, ATTR_PATTERN_END); }
};

// Gives the protection item the dialog wrote, or null when there is no output set or the item is
// not set in it. The state is asked first so that a default value is not taken for a written one.
// Use the result while the dialog lives.
const TxProtectionItem* Written(const TxAttrTabDialog& r) {
    const PlxItemSet* p = r.GetOutputSet();
    if (!p || p->GetItemState(ATTR_PROTECTION, false) != PLX_ITEM_SET) return nullptr;
    return static_cast<const TxProtectionItem*>(&p->Get(ATTR_PROTECTION, false));
}

}  // namespace

// Runs the dialog once per row on a fresh pool and set, and compares both the item and the number
// of items written.
TEST(TxCellAttrDialogTest, ProtectionPageStatesAndWhatItWrites) {
    const struct {
        const char* pName;
        bool bDiffers;                 // the marked cells differ in protection
        // The four flags are protect, hide formula, hide cell and hide when printing, shown by the
        // check boxes 1, 2, 3 and 6. Starting from {true, true, false, false}, a click on box 6
        // gives {true, true, false, true}: the untouched flags are carried over. Not used when
        // bDiffers is set.
        TxProtectionItem aStart;       // else their item
        std::function<void(ModalDialog&)> fnDo;
        // Depends on the final state and not on whether a box was touched: two clicks on box 1 end
        // where they began, and nothing is written.
        bool bWrites;
        TxProtectionItem aExpected;
    } aRows[] = {
        {"differing cells, untouched: no item", true, {}, [](ModalDialog&) {}, false, {}},
        {"only hide when printing changed: the rest as the set had it", false, {true, true, false, false},
         [](ModalDialog& d) { Get<CheckBox>(d, 6).Click(); }, true, {true, true, false, true}},
        {"protection off", false, {true, false, false, false}, [](ModalDialog& d) { Get<CheckBox>(d, 1).Click(); },
         true, {false, false, false, false}},
        {"a box clicked twice changes nothing", false, {true, false, false, false},
         [](ModalDialog& d) { Get<CheckBox>(d, 1).Click(), Get<CheckBox>(d, 1).Click(); }, false, {}},
    };
    for (const auto& r : aRows) {
        SCOPED_TRACE(r.pName);
        Pool p;
        PlxItemSet aSet = p.Set();
        // Differing cells have no common value, which an invalidated item expresses. The page
        // shows it as the third state of the boxes.
        if (r.bDiffers)
            aSet.InvalidateItem(ATTR_PROTECTION);
        else
            aSet.Put(r.aStart);
        TxNumberFormatInfo aInfo;
        TxCellAttrDialog aDlg(nullptr, aSet, aInfo);
        ASSERT_EQ(RunScripted(aDlg, RET_OK, [&](ModalDialog& d) {
                      Get<TabControl>(d, 1).SelectPage(TX_CELLATTR_PAGE_PROTECTION);
                      if (r.bDiffers) {
                          for (uint16_t n : {1, 2, 3, 6}) EXPECT_EQ(Get<CheckBox>(d, n).GetState(), STATE_DONTKNOW) << n;
                      }
                      // Runs after the third state has been checked, since a click would already
                      // have changed it.
                      r.fnDo(d);
                  }),
                  RET_OK);
        const TxProtectionItem* pOut = Written(aDlg);
        ASSERT_EQ(pOut != nullptr, r.bWrites);
        if (pOut) {
            EXPECT_TRUE(*pOut == r.aExpected);
        }
        // Untouched pages write nothing either.
        EXPECT_EQ(aDlg.GetOutputSet()->Count(), r.bWrites ? 1 : 0);
    }
}

// Checks which boxes are enabled when the page opens on hidden cells and after each click on box
// 3, hide cell. The dialog is cancelled, so just the controls count here.
TEST(TxCellAttrDialogTest, HiddenCellsDisableTheBoxesThatNoLongerCount) {
    Pool p;
    PlxItemSet aSet = p.Set();
    aSet.Put(TxProtectionItem(true, false, true, false));
    TxNumberFormatInfo aInfo;
    TxCellAttrDialog aDlg(nullptr, aSet, aInfo);
    RunScripted(aDlg, RET_CANCEL, [](ModalDialog& d) {
        // Opened on hidden cells: hide formula and hide when printing off.
        EXPECT_FALSE(Get<CheckBox>(d, 2).IsEnabled());
        EXPECT_FALSE(Get<CheckBox>(d, 6).IsEnabled());
        // Opening and clicking differ: protect is enabled when the dialog opens on hidden cells,
        // but checking hide cell by hand disables it, as the end of this test expects.
        EXPECT_TRUE(Get<CheckBox>(d, 1).IsEnabled());
        // Unchecking hide cell enables protect and hide formula; checking it
        // again disables them, hide when printing as it was.
        Get<CheckBox>(d, 3).Click();
        EXPECT_TRUE(Get<CheckBox>(d, 1).IsEnabled());
        EXPECT_TRUE(Get<CheckBox>(d, 2).IsEnabled());
        Get<CheckBox>(d, 3).Click();
        EXPECT_FALSE(Get<CheckBox>(d, 1).IsEnabled());
        EXPECT_FALSE(Get<CheckBox>(d, 2).IsEnabled());
        EXPECT_FALSE(Get<CheckBox>(d, 6).IsEnabled());
    });
}

TEST(TxCellAttrDialogTest, PicturesOfEveryPage) {
    const char* pFolder = std::getenv("TABRIX_DIALOG_PICTURES");
    // Without the variable there is no fallback folder and the test is skipped, so an ordinary run
    // writes no pictures here.
    if (!pFolder) GTEST_SKIP() << "TABRIX_DIALOG_PICTURES names no folder";
    const std::filesystem::path aFolder(pFolder);
    std::filesystem::create_directories(aFolder);
    Pool p;
    PlxItemSet aSet = p.Set();
    aSet.Put(WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
    NumberFormatter aFormatter(1031, 49);
    TxNumberFormatInfo aInfo;
    // The info holds a plain pointer, so the formatter is declared before it and before the
    // dialogs that use it.
    aInfo.pFormatter = &aFormatter;
    aInfo.bHasValue = true;
    aInfo.fValue = 1234.5;
    TxCellAttrDialog aDlg(nullptr, aSet, aInfo);
    RunScripted(aDlg, RET_CANCEL, [&](ModalDialog& d) {
        auto& rTabs = Get<TabControl>(d, 1);
        // Goes by position and asks for the id there, so a page added to the dialog is pictured
        // too. File names count from 1: position 0 gives cellattr-1.png.
        for (uint16_t i = 0; i < rTabs.GetPageCount(); ++i) {
            rTabs.SelectPage(rTabs.GetPageId(i));
            // The border page with lines outside and inside, thick and red.
            if (rTabs.GetPageId(i) == TX_CELLATTR_PAGE_BORDER) {
                // These choices are made after the page is selected and before the picture is
                // taken, so that the lines are visible in it.
                Get<PushButton>(d, 73).Click();
                Get<ListBox>(d, 82).Select(4);
                Get<ListBox>(d, 84).Select(4);
            }
            const auto a = aFolder / ("cellattr-" + std::to_string(i + 1) + ".png");
            EXPECT_TRUE(SaveWindowImage(d, String(a.string().c_str())));
        }
    });
    // The style dialog's own page, the catalogue and the zoom.
    TxDocument aDoc;
    aDoc.MakeTable(0);
    // The pool needs its standard styles before the search. The mask then limits First to the
    // family used for cell styles, and an empty result ends the test before the dialog takes a
    // reference to it.
    aDoc.GetStyleSheetPool()->CreateStandardStyles();
    aDoc.GetStyleSheetPool()->SetSearchMask(PLX_STYLE_FAMILY_PARA);
    PlxStyleSheet* pStyle = aDoc.GetStyleSheetPool()->First();
    ASSERT_NE(pStyle, nullptr);
    TxStyleDialog aStyleDlg(nullptr, RID_TX_CELL_STYLE_DIALOG, *pStyle, aInfo);
    RunScripted(aStyleDlg, RET_CANCEL, [&](ModalDialog& d) {
        EXPECT_TRUE(SaveWindowImage(d, String((aFolder / "style.png").string().c_str())));
    });
    TxStyleCatalogDialog aCatalog(nullptr, 2, {String("Standard"), String("Ergebnis")}, String("Ergebnis"));
    RunScripted(aCatalog, RET_CANCEL, [&](ModalDialog& d) {
        EXPECT_TRUE(SaveWindowImage(d, String((aFolder / "catalogue.png").string().c_str())));
    });
    TxZoomDialog aZoom(nullptr, 120, 20, 400);
    RunScripted(aZoom, RET_CANCEL, [&](ModalDialog& d) {
        EXPECT_TRUE(SaveWindowImage(d, String((aFolder / "zoom.png").string().c_str())));
    });
}

// A refused name does not end Execute: after the error box the same dialog comes up again, and one
// call runs through the whole sequence.
TEST(TxCellAttrDialogTest, StyleDialogRefusesAnEmptyOrTakenName) {
    const struct {
        const char* pName;
        // Two blanks stand for the empty case, so a name of nothing but blanks is refused like no
        // name at all.
        const char* pTyped;
        const char* pMessage;  // null: taken
    } aRows[] = {
        {"empty", "  ", "einen Namen"},
        {"the name of another cell style", "Ergebnis", "gibt es schon"},
        {"a new name", "Kopf", nullptr},
    };
    for (const auto& r : aRows) {
        SCOPED_TRACE(r.pName);
        TxDocument aDoc;
        aDoc.MakeTable(0);
        TxStyleSheetPool& rPool = *aDoc.GetStyleSheetPool();
        rPool.CreateStandardStyles();
        PlxStyleSheet& rStyle = rPool.Make(String("Neu"), PLX_STYLE_FAMILY_PARA, 0xFFFF);
        TxNumberFormatInfo aInfo;
        TxStyleDialog aDlg(nullptr, RID_TX_CELL_STYLE_DIALOG, rStyle, aInfo);
        ScriptedDialogs aScript;
        const std::string aTyped = r.pTyped;
        aScript.ExpectDialog(RID_TX_CELL_STYLE_DIALOG, RET_OK, [&](ModalDialog& d) {
            EXPECT_EQ(Get<TabControl>(d, 1).GetPageText(TX_STYLE_PAGE_MANAGE).ToUtf8(), "Verwalten");
            EXPECT_EQ(Get<ListBox>(d, 203).GetEntry(0).ToUtf8(), "- keine -");
            Get<TabControl>(d, 1).SelectPage(3);
            Get<Edit>(d, 201).Type(String(aTyped.c_str()));
        });
        // The script is used in order. A refused row needs three steps: OK in the dialog, the
        // error box, and the dialog again, which is left with Cancel. An accepted row needs just
        // the first.
        if (r.pMessage) {
            aScript.ExpectBox(BOX_ERROR, String::FromUtf8(r.pMessage), RET_OK);
            aScript.ExpectDialog(RID_TX_CELL_STYLE_DIALOG, RET_CANCEL, [](ModalDialog& d) {
                // After a refusal the user is back on the page with the name, with the focus in
                // the field to correct.
                EXPECT_EQ(Get<TabControl>(d, 1).GetCurPageId(), TX_STYLE_PAGE_MANAGE);
                EXPECT_EQ(d.GetFocusControl(), &Get<Edit>(d, 201));
            });
        }
        const int16_t n = aDlg.Execute();
        EXPECT_EQ(n, r.pMessage ? RET_CANCEL : RET_OK);
        // Cancelling after the refusal leaves the style as "Neu"; the accepted name is already in
        // the style when Execute returns.
        EXPECT_EQ(rStyle.GetName().ToUtf8(), r.pMessage ? "Neu" : "Kopf");
        EXPECT_TRUE(aScript.GetUnexpected().empty());
        // Nothing pending means the box and the second showing really took place.
        EXPECT_EQ(aScript.GetPending(), 0u);
    }
}

// Compares a standard style with one made here: the first has its name field locked, the second
// can be renamed. Neither dialog is run, as the constructor already sets the field's state.
TEST(TxCellAttrDialogTest, StandardStylesKeepTheirNames) {
    TxDocument aDoc;
    aDoc.MakeTable(0);
    TxStyleSheetPool& rPool = *aDoc.GetStyleSheetPool();
    rPool.CreateStandardStyles();
    PlxStyleSheet* pStandard = aDoc.GetStandardCellStyle();
    ASSERT_NE(pStandard, nullptr);
    PlxStyleSheet& rOwn = rPool.Make(String("Eigen"), PLX_STYLE_FAMILY_PARA, 0xFFFF);
    TxNumberFormatInfo aInfo;
    TxStyleDialog aStandardDlg(nullptr, RID_TX_CELL_STYLE_DIALOG, *pStandard, aInfo);
    EXPECT_FALSE(Get<Edit>(aStandardDlg, 201).IsEnabled());
    TxStyleDialog aOwnDlg(nullptr, RID_TX_CELL_STYLE_DIALOG, rOwn, aInfo);
    EXPECT_TRUE(Get<Edit>(aOwnDlg, 201).IsEnabled());
}

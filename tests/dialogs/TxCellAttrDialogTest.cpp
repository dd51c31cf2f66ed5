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
#include "dialogs/TxCellAttrDialog.h"
#include "numfmt/NumberFormatter.h"
#include "obitems/FontItem.h"
#include "plxcore/PlxItemSet.h"

namespace {

struct Pool {
    TxDocumentPool aPool{nullptr};
    PlxItemSet Set() { return PlxItemSet(aPool, ATTR_PATTERN_START, ATTR_PATTERN_END); }
};

const TxProtectionItem* Written(const TxAttrTabDialog& r) {
    const PlxItemSet* p = r.GetOutputSet();
    if (!p || p->GetItemState(ATTR_PROTECTION, false) != PLX_ITEM_SET) return nullptr;
    return static_cast<const TxProtectionItem*>(&p->Get(ATTR_PROTECTION, false));
}

}  // namespace

TEST(TxCellAttrDialogTest, ProtectionPageStatesAndWhatItWrites) {
    const struct {
        const char* pName;
        bool bDiffers;                 // the marked cells differ in protection
        TxProtectionItem aStart;       // else their item
        std::function<void(ModalDialog&)> fnDo;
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
        if (r.bDiffers)
            aSet.InvalidateItem(ATTR_PROTECTION);
        else
            aSet.Put(r.aStart);
        TxNumberFormatInfo aInfo;
        TxCellAttrDialog aDlg(nullptr, aSet, aInfo);
        ASSERT_EQ(RunScripted(aDlg, RET_OK, [&](ModalDialog& d) {
                      Get<TabControl>(d, 1).SelectPage(TX_CELLATTR_PAGE_PROTECTION);
                      if (r.bDiffers)
                          for (uint16_t n : {1, 2, 3, 6}) EXPECT_EQ(Get<CheckBox>(d, n).GetState(), STATE_DONTKNOW) << n;
                      r.fnDo(d);
                  }),
                  RET_OK);
        const TxProtectionItem* pOut = Written(aDlg);
        ASSERT_EQ(pOut != nullptr, r.bWrites);
        if (pOut) EXPECT_TRUE(*pOut == r.aExpected);
        // Untouched pages write nothing either.
        EXPECT_EQ(aDlg.GetOutputSet()->Count(), r.bWrites ? 1 : 0);
    }
}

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
    if (!pFolder) GTEST_SKIP() << "TABRIX_DIALOG_PICTURES names no folder";
    const std::filesystem::path aFolder(pFolder);
    std::filesystem::create_directories(aFolder);
    Pool p;
    PlxItemSet aSet = p.Set();
    aSet.Put(WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
    NumberFormatter aFormatter(1031, 49);
    TxNumberFormatInfo aInfo;
    aInfo.pFormatter = &aFormatter;
    aInfo.bHasValue = true;
    aInfo.fValue = 1234.5;
    TxCellAttrDialog aDlg(nullptr, aSet, aInfo);
    RunScripted(aDlg, RET_CANCEL, [&](ModalDialog& d) {
        auto& rTabs = Get<TabControl>(d, 1);
        for (uint16_t i = 0; i < rTabs.GetPageCount(); ++i) {
            rTabs.SelectPage(rTabs.GetPageId(i));
            const auto a = aFolder / ("cellattr-" + std::to_string(i + 1) + ".png");
            EXPECT_TRUE(SaveWindowImage(d, String(a.string().c_str())));
        }
    });
}

// The options dialog on its own: what its pages give back, and a picture of
// each page for a person to look at.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "DialogScript.h"
#include "core/TxUserList.h"
#include "dialogs/TxOptionsDialog.h"
#include "obgui/Controls.h"

namespace {

TxOptionsDialog::Flags SomeFlags() {
    TxOptionsDialog::Flags a{};
    for (uint16_t n : {1, 3, 4, 6, 9}) a[n] = true;
    return a;
}

TEST(TxOptionsDialogTest, UntouchedPagesChangeNothing) {
    const TxUserListSet aLists;
    TxOptionsDialog aDlg(nullptr, SomeFlags(), aLists);
    RunScripted(aDlg, RET_OK, [](ModalDialog& d) {
        // The boxes show the flags they stand for.
        EXPECT_TRUE(Get<CheckBox>(d, 1).IsChecked());   // flag 4
        EXPECT_FALSE(Get<CheckBox>(d, 5).IsChecked());  // flag 8
        EXPECT_TRUE(Get<CheckBox>(d, 9).IsChecked());   // flag 1
        EXPECT_TRUE(Get<CheckBox>(d, 10).IsChecked());  // flag 3
        EXPECT_FALSE(Get<CheckBox>(d, 8).IsChecked());  // flag 0
        // Adding a list's own entries again changes nothing.
        Get<PushButton>(d, 24).Click();
    });
    EXPECT_FALSE(aDlg.IsViewChanged());
    EXPECT_FALSE(aDlg.AreUserListsChanged());
}

TEST(TxOptionsDialogTest, AListChangedInPlace) {
    const TxUserListSet aLists;
    TxOptionsDialog aDlg(nullptr, SomeFlags(), aLists);
    RunScripted(aDlg, RET_OK, [](ModalDialog& d) {
        Get<ListBox>(d, 21).Select(1);
        Get<MultiLineEdit>(d, 22).Type(String("eins\nzwei,drei\n"));
        Get<PushButton>(d, 24).Click();
        EXPECT_EQ(Get<ListBox>(d, 21).GetSelectEntryPos(), 1);
    });
    ASSERT_TRUE(aDlg.AreUserListsChanged());
    const TxUserListSet& r = aDlg.GetUserLists();
    ASSERT_EQ(r.GetCount(), aLists.GetCount());
    // A comma would split an entry: it is dropped.
    EXPECT_EQ(r.GetList(1)->GetString(), String("eins,zweidrei"));
    EXPECT_EQ(r.GetList(0)->GetString(), aLists.GetList(0)->GetString());
}

TEST(TxOptionsDialogTest, PicturesOfBothPages) {
    const char* pFolder = std::getenv("TABRIX_DIALOG_PICTURES");
    if (!pFolder) GTEST_SKIP() << "TABRIX_DIALOG_PICTURES names no folder";
    const std::filesystem::path aFolder(pFolder);
    std::filesystem::create_directories(aFolder);
    const TxUserListSet aLists;
    TxOptionsDialog aDlg(nullptr, SomeFlags(), aLists);
    RunScripted(aDlg, RET_CANCEL, [&](ModalDialog& d) {
        auto& rTabs = Get<TabControl>(d, 30);
        for (uint16_t nPage : {TX_OPTIONS_PAGE_LISTS, TX_OPTIONS_PAGE_VIEW}) {
            rTabs.SelectPage(nPage);
            const auto a = aFolder / ("options-" + std::to_string(nPage) + ".png");
            EXPECT_TRUE(SaveWindowImage(d, String(a.string().c_str())));
        }
    });
}

}  // namespace

// Paste special: the choices it returns and keeps for the next run.
#include <filesystem>

#include <gtest/gtest.h>

#include "DialogScript.h"
#include "dialogs/TxPasteOptionsDialog.h"

TEST(TxPasteOptionsDialogTest, ReturnsAndKeepsTheChoices) {
    TxPasteOptionsDialog::ResetKeptChoice();
    {
        // First time: everything, no arithmetic, no option.
        TxPasteOptionsDialog aDlg(nullptr);
        EXPECT_EQ(RunScripted(aDlg, RET_OK,
                              [](ModalDialog& r) {
                                  // What the user sees (TABRIX_DIALOG_PICTURES or the temporary folder).
                                  const char* p = std::getenv("TABRIX_DIALOG_PICTURES");
                                  const std::filesystem::path a =
                                      (p && *p ? std::filesystem::path(p) : std::filesystem::temp_directory_path()) /
                                      "paste-special.png";
                                  EXPECT_TRUE(SaveWindowImage(r, String(a.string().c_str())));
                              }),
                  RET_OK);
        EXPECT_EQ(aDlg.GetContentFlags(), 63);
        EXPECT_EQ(aDlg.GetOperation(), 0);
        EXPECT_FALSE(aDlg.IsSkipEmpty() || aDlg.IsTranspose() || aDlg.IsLink());
    }
    {
        TxPasteOptionsDialog aDlg(nullptr);
        EXPECT_EQ(RunScripted(aDlg, RET_OK,
                              [](ModalDialog& r) {
                                  Get<CheckBox>(r, 20).Click();  // "all" off: the kinds checked before
                                  Get<RadioButton>(r, 33).Click();
                                  Get<CheckBox>(r, 40).Click();
                                  Get<CheckBox>(r, 41).Click();
                              }),
                  RET_OK);
        EXPECT_EQ(aDlg.GetOperation(), 3);
        EXPECT_TRUE(aDlg.IsSkipEmpty());
        EXPECT_TRUE(aDlg.IsTranspose());
        EXPECT_FALSE(aDlg.IsLink());
    }
    {
        // Kept after OK; a cancelled run changes nothing kept.
        TxPasteOptionsDialog aDlg(nullptr);
        EXPECT_TRUE(Get<RadioButton>(aDlg, 33).IsChecked());
        EXPECT_TRUE(Get<CheckBox>(aDlg, 41).IsChecked());
        EXPECT_FALSE(Get<CheckBox>(aDlg, 20).IsChecked());
        EXPECT_EQ(RunScripted(aDlg, RET_CANCEL, [](ModalDialog& r) { Get<RadioButton>(r, 31).Click(); }),
                  RET_CANCEL);
    }
    TxPasteOptionsDialog aDlg(nullptr);
    EXPECT_TRUE(Get<RadioButton>(aDlg, 33).IsChecked());
    // Every control has its text.
    for (uint16_t n : {20, 30, 31, 32, 33, 34, 40, 41, 42}) EXPECT_FALSE(aDlg.GetControlText(n).IsEmpty()) << n;
}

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

// A fixed mix of set and unset flags, so that a box wired to the wrong flag is likely to show the
// wrong state in the next test.
TxViewOptions SomeOptions() {
    TxViewOptions a;
    for (uint16_t n : {1, 3, 4, 6, 9}) a.SetFlag(n, true);
    return a;
}

// OK without a real edit must report no change for the view, the general options and the lists
// alike. The checks inside the script first make sure that the pages were filled from the options
// handed in.
TEST(TxOptionsDialogTest, UntouchedPagesChangeNothing) {
    const TxUserListSet aLists;
    TxGeneralOptions aGeneral;
    aGeneral.aUserData[2] = String("Muster");
    TxOptionsDialog aDlg(nullptr, aGeneral, SomeOptions(), aLists);
    RunScripted(aDlg, RET_OK, [](ModalDialog& d) {
        // The boxes show the flags they stand for.
        EXPECT_TRUE(Get<CheckBox>(d, 1).IsChecked());   // flag 4
        EXPECT_FALSE(Get<CheckBox>(d, 5).IsChecked());  // flag 8
        EXPECT_TRUE(Get<CheckBox>(d, 9).IsChecked());   // flag 1
        EXPECT_TRUE(Get<CheckBox>(d, 10).IsChecked());  // flag 3
        EXPECT_FALSE(Get<CheckBox>(d, 8).IsChecked());  // flag 0
        // The default grid colour is the table's light grey.
        EXPECT_EQ(Get<ListBox>(d, 1).GetSelectEntry().ToUtf8(), "Hellgrau");
        EXPECT_EQ(Get<ListBox>(d, 1).GetEntryCount(), 16);
        // The user data start at edit 51 plus the index: aUserData[2] appears in edit 53, and the
        // name in aUserData[1] in edit 52.
        EXPECT_EQ(Get<Edit>(d, 53).GetText().ToUtf8(), "Muster");
        EXPECT_EQ(Get<NumericField>(d, 43).GetValue(), 20);
        // Adding a list's own entries again changes nothing.
        Get<PushButton>(d, 24).Click();
    });
    EXPECT_FALSE(aDlg.IsViewChanged());
    EXPECT_FALSE(aDlg.IsGeneralChanged());
    EXPECT_FALSE(aDlg.AreUserListsChanged());
}

// Covers two values that depend on another control: the colour list, which follows the grid box,
// and the object mode, which is one group of radio buttons shared by three kinds of object.
TEST(TxOptionsDialogTest, GridColourAndObjectModes) {
    const TxUserListSet aLists;
    TxViewOptions aOptions = SomeOptions();
    // A colour the table lacks comes at the end under its stored name.
    aOptions.SetGridColor(Color(0x123456), String("Nachtblau"));
    aOptions.SetObjectMode(TX_OBJECTS_CHARTS, TX_OBJECTS_PLACEHOLDER);
    TxOptionsDialog aDlg(nullptr, TxGeneralOptions(), aOptions, aLists);
    RunScripted(aDlg, RET_OK, [](ModalDialog& d) {
        ListBox& rColors = Get<ListBox>(d, 1);
        // An ASSERT in the script leaves just this function, not the test. It stops the steps
        // below from working on a list of another length; the checks after RunScripted still run.
        ASSERT_EQ(rColors.GetEntryCount(), 17);
        // The table has 16 colours at positions 0 to 15, so the added one stands at 16 and is
        // selected because it is the current colour.
        EXPECT_EQ(rColors.GetSelectEntryPos(), 16);
        EXPECT_EQ(rColors.GetSelectEntry().ToUtf8(), "Nachtblau");
        // The grid lines off: the colour list goes grey at once.
        EXPECT_TRUE(rColors.IsEnabled());
        Get<CheckBox>(d, 6).Click();
        EXPECT_FALSE(rColors.IsEnabled());
        // The second click puts the box back, so the flags end as they began; flag 9 is checked
        // for this at the end.
        Get<CheckBox>(d, 6).Click();
        rColors.Select(4);  // Rot
        // The modes follow the kind selected.
        ListBox& rKinds = Get<ListBox>(d, 2);
        ASSERT_EQ(rKinds.GetEntryCount(), 3);
        EXPECT_TRUE(Get<RadioButton>(d, 11).IsChecked());
        // Position 1 is the charts, which were set to the placeholder above: the group must move
        // from button 11 (show) to 13 (placeholder) by itself.
        rKinds.Select(1);
        EXPECT_TRUE(Get<RadioButton>(d, 13).IsChecked());
        Get<RadioButton>(d, 11).Click();
        // The choice just made for the charts must survive the change to another kind. In the end
        // the charts are shown, the drawings hidden by button 12, and the embedded objects, never
        // edited, still shown.
        rKinds.Select(2);
        Get<RadioButton>(d, 12).Click();
    });
    ASSERT_TRUE(aDlg.IsViewChanged());
    const TxViewOptions& r = aDlg.GetViewOptions();
    EXPECT_TRUE(r.GetGridColor() == Color(COL_RED));
    // Colour and name are stored separately, so both are checked: a new colour that kept the old
    // name "Nachtblau" would pass the line above.
    EXPECT_EQ(r.GetGridColorName().ToUtf8(), "Rot");
    EXPECT_EQ(r.GetObjectMode(TX_OBJECTS_EMBEDDED), TX_OBJECTS_SHOW);
    EXPECT_EQ(r.GetObjectMode(TX_OBJECTS_CHARTS), TX_OBJECTS_SHOW);
    EXPECT_EQ(r.GetObjectMode(TX_OBJECTS_DRAWINGS), TX_OBJECTS_HIDE);
    EXPECT_TRUE(r.GetFlag(9));
}

TEST(TxOptionsDialogTest, TheGeneralPages) {
    const TxUserListSet aLists;
    TxOptionsDialog aDlg(nullptr, TxGeneralOptions(), SomeOptions(), aLists);
    RunScripted(aDlg, RET_OK, [](ModalDialog& d) {
        EXPECT_EQ(Get<FixedText>(d, 42).GetText().ToUtf8(), "Deutsch (Deutschland)");
        NumericField& rSteps = Get<NumericField>(d, 43);
        // At most a hundred steps, at least one.
        EXPECT_TRUE(rSteps.Type(String("500")));
        EXPECT_EQ(rSteps.GetValue(), 100);
        EXPECT_TRUE(rSteps.Type(String("0")));
        EXPECT_EQ(rSteps.GetValue(), 1);
        EXPECT_TRUE(rSteps.Type(String("50")));
        // The blanks around the name are typed on purpose; the record is expected to hold "Erika"
        // without them.
        Get<Edit>(d, 52).Type(String(" Erika "));
        Get<Edit>(d, 53).Type(String("Mustermann"));
        Get<Edit>(d, 61).Type(String("/home/erika/Tabellen"));
    });
    ASSERT_TRUE(aDlg.IsGeneralChanged());
    const TxGeneralOptions& r = aDlg.GetGeneralOptions();
    EXPECT_EQ(r.nUndoSteps, 50);
    EXPECT_EQ(r.aUserData[1].ToUtf8(), "Erika");
    EXPECT_EQ(r.aUserData[2].ToUtf8(), "Mustermann");
    EXPECT_EQ(r.aDocumentFolder.ToUtf8(), "/home/erika/Tabellen");
    // The change flags are separate: edits on the general pages must not mark the view as changed.
    EXPECT_FALSE(aDlg.IsViewChanged());
}

TEST(TxOptionsDialogTest, AListChangedInPlace) {
    const TxUserListSet aLists;
    TxOptionsDialog aDlg(nullptr, TxGeneralOptions(), SomeOptions(), aLists);
    RunScripted(aDlg, RET_OK, [](ModalDialog& d) {
        Get<ListBox>(d, 21).Select(1);
        // Each line is one entry. The typed text takes the place of the old entries, the line
        // break at the end adds no empty entry, and "zwei,drei" becomes "zweidrei", because the
        // comma separates entries in the stored string.
        Get<MultiLineEdit>(d, 22).Type(String("eins\nzwei,drei\n"));
        Get<PushButton>(d, 24).Click();
        // Taking the change over must leave the same list selected, otherwise the next edit would
        // go to another list.
        EXPECT_EQ(Get<ListBox>(d, 21).GetSelectEntryPos(), 1);
    });
    ASSERT_TRUE(aDlg.AreUserListsChanged());
    const TxUserListSet& r = aDlg.GetUserLists();
    // An equal count shows that the list was replaced and no new one was added. Lists 0 and 1 are
    // then read by position, which relies on the order being kept too.
    ASSERT_EQ(r.GetCount(), aLists.GetCount());
    // A comma would split an entry: it is dropped.
    EXPECT_EQ(r.GetList(1)->GetString(), String("eins,zweidrei"));
    EXPECT_EQ(r.GetList(0)->GetString(), aLists.GetList(0)->GetString());
}

TEST(TxOptionsDialogTest, PicturesOfEveryPage) {
    const char* pFolder = std::getenv("TABRIX_DIALOG_PICTURES");
    // Without the variable the test is skipped and writes nothing, as it makes pictures for a
    // person to look at.
    if (!pFolder) GTEST_SKIP() << "TABRIX_DIALOG_PICTURES names no folder";
    const std::filesystem::path aFolder(pFolder);
    std::filesystem::create_directories(aFolder);
    const TxUserListSet aLists;
    TxGeneralOptions aGeneral;
    // The street is written as two literals because a hexadecimal escape takes every hex digit
    // that follows: in one piece, the "e" after \xDF would be read as part of the number.
    aGeneral.aUserData = {String("Beispiel GmbH"), String("Erika"), String("Mustermann"), String("EM"),
                          String("Hauptstra\xDF" "e 1"), String("12345 Musterstadt")};
    TxOptionsDialog aDlg(nullptr, aGeneral, SomeOptions(), aLists);
    RunScripted(aDlg, RET_CANCEL, [&](ModalDialog& d) {
        auto& rTabs = Get<TabControl>(d, 30);
        // The first picture lays the dialog out at its full size.
        EXPECT_TRUE(SaveWindowImage(d, String((aFolder / "options.png").string().c_str())));
        for (uint16_t nPage : {TX_OPTIONS_PAGE_VIEW, TX_OPTIONS_PAGE_GENERAL, TX_OPTIONS_PAGE_USER,
                               TX_OPTIONS_PAGE_PATHS, TX_OPTIONS_PAGE_LISTS}) {
            rTabs.SelectPage(nPage);
            // The page id goes into the file name, so each page gets a file of its own and a later
            // run overwrites the earlier pictures.
            const auto a = aFolder / ("options-" + std::to_string(nPage) + ".png");
            EXPECT_TRUE(SaveWindowImage(d, String(a.string().c_str())));
        }
    });
}

}  // namespace

// Dialogs run for real through the toolkit (offscreen): shown, laid out,
// pictured, and closed by pressing their buttons from a timer inside the
// modal loop. The pictures go to $TABRIX_DIALOG_PICTURES or the temporary
// folder, to be looked at.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "DialogScript.h"
#include "core/TxDocument.h"
#include "dialogs/TxCharacterMapDialog.h"
#include "dialogs/TxContentsDialog.h"
#include "dialogs/TxFillSeriesDialog.h"
#include "dialogs/TxGroupDialog.h"
#include "dialogs/TxInsertCellsDialog.h"
#include "dialogs/TxMetricInputDialog.h"
#include "dialogs/TxMoveTableDialog.h"
#include "dialogs/TxNewScenarioDialog.h"
#include "dialogs/TxNoteEditDialog.h"
#include "dialogs/TxSelectEntryDialog.h"
#include "dialogs/TxStringInputDialog.h"
#include "obgui/CharacterGrid.h"
#include "obgui/Controls.h"
#include "obgui/Timer.h"

namespace {

// Creates the folder on demand, so callers can append a file name and save at once; a folder that
// already exists is no error. An empty environment variable counts as unset.
std::filesystem::path PictureFolder() {
    const char* p = std::getenv("TABRIX_DIALOG_PICTURES");
    std::filesystem::path a =
        p && *p ? std::filesystem::path(p) : std::filesystem::temp_directory_path() / "tabrix-dialogs";
    std::filesystem::create_directories(a);
    return a;
}

// Executes the dialog with the toolkit's handler; fnWhileShown runs inside
// the modal loop once the dialog shows. A dialog still open after five
// seconds is cancelled, so that the test cannot hang.
int16_t RunShown(ModalDialog& rDialog, std::function<void(ModalDialog&)> fnWhileShown) {
    Timer aStep, aGuard;
    bool bRan = false;
    aStep.SetTimeout(50);
    // The handler can fire before the dialog is on screen. It then starts its own timer again and
    // returns, trying every 50 ms until the dialog is visible, and calls fnWhileShown just once.
    // The lambdas hold references to locals of this function, which stay valid because Execute
    // returns only after the modal loop has ended.
    aStep.SetTimeoutHdl([&](Timer& r) {
        if (!rDialog.IsVisible()) {
            r.Start();
            return;
        }
        bRan = true;
        fnWhileShown(rDialog);
    });
    aGuard.SetTimeout(5000);
    // Several callers expect RET_CANCEL themselves, so this result alone does not tell them that
    // the guard ended the dialog.
    aGuard.SetTimeoutHdl([&](Timer&) { rDialog.EndDialog(RET_CANCEL); });
    aStep.Start();
    aGuard.Start();
    const int16_t n = rDialog.Execute();
    // Fails when the guard closed a dialog that never became visible, which a caller waiting for
    // RET_CANCEL would otherwise take for its own Cancel button.
    EXPECT_TRUE(bRan);
    return n;
}

}  // namespace

TEST(TxDialogsToolkitTest, FillSeriesShowsAndEndsByItsOkButton) {
    // RunShown waits on timers that must elapse by themselves in the modal loop, so the test stops
    // here, before Execute, if the clock is virtual.
    ASSERT_FALSE(Timer::IsVirtualClock());
    TxDocument aDoc;
    TxFillSeriesDialog aDlg(nullptr, &aDoc, 0, 1, 0, 1.0, TX_FILL_NO_END);
    const std::filesystem::path aPicture = PictureFolder() / "fill-series.png";
    // A picture left by an earlier run would satisfy the exists check below; removing it first
    // ties that check to this run. A missing file is no error here.
    std::filesystem::remove(aPicture);
    const int16_t n = RunShown(aDlg, [&](ModalDialog& r) {
        Get<RadioButton>(r, 12).Click();  // dates: the date units come alive
        // The field opens with the step 1; typing replaces that text, so the increment read at the
        // end is 7 and not 17 or 71.
        Get<Edit>(r, 39).Type(String("7"));
        EXPECT_TRUE(SaveWindowImage(r, String(aPicture.string().c_str())));
        Get<PushButton>(r, 100).Click();
    });
    EXPECT_EQ(n, RET_OK);
    // The type buttons 10 to 13 stand for the types 1 to 4, so the click on button 12 comes back
    // as 3.
    EXPECT_EQ(aDlg.GetSeriesType(), 3);
    EXPECT_DOUBLE_EQ(aDlg.GetIncrement(), 7.0);
    ASSERT_TRUE(std::filesystem::exists(aPicture));
    EXPECT_GT(std::filesystem::file_size(aPicture), 1000u);
    // Its size fits a screen and its contents.
    EXPECT_GT(aDlg.GetSizePixel().width, 200);
    EXPECT_LT(aDlg.GetSizePixel().width, 900);
    EXPECT_LT(aDlg.GetSizePixel().height, 600);
}

TEST(TxDialogsToolkitTest, ContentsAndSizeDialogsShowAndCancel) {
    // Called before the dialog is built, so that a choice kept from a dialog of an earlier test
    // cannot decide how this one opens.
    TxDeleteContentsDialog::ResetKeptChoice();
    TxDeleteContentsDialog aContents(nullptr, 0);
    const std::filesystem::path aFolder = PictureFolder();
    EXPECT_EQ(RunShown(aContents,
                       [&](ModalDialog& r) {
                           EXPECT_TRUE(SaveWindowImage(r, String((aFolder / "delete-contents.png").string().c_str())));
                           Get<PushButton>(r, 102).Click();
                       }),
              RET_CANCEL);
    TxMetricInputDialog aSize(nullptr, String::FromUtf8("Zeilenhöhe"), String::FromUtf8("Höhe"), 256, 2, FUNIT_MM, 1000,
                              0, 1, 100, 1);
    EXPECT_EQ(RunShown(aSize,
                       [&](ModalDialog& r) {
                           EXPECT_TRUE(SaveWindowImage(r, String((aFolder / "row-height.png").string().c_str())));
                           Get<PushButton>(r, 100).Click();
                       }),
              RET_OK);
    // The height survives showing and pressing OK: 256 twips are 4.516 mm, shown as 4,52 mm, and
    // even that rounded text converts to 256.25 twips, which rounds to 256 again.
    EXPECT_EQ(aSize.GetInputValue(), 256);
}

TEST(TxDialogsToolkitTest, EveryDialogShowsWithinTheScreen) {
    TxDocument aDoc;
    for (uint16_t n = 0; n < 3; ++n) aDoc.MakeTable(n);
    // The entry holds a pointer to aDoc, so the document has to outlive the dialog that is given
    // this list.
    const std::vector<TxMoveTableDocument> aDocs = {{String("Plan.txd"), &aDoc}};
    // Each row holds a factory instead of a dialog, so a dialog exists only while its own row
    // runs. The factories that capture by reference use aDoc and aDocs, which are declared before
    // the table and outlive it.
    const struct {
        const char* pName;
        std::function<std::unique_ptr<ModalDialog>()> fnMake;
    } aRows[] = {
        {"insert-cells", [] { return std::make_unique<TxInsertCellsDialog>(nullptr); }},
        {"delete-cells", [] { return std::make_unique<TxDeleteCellsDialog>(nullptr); }},
        {"paste-contents", [] { return std::make_unique<TxContentsDialog>(nullptr, 0); }},
        {"move-table", [&] { return std::make_unique<TxMoveTableDialog>(nullptr, aDocs); }},
        {"select-entry",
         [] {
             return std::make_unique<TxSelectEntryDialog>(nullptr, String("Tabelle einblenden"),
                                                          String("Ausgeblendete Tabellen"),
                                                          std::vector<String>{String("Tabelle2"), String("Kosten")});
         }},
        {"string-input",
         [] {
             return std::make_unique<TxStringInputDialog>(nullptr, String("Tabelle umbenennen"), String("Name"),
                                                          String("Tabelle1"));
         }},
        {"group", [] { return std::make_unique<TxGroupDialog>(nullptr, false, true); }},
        {"new-scenario",
         [&] { return std::make_unique<TxNewScenarioDialog>(nullptr, String("Tabelle1_Szenario_1"), &aDoc); }},
        {"note-edit",
         [] {
             return std::make_unique<TxNoteEditDialog>(nullptr, String("Anna"), String("21.12.2026, 08:05:03"),
                                                       String("Preise vom Dezember"));
         }},
    };
    const std::filesystem::path aFolder = PictureFolder();
    for (const auto& r : aRows) {
        // Owned here and not inside RunShown, because the size is still read after the dialog has
        // closed.
        std::unique_ptr<ModalDialog> pDlg = r.fnMake();
        EXPECT_EQ(RunShown(*pDlg,
                           [&](ModalDialog& rDlg) {
                               const std::filesystem::path a = aFolder / (std::string(r.pName) + ".png");
                               EXPECT_TRUE(SaveWindowImage(rDlg, String(a.string().c_str()))) << r.pName;
                               // Every dialog in the table must have its Cancel button under the
                               // id 102; a new row whose dialog lacks it does not fit this loop.
                               Get<PushButton>(rDlg, 102).Click();
                           }),
                  RET_CANCEL)
            << r.pName;
        // Wide limits instead of exact sizes, since the layout depends on the fonts at hand: they
        // catch a collapsed dialog or one that outgrows the screen.
        EXPECT_GT(pDlg->GetSizePixel().width, 150) << r.pName;
        EXPECT_LT(pDlg->GetSizePixel().width, 900) << r.pName;
        EXPECT_LT(pDlg->GetSizePixel().height, 600) << r.pName;
    }
}

TEST(TxDialogsToolkitTest, TheTextToTypeHasTheFocusWhenShown) {
    TxStringInputDialog aDlg(nullptr, String("Tabelle umbenennen"), String("Name"), String("Tabelle1"));
    bool bFocus = false;
    EXPECT_EQ(RunShown(aDlg,
                       [&](ModalDialog& r) {
                           // The focus has to be read while the dialog is shown and before OK ends
                           // it, so it is stored here and checked after the loop.
                           bFocus = Get<Edit>(r, 10).HasFocus();
                           Get<PushButton>(r, 100).Click();
                       }),
              RET_OK);
    EXPECT_TRUE(bFocus);
    // OK without typing returns the text the dialog was opened with.
    EXPECT_EQ(aDlg.GetInputString(), String("Tabelle1"));
}

TEST(TxDialogsToolkitTest, CharacterMapShowsItsGridAndEndsByADoubleClick) {
    Font aFont(String("Arial"), Size(0, 240));
    TxCharacterMapDialog aDlg(nullptr, aFont);
    const std::filesystem::path aPicture = PictureFolder() / "character-map.png";
    std::filesystem::remove(aPicture);
    bool bGridFocus = false;
    const int16_t n = RunShown(aDlg, [&](ModalDialog& r) {
        // Read before the script touches the font list or the grid, so it tells where the focus
        // lies on opening.
        bGridFocus = Get<CharacterGrid>(r, 2).HasFocus();
        ListBox& rFonts = Get<ListBox>(r, 1);
        rFonts.Select(rFonts.GetEntryPos(String("DejaVu Serif")));
        Get<CharacterGrid>(r, 2).Select('\xE4');
        EXPECT_TRUE(SaveWindowImage(r, String(aPicture.string().c_str())));
        // No button is pressed in this test: the double click itself has to end the dialog with
        // RET_OK. It names another character than the Select before it, so the 0xDF read below
        // proves that the double click also chooses, and does not just confirm the 0xE4 selected
        // earlier.
        Get<CharacterGrid>(r, 2).DoubleClick('\xDF');
    });
    EXPECT_EQ(n, RET_OK);
    EXPECT_TRUE(bGridFocus);
    EXPECT_EQ(aDlg.GetChar(), '\xDF');
    EXPECT_EQ(aDlg.GetCharFont().GetName(), String("DejaVu Serif"));
    // The picture is saved from inside the modal loop; it was removed before the run, so its
    // presence shows that this run wrote it.
    ASSERT_TRUE(std::filesystem::exists(aPicture));
    EXPECT_GT(aDlg.GetSizePixel().width, 400);
    EXPECT_LT(aDlg.GetSizePixel().width, 900);
    EXPECT_LT(aDlg.GetSizePixel().height, 600);
}

// The chart dialog runs for real through the toolkit (offscreen) and is
// pictured into $TABRIX_DIALOG_PICTURES or the temporary folder; what the
// user types there is what it answers.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "dialogs/TxChartDialog.h"
#include "obgui/Controls.h"
#include "obgui/Timer.h"

namespace {

TEST(TxChartDialogTest, ShowsTheTypesAndAnswersTheTitles) {
    const char* p = std::getenv("TABRIX_DIALOG_PICTURES");
    // An unset and an empty variable are treated alike: both fall back to a folder under the
    // temporary directory.
    const std::filesystem::path aFolder =
        p && *p ? std::filesystem::path(p) : std::filesystem::temp_directory_path() / "tabrix-dialogs";
    std::filesystem::create_directories(aFolder);
    TxChartDialog d(nullptr);
    ASSERT_EQ(d.GetTypeList().GetEntryCount(), 6);
    EXPECT_STREQ(d.GetTypeList().GetEntry(5).GetStr(), "XY-Streuung");
    Timer aStep, aGuard;
    bool bRan = false;
    aStep.SetTimeout(50);
    aStep.SetTimeoutHdl([&](Timer& r) {
        // A tick that comes before the dialog is visible only starts the timer again, so the steps
        // below run once, inside the modal loop of Execute.
        if (!d.IsVisible()) {
            r.Start();
            return;
        }
        bRan = true;
        d.GetTypeList().SelectEntryPos(4);
        d.GetTitleField().SetText(String("Anteile"));
        d.GetLegendBox().Check(false);
        EXPECT_TRUE(SaveWindowImage(d, String((aFolder / "chart.png").string().c_str())));
        d.EndDialog(RET_OK);
    });
    aGuard.SetTimeout(5000);
    // Ends the modal loop after five seconds if the step never gets to EndDialog; Execute then
    // returns RET_CANCEL and the check for RET_OK fails instead of the test hanging.
    aGuard.SetTimeoutHdl([&](Timer&) { d.EndDialog(RET_CANCEL); });
    aStep.Start();
    aGuard.Start();
    EXPECT_EQ(d.Execute(), RET_OK);
    EXPECT_TRUE(bRan);
    // The type is the list position, counted from 0: position 4 is the fifth of the six entries.
    EXPECT_EQ(d.GetType(), 4);
    EXPECT_STREQ(d.GetTitle().GetStr(), "Anteile");
    EXPECT_TRUE(d.GetXAxisTitle().IsEmpty());
    EXPECT_FALSE(d.HasLegend());
}

}  // namespace

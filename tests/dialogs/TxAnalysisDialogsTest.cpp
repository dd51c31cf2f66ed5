// The search, goal-seek and autoformat dialogs run for real through the
// toolkit (offscreen) and pictured: the pictures go to
// $TABRIX_DIALOG_PICTURES or the temporary folder, to be looked at.
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "DialogScript.h"
#include "core/TxDocument.h"
#include "data/TxAutoFormat.h"
#include "dialogs/TxAutoFormatDialog.h"
#include "dialogs/TxSearchDialog.h"
#include "dialogs/data/TxConsolidateDialog.h"
#include "dialogs/data/TxPivotDialog.h"
#include "dialogs/data/TxSolveDialog.h"
#include "obgui/Controls.h"
#include "obgui/Timer.h"

namespace {

// Gives the folder for the pictures and creates it with its parents if needed. An unset and an
// empty variable are treated alike and lead to "tabrix-dialogs" in the temporary folder. It may be
// called repeatedly, as an existing folder is no error; a folder that cannot be made throws.
std::filesystem::path PictureFolder() {
    const char* p = std::getenv("TABRIX_DIALOG_PICTURES");
    std::filesystem::path a =
        p && *p ? std::filesystem::path(p) : std::filesystem::temp_directory_path() / "tabrix-dialogs";
    std::filesystem::create_directories(a);
    return a;
}

// Shows the dialog modally, pictures it into the file and cancels it.
void Picture(ModalDialog& rDialog, const char* pFile) {
    // Execute blocks until the dialog ends, so the work is done by two timers that fire while it
    // runs. Their handlers hold references to locals of this function, which is sound because
    // Execute returns before these go.
    Timer aStep, aGuard;
    bool bRan = false;
    aStep.SetTimeout(50);
    aStep.SetTimeoutHdl([&](Timer& r) {
        // Too early for a picture: the timer is started again and looks once more after 50 ms.
        if (!rDialog.IsVisible()) {
            r.Start();
            return;
        }
        // Set before saving, so a picture that could not be written is reported apart from a
        // dialog that never appeared.
        bRan = true;
        EXPECT_TRUE(SaveWindowImage(rDialog, String((PictureFolder() / pFile).string().c_str())));
        rDialog.EndDialog(RET_CANCEL);
    });
    aGuard.SetTimeout(5000);
    // Ends a dialog that has not become visible within five seconds. The test then fails on bRan
    // instead of hanging.
    aGuard.SetTimeoutHdl([&](Timer&) { rDialog.EndDialog(RET_CANCEL); });
    aStep.Start();
    aGuard.Start();
    rDialog.Execute();
    EXPECT_TRUE(bRan);
}

}  // namespace

TEST(TxAnalysisDialogsTest, TheDialogsShow) {
    SearchItem aItem(1102);
    aItem.SetSearchString(String("Apfel"));
    TxSearchDialog aSearch(nullptr, aItem);
    Picture(aSearch, "search.png");

    TxDocument aDoc;
    aDoc.MakeTable(0);
    TxSolveDialog aSolve(nullptr, aDoc, TxRefAddress(2, 5, 0, false, false, false));
    Picture(aSolve, "solve.png");

    // Nothing here writes this file. The list must still hold a format after Load, because the
    // next lines change and show entry 0.
    TxAutoFormat aList(4, 4, false, String((PictureFolder() / "none.afv").string().c_str()));
    aList.Load();
    ASSERT_GE(aList.GetCount(), 1);
    aList.GetData(0)->SetFlag(TXAF_FLAG_NUMFORMAT, true);
    TxAutoFormatDialog aAutoFormat(nullptr, aList, nullptr);
    Picture(aAutoFormat, "autoformat.png");
}

TEST(TxAnalysisDialogsTest, ThePivotAndConsolidationDialogsShow) {
    TxDocument aDoc;
    aDoc.MakeTable(0);
    aDoc.MakeTable(1);
    TxPivotParams aParams;
    std::vector<TxPivotFieldLabel> aLabels;
    const char* aNames[] = {"Region", "Produkt", "Monat", "Umsatz", "Menge"};
    // The index doubles as the field's number, and the third value is 1 for "Umsatz" and "Menge"
    // and 0 for the first three names.
    for (uint16_t i = 0; i < 5; ++i) aLabels.push_back(TxPivotFieldLabel{String(aNames[i]), i, uint8_t(i >= 3), 0});
    aParams.SetLabels(aLabels);
    // The first number picks a label by its index: "Produkt" across, "Region" and the data field
    // down, the sum of "Umsatz" and the average of "Menge" as data. The counts passed to SetFields
    // must match these arrays: 1, 2 and 2.
    const TxPivotField aCols[] = {{1, 0, 0}}, aRows[] = {{0, 0, 0}, {TX_PIVOT_DATAFIELD, 0, 0}},
                       aData[] = {{3, TX_PIVOT_FUNC_SUM, 0}, {4, TX_PIVOT_FUNC_AVERAGE, 0}};
    aParams.SetFields(aCols, aRows, aData, 1, 2, 2);
    aParams.nCol = 0;
    aParams.nRow = 22;
    TxPivotDialog aPivot(nullptr, aDoc, 0, aParams);
    Picture(aPivot, "pivot.png");
    // The same dialog is run a second time after its cancel, now expanded.
    aPivot.Expand(true);
    Picture(aPivot, "pivot-more.png");
    TxPivotFuncDialog aFunc(nullptr, true, String("Region"), TX_PIVOT_FUNC_SUM | TX_PIVOT_FUNC_MAX);
    Picture(aFunc, "pivotfunc.png");
    TxPivotFuncDialog aDataFunc(nullptr, false, String("Umsatz"), TX_PIVOT_FUNC_SUM);
    Picture(aDataFunc, "pivotdatafunc.png");

    TxConsolidateParams aSum;
    aSum.SetAreas(std::vector<TxArea>{TxArea(0, 0, 0, 2, 4), TxArea(1, 0, 0, 2, 4)});
    aSum.nCol = 5;
    aSum.bByCol = true;
    TxConsolidateDialog aConsolidate(nullptr, aDoc, 0, aSum);
    Picture(aConsolidate, "consolidate.png");
}

// The application's input forwarders: what they answer without a
// controller, that they reach the default controller, the drag source
// record, and the registry of the modeless reference dialogs.
#include <array>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/TxApplication.h"
#include "core/TxDocument.h"
#include "core/TxParams.h"
#include "obgui/Window.h"
#include "view/input/TxInputController.h"

// Checks how the application object passes keys, text and picked references on to an input
// controller or to an open reference dialog. SetReference goes to a dialog chosen by the
// registry's order and, with none open, to the current controller; with neither it does nothing.
// Real controllers built on a null pointer and a recording FakeRefDialog stand at the receiving
// end. The application is declared first in each test and so outlives them, which is why the
// default controller is reset before a test ends.
TEST(TxInputForward, WithoutAControllerNothingHappens) {
    TxApplication aApp;
    EXPECT_EQ(aApp.GetInputController(), nullptr);
    EXPECT_FALSE(aApp.IsInputModeActive());
    EXPECT_FALSE(aApp.InputKeyInput(KeyEvent{KEY_A, 'a', 0}));
    EXPECT_EQ(aApp.InputGetText(), String());
    // The values 7 and 9 are markers: finding them unchanged shows that the call leaves its output
    // arguments alone when there is no controller, so callers must set them beforehand.
    uint16_t nStart = 7, nEnd = 9;
    aApp.InputGetSelection(nStart, nEnd);
    EXPECT_EQ(nStart, 7);
    EXPECT_EQ(nEnd, 9);
    EXPECT_FALSE(aApp.IsRefInputMode());
    aApp.SetReference(0, 0, 0, 1, 1, 0, nullptr, false);  // dropped
    // These calls return nothing to compare; the test is that they come back without a controller
    // to work on.
    aApp.InputEnter(false);
    aApp.InputCancel();
}

TEST(TxInputForward, TheDefaultControllerIsReached) {
    TxApplication aApp;
    TxInputController aInput(nullptr);
    aApp.SetDefaultInputController(&aInput);
    EXPECT_EQ(aApp.GetInputController(), &aInput);
    aApp.InputSetMode(2);
    EXPECT_EQ(aInput.GetMode(), 2);
    EXPECT_TRUE(aApp.IsInputModeActive());
    // Mode 1 does not count as active input although it is not 0, so IsInputModeActive is narrower
    // than a test for a nonzero mode.
    aApp.InputSetMode(1);
    EXPECT_FALSE(aApp.IsInputModeActive());
    // The controller is destroyed before the application, being declared after it, so it has to be
    // taken out while it still exists.
    aApp.ResetDefaultInputController(&aInput);
    EXPECT_EQ(aApp.GetInputController(), nullptr);
}

TEST(TxInputForward, DragSourceRecord) {
    TxApplication aApp;
    EXPECT_EQ(aApp.GetDragSourceObject(), nullptr);
    TxDocument aDoc;
    TxDocument* pDoc = &aDoc;
    // 256 and 8192 are both multiples of 256 and would turn into 0 if the record kept them in a
    // byte; reading them back shows the full 16 bits are held.
    aApp.SetDragSource(0, 0, 3, 256, 8192, 0, 0, pDoc);
    uint16_t c, r, t, nc, nr, dx, dy;
    aApp.GetDragSource(c, r, t, nc, nr, dx, dy);
    EXPECT_EQ(t, 3);
    EXPECT_EQ(nc, 256);
    EXPECT_EQ(nr, 8192);
    EXPECT_EQ(aApp.GetDragSourceObject(), pDoc);
    aApp.ClearDragSource();
    EXPECT_EQ(aApp.GetDragSourceObject(), nullptr);
}

namespace {

// A reference dialog as the registry sees it: whether it takes references,
// and what it was handed.
class FakeRefDialog final : public TxRefDialog {
public:
    explicit FakeRefDialog(bool bRef = true) : bRef_(bRef) {}
    bool IsRefInputMode() const override { return bRef_; }
    void SetReference(uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2, uint16_t r2, uint16_t t2, TxDocument*,
                      bool bAppend) override {
        // One call becomes one flat row: both corners as column, row and table, then the append
        // flag as 0 or 1. Whole calls can so be compared with a single array.
        aRefs.push_back({c1, r1, t1, c2, r2, t2, uint16_t(bAppend)});
    }
    // Kept apart from aRefs so that a test can tell which of the two forms a dialog was handed.
    void SetReferenceCell(const TxRefAddress& r, TxDocument*) override { aCells.push_back(r); }
    void Activate() override { ++nActivated; }
    // Closing is counted but the fake does not take itself out of the registry, so an empty
    // registry afterwards is the application's doing.
    void Close() override { ++nClosed; }

    std::vector<std::array<uint16_t, 7>> aRefs;
    std::vector<TxRefAddress> aCells;
    int nActivated = 0;
    int nClosed = 0;

private:
    bool bRef_;
};

}  // namespace

TEST(TxInputForward, TheFirstOpenReferenceDialogDecides) {
    // Which dialog answers IsRefInputMode, IsRefDialogBusy, takes the picked
    // range and is activated, by the orders of the registry (by hand).
    enum { DN, DB, FILTER, SPECIAL, CONS, PIVOT, SOLVE, PILOT, NONE };
    // The last two fields are compared with the registry's index below, so the enum above must
    // keep the order of TxRefDialogKind, and NONE must equal no valid index.
    struct Row {
        const char* pName;
        std::vector<std::pair<TxRefDialogKind, bool>> aOpen;  // kind, takes references
        // With a dialog open, busy is the opposite of taking references in these rows; with none
        // open, both are false.
        bool bRefMode, bBusy;
        int nAsked;  // who gets SetReference
        // The dialog activated may differ from the one given the range. With special filter and
        // consolidation open, the special filter decides the mode and is activated, while the
        // range goes to consolidation.
        int nActivated;
    } aRows[] = {
        {"filter and pivot: the filter", {{TXDLG_FILTER, false}, {TXDLG_PIVOT, true}}, false, true, FILTER, FILTER},
        {"special filter and consolidation: both are asked",
         {{TXDLG_SPECIAL_FILTER, false}, {TXDLG_CONSOLIDATE, true}},
         false,
         true,
         CONS,
         SPECIAL},
        {"define name always takes references",
         {{TXDLG_DEFINE_NAME, false}, {TXDLG_DBRANGE, true}},
         true,
         false,
         DN,
         DN},
        {"consolidation always takes references", {{TXDLG_CONSOLIDATE, false}}, true, false, CONS, CONS},
        {"the autopilot last", {{TXDLG_AUTOPILOT, true}}, true, false, PILOT, PILOT},
        {"none open and no controller", {}, false, false, NONE, NONE},
    };
    for (const Row& r : aRows) {
        SCOPED_TRACE(r.pName);
        TxApplication aApp;
        std::array<std::unique_ptr<FakeRefDialog>, TXDLG_REF_COUNT> apDialogs;
        for (const auto& [eKind, bRef] : r.aOpen) {
            apDialogs[eKind] = std::make_unique<FakeRefDialog>(bRef);
            // Registering returns the dialog now stored for that kind. The array keeps the
            // ownership; the application is given a plain pointer.
            EXPECT_EQ(aApp.SetRefDialog(eKind, apDialogs[eKind].get()), apDialogs[eKind].get());
        }
        EXPECT_EQ(aApp.IsRefInputMode(), r.bRefMode);
        EXPECT_EQ(aApp.IsRefDialogBusy(), r.bBusy);
        // The corners are given in descending order, column 3 to 1 and row 4 to 2, so sorting them
        // on the way would show in the last check.
        aApp.SetReference(3, 4, 0, 1, 2, 0, nullptr, true);
        aApp.ActivateRefDialog();
        for (int e = 0; e < TXDLG_REF_COUNT; ++e) {
            if (!apDialogs[e]) continue;
            EXPECT_EQ(apDialogs[e]->aRefs.size(), e == r.nAsked ? 1u : 0u) << e;
            EXPECT_EQ(apDialogs[e]->nActivated, e == r.nActivated ? 1 : 0) << e;
        }
        if (r.nAsked != NONE) {  // the range as picked, the append flag kept
            EXPECT_EQ(apDialogs[r.nAsked]->aRefs.at(0), (std::array<uint16_t, 7>{3, 4, 0, 1, 2, 0, 1}));
        }
    }
}

TEST(TxInputForward, ConsolidationAndGoalSeekTakeTheirOwnForms) {
    TxApplication aApp;
    TxDocument aDoc;
    for (uint16_t t = 0; t < 5; ++t) aDoc.MakeTable(t);
    FakeRefDialog aCons, aSolve;
    aApp.SetConsolidateDialog(&aCons);
    // One table selected: the range as picked.
    aDoc.SetTableSelected(0, false);
    aDoc.SetTableSelected(2, true);
    aApp.SetReference(1, 1, 2, 3, 3, 2, &aDoc, false);
    // Tables 1 and 3 selected: the range spans them.
    aDoc.SetTableSelected(1, true);
    aDoc.SetTableSelected(2, false);
    aDoc.SetTableSelected(3, true);
    aApp.SetReference(1, 1, 2, 3, 3, 2, &aDoc, false);
    ASSERT_EQ(aCons.aRefs.size(), 2u);
    EXPECT_EQ(aCons.aRefs[0], (std::array<uint16_t, 7>{1, 1, 2, 3, 3, 2, 0}));
    // The picked range lies in table 2, which is no longer selected. Its tables are replaced by
    // the first and last selected ones, 1 and 3, while columns and rows stay; table 2 is covered
    // as lying between them.
    EXPECT_EQ(aCons.aRefs[1], (std::array<uint16_t, 7>{1, 1, 1, 3, 3, 3, 0}));
    // Goal seek gets the start cell, absolute.
    aApp.SetConsolidateDialog(nullptr);
    // Consolidation was taken out just before, so goal seek is the only dialog open and its own
    // form of the call can be seen alone.
    aApp.SetSolveDialog(&aSolve);
    aApp.SetReference(4, 5, 1, 7, 9, 1, &aDoc, false);
    ASSERT_EQ(aSolve.aCells.size(), 1u);
    // The second corner, column 7 and row 9, is dropped. The three false flags say that column,
    // row and table are not relative.
    EXPECT_EQ(aSolve.aCells[0], TxRefAddress(4, 5, 1, false, false, false));
    EXPECT_TRUE(aSolve.aRefs.empty());
}

TEST(TxInputForward, WithoutADialogTheTypedFormulaTakesTheReference) {
    TxApplication aApp;
    TxInputController aInput(nullptr);
    aApp.SetDefaultInputController(&aInput);
    // A controller by itself does not make reference mode: nothing has been typed into it yet.
    EXPECT_FALSE(aApp.IsRefInputMode());
    EXPECT_FALSE(aApp.IsRefDialogBusy());
    // An open dialog takes over from the controller.
    FakeRefDialog aFilter(true);
    aApp.SetFilterDialog(&aFilter);
    EXPECT_TRUE(aApp.HasFilterDialog());
    aApp.SetReference(0, 0, 0, 0, 0, 0, nullptr, false);
    EXPECT_EQ(aFilter.aRefs.size(), 1u);
    aApp.SetFilterDialog(nullptr);
    EXPECT_FALSE(aApp.HasFilterDialog());
    aApp.ResetDefaultInputController(&aInput);
}

TEST(TxInputForward, ExitClosesTheOpenDialogs) {
    TxApplication aApp;
    FakeRefDialog aName, aPivot, aPilot;
    aApp.SetDefineNameDialog(&aName);
    aApp.SetPivotDialog(&aPivot);
    aApp.SetFunctionAutoPilot(&aPilot);
    // Search counts calls of Close, whereas Function below counts its destruction, because the
    // application treats the two differently: it is lent a pointer to the first and owns the
    // second.
    struct Search final : TxModelessDialog {
        int* pClosed;
        explicit Search(int* p) : pClosed(p) {}
        void Close() override { ++*pClosed; }
    };
    int nSearchClosed = 0, nFunctionGone = 0;
    Search aSearch(&nSearchClosed);
    aApp.SetSearchDialog(&aSearch);
    struct Function final : TxModelessDialog {
        int* pGone;
        explicit Function(int* p) : pGone(p) {}
        ~Function() override { ++*pGone; }
        void Close() override {}
    };
    // Ownership passes to the application here, so the counter in the destructor proves that
    // closing also deletes the dialog.
    aApp.SetFunctionDialog(std::make_unique<Function>(&nFunctionGone));
    EXPECT_TRUE(aApp.HasSearchDialog());
    EXPECT_NE(aApp.GetFunctionDialog(), nullptr);
    aApp.CloseModelessDialogs();
    EXPECT_EQ(aName.nClosed, 1);
    EXPECT_EQ(aPivot.nClosed, 1);
    EXPECT_EQ(aPilot.nClosed, 0);  // part of the function dialog
    EXPECT_EQ(nSearchClosed, 1);
    EXPECT_EQ(nFunctionGone, 1);
    EXPECT_FALSE(aApp.HasSearchDialog());
    EXPECT_EQ(aApp.GetFunctionDialog(), nullptr);
    for (int e = 0; e < TXDLG_REF_COUNT; ++e) EXPECT_EQ(aApp.GetRefDialog(TxRefDialogKind(e)), nullptr);
}

TEST(TxInputForward, ConsolidationParametersAreACopy) {
    TxApplication aApp;
    EXPECT_EQ(aApp.GetConsolidateParams(), nullptr);
    TxConsolidateParams aParams;
    aApp.SetConsolidateParams(&aParams);
    ASSERT_NE(aApp.GetConsolidateParams(), nullptr);
    // A different address with equal contents means that the caller's parameters may change or go
    // out of scope without touching the stored ones. Passing null throws the stored copy away.
    EXPECT_NE(aApp.GetConsolidateParams(), &aParams);
    EXPECT_TRUE(*aApp.GetConsolidateParams() == aParams);
    aApp.SetConsolidateParams(nullptr);
    EXPECT_EQ(aApp.GetConsolidateParams(), nullptr);
}

TEST(TxInputForward, NothingIsEnteredWhileTheApplicationIsBusy) {
    TxApplication aApp;
    TxInputController aInput(nullptr);
    aApp.SetDefaultInputController(&aInput);
    aInput.SetMode(2);
    aApp.SetBusy(true);
    EXPECT_TRUE(aApp.IsBusy());
    // The enter request is dropped, not put off: clearing the busy flag alone does not finish the
    // input, and the same call has to be made again to bring the mode to 0.
    aApp.InputEnter(false);
    EXPECT_EQ(aInput.GetMode(), 2);  // still editing
    aApp.SetBusy(false);
    EXPECT_FALSE(aApp.IsBusy());
    aApp.InputEnter(false);
    EXPECT_EQ(aInput.GetMode(), 0);
    aApp.ResetDefaultInputController(&aInput);
}

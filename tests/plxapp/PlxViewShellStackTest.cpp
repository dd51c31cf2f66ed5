// The application's view shell and sub-shell on the dispatcher's stack, and
// its busy state.
#include <gtest/gtest.h>

#include "obgui/Application.h"
#include "plxapp/PlxApplication.h"
#include "plxapp/PlxProgress.h"

namespace {

class Shell final : public PlxShell {
public:
    const PlxInterface* GetInterface() const override { return nullptr; }
};

}  // namespace

TEST(PlxViewShellStack, TheSubShellStandsRightOverTheViewShell) {
    PlxApplication aApp(String("Test"));
    PlxDispatcher& d = aApp.GetDispatcher();
    Shell aView, aSub, aOther, aSecondView;
    aApp.SetViewShell(&aView);
    // A shell pushed later lies above the view shell; the sub-shell still
    // goes right over the view shell, below it.
    d.Push(aOther);
    aApp.SetSubShell(&aSub);
    EXPECT_EQ(d.GetShell(0), &aOther);
    EXPECT_EQ(d.GetShell(1), &aSub);
    EXPECT_EQ(d.GetShell(2), &aView);
    EXPECT_EQ(aApp.GetSubShell(), &aSub);
    // Replacing the sub-shell, then dropping it, leaves the others.
    aApp.SetSubShell(nullptr);
    EXPECT_EQ(d.GetShell(1), &aView);
    EXPECT_FALSE(d.IsActive(aSub));
    // Another view shell takes the old one's place and drops its sub-shell.
    aApp.SetSubShell(&aSub);
    aApp.SetViewShell(&aSecondView);
    EXPECT_FALSE(d.IsActive(aView));
    EXPECT_FALSE(d.IsActive(aSub));
    EXPECT_EQ(aApp.GetSubShell(), nullptr);
    EXPECT_EQ(d.GetShell(0), &aSecondView);
    // A sub-shell needs a view shell.
    aApp.SetViewShell(nullptr);
    aApp.SetSubShell(&aSub);
    EXPECT_EQ(aApp.GetSubShell(), nullptr);
    EXPECT_FALSE(d.IsActive(aSub));
    // A view shell popped by someone else is no longer answered.
    aApp.SetViewShell(&aView);
    d.Pop(aView);
    EXPECT_EQ(aApp.GetViewShell(), nullptr);
    d.Pop(aOther);
}

TEST(PlxViewShellStack, BusyWhileADialogOrALongOperationRuns) {
    PlxApplication aApp(String("Test"));
    EXPECT_FALSE(aApp.IsBusy());
    aApp.SetBusy(true);
    aApp.SetBusy(true);
    aApp.SetBusy(false);
    EXPECT_TRUE(aApp.IsBusy());  // the calls nest
    aApp.SetBusy(false);
    EXPECT_FALSE(aApp.IsBusy());
    aApp.SetBusy(false);  // one too many does not go below zero
    {
        const Application::ModalRun aRun;
        EXPECT_TRUE(aApp.IsBusy());
    }
    {
        PlxProgress aProgress(String("Berechnen"), 10);
        EXPECT_TRUE(aApp.IsBusy());
    }
    EXPECT_FALSE(aApp.IsBusy());
}

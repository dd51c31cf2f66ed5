// The application's input forwarders: what they answer without a
// controller, that they reach the default controller, and the drag source
// record.
#include <gtest/gtest.h>

#include "app/TxApplication.h"
#include "core/TxDocument.h"
#include "obgui/Window.h"
#include "view/input/TxInputController.h"

TEST(TxInputForward, WithoutAControllerNothingHappens) {
    TxApplication aApp;
    EXPECT_EQ(aApp.GetInputController(), nullptr);
    EXPECT_FALSE(aApp.IsInputModeActive());
    EXPECT_FALSE(aApp.InputKeyInput(KeyEvent{KEY_A, 'a', 0}));
    EXPECT_EQ(aApp.InputGetText(), String());
    uint16_t nStart = 7, nEnd = 9;
    aApp.InputGetSelection(nStart, nEnd);
    EXPECT_EQ(nStart, 7);
    EXPECT_EQ(nEnd, 9);
    EXPECT_FALSE(aApp.IsRefInputMode());
    aApp.SetReference(0, 0, 0, 1, 1, 0, nullptr, false);  // dropped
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
    aApp.InputSetMode(1);
    EXPECT_FALSE(aApp.IsInputModeActive());
    aApp.ResetDefaultInputController(&aInput);
    EXPECT_EQ(aApp.GetInputController(), nullptr);
}

TEST(TxInputForward, DragSourceRecord) {
    TxApplication aApp;
    EXPECT_EQ(aApp.GetDragSourceObject(), nullptr);
    TxDocument aDoc;
    TxDocument* pDoc = &aDoc;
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

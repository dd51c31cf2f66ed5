// The drawing commands through the application's dispatcher on a document
// window: choosing the tools, the draw sub-shells following the marks, the
// draw shell's commands and keys, the text object bar's attributes, and the
// consent asked before a document's macro would run.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TxTestWindow.h"
#include "app/TxControlBrowser.h"
#include "app/TxDrawCommands.h"
#include "dialogs/TxDrawAttrDialog.h"
#include "drawmodel/DrawAttrLists.h"
#include "obgui/Controls.h"
#include "core/TxDrawLayer.h"
#include "obgui/DialogSeam.h"
#include "obgui/FrameWindow.h"
#include "obitems/FontItem.h"
#include "plxapp/PlxApplication.h"
#include "plxapp/PlxSlotItems.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxStringItem.h"
#include "view/TxGridPane.h"
#include "view/draw/TxDrawTool.h"
#include "view/draw/TxDrawView.h"

namespace {

struct DrawWindow : TxTestWindow {
    PlxExecuteAnswer Run(uint16_t nSlot) { return aApp.GetDispatcher().Execute(nSlot, PLX_CALL_SYNCHRON); }
    PlxExecuteAnswer Run(uint16_t nSlot, const PlxPoolItem& rArg) {
        PlxItemSet aArgs(*aApp.GetPool(), rArg.Which(), rArg.Which());
        aArgs.Put(rArg);
        return aApp.GetDispatcher().Execute(nSlot, PLX_CALL_SYNCHRON, &aArgs);
    }
    TxDrawView& Draw() { return *pShell->GetView().GetDrawView(); }
    TxDrawPage& Page() { return *Doc().GetDrawLayer()->GetPage(0); }
    TxGridPane& Pane() { return *pShell->GetView().GetActivePane(); }
    void Drag(Point a, Point b, uint16_t nModifier = 0) {
        MouseEvent e;
        e.aPos = a;
        e.nButtons = MOUSE_LEFT;
        e.nModifier = nModifier;
        Pane().MouseButtonDown(e);
        e.aPos = b;
        Pane().MouseMove(e);
        e.nButtons = 0;
        Pane().MouseButtonUp(e);
    }
    void Key(uint16_t nCode, char c = 0) {
        KeyEvent e;
        e.nCode = nCode;
        e.cCharCode = c;
        Pane().KeyInput(e);
    }
    uint16_t ReportedTool(uint16_t nSlot) {
        PlxStateAnswer a = aApp.GetDispatcher().QueryState(nSlot);
        const auto* p = dynamic_cast<const PlxEnumSlotItem*>(a.pItem.get());
        return p ? p->GetValue() : 0;
    }
};

TEST(TxDrawCommands, ChoosingAToolTwiceGoesBackToTheSelection) {
    DrawWindow w;
    TxTabView& rView = w.pShell->GetView();
    ASSERT_TRUE(w.Run(10244, PlxUInt16Item(10244, 1)).bExecuted);
    EXPECT_TRUE(rView.IsDrawMode());
    EXPECT_EQ(w.pShell->GetDrawFunction(), 10102);
    EXPECT_EQ(w.ReportedTool(10244), 10102);
    EXPECT_EQ(w.pShell->GetSubShell(), w.pShell->GetDrawShell());
    EXPECT_EQ(rView.GetDrawTool()->GetSlot(), 10102);
    w.Run(10244, PlxUInt16Item(10244, 1));
    EXPECT_FALSE(rView.IsDrawMode());
    EXPECT_EQ(w.pShell->GetDrawFunction(), 10128);
    EXPECT_EQ(w.ReportedTool(10244), 0);
    EXPECT_EQ(rView.GetDrawTool()->GetSlot(), 10128);
    // The member slots of the menu choose the same way; a text frame brings
    // the text object bar.
    w.Run(10240);
    EXPECT_EQ(w.pShell->GetSubShell(), w.pShell->GetDrawTextShell());
    EXPECT_EQ(rView.GetDrawTool()->GetSlot(), 20409);
    w.Run(10148);
    EXPECT_EQ(rView.GetDrawTool()->GetSlot(), 10148);
    EXPECT_EQ(w.ReportedTool(10144), 10148);
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

// A rectangle drawn in the window, then deleted by the Delete key and by the
// draw shell's Delete: the cells keep their contents, and the cells' own
// Delete comes back once nothing is marked.
TEST(TxDrawCommands, DeleteTakesTheObjectsAndNeverTheCells) {
    for (bool bKey : {true, false}) {
        DrawWindow w;
        w.Run(10102);
        w.Drag(Point(10, 10), Point(120, 60));
        ASSERT_EQ(w.Page().GetObjectCount(), 1);
        EXPECT_EQ(w.pShell->GetSubShell(), w.pShell->GetDrawShell());
        EXPECT_EQ(w.pShell->GetView().GetDrawTool()->GetSlot(), 10128);
        // Back to the cells: the selection chosen again ends draw mode.
        w.Run(10128);
        EXPECT_FALSE(w.pShell->GetView().IsDrawMode());
        ASSERT_EQ(w.Draw().GetMarkList().size(), 1u);
        if (bKey)
            w.Key(KEY_DELETE);
        else
            w.Run(5713);
        EXPECT_EQ(w.Page().GetObjectCount(), 0) << bKey;
        EXPECT_EQ(w.Text(0, 0), "1") << bKey;
        EXPECT_EQ(w.pShell->GetSubShell(), nullptr) << bKey;
        // Now the key is the cells' again.
        w.Key(KEY_DELETE);
        EXPECT_EQ(w.Text(0, 0), "") << bKey;
        // Undo brings the cell and then the rectangle back.
        ASSERT_TRUE(w.aDocShell.GetUndoManager()->Undo());
        ASSERT_TRUE(w.aDocShell.GetUndoManager()->Undo());
        EXPECT_EQ(w.Page().GetObjectCount(), 1) << bKey;
        EXPECT_EQ(w.Text(0, 0), "1") << bKey;
        EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
    }
}

// The cursor moving (a right click's cell, a command) keeps the marked
// objects' shell, whose context menu is then the objects' own.
TEST(TxDrawCommands, TheDrawShellStaysWhileTheCursorMoves) {
    DrawWindow w;
    w.Draw().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(100, 100, 900, 500)));
    ASSERT_EQ(w.pShell->GetSubShell(), w.pShell->GetDrawShell());
    w.pShell->GetView().SetCursor(3, 4);
    EXPECT_EQ(w.pShell->GetSubShell(), w.pShell->GetDrawShell());
    EXPECT_EQ(w.aApp.GetCurrentPopupId(), 25004);
    EXPECT_TRUE(w.aApp.GetDispatcher().QueryState(5711).IsEnabled());
    // Another table shows: its objects are not marked, the cells' commands
    // come back.
    w.pShell->GetView().SetTable(1);
    w.Draw().AreObjectsMarked();
    EXPECT_EQ(w.pShell->GetSubShell(), nullptr);
}

// Strg+C, Strg+X and Strg+V of marked objects: the objects go to the
// clipboard and come back at the cursor cell, each change one undo step;
// after the cut the cells' commands come back.
TEST(TxDrawCommands, CutCopyAndPasteOfObjects) {
    DrawWindow w;
    DrawObject* p = w.Draw().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(100, 100, 900, 500)));
    ASSERT_EQ(w.pShell->GetSubShell(), w.pShell->GetDrawShell());
    w.Run(5711);
    EXPECT_EQ(w.Page().GetObjectCount(), 1);
    w.pShell->GetView().SetCursor(2, 3);
    w.Run(5712);
    ASSERT_EQ(w.Page().GetObjectCount(), 2);
    const Point aCell = w.pShell->GetView().GetCursorDrawPos();
    EXPECT_EQ(w.Page().GetObject(1)->GetRect(), Rectangle(aCell.x, aCell.y, aCell.x + 800, aCell.y + 400));
    EXPECT_EQ(w.Draw().GetMarkList(), std::vector<DrawObject*>({w.Page().GetObject(1)}));
    EXPECT_EQ(w.pShell->GetSubShell(), w.pShell->GetDrawShell());
    w.Run(5710);
    EXPECT_EQ(w.Page().GetObjectCount(), 1);
    EXPECT_EQ(w.Page().GetObject(0), p);
    EXPECT_EQ(w.pShell->GetSubShell(), nullptr);
    // Undo of the cut, then of the paste.
    ASSERT_TRUE(w.aDocShell.GetUndoManager()->Undo());
    EXPECT_EQ(w.Page().GetObjectCount(), 2);
    ASSERT_TRUE(w.aDocShell.GetUndoManager()->Undo());
    EXPECT_EQ(w.Page().GetObjectCount(), 1);
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

// Marked objects bring their object bar into the frame in the place of the
// table view's, text written into an object the text bar; with nothing
// marked the table view's bar is back.
TEST(TxDrawCommands, TheObjectBarsOfDrawingObjects) {
    DrawWindow w;
    ASSERT_TRUE(w.aApp.StartFrame());
    w.pShell->SetActive(false);
    w.pShell->SetActive(true);
    FrameWindow* pFrame = w.aApp.GetFrame();
    ASSERT_TRUE(pFrame);
    EXPECT_TRUE(pFrame->IsToolBoxShown(25001));
    EXPECT_FALSE(pFrame->HasToolBox(20436));
    DrawObject* p = w.Draw().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_TEXT, Rectangle(100, 100, 3000, 900)));
    ASSERT_EQ(w.pShell->GetSubShell(), w.pShell->GetDrawShell());
    ASSERT_TRUE(pFrame->HasToolBox(20436));
    EXPECT_TRUE(pFrame->IsToolBoxShown(20436));
    EXPECT_FALSE(pFrame->IsToolBoxShown(25001));
    EXPECT_TRUE(pFrame->IsToolBoxShown(25000));
    w.aApp.UpdateSlots();
    EXPECT_TRUE(pFrame->IsSlotEnabled(20403));
    pFrame->SetSizePixel(Size(900, 500));
    SaveWindowImage(*pFrame, String::FromUtf8((std::filesystem::temp_directory_path() / "tabrix_draw_object_bar.png").string().c_str()));
    // The bar's Fläche... opens the area dialog.
    w.aBoxes.ExpectDialog(RID_TX_DRAW_AREA_DIALOG, RET_CANCEL);
    EXPECT_TRUE(pFrame->ClickToolBoxButton(10142));
    ASSERT_TRUE(w.Draw().BegTextEdit(p));
    w.pShell->DrawMarksChanged();
    ASSERT_EQ(w.pShell->GetSubShell(), w.pShell->GetDrawTextShell());
    EXPECT_TRUE(pFrame->IsToolBoxShown(25005));
    EXPECT_FALSE(pFrame->IsToolBoxShown(20436));
    EXPECT_FALSE(pFrame->IsToolBoxShown(25001));
    w.Draw().EndTextEdit();
    w.Draw().UnmarkAll();
    w.pShell->DrawMarksChanged();
    EXPECT_EQ(w.pShell->GetSubShell(), nullptr);
    EXPECT_TRUE(pFrame->IsToolBoxShown(25001));
    EXPECT_FALSE(pFrame->IsToolBoxShown(20436));
    EXPECT_FALSE(pFrame->IsToolBoxShown(25005));
    EXPECT_EQ(w.aBoxes.GetPending(), 0u);
    w.pShell->SetActive(false);
}

// Bearbeiten > Wiederholen runs the last drawing step again on the objects
// marked now, with the step's name.
TEST(TxDrawCommands, RepeatOfTheLastDrawingStep) {
    DrawWindow w;
    TxDrawView& v = w.Draw();
    DrawObject* a = v.InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(100, 100, 900, 500)));
    DrawObject* b = w.Page().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(2000, 700, 2600, 900)));
    w.Page().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_ELLIPSE, Rectangle(0, 2000, 500, 2500)));
    EXPECT_EQ(v.GetMarkList(), std::vector<DrawObject*>({a}));
    // Inserting is no step to repeat.
    EXPECT_FALSE(w.aApp.GetDispatcher().QueryState(PLX_SID_REPEAT).IsEnabled());
    w.Run(20405);  // to the top
    EXPECT_EQ(w.Page().GetObject(2), a);
    v.UnmarkAll();
    v.MarkObj(b);
    ASSERT_TRUE(w.aApp.GetDispatcher().QueryState(PLX_SID_REPEAT).IsEnabled());
    EXPECT_TRUE(w.Run(PLX_SID_REPEAT).bExecuted);
    EXPECT_EQ(w.Page().GetObject(2), b);
    EXPECT_EQ(w.Page().GetObject(1), a);
    ASSERT_TRUE(w.aDocShell.GetUndoManager()->Undo());
    EXPECT_EQ(w.Page().GetObject(2), a);
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

TEST(TxDrawCommands, DrawShellCommandsOnTheMarkedObjects) {
    DrawWindow w;
    // In draw mode: objects behind the cells can be marked there.
    w.pShell->GetView().SetDrawMode(true);
    TxDrawView& v = w.Draw();
    DrawObject* a = v.InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(100, 100, 900, 500)));
    DrawObject* b = w.Page().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(2000, 700, 2600, 900)));
    v.MarkObj(b);
    w.Run(10131);  // left
    EXPECT_EQ(b->GetRect().Left(), 100);
    w.Run(10136);  // down
    EXPECT_EQ(b->GetRect().Bottom(), 900);
    EXPECT_EQ(a->GetRect().Bottom(), 900);
    w.Run(10130);  // "DrawAlign" itself does nothing
    w.Run(20402);
    EXPECT_EQ(a->GetLayer(), TXLAYER_BACK);
    w.Run(20401);
    w.Run(20403);
    ASSERT_EQ(w.Page().GetObjectCount(), 1);
    EXPECT_TRUE(w.Page().GetObject(0)->IsGroup());
    w.Run(20404);
    EXPECT_EQ(w.Page().GetObjectCount(), 2);
    w.Run(10172, ColorItem(10172, Color(COL_RED)));
    EXPECT_EQ(a->GetAttr().lineColor, COL_RED);
    EXPECT_EQ(b->GetAttr().lineColor, COL_RED);
    // Turning and point editing never run together.
    w.Run(10126);
    EXPECT_FALSE(v.IsFrameHandles());
    w.Run(10129);
    EXPECT_EQ(v.GetDragMode(), 2);
    EXPECT_TRUE(v.IsFrameHandles());
    w.Run(10126);
    EXPECT_FALSE(v.IsFrameHandles());
    EXPECT_EQ(v.GetDragMode(), 0);
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

// Linie... and Fläche... on the marked objects, or with nothing marked on
// the next new objects; Cancel changes nothing.
TEST(TxDrawCommands, LineAndAreaDialogs) {
    DrawWindow w;
    TxDrawView& v = w.Draw();
    DrawObject* p = v.InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(100, 100, 900, 500)));
    p->SetAttr(v.GetDefaultAttr());
    const size_t nSteps = w.aDocShell.GetUndoManager()->GetUndoActionCount();
    w.aBoxes.ExpectDialog(RID_TX_DRAW_LINE_DIALOG, RET_OK, [](ModalDialog& r) {
        auto& d = dynamic_cast<TxDrawLineDialog&>(r);
        EXPECT_EQ(d.GetColor(), 3);
        EXPECT_EQ(d.GetStyle(), 1);
        d.GetStyleList().Select(2);
        d.GetColorList().Select(COL_RED);
        d.GetWidthField().SetValue(50);
        SaveWindowImage(r, String::FromUtf8((std::filesystem::temp_directory_path() / "tabrix_draw_line_dialog.png").string().c_str()));
    });
    w.Run(10143);
    EXPECT_EQ(p->GetAttr().lineStyle, 2);
    EXPECT_EQ(p->GetAttr().lineColor, COL_RED);
    EXPECT_EQ(p->GetAttr().lineWidth, 50);
    EXPECT_EQ(w.aDocShell.GetUndoManager()->GetUndoActionCount(), nSteps + 1);
    w.aBoxes.ExpectDialog(RID_TX_DRAW_AREA_DIALOG, RET_CANCEL, [](ModalDialog& r) {
        dynamic_cast<TxDrawAreaDialog&>(r).GetFillList().Select(0);
    });
    w.Run(10142);
    EXPECT_EQ(p->GetAttr().fillStyle, 1);
    // Nothing marked: in draw mode the draw shell stays, for the defaults.
    v.UnmarkAll();
    w.Run(10128);
    ASSERT_TRUE(w.pShell->GetView().IsDrawMode());
    w.aBoxes.ExpectDialog(RID_TX_DRAW_AREA_DIALOG, RET_OK, [](ModalDialog& r) {
        auto& d = dynamic_cast<TxDrawAreaDialog&>(r);
        d.GetColorList().Select(COL_YELLOW);
        SaveWindowImage(r, String::FromUtf8((std::filesystem::temp_directory_path() / "tabrix_draw_area_dialog.png").string().c_str()));
    });
    w.Run(10142);
    EXPECT_EQ(p->GetAttr().fillColor, 3);
    EXPECT_EQ(v.GetDefaultAttr().fillColor, COL_YELLOW);
    EXPECT_EQ(w.aBoxes.GetPending(), 0u);
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

// Farbverlauf, Schraffur and Bitmuster in Fläche..., a dash in Linie...,
// and the slots that take an entry of the lists by its name.
TEST(TxDrawCommands, GradientsHatchesBitmapsAndDashes) {
    DrawWindow w;
    TxDrawView& v = w.Draw();
    DrawObject* p = v.InsertObject(std::make_unique<DrawObject>(DRAWOBJ_ELLIPSE, Rectangle(100, 100, 3000, 1500)));
    w.aBoxes.ExpectDialog(RID_TX_DRAW_AREA_DIALOG, RET_OK, [](ModalDialog& r) {
        auto& d = dynamic_cast<TxDrawAreaDialog&>(r);
        EXPECT_FALSE(d.GetEntryList().IsEnabled());
        d.GetFillList().Select(DRAWFILL_GRADIENT);
        ASSERT_EQ(d.GetEntryList().GetEntryCount(), DrawGradientList().size());
        EXPECT_TRUE(d.GetEntryList().IsEnabled());
        EXPECT_FALSE(d.GetColorList().IsEnabled());
        d.GetEntryList().Select(3);
        SaveWindowImage(r, String::FromUtf8((std::filesystem::temp_directory_path() / "tabrix_draw_gradient_dialog.png").string().c_str()));
    });
    w.Run(10142);
    EXPECT_EQ(p->GetAttr().fillStyle, DRAWFILL_GRADIENT);
    EXPECT_EQ(p->GetAttr().gradient, DrawGradientList()[3].aValue);
    // A hatch of the list by name, one undo step; a name of none refuses.
    const size_t nSteps = w.aDocShell.GetUndoManager()->GetUndoActionCount();
    w.Run(10167, PlxStringItem(10167, String(DrawHatchList()[4].pName)));
    EXPECT_EQ(p->GetAttr().fillStyle, DRAWFILL_HATCH);
    EXPECT_EQ(p->GetAttr().hatch, DrawHatchList()[4].aValue);
    EXPECT_EQ(w.aDocShell.GetUndoManager()->GetUndoActionCount(), nSteps + 1);
    w.Run(10168, PlxStringItem(10168, String("Gibt es nicht")));
    EXPECT_EQ(p->GetAttr().fillStyle, DRAWFILL_HATCH);
    EXPECT_EQ(w.aDocShell.GetUndoManager()->GetUndoActionCount(), nSteps + 1);
    const PlxStateAnswer aState = w.aApp.GetDispatcher().QueryState(10167);
    const auto* pName = dynamic_cast<const PlxStringItem*>(aState.pItem.get());
    ASSERT_TRUE(pName);
    EXPECT_STREQ(pName->GetValue().GetStr(), DrawHatchList()[4].pName);
    // The dash comes with Linie... when the line is dashed.
    w.aBoxes.ExpectDialog(RID_TX_DRAW_LINE_DIALOG, RET_OK, [](ModalDialog& r) {
        auto& d = dynamic_cast<TxDrawLineDialog&>(r);
        EXPECT_FALSE(d.GetDashList().IsEnabled());
        d.GetStyleList().Select(2);
        EXPECT_TRUE(d.GetDashList().IsEnabled());
        d.GetDashList().Select(5);
    });
    w.Run(10143);
    EXPECT_EQ(p->GetAttr().lineStyle, 2);
    EXPECT_EQ(p->GetAttr().dash, DrawDashList()[5].aValue);
    EXPECT_EQ(w.aBoxes.GetPending(), 0u);
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

TEST(TxDrawCommands, PositionAndSizeDialog) {
    DrawWindow w;
    TxDrawView& v = w.Draw();
    DrawObject* p = v.InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(100, 200, 900, 500)));
    w.aBoxes.ExpectDialog(RID_TX_DRAW_TRANSFORM_DIALOG, RET_OK, [](ModalDialog& r) {
        auto& d = dynamic_cast<TxDrawTransformDialog&>(r);
        EXPECT_EQ(d.GetRect(), Rectangle(100, 200, 900, 500));
        d.GetField(11).SetValue(1000);
        d.GetField(14).SetValue(600);
        d.GetField(15).SetValue(90);
    });
    w.Run(10087);
    EXPECT_EQ(p->GetRect(), Rectangle(1000, 200, 1800, 800));
    EXPECT_EQ(p->GetRotation(), 9000);
    ASSERT_TRUE(w.aDocShell.GetUndoManager()->Undo());
    EXPECT_EQ(p->GetRect(), Rectangle(100, 200, 900, 500));
    EXPECT_EQ(p->GetRotation(), 0);
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

TEST(TxDrawCommands, TextAttributesKeepTheirHeightAndTakeAMacrosArgument) {
    DrawWindow w;
    w.Run(20409);
    w.Drag(Point(10, 10), Point(150, 60));
    ASSERT_TRUE(w.Draw().IsTextEdit());
    DrawObject* p = w.Draw().GetTextEditObject();
    EXPECT_EQ(w.pShell->GetSubShell(), w.pShell->GetDrawTextShell());
    // A height goes to the object and comes back unchanged, however often.
    for (uint16_t nTwips : {240, 200, 199, 1}) {
        for (int i = 0; i < 3; ++i) {
            PlxStateAnswer a = w.aApp.GetDispatcher().QueryState(10015);
            const auto* pHeight = dynamic_cast<const FontHeightItem*>(a.pItem.get());
            ASSERT_NE(pHeight, nullptr);
            w.Run(10015, FontHeightItem(10015, i ? pHeight->GetHeight() : nTwips, 100));
        }
        PlxStateAnswer a = w.aApp.GetDispatcher().QueryState(10015);
        EXPECT_EQ(dynamic_cast<const FontHeightItem&>(*a.pItem).GetHeight(), nTwips);
    }
    EXPECT_EQ(TxFontHeightToDrawUnits(240), 422);
    // Bold (10009) on the weight, Underline (10014) on the underline.
    struct Case {
        uint16_t nSlot;
        bool bArg, bValue;
        uint16_t nBefore, nAfter;
    } cases[] = {{10009, false, false, 5, 8}, {10009, false, false, 8, 5}, {10009, false, false, 3, 8},
                 {10009, true, true, 8, 8},   {10009, true, false, 5, 5},   {10009, true, true, 5, 8},
                 {10009, true, false, 8, 5},  {10014, false, false, 2, 1},  {10014, false, false, 1, 0},
                 {10014, false, false, 0, 1}, {10014, true, true, 1, 1}};
    for (const Case& c : cases) {
        DrawAttr a = p->GetAttr();
        (c.nSlot == 10009 ? a.weight : a.underline) = c.nBefore;
        p->SetAttr(a);
        if (c.bArg)
            w.Run(c.nSlot, PlxBoolItem(c.nSlot, c.bValue));
        else
            w.Run(c.nSlot);
        EXPECT_EQ(c.nSlot == 10009 ? p->GetAttr().weight : p->GetAttr().underline, c.nAfter)
            << c.nSlot << " " << c.bArg << c.bValue << " " << c.nBefore;
    }
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

// A button bound to a macro, clicked outside draw mode: the document asks
// once (default No); refused, no click runs anything and nothing asks again.
TEST(TxDrawCommands, ControlMacrosNeedConsentAskedOncePerDocument) {
    for (int16_t nAnswer : {RET_NO, RET_YES}) {
        DrawWindow w;
        auto pButton = std::make_unique<DrawObject>(DRAWCTL_BUTTON, Rectangle(100, 100, 1500, 600), TXLAYER_FRONT,
                                                    DRAW_INVENTOR_CONTROL);
        pButton->SetMacro(String("Standard.Modul1.Rechnen"));
        w.Page().InsertObject(std::move(pButton));
        auto pPlain = std::make_unique<DrawObject>(DRAWCTL_BUTTON, Rectangle(3000, 100, 4500, 600), TXLAYER_FRONT,
                                                   DRAW_INVENTOR_CONTROL);
        w.Page().InsertObject(std::move(pPlain));
        w.aBoxes.ExpectBox(BOX_QUERY, String("Makros"), nAnswer);
        if (nAnswer == RET_YES) {
            w.aBoxes.ExpectBox(BOX_INFO, String("nicht ausgef"), RET_OK);
            w.aBoxes.ExpectBox(BOX_INFO, String("nicht ausgef"), RET_OK);
        }
        const TxDrawMapping aMap(w.State(), w.State().GetActivePane());
        const Point aOn = aMap.ToPixel(Point(800, 350)), aPlain = aMap.ToPixel(Point(3700, 350));
        for (int i = 0; i < 2; ++i) {
            w.Drag(aOn, aOn);
            w.Drag(aPlain, aPlain);
        }
        EXPECT_EQ(w.aBoxes.GetPending(), 0u) << nAnswer;
        for (const String& r : w.aBoxes.GetUnexpected()) ADD_FAILURE() << r.ToUtf8();
        // Clicked, not marked or moved.
        EXPECT_TRUE(w.Draw().GetMarkList().empty());
        EXPECT_EQ(w.Page().GetObject(0)->GetRect(), Rectangle(100, 100, 1500, 600));
    }
}

// "ShowBrowser": without an argument it opens and closes; true opens, false
// closes; the browser shows the marked control and takes changes into it.
TEST(TxDrawCommands, PropertyBrowserOpensClosesAndEditsTheMarkedControl) {
    DrawWindow w;
    TxApplication& rApp = w.aApp;
    struct Step {
        int nArg;  // -1 none, 0 false, 1 true
        bool bOpen, bDone;
    } steps[] = {{-1, true, true}, {-1, false, true}, {1, true, true}, {1, true, true},
                 {0, false, true}, {0, false, false}};
    for (const Step& s : steps) {
        PlxExecuteAnswer a = s.nArg < 0 ? w.Run(10163) : w.Run(10163, PlxBoolItem(10163, s.nArg == 1));
        EXPECT_EQ(rApp.GetBrowser() != nullptr, s.bOpen) << s.nArg;
        EXPECT_EQ(a.bDone, s.bDone) << s.nArg;
        PlxStateAnswer st = rApp.GetDispatcher().QueryState(10163);
        ASSERT_NE(dynamic_cast<const PlxUInt16Item*>(st.pItem.get()), nullptr);
        EXPECT_EQ(dynamic_cast<const PlxUInt16Item&>(*st.pItem).GetValue(), s.bOpen ? 1 : 0);
    }
    w.Run(10163);
    TxControlBrowser& rBrowser = *rApp.GetBrowser();
    EXPECT_GE(rBrowser.GetWindow().GetPosPixel().x, 20);
    EXPECT_FALSE(rBrowser.GetNameField().IsEnabled());
    // A control marked in draw mode shows in the browser.
    w.pShell->GetView().SetDrawMode(true);
    auto pButton = std::make_unique<DrawObject>(DRAWCTL_BUTTON, Rectangle(100, 100, 1500, 600), TXLAYER_FRONT,
                                                DRAW_INVENTOR_CONTROL);
    pButton->SetLabel(String("Rechnen"));
    DrawObject* p = w.Draw().InsertObject(std::move(pButton));
    EXPECT_STREQ(rBrowser.GetLabelField().GetText().GetStr(), "Rechnen");
    EXPECT_TRUE(rBrowser.GetNameField().IsEnabled());
    rBrowser.GetMacroField().Type(String("Standard.Modul1.Los"));
    rBrowser.GetApplyButton().Click();
    EXPECT_STREQ(p->GetMacro().GetStr(), "Standard.Modul1.Los");
    ASSERT_TRUE(w.aDocShell.GetUndoManager()->Undo());
    EXPECT_TRUE(p->GetMacro().IsEmpty());
    w.Draw().UnmarkAll();
    EXPECT_TRUE(rBrowser.GetLabelField().GetText().IsEmpty());
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

}  // namespace

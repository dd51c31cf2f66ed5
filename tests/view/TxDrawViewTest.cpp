// Drawing objects over the cells of a table view: painting on the recording
// device, mouse sequences of the tools compared with the geometry they give,
// the keys of marked objects and the undo steps of every change.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ViewTestEnvironment.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxDrawLayer.h"
#include "drawmodel/DrawAttrLists.h"
#include "obgui/Clipboard.h"
#include "obgui/DialogSeam.h"
#include "obgui/Graphic.h"
#include "obgui/RecordingDevice.h"
#include "obgui/Timer.h"
#include "plxapp/PlxShell.h"
#include "plxapp/PlxUndoManager.h"
#include "rtools/ObStream.h"
#include "view/TxClipboardData.h"
#include "view/TxGridPane.h"
#include "view/TxTabView.h"
#include "view/TxViewFunc.h"
#include "view/draw/TxDrawClipboard.h"
#include "view/draw/TxDrawTool.h"
#include "view/draw/TxDrawView.h"

namespace {

// A document shell with an undo manager whose document knows it.
class DrawDocShell : public PlxShell, public TxDocShellInterface {
public:
    // The document gets this shell while the shell is still being built, as a link to call back
    // through later. Two tables are made because some tests switch to the second. Widths and
    // heights are in twips, 15 to a pixel at 100%: 960 gives columns of 64 pixels and 240 gives
    // rows of 16, the numbers that the pixel positions in the tests rest on.
    DrawDocShell() : pDoc_(std::make_unique<TxDocument>(TXDOC_NORMAL, 0, this)) {
        TxInstallFormControlFactory();
        pDoc_->MakeTable(0);
        pDoc_->MakeTable(1);
        for (uint16_t t = 0; t < 2; ++t) {
            for (uint16_t c = 0; c <= 255; ++c) pDoc_->SetColWidth(c, t, 960);
            pDoc_->SetRowHeightRange(0, 8191, t, 240);
        }
    }
    const PlxInterface* GetInterface() const override { return nullptr; }
    PlxUndoManager* GetUndoManager() override { return &aUndo_; }
    TxDocument* GetDocument() const override { return pDoc_.get(); }
    String GetTitle() const override { return String("Test"); }
    // Keeps no areas, just the number of repaint requests, so a test can tell that a change
    // reached the shell even when no view is left to paint it.
    void PostPaint(uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t) override {
        ++nPaints;
    }
    // Keeps the last value passed. The undo test reads it after a change to see that the document
    // was reported as modified.
    void SetDocumentModified(bool b) override { bModified = b; }
    int nPaints = 0;
    bool bModified = false;

private:
    // Declared before the undo manager, so it is built first and destroyed last: the undo steps,
    // which can hold objects taken off a page, go while the document still exists.
    std::unique_ptr<TxDocument> pDoc_;
    PlxUndoManager aUndo_;
};

// The shell's part: the next tool through the "dispatcher", the keys that
// reach the cells.
class DrawInput : public TxViewInput {
public:
    // A key counts as having reached the cells when its code lands in aCellKeys. Tests with marked
    // objects or an open text edit expect that list to stay empty.
    bool KeyInput(const KeyEvent& rEvt) override {
        aCellKeys.push_back(rEvt.GetKeyCode());
        return true;
    }
    // Stands in for the application's dispatcher: notes the request, then puts the tool for that
    // slot into the view, as choosing it from a toolbar would. Since Fixture::Choose sets a tool
    // directly, aSlots holds just the requests that came out of the view itself.
    void ExecuteDrawSlot(uint16_t nSlot) override {
        aSlots.push_back(nSlot);
        if (pView) pView->SetDrawTool(TxMakeDrawTool(*pView, *pView->GetDrawView(), nSlot));
    }
    void DrawMarksChanged() override { ++nMarkChanges; }
    std::vector<uint16_t> aCellKeys, aSlots;
    int nMarkChanges = 0;
    // Set by the fixture before the input is attached to the view. While it is null a slot is
    // recorded but no tool is made.
    TxTabView* pView = nullptr;
};

// A view over a fresh document, with the shell, the parent window and the input it needs. The
// member order counts: rDoc refers into aShell, and aView is built from aParent and rDoc, so the
// shell must come first and is destroyed last.
struct Fixture {
    DrawDocShell aShell;
    TxDocument& rDoc = *aShell.GetDocument();
    Window aParent{nullptr};
    TxTabView aView{&aParent, &rDoc};
    DrawInput aInput;

    // The pane is laid out at 700 by 400 pixels, large enough for the positions that the tests
    // click on. pView is filled in before SetInput, so a slot requested from then on finds its
    // view.
    Fixture() {
        aParent.SetPosSizePixel(Point(0, 0), Size(700, 400));
        aParent.Show();
        aInput.pView = &aView;
        aView.SetInput(&aInput);
        aView.LayoutWindows(Point(0, 0), Size(700, 400));
    }
    // Pane 2 is the one that the mouse sequences go to, and the mappings below are made for the
    // same number. Its columns scroll with index 0 of the view state and its rows with index 1.
    TxGridPane& Pane() { return *aView.GetPane(2); }
    TxDrawView& Draw() { return *aView.GetDrawView(); }
    // Fixed to the page of table 0. After a switch to the second table this and Bytes still speak
    // of the first one, and tests reach the other page through the draw layer.
    TxDrawPage& Page() { return *rDoc.GetDrawLayer()->GetPage(0); }
    // Makes a new mapping from the current view state on each call, so the result follows
    // scrolling and changed column widths. The same pixel gives another drawing point after
    // ScrollCells; positions needed later must be converted at the right moment.
    Point ToDraw(int32_t x, int32_t y) { return TxDrawMapping(aView.GetViewState(), 2).ToDraw(Point(x, y)); }
    // Goes round ExecuteDrawSlot, so choosing a tool here leaves no entry in aSlots.
    void Choose(uint16_t nSlot) { aView.SetDrawTool(TxMakeDrawTool(aView, Draw(), nSlot)); }
    PlxUndoManager& Undo() { return *aShell.GetUndoManager(); }
    // The stored bytes of the page: states are compared by them.
    std::string Bytes() {
        // Stores the objects one after the other in page order, so a change of the stacking order
        // alters the bytes as much as a change of geometry or attributes. The length is given
        // explicitly because the stored data can contain zero bytes.
        MemoryStream s;
        for (uint16_t i = 0; i < Page().GetObjectCount(); ++i) Page().GetObject(i)->Store(s);
        return std::string(reinterpret_cast<const char*>(s.GetData()), s.Tell());
    }
};

// d press, m move (left held), u release, c a double click's second press
// and release.
struct Step {
    // One mouse event, or two for c. Positions are pixels of the window it is sent to, and the
    // modifier may be left out, which means no key held.
    char cKind;
    int32_t x, y;
    uint16_t nModifier = 0;
};

// Plays the steps on the window's handlers directly, without the system's event queue. Moves carry
// the left button and a click count of 0, so they read as a drag and not as hovering. A plain
// press and release carry 1, both halves of a c step carry 2.
void Send(Window& rWin, const std::vector<Step>& rSteps) {
    for (const Step& s : rSteps) {
        MouseEvent e;
        e.aPos = Point(s.x, s.y);
        e.nModifier = s.nModifier;
        e.nClicks = s.cKind == 'm' ? uint16_t(0) : s.cKind == 'c' ? uint16_t(2) : uint16_t(1);
        e.nButtons = s.cKind == 'u' ? uint16_t(0) : MOUSE_LEFT;
        if (s.cKind == 'd' || s.cKind == 'c') rWin.MouseButtonDown(e);
        if (s.cKind == 'm') rWin.MouseMove(e);
        // The same event is used for the release, so position and modifier stay. The button must
        // be cleared first, since a release no longer has it down.
        if (s.cKind == 'c') e.nButtons = 0;
        if (s.cKind == 'u' || s.cKind == 'c') rWin.MouseButtonUp(e);
    }
}

// A key press with its code and, for typed text, its character. Keys such as Delete leave the
// character 0.
void Key(Window& rWin, uint16_t nCode, char c = 0) {
    KeyEvent e;
    e.nCode = nCode;
    e.cCharCode = c;
    rWin.KeyInput(e);
}

TEST(TxDrawMapping, PixelsAndDrawingUnitsFollowTheCells) {
    Fixture f;
    // Column B is made wider: objects over it keep to it.
    f.rDoc.SetColWidth(1, 0, 1920);
    // With B at 1920 twips, column A covers pixels 0 to 63, B 64 to 191, and C starts at 192.
    TxDrawMapping aMap(f.aView.GetViewState(), 2);
    struct Case {
        Point pixel;
    } cases[] = {{Point(0, 0)}, {Point(64, 16)}, {Point(100, 30)}, {Point(192, 47)}, {Point(650, 380)}};
    // There and back must give exactly the same pixel, not one beside it. The points include the
    // corner of B2 (64, 16), the left edge of C (192) and one far out at (650, 380), where a
    // rounding error would have added up over many cells.
    for (const Case& c : cases) EXPECT_EQ(aMap.ToPixel(aMap.ToDraw(c.pixel)), c.pixel) << c.pixel.x;
    // The left edge of column C lies 64 + 128 pixels in: 2880 twips.
    int32_t nUnits = 2880;
    // Converts in place. 2880 twips are two inches, and at 96 pixels to the inch the point must
    // come out at pixel 192.
    TwipsToDrawUnits(nUnits);
    EXPECT_EQ(aMap.ToPixel(Point(nUnits, 0)).x, 192);
}

TEST(TxDrawView, PaintsObjectsAndHandles) {
    Fixture f;
    TxDrawPage& rPage = f.Page();
    // Inserting through the page makes no undo step, which many tests rely on when they count
    // steps. The page takes over the object; the returned pointer is for marking and for checks.
    DrawObject* pRect = rPage.InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(f.ToDraw(10, 20), f.ToDraw(100, 60))));
    // The default attributes carry colour 3 for line and fill, which the device records as 008080.
    // The same copy is changed below for the line and then used for the ellipse behind, so both
    // are red and unfilled.
    DrawAttr a = f.Draw().GetDefaultAttr();
    pRect->SetAttr(a);
    auto pLine = std::make_unique<DrawObject>(DRAWOBJ_LINE, std::vector<Point>{f.ToDraw(5, 5), f.ToDraw(70, 40)});
    a.lineColor = COL_RED;
    a.fillStyle = 0;
    pLine->SetAttr(a);
    rPage.InsertObject(std::move(pLine));
    // Behind the cells, and the trace arrows' layer that the view locks.
    auto pBack = std::make_unique<DrawObject>(DRAWOBJ_ELLIPSE, Rectangle(f.ToDraw(200, 100), f.ToDraw(240, 120)), TXLAYER_BACK);
    pBack->SetAttr(a);
    rPage.InsertObject(std::move(pBack));
    TxDrawMapping aMap(f.aView.GetViewState(), 2);
    RecordingDevice aDev;
    // With false the objects in front of the cells are painted, in page order. The ellipse lies on
    // the back layer and must be missing from this list.
    f.Draw().Paint(aDev, aMap, false);
    EXPECT_EQ(aDev.GetList(), std::vector<std::string>({
                                  "Rect 10,20 100,60 pen=008080/1 brush=008080",
                                  "PolyLine 5,5 70,40 pen=800000/1",
                              }));
    aDev.Clear();
    // With true just the layer behind the cells is painted. The ellipse reaches the device as a
    // polygon, so its first word is all that is compared.
    f.Draw().Paint(aDev, aMap, true);
    ASSERT_EQ(aDev.GetList().size(), 1u);
    EXPECT_EQ(aDev.GetList()[0].substr(0, 8), "Polygon ");
    // Marked: eight handles around the rectangle.
    f.Draw().MarkObj(pRect);
    aDev.Clear();
    // A handle is a square reaching three pixels to each side of its point. The corner (10, 20)
    // gives 7,17 to 13,23. The middle of the top edge is at x = (10 + 100) / 2 = 55, which gives
    // 52 to 58. They come row by row from the top left, and the middle of the rectangle has none.
    f.Draw().PaintHandles(aDev, aMap);
    EXPECT_EQ(aDev.GetList(), std::vector<std::string>({
                                  "Rect 7,17 13,23 pen=000000/1 brush=000000",
                                  "Rect 52,17 58,23 pen=000000/1 brush=000000",
                                  "Rect 97,17 103,23 pen=000000/1 brush=000000",
                                  "Rect 7,37 13,43 pen=000000/1 brush=000000",
                                  "Rect 97,37 103,43 pen=000000/1 brush=000000",
                                  "Rect 7,57 13,63 pen=000000/1 brush=000000",
                                  "Rect 52,57 58,63 pen=000000/1 brush=000000",
                                  "Rect 97,57 103,63 pen=000000/1 brush=000000",
                              }));
    // The grid pane paints them over its cells, in that order.
    aDev.Clear();
    // The rectangle is still marked from above, so this one call records the back layer, the
    // cells, the front objects and the handles.
    f.Pane().PaintCells(aDev, Rectangle(0, 0, 300, 150));
    const std::vector<std::string>& rList = aDev.GetList();
    // The index of the first recorded entry that starts with the given text, or -1 if there is
    // none.
    auto at = [&rList](const std::string& s) {
        for (size_t i = 0; i < rList.size(); ++i)
            if (rList[i].rfind(s, 0) == 0) return int(i);
        return -1;
    };
    // The order checks below would pass with -1 for the ellipse, so it and the rectangle must be
    // proved present first. A missing handle needs no such check: -1 is not above the rectangle's
    // index, and the last comparison fails.
    ASSERT_GE(at("Polygon "), 0);
    ASSERT_GE(at("Rect 10,20 100,60"), 0);
    EXPECT_LT(at("Polygon "), at("Rect 10,20 100,60"));
    EXPECT_LT(at("Rect 10,20 100,60"), at("Rect 7,17 13,23"));
}

// Every kind over the cells on a raster device, written as a PNG for a
// person to look at; a few pixels checked where a fill, a line and the
// cells must be.
TEST(TxDrawView, PictureOfEveryKind) {
    Fixture f;
    // Some cell contents, so that the picture shows how objects and cells lie together.
    f.rDoc.SetString(0, 0, 0, String("Zahlen"));
    f.rDoc.SetValue(0, 1, 0, 42.0);
    TxDrawView& v = f.Draw();
    DrawAttr a = v.GetDefaultAttr();
    // Starts each object from the default attributes and changes colours and fill. Fill style 1 is
    // a plain fill and 0 is none, so for the open shapes the fill colour passed has no effect.
    // Returns the object as owned by the page.
    auto Add = [&](std::unique_ptr<DrawObject> p, uint16_t nLine, uint16_t nFill, uint16_t nFillStyle = 1) {
        DrawAttr b = a;
        b.lineColor = nLine;
        b.fillColor = nFill;
        b.fillStyle = nFillStyle;
        p->SetAttr(b);
        return f.Page().InsertObject(std::move(p));
    };
    Add(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(f.ToDraw(70, 20), f.ToDraw(150, 60))), COL_BLACK, COL_LIGHTCYAN);
    Add(std::make_unique<DrawObject>(DRAWOBJ_ELLIPSE, Rectangle(f.ToDraw(170, 20), f.ToDraw(260, 70))), COL_BLUE,
        COL_YELLOW);
    DrawObject* pTurned =
        Add(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(f.ToDraw(290, 30), f.ToDraw(370, 60))), COL_RED, COL_WHITE);
    // Turned about its own middle, taken as the mean of its converted corners. Angles are in
    // hundredths of a degree, so 3000 is 30 degrees.
    pTurned->Rotate(Point((f.ToDraw(290, 0).x + f.ToDraw(370, 0).x) / 2, (f.ToDraw(0, 30).y + f.ToDraw(0, 60).y) / 2),
                    3000);
    auto pArc = std::make_unique<DrawObject>(DRAWOBJ_ARC, Rectangle(f.ToDraw(20, 90), f.ToDraw(110, 170)));
    // Start and end angle, here 0 and 135 degrees. They are set before the object is moved into
    // Add, because the local pointer is empty afterwards.
    pArc->SetAngles(0, 13500);
    Add(std::move(pArc), COL_GREEN, COL_WHITE, 0);
    auto pSector = std::make_unique<DrawObject>(DRAWOBJ_SECTOR, Rectangle(f.ToDraw(120, 90), f.ToDraw(200, 170)));
    pSector->SetAngles(4500, 27000);
    Add(std::move(pSector), COL_BLACK, COL_LIGHTGREEN);
    Add(std::make_unique<DrawObject>(DRAWOBJ_POLYGON, std::vector<Point>{f.ToDraw(220, 100), f.ToDraw(300, 110),
                                                                         f.ToDraw(270, 170), f.ToDraw(230, 150)}),
        COL_MAGENTA, COL_LIGHTMAGENTA);
    Add(std::make_unique<DrawObject>(DRAWOBJ_FREELINE,
                                     std::vector<Point>{f.ToDraw(320, 100), f.ToDraw(340, 130), f.ToDraw(360, 105),
                                                        f.ToDraw(380, 160)}),
        COL_BROWN, COL_WHITE, 0);
    auto pText = std::make_unique<DrawObject>(DRAWOBJ_TEXT, Rectangle(f.ToDraw(20, 190), f.ToDraw(200, 230)));
    pText->SetText(String("Umsatz 2026\nzweite Zeile"));
    DrawObject* pTextObj = Add(std::move(pText), COL_BLACK, COL_WHITE, 0);
    // Add has just given the frame a black outline. Reading the attributes back and changing a
    // copy takes the line away while the colours stay.
    DrawAttr t = pTextObj->GetAttr();
    t.lineStyle = 0;
    t.weight = 8;
    pTextObj->SetAttr(t);
    auto pButton = std::make_unique<DrawObject>(DRAWCTL_BUTTON, Rectangle(f.ToDraw(220, 190), f.ToDraw(320, 215)),
                                                TXLAYER_FRONT, DRAW_INVENTOR_CONTROL);
    // The button goes to the page without Add, so it keeps the attributes it was made with instead
    // of taking the drawing defaults.
    pButton->SetLabel(String("Rechnen"));
    f.Page().InsertObject(std::move(pButton));
    // A trace arrow as the detective makes them: a line on the internal
    // layer with an arrow head at its end.
    auto pArrow = std::make_unique<DrawObject>(DRAWOBJ_LINE, std::vector<Point>{f.ToDraw(32, 8), f.ToDraw(32, 250)},
                                               TXLAYER_INTERN);
    // Starts from the defaults, not from the frame's attributes above, so its line is visible. The
    // arrow runs down the middle of column A at x = 32, which is where the pixel check below looks
    // for blue.
    DrawAttr r = a;
    r.lineColor = COL_BLUE;
    r.endShape = 0;
    r.endWidth = 200;
    pArrow->SetAttr(r);
    f.Page().InsertObject(std::move(pArrow));
    // Marked so that the picture also shows handles on a turned object.
    v.MarkObj(pTurned);

    VirtualDevice aDev;
    ASSERT_TRUE(aDev.SetOutputSizePixel(Size(400, 260)));
    // The rectangle is inclusive, so 399 and 259 are the last pixels of a device of 400 by 260.
    f.Pane().PaintCells(aDev, Rectangle(0, 0, 399, 259));
    // The picture goes into the system's temporary folder under a fixed name and stays there after
    // the test, so that it can be opened.
    const std::filesystem::path aPath = std::filesystem::temp_directory_path() / "tabrix_draw_objects.png";
    EXPECT_TRUE(aDev.SaveAsPNG(aPath.string().c_str()));
    // The points are chosen inside one thing only: (110, 40) in the middle of the first rectangle,
    // (70, 40) on its left outline, (215, 45) at the centre of the ellipse from 170 to 260 and 20
    // to 70, and (5, 240) on an empty cell left of and below the text frame.
    EXPECT_EQ(aDev.GetPixel(Point(110, 40)), Color(COL_LIGHTCYAN));
    EXPECT_EQ(aDev.GetPixel(Point(70, 40)), Color(COL_BLACK));
    EXPECT_EQ(aDev.GetPixel(Point(215, 45)), Color(COL_YELLOW));
    EXPECT_EQ(aDev.GetPixel(Point(32, 120)), Color(COL_BLUE));
    EXPECT_EQ(aDev.GetPixel(Point(5, 240)), Color(COL_WHITE));
}

// Gradients, hatches and bitmaps fill the outline before the line is drawn
// over it (a turned object turns its fill), dashes come in pixels at the
// zoom; a picture of every fill for a person to look at.
TEST(TxDrawView, FillsAndDashes) {
    Fixture f;
    DrawAttr a = f.Draw().GetDefaultAttr();
    // The change passed in runs last, after line colour and fill style are set, so it can override
    // them, as the dashed line does with its line style. Without one the function is empty and
    // must not be called, hence the test before it.
    auto Add = [&](std::unique_ptr<DrawObject> p, uint16_t nFill, const std::function<void(DrawAttr&)>& fn = {}) {
        DrawAttr b = a;
        b.lineColor = COL_BLACK;
        b.fillStyle = nFill;
        if (fn) fn(b);
        p->SetAttr(b);
        return f.Page().InsertObject(std::move(p));
    };
    // Returns a function that sets the gradient. The style is captured by value because the
    // function is used after this call has returned. All run from blue to white with angle 0,
    // border 0 and the centre at 50, 50.
    const auto Gradient = [](uint16_t nStyle) {
        return [nStyle](DrawAttr& b) { b.gradient = {nStyle, COL_BLUE, COL_WHITE, 0, 0, 50, 50}; };
    };
    // Row 1: the six gradients.
    for (uint16_t i = 0; i < 6; ++i)
        Add(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(f.ToDraw(10 + 65 * i, 10), f.ToDraw(65 + 65 * i, 60))),
            DRAWFILL_GRADIENT, Gradient(i));
    // Row 2: hatches, a bitmap in an ellipse, a turned gradient.
    Add(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(f.ToDraw(10, 80), f.ToDraw(65, 130))), DRAWFILL_HATCH,
        [](DrawAttr& b) { b.hatch = DrawHatchList()[1].aValue; });
    // The second hatch sits beside the first and differs from it just in the list entry used.
    Add(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(f.ToDraw(75, 80), f.ToDraw(130, 130))), DRAWFILL_HATCH,
        [](DrawAttr& b) { b.hatch = DrawHatchList()[6].aValue; });
    // An ellipse, so that the pattern has to be cut to a curved outline and not to a rectangle.
    Add(std::make_unique<DrawObject>(DRAWOBJ_ELLIPSE, Rectangle(f.ToDraw(140, 80), f.ToDraw(220, 130))), DRAWFILL_BITMAP,
        [](DrawAttr& b) { b.bitmap = DrawBitmapList()[3].aValue; });
    DrawObject* pTurned = Add(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(f.ToDraw(240, 90), f.ToDraw(320, 120))),
                              DRAWFILL_GRADIENT, Gradient(0));
    // Taken before the turn, so that the centre is that of the upright rectangle.
    const Rectangle t = pTurned->GetRect();
    pTurned->Rotate(Point((t.Left() + t.Right()) / 2, (t.Top() + t.Bottom()) / 2), 4500);
    // Row 3: dashed lines, a dashed polygon with a hatch.
    Add(std::make_unique<DrawObject>(DRAWOBJ_LINE, std::vector<Point>{f.ToDraw(10, 160), f.ToDraw(200, 160)}), 0,
        [](DrawAttr& b) {
            // Line style 2 is the dashed one and uses the dash set below. At 2540 units to 96
            // pixels, a width of 50 units comes to about 1.9 pixels.
            b.lineStyle = 2;
            b.lineWidth = 50;
            b.dash = DrawDashList()[4].aValue;
        });
    Add(std::make_unique<DrawObject>(DRAWOBJ_POLYGON,
                                     std::vector<Point>{f.ToDraw(220, 150), f.ToDraw(300, 150), f.ToDraw(260, 200)}),
        DRAWFILL_HATCH, [](DrawAttr& b) {
            b.lineStyle = 2;
            b.hatch = DrawHatchList()[4].aValue;
        });

    TxDrawMapping aMap(f.aView.GetViewState(), 2);
    RecordingDevice aRec;
    f.Draw().Paint(aRec, aMap, false);
    const std::vector<std::string>& rList = aRec.GetList();
    // Twelve entries for the six gradients, each a fill and an outline; four for the two hatches;
    // two each for the bitmap and the turned gradient; one for the line, which has no fill; and
    // two for the polygon. That makes 23, and the indexes used below follow from it.
    ASSERT_EQ(rList.size(), 23u);
    // The fill is recorded with its outline as a polygon and, as bound, the rectangle over which
    // the colours run. The outline follows as an entry of its own with no brush, so it cannot
    // cover the fill.
    EXPECT_EQ(rList[0], "Gradient 10,10 65,10 65,60 10,60 style=0 angle=0 from=000080 to=FFFFFF border=0 centre=50,50 "
                        "bound=10,10,65,60");
    EXPECT_EQ(rList[1], "Rect 10,10 65,60 pen=000000/1 brush=none");
    // Index 12 is the first hatch, after the twelve entries of the gradients. The device takes
    // angles in tenths of a degree, so 450 is 45 degrees, whereas the objects count in hundredths.
    EXPECT_EQ(rList[12], "Hatch 10,80 65,80 65,130 10,130 style=0 angle=450 color=000000 distance=4");
    EXPECT_EQ(rList[16].substr(0, 8), "Pattern ");
    EXPECT_NE(rList[16].find(" bits=FF808080FF080808 fore=C0C0C0 back=800000"), std::string::npos);
    // The ellipse's outline is drawn as a polygon after its pattern, just as the rectangles get
    // theirs after the gradient.
    EXPECT_EQ(rList[17].substr(0, 8), "Polygon ");
    // Turned by 45 degrees: the gradient with it.
    EXPECT_NE(rList[18].find("style=0 angle=450 "), std::string::npos);
    // Strich Punkt at 50 units: a dot as wide as the line, 100 apart.
    EXPECT_EQ(rList[20], "PolyLine 10,160 200,160 pen=000000/4[2,4,11,4]");
    // The dashed polygon is filled like any other: the hatch first, then its outline in dashes
    // with no brush.
    EXPECT_EQ(rList[21].substr(0, 6), "Hatch ");
    EXPECT_NE(rList[21].find(" style=1 angle=450 color=800000 distance=4"), std::string::npos);
    EXPECT_EQ(rList[22], "Polygon 220,150 300,150 260,200 pen=000000/4[11,6] brush=none");

    // The same objects once more on a raster device, because the recorded list shows what was
    // asked for but not which pixels come out.
    VirtualDevice aDev;
    ASSERT_TRUE(aDev.SetOutputSizePixel(Size(400, 210)));
    f.Pane().PaintCells(aDev, Rectangle(0, 0, 399, 209));
    const std::filesystem::path aPath = std::filesystem::temp_directory_path() / "tabrix_draw_fills.png";
    EXPECT_TRUE(aDev.SaveAsPNG(aPath.string().c_str()));
    // Linear: blue at the top, white at the bottom.
    EXPECT_LT(aDev.GetPixel(Point(30, 11)).GetRed(), 0x10);
    // Red is the channel to look at: the blue used has none of it and white has all of it, so it
    // rises from near 0 to near 255 along the gradient. The first rectangle spans y 10 to 60, and
    // the two points lie just inside its ends.
    EXPECT_GT(aDev.GetPixel(Point(30, 58)).GetRed(), 0xE0);
    // Radial: white in the middle, blue at the corner.
    EXPECT_GT(aDev.GetPixel(Point(167, 35)).GetRed(), 0xE0);
    // The third rectangle starts at x = 10 + 2 * 65 = 140 and ends at 195, so (167, 35) is its
    // middle and (142, 12) lies just inside its top left corner.
    EXPECT_LT(aDev.GetPixel(Point(142, 12)).GetRed(), 0x40);
}

TEST(TxDrawView, NewObjectsTakeTheDefaults) {
    Fixture f;
    f.Choose(TXSLOT_DRAW_RECT);
    // Drawn with the mouse, because it is the tool that hands the defaults to a new object. One
    // put on the page directly has line colour 0, as the test of the defaults further down shows.
    Send(f.Pane(), {{'d', 10, 20}, {'m', 50, 40}, {'u', 100, 60}});
    ASSERT_EQ(f.Page().GetObjectCount(), 1);
    const DrawAttr& a = f.Page().GetObject(0)->GetAttr();
    // These are the values that the painting tests see as 008080 for line and brush, with a line
    // width of 0 painted one pixel wide.
    EXPECT_EQ(a.lineColor, 3);
    EXPECT_EQ(a.fillColor, 3);
    EXPECT_EQ(a.lineStyle, 1);
    EXPECT_EQ(a.lineWidth, 0);
    EXPECT_EQ(a.fillStyle, 1);
}

// Each tool drawn with the mouse gives its object, marked, and the selection
// tool comes next.
TEST(TxDrawTool, DrawingEachShape) {
    // One tool, the mouse steps that draw with it, and the object they must give. With Shift the
    // longer side decides: 90 across and 20 down become 90 by 90, so the bottom edge lies at 20 +
    // 90 = 110. In the freehand case (20, 15) is too close to the start and is dropped, while (21,
    // 30) and (40, 31) are kept.
    struct Case {
        const char* what;
        uint16_t nSlot;
        std::vector<Step> steps;
        uint16_t nKind;
        std::vector<Point> points;  // pixels: the points, or the rectangle's corners
    } cases[] = {
        {"rectangle", TXSLOT_DRAW_RECT, {{'d', 10, 20}, {'m', 60, 40}, {'u', 100, 60}}, DRAWOBJ_RECT,
         {Point(10, 20), Point(100, 60)}},
        {"rectangle drawn up and left", TXSLOT_DRAW_RECT, {{'d', 100, 60}, {'u', 10, 20}}, DRAWOBJ_RECT,
         {Point(10, 20), Point(100, 60)}},
        {"square with shift", TXSLOT_DRAW_RECT, {{'d', 10, 20}, {'m', 100, 40, KEY_SHIFT}, {'u', 100, 40, KEY_SHIFT}},
         DRAWOBJ_RECT, {Point(10, 20), Point(100, 110)}},
        {"line", TXSLOT_DRAW_LINE, {{'d', 10, 20}, {'m', 50, 50}, {'u', 200, 90}}, DRAWOBJ_LINE,
         {Point(10, 20), Point(200, 90)}},
        {"ellipse", TXSLOT_DRAW_ELLIPSE, {{'d', 30, 30}, {'u', 130, 80}}, DRAWOBJ_ELLIPSE, {Point(30, 30), Point(130, 80)}},
        {"polygon: clicks add points, a double click ends", TXSLOT_DRAW_POLYGON,
         {{'d', 10, 10}, {'m', 60, 10}, {'u', 60, 10}, {'d', 60, 60}, {'u', 60, 60}, {'c', 60, 60}}, DRAWOBJ_POLYLINE,
         {Point(10, 10), Point(60, 10), Point(60, 60)}},
        {"sector", TXSLOT_DRAW_SECTOR, {{'d', 20, 20}, {'m', 80, 80}, {'u', 80, 80}}, DRAWOBJ_SECTOR,
         {Point(20, 20), Point(80, 80)}},
        {"freehand: small moves add no point", TXSLOT_DRAW_FREELINE,
         {{'d', 10, 10}, {'m', 20, 15}, {'m', 21, 30}, {'m', 40, 31}, {'u', 40, 31}, {'c', 40, 31}}, DRAWOBJ_FREELINE,
         {Point(10, 10), Point(21, 30), Point(40, 31)}},
    };
    // A new fixture for each case, so the object count, the slots and the undo steps start from
    // nothing.
    for (const Case& c : cases) {
        Fixture f;
        f.Choose(c.nSlot);
        Send(f.Pane(), c.steps);
        ASSERT_EQ(f.Page().GetObjectCount(), 1) << c.what;
        const DrawObject& o = *f.Page().GetObject(0);
        EXPECT_EQ(o.GetKind(), c.nKind) << c.what;
        std::vector<Point> aGot;
        // Lines, polygons and freehand shapes are compared point by point, the others by the
        // corners of their rectangle. A rectangle drawn up and left must come out with its corners
        // in order.
        if (o.IsPolyObject())
            for (uint16_t i = 0; i < o.GetPointCount(); ++i) aGot.push_back(o.GetPoint(i));
        else
            aGot = {o.GetRect().TopLeft(), o.GetRect().BottomRight()};
        // Must stop the test on a difference, since the loop below uses the index on both lists.
        // For the polygon it also shows that the closing double click on (60, 60) adds no second
        // copy of that point.
        ASSERT_EQ(aGot.size(), c.points.size()) << c.what;
        // A unit either way: the constraint works in drawing units.
        for (size_t i = 0; i < aGot.size(); ++i) {
            EXPECT_NEAR(aGot[i].x, f.ToDraw(c.points[i].x, c.points[i].y).x, 1) << c.what << " " << i;
            EXPECT_NEAR(aGot[i].y, f.ToDraw(c.points[i].x, c.points[i].y).y, 1) << c.what << " " << i;
        }
        // The new object is the marked one, so a change made right after drawing applies to it.
        EXPECT_EQ(f.Draw().GetMarkList().size(), 1u) << c.what;
        ASSERT_FALSE(f.aInput.aSlots.empty()) << c.what;
        EXPECT_EQ(f.aInput.aSlots.back(), TXSLOT_DRAW_SELECT) << c.what;
        // One undo step takes it away again.
        EXPECT_EQ(f.Undo().GetUndoActionCount(), 1u) << c.what;
    }
}

TEST(TxDrawTool, FreehandClosesWithinFivePixels) {
    // The stroke starts at (10, 10) and ends at 10 plus the gap on the same height. Ending 5
    // pixels away it becomes a filled shape, 6 pixels away it stays an open line, which fixes the
    // limit from both sides.
    for (int32_t nGap : {5, 6}) {
        Fixture f;
        f.Choose(TXSLOT_DRAW_FREELINE);
        Send(f.Pane(), {{'d', 10, 10}, {'m', 60, 10}, {'m', 60, 60}, {'m', 10 + nGap, 10}, {'u', 10 + nGap, 10},
                        {'c', 10 + nGap, 10}});
        ASSERT_EQ(f.Page().GetObjectCount(), 1);
        EXPECT_EQ(f.Page().GetObject(0)->GetKind(), nGap <= 5 ? DRAWOBJ_FREEFILL : DRAWOBJ_FREELINE) << nGap;
    }
}

TEST(TxDrawTool, ClickWithoutDrawingKeepsTheTool) {
    Fixture f;
    f.Choose(TXSLOT_DRAW_RECT);
    // A movement of one pixel each way is taken as a click. No object is made, and the tool asks
    // for its own slot again instead of for the selection tool.
    Send(f.Pane(), {{'d', 10, 20}, {'u', 11, 21}});
    EXPECT_EQ(f.Page().GetObjectCount(), 0);
    ASSERT_FALSE(f.aInput.aSlots.empty());
    EXPECT_EQ(f.aInput.aSlots.back(), TXSLOT_DRAW_RECT);
}

// The selection tool on a rectangle over (10, 20)-(100, 60): moving,
// resizing at each kind of handle, turning, and marks with shift.
TEST(TxDrawTool, SelectMoveResizeRotate) {
    // The steps with the rectangle expected after them in pixels. The move goes from (50, 40) to
    // (80, 70), so both corners shift by 30. Pulling the top edge down to 80, past the bottom at
    // 60, swaps them and leaves 60 to 80. For the turn, the handle right of the centre (55, 40) is
    // taken to straight above it, which is 90 degrees anticlockwise, or 9000.
    struct Case {
        const char* what;
        std::vector<Step> steps;
        Point tl, br;  // pixels
        int32_t nRotation = 0;
        uint16_t nSlot = TXSLOT_DRAW_SELECT;
        // True for the click at (300, 200), which hits no object: it sets the cell cursor in
        // column 4, row 12, counted from 0, and takes the marks away.
        bool bCells = false;  // the press went to the cells
    } cases[] = {
        {"move", {{'d', 50, 40}, {'m', 70, 50}, {'u', 80, 70}}, Point(40, 50), Point(130, 90)},
        {"bottom right handle", {{'d', 100, 60}, {'m', 120, 70}, {'u', 150, 90}}, Point(10, 20), Point(150, 90)},
        {"left handle", {{'d', 10, 40}, {'u', 0, 40}}, Point(0, 20), Point(100, 60)},
        {"top handle past the bottom", {{'d', 55, 20}, {'u', 55, 80}}, Point(10, 60), Point(100, 80)},
        {"click on empty ground unmarks, nothing moves", {{'d', 300, 200}, {'u', 300, 200}}, Point(10, 20),
         Point(100, 60), 0, TXSLOT_DRAW_SELECT, true},
        {"turning a quarter", {{'d', 100, 40}, {'m', 80, 20}, {'u', 55, 0}}, Point(10, 20), Point(100, 60), 9000,
         TXSLOT_DRAW_ROTATE},
    };
    for (const Case& c : cases) {
        Fixture f;
        DrawObject* p = f.Page().InsertObject(
            std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(f.ToDraw(10, 20), f.ToDraw(100, 60))));
        f.Choose(c.nSlot);
        f.Draw().MarkObj(p);
        // Taken after marking and before the mouse steps, so a difference later comes from the
        // drag alone.
        const std::string before = f.Bytes();
        Send(f.Pane(), c.steps);
        const Rectangle r = p->GetRect();
        const Point tl = f.ToDraw(c.tl.x, c.tl.y), br = f.ToDraw(c.br.x, c.br.y);
        // Two units of play, less than a tenth of a pixel, for the rounding between pixels and
        // drawing units. The turn may be off by 50, half a degree, since the mouse positions are
        // whole pixels.
        EXPECT_NEAR(r.Left(), tl.x, 2) << c.what;
        EXPECT_NEAR(r.Top(), tl.y, 2) << c.what;
        EXPECT_NEAR(r.Right(), br.x, 2) << c.what;
        EXPECT_NEAR(r.Bottom(), br.y, 2) << c.what;
        // Turning leaves GetRect as it was. The angle is kept beside the upright rectangle, which
        // is why the turned case expects the old corners.
        EXPECT_NEAR(p->GetRotation(), c.nRotation, 50) << c.what;
        // The cells saw none of it, unless the press was theirs.
        EXPECT_EQ(f.aView.GetViewState().GetCurX() == 0 && f.aView.GetViewState().GetCurY() == 0, !c.bCells) << c.what;
        EXPECT_EQ(f.Draw().AreObjectsMarked(), !c.bCells) << c.what;
        // The click on empty ground changes nothing and leaves no step to undo. For the others a
        // single undo must bring back the exact bytes, although the drag passed through several
        // positions.
        if (f.Bytes() != before) {
            const std::string after = f.Bytes();
            ASSERT_TRUE(f.Undo().Undo()) << c.what;
            EXPECT_EQ(f.Bytes(), before) << c.what;
            ASSERT_TRUE(f.Undo().Redo()) << c.what;
            EXPECT_EQ(f.Bytes(), after) << c.what;
        }
    }
}

// On the virtual clock: a drag held beyond the pane's left edge scrolls two
// columns each 150 ms, beyond its bottom four rows; a press held still for
// 400 ms on a marked object hands the drag over (the capture goes), and a
// move before that keeps the normal drag.
TEST(TxDrawTool, AutoScrollAndLongPress) {
    // The clock belongs to the timer class and not to one timer, so it is switched for the whole
    // process. The inner block destroys the fixture, and the view with it, before the real clock
    // comes back.
    Timer::UseVirtualClock(true);
    {
        Fixture f;
        TxViewState& rState = f.aView.GetViewState();
        // Scrolled away from the origin first, so that there is room to scroll to the left. The
        // object is placed after it, because ToDraw follows the scrolled view.
        f.aView.ScrollCells(6, 8);
        DrawObject* p = f.Page().InsertObject(
            std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(f.ToDraw(100, 40), f.ToDraw(200, 90))));
        f.Draw().MarkObj(p);
        ASSERT_EQ(rState.GetFirstVisibleCol(0), 6);
        // The first step to the left happens with the move itself, from column 6 to 4. The timer
        // then adds the next one after 150 ms.
        Send(f.Pane(), {{'d', 150, 60}, {'m', -5, 60}});
        EXPECT_EQ(rState.GetFirstVisibleCol(0), 4);
        Timer::AdvanceVirtualClock(150);
        EXPECT_EQ(rState.GetFirstVisibleCol(0), 2);
        // Back inside the pane sideways but far below it: the columns stop at 2 and the rows go
        // from 8 to 12 at once.
        Send(f.Pane(), {{'m', 150, 1000}});
        EXPECT_EQ(rState.GetFirstVisibleRow(1), 12);
        // The release ends the timer. Two more intervals pass and the first row must still be 12.
        Send(f.Pane(), {{'u', 150, 60}});
        Timer::AdvanceVirtualClock(300);
        EXPECT_EQ(rState.GetFirstVisibleRow(1), 12);
        // No tool was chosen here, so this is the one the view starts with, and it already selects
        // and moves.
        TxDrawTool& rTool = *f.aView.GetDrawTool();
        EXPECT_FALSE(rTool.IsDragHandedOver());
        // The object has been dragged and the view has scrolled, so its old pixel position is no
        // longer valid. The middle is worked out again through a new mapping.
        const Point aOn = TxDrawMapping(rState, 2).ToPixel(Point((p->GetRect().Left() + p->GetRect().Right()) / 2,
                                                                  (p->GetRect().Top() + p->GetRect().Bottom()) / 2));
        // Five pixels of movement before the time is up settle it as a normal drag, and even 500
        // ms later nothing is handed over.
        Send(f.Pane(), {{'d', aOn.x, aOn.y}, {'m', aOn.x + 5, aOn.y}});
        Timer::AdvanceVirtualClock(500);
        EXPECT_FALSE(rTool.IsDragHandedOver());
        Send(f.Pane(), {{'u', aOn.x + 5, aOn.y}});
        Send(f.Pane(), {{'d', aOn.x, aOn.y}});
        // Pressed without moving, the same object is handed over as soon as the 400 ms are
        // complete.
        Timer::AdvanceVirtualClock(400);
        EXPECT_TRUE(rTool.IsDragHandedOver());
        Send(f.Pane(), {{'u', aOn.x, aOn.y}});
    }
    // Put back for the tests that run after this one in the same process.
    Timer::UseVirtualClock(false);
}

// A double click on the one marked text frame chooses the text tool.
TEST(TxDrawTool, DoubleClickOnATextFrameWritesIntoIt) {
    Fixture f;
    DrawObject* p = f.Page().InsertObject(
        std::make_unique<DrawObject>(DRAWOBJ_TEXT, Rectangle(f.ToDraw(10, 20), f.ToDraw(100, 60))));
    f.Draw().MarkObj(p);
    // A real double click arrives as a plain click followed by the second press, so the steps send
    // both parts. The frame is already marked when they arrive.
    Send(f.Pane(), {{'d', 50, 40}, {'u', 50, 40}, {'c', 50, 40}});
    ASSERT_FALSE(f.aInput.aSlots.empty());
    EXPECT_EQ(f.aInput.aSlots.back(), TXSLOT_DRAW_TEXT);
    // The tool was set by DrawInput, which answers the request for the text slot, and the frame
    // under the click is opened for writing without a further click.
    EXPECT_TRUE(f.Draw().IsTextEdit());
}

// A double click on the one marked graphic makes it an image object that
// holds its picture, in its place; undo gives the graphic back.
TEST(TxDrawTool, DoubleClickOnAGraphicMakesItAnImageObject) {
    Fixture f;
    auto pGraphic = std::make_unique<DrawObject>(DRAWOBJ_GRAPHIC, Rectangle(f.ToDraw(10, 20), f.ToDraw(100, 60)));
    // Just the start of a PNG file. It need not be a picture that can be shown, because the bytes
    // are carried over into the image object and not read.
    pGraphic->SetData({0x89, 'P', 'N', 'G'});
    f.Page().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(f.ToDraw(200, 20), f.ToDraw(220, 40))));
    // Put at position 0, below the rectangle added before it. The image object must later be found
    // at this same position, so a replacement appended at the end would fail.
    DrawObject* p = f.Page().InsertObject(std::move(pGraphic), 0);
    const std::string aBefore = f.Bytes();
    f.Draw().MarkObj(p);
    Send(f.Pane(), {{'d', 50, 40}, {'u', 50, 40}, {'c', 50, 40}});
    ASSERT_EQ(f.Page().GetObjectCount(), 2);
    const DrawObject* pImage = f.Page().GetObject(0);
    // The new object has another kind but the same rectangle, and the count of 2 shows that the
    // graphic was replaced and not kept beside it.
    EXPECT_EQ(pImage->GetKind(), DRAWOBJ_OLE);
    EXPECT_EQ(pImage->GetRect(), Rectangle(f.ToDraw(10, 20), f.ToDraw(100, 60)));
    EXPECT_STREQ(pImage->GetPersistName().GetStr(), "Bild 1");
    std::vector<uint8_t> aWant(std::begin(TX_IMAGE_CLASS_ID), std::end(TX_IMAGE_CLASS_ID));
    // The expected data is the class identifier of the image object followed by the graphic's
    // bytes unchanged.
    aWant.insert(aWant.end(), {0x89, 'P', 'N', 'G'});
    EXPECT_EQ(pImage->GetData(), aWant);
    // The mark has to move to the new object, since the graphic it pointed to is off the page. The
    // cast is there because the mark list holds pointers that are not const.
    EXPECT_EQ(f.Draw().GetMarkList(), std::vector<DrawObject*>({const_cast<DrawObject*>(pImage)}));
    f.Undo().Undo();
    EXPECT_EQ(f.Bytes(), aBefore);
    // A double click on an image object leaves it as it is.
    f.Undo().Redo();
    const std::string aAfter = f.Bytes();
    // Fetched from the page again after undo and redo, so the test does not rely on a pointer from
    // before them.
    f.Draw().MarkObj(f.Page().GetObject(0));
    Send(f.Pane(), {{'d', 50, 40}, {'u', 50, 40}, {'c', 50, 40}});
    EXPECT_EQ(f.Bytes(), aAfter);
}

TEST(TxDrawTool, ShiftAddsToTheMarksAndRubberBandMarksInDrawMode) {
    Fixture f;
    DrawObject* a = f.Page().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(f.ToDraw(10, 10), f.ToDraw(40, 40))));
    DrawObject* b = f.Page().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(f.ToDraw(60, 10), f.ToDraw(90, 40))));
    // The first click marks a, and the one with Shift adds b and keeps a. No tool has been chosen,
    // so this works in the view's normal state.
    Send(f.Pane(), {{'d', 20, 20}, {'u', 20, 20}, {'d', 70, 20, KEY_SHIFT}, {'u', 70, 20, KEY_SHIFT}});
    EXPECT_EQ(f.Draw().GetMarkList(), std::vector<DrawObject*>({a, b}));
    Send(f.Pane(), {{'d', 70, 20}, {'u', 70, 20}});
    // A click on a marked one keeps both (the start of a drag of both).
    EXPECT_EQ(f.Draw().GetMarkList().size(), 2u);
    Send(f.Pane(), {{'d', 300, 200}, {'u', 300, 200}});
    EXPECT_TRUE(f.Draw().GetMarkList().empty());
    // Outside draw mode a press on empty ground marks cells.
    EXPECT_EQ(f.aView.GetViewState().GetCurX(), 300 / 64);
    // Draw mode changes what a press on empty ground does: it now opens a rubber band instead of
    // going to the cells. The band from (5, 5) to (95, 45) encloses both objects, which reach from
    // 10 to 40 and from 60 to 90.
    f.aView.SetDrawMode(true);
    Send(f.Pane(), {{'d', 5, 5}, {'m', 50, 50}, {'u', 95, 45}});
    EXPECT_EQ(f.Draw().GetMarkList(), std::vector<DrawObject*>({a, b}));
}

TEST(TxDrawTool, RightPressAndEscapeBreakADragOff) {
    for (bool bEscape : {false, true}) {
        Fixture f;
        DrawObject* p = f.Page().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(f.ToDraw(10, 20), f.ToDraw(100, 60))));
        f.Draw().MarkObj(p);
        const Rectangle start = p->GetRect();
        // No release yet: the drag is still running when it is broken off.
        Send(f.Pane(), {{'d', 50, 40}, {'m', 90, 90}});
        // The object follows the mouse during the drag, so breaking off has to put it back and not
        // just stop.
        EXPECT_NE(p->GetRect(), start);
        if (bEscape) {
            Key(f.Pane(), KEY_ESCAPE);
        } else {
            MouseEvent e;
            e.aPos = Point(90, 90);
            // Both buttons are down, because the left one is still held while the right one is
            // pressed.
            e.nButtons = MOUSE_LEFT | MOUSE_RIGHT;
            f.Pane().MouseButtonDown(e);
        }
        // The release of the left button comes in any case. After the break it must neither move
        // the object again nor complete the drag.
        Send(f.Pane(), {{'u', 90, 90}});
        EXPECT_EQ(p->GetRect(), start) << bEscape;
        // Undo learns of a drag when it is completed, so a broken one leaves no step.
        EXPECT_EQ(f.Undo().GetUndoActionCount(), 0u) << bEscape;
    }
}

// Delete with marked objects deletes them and nothing of the cells; with
// none marked the key goes to the cells.
TEST(TxDrawTool, DeleteKeyTakesObjectsOnly) {
    Fixture f;
    DrawObject* p = f.Page().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(f.ToDraw(10, 20), f.ToDraw(100, 60))));
    f.Draw().MarkObj(p);
    Key(f.Pane(), KEY_DELETE);
    EXPECT_EQ(f.Page().GetObjectCount(), 0);
    EXPECT_TRUE(f.aInput.aCellKeys.empty());
    // The object is gone and nothing is marked any more, so the same key is now passed on.
    Key(f.Pane(), KEY_DELETE);
    EXPECT_EQ(f.aInput.aCellKeys, std::vector<uint16_t>({KEY_DELETE}));
    ASSERT_TRUE(f.Undo().Undo());
    ASSERT_EQ(f.Page().GetObjectCount(), 1);
    // The very same object comes back and not a copy: the undo step keeps it while it is off the
    // page. Pointers held elsewhere become valid for the page again.
    EXPECT_EQ(f.Page().GetObject(0), p);
}

TEST(TxDrawTool, TextFramesTakeTypedText) {
    Fixture f;
    f.Choose(TXSLOT_DRAW_TEXT);
    // Drawing a frame opens it for writing right after the release, so typing can begin without
    // another click.
    Send(f.Pane(), {{'d', 10, 20}, {'m', 100, 40}, {'u', 150, 60}});
    ASSERT_EQ(f.Page().GetObjectCount(), 1);
    DrawObject* p = f.Page().GetObject(0);
    EXPECT_EQ(p->GetKind(), DRAWOBJ_TEXT);
    ASSERT_TRUE(f.Draw().IsTextEdit());
    // Setting bit 0x20 turns an upper case letter into its lower case one, so U and u give the
    // same key code. The character itself is passed as it is, which keeps the capital.
    for (char c : std::string("Umsatz")) Key(f.Pane(), uint16_t(KEY_A + (c | 0x20) - 'a'), c);
    Key(f.Pane(), KEY_BACKSPACE);
    // The text cursor stands at the end, where Delete has nothing to remove. It must still be
    // taken by the edit: the frame is not deleted and the cells do not get the key.
    Key(f.Pane(), KEY_DELETE);
    EXPECT_STREQ(p->GetText().GetStr(), "Umsat");
    EXPECT_TRUE(f.aInput.aCellKeys.empty());
    EXPECT_EQ(f.Page().GetObjectCount(), 1);
    // A click elsewhere ends the edit: inserting and writing are two steps.
    Send(f.Pane(), {{'d', 400, 300}, {'u', 400, 300}});
    EXPECT_FALSE(f.Draw().IsTextEdit());
    // All the typing together is one step, made when the edit ends. The first undo therefore
    // empties the frame and leaves it on the page.
    EXPECT_EQ(f.Undo().GetUndoActionCount(), 2u);
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_TRUE(p->GetText().IsEmpty());
    // Painted with its text.
    ASSERT_TRUE(f.Undo().Redo());
    RecordingDevice aDev;
    f.Draw().Paint(aDev, TxDrawMapping(f.aView.GetViewState(), 2), false);
    bool bText = false;
    // The text is looked for in quotes inside a text entry, so the longer word from before the
    // backspace would not pass for it.
    for (const std::string& s : aDev.GetList()) bText |= s.rfind("Text ", 0) == 0 && s.find("\"Umsat\"") != std::string::npos;
    EXPECT_TRUE(bText);
}

// Undo takes the frame being written into off the page: the edit ends with
// it, and later changes do not reach it.
TEST(TxDrawTool, UndoDuringATextEditEndsTheEdit) {
    Fixture f;
    f.Choose(TXSLOT_DRAW_TEXT);
    Send(f.Pane(), {{'d', 10, 20}, {'u', 150, 60}});
    ASSERT_TRUE(f.Draw().IsTextEdit());
    // Typed but not finished: the text has no undo step yet, so the undo that follows hits the
    // insertion of the frame.
    Key(f.Pane(), KEY_A, 'a');
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(f.Page().GetObjectCount(), 0);
    EXPECT_FALSE(f.Draw().IsTextEdit());
    // A new step drops the redo that held the frame.
    f.Draw().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(0, 0, 500, 500)));
    // With the redo list emptied nothing owns the frame any longer and it is freed. An edit that
    // still pointed to it would now write into released memory on the next key.
    EXPECT_EQ(f.Undo().GetRedoActionCount(), 0u);
    // The key and the click stand for what a user does next. The key must not find the old frame,
    // and the click must not try to complete an edit on it.
    Key(f.Pane(), KEY_A, 'b');
    Send(f.Pane(), {{'d', 400, 300}, {'u', 400, 300}});
    EXPECT_EQ(f.Page().GetObjectCount(), 1);
}

// Every change of the marked objects is one undo step that gives back the
// bytes before, and redo the bytes after.
TEST(TxDrawView, EveryChangeIsOneUndoStep) {
    // A change to apply to the two marked objects. Grouping and then ungrouping is two steps, so
    // the test undoes as many as the change added instead of assuming one.
    struct Case {
        const char* what;
        std::function<void(TxDrawView&)> change;
    } cases[] = {
        {"attributes", [](TxDrawView& v) {
             // Starts from the attributes of the marked objects and alters two of them.
             DrawAttr a = v.GetMarkedAttr();
             a.lineColor = COL_RED;
             a.lineWidth = 50;
             v.SetAttributes(a);
         }},
        {"to the layer behind", [](TxDrawView& v) { v.SetMarkedLayer(TXLAYER_BACK); }},
        {"align left", [](TxDrawView& v) { v.AlignMarked(1, 0); }},
        {"align middle", [](TxDrawView& v) { v.AlignMarked(0, 3); }},
        {"to the top", [](TxDrawView& v) { v.PutMarkedToTop(); }},
        {"to the bottom", [](TxDrawView& v) { v.PutMarkedToBottom(); }},
        {"one down", [](TxDrawView& v) { v.MoveMarkedDown(); }},
        {"group", [](TxDrawView& v) { v.GroupMarked(); }},
        {"group, then ungroup", [](TxDrawView& v) {
             v.GroupMarked();
             v.UngroupMarked();
         }},
        {"move", [](TxDrawView& v) { v.MoveMarked(Size(100, -50)); }},
        {"transform", [](TxDrawView& v) { v.TransformMarked(Rectangle(0, 0, 5000, 3000), 4500); }},
        {"delete", [](TxDrawView& v) { v.DeleteMarked(); }},
    };
    for (const Case& c : cases) {
        Fixture f;
        TxDrawView& v = f.Draw();
        // The rectangle comes first and the line last, with an unmarked ellipse between them. This
        // way moving the marked ones to the top, to the bottom or one down has something to pass
        // and does change the stored order.
        DrawObject* a = f.Page().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(100, 100, 900, 500)));
        f.Page().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_ELLIPSE, Rectangle(300, 800, 1500, 1200)));
        DrawObject* b = f.Page().InsertObject(std::make_unique<DrawObject>(
            DRAWOBJ_LINE, std::vector<Point>{Point(2000, 100), Point(2600, 700)}));
        v.MarkObj(a);
        v.MarkObj(b);
        const std::string before = f.Bytes();
        // The objects went in through the page, so nothing has been counted yet. Taking the number
        // here still keeps the loops below independent of that.
        const size_t nSteps = f.Undo().GetUndoActionCount();
        c.change(v);
        const std::string after = f.Bytes();
        EXPECT_NE(after, before) << c.what;
        EXPECT_GT(f.Undo().GetUndoActionCount(), nSteps) << c.what;
        // The document must also be reported as changed, or closing it could lose the work.
        EXPECT_TRUE(f.aShell.bModified) << c.what;
        while (f.Undo().GetUndoActionCount() > nSteps) ASSERT_TRUE(f.Undo().Undo()) << c.what;
        EXPECT_EQ(f.Bytes(), before) << c.what;
        while (f.Undo().GetRedoActionCount() > 0) ASSERT_TRUE(f.Undo().Redo()) << c.what;
        // The redo loop runs until nothing is left, which must lead to exactly the state after the
        // change, order included.
        EXPECT_EQ(f.Bytes(), after) << c.what;
    }
}

TEST(TxDrawView, LineColourWithNothingMarkedChangesTheDefaultsOnly) {
    Fixture f;
    DrawObject* p = f.Page().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(0, 0, 500, 500)));
    DrawAttr a = f.Draw().GetDefaultAttr();
    a.lineColor = COL_GREEN;
    f.Draw().SetAttributes(a);
    // The object keeps line colour 0, the value it was made with, because it is not marked.
    EXPECT_EQ(p->GetAttr().lineColor, 0);
    EXPECT_EQ(f.Undo().GetUndoActionCount(), 0u);
    f.Choose(TXSLOT_DRAW_RECT);
    Send(f.Pane(), {{'d', 100, 100}, {'u', 200, 150}});
    ASSERT_EQ(f.Page().GetObjectCount(), 2);
    // The next object drawn takes the green line, which shows that the changed defaults were kept
    // by the view.
    EXPECT_EQ(f.Page().GetObject(1)->GetAttr().lineColor, COL_GREEN);
}

// The undo step keeps no view: it works after the window closed.
TEST(TxDrawView, UndoOutlivesTheView) {
    // Built by hand and not with the fixture, because here the document and its undo manager have
    // to live longer than the window and the view.
    DrawDocShell aShell;
    TxDocument& rDoc = *aShell.GetDocument();
    {
        Window aParent(nullptr);
        aParent.SetPosSizePixel(Point(0, 0), Size(400, 300));
        TxTabView aView(&aParent, &rDoc);
        aView.LayoutWindows(Point(0, 0), Size(400, 300));
        // Inserted through the view, which records a step. Inserting through the page would leave
        // nothing to undo.
        aView.GetDrawView()->InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(0, 0, 500, 500)));
    }
    ASSERT_EQ(rDoc.GetDrawLayer()->GetPage(0)->GetObjectCount(), 1);
    // Read after the view is gone, so the requests made by the insertion are not counted. The undo
    // has to ask the document's shell for the repaint.
    const int nPaints = aShell.nPaints;
    ASSERT_TRUE(aShell.GetUndoManager()->Undo());
    EXPECT_EQ(rDoc.GetDrawLayer()->GetPage(0)->GetObjectCount(), 0);
    EXPECT_GT(aShell.nPaints, nPaints);
    ASSERT_TRUE(aShell.GetUndoManager()->Redo());
    EXPECT_EQ(rDoc.GetDrawLayer()->GetPage(0)->GetObjectCount(), 1);
}

// Widths and heights come back from the undo document as stored; the
// objects they moved come back with them, and move again on redo.
TEST(TxDrawView, UndoOfWidthsAndHeightsPutsTheObjectsBack) {
    // Sizes are in twips: against the usual 960 and 240, 2000 widens the column and 700 raises the
    // row. A size of 0 hides them.
    struct Case {
        const char* what;
        bool bColumns;
        uint16_t nMode, nSize;
    } cases[] = {
        {"wider column", true, SIZE_DIRECT, 2000},
        {"hidden column", true, SIZE_DIRECT, 0},
        {"higher row", false, SIZE_DIRECT, 700},
        {"hidden row", false, SIZE_DIRECT, 0},
    };
    for (const Case& c : cases) {
        Fixture f;
        // Works on the view's state and the shell, the same undo manager that the fixture reads.
        TxViewFunc aFunc(f.aView.GetViewState(), f.aShell);
        // Right of column B and below row 2, and one across both.
        f.Page().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(f.ToDraw(150, 40), f.ToDraw(250, 90))));
        // This one crosses the changed column and row and so is stretched, while the rectangle
        // before it lies wholly beyond them and is just shifted.
        f.Page().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_ELLIPSE, Rectangle(f.ToDraw(100, 20), f.ToDraw(200, 60))));
        const std::string before = f.Bytes();
        // The range holds index 1 alone, so it means column B (pixels 64 to 127) or row 2 (pixels
        // 16 to 31), depending on the first argument.
        aFunc.SetWidthOrHeight(c.bColumns, {TxMarkRange{1, 1}}, c.nMode, c.nSize, true, false);
        const std::string after = f.Bytes();
        EXPECT_NE(after, before) << c.what;
        // Twice, because an undo must leave the step able to redo and the redo able to undo. Bytes
        // kept from the wrong moment would show in the second round.
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(f.Undo().Undo()) << c.what;
            EXPECT_EQ(f.Bytes(), before) << c.what << " " << i;
            ASSERT_TRUE(f.Undo().Redo()) << c.what;
            EXPECT_EQ(f.Bytes(), after) << c.what << " " << i;
        }
    }
}

// Inserting and deleting cells moves and stretches the objects over them;
// undo puts each back exactly, redo moves them again.
TEST(TxDrawView, UndoOfInsertedAndDeletedCellsPutsTheObjectsBack) {
    // The area is counted from 0 with its last column and row included. Deleting rows 2 and 3
    // removes pixels 16 to 47, which takes in the rectangle's top at 40. Deleting B and C removes
    // 64 to 191, which takes in its left edge at 150. The shifted block is nine rows, 144 pixels,
    // high and so reaches below both objects.
    struct Case {
        const char* what;
        bool bInsert;
        uint16_t nMode, c1, r1, c2, r2;
    } cases[] = {
        {"rows inserted above", true, INSDEL_ROWS, 0, 1, TX_MAXCOL, 1},
        {"rows deleted under the objects' tops", false, INSDEL_ROWS, 0, 1, TX_MAXCOL, 2},
        {"columns deleted", false, INSDEL_COLS, 1, 0, 2, TX_MAXROW},
        {"cells shifted right", true, INSDEL_CELLS_RIGHT, 0, 0, 1, 8},
    };
    for (const Case& c : cases) {
        Fixture f;
        TxViewFunc aFunc(f.aView.GetViewState(), f.aShell);
        f.Page().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(f.ToDraw(150, 40), f.ToDraw(250, 90))));
        f.Page().InsertObject(std::make_unique<DrawObject>(
            DRAWOBJ_LINE, std::vector<Point>{f.ToDraw(10, 5), f.ToDraw(200, 120)}));
        const std::string before = f.Bytes();
        // Inserting and deleting work on the marked area, so it has to be set before either call.
        aFunc.SetMarkArea(c.c1, c.r1, 0, c.c2, c.r2, 0);
        if (c.bInsert)
            aFunc.InsertCells(c.nMode, true);
        else
            aFunc.DeleteCells(c.nMode, true);
        const std::string after = f.Bytes();
        EXPECT_NE(after, before) << c.what;
        // Objects that were cut or squeezed by the deletion cannot be calculated back from the
        // cells, so the undo has to hold their former geometry. The second round checks that it is
        // still intact after a redo.
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(f.Undo().Undo()) << c.what;
            EXPECT_EQ(f.Bytes(), before) << c.what << " " << i;
            ASSERT_TRUE(f.Undo().Redo()) << c.what;
            EXPECT_EQ(f.Bytes(), after) << c.what << " " << i;
        }
    }
}

TEST(TxDrawView, FollowsTheTableAndHidesADeletedPage) {
    Fixture f;
    DrawObject* p = f.Page().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(0, 0, 500, 500)));
    f.Draw().MarkObj(p);
    // The marks belong to the page of the first table. With the view on the other page they have
    // to go, or a command would change objects that are not shown.
    f.aView.SetTable(1);
    EXPECT_EQ(f.Draw().GetPage(), f.rDoc.GetDrawLayer()->GetPage(1));
    EXPECT_TRUE(f.Draw().GetMarkList().empty());
    f.rDoc.GetDrawLayer()->GetPage(1)->InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(0, 0, 5, 5)));
    f.Draw().MarkAll();
    ASSERT_EQ(f.Draw().GetMarkList().size(), 1u);
    // Deleting the table takes its page and the marked object with it. The mark list must be
    // emptied along with them, otherwise it would point to a destroyed object.
    ASSERT_TRUE(f.rDoc.DeleteTable(1));
    EXPECT_TRUE(f.Draw().GetMarkList().empty());
}

// The first click of the double click puts the cursor on the cell under it;
// the second jumps: from an end cell to the other end, from elsewhere to the
// end farther from the click.
TEST(TxDrawTool, DoubleClickJumpsAlongATraceArrow) {
    // The line falls 96 pixels over 256, so each click is on it: at x = 96 it is at 8 + 64 * 0.375
    // = 32. That point is 64 pixels across from the start and 192 from the end, so the jump goes
    // to E7. From x = 262 the start is farther and it goes to A1.
    struct Case {
        Point click;
        uint16_t toX, toY;
    } cases[] = {
        {Point(40, 11), 4, 6},   // in A1, the start cell
        {Point(280, 101), 0, 0},  // in E7, the end cell
        {Point(96, 32), 4, 6},   // in B3: the end is farther
        {Point(262, 94), 0, 0},  // in E6: the start is farther
    };
    for (const Case& c : cases) {
        Fixture f;
        // From the middle of A1 to the middle of E7.
        f.Page().InsertObject(std::make_unique<DrawObject>(
            DRAWOBJ_LINE, std::vector<Point>{f.ToDraw(32, 8), f.ToDraw(4 * 64 + 32, 6 * 16 + 8)}, TXLAYER_INTERN));
        // The first click is part of the case: it puts the cursor on the clicked cell, and the
        // jump must still win afterwards.
        Send(f.Pane(), {{'d', c.click.x, c.click.y}, {'u', c.click.x, c.click.y}, {'c', c.click.x, c.click.y}});
        EXPECT_EQ(f.aView.GetViewState().GetCurX(), c.toX) << c.click.x;
        EXPECT_EQ(f.aView.GetViewState().GetCurY(), c.toY) << c.click.x;
        // Trace arrows lie on a layer that the view locks, so they react to a double click but are
        // not marked by it.
        EXPECT_TRUE(f.Draw().GetMarkList().empty());
    }
}

// Adds what copying and pasting need. The base class is built first, so aFunc can take the view's
// state and the shell from it.
struct ClipFixture : Fixture {
    TxViewFunc aFunc{aView.GetViewState(), aShell};
    // The hook and the clipboard belong to the process, not to this object. The hook lets the cell
    // functions paste drawing objects and is in place for as long as the fixture lives.
    ClipFixture() { TxSetClipboardDrawHook(&TxGetDrawClipboardHook()); }
    ~ClipFixture() {
        // Runs before the view and the document are destroyed. The data on the clipboard may have
        // been made from that document, so it is dropped here, and the next test finds an empty
        // clipboard and no hook.
        TxSetClipboardDrawHook(nullptr);
        ObClipboard::SetDataObject(nullptr);
    }
    // Forced, so the position is set anew even if the cursor is already there, as with A1 on a
    // table just shown.
    void CursorTo(uint16_t c, uint16_t r) { aView.SetCursorPos(c, r, true); }
};

// ---------------------------------------------------------------------------
// Repeat: the newest step again on the objects marked now, as a step of
// its own that undo takes back.

TEST(TxDrawView, RepeatOfDrawingSteps) {
    // A step done on the first object and the check on the second after the repeat. The move adds
    // (100, 50) to 3000, 1000. The resize repeats as a factor and not as a target: 500 by 500
    // became 1000 by 250, so the second grows to 4000 and shrinks to 1250 from its own top left
    // corner.
    struct Case {
        const char* what;
        std::function<void(TxDrawView&)> step;
        std::function<void(const DrawPage&, const DrawObject&)> check;  // the second object after the repeat
    } cases[] = {
        {"move", [](TxDrawView& v) { v.MoveMarked(Size(100, 50)); },
         [](const DrawPage&, const DrawObject& o) { EXPECT_EQ(o.GetRect(), Rectangle(3100, 1050, 3600, 1550)); }},
        {"attributes",
         [](TxDrawView& v) {
             DrawAttr a = v.GetMarkedAttr();
             a.fillStyle = DRAWFILL_HATCH;
             a.hatch = DrawHatchList()[2].aValue;
             v.SetAttributes(a);
         },
         [](const DrawPage&, const DrawObject& o) {
             EXPECT_EQ(o.GetAttr().fillStyle, DRAWFILL_HATCH);
             EXPECT_EQ(o.GetAttr().hatch, DrawHatchList()[2].aValue);
         }},
        {"resize", [](TxDrawView& v) { v.TransformMarked(Rectangle(1000, 1000, 2000, 1250), 0); },
         [](const DrawPage&, const DrawObject& o) { EXPECT_EQ(o.GetRect(), Rectangle(3000, 1000, 4000, 1250)); }},
        {"turn", [](TxDrawView& v) { v.TransformMarked(v.GetMarkedRect(), 3000); },
         [](const DrawPage&, const DrawObject& o) { EXPECT_EQ(o.GetRotation(), 3000); }},
        {"to the top", [](TxDrawView& v) { v.PutMarkedToTop(); },
         [](const DrawPage& p, const DrawObject& o) { EXPECT_EQ(p.GetObject(2), &o); }},
        {"behind the cells", [](TxDrawView& v) { v.SetMarkedLayer(TXLAYER_BACK); },
         [](const DrawPage&, const DrawObject& o) { EXPECT_EQ(o.GetLayer(), TXLAYER_BACK); }},
        {"one up", [](TxDrawView& v) { v.MoveMarkedUp(); },
         [](const DrawPage& p, const DrawObject& o) { EXPECT_EQ(p.GetObject(1), &o); }},
        {"delete", [](TxDrawView& v) { v.DeleteMarked(); },
         [](const DrawPage& p, const DrawObject&) { EXPECT_EQ(p.GetObjectCount(), 1); }},
    };
    for (const Case& c : cases) {
        ClipFixture f;
        f.aFunc.Activate();
        // Unlocked for all cases, though just the one that puts objects behind the cells has any
        // there.
        f.Draw().SetLayerLocked(TXLAYER_BACK, false);
        DrawObject* a = f.Page().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(1000, 1000, 1500, 1500)));
        DrawObject* b = f.Page().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(3000, 1000, 3500, 1500)));
        // A third object that is not touched. It gives the moves in the order something to pass,
        // and it is the one left over after both others are deleted.
        f.Page().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_ELLIPSE, Rectangle(0, 3000, 500, 3500)));
        f.Draw().MarkObj(a);
        c.step(f.Draw());
        ASSERT_EQ(f.Undo().GetUndoActionCount(), 1u) << c.what;
        // Nothing marked: nothing to repeat on.
        f.Draw().UnmarkAll();
        // Whether a repeat is possible depends on the marks of the moment as well as on the newest
        // step.
        EXPECT_FALSE(f.Undo().CanRepeat()) << c.what;
        f.Draw().MarkObj(b);
        ASSERT_TRUE(f.Undo().CanRepeat()) << c.what;
        // Taken after the first step, so the undo below has to remove the repeat alone and leave
        // the first object changed.
        const std::string aBefore = f.Bytes();
        ASSERT_TRUE(f.Undo().Repeat()) << c.what;
        c.check(f.Page(), *b);
        EXPECT_EQ(f.Undo().GetUndoActionCount(), 2u) << c.what;
        f.Undo().Undo();
        EXPECT_EQ(f.Bytes(), aBefore) << c.what;
    }
}

// A change of one part of the attributes (a fill colour, a hatch) keeps
// every marked object's other parts, and so does its repeat.
TEST(TxDrawView, AttributePartsKeepTheObjectsOthers) {
    ClipFixture f;
    f.aFunc.Activate();
    // Three objects with different line colours and widths 0, 10 and 20. If a change copied the
    // whole attribute set, these would become equal and the checks would show it.
    DrawObject* aObj[3];
    for (int i = 0; i < 3; ++i) {
        aObj[i] = f.Page().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(1000 * i, 0, 1000 * i + 500, 500)));
        DrawAttr a = aObj[i]->GetAttr();
        a.lineColor = uint16_t(COL_BLUE + i);
        a.lineWidth = 10 * i;
        aObj[i]->SetAttr(a);
    }
    f.Draw().MarkObj(aObj[0]);
    f.Draw().MarkObj(aObj[1]);
    DrawAttr aNew;
    aNew.fillColor = COL_YELLOW;
    aNew.lineColor = COL_BLACK;  // not a part of the change
    // The mask names the part that counts. The black line colour in the same set is there to be
    // ignored.
    f.Draw().SetAttributes(aNew, DRAWATTR_FILL_COLOR);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(aObj[i]->GetAttr().fillColor, COL_YELLOW) << i;
        EXPECT_EQ(aObj[i]->GetAttr().lineColor, COL_BLUE + i) << i;
        EXPECT_EQ(aObj[i]->GetAttr().lineWidth, 10 * i) << i;
    }
    f.Draw().UnmarkAll();
    f.Draw().MarkObj(aObj[2]);
    // The step is repeated with its mask, so the third object turns yellow and keeps its own line
    // colour.
    ASSERT_TRUE(f.Undo().Repeat());
    EXPECT_EQ(aObj[2]->GetAttr().fillColor, COL_YELLOW);
    EXPECT_EQ(aObj[2]->GetAttr().lineColor, COL_BLUE + 2);
    // With nothing marked only the part of the defaults changes.
    f.Draw().UnmarkAll();
    // The mask holds for the defaults too: the fill colour for new objects changes and their line
    // colour does not.
    const DrawAttr aWas = f.Draw().GetDefaultAttr();
    f.Draw().SetAttributes(aNew, DRAWATTR_FILL_COLOR);
    EXPECT_EQ(f.Draw().GetDefaultAttr().fillColor, COL_YELLOW);
    EXPECT_EQ(f.Draw().GetDefaultAttr().lineColor, aWas.lineColor);
}

// A move with the mouse repeats as the same offset; inserting is no step
// to repeat.
TEST(TxDrawView, RepeatOfADragAndOfAnInsertion) {
    ClipFixture f;
    f.aFunc.Activate();
    DrawObject* a = f.Page().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(f.ToDraw(20, 20), f.ToDraw(60, 40))));
    DrawObject* b = f.Page().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(f.ToDraw(200, 100), f.ToDraw(240, 120))));
    f.Choose(TXSLOT_DRAW_SELECT);
    // The press both marks the object and starts the drag. From (40, 30) to (70, 62) is an offset
    // of 30 and 32 pixels, reached in two moves that must repeat as one.
    Send(f.Pane(), {{'d', 40, 30}, {'m', 50, 40}, {'m', 70, 62}, {'u', 70, 62}});
    ASSERT_EQ(f.Draw().GetMarkList(), std::vector<DrawObject*>({a}));
    // Compared with the starting corner (20, 20), this gives the offset in drawing units, which
    // the second object must have moved by as well.
    const Rectangle aMoved = a->GetBoundRect();
    f.Draw().UnmarkAll();
    f.Draw().MarkObj(b);
    const Rectangle aWas = b->GetBoundRect();
    ASSERT_TRUE(f.Undo().Repeat());
    EXPECT_EQ(b->GetBoundRect().Left() - aWas.Left(), aMoved.Left() - f.ToDraw(20, 20).x);
    EXPECT_EQ(b->GetBoundRect().Top() - aWas.Top(), aMoved.Top() - f.ToDraw(20, 20).y);
    // A handle dragged: the same fractions on the next object.
    f.Draw().UnmarkAll();
    f.Draw().MarkObj(a);
    const Rectangle aBefore = a->GetRect();
    // The object has moved, so its corner handle is looked up through the mapping and not reckoned
    // from the starting pixels.
    const Point aCorner = TxDrawMapping(f.aView.GetViewState(), 2).ToPixel(aBefore.BottomRight());
    Send(f.Pane(), {{'d', aCorner.x, aCorner.y}, {'m', aCorner.x + 20, aCorner.y + 10}, {'u', aCorner.x + 40, aCorner.y + 20}});
    const Rectangle aAfter = a->GetRect();
    ASSERT_NE(aAfter, aBefore);
    f.Draw().UnmarkAll();
    f.Draw().MarkObj(b);
    const Rectangle aB = b->GetRect();
    ASSERT_TRUE(f.Undo().Repeat());
    EXPECT_EQ(b->GetRect().TopLeft(), aB.TopLeft());
    // The new width is the old one times the ratio of the first object's widths after and before.
    // The product is formed in 64 bits before the division, so that it cannot overflow and as
    // little as possible is lost by rounding.
    EXPECT_EQ(b->GetRect().Right() - aB.Left(),
              int64_t(aB.Right() - aB.Left()) * (aAfter.Right() - aAfter.Left()) / (aBefore.Right() - aBefore.Left()));
    f.Draw().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(0, 0, 100, 100)));
    EXPECT_FALSE(f.Undo().CanRepeat());
}

// ---------------------------------------------------------------------------
// The clipboard


// Another program's data: the given format's bytes.
class ForeignData : public ObDataObject {
public:
    // Offers a single format and leaves the kind of medium open.
    ForeignData(uint32_t nFormat, std::vector<uint8_t> aBytes) : aBytes_(std::move(aBytes)) {
        aTypes_.push_back({nFormat, OB_MEDIUM_ANY});
    }
    const std::vector<ObDataType>& GetTypeList() override { return aTypes_; }
    bool GetData(ObDataMedium& r) override {
        // A request for another format is refused and leaves the medium as it was. The bytes are
        // copied out, so the same data can be fetched more than once.
        if (r.nFormat != aTypes_[0].nFormat) return false;
        r.aBytes = aBytes_;
        return true;
    }

private:
    std::vector<ObDataType> aTypes_;
    std::vector<uint8_t> aBytes_;
};

TEST(TxDrawClipboard, CopyAndPasteAtTheCursorAsOneStep) {
    ClipFixture f;
    DrawObject* pRect = f.Page().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(1000, 2000, 3000, 2500)));
    DrawObject* pLine = f.Page().InsertObject(
        std::make_unique<DrawObject>(DRAWOBJ_LINE, std::vector<Point>{Point(1500, 1000), Point(4000, 1800)}));
    DrawAttr a = pLine->GetAttr();
    a.lineColor = COL_RED;
    pLine->SetAttr(a);
    f.Draw().MarkObj(pLine);
    // Marked in the opposite order to the page. The paste below finds the rectangle before the
    // line, so the copy goes by the order on the page.
    f.Draw().MarkObj(pRect);
    f.Draw().CopyMarked();
    // The objects, a vector picture and a bitmap, in that order.
    ObDataObjectRef xData = ObClipboard::GetDataObject();
    ASSERT_TRUE(xData);
    std::vector<uint32_t> aFormats;
    for (const ObDataType& t : xData->GetTypeList()) aFormats.push_back(t.nFormat);
    EXPECT_EQ(aFormats, std::vector<uint32_t>({OB_FORMAT_DRAWING, OB_FORMAT_GDIMETAFILE, OB_FORMAT_BITMAP}));
    EXPECT_EQ(f.Page().GetObjectCount(), 2);
    // Copying changes nothing on the page and leaves no undo step.
    EXPECT_EQ(f.Undo().GetUndoActionCount(), 0u);

    // Pasted at C3: the rectangle around both starts at the cell's corner.
    f.CursorTo(2, 2);
    const std::string aBefore = f.Bytes();
    f.aFunc.PasteFromClipboard();
    ASSERT_EQ(f.Page().GetObjectCount(), 4);
    const Point aCell = f.aView.GetCursorDrawPos();
    // The rectangle starts at (1000, 2000) and the line at (1500, 1000), so the corner of both
    // together is (1000, 1000). That corner goes to the cell, and both objects shift by the same
    // amount and keep their distance.
    const int32_t dx = aCell.x - 1000, dy = aCell.y - 1000;
    EXPECT_EQ(f.Page().GetObject(2)->GetRect(), Rectangle(1000 + dx, 2000 + dy, 3000 + dx, 2500 + dy));
    EXPECT_EQ(f.Page().GetObject(3)->GetPoint(0), Point(1500 + dx, 1000 + dy));
    EXPECT_EQ(f.Page().GetObject(3)->GetAttr().lineColor, COL_RED);
    // The pasted objects are marked and the originals no longer are, so a move right after pasting
    // takes the new ones.
    EXPECT_EQ(f.Draw().GetMarkList(), std::vector<DrawObject*>({f.Page().GetObject(2), f.Page().GetObject(3)}));
    const std::string aAfter = f.Bytes();
    ASSERT_EQ(f.Undo().GetUndoActionCount(), 1u);
    // Texts are in a single-byte character set where FC is the u with two dots. The escape ends by
    // itself before the g, which is no hexadecimal digit.
    EXPECT_EQ(std::string(f.Undo().GetUndoActionComment().GetStr()), "Zeichenobjekte einf\xFCgen");
    f.Undo().Undo();
    EXPECT_EQ(f.Bytes(), aBefore);
    f.Undo().Redo();
    EXPECT_EQ(f.Bytes(), aAfter);
}

TEST(TxDrawClipboard, CutTakesTheObjectsAndPasteBringsThemBack) {
    ClipFixture f;
    f.Page().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_ELLIPSE, Rectangle(0, 0, 800, 400)));
    DrawObject* p = f.Page().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(2000, 1000, 2600, 1400)));
    f.Draw().MarkObj(p);
    f.Draw().CutMarked();
    EXPECT_EQ(f.Page().GetObjectCount(), 1);
    EXPECT_TRUE(f.Draw().GetMarkList().empty());
    ASSERT_EQ(f.Undo().GetUndoActionCount(), 1u);
    // A cut is named as such in the undo list and not as a deletion, though it takes the object
    // off the page in the same way.
    EXPECT_EQ(std::string(f.Undo().GetUndoActionComment().GetStr()), "Zeichenobjekte ausschneiden");
    // On the second table, at its first cell.
    f.aView.SetTable(1);
    f.CursorTo(0, 0);
    f.aFunc.PasteFromClipboard();
    TxDrawPage& rOther = *f.rDoc.GetDrawLayer()->GetPage(1);
    ASSERT_EQ(rOther.GetObjectCount(), 1);
    // The object was 600 by 400 at (2000, 1000). Pasted alone into A1 its corner goes to the
    // origin and its size stays.
    EXPECT_EQ(rOther.GetObject(0)->GetRect(), Rectangle(0, 0, 600, 400));
    // Undo of the cut puts it back on the first table.
    f.Undo().Undo();
    // The first undo takes back the paste, the second the cut. The cut belongs to table 0 and
    // works although table 1 is shown.
    f.Undo().Undo();
    EXPECT_EQ(rOther.GetObjectCount(), 0);
    EXPECT_EQ(f.Page().GetObjectCount(), 2);
    // Back at position 1, above the ellipse, as before the cut.
    EXPECT_EQ(f.Page().GetObject(1)->GetRect(), Rectangle(2000, 1000, 2600, 1400));
}

// Pictures from other programs become graphic objects; damaged objects are
// refused with a message and change nothing.
TEST(TxDrawClipboard, ForeignPicturesAndDamagedObjects) {
    ClipFixture f;
    VirtualDevice aDev;
    aDev.SetOutputSizePixel(Size(20, 10));
    std::vector<uint8_t> aPng;
    // A real picture, made from an untouched device of 20 by 10 pixels, because the paste has to
    // be able to read it.
    ASSERT_TRUE(aDev.GetPNG(aPng));
    ObClipboard::SetDataObject(std::make_shared<ForeignData>(OB_FORMAT_BITMAP, aPng));
    f.CursorTo(1, 1);
    f.aFunc.PasteFromClipboard();
    ASSERT_EQ(f.Page().GetObjectCount(), 1);
    const DrawObject& g = *f.Page().GetObject(0);
    EXPECT_EQ(g.GetKind(), DRAWOBJ_GRAPHIC);
    // The graphic starts at the corner of the cell with the cursor, as pasted objects do.
    EXPECT_EQ(g.GetRect().TopLeft(), f.aView.GetCursorDrawPos());
    EXPECT_FALSE(g.GetData().empty());

    // Two sets of bytes that are no complete drawing. The checks that follow ask for the same
    // outcome from both: the message and an unchanged page.
    for (std::vector<uint8_t> aBytes : {std::vector<uint8_t>{1, 2, 3}, std::vector<uint8_t>{0x54, 0x58, 0x44, 0x4F, 4, 0, 1, 0, 2}}) {
        ObClipboard::SetDataObject(std::make_shared<ForeignData>(OB_FORMAT_DRAWING, aBytes));
        ScriptedDialogs aDialogs;
        // One information box with this title is expected and answered with OK. That nothing is
        // pending afterwards proves it was shown.
        aDialogs.ExpectBox(BOX_INFO, String("Zwischenablage"), RET_OK);
        f.aFunc.PasteFromClipboard();
        EXPECT_EQ(aDialogs.GetPending(), 0u);
        EXPECT_EQ(f.Page().GetObjectCount(), 1);
    }
    // The one step is the picture pasted at the start. The refused data left none.
    EXPECT_EQ(f.Undo().GetUndoActionCount(), 1u);
    // Objects dropped on the pane land at the point.
    TxDrawClipboardData aDrop({&g}, &f.rDoc);
    // In pixels of the pane. The object lands with its corner exactly there, not at the corner of
    // the cell under the point.
    const Point aAt(200, 100);
    ASSERT_TRUE(f.aFunc.PasteDropData(aDrop, 0, 0, &aAt));
    ASSERT_EQ(f.Page().GetObjectCount(), 2);
    EXPECT_EQ(f.Page().GetObject(1)->GetRect().TopLeft(), f.ToDraw(200, 100));
}

// The picture of a block of cells of a document (a drag's) shows the
// objects over them, in their places.
TEST(TxDrawClipboard, PictureOfCellsShowsTheirObjects) {
    ClipFixture f;
    // Over B2:C3 (columns 64, rows 16 pixels at 100%).
    DrawObject* p = f.Page().InsertObject(std::make_unique<DrawObject>(
        DRAWOBJ_RECT, Rectangle(int32_t(960 * TXDRAW_TWIPS_TO_UNITS), int32_t(240 * TXDRAW_TWIPS_TO_UNITS),
                                int32_t(2880 * TXDRAW_TWIPS_TO_UNITS), int32_t(720 * TXDRAW_TWIPS_TO_UNITS))));
    // The object spans 960 to 2880 twips across and 240 to 720 down, which is two columns and two
    // rows starting at B2.
    DrawAttr a = p->GetAttr();
    a.fillColor = COL_LIGHTRED;
    p->SetAttr(a);
    std::vector<uint8_t> aPng;
    // Table 0, columns 1 to 3 and rows 1 to 3, which is B2:D4: three columns of 64 and three rows
    // of 16 pixels, so 192 by 48.
    ASSERT_TRUE(TxClipboardData::GetBitmap(aPng, f.rDoc, 0, 1, 1, 3, 3));
    Graphic aPicture;
    ASSERT_TRUE(aPicture.ImportBytes(aPng));
    ASSERT_EQ(aPicture.GetSizePixel(), Size(192, 48));
    VirtualDevice aDev;
    aDev.SetOutputSizePixel(Size(192, 48));
    aDev.DrawGraphic(Rectangle(0, 0, 191, 47), aPicture);
    // The picture starts at B2, so the object covers its first 128 by 32 pixels. (64, 16) is in
    // the middle of it, and (150, 40) lies in D4, beyond it.
    EXPECT_EQ(aDev.GetPixel(Point(64, 16)), Color(COL_LIGHTRED));
    EXPECT_EQ(aDev.GetPixel(Point(150, 40)), Color(COL_WHITE));
}

// The bitmap shows the objects as the pane paints them, from the top left
// of their outer rectangle.
TEST(TxDrawClipboard, BitmapOfTheObjects) {
    ClipFixture f;
    // The edges are inclusive: 5079 - 2540 + 1 = 2540 units, one inch or 96 pixels, and 1270 units
    // down, which is 48.
    DrawObject* p = f.Page().InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(2540, 2540, 5079, 3809)));
    DrawAttr a = p->GetAttr();
    a.fillColor = COL_LIGHTRED;
    a.lineColor = COL_BLUE;
    p->SetAttr(a);
    std::vector<uint8_t> aPng;
    ASSERT_TRUE(TxDrawObjectsBitmap({p}, &f.rDoc, aPng));
    Graphic aPicture;
    ASSERT_TRUE(aPicture.ImportBytes(aPng));
    EXPECT_EQ(aPicture.GetSizePixel(), Size(96, 48));
    // The vector picture is made from the same list of objects. Just its opening tag is looked for
    // here.
    const std::string aSvg = TxDrawObjectsSvg({p}, &f.rDoc);
    EXPECT_NE(aSvg.find("<svg"), std::string::npos);
    VirtualDevice aDev;
    aDev.SetOutputSizePixel(Size(96, 48));
    aDev.DrawGraphic(Rectangle(0, 0, 95, 47), aPicture);
    // The outline must already be on the first pixel, so no margin is left around the object. The
    // line width of 0 is still painted one pixel wide.
    EXPECT_EQ(aDev.GetPixel(Point(0, 0)), Color(COL_BLUE));
    EXPECT_EQ(aDev.GetPixel(Point(40, 20)), Color(COL_LIGHTRED));
}

}  // namespace

// The window's view options: each kind of object shown, hidden or framed
// in its place, and the grid lines in their colour.
TEST(TxDrawView, ViewOptionsShowHideOrFrameEachKind) {
    Fixture f;
    TxDrawPage& rPage = f.Page();
    DrawObject* pRect =
        rPage.InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(f.ToDraw(10, 20), f.ToDraw(100, 60))));
    pRect->SetAttr(f.Draw().GetDefaultAttr());
    // A graphic without data, so even when shown it is painted as a frame with a cross. That is
    // three entries, and with the rectangle four.
    rPage.InsertObject(std::make_unique<DrawObject>(DRAWOBJ_GRAPHIC, Rectangle(f.ToDraw(120, 20), f.ToDraw(160, 60))));
    TxViewState& rState = f.aView.GetViewState();
    TxDrawMapping aMap(rState, 2);
    // Sets how the two kinds are shown and returns what is painted. The setting stays in the view
    // state after the call, and the PickObject checks below depend on that: they go by the Painted
    // call just before them.
    auto Painted = [&](uint16_t nDrawings, uint16_t nEmbedded) {
        TxViewOptions a = rState.GetViewOptions();
        a.SetObjectMode(TX_OBJECTS_DRAWINGS, nDrawings);
        a.SetObjectMode(TX_OBJECTS_EMBEDDED, nEmbedded);
        rState.SetViewOptions(a);
        RecordingDevice aDev;
        f.Draw().Paint(aDev, aMap, false);
        return aDev.GetList();
    };
    const std::vector<std::string> aShown = Painted(TX_OBJECTS_SHOW, TX_OBJECTS_SHOW);
    ASSERT_EQ(aShown.size(), 4u);  // the rectangle; the graphic's frame and cross
    EXPECT_EQ(aShown[0], "Rect 10,20 100,60 pen=008080/1 brush=008080");
    EXPECT_EQ(Painted(TX_OBJECTS_HIDE, TX_OBJECTS_HIDE), std::vector<std::string>{});
    // A hidden object is not found under the mouse; a framed one is.
    const Point aInRect = f.ToDraw(50, 40);
    // The rectangle is still on the page at this point, but the last call hid it.
    EXPECT_EQ(f.Draw().PickObject(aInRect, 2), nullptr);
    EXPECT_EQ(Painted(TX_OBJECTS_PLACEHOLDER, TX_OBJECTS_HIDE),
              std::vector<std::string>{"Rect 10,20 100,60 pen=808080/1 brush=none"});
    EXPECT_EQ(f.Draw().PickObject(aInRect, 2), pRect);
    EXPECT_EQ(Painted(TX_OBJECTS_HIDE, TX_OBJECTS_PLACEHOLDER),
              (std::vector<std::string>{"Rect 120,20 160,60 pen=808080/1 brush=none", "Line 120,20 160,60 pen=808080/1",
                                        "Line 160,20 120,60 pen=808080/1"}));
    // The grid in its colour.
    Painted(TX_OBJECTS_HIDE, TX_OBJECTS_HIDE);
    // Paints a few cells with the given grid colour and returns just the lines. The options are
    // read, changed and set again, so the hidden objects stay hidden.
    auto Grid = [&](const Color& rColor) {
        TxViewOptions a = rState.GetViewOptions();
        a.SetGridColor(rColor, String());
        rState.SetViewOptions(a);
        RecordingDevice aDev;
        f.Pane().PaintCells(aDev, Rectangle(0, 0, 130, 50));
        std::vector<std::string> aLines;
        for (const std::string& s : aDev.GetList())
            if (s.rfind("Line ", 0) == 0) aLines.push_back(s);
        return aLines;
    };
    const std::vector<std::string> aGrey = Grid(Color(COL_LIGHTGRAY));
    ASSERT_FALSE(aGrey.empty());
    EXPECT_NE(aGrey[0].find("pen=C0C0C0"), std::string::npos) << aGrey[0];
    const std::vector<std::string> aRed = Grid(Color(COL_RED));
    // The colour must not change how many lines are drawn, and all of them must take it, not just
    // the first.
    ASSERT_EQ(aRed.size(), aGrey.size());
    for (const std::string& s : aRed) EXPECT_NE(s.find("pen=800000"), std::string::npos) << s;
}

/*
 * Checks the drawing object model by building small objects and pages in memory, changing or
 * storing them and comparing the outcome. Rect and Poly build the samples, EveryKind puts one of
 * each kind in a fixed order, and Bytes turns a page into its stored form, so that two states
 * count as equal when their bytes are. The undo tests compare those bytes around a change; the
 * storage tests write to a MemoryStream, seek back and read; the damage tests patch or cut what
 * was written. Indexes in the undo cases depend on the order in EveryKind, and patch offsets on
 * the record layout, so a change to either has to be carried through here.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drawmodel/DrawModel.h"
#include "rtools/ObStream.h"

namespace {

// The stored bytes of a page's objects: what every test compares states by.
std::string Bytes(const DrawPage& page) {
    // The objects go one after another into a single stream in drawing order, so a changed order
    // shows up as well as a changed object.
    MemoryStream s;
    // EXPECT and not ASSERT, because a GoogleTest ASSERT returns without a value and cannot stand
    // in a function that returns a string.
    for (uint16_t i = 0; i < page.GetObjectCount(); ++i) EXPECT_TRUE(page.GetObject(i)->Store(s));
    // The length is passed explicitly because stored records contain zero bytes, at which a plain
    // C string would end.
    return std::string(reinterpret_cast<const char*>(s.GetData()), s.Tell());
}

std::unique_ptr<DrawObject> Rect(uint16_t kind, int32_t l, int32_t t, int32_t r, int32_t b) {
    return std::make_unique<DrawObject>(kind, Rectangle(l, t, r, b));
}

std::unique_ptr<DrawObject> Poly(uint16_t kind, std::vector<Point> pts) {
    return std::make_unique<DrawObject>(kind, std::move(pts));
}

// One object of every kind, with the content of its kind set.
std::vector<std::unique_ptr<DrawObject>> EveryKind() {
    // The order is relied on by index in the undo cases: 0 rectangle, 1 line, 2 ellipse, 3 arc, 4
    // sector, 5 polyline, 6 polygon, 7 freeline, 8 text, 9 graphic, 10 OLE, 11 button, 12 group.
    // New kinds belong at the end, or those indexes have to follow.
    std::vector<std::unique_ptr<DrawObject>> v;
    auto rect = Rect(DRAWOBJ_RECT, 0, 0, 100, 50);
    // The style picks the hatch, yet gradient, bitmap and dash get values of their own too, so
    // that a field lost or swapped in storage changes the bytes.
    DrawAttr fills;
    fills.fillStyle = DRAWFILL_HATCH;
    fills.lineStyle = 2;
    fills.gradient = {3, 4, 14, 450, 20, 30, 70};
    // The hatch angle counts in tenths of a degree, 1350 being 135 degrees, while object angles
    // count in hundredths. A full turn is therefore 3600 here and 36000 for a rotation.
    fills.hatch = {2, 1, 250, 1350};
    fills.bitmap = {{1, 2, 3, 4, 5, 6, 7, 8}, 9, 10};
    fills.dash = {2, 0, 1, 400, 120};
    rect->SetAttr(fills);
    v.push_back(std::move(rect));
    v.push_back(Poly(DRAWOBJ_LINE, {Point(0, 0), Point(100, 100)}));
    v.push_back(Rect(DRAWOBJ_ELLIPSE, 10, 10, 210, 110));
    auto arc = Rect(DRAWOBJ_ARC, 0, 0, 200, 200);
    // Angles are in hundredths of a degree: from 0 to 9000 is a quarter of the circle.
    arc->SetAngles(0, 9000);
    v.push_back(std::move(arc));
    auto sector = Rect(DRAWOBJ_SECTOR, 0, 0, 200, 200);
    sector->SetAngles(4500, 27000);
    v.push_back(std::move(sector));
    v.push_back(Poly(DRAWOBJ_POLYLINE, {Point(0, 0), Point(50, 80), Point(90, 10)}));
    v.push_back(Poly(DRAWOBJ_POLYGON, {Point(0, 0), Point(50, 80), Point(90, 10)}));
    v.push_back(Poly(DRAWOBJ_FREELINE, {Point(1, 1), Point(2, 5), Point(9, 7), Point(12, 3)}));
    auto text = Rect(DRAWOBJ_TEXT, 5, 5, 300, 80);
    // The byte 0xE4 takes a character outside ASCII through storage. The escape ends before the n,
    // which is no hexadecimal digit.
    text->SetText(String("Umsatz \xe4nderte sich"));
    DrawAttr a;
    a.weight = 8;
    a.fontHeight = 421;
    text->SetAttr(a);
    v.push_back(std::move(text));
    auto graphic = Rect(DRAWOBJ_GRAPHIC, 0, 0, 40, 40);
    graphic->SetName(String("Bild 1"));
    // The zero inside the data and the 0xFF would expose code that handled the content as text
    // instead of by its length.
    graphic->SetData({0x89, 'P', 'N', 'G', 0, 0xFF});
    v.push_back(std::move(graphic));
    auto ole = Rect(DRAWOBJ_OLE, -5, -6, 70, 80);
    ole->SetPersistName(String("Objekt 1"));
    ole->SetData({1, 2, 3});
    v.push_back(std::move(ole));
    // A control's kind number is read together with its inventor, so the inventor has to be given
    // along with DRAWCTL_BUTTON.
    auto button = std::make_unique<DrawObject>(DRAWCTL_BUTTON, Rectangle(0, 0, 90, 30), 0, DRAW_INVENTOR_CONTROL);
    button->SetLabel(String("Rechnen"));
    button->SetMacro(String("Standard.Modul1.Rechnen"));
    v.push_back(std::move(button));
    // The group takes its members over by unique_ptr; the vector is of no further use after the
    // move.
    std::vector<std::unique_ptr<DrawObject>> members;
    members.push_back(Rect(DRAWOBJ_RECT, 0, 0, 10, 10));
    members.push_back(Poly(DRAWOBJ_LINE, {Point(20, 20), Point(30, 40)}));
    v.push_back(std::make_unique<DrawObject>(std::move(members)));
    return v;
}

// Each case makes an object, changes it and checks its bounds and two points. Positive angles turn
// counterclockwise on a y axis that points down: the line end (100, 0) turned by 9000 about (0, 0)
// lands on (0, -100). The 100 by 50 rectangle turned about its centre (50, 25) swaps its half
// sizes 50 and 25, which gives 25 to 75 across and -25 to 75 down. Resize takes a fraction per
// axis: 2/1 and 1/2 bring (100, 100) to (200, 50).
TEST(DrawObject, Geometry) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<DrawObject>()> make;
        Rectangle bound;       // after the change below
        std::function<void(DrawObject&)> change;
        Point hit, miss;       // tolerance 2
    } cases[] = {
        {"rectangle moved", [] { return Rect(DRAWOBJ_RECT, 0, 0, 100, 50); }, Rectangle(10, 20, 110, 70),
         [](DrawObject& o) { o.Move(10, 20); }, Point(50, 40), Point(200, 40)},
        {"rectangle turned 90 degrees about its centre", [] { return Rect(DRAWOBJ_RECT, 0, 0, 100, 50); },
         Rectangle(25, -25, 75, 75), [](DrawObject& o) { o.Rotate(Point(50, 25), 9000); }, Point(50, 70),
         Point(95, 25)},
        {"line scaled about its start", [] { return Poly(DRAWOBJ_LINE, {Point(0, 0), Point(100, 100)}); },
         Rectangle(0, 0, 200, 50), [](DrawObject& o) { o.Resize(Point(0, 0), 2, 1, 1, 2); }, Point(100, 25),
         Point(100, 40)},
        {"line turned 90 degrees", [] { return Poly(DRAWOBJ_LINE, {Point(0, 0), Point(100, 0)}); },
         Rectangle(0, -100, 0, 0), [](DrawObject& o) { o.Rotate(Point(0, 0), 9000); }, Point(1, -50),
         Point(50, 0)},
        {"unfilled ellipse hit on its curve only",
         [] {
             auto e = Rect(DRAWOBJ_ELLIPSE, 0, 0, 200, 100);
             DrawAttr a;
             // Without a fill the centre (100, 50) has to miss, while (200, 50), the right end of
             // the curve, hits.
             a.fillStyle = 0;
             e->SetAttr(a);
             return e;
         },
         Rectangle(0, 0, 200, 100), [](DrawObject&) {}, Point(200, 50), Point(100, 50)},
        {"quarter arc", [] {
             auto a = Rect(DRAWOBJ_ARC, 0, 0, 200, 200);
             // On the circle about (100, 100) with radius 100, 45 degrees is at 100 + 71 and 100 -
             // 71, so (171, 29) hits. The point (29, 171) lies opposite, outside the quarter. The
             // bounds stay those of the full circle.
             a->SetAngles(0, 9000);
             return a;
         },
         Rectangle(0, 0, 200, 200), [](DrawObject&) {}, Point(171, 29), Point(29, 171)},
        {"open polyline not hit inside", [] { return Poly(DRAWOBJ_POLYLINE, {Point(0, 0), Point(100, 0), Point(100, 100)}); },
         Rectangle(0, 0, 100, 100), [](DrawObject&) {}, Point(100, 50), Point(20, 60)},
        {"closed polyline hit inside", [] {
             auto p = Poly(DRAWOBJ_POLYLINE, {Point(0, 0), Point(100, 0), Point(100, 100)});
             // Closing adds the edge from (100, 100) back to (0, 0). The point (80, 20) is then
             // inside the triangle, and (20, 60) lies beyond the new edge.
             EXPECT_TRUE(p->Close());
             return p;
         },
         Rectangle(0, 0, 100, 100), [](DrawObject&) {}, Point(80, 20), Point(20, 60)},
        {"group moves its members", [] {
             // The bounds span both members, but a hit needs a member: after the move by 5 the
             // second one covers 95 to 105 and takes (100, 100), while (50, 50) falls in the gap
             // between them.
             std::vector<std::unique_ptr<DrawObject>> m;
             m.push_back(Rect(DRAWOBJ_RECT, 0, 0, 10, 10));
             m.push_back(Rect(DRAWOBJ_RECT, 90, 90, 100, 100));
             return std::make_unique<DrawObject>(std::move(m));
         },
         Rectangle(5, 5, 105, 105), [](DrawObject& o) { o.Move(5, 5); }, Point(100, 100), Point(50, 50)},
        {"rectangle given a new rectangle", [] { return Rect(DRAWOBJ_RECT, 0, 0, 100, 50); },
         Rectangle(10, 10, 40, 30), [](DrawObject& o) { o.SetRect(Rectangle(40, 30, 10, 10)); }, Point(20, 20),
         Point(50, 20)},
        {"polygon scaled into a rectangle", [] { return Poly(DRAWOBJ_POLYGON, {Point(0, 0), Point(100, 0), Point(0, 100)}); },
         Rectangle(10, 10, 60, 210), [](DrawObject& o) { o.SetRect(Rectangle(10, 10, 60, 210)); }, Point(15, 100),
         Point(55, 200)},
    };
    for (const Case& c : cases) {
        std::unique_ptr<DrawObject> o = c.make();
        c.change(*o);
        EXPECT_EQ(o->GetBoundRect(), c.bound) << c.what;
        EXPECT_TRUE(o->HitTest(c.hit, 2)) << c.what;
        EXPECT_FALSE(o->HitTest(c.miss, 2)) << c.what;
    }
}

// A stored object may span the whole 32-bit range (a file's or the fuzzer's
// numbers): giving it a new rectangle or moving it never overflows.
TEST(DrawObject, ObjectsOverTheWholeRangeTakeANewRectangle) {
    // The width from INT32_MIN to INT32_MAX is 2^32 - 1, more than an int32_t holds, so scaling
    // has to calculate in a wider type.
    auto p = Poly(DRAWOBJ_POLYGON, {Point(INT32_MIN, INT32_MIN), Point(INT32_MAX, 0), Point(0, INT32_MAX)});
    p->SetRect(Rectangle(10, 20, 110, 220));
    EXPECT_LE(p->GetBoundRect().Left(), p->GetBoundRect().Right());
    auto r = Rect(DRAWOBJ_RECT, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    r->Resize(Point(0, 0), 1, 2, 1, 2);
    // Moving to the largest coordinate leaves no room for the object's width beyond it. An edge
    // that wrapped round would come out negative, which the check on the left edge catches.
    r->MoveTo(Point(INT32_MAX, INT32_MAX));
    EXPECT_GE(r->GetRect().Left(), 0);
}

TEST(DrawObject, HandlesAndRotation) {
    auto r = Rect(DRAWOBJ_RECT, 0, 0, 100, 50);
    std::vector<Point> h = r->GetHandles();
    // ASSERT, because the lines below index into the handles and must not run on a shorter list.
    ASSERT_EQ(h.size(), 8u);
    EXPECT_EQ(h[DRAWHDL_TOPLEFT], Point(0, 0));
    EXPECT_EQ(h[DRAWHDL_BOTTOM], Point(50, 50));
    EXPECT_EQ(h[DRAWHDL_BOTTOMRIGHT], Point(100, 50));
    // A half turn about the centre swaps the corners' places; four quarter
    // turns end where they began.
    r->Rotate(Point(50, 25), 18000);
    // Handles keep their role when the object turns: the top left handle moves to where the bottom
    // right corner was.
    EXPECT_EQ(r->GetHandles()[DRAWHDL_TOPLEFT], Point(100, 50));
    // The angle is now 18000 + 2 * 9000 = 36000 and has to be kept as 0, since loading refuses a
    // rotation of 36000.
    for (int i = 0; i < 2; ++i) r->Rotate(Point(50, 25), 9000);
    EXPECT_EQ(r->GetRotation(), 0);
    EXPECT_EQ(r->GetBoundRect(), Rectangle(0, 0, 100, 50));
    auto line = Poly(DRAWOBJ_LINE, {Point(3, 4), Point(7, 8)});
    EXPECT_EQ(line->GetHandles(), std::vector<Point>({Point(3, 4), Point(7, 8)}));
    // The outer rectangle holds half the line width.
    DrawAttr a;
    // Half of 10 is 5 on each side: the points (3, 4) and (7, 8) give -2, -1 and 12, 13.
    a.lineWidth = 10;
    line->SetAttr(a);
    EXPECT_EQ(line->GetOuterRect(), Rectangle(-2, -1, 12, 13));
}

TEST(DrawObjectIterator, Modes) {
    DrawPage page;
    page.InsertObject(Rect(DRAWOBJ_RECT, 0, 0, 1, 1));
    std::vector<std::unique_ptr<DrawObject>> m;
    m.push_back(Rect(DRAWOBJ_ELLIPSE, 0, 0, 1, 1));
    m.push_back(Rect(DRAWOBJ_TEXT, 0, 0, 1, 1));
    page.InsertObject(std::make_unique<DrawObject>(std::move(m)));
    page.InsertObject(Rect(DRAWOBJ_GRAPHIC, 0, 0, 1, 1));
    // The page holds a rectangle, a group of two and a graphic. The page and reverse modes give
    // the group as one object; the flat mode gives the group first and its members straight after
    // it.
    struct Case {
        uint16_t mode;
        std::vector<uint16_t> kinds;
    } cases[] = {
        {DRAWITER_PAGE, {DRAWOBJ_RECT, DRAWOBJ_GROUP, DRAWOBJ_GRAPHIC}},
        {DRAWITER_REVERSE, {DRAWOBJ_GRAPHIC, DRAWOBJ_GROUP, DRAWOBJ_RECT}},
        {DRAWITER_FLAT, {DRAWOBJ_RECT, DRAWOBJ_GROUP, DRAWOBJ_ELLIPSE, DRAWOBJ_TEXT, DRAWOBJ_GRAPHIC}},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> seen;
        DrawObjectIterator it(&page, c.mode);
        while (DrawObject* o = it.Next()) seen.push_back(o->GetKind());
        EXPECT_EQ(seen, c.kinds) << c.mode;
    }
    // An iterator without a page is allowed and has nothing to give.
    EXPECT_FALSE(DrawObjectIterator(nullptr, DRAWITER_PAGE).IsMore());
}

// Every change is made with its undo action; undo gives the bytes before,
// redo the bytes after, twice over.
TEST(DrawUndo, UndoAndRedoEveryChange) {
    struct Case {
        const char* what;
        std::function<void(DrawPage&, DrawUndoGroup&)> change;
    } cases[] = {
        {"geometry",
         [](DrawPage& p, DrawUndoGroup& u) {
             for (uint16_t i = 0; i < p.GetObjectCount(); ++i) {
                 DrawObject* o = p.GetObject(i);
                 // This action gets no old values, just the object, so it has to be made while the
                 // object still has its old geometry.
                 u.AddAction(std::make_unique<DrawUndoGeometry>(o));
                 o->Rotate(Point(0, 0), 4500);
                 // A turn by 45 degrees and factors such as 1/3 round to whole coordinates, so
                 // calculating backwards need not give the old bytes again.
                 o->Resize(Point(0, 0), 3, 2, 1, 3);
             }
         }},
        {"move",
         [](DrawPage& p, DrawUndoGroup& u) {
             DrawObject* o = p.GetObject(2);
             // The distance is enough to reverse a move, as whole numbers add and subtract
             // exactly: the ellipse's left edge goes from 10 to 3 and back.
             u.AddAction(std::make_unique<DrawUndoMove>(o, Size(-7, 300)));
             o->Move(-7, 300);
         }},
        {"attributes and text",
         [](DrawPage& p, DrawUndoGroup& u) {
             // Text, button and group, by their places in EveryKind.
             for (uint16_t i : {uint16_t(8), uint16_t(11), uint16_t(12)}) {
                 DrawObject* o = p.GetObject(i);
                 // Made before the changes below; one action has to bring back the text and the
                 // macro as well as the attributes.
                 u.AddAction(std::make_unique<DrawUndoAttr>(o));
                 DrawAttr a = o->GetAttr();
                 a.lineColor = 7;
                 a.underline = 2;
                 o->SetAttr(a);
                 o->SetText(String("neu"));
                 o->SetMacro(String());
             }
         }},
        {"layer",
         [](DrawPage& p, DrawUndoGroup& u) {
             // The old layer is read while the action is made, so this has to come before
             // SetLayer.
             u.AddAction(std::make_unique<DrawUndoLayer>(p.GetObject(12), p.GetObject(12)->GetLayer()));
             p.GetObject(12)->SetLayer(1);
         }},
        {"insert",
         [](DrawPage& p, DrawUndoGroup& u) {
             // The page owns the new object and returns a plain pointer to it, which the action
             // then refers to.
             DrawObject* o = p.InsertObject(Rect(DRAWOBJ_ELLIPSE, 1, 2, 3, 4), 3);
             u.AddAction(std::make_unique<DrawUndoInsert>(&p, o));
         }},
        {"delete",
         [](DrawPage& p, DrawUndoGroup& u) {
             // The higher index goes first. Were 0 taken off first, the objects would move down
             // and 5 would mean the polygon instead of the polyline. Undo has to run the other way
             // round, 0 before 5, to restore the order.
             for (uint16_t i : {uint16_t(5), uint16_t(0)}) {
                 auto a = std::make_unique<DrawUndoInsert>(&p, p.GetObject(i), true);
                 // TakeOff carries out the deletion itself. It has to precede the next line, after
                 // which the pointer is empty.
                 a->TakeOff();
                 u.AddAction(std::move(a));
             }
         }},
        {"drawing order",
         [](DrawPage& p, DrawUndoGroup& u) {
             p.MoveObject(1, 9);
             u.AddAction(std::make_unique<DrawUndoOrder>(&p, 1, 9));
         }},
        {"group", [](DrawPage& p, DrawUndoGroup& u) { ASSERT_NE(DrawGroupObjects(p, {1, 4, 6}, &u), nullptr); }},
        {"ungroup", [](DrawPage& p, DrawUndoGroup& u) { ASSERT_TRUE(DrawUngroupObject(p, 12, &u)); }},
    };
    for (const Case& c : cases) {
        DrawPage page;
        for (auto& o : EveryKind()) page.InsertObject(std::move(o));
        const std::string before = Bytes(page);
        DrawUndoGroup undo;
        // A failed ASSERT inside a case leaves just that lambda; the comparisons below still run.
        c.change(page, undo);
        const std::string after = Bytes(page);
        // A change that did nothing would pass the undo and redo checks without proving anything.
        EXPECT_NE(after, before) << c.what;
        // The second round shows that the actions can still be used after one undo and redo, for
        // instance when an inserted object has left the page and come back.
        for (int round = 0; round < 2; ++round) {
            undo.Undo();
            EXPECT_EQ(Bytes(page), before) << c.what << " undo " << round;
            undo.Redo();
            EXPECT_EQ(Bytes(page), after) << c.what << " redo " << round;
        }
    }
}

TEST(DrawUndo, GroupingKeepsTheDrawingOrder) {
    DrawPage page;
    for (uint16_t k : {DRAWOBJ_RECT, DRAWOBJ_ELLIPSE, DRAWOBJ_TEXT, DRAWOBJ_GRAPHIC, DRAWOBJ_OLE})
        page.InsertObject(Rect(k, 0, 0, 1, 1));
    auto kinds = [&page] {
        std::vector<uint16_t> v;
        for (uint16_t i = 0; i < page.GetObjectCount(); ++i) v.push_back(page.GetObject(i)->GetKind());
        return v;
    };
    // The group stands where its topmost member stood.
    DrawObject* g = DrawGroupObjects(page, {0, 2}, nullptr);
    ASSERT_NE(g, nullptr);
    // The text was topmost at index 2. With the rectangle below it gone, the group stands at 1.
    EXPECT_EQ(kinds(), std::vector<uint16_t>({DRAWOBJ_ELLIPSE, DRAWOBJ_GROUP, DRAWOBJ_GRAPHIC, DRAWOBJ_OLE}));
    // A single object makes no group, and the page stays as it is.
    EXPECT_EQ(DrawGroupObjects(page, {1}, nullptr), nullptr);
    EXPECT_FALSE(DrawUngroupObject(page, 0, nullptr));
    EXPECT_TRUE(DrawUngroupObject(page, 1, nullptr));
    // Ungrouping puts the members, in their order, where the group stood. It does not bring back
    // the first order: the rectangle now lies above the ellipse.
    EXPECT_EQ(kinds(), std::vector<uint16_t>({DRAWOBJ_ELLIPSE, DRAWOBJ_RECT, DRAWOBJ_TEXT, DRAWOBJ_GRAPHIC, DRAWOBJ_OLE}));
}

TEST(DrawModel, StoredFormRoundTripOfEveryKind) {
    for (auto& made : EveryKind()) {
        // The turn by 30 degrees puts changed geometry into the record; point objects keep their
        // points as made.
        made->Rotate(Point(3, 3), made->IsPolyObject() ? 0 : 3000);
        // Read now, because the object is moved into the page below.
        const uint16_t kind = made->GetKind();
        DrawModel model;
        model.NewLayer(String("vorne"), 0);
        // The page goes to position 1 and leaves 0 empty, so that the record also has to carry a
        // missing page.
        model.InsertPage(model.AllocPage(), 1, 256);
        model.GetPageAt(1)->SetName(String("Tabelle2"));
        model.GetPageAt(1)->InsertObject(std::move(made));
        MemoryStream s;
        ASSERT_TRUE(model.WriteDrawModel(s));
        const uint32_t size = s.Tell();
        s.Seek(0);
        DrawModel back;
        ASSERT_TRUE(back.ReadDrawModel(s, 256)) << kind;
        // The reader has to stop exactly at the record's end, or anything stored behind it would
        // be read from the wrong place.
        EXPECT_EQ(s.Tell(), size) << kind;
        ASSERT_EQ(back.GetPageCount(), 2) << kind;
        EXPECT_EQ(back.GetPageAt(0), nullptr);
        EXPECT_STREQ(back.GetPageAt(1)->GetName().GetStr(), "Tabelle2");
        EXPECT_EQ(Bytes(*back.GetPageAt(1)), Bytes(*model.GetPageAt(1))) << kind;
        EXPECT_EQ(back.GetLayerCount(), 1);
        // Every shortened record fails and leaves the model as it was.
        for (uint32_t cut = 0; cut < size; cut += 5) {
            MemoryStream part(s.GetData(), cut);
            DrawModel d;
            // The page put in beforehand makes a half finished read visible: the record holds two
            // pages, so the count of 1 would change.
            d.InsertPage(d.AllocPage(), 0, 256);
            EXPECT_FALSE(d.ReadDrawModel(part, 256)) << kind << " " << cut;
            EXPECT_EQ(d.GetPageCount(), 1) << kind << " " << cut;
        }
    }
}

// Objects on their own (the clipboard's form): every kind back in its
// order; bytes that are not such a list are refused whole.
TEST(DrawModel, ObjectListRoundTripAndDamage) {
    std::vector<std::unique_ptr<DrawObject>> made = EveryKind();
    std::vector<const DrawObject*> list;
    // These pointers do not own the objects, so made has to outlive list.
    for (auto& p : made) list.push_back(p.get());
    MemoryStream s;
    ASSERT_TRUE(DrawWriteObjects(s, list));
    const uint32_t size = s.Tell();
    s.Seek(0);
    std::vector<std::unique_ptr<DrawObject>> back;
    ASSERT_TRUE(DrawReadObjects(s, back));
    ASSERT_EQ(back.size(), made.size());
    for (size_t i = 0; i < back.size(); ++i) {
        MemoryStream a, b;
        made[i]->Store(a);
        back[i]->Store(b);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.GetData()), a.Tell()),
                  std::string(reinterpret_cast<const char*>(b.GetData()), b.Tell()))
            << i;
    }
    // An empty list is refused on writing too, matching the reader, which refuses a count of 0.
    EXPECT_FALSE(DrawWriteObjects(s, {}));
    // The offsets follow the list's header: the magic number in bytes 0 to 3, the version in 4 and
    // 5, the object count in 6 and 7, then the objects.
    struct Case {
        const char* what;
        std::function<void(MemoryStream&)> spoil;
    } cases[] = {
        {"another magic", [](MemoryStream& m) { m.Seek(0); m << uint32_t(0x42435854); }},
        {"a version to come", [](MemoryStream& m) { m.Seek(4); m << uint16_t(99); }},
        {"no objects", [](MemoryStream& m) { m.Seek(6); m << uint16_t(0); }},
        {"more objects than there are", [](MemoryStream& m) { m.Seek(6); m << uint16_t(200); }},
    };
    for (const Case& c : cases) {
        MemoryStream m;
        ASSERT_TRUE(DrawWriteObjects(m, list));
        c.spoil(m);
        // The length comes from the first write, because spoiling moves the stream position: after
        // a new magic number Tell would give 4.
        MemoryStream in(m.GetData(), size);
        std::vector<std::unique_ptr<DrawObject>> none;
        EXPECT_FALSE(DrawReadObjects(in, none)) << c.what;
        // With a count of 200 the 13 real objects come first and the failure follows; even those
        // must not be handed out.
        EXPECT_TRUE(none.empty()) << c.what;
    }
    for (uint32_t cut = 0; cut < size; cut += 7) {
        MemoryStream part(s.GetData(), cut);
        std::vector<std::unique_ptr<DrawObject>> none;
        EXPECT_FALSE(DrawReadObjects(part, none)) << cut;
    }
}

// The records written before objects had kinds of their own content: the
// model's version 1 (no attributes) and 2 (line attributes), with a page of
// a rectangle on layer 1 and the old polygon kind 4.
TEST(DrawModel, ReadsTheOlderRecords) {
    for (uint16_t version : {uint16_t(1), uint16_t(2)}) {
        MemoryStream s;
        // The casts set how many bytes each field takes in the stream, so they are part of the
        // record's layout.
        s << version << uint16_t(1) << String("vorne") << uint8_t(0) << uint16_t(1) << uint8_t(1) << String("T")
          << uint16_t(2);
        auto object = [&](uint16_t kind, uint8_t layer, std::vector<Point> pts) {
            s << kind << layer << int32_t(1) << int32_t(2) << int32_t(3) << int32_t(4) << uint16_t(pts.size());
            for (const Point& p : pts) s << p.x << p.y;
            s << String("Objekt");
            // Version 2 adds the line attributes behind the name. The checks below look for its
            // width 35 and start shape 1; version 1 has neither and has to give width 0 and no
            // shape.
            if (version == 2)
                s << int32_t(35) << uint16_t(4) << uint16_t(0) << uint16_t(1) << int32_t(100) << uint8_t(1)
                  << uint16_t(DRAW_NOSHAPE) << int32_t(0) << uint8_t(0);
        };
        object(2, 1, {});
        object(4, 0, {Point(1, 1), Point(5, 9), Point(-3, 2)});
        const uint32_t size = s.Tell();
        s.Seek(0);
        DrawModel model;
        ASSERT_TRUE(model.ReadDrawModel(s, 256)) << version;
        EXPECT_EQ(s.Tell(), size);
        const DrawPage* page = model.GetPageAt(0);
        ASSERT_EQ(page->GetObjectCount(), 2);
        const DrawObject* r = page->GetObject(0);
        EXPECT_EQ(r->GetKind(), DRAWOBJ_RECT);
        EXPECT_EQ(r->GetLayer(), 1);
        EXPECT_EQ(r->GetRect(), Rectangle(1, 2, 3, 4));
        EXPECT_STREQ(r->GetPersistName().GetStr(), "Objekt");
        EXPECT_EQ(r->GetAttr().lineWidth, version == 2 ? 35 : 0);
        EXPECT_EQ(r->GetAttr().startShape, version == 2 ? 1 : DRAW_NOSHAPE);
        const DrawObject* p = page->GetObject(1);
        // The old kind 4 has to be translated on reading, not taken over as a number.
        EXPECT_EQ(p->GetKind(), DRAWOBJ_POLYLINE);
        ASSERT_EQ(p->GetPointCount(), 3);
        EXPECT_EQ(p->GetPoint(2), Point(-3, 2));
    }
}

// Each case spoils one field of a valid rectangle record. Fields near the front are found from the
// start, those of the fills and the dash from the end, where Store leaves the position. The
// content's length takes 4 bytes before the last 56, hence 60 back.
TEST(DrawModel, RefusesDamagedRecords) {
    struct Case {
        const char* what;
        std::function<void(DrawObject&, MemoryStream&)> spoil;
    } cases[] = {
        {"unknown inventor", [](DrawObject&, MemoryStream& s) { s.Seek(45); s << uint32_t(0x12345678); }},
        {"rotation past a full turn", [](DrawObject&, MemoryStream& s) { s.Seek(49); s << int32_t(36000); }},
        // The fills and the dash (56 bytes) follow the content's length.
        {"content of more than 64 MB", [](DrawObject&, MemoryStream& s) { s.Seek(s.Tell() - 60); s << uint32_t(1u << 30); }},
        {"fill style 5", [](DrawObject&, MemoryStream& s) { s.Seek(29); s << uint16_t(5); }},
        {"gradient style 6", [](DrawObject&, MemoryStream& s) { s.Seek(s.Tell() - 56); s << uint16_t(6); }},
        {"gradient border past 100 percent", [](DrawObject&, MemoryStream& s) { s.Seek(s.Tell() - 46); s << uint16_t(101); }},
        {"hatch distance 0", [](DrawObject&, MemoryStream& s) { s.Seek(s.Tell() - 36); s << int32_t(0); }},
        {"hatch angle a full turn", [](DrawObject&, MemoryStream& s) { s.Seek(s.Tell() - 32); s << int32_t(3600); }},
        {"101 dots", [](DrawObject&, MemoryStream& s) { s.Seek(s.Tell() - 16); s << uint16_t(101); }},
        {"negative distance", [](DrawObject&, MemoryStream& s) { s.Seek(s.Tell() - 4); s << int32_t(-1); }},
    };
    for (const Case& c : cases) {
        auto o = Rect(DRAWOBJ_RECT, 0, 0, 1, 1);
        MemoryStream s;
        ASSERT_TRUE(o->Store(s));
        // Taken before spoiling, which leaves the position right behind the patched field.
        const uint32_t size = s.Tell();
        c.spoil(*o, s);
        MemoryStream in(s.GetData(), size);
        EXPECT_EQ(DrawObject::Load(in, 5), nullptr) << c.what;
        // The stream itself has to carry the error, so that code reading on from it notices the
        // damage as well.
        EXPECT_EQ(in.GetError(), ERRCODE_IO_WRONGFORMAT) << c.what;
    }
    // Control identifier 3 is no control kind.
    DrawObject control(3, Rectangle(0, 0, 1, 1), 0, DRAW_INVENTOR_CONTROL);
    MemoryStream s;
    // Making and storing such a control succeeds; the kind is checked on loading.
    ASSERT_TRUE(control.Store(s));
    s.Seek(0);
    EXPECT_EQ(DrawObject::Load(s, 3), nullptr);
    // Groups nested past 32 levels.
    std::unique_ptr<DrawObject> deep = Rect(DRAWOBJ_RECT, 0, 0, 1, 1);
    // Forty groups around one rectangle are eight more than loading accepts, while Store below
    // still writes them.
    for (int i = 0; i < 40; ++i) {
        std::vector<std::unique_ptr<DrawObject>> m;
        m.push_back(std::move(deep));
        deep = std::make_unique<DrawObject>(std::move(m));
    }
    MemoryStream d;
    ASSERT_TRUE(deep->Store(d));
    d.Seek(0);
    EXPECT_EQ(DrawObject::Load(d, 3), nullptr);
    // The records before groups existed hold none: kind 1 there is damage.
    MemoryStream g;
    // Apart from the kind this is a complete version 1 record: layer, four edges, no points and an
    // empty name. The refusal can thus come from the group kind alone.
    g << uint16_t(DRAWOBJ_GROUP) << uint8_t(0) << int32_t(0) << int32_t(0) << int32_t(1) << int32_t(1) << uint16_t(0)
      << String();
    g.Seek(0);
    EXPECT_EQ(DrawObject::Load(g, 1), nullptr);
        // A version the reader does not know.
    MemoryStream v;
    // The two zero counts would otherwise describe an empty model, so the version number is what
    // has to be refused.
    v << uint16_t(6) << uint16_t(0) << uint16_t(0);
    v.Seek(0);
    DrawModel m;
    EXPECT_FALSE(m.ReadDrawModel(v, 256));
}

}  // namespace

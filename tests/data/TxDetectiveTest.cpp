#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxDocument.h"
#include "core/TxDrawLayer.h"
#include "data/TxDetective.h"
#include "rtools/ObStream.h"

namespace {

// Standard geometry: columns 1138 twips wide, rows 256 twips high; drawing
// units are twips x 1.7572990175729903, truncated.
// Anchor of A1: (1138 / 4, 256 / 2) = (284.5, 128) -> (499, 224).
// Anchor of C1: (2 * 1138 + 284.5, 128) = (2560.5, 128) -> (4499, 224).

struct Sheet {
    Sheet() {
        doc.MakeTable(0);
        doc.MakeTable(1);
    }
    void Set(uint16_t col, uint16_t row, const char* text, uint16_t tab = 0) {
        doc.SetString(col, row, tab, String(text));
    }
    const TxDrawPage& Page() const { return *doc.GetDrawLayer()->GetPage(0); }
    // The arrows and frames of the internal layer as "kind:points", in page
    // order: lines "L(x,y)-(x,y)", rectangles "R(l,t,r,b)".
    std::vector<std::string> Objects() const {
        std::vector<std::string> out;
        for (uint16_t i = 0; i < Page().GetObjectCount(); ++i) {
            const DrawObject& o = *Page().GetObject(i);
            if (o.GetLayer() != TXLAYER_INTERN) continue;
            if (o.GetKind() == DRAWOBJ_RECT) {
                const Rectangle r = o.GetRect();
                out.push_back("R(" + std::to_string(r.Left()) + "," + std::to_string(r.Top()) + "," +
                              std::to_string(r.Right()) + "," + std::to_string(r.Bottom()) + ")");
            } else {
                out.push_back("L(" + std::to_string(o.GetPoint(0).x) + "," + std::to_string(o.GetPoint(0).y) + ")-(" +
                              std::to_string(o.GetPoint(1).x) + "," + std::to_string(o.GetPoint(1).y) + ")");
            }
        }
        return out;
    }
    TxDocument doc;
    TxDetective detective{&doc, 0};
};

TEST(TxDetectiveTest, PrecedentsLevelByLevel) {
    Sheet s;
    s.Set(0, 0, "1");
    s.Set(1, 0, "2");
    s.Set(2, 0, "=A1+B1");
    EXPECT_TRUE(s.detective.ShowPred(2, 0));
    // B1's anchor: 1138 + 284.5 = 1422.5 -> 2499.
    EXPECT_EQ(s.Objects(), (std::vector<std::string>{"L(499,224)-(4499,224)", "L(2499,224)-(4499,224)"}));
    const DrawAttr& arrow = s.Page().GetObject(0)->GetAttr();
    EXPECT_EQ(arrow.lineWidth, 0);
    EXPECT_EQ(arrow.lineColor, TXDETECTIVE_COLOR);
    EXPECT_EQ(arrow.startWidth, 200);
    EXPECT_EQ(arrow.startCenter, 1);
    EXPECT_EQ(arrow.endWidth, 200);
    // The precedents are no formulas: nothing more to draw.
    EXPECT_FALSE(s.detective.ShowPred(2, 0));
    EXPECT_EQ(s.Objects().size(), 2u);
    // A cell without formula has no precedents.
    EXPECT_FALSE(s.detective.ShowPred(0, 0));
}

TEST(TxDetectiveTest, RangeGetsFrameAndWideArrow) {
    Sheet s;
    s.Set(2, 1, "=SUMME(A1:A5)");
    EXPECT_TRUE(s.detective.ShowPred(2, 1));
    // Frame: A1's place (0, 0) to B6's (1138, 5 * 256 = 1280) -> (1999, 2249).
    // Arrow: A1's anchor to C2's (2560.5, 256 + 128 = 384) -> (4499, 674).
    EXPECT_EQ(s.Objects(), (std::vector<std::string>{"R(0,0,1999,2249)", "L(499,224)-(4499,674)"}));
    EXPECT_EQ(s.Page().GetObject(1)->GetAttr().lineWidth, 50);
    EXPECT_EQ(s.Page().GetObject(0)->GetAttr().fillStyle, 0);
    EXPECT_EQ(s.Page().GetObject(0)->GetAttr().lineColor, TXDETECTIVE_COLOR);
}

TEST(TxDetectiveTest, ErrorsAreTracedAndColoured) {
    Sheet s;
    s.Set(0, 9, "=1/0");                        // A10: an error
    s.Set(1, 9, "=SUMME(A10:A11)");             // B10 reads it
    s.Set(2, 9, "=B10+1");                      // C10 reads B10
    EXPECT_FALSE(s.detective.ShowError(0, 0));  // no formula with an error
    EXPECT_TRUE(s.detective.ShowError(2, 9));
    // B10 -> C10, then A10 -> B10; A10 reads nothing.
    const std::vector<std::string> objects = s.Objects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(s.Page().GetObject(0)->GetAttr().lineColor, TXDETECTIVE_ERRORCOLOR);
    EXPECT_EQ(s.Page().GetObject(1)->GetAttr().lineColor, TXDETECTIVE_ERRORCOLOR);
    EXPECT_FALSE(s.detective.ShowError(2, 9));

    // The precedent range of B10 holds the error: its arrow is coloured too.
    Sheet t;
    t.Set(0, 9, "=1/0");
    t.Set(1, 9, "=SUMME(A10:A11)");
    EXPECT_TRUE(t.detective.ShowPred(1, 9));
    ASSERT_EQ(t.Objects().size(), 2u);
    EXPECT_EQ(t.Page().GetObject(1)->GetAttr().lineColor, TXDETECTIVE_ERRORCOLOR);
}

TEST(TxDetectiveTest, CyclesEnd) {
    Sheet s;
    s.Set(4, 0, "=F1");  // E1
    s.Set(5, 0, "=E1");  // F1
    EXPECT_TRUE(s.detective.ShowPred(4, 0));
    EXPECT_TRUE(s.detective.ShowPred(4, 0));
    EXPECT_FALSE(s.detective.ShowPred(4, 0));
    EXPECT_EQ(s.Objects().size(), 2u);
    // The dependents are the same two arrows: only the cycle is met.
    EXPECT_FALSE(s.detective.ShowSucc(4, 0));
    EXPECT_EQ(s.Objects().size(), 2u);
}

TEST(TxDetectiveTest, RemovePredTakesTheOutermostLevel) {
    Sheet s;
    s.Set(0, 4, "1");       // A5
    s.Set(0, 5, "2");       // A6
    s.Set(3, 4, "=A6");     // D5
    s.Set(2, 4, "=A5+D5");  // C5
    EXPECT_TRUE(s.detective.ShowPred(2, 4));
    EXPECT_TRUE(s.detective.ShowPred(2, 4));
    ASSERT_EQ(s.Objects().size(), 3u);
    const std::vector<std::string> firstLevel = {s.Objects()[0], s.Objects()[1]};
    EXPECT_TRUE(s.detective.RemovePred(2, 4));
    EXPECT_EQ(s.Objects(), firstLevel);
    EXPECT_TRUE(s.detective.RemovePred(2, 4));
    EXPECT_TRUE(s.Objects().empty());
    EXPECT_FALSE(s.detective.RemovePred(2, 4));
}

TEST(TxDetectiveTest, DependentsAndTheirRemoval) {
    Sheet s;
    s.Set(0, 0, "1");
    s.Set(2, 0, "=A1*2");          // C1
    s.Set(2, 1, "=SUMME(A1:A5)");  // C2
    s.Set(3, 0, "=C1");            // D1
    s.Set(3, 5, "=B9");            // D6: reads nothing of A1
    EXPECT_TRUE(s.detective.ShowSucc(0, 0));
    // Cells walk column by column: C1, then C2 (frame and arrow).
    EXPECT_EQ(s.Objects(),
              (std::vector<std::string>{"L(499,224)-(4499,224)", "R(0,0,1999,2249)", "L(499,224)-(4499,674)"}));
    EXPECT_TRUE(s.detective.ShowSucc(0, 0));  // C1 -> D1
    ASSERT_EQ(s.Objects().size(), 4u);
    EXPECT_EQ(s.Objects()[3], "L(4499,224)-(6499,224)");
    EXPECT_FALSE(s.detective.ShowSucc(0, 0));

    EXPECT_TRUE(s.detective.RemoveSucc(0, 0));
    EXPECT_EQ(s.Objects().size(), 3u);
    EXPECT_TRUE(s.detective.RemoveSucc(0, 0));
    EXPECT_TRUE(s.Objects().empty());
    EXPECT_FALSE(s.detective.RemoveSucc(0, 0));
}

TEST(TxDetectiveTest, OtherTablesAreMarkedNotDrawnAtTheirCoordinates) {
    Sheet s;
    s.Set(0, 0, "5", 1);                       // Tabelle2.A1
    s.Set(2, 6, "=Tabelle2.A1+$Tabelle2.B2");  // C7
    EXPECT_TRUE(s.detective.ShowPred(2, 6));
    // One marker for both references, from up left of C7 to its anchor:
    // C7's place (2276, 1536) -> (3999, 2699); anchor (2560.5, 1664) -> (4499, 2924).
    EXPECT_EQ(s.Objects(), (std::vector<std::string>{"L(3599,2299)-(4499,2924)"}));
    EXPECT_EQ(s.Page().GetObject(0)->GetAttr().startShape, TXDETECTIVE_OTHERTABLE_SHAPE);
    EXPECT_FALSE(s.detective.ShowPred(2, 6));
    // The other table's page stays empty; dependents across tables draw nothing.
    EXPECT_EQ(s.doc.GetDrawLayer()->GetPage(1)->GetObjectCount(), 0);
    TxDetective other(&s.doc, 1);
    EXPECT_FALSE(other.ShowSucc(0, 0));
    EXPECT_TRUE(s.detective.RemovePred(2, 6));
    EXPECT_TRUE(s.Objects().empty());
}

TEST(TxDetectiveTest, RemoveAllTakesOnlyTheInternalLayer) {
    Sheet s;
    EXPECT_FALSE(s.detective.RemoveAll());
    s.doc.GetDrawLayer()->GetPage(0)->InsertObject(
        std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(0, 0, 10, 10), TXLAYER_FRONT));
    EXPECT_FALSE(s.detective.RemoveAll());
    s.Set(0, 0, "1");
    s.Set(1, 1, "=A1");
    ASSERT_TRUE(s.detective.ShowPred(1, 1));
    EXPECT_TRUE(s.detective.RemoveAll());
    EXPECT_EQ(s.Page().GetObjectCount(), 1);
    EXPECT_EQ(s.Page().GetObject(0)->GetLayer(), TXLAYER_FRONT);
}

TEST(TxDetectiveTest, ArrowsAreStoredWithTheDocument) {
    Sheet s;
    s.Set(0, 0, "1");
    s.Set(2, 1, "=SUMME(A1:A3)");
    ASSERT_TRUE(s.detective.ShowPred(2, 1));
    MemoryStream pool, content;
    ASSERT_TRUE(s.doc.SavePool(pool));
    ASSERT_TRUE(s.doc.Save(content));
    TxDocument back;
    pool.Seek(0);
    content.Seek(0);
    ASSERT_TRUE(back.LoadPool(pool));
    ASSERT_TRUE(back.Load(content));
    const TxDrawPage& page = *back.GetDrawLayer()->GetPage(0);
    ASSERT_EQ(page.GetObjectCount(), 2);
    EXPECT_TRUE(page.GetObject(1)->GetAttr() == s.Page().GetObject(1)->GetAttr());
    EXPECT_EQ(page.GetObject(1)->GetAttr().lineWidth, 50);
    // Loaded arrows are known as such: nothing new, and they can be removed.
    TxDetective again(&back, 0);
    EXPECT_FALSE(again.ShowPred(2, 1));
    EXPECT_TRUE(again.RemovePred(2, 1));
    EXPECT_EQ(page.GetObjectCount(), 0);
}

TEST(TxDetectiveTest, LayersWrittenBeforeAttributesStillLoad) {
    // A version-1 layer record by hand: no layers, one page "P" with one
    // line of two points and no attributes.
    MemoryStream v1;
    v1 << uint16_t(1) << uint16_t(0) << uint16_t(1) << uint8_t(1) << String("P") << uint16_t(1);
    v1 << uint16_t(DRAWOBJ_LINE) << uint8_t(TXLAYER_INTERN) << int32_t(0) << int32_t(0) << int32_t(9) << int32_t(9)
       << uint16_t(2) << int32_t(1) << int32_t(2) << int32_t(8) << int32_t(9) << String();
    TxDocument doc;
    doc.MakeTable(0);
    MemoryStream in(v1.GetData(), v1.GetEndOfData());
    ASSERT_TRUE(doc.GetDrawLayer()->Load(in));
    const DrawObject& line = *doc.GetDrawLayer()->GetPage(0)->GetObject(0);
    EXPECT_EQ(line.GetPoint(1).x, 8);
    EXPECT_TRUE(line.GetAttr() == DrawAttr());
}

TEST(TxDetectiveTest, NothingWithoutDrawingLayer) {
    TxDocument undo(TXDOC_UNDO);
    TxDetective detective(&undo, 0);
    EXPECT_FALSE(detective.ShowPred(0, 0));
    EXPECT_FALSE(detective.ShowSucc(0, 0));
    EXPECT_FALSE(detective.ShowError(0, 0));
    EXPECT_FALSE(detective.RemovePred(0, 0));
    EXPECT_FALSE(detective.RemoveSucc(0, 0));
    EXPECT_FALSE(detective.RemoveAll());
}

}  // namespace

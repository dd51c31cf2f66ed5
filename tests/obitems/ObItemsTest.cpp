/*
 * Runs one table of sample items through the checks for equality, cloning, value text, streaming
 * and type identity. Each row of Cases() has a maker for the sample, makers for variants that must
 * compare unequal to it, and the text expected of the sample. The table tests build fresh items
 * from these makers and hold them in unique_ptr, so no test depends on what another did. A new
 * item type is covered by adding a row. The tests at the end build by hand what the table does not
 * hold: a damaged stream, colour values, and the lines and flags of the box items.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "obitems/BoxItem.h"
#include "obitems/BrushItem.h"
#include "obitems/ColorItem.h"
#include "obitems/FontItem.h"
#include "obitems/JustifyItem.h"
#include "obitems/LRSpaceItem.h"
#include "obitems/LanguageItem.h"
#include "obitems/PageItem.h"
#include "obitems/SearchItem.h"
#include "obitems/ShadowItem.h"
#include "rtools/ObStream.h"

namespace {

using Maker = std::function<PlxPoolItem*()>;

// The makers return plain pointers that the caller owns; the tests wrap each at once in a
// unique_ptr. pText belongs to the item of aMake alone, the text of the variants is not compared.
struct ItemCase {
    const char* pName;
    Maker aMake;
    std::vector<Maker> aOthers;  // each differs from aMake in one value
    const char* pText;
};

// Passing the address of a local line is fine, since the box keeps a copy; for the same reason one
// line can serve two sides. The variants use nOut to change the width and bLeft to leave a side
// out.
BoxItem* MakeBox(uint16_t nOut, bool bLeft) {
    auto* p = new BoxItem(120);
    BorderLine aLine(Color(COL_RED), nOut, 0, 0);
    p->SetLine(&aLine, BOX_LINE_TOP);
    if (bLeft) p->SetLine(&aLine, BOX_LINE_LEFT);
    p->SetDistance(10);
    return p;
}

// Builds the whole table anew for each call. The lambdas capture nothing, so they can be copied
// and called repeatedly, each call giving a new item. Where a variant is made with the id alone,
// as PostureItem(103) is, the row relies on the default value differing from that of the sample.
std::vector<ItemCase> Cases() {
    return {
        {"font",
         [] { return new FontItem(100, FAMILY_SWISS, String("Arial"), String("Standard"), 0, 0); },
         {[] { return new FontItem(100, FAMILY_ROMAN, String("Arial"), String("Standard"), 0, 0); },
          [] { return new FontItem(100, FAMILY_SWISS, String("Times"), String("Standard"), 0, 0); },
          [] { return new FontItem(100, FAMILY_SWISS, String("Arial"), String("Fett"), 0, 0); },
          [] { return new FontItem(100, FAMILY_SWISS, String("Arial"), String("Standard"), 1, 0); },
          [] { return new FontItem(100, FAMILY_SWISS, String("Arial"), String("Standard"), 0, 2); },
          [] { return new FontItem(101, FAMILY_SWISS, String("Arial"), String("Standard"), 0, 0); }},
         "Arial"},
        {"height",
         [] { return new FontHeightItem(101, 200, 100); },
         {[] { return new FontHeightItem(101, 240, 100); }, [] { return new FontHeightItem(101, 200, 50); }},
         "200"},
        {"weight",
         [] { return new WeightItem(102, WEIGHT_BOLD); },
         {[] { return new WeightItem(102, WEIGHT_NORMAL); }},
         "8"},
        {"posture", [] { return new PostureItem(103, ITALIC_NORMAL); }, {[] { return new PostureItem(103); }}, "2"},
        {"underline", [] { return new UnderlineItem(104, 1); }, {[] { return new UnderlineItem(104, 2); }}, "1"},
        {"crossed out", [] { return new CrossedOutItem(105, 1); }, {[] { return new CrossedOutItem(105, 0); }}, "1"},
        {"contour",
         [] { return new FontEffectItemA(106, true); },
         {[] { return new FontEffectItemA(106, false); }},
         "TRUE"},
        {"shadowed",
         [] { return new FontEffectItemB(107, true); },
         {[] { return new FontEffectItemB(107, false); }},
         "TRUE"},
        {"colour",
         [] { return new ColorItem(108, Color(0x12, 0xAB, 0xEF)); },
         {[] { return new ColorItem(108, Color(0x12, 0xAB, 0xEE)); }},
         "#12ABEF"},
        {"language", [] { return new LanguageItem(109); }, {[] { return new LanguageItem(109, 1033); }}, "1031"},
        {"horizontal",
         [] { return new HorJustifyItem(110, HOR_JUSTIFY_RIGHT); },
         {[] { return new HorJustifyItem(110); }},
         "3"},
        {"vertical",
         [] { return new VerJustifyItem(111, VER_JUSTIFY_BOTTOM); },
         {[] { return new VerJustifyItem(111); }},
         "3"},
        {"brush",
         [] { return new BrushItem(118, Color(COL_YELLOW), Color(COL_BLUE), BRUSH_50, false); },
         {[] { return new BrushItem(118, Color(COL_WHITE), Color(COL_BLUE), BRUSH_50, false); },
          [] { return new BrushItem(118, Color(COL_YELLOW), Color(COL_RED), BRUSH_50, false); },
          [] { return new BrushItem(118, Color(COL_YELLOW), Color(COL_BLUE), BRUSH_25, false); },
          [] { return new BrushItem(118, Color(COL_YELLOW), Color(COL_BLUE), BRUSH_50, true); }},
         "#FFFF00"},
        {"box",
         [] { return MakeBox(20, true); },
         {[] { return MakeBox(50, true); }, [] { return MakeBox(20, false); }, [] { return new BoxItem(120); }},
         "BoxItem"},
        {"inner lines",
         [] {
             // The sample needs both the table flag and the horizontal line. The first variant has
             // the flag without the line, the second the line without the flag, so a comparison
             // that skips either one fails.
             auto* p = new BoxInfoItem(121, BOXINFO_TABLE);
             BorderLine aLine(Color(COL_BLACK), 20, 20, 20);
             p->SetLine(&aLine, BOXINFO_LINE_HORI);
             return p;
         },
         {[] { return new BoxInfoItem(121, BOXINFO_TABLE); },
          [] {
              auto* p = new BoxInfoItem(121, 0);
              BorderLine aLine(Color(COL_BLACK), 20, 20, 20);
              p->SetLine(&aLine, BOXINFO_LINE_HORI);
              return p;
          }},
         "BoxInfoItem"},
        {"border line",
         [] {
             BorderLine aLine(Color(COL_GREEN), 1, 2, 3);
             return new BorderLineItem(10, &aLine);
         },
         {[] { return new BorderLineItem(10); },
          [] {
              // Only the last number differs, 4 instead of 3, while the variant before it has no
              // line at all. Together they cover a line against none and two lines that are nearly
              // alike.
              BorderLine aLine(Color(COL_GREEN), 1, 2, 4);
              return new BorderLineItem(10, &aLine);
          }},
         "BorderLineItem"},
        {"shadow",
         [] { return new ShadowItem(122, nullptr, 100, SHADOW_NONE); },
         {[] { return new ShadowItem(122, nullptr, 50, SHADOW_NONE); },
          [] { return new ShadowItem(122, nullptr, 100, SHADOW_BOTTOMRIGHT); }},
         "100"},
        {"lr space",
         [] { return new LRSpaceItem(124, 1134, 1134, 1134, -5); },
         {[] { return new LRSpaceItem(124, 1134, 1134, 1134, 0); },
          [] { return new LRSpaceItem(124, 0, 1134, 1134, -5); }},
         "1134,1134,1134,-5"},
        {"ul space",
         [] { return new ULSpaceItem(125, 1134, 567); },
         {[] { return new ULSpaceItem(125, 1134, 1134); }},
         "1134,567"},
        {"page",
         [] { return new PageItem(126, true); },
         {[] { return new PageItem(126, false); }, [] { return new PageItem(126, true, PAGE_USAGE_LEFT); }},
         "PageItem"},
        {"paper bin", [] { return new PaperBinItem(128, 2); }, {[] { return new PaperBinItem(128, 0); }}, "2"},
        {"size",
         [] { return new SizeItem(129, 11906, 16838); },
         {[] { return new SizeItem(129, 0, 16838); }, [] { return new SizeItem(129, 11906, 284); }},
         "11906,16838"},
        {"search",
         [] {
             auto* p = new SearchItem(1102);
             p->SetCommand(SEARCH_CMD_REPLACE_ALL);
             p->SetSearchString(String("a.c"));
             p->SetReplaceString(String("[&]"));
             p->SetRegExp(true);
             p->SetCellType(SEARCH_IN_VALUE);
             p->SetAppFlag(SEARCH_APP_CALC);
             p->SetRowDirection(true);
             return p;
         },
         {[] { return new SearchItem(1102); },
          [] {
              // Repeats each setter of the sample except SetRowDirection. It would compare equal
              // to the sample if operator== left the direction out, which the default item above,
              // differing in many values, could not show.
              auto* p = new SearchItem(1102);
              p->SetCommand(SEARCH_CMD_REPLACE_ALL);
              p->SetSearchString(String("a.c"));
              p->SetReplaceString(String("[&]"));
              p->SetRegExp(true);
              p->SetCellType(SEARCH_IN_VALUE);
              p->SetAppFlag(SEARCH_APP_CALC);
              return p;
          }},
         "SearchItem"},
    };
}

TEST(ObItems, EqualityCloneAndText) {
    for (const ItemCase& c : Cases()) {
        SCOPED_TRACE(c.pName);
        std::unique_ptr<PlxPoolItem> a(c.aMake()), b(c.aMake());
        EXPECT_TRUE(*a == *b);
        // Equal items must hash alike. Unequal ones may share a hash, so the variants below are
        // not checked for it.
        EXPECT_EQ(a->HashCode(), b->HashCode());
        std::unique_ptr<PlxPoolItem> pClone(a->Clone());
        EXPECT_TRUE(*pClone == *a);
        // A class that inherits Clone from its base instead of overriding it would hand back an
        // item of the base type, which shows here.
        EXPECT_EQ(pClone->Type(), a->Type());
        EXPECT_EQ(pClone->Which(), a->Which());
        for (size_t i = 0; i < c.aOthers.size(); ++i) {
            std::unique_ptr<PlxPoolItem> pOther(c.aOthers[i]());
            EXPECT_FALSE(*a == *pOther) << "variant " << i;
            // Asked from both sides, because operator== could look at less when the variant is on
            // the left.
            EXPECT_FALSE(*pOther == *a) << "variant " << i;
        }
        // The std::string makes this a comparison of characters; two char pointers would be
        // compared by address.
        EXPECT_EQ(std::string(a->GetValueText().GetStr()), c.pText);
    }
}

TEST(ObItems, StreamRoundTripWithVersion) {
    for (const ItemCase& c : Cases()) {
        SCOPED_TRACE(c.pName);
        std::vector<Maker> aAll = c.aOthers;
        // The sample goes in front, so "variant 0" in a message of this test is the sample and
        // variant 1 is aOthers[0]. In the test above variant 0 is aOthers[0].
        aAll.insert(aAll.begin(), c.aMake);
        for (size_t i = 0; i < aAll.size(); ++i) {
            std::unique_ptr<PlxPoolItem> a(aAll[i]());
            EXPECT_EQ(a->GetVersion(), 1);
            MemoryStream aStream;
            a->Store(aStream);
            const uint32_t nLen = aStream.GetEndOfData();
            aStream.Seek(0);
            // The item serves as the factory for its own type: Create reads a new item from the
            // stream and the caller owns it. The stream must be rewound first, since Store leaves
            // it at the end of the data.
            std::unique_ptr<PlxPoolItem> pBack(a->Create(aStream, a->GetVersion()));
            // An ASSERT, since the lines below use pBack; a failure ends the test for all the rows
            // that follow too.
            ASSERT_TRUE(pBack) << "variant " << i;
            EXPECT_EQ(aStream.GetError(), ERRCODE_NONE);
            // Items stored one after another depend on this: a byte too few or too many would
            // shift the start of the next one.
            EXPECT_EQ(aStream.Tell(), nLen) << "reads exactly what was written";
            EXPECT_TRUE(*pBack == *a) << "variant " << i;
            EXPECT_EQ(pBack->Type(), a->Type());

            // A version from the future is refused.
            aStream.Seek(0);
            // The bytes are the same as before and only the version differs, 2 instead of 1, so
            // the refusal comes from the number. It has two signs, a null result and the error on
            // the stream.
            std::unique_ptr<PlxPoolItem> pNewer(a->Create(aStream, a->GetVersion() + 1));
            EXPECT_FALSE(pNewer);
            EXPECT_EQ(aStream.GetError(), ERRCODE_IO_WRONGFORMAT);
        }
    }
}

TEST(ObItems, TypesAreDistinct) {
    std::vector<std::unique_ptr<PlxPoolItem>> aItems;
    for (const ItemCase& c : Cases()) aItems.emplace_back(c.aMake());
    for (size_t i = 0; i < aItems.size(); ++i)
        for (size_t j = 0; j < aItems.size(); ++j) {
            // Every pair is asked in both directions, so no row may have a type derived from that
            // of another row. A shared base is allowed: the contour and shadowed items both give a
            // truth value, yet neither is the other.
            if (i != j) {
                EXPECT_FALSE(aItems[i]->IsA(aItems[j]->Type())) << i << " " << j;
            }
        }
    WeightItem aWeight(102);
    // IsA also answers for base types, here two of them for one item.
    EXPECT_TRUE(aWeight.IsA(PlxEnumItem::StaticType()));
    EXPECT_TRUE(aWeight.IsA(PlxUInt16Item::StaticType()));
    FontEffectItemA aContour(106);
    EXPECT_TRUE(aContour.IsA(PlxBoolItem::StaticType()));
}

TEST(ObItems, DamagedBoxStream) {
    // The distance takes the first two bytes and the marker is the third, so the stream ends right
    // after the 7.
    const uint8_t aBytes[] = {0, 0, 7};  // distance, then a line marker that is neither 0 nor 1
    MemoryStream aStream(aBytes, sizeof aBytes);
    BoxItem aBox(120);
    std::unique_ptr<PlxPoolItem> p(aBox.Create(aStream, 1));
    EXPECT_FALSE(p);
    // Which error is set is left open; the reader has only to report one besides returning null.
    EXPECT_NE(aStream.GetError(), ERRCODE_NONE);
}

TEST(ObItems, ColorNames) {
    struct Case {
        ColorName eName;
        uint32_t nRGB;
    } aCases[] = {{COL_BLACK, 0x000000}, {COL_RED, 0x800000}, {COL_LIGHTGRAY, 0xC0C0C0}, {COL_WHITE, 0xFFFFFF}};
    // GetRGB gives red in the high byte and blue in the low one, so COL_RED with 0x800000 is a red
    // of half strength.
    for (const Case& c : aCases) EXPECT_EQ(Color(c.eName).GetRGB(), c.nRGB) << c.eName;
    Color aColor(0x123456);
    EXPECT_EQ(aColor.GetRed(), 0x12);
    EXPECT_EQ(aColor.GetGreen(), 0x34);
    EXPECT_EQ(aColor.GetBlue(), 0x56);
}

TEST(ObItems, BorderLineAndBoxAccess) {
    // All three numbers are given here, which makes the line double; with the first alone, as in
    // the next check but one, it is single.
    BorderLine aDouble(Color(COL_BLACK), 20, 20, 20);
    EXPECT_TRUE(aDouble.IsDouble());
    EXPECT_FALSE(BorderLine(Color(COL_BLACK), 20).IsDouble());
    BoxItem aBox(120);
    EXPECT_FALSE(aBox.HasLine());
    aBox.SetLine(&aDouble, BOX_LINE_RIGHT);
    EXPECT_TRUE(aBox.HasLine());
    ASSERT_NE(aBox.GetRight(), nullptr);
    // Compares addresses, the next line the values: the box must hold an equal line at another
    // place, so the caller's line may go away.
    EXPECT_NE(aBox.GetRight(), &aDouble) << "the box keeps a copy";
    EXPECT_EQ(*aBox.GetRight(), aDouble);
    BoxItem aCopy(aBox);
    EXPECT_TRUE(aCopy == aBox);
    // A null line removes that side. The copy made before keeps its own right line, so the two
    // boxes are no longer equal.
    aBox.SetLine(nullptr, BOX_LINE_RIGHT);
    EXPECT_FALSE(aBox.HasLine());
    EXPECT_FALSE(aCopy == aBox);
    BoxInfoItem aInfo(121, BOXINFO_TABLE);
    // Several valid bits can be set in one call; LEFT is not among them and must read as not
    // valid.
    aInfo.SetValid(BOXINFO_VALID_TOP | BOXINFO_VALID_VERT);
    EXPECT_TRUE(aInfo.IsValid(BOXINFO_VALID_VERT));
    EXPECT_FALSE(aInfo.IsValid(BOXINFO_VALID_LEFT));
    aInfo.ResetFlags();
    EXPECT_FALSE(aInfo.IsValid(BOXINFO_VALID_TOP));
    // ResetFlags drops the valid bits but leaves the table flag given to the constructor.
    EXPECT_TRUE(aInfo.IsTable());
}

}  // namespace

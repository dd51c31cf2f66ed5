/*
 * Exercises cell patterns, pool items that carry an item set and a link to a style sheet, through
 * pooling, attribute lookup, streaming, copying, and conversion to font and edit attributes. A
 * test builds a pattern on the stack or takes a shared, reference-counted one through the
 * fixture's Put, and gives the latter back with one Remove per reference. The style tests follow a
 * cycle: link by pointer, lose the pointer but keep the name when the style goes, then find a
 * style of that name again. A linked style's item set acts as parent of the pattern's own set, so
 * lookups fall through to it.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxAttrItems.h"
#include "core/TxCellPattern.h"
#include "core/TxDocumentPool.h"
#include "core/TxStyleSheet.h"
#include "obitems/ColorItem.h"
#include "obitems/FontItem.h"
#include "plxcore/PlxItemSet.h"
#include "rtools/ObStream.h"
#include "textengine/EditEngine.h"

namespace {

class TxCellPatternTest : public ::testing::Test {
protected:
    TxDocumentPool pool;
    // Built on the pool and declared after it: members are destroyed in reverse order, so the
    // styles go while the pool still exists.
    TxStyleSheetPool styles{pool, nullptr};

    // A pooled pattern with the given weight and colour, one reference.
    const TxCellPattern& Put(uint16_t weight, uint32_t rgb = 0, TxStyleSheet* sheet = nullptr) {
        // Only a template: the pool hands back an equal pattern it already holds, or a new one, so
        // the returned reference doesn't point at this local.
        TxCellPattern p(&pool);
        p.GetItemSet().Put(WeightItem(ATTR_FONT_WEIGHT, weight));
        // Zero means no colour item at all, so a pattern with an explicit Color(0) can't be made
        // here.
        if (rgb) p.GetItemSet().Put(ColorItem(ATTR_FONT_COLOR, Color(rgb)));
        // Linking comes last because it drops from the set whatever the style sets itself; an item
        // put afterwards would stay and override the style.
        if (sheet) p.SetStyleSheet(sheet);
        return static_cast<const TxCellPattern&>(pool.Put(p));
    }
    TxStyleSheet& Style(const char* name) {
        return static_cast<TxStyleSheet&>(styles.Make(String(name), TX_STYLE_CELL, 1));
    }
    // The item count covers slots, and a slot whose item has gone yields null, so the occupied
    // ones have to be counted one by one.
    uint16_t PatternCount() const {
        uint16_t n = 0;
        for (uint16_t i = 0; i < pool.GetItemCount(ATTR_PATTERN); ++i)
            if (pool.GetItem(ATTR_PATTERN, i)) ++n;
        return n;
    }
};

// Copies the stored bytes out, since the stream and its buffer end with this function.
std::vector<uint8_t> Bytes(const PlxPoolItem& item) {
    MemoryStream stream;
    item.Store(stream);
    const uint8_t* data = stream.GetData();
    return std::vector<uint8_t>(data, data + stream.GetEndOfData());
}

}  // namespace

TEST_F(TxCellPatternTest, EqualPatternsArePooledOnce) {
    const TxCellPattern& a = Put(WEIGHT_BOLD);
    const TxCellPattern& b = Put(WEIGHT_BOLD);
    const TxCellPattern& c = Put(WEIGHT_BOLD, 0xFF0000);
    // Addresses are compared, not values: equal patterns must be one shared object.
    EXPECT_EQ(&a, &b);
    EXPECT_NE(&a, &c);
    // One reference for each of the two equal Puts, so this object needs two Removes.
    EXPECT_EQ(a.GetRefCount(), 2);
    EXPECT_EQ(PatternCount(), 2);
    // The bold item is shared by both patterns' sets.
    EXPECT_EQ(&a.GetItem(ATTR_FONT_WEIGHT), &c.GetItem(ATTR_FONT_WEIGHT));
    // a and b name the same object. The first Remove takes its count from 2 to 1, the second frees
    // it, and neither reference may be read after that.
    pool.Remove(a);
    pool.Remove(b);
    EXPECT_EQ(PatternCount(), 1);
    pool.Remove(c);
    EXPECT_EQ(PatternCount(), 0);
    // Either outcome is accepted: the slot table is empty, or slot 0 remains but holds nothing.
    EXPECT_EQ(pool.GetItemCount(ATTR_FONT_WEIGHT) == 0 || !pool.GetItem(ATTR_FONT_WEIGHT, 0), true)
        << "the weight item must go with the last pattern";
}

TEST_F(TxCellPatternTest, GetItemSearchesStyleThenPool) {
    TxStyleSheet& style = Style("Rot");
    style.GetItemSet().Put(ColorItem(ATTR_FONT_COLOR, Color(COL_RED)));
    TxCellPattern p(&pool);
    p.GetItemSet().Put(WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
    p.SetStyleSheet(&style);
    // Three sources in turn: the weight comes from the pattern's own set, the colour from the
    // style, and the height from neither.
    EXPECT_EQ(static_cast<const WeightItem&>(p.GetItem(ATTR_FONT_WEIGHT)).GetWeight(), WEIGHT_BOLD);
    EXPECT_EQ(static_cast<const ColorItem&>(p.GetItem(ATTR_FONT_COLOR)).GetValue(), Color(COL_RED));
    // Comparing addresses shows that the pool's default item itself is returned, not an equal
    // copy.
    EXPECT_EQ(&p.GetItem(ATTR_FONT_HEIGHT), &pool.GetDefaultItem(ATTR_FONT_HEIGHT));
}

TEST_F(TxCellPatternTest, SetStyleSheetRemovesWhatTheStyleSets) {
    TxStyleSheet& style = Style("Fett");
    style.GetItemSet().Put(WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
    TxCellPattern p(&pool);
    // The weight is in both pattern and style, the merge flag in the pattern alone, so linking
    // must remove the first and leave the second.
    p.GetItemSet().Put(WeightItem(ATTR_FONT_WEIGHT, WEIGHT_LIGHT));
    p.GetItemSet().Put(TxMergeFlagItem(MF_HOR));
    p.SetStyleSheet(&style);
    EXPECT_EQ(p.GetStyleSheet(), &style);
    EXPECT_EQ(p.GetItemSet().GetParent(), &style.GetItemSet());
    // Passing false keeps the parent out of the search. The pattern's own set has lost its light
    // weight, though a lookup through the parent still finds the style's bold.
    EXPECT_EQ(p.GetItemSet().GetItemState(ATTR_FONT_WEIGHT, false), PLX_ITEM_DEFAULT);
    EXPECT_EQ(p.GetItemSet().GetItemState(ATTR_MERGE_FLAG, false), PLX_ITEM_SET);
    EXPECT_EQ(static_cast<const WeightItem&>(p.GetItem(ATTR_FONT_WEIGHT)).GetWeight(), WEIGHT_BOLD);
    p.SetStyleSheet(nullptr);
    EXPECT_FALSE(p.GetStyleSheet());
    EXPECT_FALSE(p.GetItemSet().GetParent());
}

TEST_F(TxCellPatternTest, StyleLinkTakesPartInEquality) {
    TxStyleSheet& s1 = Style("Eins");
    TxStyleSheet& s2 = Style("Zwei");
    const TxCellPattern& plain = Put(WEIGHT_BOLD);
    // Both styles are empty, so all three patterns resolve to the same attributes and differ by
    // their link alone.
    const TxCellPattern& in1 = Put(WEIGHT_BOLD, 0, &s1);
    const TxCellPattern& in2 = Put(WEIGHT_BOLD, 0, &s2);
    EXPECT_NE(&plain, &in1);
    EXPECT_NE(&in1, &in2);
    // This Put finds in1 and adds a reference to it, which makes the count 2 on the next line.
    EXPECT_EQ(&Put(WEIGHT_BOLD, 0, &s1), &in1);
    EXPECT_EQ(in1.GetRefCount(), 2);
    // After its style is erased a pattern names it, and a plain pattern of the
    // same items is still not handed out for it.
    styles.Erase(&s1);
    EXPECT_FALSE(in1.GetStyleSheet());
    ASSERT_TRUE(in1.GetStyleName());
    EXPECT_EQ(*in1.GetStyleName(), "Eins");
    // Takes a second reference to plain, which is why it is removed twice below.
    EXPECT_EQ(&Put(WEIGHT_BOLD), &plain);
    for (const TxCellPattern* p : {&plain, &plain, &in1, &in1, &in2}) pool.Remove(*p);
    EXPECT_EQ(PatternCount(), 0);
}

TEST_F(TxCellPatternTest, StoredForm) {
    TxCellPattern none(&pool);
    const std::vector<uint8_t> noStyle = Bytes(none);
    ASSERT_FALSE(noStyle.empty());
    // A leading 0 marks a pattern without a style; a named style starts with 1 instead.
    EXPECT_EQ(noStyle[0], 0);

    TxStyleSheet& style = Style("Ab");
    TxCellPattern linked(&pool);
    linked.SetStyleSheet(&style);
    const std::vector<uint8_t> named = Bytes(linked);
    const std::vector<uint8_t> head = {1, 2, 0, 'A', 'b', 2, 0};
    // Has to stop the test on failure, because the iterators below step 7 bytes into the data.
    ASSERT_GE(named.size(), head.size());
    EXPECT_EQ(std::vector<uint8_t>(named.begin(), named.begin() + 7), head);
    // The style part takes 7 bytes here against the single 0 byte of the unlinked pattern, so the
    // item sets are compared from offset 7 and offset 1.
    EXPECT_EQ(std::vector<uint8_t>(named.begin() + 7, named.end()),
              std::vector<uint8_t>(noStyle.begin() + 1, noStyle.end()))
        << "the item set follows the style part";
}

TEST_F(TxCellPatternTest, LoadedPatternNamesItsStyleUntilRelinked) {
    TxStyleSheet& style = Style("Gut");
    TxCellPattern p(&pool);
    p.GetItemSet().Put(TxNumberFormatItem(42));  // by value: not pooled
    p.SetStyleSheet(&style);

    // Sets store pooled items by index; a pattern made outside the pool holds
    // pooled items too, so its stream reads back in the same pool.
    MemoryStream stream;
    p.Store(stream);
    // Writing left the position at the end; reading has to start from the first byte.
    stream.Seek(0);
    // The default pattern serves as a factory: Create reads a new heap object from the stream, and
    // the caller owns it.
    std::unique_ptr<TxCellPattern> back(static_cast<TxCellPattern*>(pool.GetDefaultPattern().Create(stream, 0)));
    ASSERT_TRUE(back);
    // The stream holds the style's name and family, not a pointer, so the link stays open until
    // the name is looked up in a style pool.
    EXPECT_FALSE(back->GetStyleSheet());
    ASSERT_TRUE(back->GetStyleName());
    EXPECT_EQ(*back->GetStyleName(), "Gut");
    EXPECT_EQ(back->GetStyleFamily(), TX_STYLE_CELL);

    // The set loaded without references of its own: give it one so that the
    // test owns what it destroys.
    const PlxPoolItem* fmt = back->GetItemSet().GetItem(ATTR_VALUE_FORMAT);
    ASSERT_TRUE(fmt);
    pool.AddRef(*fmt);

    // On success the name is swapped for the pointer: a pattern has one or the other, and the
    // parent set follows the pointer.
    back->UpdateStyleSheetFromName(styles);
    EXPECT_EQ(back->GetStyleSheet(), &style);
    EXPECT_EQ(back->GetItemSet().GetParent(), &style.GetItemSet());
    EXPECT_FALSE(back->GetStyleName());

    // A style that no longer exists leaves the pattern unlinked, without name.
    TxCellPattern orphan(new PlxItemSet(pool, ATTR_PATTERN_START, ATTR_PATTERN_END), String("Weg"), TX_STYLE_CELL);
    orphan.UpdateStyleSheetFromName(styles);
    EXPECT_FALSE(orphan.GetStyleSheet());
    EXPECT_FALSE(orphan.GetStyleName());
}

TEST_F(TxCellPatternTest, ErasedStyleCanBeLinkedAgainByName) {
    TxStyleSheet* style = &Style("Alt");
    const TxCellPattern& p = Put(WEIGHT_BOLD, 0, style);
    // The old pointer may not be used from here on; the next Style call makes a new sheet under
    // the same name.
    styles.Erase(style);
    EXPECT_FALSE(p.GetStyleSheet());
    EXPECT_FALSE(p.GetItemSet().GetParent());
    TxStyleSheet& again = Style("Alt");
    // The pool hands patterns out as const, but relinking changes the pooled object in place, so p
    // stays the same reference.
    const_cast<TxCellPattern&>(p).UpdateStyleSheetFromName(styles);
    EXPECT_EQ(p.GetStyleSheet(), &again);
    EXPECT_EQ(p.GetItemSet().GetParent(), &again.GetItemSet());
    pool.Remove(p);
}

// Relinking a pattern that kept no name leaves it linked to nothing: the
// style it linked may be gone, so its set may not keep that style's set as
// its parent either.
TEST_F(TxCellPatternTest, RelinkWithoutNameDropsTheParentToo) {
    TxStyleSheet& style = Style("Alt");
    style.GetItemSet().Put(TxNumberFormatItem(10));
    const TxCellPattern& p = Put(WEIGHT_BOLD, 0, &style);
    // Makes sure the format 10 really is visible through the style first, or the check for the
    // default below would prove nothing.
    ASSERT_TRUE(p.GetItem(ATTR_VALUE_FORMAT) == TxNumberFormatItem(10));
    // The style still exists, but a linked pattern holds no name, so there is nothing to look up
    // and the link is dropped.
    const_cast<TxCellPattern&>(p).UpdateStyleSheetFromName(styles);
    EXPECT_FALSE(p.GetStyleSheet());
    EXPECT_FALSE(p.GetItemSet().GetParent());
    EXPECT_TRUE(p.GetItem(ATTR_VALUE_FORMAT) == pool.GetDefaultItem(ATTR_VALUE_FORMAT));
    // The pattern's own items are untouched; only what came through the parent is gone.
    EXPECT_TRUE(p.GetItem(ATTR_FONT_WEIGHT) == WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
    pool.Remove(p);
}

// Clearing the style pool unlinks every pattern, the pool's default among
// them, keeping the names: patterns read no deleted style and link the new
// styles of those names.
TEST_F(TxCellPatternTest, ClearedStylesCanBeLinkedAgainByName) {
    // The pool owns its default pattern, which isn't obtained by Put and so gets no Remove at the
    // end.
    auto& def = const_cast<TxCellPattern&>(pool.GetDefaultPattern());
    def.SetStyleSheet(&Style("Standard"));
    const TxCellPattern& p = Put(WEIGHT_BOLD, 0, &Style("Alt"));
    styles.Clear();
    const struct {
        const char* what;
        TxCellPattern* pattern;
        const char* style;
    } rows[] = {{"default", &def, "Standard"}, {"pooled", const_cast<TxCellPattern*>(&p), "Alt"}};
    for (const auto& row : rows) {
        EXPECT_FALSE(row.pattern->GetStyleSheet()) << row.what;
        EXPECT_FALSE(row.pattern->GetItemSet().GetParent()) << row.what;
        ASSERT_TRUE(row.pattern->GetStyleName()) << row.what;
        EXPECT_EQ(*row.pattern->GetStyleName(), row.style) << row.what;
        EXPECT_TRUE(row.pattern->GetItem(ATTR_VALUE_FORMAT) == pool.GetDefaultItem(ATTR_VALUE_FORMAT)) << row.what;
    }
    // A separate loop, so that both patterns are seen unlinked before any style is made again.
    for (const auto& row : rows) {
        TxStyleSheet& again = Style(row.style);
        row.pattern->UpdateStyleSheetFromName(styles);
        EXPECT_EQ(row.pattern->GetStyleSheet(), &again) << row.what;
        EXPECT_EQ(row.pattern->GetItemSet().GetParent(), &again.GetItemSet()) << row.what;
    }
    // The default pattern lives as long as the pool, which outlives the style pool, so it is left
    // without a style.
    def.SetStyleSheet(nullptr);
    pool.Remove(p);
}

TEST_F(TxCellPatternTest, DeleteUnchanged) {
    TxCellPattern a(&pool);
    a.GetItemSet().Put(WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
    a.GetItemSet().Put(TxNumberFormatItem(3));
    a.GetItemSet().Put(TxMergeFlagItem(MF_VER));
    TxCellPattern b(a);
    b.GetItemSet().Put(TxNumberFormatItem(4));
    b.GetItemSet().ClearItem(ATTR_MERGE_FLAG);
    // Bold is equal in both and goes; format 4 differs from 3 and stays. The merge flag that only
    // a has adds nothing to b, which leaves one item.
    b.DeleteUnchanged(a);
    EXPECT_EQ(b.GetItemSet().Count(), 1);
    EXPECT_EQ(b.GetItemSet().GetItemState(ATTR_VALUE_FORMAT, false), PLX_ITEM_SET);

    // Reads and clears the same set: each item equals itself, so all three go.
    a.DeleteUnchanged(a);
    EXPECT_EQ(a.GetItemSet().Count(), 0) << "a pattern against itself empties";
}

TEST_F(TxCellPatternTest, CopyToAnotherPool) {
    TxDocumentPool dest;
    TxStyleSheet& style = Style("Quelle");
    style.GetItemSet().Put(ColorItem(ATTR_FONT_COLOR, Color(COL_BLUE)));
    TxCellPattern p(&pool);
    p.GetItemSet().Put(WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
    p.GetItemSet().Put(TxNumberFormatItem(10));
    p.SetStyleSheet(&style);

    struct Case {
        const char* name;
        std::unique_ptr<TxFormatConvTable> table;
        uint32_t key;
    } cases[3];
    // The table maps number format keys from the source to the destination: 10 becomes 77 if it is
    // listed, and stays 10 without a table or without an entry for it.
    cases[0] = {"no table", nullptr, 10};
    cases[1] = {"key mapped", std::make_unique<TxFormatConvTable>(TxFormatConvTable{{10, 77}}), 77};
    cases[2] = {"key missing", std::make_unique<TxFormatConvTable>(TxFormatConvTable{{11, 77}}), 10};
    for (const Case& c : cases) {
        const TxCellPattern& copy = p.CopyToPool(dest, c.table.get());
        EXPECT_EQ(copy.GetItemSet().GetPool(), &dest) << c.name;
        EXPECT_EQ(dest.GetItem(ATTR_PATTERN, dest.GetIndex(copy)), &copy) << c.name << ": pooled there";
        EXPECT_EQ(copy.GetRefCount(), 1) << c.name;
        EXPECT_FALSE(copy.GetStyleSheet()) << c.name;
        EXPECT_EQ(static_cast<const TxNumberFormatItem&>(copy.GetItem(ATTR_VALUE_FORMAT)).GetValue(), c.key) << c.name;
        EXPECT_EQ(static_cast<const WeightItem&>(copy.GetItem(ATTR_FONT_WEIGHT)).GetWeight(), WEIGHT_BOLD) << c.name;
        EXPECT_EQ(&copy.GetItem(ATTR_FONT_COLOR), &dest.GetDefaultItem(ATTR_FONT_COLOR))
            << c.name << ": the style's own attributes stay behind";
        // Needed inside the loop: the first and third cases both give key 10, so a copy left
        // behind would be found again and its count would be 2, not 1.
        dest.Remove(copy);
    }
    EXPECT_FALSE(dest.GetItem(ATTR_PATTERN, 0));
}

TEST_F(TxCellPatternTest, CloneIntoAnotherPoolNamesTheStyle) {
    // Declared before the clones, so it outlives the one that uses it.
    TxDocumentPool dest;
    TxStyleSheet& style = Style("Fremd");
    TxCellPattern p(&pool);
    p.GetItemSet().Put(WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
    p.SetStyleSheet(&style);
    // Without a pool argument the clone stays in the same pool and can keep the style pointer.
    std::unique_ptr<TxCellPattern> same(static_cast<TxCellPattern*>(p.Clone()));
    EXPECT_EQ(same->GetStyleSheet(), &style);
    EXPECT_TRUE(*same == p);
    // The style doesn't belong to the other pool, so the clone carries its name instead of the
    // pointer.
    std::unique_ptr<TxCellPattern> other(static_cast<TxCellPattern*>(p.Clone(&dest)));
    EXPECT_EQ(other->GetItemSet().GetPool(), &dest);
    EXPECT_FALSE(other->GetStyleSheet());
    ASSERT_TRUE(other->GetStyleName());
    EXPECT_EQ(*other->GetStyleName(), "Fremd");
}

TEST_F(TxCellPatternTest, FontFromTheAttributes) {
    TxCellPattern p(&pool);
    p.GetItemSet().Put(FontItem(ATTR_FONT, FAMILY_ROMAN, String("Times"), String("Kursiv"), PITCH_VARIABLE, 2));
    p.GetItemSet().Put(FontHeightItem(ATTR_FONT_HEIGHT, 240, 100));
    p.GetItemSet().Put(WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
    p.GetItemSet().Put(PostureItem(ATTR_FONT_POSTURE, ITALIC_NORMAL));
    p.GetItemSet().Put(UnderlineItem(ATTR_FONT_UNDERLINE, UNDERLINE_SINGLE));
    p.GetItemSet().Put(CrossedOutItem(ATTR_FONT_CROSSEDOUT, STRIKEOUT_SINGLE));
    p.GetItemSet().Put(FontEffectItemA(ATTR_FONT_CONTOUR, true));
    p.GetItemSet().Put(ColorItem(ATTR_FONT_COLOR, Color(0x123456)));
    TxFontData f;
    // With no device the height stays as the item gives it, 240.
    p.GetFont(f, nullptr, 100);
    EXPECT_EQ(f.aName, "Times");
    EXPECT_EQ(f.aStyleName, "Kursiv");
    EXPECT_EQ(f.nFamily, FAMILY_ROMAN);
    EXPECT_EQ(f.nPitch, PITCH_VARIABLE);
    EXPECT_EQ(f.nCharSet, 2);
    EXPECT_EQ(f.nHeight, 240);
    EXPECT_EQ(f.nWeight, WEIGHT_BOLD);
    EXPECT_EQ(f.nItalic, ITALIC_NORMAL);
    EXPECT_EQ(f.nUnderline, UNDERLINE_SINGLE);
    EXPECT_EQ(f.nStrikeout, STRIKEOUT_SINGLE);
    EXPECT_TRUE(f.bOutline);
    // No shadow item was put, so this reads the default.
    EXPECT_FALSE(f.bShadow);
    EXPECT_EQ(f.aColor, Color(0x123456));
    EXPECT_TRUE(f.bTransparent);

    // A device converts the height itself, with the zoom.
    struct Device : TxFontDevice {
        // Multiplies before dividing: 240 * 150 / 1440 = 25, whereas 240 / 1440 alone would
        // already be 0 in integers.
        int32_t ZoomedTwipsToLogic(int32_t twips, uint16_t zoom) const override { return twips * zoom / 1440; }
    } device;
    p.GetFont(f, &device, 150);
    EXPECT_EQ(f.nHeight, 240 * 150 / 1440);
}

TEST_F(TxCellPatternTest, FillEditSet) {
    TxCellPattern p(&pool);
    p.GetItemSet().Put(FontHeightItem(ATTR_FONT_HEIGHT, 240, 80));
    p.GetItemSet().Put(WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
    p.GetItemSet().Put(FontEffectItemB(ATTR_FONT_SHADOWED, true));
    EditEngine engine;
    // Cloned from the engine's own empty set, so that it accepts the engine's attribute ids.
    std::unique_ptr<PlxItemSet> set(engine.GetEmptyItemSet().Clone(false));
    p.FillEditSet(*set);
    // All nine ids must be set in the set itself, although the pattern has only three items; the
    // others are filled from what lookup finds, down to the pool defaults.
    for (uint16_t w = 4005; w <= 4013; ++w) EXPECT_EQ(set->GetItemState(w, false), PLX_ITEM_SET) << "which " << w;
    const auto& h = static_cast<const FontHeightItem&>(set->Get(EE_CHAR_FONTHEIGHT));
    EXPECT_EQ(h.GetHeight(), 421);  // 240 * 1.7572990175729903, truncated
    // The item's proportion of 80 isn't carried over.
    EXPECT_EQ(h.GetProp(), 100);
    EXPECT_EQ(static_cast<const WeightItem&>(set->Get(EE_CHAR_WEIGHT)).GetWeight(), WEIGHT_BOLD);
    EXPECT_TRUE(static_cast<const FontEffectItemB&>(set->Get(EE_CHAR_SHADOW)).GetValue());
    EXPECT_EQ(static_cast<const FontItem&>(set->Get(EE_CHAR_FONT)).GetFamilyName(), "Arial");
    // The item was found under ATTR_FONT and must carry the engine's id once it is in this set.
    EXPECT_EQ(set->Get(EE_CHAR_FONT).Which(), EE_CHAR_FONT);
    engine.SetDefaults(*set);
    EXPECT_EQ(static_cast<const FontHeightItem&>(engine.GetDefaults().Get(EE_CHAR_FONTHEIGHT)).GetHeight(), 421);
}

TEST_F(TxCellPatternTest, PoolStoreAndLoadKeepPatternsAndCounts) {
    TxStyleSheet& style = Style("Gespeichert");
    const TxCellPattern& a = Put(WEIGHT_BOLD, 0xFF);
    const TxCellPattern& b = Put(WEIGHT_BOLD, 0, &style);
    // A second reference gives a and b different counts, so the loaded counts can be told apart.
    pool.AddRef(a);
    // Slot indexes survive storing and loading, and so identify the same patterns in the other
    // pool.
    const uint16_t ia = pool.GetIndex(a), ib = pool.GetIndex(b);

    MemoryStream stream;
    ASSERT_TRUE(pool.Store(stream));
    // Both pools share one stream, so loading must follow the same order: items first, then
    // styles.
    ASSERT_TRUE(styles.Store(stream));
    stream.Seek(0);

    TxDocumentPool loaded;
    TxStyleSheetPool loadedStyles(loaded, nullptr);
    ASSERT_TRUE(loaded.Load(stream, 1));
    ASSERT_TRUE(loadedStyles.Load(stream));
    // The cast also gives null for an empty slot, so the one assertion below covers a missing
    // pattern and a wrong type.
    const auto* la = dynamic_cast<const TxCellPattern*>(loaded.GetItem(ATTR_PATTERN, ia));
    const auto* lb = dynamic_cast<const TxCellPattern*>(loaded.GetItem(ATTR_PATTERN, ib));
    ASSERT_TRUE(la && lb);
    EXPECT_EQ(la->GetRefCount(), 2);
    EXPECT_EQ(lb->GetRefCount(), 1);
    EXPECT_EQ(static_cast<const ColorItem&>(la->GetItem(ATTR_FONT_COLOR)).GetValue(), Color(0xFF));
    ASSERT_TRUE(lb->GetStyleName());
    // Loaded patterns know their styles by name alone, so each is relinked once the style pool has
    // been loaded. Empty slots are skipped by the cast.
    for (uint16_t i = 0; i < loaded.GetItemCount(ATTR_PATTERN); ++i)
        if (auto* p = dynamic_cast<const TxCellPattern*>(loaded.GetItem(ATTR_PATTERN, i)))
            const_cast<TxCellPattern*>(p)->UpdateStyleSheetFromName(loadedStyles);
    ASSERT_TRUE(lb->GetStyleSheet());
    EXPECT_EQ(lb->GetStyleSheet()->GetName(), "Gespeichert");
    // Putting an equal pattern into the loaded pool finds the loaded one.
    TxCellPattern again(&loaded);
    again.GetItemSet().Put(WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
    again.GetItemSet().Put(ColorItem(ATTR_FONT_COLOR, Color(0xFF)));
    // Raises the count of la from 2 to 3; the Remove that follows takes this reference back.
    EXPECT_EQ(&loaded.Put(again), la);
    loaded.Remove(*la);

    // Twice, for the Put and for the extra AddRef.
    pool.Remove(a);
    pool.Remove(a);
    pool.Remove(b);
}

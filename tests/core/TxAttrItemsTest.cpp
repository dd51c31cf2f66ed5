/*
 * Checks cell and page attribute items through their common item interface: storing and reading
 * back, cut-off streams, exact stored bytes, equality, value texts and setters. StreamCases pairs
 * each sample item with a default of the same class, and both the round-trip and the truncation
 * test run over that list. Create is called on the default and not on the sample, so sample values
 * can reach the result only through the stream. The remaining tests build their own values, and
 * the last one covers a free function that ranks two border lines.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxAttrItems.h"
#include "core/TxPageItems.h"
#include "obitems/BoxItem.h"
#include "rtools/ObStream.h"
#include "textengine/EditTextObject.h"

namespace {

// Copies the bytes out because the stream, and with it its buffer, ends with this function.
// GetEndOfData bounds the copy to what Store wrote.
std::vector<uint8_t> Bytes(const PlxPoolItem& item) {
    MemoryStream stream;
    item.Store(stream);
    const uint8_t* data = stream.GetData();
    return std::vector<uint8_t>(data, data + stream.GetEndOfData());
}

// Stores the item, reads it back through Create of a default of its class,
// and checks that exactly the stored bytes were read.
std::unique_ptr<PlxPoolItem> RoundTrip(const PlxPoolItem& item, const PlxPoolItem& proto) {
    MemoryStream stream;
    item.Store(stream);
    // The marker sits directly behind the item. If Create reads a byte too few or too many, the
    // next two bytes are not 0xBEEF and the check below fails.
    stream << uint16_t(0xBEEF);
    stream.Seek(0);
    std::unique_ptr<PlxPoolItem> back(proto.Create(stream, item.GetVersion()));
    // Starts at 0 so that a read which delivers nothing cannot pass for the marker.
    uint16_t tail = 0;
    stream >> tail;
    EXPECT_EQ(tail, 0xBEEF) << "read a different length than written";
    return back;
}

// Fills the first count table numbers with twice their index, so a count of 3 gives 0, 2, 4. The
// second loop bound keeps the writes within 256 entries whatever count is passed.
TxPageAreaParam AreaParam(uint8_t flag, TxArea area, uint16_t count) {
    TxPageAreaParam p;
    p.bPrintArea = flag;
    p.aPrintArea = area;
    p.nTableCount = count;
    for (uint16_t i = 0; i < count && i < 256; ++i) p.aTables[i] = static_cast<uint16_t>(i * 2);
    return p;
}

struct ItemCase {
    const char* name;
    // Shared pointers, because StreamCases returns its vector from a braced list and the elements
    // of such a list are copied, which a unique_ptr does not allow.
    std::shared_ptr<PlxPoolItem> item;
    std::shared_ptr<PlxPoolItem> proto;  // a default of the class, which-id as the pool has it
};

// Builds fresh items on each call. The parameter structs and text objects passed by address are
// locals, so an item must not depend on those pointers once this function has returned.
std::vector<ItemCase> StreamCases() {
    auto hf = std::make_shared<TxPageHFItem>(ATTR_PAGE_FOOTERLEFT);
    EditTextObject centre(String("Seite #SEITE#"));
    EditTextObject left(String("a\nb"));
    hf->SetCenterArea(&centre);
    hf->SetLeftArea(&left);
    TxPageTableParam table;
    table.aOptions[PAGEOPT_GRID] = 1;
    table.nScale = 75;
    table.nPages = 3;
    TxPageAreaParam area = AreaParam(1, TxArea(2, 1, 2, 3, 4), 5);
    area.bRepeatRows = 1;
    area.aRepeatRows = TxArea(2, 0, 0, 255, 1);
    // 256 is the highest table count that can be read back; a test further down shows that 257 is
    // refused.
    const TxPageAreaParam all = AreaParam(0, TxArea(), 256);
    // Several values need both bytes of a 16-bit field: 300 is 0x012C and 65535 fills the field,
    // so a store or load that dropped the high byte would show up as inequality.
    return {
        {"merge", std::make_shared<TxMergeItem>(7, 300), std::make_shared<TxMergeItem>()},
        {"merge flag", std::make_shared<TxMergeFlagItem>(MF_HOR | MF_SCENARIO), std::make_shared<TxMergeFlagItem>()},
        {"number format", std::make_shared<TxNumberFormatItem>(0x12345678u), std::make_shared<TxNumberFormatItem>()},
        {"protection", std::make_shared<TxProtectionItem>(false, true, false, true),
         std::make_shared<TxProtectionItem>()},
        {"margin", std::make_shared<TxMarginItem>(ATTR_MARGIN, 1, 2, 3, 65535), std::make_shared<TxMarginItem>()},
        {"page table", std::make_shared<TxPageTableItem>(ATTR_PAGE_TABLE, &table), std::make_shared<TxPageTableItem>()},
        {"page area", std::make_shared<TxPageAreaItem>(ATTR_PAGE_AREA, &area), std::make_shared<TxPageAreaItem>()},
        {"page area all tables", std::make_shared<TxPageAreaItem>(ATTR_PAGE_AREA, &all),
         std::make_shared<TxPageAreaItem>()},
        {"header footer", hf, std::make_shared<TxPageHFItem>(ATTR_PAGE_FOOTERLEFT)},
        {"empty header footer", std::make_shared<TxPageHFItem>(ATTR_PAGE_HEADERLEFT),
         std::make_shared<TxPageHFItem>(ATTR_PAGE_HEADERLEFT)},
    };
}

}  // namespace

TEST(TxAttrItems, StreamRoundTrips) {
    for (const ItemCase& c : StreamCases()) {
        // RoundTrip passes the sample's version to the default's Create, which only makes sense if
        // both report the same one.
        EXPECT_EQ(c.item->GetVersion(), c.proto->GetVersion()) << c.name;
        auto back = RoundTrip(*c.item, *c.proto);
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(back->Type(), c.item->Type()) << c.name;
        // Compared with the default and not with the sample: the id comes from the object Create
        // is called on. It needs its own check because operator== can ignore the id, as the
        // equality test shows for the page table item.
        EXPECT_EQ(back->Which(), c.proto->Which()) << c.name;
        EXPECT_TRUE(*back == *c.item) << c.name;
        std::unique_ptr<PlxPoolItem> clone(c.item->Clone());
        EXPECT_TRUE(*clone == *c.item) << c.name;
    }
}

// Tries each proper prefix of the stored bytes. For the 4-byte merge item these are the lengths 0,
// 1, 2 and 3, so cuts in the middle of a field are covered as well as cuts between fields.
TEST(TxAttrItems, TruncatedStreamsGiveNoItem) {
    for (const ItemCase& c : StreamCases()) {
        const std::vector<uint8_t> bytes = Bytes(*c.item);
        for (size_t len = 0; len < bytes.size(); ++len) {
            MemoryStream stream(bytes.data(), static_cast<uint32_t>(len));
            std::unique_ptr<PlxPoolItem> back(c.proto->Create(stream, c.item->GetVersion()));
            EXPECT_FALSE(back) << c.name << " cut at " << len;
            // A null result alone is not enough: the stream must carry the error too, so that code
            // which looks only at the stream notices the failure.
            EXPECT_NE(stream.GetError(), ERRCODE_NONE) << c.name << " cut at " << len;
        }
    }
}

// Pins the stored layout, which a round trip cannot do: a change made to both Store and Create
// would still round-trip but could no longer read older data. Words go low byte first, so 0x0103
// is stored as 3, 1 and 0x01020304 as 4, 3, 2, 1.
TEST(TxAttrItems, StoredBytes) {
    struct Case {
        const char* name;
        std::shared_ptr<PlxPoolItem> item;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"merge", std::make_shared<TxMergeItem>(2, 0x0103), {2, 0, 3, 1}},
        {"protection", std::make_shared<TxProtectionItem>(true, false, true, false), {1, 0, 1, 0}},
        {"margin", std::make_shared<TxMarginItem>(), {20, 0, 20, 0, 20, 0, 20, 0}},
        {"number format", std::make_shared<TxNumberFormatItem>(0x01020304u), {4, 3, 2, 1}},
        {"merge flag", std::make_shared<TxMergeFlagItem>(0x11), {0x11, 0}},
        {"page table reset", std::make_shared<TxPageTableItem>(), {0, 0, 0, 1, 1, 1, 0, 1, 0, 0, 100, 0, 0, 0}},
        // 3 flag bytes, 30 bytes of areas, a zero count.
        {"page area reset", std::make_shared<TxPageAreaItem>(), std::vector<uint8_t>(35, 0)},
        {"empty header", std::make_shared<TxPageHFItem>(ATTR_PAGE_HEADERRIGHT), {0, 0, 0}},
    };
    // Comparing whole vectors also catches extra or absent bytes at the end.
    for (const Case& c : cases) EXPECT_EQ(Bytes(*c.item), c.bytes) << c.name;
}

// Fixes which fields count for equality. Areas matter only when their flag is set, table numbers
// only below the count, and with a count of 256 the numbers do not matter at all.
TEST(TxAttrItems, Equality) {
    TxPageAreaParam unflagged1 = AreaParam(0, TxArea(1, 2, 3, 4, 5), 2);
    TxPageAreaParam unflagged2 = AreaParam(0, TxArea(9, 9, 9, 9, 9), 2);
    TxPageAreaParam flagged1 = AreaParam(1, TxArea(1, 2, 3, 4, 5), 2);
    TxPageAreaParam flagged2 = AreaParam(1, TxArea(9, 9, 9, 9, 9), 2);
    TxPageAreaParam all1 = AreaParam(0, TxArea(), 256);
    TxPageAreaParam all2 = all1;
    all2.aTables[0] = 77;
    TxPageAreaParam tables2 = unflagged1;
    // Index 1 lies within the count of 2, so this change must make the items unequal.
    tables2.aTables[1] = 77;
    TxPageAreaParam pastCount = unflagged1;
    // Index 2 is the first entry past the count of 2, so this change must go unnoticed.
    pastCount.aTables[2] = 77;
    TxPageTableParam scaled;
    scaled.nScale = 50;
    TxPageTableParam option7;
    option7.aOptions[PAGEOPT_7] = 0;

    EditTextObject text(String("Tabelle"));
    EditTextObject other(String("Tabelle2"));
    TxPageHFItem withCentre(ATTR_PAGE_HEADERRIGHT), withCentre2(ATTR_PAGE_HEADERRIGHT),
        withOther(ATTR_PAGE_HEADERRIGHT), without(ATTR_PAGE_HEADERRIGHT);
    withCentre.SetCenterArea(&text);
    withCentre2.SetCenterArea(&text);
    withOther.SetCenterArea(&other);

    struct Case {
        const char* name;
        // The reference members bind to temporaries in the table below. Braced initialisation of
        // an aggregate extends their lives to that of the array; if Case got a constructor, the
        // references would dangle.
        const PlxPoolItem& a;
        const PlxPoolItem& b;
        bool equal;
    } cases[] = {
        {"merge same", TxMergeItem(2, 3), TxMergeItem(2, 3), true},
        {"merge cols", TxMergeItem(2, 3), TxMergeItem(1, 3), false},
        {"merge rows", TxMergeItem(2, 3), TxMergeItem(2, 4), false},
        {"merge flag", TxMergeFlagItem(1), TxMergeFlagItem(2), false},
        {"number format", TxNumberFormatItem(5), TxNumberFormatItem(5), true},
        {"number format key", TxNumberFormatItem(5), TxNumberFormatItem(6), false},
        {"protection same", TxProtectionItem(), TxProtectionItem(true, false, false, false), true},
        {"protection protect", TxProtectionItem(), TxProtectionItem(false, false, false, false), false},
        {"protection hide formula", TxProtectionItem(), TxProtectionItem(true, true, false, false), false},
        {"protection hide cell", TxProtectionItem(), TxProtectionItem(true, false, true, false), false},
        {"protection hide print", TxProtectionItem(), TxProtectionItem(true, false, false, true), false},
        {"margin", TxMarginItem(), TxMarginItem(ATTR_MARGIN, 20, 20, 20, 21), false},
        {"merge vs merge flag", TxMergeItem(), TxMergeFlagItem(), false},
        {"page table reset", TxPageTableItem(), TxPageTableItem(), true},
        {"page table scale", TxPageTableItem(), TxPageTableItem(ATTR_PAGE_TABLE, &scaled), false},
        {"page table option 7", TxPageTableItem(), TxPageTableItem(ATTR_PAGE_TABLE, &option7), false},
        {"page table which not compared", TxPageTableItem(136), TxPageTableItem(200), true},
        {"unflagged areas differ", TxPageAreaItem(137, &unflagged1), TxPageAreaItem(137, &unflagged2), true},
        {"flagged areas differ", TxPageAreaItem(137, &flagged1), TxPageAreaItem(137, &flagged2), false},
        {"flag differs", TxPageAreaItem(137, &unflagged1), TxPageAreaItem(137, &flagged1), false},
        {"all tables ignore numbers", TxPageAreaItem(137, &all1), TxPageAreaItem(137, &all2), true},
        {"table number differs", TxPageAreaItem(137, &unflagged1), TxPageAreaItem(137, &tables2), false},
        {"number past count", TxPageAreaItem(137, &unflagged1), TxPageAreaItem(137, &pastCount), true},
        {"same centre text", withCentre, withCentre2, true},
        {"centre vs none", withCentre, without, false},
        {"other centre text", withCentre, withOther, false},
        {"both without", without, TxPageHFItem(ATTR_PAGE_HEADERRIGHT), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
        // Equality must not depend on which side is asked. This matters most for the pair of
        // different classes, where each side runs its own operator.
        EXPECT_EQ(c.b == c.a, c.equal) << c.name << " (reversed)";
    }
}

TEST(TxAttrItems, ValueTexts) {
    struct Case {
        const char* name;
        std::shared_ptr<PlxPoolItem> item;
        const char* text;
    } cases[] = {
        {"merge", std::make_shared<TxMergeItem>(2, 3), "MERGE:  Col = 2 Row = 3"},
        {"protection default", std::make_shared<TxProtectionItem>(),
         "Protection: Yes,Hide formula: No,Hide cell: No,Hide print: No"},
        {"protection", std::make_shared<TxProtectionItem>(false, true, true, true),
         "Protection: No,Hide formula: Yes,Hide cell: Yes,Hide print: Yes"},
        {"page table", std::make_shared<TxPageTableItem>(), "TxPageTableItem"},
        {"page area", std::make_shared<TxPageAreaItem>(), "TxPageAreaItem"},
        {"header footer", std::make_shared<TxPageHFItem>(140), "TxPageHFItem"},
        {"margin", std::make_shared<TxMarginItem>(), "Margin: 20,20,20,20"},
    };
    // EXPECT_STREQ compares characters, where EXPECT_EQ on two char pointers would compare
    // addresses. The match is exact, down to the two blanks after "MERGE:".
    for (const Case& c : cases) EXPECT_STREQ(c.item->GetValueText().GetStr(), c.text) << c.name;
}

TEST(TxAttrItems, SettersAnswerTrue) {
    TxMergeItem merge;
    EXPECT_TRUE(merge.SetColMerge(4));
    EXPECT_TRUE(merge.SetRowMerge(5));
    EXPECT_EQ(merge.GetColMerge(), 4);
    EXPECT_EQ(merge.GetRowMerge(), 5);
    TxProtectionItem prot;
    EXPECT_TRUE(prot.SetProtection(false));
    EXPECT_TRUE(prot.SetHideFormula(true));
    EXPECT_TRUE(prot.SetHideCell(true));
    EXPECT_TRUE(prot.SetHidePrint(true));
    // Compares against an item made by the constructor, which ties each setter to its argument
    // position: protection, hide formula, hide cell, hide print.
    EXPECT_TRUE(prot == TxProtectionItem(false, true, true, true));
}

TEST(TxAttrItems, PageAreaCountAbove256IsRefused) {
    MemoryStream stream;
    TxPageAreaItem().Store(stream);
    // Offset 33 is the table count: 3 flag bytes and 30 bytes of areas come before it. Only the
    // count is overwritten, so nothing else in the data can cause the refusal.
    stream.Seek(33);
    stream << uint16_t(257);
    stream.Seek(0);
    std::unique_ptr<PlxPoolItem> back(TxPageAreaItem().Create(stream, 0));
    EXPECT_FALSE(back);
    // The data is long enough, so the error must name a wrong format and not a short read.
    EXPECT_EQ(stream.GetError(), ERRCODE_IO_WRONGFORMAT);
}

TEST(TxAttrItems, PageAreaCopyTakesTablesUpToTheCount) {
    TxPageAreaParam p = AreaParam(1, TxArea(1, 1, 1, 2, 2), 3);
    p.aTables[3] = 99;  // past the count
    TxPageAreaParam copy(p);
    EXPECT_TRUE(copy == p);
    // The copy takes entries 0 to 2, which AreaParam filled with 0, 2, 4. Entry 3 keeps the copy's
    // own zero instead of the 99, and the two still compare equal because that entry lies past the
    // count.
    EXPECT_EQ(copy.aTables[2], 4);
    EXPECT_EQ(copy.aTables[3], 0);
}

// An absent line loses to a present one, then the greater total width wins, then a single line
// beats a double one. If nothing separates them the first wins, so two equal lines give true in
// both orders and the result is not a strict ordering.
TEST(TxAttrItems, BorderLinePriority) {
    const BorderLine single20(Color(), 20);
    // Differs from single20 in colour only, which shows that colour has no say in the ranking.
    const BorderLine single20b(Color(COL_RED), 20);
    const BorderLine single30(Color(), 30);
    // The total adds up the three widths: 10 + 10 + 10 = 30 here, level with single30, and 20 + 10
    // + 10 = 40 for the next line, which beats it.
    const BorderLine double30(Color(), 10, 10, 10);
    const BorderLine double40(Color(), 20, 10, 10);
    struct Case {
        const char* name;
        const BorderLine* a;
        const BorderLine* b;
        bool first;
    } cases[] = {
        {"both absent", nullptr, nullptr, false},
        {"b absent", &single20, nullptr, true},
        {"a absent", nullptr, &single20, false},
        {"equal singles: first wins", &single20, &single20b, true},
        {"equal singles reversed", &single20b, &single20, true},
        {"wider wins", &single20, &single30, false},
        {"wider first", &single30, &single20, true},
        {"double loses to single of same total", &double30, &single30, false},
        {"single beats double of same total", &single30, &double30, true},
        {"wider double wins", &double40, &single30, true},
        {"equal doubles", &double30, &double30, true},
    };
    for (const Case& c : cases) EXPECT_EQ(HasBorderLinePriority(c.a, c.b), c.first) << c.name;
}

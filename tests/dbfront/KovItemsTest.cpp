/*
 * Checks how pool items turn their values into German display texts, how a type item is stored and
 * created again, and how selection items compare and share their rows. Values outside the known
 * range give an empty text. A stored item holds its value only, so the item that creates it
 * supplies the Which id. Copies and clones of a selection item refer to one counted list, and a
 * change to it shows in all of them.
 */
#include <memory>

#include <gtest/gtest.h>

#include "dbfront/KovItems.h"
#include "rtools/ObStream.h"

namespace {

TEST(KovItemsTest, ValueTexts) {
    struct Case {
        std::unique_ptr<PlxPoolItem> pItem;
        const char* pText;  // UTF-8
    };
    // A plain array, as the unique_ptr members cannot be copied out of an initializer list into a
    // vector.
    Case aCases[] = {
        {std::make_unique<KovCmdModeItem>(1, KOV_CMD_OPEN), "Oeffnen"},
        {std::make_unique<KovCmdModeItem>(1, KOV_CMD_DELETE), "Loeschen"},
        {std::make_unique<KovCmdModeItem>(1, 4), ""},
        {std::make_unique<KovDocTypeItem>(1, KOV_DOC_MODULE), "Modul"},
        {std::make_unique<KovDocTypeItem>(1, 5), ""},
        {std::make_unique<KovDbFieldTypeItem>(KOV_WHICH_FIELDTYPE, 7), "Binär"},
        {std::make_unique<KovDbFieldTypeItem>(KOV_WHICH_FIELDTYPE, 8), ""},
        {std::make_unique<KovDbIndexTypeItem>(KOV_WHICH_INDEXTYPE, 2), "Eindeutiger Index"},
        {std::make_unique<KovDbNumericTypeItem>(KOV_WHICH_NUMERICTYPE, 4), "Währung"},
    };
    for (const Case& rCase : aCases)
        EXPECT_EQ(rCase.pItem->GetValueText(), String::FromUtf8(rCase.pText)) << rCase.pText;
    EXPECT_EQ(KovDbIndexTypeItem().GetValueCount(), 3);
    EXPECT_EQ(KovDbNumericTypeItem().GetValueTextByPos(0), String("Ganzzahl"));
}

TEST(KovItemsTest, StoredTypeItemKeepsWhichOfTheCreatingItem) {
    MemoryStream aStream;
    KovDbFieldTypeItem(KOV_WHICH_FIELDTYPE, 5).Store(aStream);
    // The two bytes are the value alone; the Which id is not among them.
    EXPECT_EQ(aStream.GetEndOfData(), 2u);
    aStream.Seek(0);
    const KovDbFieldTypeItem aPrototype(240);
    std::unique_ptr<PlxPoolItem> pItem(aPrototype.Create(aStream, KOV_ITEM_VERSION));
    ASSERT_TRUE(pItem);
    EXPECT_EQ(pItem->Which(), 240);
    EXPECT_TRUE(*pItem == KovDbFieldTypeItem(240, 5));
    EXPECT_FALSE(*pItem == KovDbIndexTypeItem(240, 5));  // another type
    // A newer stored version is refused.
    aStream.Seek(0);
    // The stream is rewound first, so the version is the only reason to refuse. The caller gets
    // null and an error on the stream.
    EXPECT_EQ(aPrototype.Create(aStream, KOV_ITEM_VERSION + 1), nullptr);
    EXPECT_EQ(aStream.GetError(), ERRCODE_IO_WRONGFORMAT);
}

// Equality looks at the row numbers and their order, not at whether the list object is the same.
TEST(KovItemsTest, SelectionItemsCompareListsAndClonesShareThem) {
    KovSelectionListRef aRows;
    aRows->assign({4, 6});
    KovSelectionListRef aSame;
    aSame->assign({4, 6});
    KovSelectionListRef aSwapped;
    aSwapped->assign({6, 4});
    const KovSelectionItem aItem(12205, aRows);
    EXPECT_TRUE(aItem == KovSelectionItem(12205, aSame));
    EXPECT_FALSE(aItem == KovSelectionItem(12205, aSwapped));
    EXPECT_EQ(aItem.GetValueText(), String("4;6"));
    EXPECT_EQ(KovSelectionItem(12208).GetValueText(), String());

    std::unique_ptr<PlxPoolItem> pClone(aItem.Clone());
    // Added after cloning, yet the clone shows the 9: Clone() shares the list and does not copy
    // the rows.
    aRows->push_back(9);
    EXPECT_EQ(pClone->GetValueText(), String("4;6;9"));
    EXPECT_EQ(aRows.GetRefCount(), 3);  // aRows, the item, the clone
    pClone.reset();
    EXPECT_EQ(aRows.GetRefCount(), 2);
}

}  // namespace

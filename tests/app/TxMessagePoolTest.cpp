// The message pool's which-ids, defaults and slots, and the comparison of
// its item classes.
#include <memory>

#include <gtest/gtest.h>

#include "app/TxMessagePool.h"
#include "core/TxDocumentPool.h"
#include "textengine/EditTextObject.h"

namespace {

// Checks the pool from both sides: slots must map to the fixed which-ids, and each which-id asked
// for must yield a default of the expected class or content.
TEST(TxMessagePoolTest, WhichIdsAndSlots) {
    TxMessagePool aPool;
    EXPECT_EQ(aPool.GetName(), String("TxMessagePool"));
    EXPECT_EQ(aPool.GetFirstWhich(), 1100);
    EXPECT_EQ(aPool.GetLastWhich(), 1110);
    // The nine rows cover 1102 to 1110 once each, in no order; 1100 and 1101 are not looked up by
    // slot here.
    const struct {
        uint16_t nSlot;
        uint16_t nWhich;
    } aRows[] = {{20340, 1106}, {20322, 1103}, {20327, 1104}, {20328, 1105}, {20337, 1107},
                 {20106, 1108}, {20037, 1109}, {5320, 1110},  {10047, 1102}};
    for (const auto& r : aRows) EXPECT_EQ(aPool.GetWhich(r.nSlot), r.nWhich) << r.nSlot;
    // Defaults answer every which-id; the document pool behind answers 100..143.
    EXPECT_TRUE(aPool.GetDefaultItem(1103).IsA(TxSortItem::StaticType()));
    EXPECT_TRUE(aPool.GetDefaultItem(1101).IsA(TxCursorPosItem::StaticType()));
    // The cast is unchecked, so the default for 1109 must remain a TxUserListItem; the same holds
    // for 1110 and PlxBoolItem below.
    EXPECT_EQ(static_cast<const TxUserListItem&>(aPool.GetDefaultItem(1109)).GetUserList(), nullptr);
    EXPECT_FALSE(static_cast<const PlxBoolItem&>(aPool.GetDefaultItem(1110)).GetValue());
    EXPECT_TRUE(aPool.IsServed(123));
    EXPECT_TRUE(aPool.GetDefaultItemPtr(100));
    EXPECT_EQ(aPool.GetDefaultItem(1105).GetValueText(), String("SubTotalItem"));
}

TEST(TxMessagePoolTest, ItemComparison) {
    // Only the addresses matter. No view exists at them, so constructing, cloning and comparing
    // the items must not follow the pointers.
    const TxViewState* pViewA = reinterpret_cast<const TxViewState*>(0x10);
    const TxViewState* pViewB = reinterpret_cast<const TxViewState*>(0x20);
    TxSortParams aSort;
    TxSortParams aOtherSort;
    // Flipped rather than set, so the two parameter sets differ whatever the default is.
    aOtherSort.bHasHeader = !aOtherSort.bHasHeader;
    TxUserListSet aEmptySet;
    TxUserListItem aNoList(1109), aNoList2(1109), aWithEmpty(1109);
    // An empty set still counts as a list, so this item must differ from one that was given none.
    aWithEmpty.SetUserList(aEmptySet);
    const EditTextObject aRich1(String("a")), aRich2(String("b"));
    const TxAddress a0(0, 0, 0), a1(1, 2, 0);
    // Equality needs the same class, which-id and compared contents. A sort item built with null
    // parameters must equal one built from default TxSortParams, while input status items ignore
    // their rich text.
    const struct {
        const char* pName;
        std::unique_ptr<PlxPoolItem> pA, pB;
        bool bEqual;
    } aRows[] = {
        {"sort items, equal parameters, different views", std::make_unique<TxSortItem>(1103, pViewA, &aSort),
         std::make_unique<TxSortItem>(1103, pViewB, &aSort), false},
        {"sort items, same view and parameters", std::make_unique<TxSortItem>(1103, pViewA, &aSort),
         std::make_unique<TxSortItem>(1103, pViewA, nullptr), true},
        {"sort items, other parameters", std::make_unique<TxSortItem>(1103, &aSort),
         std::make_unique<TxSortItem>(1103, &aOtherSort), false},
        {"user lists, both without", std::unique_ptr<PlxPoolItem>(aNoList.Clone()),
         std::unique_ptr<PlxPoolItem>(aNoList2.Clone()), true},
        {"user lists, empty set against none", std::unique_ptr<PlxPoolItem>(aWithEmpty.Clone()),
         std::unique_ptr<PlxPoolItem>(aNoList.Clone()), false},
        {"input status differing in the rich text only",
         std::make_unique<TxInputStatusItem>(20100, a1, a0, a1, String("=A1"), &aRich1),
         std::make_unique<TxInputStatusItem>(20100, a1, a0, a1, String("=A1"), &aRich2), true},
        {"input status, other text", std::make_unique<TxInputStatusItem>(20100, a1, a0, a1, String("1"), nullptr),
         std::make_unique<TxInputStatusItem>(20100, a1, a0, a1, String("2"), nullptr), false},
        {"input status, other cursor", std::make_unique<TxInputStatusItem>(20100, a1, a0, a1, String("1"), nullptr),
         std::make_unique<TxInputStatusItem>(20100, a0, a0, a1, String("1"), nullptr), false},
        {"cursor positions", std::make_unique<TxCursorPosItem>(1101, 1, 2, 0),
         std::make_unique<TxCursorPosItem>(1101, a1), true},
        {"same class, other which-id", std::make_unique<TxCursorPosItem>(1101, a1),
         std::make_unique<TxCursorPosItem>(20000, a1), false},
        {"other classes", std::make_unique<TxPivotItem>(1107, nullptr),
         std::make_unique<TxConsolidateItem>(1107, nullptr), false},
    };
    // The rows hold unique_ptr members and cannot be copied, so the loop has to bind by reference.
    for (const auto& r : aRows) {
        EXPECT_EQ(*r.pA == *r.pB, r.bEqual) << r.pName;
        // Clone hands over ownership. This check cannot notice a lost rich text, because the
        // comparison ignores it; the block after the loop covers that.
        std::unique_ptr<PlxPoolItem> pCopy(r.pA->Clone());
        EXPECT_TRUE(*pCopy == *r.pA) << r.pName << " (clone)";
    }
    // The clone of an input status owns a rich-text object of its own.
    TxInputStatusItem aStatus(20100, 0, 1, 2, 1, 2, 3, 4, String("x"), &aRich1);
    std::unique_ptr<PlxPoolItem> pCopy(aStatus.Clone());
    const auto& rCopy = static_cast<const TxInputStatusItem&>(*pCopy);
    // Both pointers must be set first: a clone that dropped its rich text would return null and
    // still pass the inequality below.
    ASSERT_TRUE(rCopy.GetEditData() && aStatus.GetEditData());
    EXPECT_NE(rCopy.GetEditData(), aStatus.GetEditData());
    // The last two constructor arguments, 3 and 4, come back as the first two parts of the end
    // address.
    EXPECT_EQ(rCopy.GetEndPos(), TxAddress(3, 4, 0));
}

}  // namespace

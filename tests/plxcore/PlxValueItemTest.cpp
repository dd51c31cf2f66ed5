/*
 * Checks the simple value items one class at a time: equality, hash, text, stored size and the way
 * through a stream and back. A table supplies factories for each class, and one loop applies the
 * same checks to them all. The remaining tests cover type relations, a stream that ends too early
 * and the limits of the reference count.
 */
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxStringItem.h"
#include "rtools/ObStream.h"

namespace {

// Create acts as a factory on an existing item: the item supplies class and which-id, the stream
// the value. The caller owns the result.
std::unique_ptr<PlxPoolItem> RoundTrip(const PlxPoolItem& rItem) {
    MemoryStream aStream;
    rItem.Store(aStream);
    aStream.Seek(0);
    std::unique_ptr<PlxPoolItem> p(rItem.Create(aStream, rItem.GetVersion()));
    EXPECT_EQ(aStream.GetError(), ERRCODE_NONE);
    return p;
}

// Holds factories instead of items because each case needs two equal but separate objects and a
// third with another value.
struct ValueCase {
    const char* pName;
    std::function<PlxPoolItem*()> aMake;
    std::function<PlxPoolItem*()> aMakeOther;  // same class, other value
    const char* pText;
    uint32_t nStoredBytes;
};

TEST(PlxValueItem, EqualityRoundTripAndText) {
    const ValueCase aCases[] = {
        {"bool", [] { return new PlxBoolItem(5, true); }, [] { return new PlxBoolItem(5, false); }, "TRUE", 1},
        {"byte", [] { return new PlxByteItem(5, 200); }, [] { return new PlxByteItem(5, 7); }, "200", 1},
        {"int16", [] { return new PlxInt16Item(5, -300); }, [] { return new PlxInt16Item(5, 300); }, "-300", 2},
        {"uint16", [] { return new PlxUInt16Item(5, 65535); }, [] { return new PlxUInt16Item(5, 1); }, "65535", 2},
        {"int32", [] { return new PlxInt32Item(5, -70000); }, [] { return new PlxInt32Item(5, 70000); }, "-70000", 4},
        {"uint32", [] { return new PlxUInt32Item(5, 4000000000u); }, [] { return new PlxUInt32Item(5, 0); },
         "4000000000", 4},
        {"enum", [] { return new PlxEnumItem(5, 3); }, [] { return new PlxEnumItem(5, 4); }, "3", 2},
        {"string", [] { return new PlxStringItem(5, String("Gr\xFC\xDF")); },
         [] { return new PlxStringItem(5, String("x")); }, "Gr\xFC\xDF", 6},
    };
    for (const ValueCase& c : aCases) {
        SCOPED_TRACE(c.pName);
        std::unique_ptr<PlxPoolItem> a(c.aMake()), b(c.aMake()), other(c.aMakeOther());
        EXPECT_TRUE(*a == *b);
        EXPECT_FALSE(*a == *other);
        EXPECT_EQ(a->HashCode(), b->HashCode());
        // The which-id is part of equality. It changes after the hashes are compared, and only on
        // b, so a keeps which-id 5 for the round trip below.
        b->SetWhich(6);
        EXPECT_FALSE(*a == *b) << "which-ids differ";
        EXPECT_EQ(std::string(a->GetValueText().GetStr()), c.pText);

        MemoryStream aStream;
        a->Store(aStream);
        // Numbers take their own width. The string takes 6 bytes: a two-byte length and four
        // characters, one byte each.
        EXPECT_EQ(aStream.GetEndOfData(), c.nStoredBytes);
        std::unique_ptr<PlxPoolItem> back = RoundTrip(*a);
        ASSERT_TRUE(back);
        EXPECT_TRUE(*back == *a);
        EXPECT_EQ(back->Type(), a->Type());
        // References are not part of the stored value, so an item fresh from a stream starts with
        // none.
        EXPECT_EQ(back->GetRefCount(), 0);
    }
}

// An enum item passes as a PlxUInt16Item for IsA, but equality asks for the same class.
TEST(PlxValueItem, TypesAndIsA) {
    PlxEnumItem aEnum(1, 2);
    PlxUInt16Item aUInt(1, 2);
    EXPECT_TRUE(aEnum.IsA(PlxEnumItem::StaticType()));
    EXPECT_TRUE(aEnum.IsA(PlxUInt16Item::StaticType()));
    EXPECT_TRUE(aEnum.IsA(PlxPoolItem::StaticType()));
    EXPECT_FALSE(aUInt.IsA(PlxEnumItem::StaticType()));
    EXPECT_FALSE(aEnum.IsA(PlxBoolItem::StaticType()));
    // Same value, different classes: not equal either way.
    EXPECT_FALSE(aEnum == aUInt);
    EXPECT_FALSE(aUInt == aEnum);
}

// The item needs four bytes and the stream has one. Failure is read from the stream's error, not
// from the returned pointer.
TEST(PlxValueItem, TruncatedStreamSetsError) {
    const uint8_t aByte[1] = {1};
    MemoryStream aStream(aByte, 1);
    PlxInt32Item aItem(1, 0);
    std::unique_ptr<PlxPoolItem> p(aItem.Create(aStream, 0));
    EXPECT_NE(aStream.GetError(), ERRCODE_NONE);
}

// Once the count reaches the maximum, the true number of holders is unknown, so it stays there and
// the item can't be freed too early. At the other end, releasing at 0 stays 0 and doesn't wrap
// around.
TEST(PlxValueItem, RefCountSaturates) {
    PlxBoolItem aItem(1);
    aItem.SetRefCount(PLX_REFCOUNT_MAX - 1);
    EXPECT_EQ(aItem.AddRef(), PLX_REFCOUNT_MAX);
    EXPECT_EQ(aItem.AddRef(), PLX_REFCOUNT_MAX);
    EXPECT_EQ(aItem.ReleaseRef(), PLX_REFCOUNT_MAX) << "a saturated count never counts down";
    aItem.SetRefCount(0);
    EXPECT_EQ(aItem.ReleaseRef(), 0);
}

}  // namespace

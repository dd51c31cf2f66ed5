/*
 * Implements comparing, hashing, printing, cloning and streaming for the small value items. Store
 * writes the bare value without type or which-id, so Create has to be called on an item that
 * already has the right class and which-id, such as a pool default, and takes both from its clone.
 * Create reports no read failure itself; its caller must check the stream's error, as
 * PlxItemPool::LoadCreate does. Items that compare equal also hash equal, which the lookup in
 * PlxItemPool::Put relies on.
 */
#include "plxcore/PlxIntItem.h"

#include <functional>

#include "rtools/ObStream.h"

// The integral items differ only in their value type; one macro writes them.
#define PLX_INT_ITEM_IMPL(Class, ValueType)                                        \
    PLX_IMPL_TYPEINFO(Class, PlxPoolItem)                                          \
    bool Class::operator==(const PlxPoolItem& rItem) const {                       \
        return Type() == rItem.Type() && Which() == rItem.Which() &&               \
               GetValue() == static_cast<const Class&>(rItem).GetValue();          \
    }                                                                              \
    String Class::GetValueText() const { return String().AppendNumber(nValue_); }  \
    PlxPoolItem* Class::Create(ObStream& rStream, uint16_t) const {                \
        ValueType nValue = 0;                                                      \
        rStream >> nValue;                                                         \
        Class* pItem = static_cast<Class*>(Clone());                               \
        pItem->SetValue(nValue);                                                   \
        return pItem;                                                              \
    }                                                                              \
    ObStream& Class::Store(ObStream& rStream) const { return rStream << nValue_; } \
    PlxPoolItem* Class::Clone(PlxItemPool*) const { return new Class(*this); }     \
    size_t Class::HashCode() const { return PlxHashCombine(std::hash<const void*>()(Type()), size_t(nValue_)); }

// The hash leaves out the which-id although equality tests it; PlxItemPool keeps one hash table
// per which-id, so nothing is lost there. A 7 in a PlxInt16Item and a 7 in a PlxInt32Item differ
// in Type() and so are not equal.
PLX_INT_ITEM_IMPL(PlxInt16Item, int16_t)
PLX_INT_ITEM_IMPL(PlxUInt16Item, uint16_t)
PLX_INT_ITEM_IMPL(PlxInt32Item, int32_t)
PLX_INT_ITEM_IMPL(PlxUInt32Item, uint32_t)

// The byte item's text is a number, not a character.
PLX_IMPL_TYPEINFO(PlxByteItem, PlxPoolItem)
bool PlxByteItem::operator==(const PlxPoolItem& rItem) const {
    // The type test comes first because the cast below is valid only once the types match; &&
    // stops before it otherwise.
    return Type() == rItem.Type() && Which() == rItem.Which() &&
           nValue_ == static_cast<const PlxByteItem&>(rItem).nValue_;
}
String PlxByteItem::GetValueText() const { return String().AppendNumber(uint32_t(nValue_)); }
PlxPoolItem* PlxByteItem::Create(ObStream& rStream, uint16_t) const {
    uint8_t nValue = 0;
    rStream >> nValue;
    PlxByteItem* pItem = static_cast<PlxByteItem*>(Clone());
    pItem->SetValue(nValue);
    return pItem;
}
ObStream& PlxByteItem::Store(ObStream& rStream) const { return rStream << nValue_; }
PlxPoolItem* PlxByteItem::Clone(PlxItemPool*) const { return new PlxByteItem(*this); }
size_t PlxByteItem::HashCode() const { return PlxHashCombine(std::hash<const void*>()(Type()), nValue_); }

PLX_IMPL_TYPEINFO(PlxBoolItem, PlxPoolItem)
bool PlxBoolItem::operator==(const PlxPoolItem& rItem) const {
    return Type() == rItem.Type() && Which() == rItem.Which() &&
           bValue_ == static_cast<const PlxBoolItem&>(rItem).bValue_;
}
String PlxBoolItem::GetValueText() const { return String(bValue_ ? "TRUE" : "FALSE"); }
PlxPoolItem* PlxBoolItem::Create(ObStream& rStream, uint16_t) const {
    uint8_t nValue = 0;
    rStream >> nValue;
    PlxBoolItem* pItem = static_cast<PlxBoolItem*>(Clone());
    pItem->SetValue(nValue != 0);
    return pItem;
}
// Writes an explicit 0 or 1 so that the stored width does not depend on the size of bool.
ObStream& PlxBoolItem::Store(ObStream& rStream) const { return rStream << uint8_t(bValue_ ? 1 : 0); }
PlxPoolItem* PlxBoolItem::Clone(PlxItemPool*) const { return new PlxBoolItem(*this); }
size_t PlxBoolItem::HashCode() const { return PlxHashCombine(std::hash<const void*>()(Type()), bValue_ ? 1 : 0); }

// Comparing, hashing and streaming come from PlxUInt16Item. Clone has to be overridden because the
// inherited Create clones the item it is called on: without it, an enum item would be copied as a
// plain PlxUInt16Item and lose its type.
PLX_IMPL_TYPEINFO(PlxEnumItem, PlxUInt16Item)
PlxPoolItem* PlxEnumItem::Clone(PlxItemPool*) const { return new PlxEnumItem(*this); }

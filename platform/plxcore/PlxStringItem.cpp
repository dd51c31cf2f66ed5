/*
 * Holds a text as a pool item. Equality looks at type, which-id and text, while the hash leaves
 * out the which-id, which still gives equal items equal codes.
 */
#include "plxcore/PlxStringItem.h"

#include <functional>

#include "rtools/ObStream.h"

PLX_IMPL_TYPEINFO(PlxStringItem, PlxPoolItem)

bool PlxStringItem::operator==(const PlxPoolItem& rItem) const {
    return Type() == rItem.Type() && Which() == rItem.Which() &&
           aValue_.Equals(static_cast<const PlxStringItem&>(rItem).aValue_);
}

String PlxStringItem::GetValueText() const { return aValue_; }

PlxPoolItem* PlxStringItem::Create(ObStream& rStream, uint16_t) const {
    String aValue;
    rStream >> aValue;
    // The clone brings the which-id along, and a derived class when it overrides Clone; only the
    // text is then replaced.
    PlxStringItem* pItem = static_cast<PlxStringItem*>(Clone());
    pItem->SetValue(aValue);
    return pItem;
}

ObStream& PlxStringItem::Store(ObStream& rStream) const { return rStream << aValue_; }

PlxPoolItem* PlxStringItem::Clone(PlxItemPool*) const { return new PlxStringItem(*this); }

size_t PlxStringItem::HashCode() const { return PlxHashCombine(std::hash<const void*>()(Type()), aValue_.Hash()); }

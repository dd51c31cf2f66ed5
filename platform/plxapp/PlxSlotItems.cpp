/*
 * Compares style and string-list items by type, which-id and content, and clones each slot item as
 * its own class into a new object.
 */
#include "plxapp/PlxSlotItems.h"

PLX_IMPL_TYPEINFO(PlxStyleItem, PlxPoolItem)

bool PlxStyleItem::operator==(const PlxPoolItem& rItem) const {
    // The type is compared first because the cast below is valid only for another PlxStyleItem.
    if (rItem.Type() != Type() || rItem.Which() != Which()) return false;
    const auto& r = static_cast<const PlxStyleItem&>(rItem);
    return r.aName_ == aName_ && r.nFamily_ == nFamily_;
}

PlxPoolItem* PlxStyleItem::Clone(PlxItemPool*) const { return new PlxStyleItem(*this); }

PLX_IMPL_TYPEINFO(PlxEnumSlotItem, PlxUInt16Item)

PlxPoolItem* PlxEnumSlotItem::Clone(PlxItemPool*) const { return new PlxEnumSlotItem(*this); }

PLX_IMPL_TYPEINFO(PlxStringListItem, PlxPoolItem)

bool PlxStringListItem::operator==(const PlxPoolItem& rItem) const {
    return rItem.Type() == Type() && rItem.Which() == Which() &&
           static_cast<const PlxStringListItem&>(rItem).aList_ == aList_;
}

PlxPoolItem* PlxStringListItem::Clone(PlxItemPool*) const { return new PlxStringListItem(*this); }

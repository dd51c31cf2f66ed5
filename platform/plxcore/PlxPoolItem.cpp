/*
 * Gives derived items neutral defaults: a class without a stored form reads and writes nothing,
 * and its Create goes straight to the virtual Clone. The base comparison and hash both rest on the
 * address that Type() answers.
 */
#include "plxcore/PlxPoolItem.h"

#include <functional>

#include "rtools/ObStream.h"

PLX_IMPL_TYPEINFO_ROOT(PlxPoolItem)

PlxPoolItem::PlxPoolItem(uint16_t nWhich) : nWhich_(nWhich) {}

PlxPoolItem::PlxPoolItem(const PlxPoolItem& rItem) : nWhich_(rItem.nWhich_) {}

PlxPoolItem& PlxPoolItem::operator=(const PlxPoolItem& rItem) {
    nWhich_ = rItem.nWhich_;
    return *this;
}

PlxPoolItem::~PlxPoolItem() = default;

bool PlxPoolItem::operator==(const PlxPoolItem& rItem) const { return Type() == rItem.Type(); }

String PlxPoolItem::GetValueText() const { return String(); }

uint16_t PlxPoolItem::GetVersion() const { return 0; }

PlxPoolItem* PlxPoolItem::Create(ObStream&, uint16_t) const { return Clone(); }

ObStream& PlxPoolItem::Store(ObStream& rStream) const { return rStream; }

size_t PlxPoolItem::HashCode() const { return std::hash<const void*>()(Type()); }

uint16_t PlxPoolItem::AddRef() {
    if (nRefCount_ != PLX_REFCOUNT_MAX) ++nRefCount_;
    return nRefCount_;
}

uint16_t PlxPoolItem::ReleaseRef() {
    // A count of PLX_REFCOUNT_MAX no longer tells how many holders there are, so counting down
    // from it could reach 0 while some still hold the item.
    if (nRefCount_ != 0 && nRefCount_ != PLX_REFCOUNT_MAX) --nRefCount_;
    return nRefCount_;
}

PLX_IMPL_TYPEINFO(PlxVoidItem, PlxPoolItem)

bool PlxVoidItem::operator==(const PlxPoolItem& rItem) const {
    return PlxPoolItem::operator==(rItem) && Which() == rItem.Which();
}

PlxPoolItem* PlxVoidItem::Clone(PlxItemPool*) const { return new PlxVoidItem(*this); }

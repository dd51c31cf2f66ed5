/*
 * Gives the horizontal and the vertical justification item their stream version and their copying,
 * and leaves the value itself to PlxEnumItem. Both Create methods refuse a version above 1 before
 * the base class reads anything.
 */
#include "obitems/JustifyItem.h"

#include "rtools/ObStream.h"

namespace {
constexpr uint16_t JUSTIFY_VERSION = 1;
}

PLX_IMPL_TYPEINFO(HorJustifyItem, PlxEnumItem)

uint16_t HorJustifyItem::GetVersion() const { return JUSTIFY_VERSION; }

PlxPoolItem* HorJustifyItem::Create(ObStream& rStream, uint16_t nVersion) const {
    if (nVersion > JUSTIFY_VERSION) {
        rStream.SetError(ERRCODE_IO_WRONGFORMAT);
        return nullptr;
    }
    // Qualified so that the base method runs; a plain Create call would come back to this
    // override.
    return PlxEnumItem::Create(rStream, nVersion);
}

PlxPoolItem* HorJustifyItem::Clone(PlxItemPool*) const { return new HorJustifyItem(*this); }

PLX_IMPL_TYPEINFO(VerJustifyItem, PlxEnumItem)

uint16_t VerJustifyItem::GetVersion() const { return JUSTIFY_VERSION; }

PlxPoolItem* VerJustifyItem::Create(ObStream& rStream, uint16_t nVersion) const {
    if (nVersion > JUSTIFY_VERSION) {
        rStream.SetError(ERRCODE_IO_WRONGFORMAT);
        return nullptr;
    }
    return PlxEnumItem::Create(rStream, nVersion);
}

PlxPoolItem* VerJustifyItem::Clone(PlxItemPool*) const { return new VerJustifyItem(*this); }

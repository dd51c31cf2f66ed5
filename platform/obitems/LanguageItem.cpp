/*
 * Gives the 16-bit language item its own stream version: Create answers a version above 1 with a
 * stream error and null, and otherwise leaves the reading to PlxUInt16Item.
 */
#include "obitems/LanguageItem.h"

#include "rtools/ObStream.h"

namespace {
constexpr uint16_t LANGUAGE_VERSION = 1;
}

PLX_IMPL_TYPEINFO(LanguageItem, PlxUInt16Item)

uint16_t LanguageItem::GetVersion() const { return LANGUAGE_VERSION; }

PlxPoolItem* LanguageItem::Create(ObStream& rStream, uint16_t nVersion) const {
    if (nVersion > LANGUAGE_VERSION) {
        rStream.SetError(ERRCODE_IO_WRONGFORMAT);
        return nullptr;
    }
    return PlxUInt16Item::Create(rStream, nVersion);
}

PlxPoolItem* LanguageItem::Clone(PlxItemPool*) const { return new LanguageItem(*this); }

// Items that only command slots carry (never pooled, never stored).
//
// PlxStyleItem: the name and family of the current style (family 2 cell
// styles, 8 page styles). PlxEnumSlotItem: the state of an enumerated slot,
// the slot id of its current member (0: none). PlxStringListItem: a list of
// texts (the state of a slot that offers choices).
#pragma once

#include <cstdint>
#include <vector>

#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxPoolItem.h"
#include "rtools/String.h"

class PlxStyleItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    explicit PlxStyleItem(uint16_t nWhich = 0, const String& rName = String(), uint16_t nFamily = 0)
        : PlxPoolItem(nWhich), aName_(rName), nFamily_(nFamily) {}
    const String& GetStyleName() const { return aName_; }
    uint16_t GetFamily() const { return nFamily_; }
    bool operator==(const PlxPoolItem& rItem) const override;
    String GetValueText() const override { return aName_; }
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;

private:
    String aName_;
    uint16_t nFamily_;
};

class PlxEnumSlotItem : public PlxUInt16Item {
    PLX_TYPEINFO()
public:
    explicit PlxEnumSlotItem(uint16_t nWhich = 0, uint16_t nCurrentSlot = 0) : PlxUInt16Item(nWhich, nCurrentSlot) {}
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
};

class PlxStringListItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    explicit PlxStringListItem(uint16_t nWhich = 0, std::vector<String> aList = {})
        : PlxPoolItem(nWhich), aList_(std::move(aList)) {}
    const std::vector<String>& GetList() const { return aList_; }
    bool operator==(const PlxPoolItem& rItem) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;

private:
    std::vector<String> aList_;
};

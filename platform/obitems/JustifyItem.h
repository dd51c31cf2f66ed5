// Horizontal and vertical justification of a cell's content.
// Stream forms (version 1): u16 value. Value text: the value in decimal.
#pragma once

#include "plxcore/PlxIntItem.h"

// Defines the justification values and two enumeration items that carry them as plain 16-bit
// numbers. These numbers are what the stream form holds, so renumbering an enumerator would change
// the meaning of stored data.
enum HorJustify : uint16_t {
    HOR_JUSTIFY_STANDARD = 0,
    HOR_JUSTIFY_LEFT = 1,
    HOR_JUSTIFY_CENTER = 2,
    HOR_JUSTIFY_RIGHT = 3,
    HOR_JUSTIFY_BLOCK = 4,
    HOR_JUSTIFY_REPEAT = 5,
};
// Numbered apart from HorJustify: 3 is the bottom here but the right side there, so a value has to
// be read with the enum of its own item.
enum VerJustify : uint16_t {
    VER_JUSTIFY_STANDARD = 0,
    VER_JUSTIFY_TOP = 1,
    VER_JUSTIFY_CENTER = 2,
    VER_JUSTIFY_BOTTOM = 3,
};

class HorJustifyItem : public PlxEnumItem {
    PLX_TYPEINFO()
public:
    explicit HorJustifyItem(uint16_t nWhich = 0, uint16_t nJustify = HOR_JUSTIFY_STANDARD)
        : PlxEnumItem(nWhich, nJustify) {}
    // The values run from 0 without gaps, so the last one plus 1 is the count, here 6. An
    // enumerator added after HOR_JUSTIFY_REPEAT has to be used here instead.
    uint16_t GetValueCount() const override { return HOR_JUSTIFY_REPEAT + 1; }
    uint16_t GetVersion() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
};

class VerJustifyItem : public PlxEnumItem {
    PLX_TYPEINFO()
public:
    explicit VerJustifyItem(uint16_t nWhich = 0, uint16_t nJustify = VER_JUSTIFY_STANDARD)
        : PlxEnumItem(nWhich, nJustify) {}
    // Same rule as for the horizontal item: 3 + 1 gives 4 values.
    uint16_t GetValueCount() const override { return VER_JUSTIFY_BOTTOM + 1; }
    uint16_t GetVersion() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
};

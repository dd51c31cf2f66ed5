// The language of a text: a 16-bit language id (1031 German).
// Stream form (version 1): u16 language. Value text: the id in decimal.
#pragma once

#include "plxcore/PlxIntItem.h"

constexpr uint16_t LANGUAGE_GERMAN = 1031;

class LanguageItem : public PlxUInt16Item {
    PLX_TYPEINFO()
public:
    explicit LanguageItem(uint16_t nWhich = 0, uint16_t nLanguage = LANGUAGE_GERMAN)
        : PlxUInt16Item(nWhich, nLanguage) {}
    uint16_t GetLanguage() const { return GetValue(); }
    void SetLanguage(uint16_t n) { SetValue(n); }
    uint16_t GetVersion() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
};

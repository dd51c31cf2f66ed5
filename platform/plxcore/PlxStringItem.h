// The framework's text item. Stream form (version 0): the String in the tools
// library's stored form. Value text: the text itself.
#pragma once

#include "plxcore/PlxPoolItem.h"
#include "rtools/String.h"

class PlxStringItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    explicit PlxStringItem(uint16_t nWhich = 0, const String& rValue = String())
        : PlxPoolItem(nWhich), aValue_(rValue) {}
    const String& GetValue() const { return aValue_; }
    void SetValue(const String& rValue) { aValue_ = rValue; }

    bool operator==(const PlxPoolItem& rItem) const override;
    String GetValueText() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    ObStream& Store(ObStream& rStream) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
    size_t HashCode() const override;

private:
    String aValue_;
};

// The framework's value items: a bool, a byte, a signed or unsigned 16-bit or
// 32-bit value, and the 16-bit enumeration item.
//
// Stream forms (version 0): the value in its own width, little-endian; a bool
// is one byte 0 or 1 (any other byte reads as true).
// Value texts: decimal numbers; a bool gives "TRUE" or "FALSE".
// Two items are equal when they have the same type, which-id and value.
//
// Create of every class here clones the item it is called on and reads the
// value, so a derived class that only fixes the which-id or adds accessors
// needs nothing but its own Clone (and its own type identity if it wants one).
#pragma once

#include <cstdint>

#include "plxcore/PlxPoolItem.h"

class PlxBoolItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    explicit PlxBoolItem(uint16_t nWhich = 0, bool bValue = false) : PlxPoolItem(nWhich), bValue_(bValue) {}
    bool GetValue() const { return bValue_; }
    void SetValue(bool bValue) { bValue_ = bValue; }

    bool operator==(const PlxPoolItem& rItem) const override;
    String GetValueText() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    ObStream& Store(ObStream& rStream) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
    size_t HashCode() const override;

private:
    bool bValue_;
};

class PlxByteItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    explicit PlxByteItem(uint16_t nWhich = 0, uint8_t nValue = 0) : PlxPoolItem(nWhich), nValue_(nValue) {}
    uint8_t GetValue() const { return nValue_; }
    void SetValue(uint8_t nValue) { nValue_ = nValue; }

    bool operator==(const PlxPoolItem& rItem) const override;
    String GetValueText() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    ObStream& Store(ObStream& rStream) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
    size_t HashCode() const override;

private:
    uint8_t nValue_;
};

class PlxInt16Item : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    explicit PlxInt16Item(uint16_t nWhich = 0, int16_t nValue = 0) : PlxPoolItem(nWhich), nValue_(nValue) {}
    int16_t GetValue() const { return nValue_; }
    void SetValue(int16_t nValue) { nValue_ = nValue; }

    bool operator==(const PlxPoolItem& rItem) const override;
    String GetValueText() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    ObStream& Store(ObStream& rStream) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
    size_t HashCode() const override;

private:
    int16_t nValue_;
};

class PlxUInt16Item : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    explicit PlxUInt16Item(uint16_t nWhich = 0, uint16_t nValue = 0) : PlxPoolItem(nWhich), nValue_(nValue) {}
    uint16_t GetValue() const { return nValue_; }
    void SetValue(uint16_t nValue) { nValue_ = nValue; }

    bool operator==(const PlxPoolItem& rItem) const override;
    String GetValueText() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    ObStream& Store(ObStream& rStream) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
    size_t HashCode() const override;

private:
    uint16_t nValue_;
};

class PlxInt32Item : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    explicit PlxInt32Item(uint16_t nWhich = 0, int32_t nValue = 0) : PlxPoolItem(nWhich), nValue_(nValue) {}
    int32_t GetValue() const { return nValue_; }
    void SetValue(int32_t nValue) { nValue_ = nValue; }

    bool operator==(const PlxPoolItem& rItem) const override;
    String GetValueText() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    ObStream& Store(ObStream& rStream) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
    size_t HashCode() const override;

private:
    int32_t nValue_;
};

class PlxUInt32Item : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    explicit PlxUInt32Item(uint16_t nWhich = 0, uint32_t nValue = 0) : PlxPoolItem(nWhich), nValue_(nValue) {}
    uint32_t GetValue() const { return nValue_; }
    void SetValue(uint32_t nValue) { nValue_ = nValue; }

    bool operator==(const PlxPoolItem& rItem) const override;
    String GetValueText() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    ObStream& Store(ObStream& rStream) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
    size_t HashCode() const override;

private:
    uint32_t nValue_;
};

// A 16-bit enumeration: a PlxUInt16Item whose derived classes name the
// number of values (0 = not limited).
class PlxEnumItem : public PlxUInt16Item {
    PLX_TYPEINFO()
public:
    explicit PlxEnumItem(uint16_t nWhich = 0, uint16_t nValue = 0) : PlxUInt16Item(nWhich, nValue) {}
    virtual uint16_t GetValueCount() const { return 0; }
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
};

// The front end's pool items: the command mode and document type items, the
// three type items of a result column in the "Table" pool, and the selection
// item of the back channel (a list of row or column positions).
//
// Stream forms (version 0x0100): the value as one u16. The selection item is
// not stored.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dbfront/KovResources.h"
#include "plxcore/PlxIntItem.h"

constexpr uint16_t KOV_ITEM_VERSION = 0x0100;

enum KovCmdMode : uint16_t { KOV_CMD_OPEN = 0, KOV_CMD_DESIGN = 1, KOV_CMD_NEW = 2, KOV_CMD_DELETE = 3 };
enum KovDocType : uint16_t {
    KOV_DOC_TABLE = 0,
    KOV_DOC_QUERY = 1,
    KOV_DOC_FORM = 2,
    KOV_DOC_REPORT = 3,
    KOV_DOC_MODULE = 4,
};

// Which-ids of the column type items in the "Table" pool.
constexpr uint16_t KOV_WHICH_FIELDTYPE = 232;
constexpr uint16_t KOV_WHICH_INDEXTYPE = 249;
constexpr uint16_t KOV_WHICH_NUMERICTYPE = 256;

// A 16-bit value item of the front end: version 0x0100, Create refuses a
// newer version.
class KovValueItem : public PlxUInt16Item {
    PLX_TYPEINFO()
public:
    explicit KovValueItem(uint16_t nWhich = 0, uint16_t nValue = 0) : PlxUInt16Item(nWhich, nValue) {}
    uint16_t GetVersion() const override { return KOV_ITEM_VERSION; }
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
};

class KovCmdModeItem : public KovValueItem {
    PLX_TYPEINFO()
public:
    explicit KovCmdModeItem(uint16_t nWhich = 0, uint16_t nMode = KOV_CMD_OPEN) : KovValueItem(nWhich, nMode) {}
    // "Oeffnen", "Entwurf", "Neu", "Loeschen"; "" for other values.
    String GetValueText() const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
};

class KovDocTypeItem : public KovValueItem {
    PLX_TYPEINFO()
public:
    explicit KovDocTypeItem(uint16_t nWhich = 0, uint16_t nType = KOV_DOC_TABLE) : KovValueItem(nWhich, nType) {}
    // "Tabelle", "Abfrage", "Formular", "Bericht", "Modul"; "" for other values.
    String GetValueText() const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
};

// A column type item: its value texts are the ';'-separated names of one
// string of the front end's resources.
class KovDbTypeItem : public KovValueItem {
    PLX_TYPEINFO()
public:
    KovDbTypeItem(uint16_t nWhich, uint16_t nValue, uint16_t nResId, uint16_t nCount)
        : KovValueItem(nWhich, nValue), nResId_(nResId), nCount_(nCount) {}
    uint16_t GetValueCount() const { return nCount_; }
    uint16_t GetValueByPos(uint16_t nPos) const { return nPos; }
    String GetValueTextByPos(uint16_t nPos) const;
    String GetValueText() const override { return GetValueTextByPos(GetValue()); }

private:
    uint16_t nResId_;
    uint16_t nCount_;
};

class KovDbFieldTypeItem : public KovDbTypeItem {
    PLX_TYPEINFO()
public:
    explicit KovDbFieldTypeItem(uint16_t nWhich = KOV_WHICH_FIELDTYPE, uint16_t nValue = 0)
        : KovDbTypeItem(nWhich, nValue, 15537, 8) {}
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
};

class KovDbIndexTypeItem : public KovDbTypeItem {
    PLX_TYPEINFO()
public:
    explicit KovDbIndexTypeItem(uint16_t nWhich = KOV_WHICH_INDEXTYPE, uint16_t nValue = 0)
        : KovDbTypeItem(nWhich, nValue, 15538, 3) {}
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
};

class KovDbNumericTypeItem : public KovDbTypeItem {
    PLX_TYPEINFO()
public:
    explicit KovDbNumericTypeItem(uint16_t nWhich = KOV_WHICH_NUMERICTYPE, uint16_t nValue = 0)
        : KovDbTypeItem(nWhich, nValue, 15539, 5) {}
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
};

// A counted reference to a shared list of row or column positions: copies
// share the list, which goes with its last reference.
class KovSelectionListRef {
public:
    KovSelectionListRef() : list_(std::make_shared<std::vector<uint32_t>>()) {}
    std::vector<uint32_t>& operator*() const { return *list_; }
    std::vector<uint32_t>* operator->() const { return list_.get(); }
    long GetRefCount() const { return list_.use_count(); }
    bool IsSameList(const KovSelectionListRef& rOther) const { return list_ == rOther.list_; }

private:
    std::shared_ptr<std::vector<uint32_t>> list_;
};

class KovSelectionItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    explicit KovSelectionItem(uint16_t nWhich = 0) : PlxPoolItem(nWhich) {}
    KovSelectionItem(uint16_t nWhich, KovSelectionListRef aList) : PlxPoolItem(nWhich), aList_(std::move(aList)) {}

    const KovSelectionListRef& GetList() const { return aList_; }

    // Same type and the same numbers in the same order.
    bool operator==(const PlxPoolItem& rItem) const override;
    // The numbers in decimal, separated by ';' ("4;6"; "" for none).
    String GetValueText() const override;
    uint16_t GetVersion() const override { return KOV_ITEM_VERSION; }
    // Shares the list (one more reference), it does not copy it.
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;

private:
    KovSelectionListRef aList_;
};

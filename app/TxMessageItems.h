// The items that carry the spreadsheet's own command arguments and states:
// the input status, the cursor position, the parameter records of the data
// commands, the user lists and the view options. They live in item sets over
// the application's pool (TxMessagePool) and are never stored in a stream.
//
// Each class compares the fields its table row names (below) and answers its
// fixed type name as value text:
//
//   class               compares                                  type name
//   TxInputStatusItem   block start, block end, cursor, text       "InputStatus"
//                       (not the rich-text object)
//   TxCursorPosItem     the address                                "Cursorpos"
//   TxSortItem          view state pointer and parameters          "SortItem"
//   TxQueryItem         view state pointer and parameters          "QueryItem"
//   TxSubTotalItem      view state pointer and parameters          "SubTotalItem"
//   TxUserListItem      both null equal, one null not, else sets   "TxUserListItem"
//   TxConsolidateItem   the parameters                             "TxConsolidateItem"
//   TxPivotItem         the parameters                             "TxPivotItem"
//   TxSolveItem         the parameters                             "TxSolveItem"
//   TxViewOptionsItem   the options record                         "TxViewOptionsItem"
#pragma once

#include <cstdint>
#include <memory>

#include "core/TxViewOptions.h"
#include "core/TxAddress.h"
#include "core/TxParams.h"
#include "core/TxUserList.h"
#include "plxcore/PlxPoolItem.h"
#include "rtools/String.h"

class EditTextObject;
class TxViewState;

class TxInputStatusItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    // The three addresses share the table; a given rich-text object is
    // cloned and the clone owned.
    TxInputStatusItem(uint16_t nWhich, uint16_t nTab, uint16_t nCurCol, uint16_t nCurRow, uint16_t nStartCol,
                      uint16_t nStartRow, uint16_t nEndCol, uint16_t nEndRow, const String& rText,
                      const EditTextObject* pObject);
    TxInputStatusItem(uint16_t nWhich, const TxAddress& rCursor, const TxAddress& rStart, const TxAddress& rEnd,
                      const String& rText, const EditTextObject* pObject);
    TxInputStatusItem(const TxInputStatusItem& rItem);
    ~TxInputStatusItem() override;

    const TxAddress& GetPos() const { return aCursor_; }
    const TxAddress& GetStartPos() const { return aStart_; }
    const TxAddress& GetEndPos() const { return aEnd_; }
    const String& GetString() const { return aText_; }
    const EditTextObject* GetEditData() const { return pObject_.get(); }

    bool operator==(const PlxPoolItem& rItem) const override;
    String GetValueText() const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;

private:
    TxAddress aCursor_;
    TxAddress aStart_;
    TxAddress aEnd_;
    String aText_;
    std::unique_ptr<EditTextObject> pObject_;
};

class TxCursorPosItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    TxCursorPosItem(uint16_t nWhich, uint16_t nCol, uint16_t nRow, uint16_t nTab)
        : PlxPoolItem(nWhich), aPos_(nCol, nRow, nTab) {}
    TxCursorPosItem(uint16_t nWhich, const TxAddress& rPos) : PlxPoolItem(nWhich), aPos_(rPos) {}
    const TxAddress& GetValue() const { return aPos_; }

    bool operator==(const PlxPoolItem& rItem) const override;
    String GetValueText() const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;

private:
    TxAddress aPos_;
};

// The three database items: a parameter record and the view state the
// command came from (not owned, may be null). Without parameters the record
// keeps its defaults.
#define TX_DECLARE_VIEW_PARAM_ITEM(Class, Params, Getter)                             \
    class Class : public PlxPoolItem {                                                \
        PLX_TYPEINFO()                                                                \
    public:                                                                           \
        Class(uint16_t nWhich, const TxViewState* pViewState, const Params* pParams); \
        Class(uint16_t nWhich, const Params* pParams);                                \
        const TxViewState* GetViewState() const { return pViewState_; }               \
        const Params& Getter() const { return aParams_; }                             \
        bool operator==(const PlxPoolItem& rItem) const override;                     \
        String GetValueText() const override;                                         \
        PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;              \
                                                                                      \
    private:                                                                          \
        const TxViewState* pViewState_;                                               \
        Params aParams_;                                                              \
    };

TX_DECLARE_VIEW_PARAM_ITEM(TxSortItem, TxSortParams, GetSortData)
TX_DECLARE_VIEW_PARAM_ITEM(TxQueryItem, TxQueryParams, GetQueryData)
TX_DECLARE_VIEW_PARAM_ITEM(TxSubTotalItem, TxSubTotalParams, GetSubTotalData)
#undef TX_DECLARE_VIEW_PARAM_ITEM

// Items of one parameter record.
#define TX_DECLARE_PARAM_ITEM(Class, Params, Getter)                     \
    class Class : public PlxPoolItem {                                   \
        PLX_TYPEINFO()                                                   \
    public:                                                              \
        Class(uint16_t nWhich, const Params* pParams);                   \
        const Params& Getter() const { return aParams_; }                \
        bool operator==(const PlxPoolItem& rItem) const override;        \
        String GetValueText() const override;                            \
        PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override; \
                                                                         \
    private:                                                             \
        Params aParams_;                                                 \
    };

TX_DECLARE_PARAM_ITEM(TxConsolidateItem, TxConsolidateParams, GetData)
TX_DECLARE_PARAM_ITEM(TxPivotItem, TxPivotParams, GetData)
TX_DECLARE_PARAM_ITEM(TxSolveItem, TxSolveParams, GetData)
TX_DECLARE_PARAM_ITEM(TxViewOptionsItem, TxViewOptions, GetViewOptions)
#undef TX_DECLARE_PARAM_ITEM

class TxUserListItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    explicit TxUserListItem(uint16_t nWhich) : PlxPoolItem(nWhich) {}
    TxUserListItem(const TxUserListItem& rItem);
    ~TxUserListItem() override;

    // Holds a copy of the set (the previous one is deleted).
    void SetUserList(const TxUserListSet& rSet);
    const TxUserListSet* GetUserList() const { return pSet_.get(); }

    bool operator==(const PlxPoolItem& rItem) const override;
    String GetValueText() const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;

private:
    std::unique_ptr<TxUserListSet> pSet_;
};

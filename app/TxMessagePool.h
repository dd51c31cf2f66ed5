// The application's item pool: the which-ids 1100..1110 of the spreadsheet's
// command items, each with a default item and the slot that carries it; the
// cell attribute which-ids 100..143 are answered by a document pool behind it.
//
//   which  default item                                slot
//   1100   PlxStringItem, empty                        0
//   1101   TxCursorPosItem (0, 0, 0)                   0
//   1102   SearchItem                                  10047
//   1103   TxSortItem, no view state, default record   20322 "Sort"
//   1104   TxQueryItem, likewise                       20327 "DBQuery"
//   1105   TxSubTotalItem, likewise                    20328 "SubTotals"
//   1106   TxConsolidateItem, default record           20340 "Consolidate"
//   1107   TxPivotItem, default record                 20337 "PivotTable"
//   1108   TxSolveItem, default record                 20106 "Solve"
//   1109   TxUserListItem without a list               20037
//   1110   PlxBoolItem false                           5320
#pragma once

#include <cstdint>
#include <memory>

#include "app/TxMessageItems.h"
#include "obitems/SearchItem.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxStringItem.h"

class TxDocumentPool;

enum TxMessageWhich : uint16_t {
    MSGPOOL_STRING = 1100,
    MSGPOOL_CURSORPOS = 1101,
    MSGPOOL_SEARCH = 1102,
    MSGPOOL_SORT = 1103,
    MSGPOOL_QUERY = 1104,
    MSGPOOL_SUBTOTAL = 1105,
    MSGPOOL_CONSOLIDATE = 1106,
    MSGPOOL_PIVOT = 1107,
    MSGPOOL_SOLVE = 1108,
    MSGPOOL_USERLIST = 1109,
    MSGPOOL_PRINTWARN = 1110,
    MSGPOOL_START = MSGPOOL_STRING,
    MSGPOOL_END = MSGPOOL_PRINTWARN,
};

class TxMessagePool : public PlxItemPool {
public:
    TxMessagePool();
    ~TxMessagePool() override;
    TxMessagePool(const TxMessagePool&) = delete;
    TxMessagePool& operator=(const TxMessagePool&) = delete;

private:
    PlxStringItem aStringItem_;
    TxCursorPosItem aCursorPosItem_;
    SearchItem aSearchItem_;
    TxSortItem aSortItem_;
    TxQueryItem aQueryItem_;
    TxSubTotalItem aSubTotalItem_;
    TxConsolidateItem aConsolidateItem_;
    TxPivotItem aPivotItem_;
    TxSolveItem aSolveItem_;
    TxUserListItem aUserListItem_;
    PlxBoolItem aPrintWarnItem_;
    std::unique_ptr<TxDocumentPool> pDocPool_;
};

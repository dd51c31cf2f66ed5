// The undo action of a database import into a database range: the cells of
// the larger of the old and the new area before and after, and the database
// range list before and after. Undo and Redo put one or the other back.
#pragma once

#include <cstdint>
#include <memory>

#include "view/TxUndo.h"

class TxDatabaseRangeList;
class TxDocument;

constexpr uint16_t STR_UNDO_IMPORT = 37;

class TxUndoImport : public TxUndoAction {
public:
    TxUndoImport(TxDocShellInterface* pShell, uint16_t nTab, uint16_t nCol1, uint16_t nRow1, uint16_t nCol2,
                 uint16_t nRow2, std::unique_ptr<TxDocument> pUndoDoc, std::unique_ptr<TxDocument> pRedoDoc,
                 std::unique_ptr<TxDatabaseRangeList> pBefore, std::unique_ptr<TxDatabaseRangeList> pAfter);
    ~TxUndoImport() override;
    uint16_t Type() const override { return 37; }
    void Undo() override;
    void Redo() override;
    String GetComment() const override;

private:
    void Put(const TxDocument& rCells, const TxDatabaseRangeList* pList);

    uint16_t nTab_, nCol1_, nRow1_, nCol2_, nRow2_;
    std::unique_ptr<TxDocument> pUndoDoc_;
    std::unique_ptr<TxDocument> pRedoDoc_;
    std::unique_ptr<TxDatabaseRangeList> pBefore_;
    std::unique_ptr<TxDatabaseRangeList> pAfter_;
};

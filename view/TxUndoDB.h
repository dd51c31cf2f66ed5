// The undo actions of the database commands: a sort, a filter and the
// subtotals of a database range. Each keeps the cells (and, where rows were hidden, the row
// information) of the area it changed and the database range list before the
// command; Undo puts both back, Redo runs the command again.
#pragma once

#include <cstdint>
#include <memory>

#include "core/TxParams.h"
#include "view/TxUndo.h"

class TxDatabaseRangeList;
class TxDocument;
class TxNamedRangeList;
class TxOutlineTable;

enum TxUndoDBCommentId : uint16_t {
    STR_UNDO_SUBTOTALS = 33,
    STR_UNDO_SORT = 34,
    STR_UNDO_QUERY = 35,
};

class TxUndoSort : public TxUndoAction {
public:
    // bRowInfo: the sorted rows were filtered in place, and their row
    // information is in the undo document too.
    TxUndoSort(TxDocShellInterface* pShell, uint16_t nTab, const TxSortParams& rParams, bool bRowInfo,
               std::unique_ptr<TxDocument> pUndoDoc, std::unique_ptr<TxDatabaseRangeList> pDBRanges);
    ~TxUndoSort() override;
    uint16_t Type() const override { return 34; }
    void Undo() override;
    void Redo() override;
    String GetComment() const override;

private:
    uint16_t nTab_;
    TxSortParams aParams_;
    bool bRowInfo_;
    std::unique_ptr<TxDocument> pUndoDoc_;
    std::unique_ptr<TxDatabaseRangeList> pDBRanges_;
};

class TxUndoQuery : public TxUndoAction {
public:
    TxUndoQuery(TxDocShellInterface* pShell, uint16_t nTab, const TxQueryParams& rParams,
                std::unique_ptr<TxDocument> pUndoDoc, std::unique_ptr<TxDatabaseRangeList> pDBRanges);
    ~TxUndoQuery() override;
    uint16_t Type() const override { return 35; }
    void Undo() override;
    void Redo() override;
    String GetComment() const override;

private:
    uint16_t nTab_;
    TxQueryParams aParams_;
    std::unique_ptr<TxDocument> pUndoDoc_;
    std::unique_ptr<TxDatabaseRangeList> pDBRanges_;
};

class TxUndoSubTotals : public TxUndoAction {
public:
    // nEndRow: the area's last row after the command. The saved outline,
    // names and ranges are those before it (null for none).
    TxUndoSubTotals(TxDocShellInterface* pShell, uint16_t nTab, const TxSubTotalParams& rParams, uint16_t nEndRow,
                    std::unique_ptr<TxDocument> pUndoDoc, std::unique_ptr<TxOutlineTable> pOutline,
                    std::unique_ptr<TxNamedRangeList> pNames, std::unique_ptr<TxDatabaseRangeList> pDBRanges);
    ~TxUndoSubTotals() override;
    uint16_t Type() const override { return 33; }
    void Undo() override;
    void Redo() override;
    String GetComment() const override;

private:
    uint16_t nTab_;
    TxSubTotalParams aParams_;
    uint16_t nEndRow_;
    std::unique_ptr<TxDocument> pUndoDoc_;
    std::unique_ptr<TxOutlineTable> pOutline_;
    std::unique_ptr<TxNamedRangeList> pNames_;
    std::unique_ptr<TxDatabaseRangeList> pDBRanges_;
};

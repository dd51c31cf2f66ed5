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

// The outline commands: a group made or removed, all removed, built
// automatically, a level chosen, one group or the groups of a mark shown or
// hidden. Undo puts the outline and the column and row information back;
// Redo runs the command again on the same mark; Repeat runs it on the
// current mark, except for one group shown or hidden (a beep).
class TxUndoOutline : public TxUndoAction {
public:
    enum Kind : uint16_t {
        SHOW_ENTRY = 24,
        HIDE_ENTRY = 25,
        MAKE = 26,
        REMOVE = 27,
        LEVEL = 28,
        SHOW_BLOCK = 29,
        HIDE_BLOCK = 30,
        REMOVE_ALL = 31,
        AUTO = 32,
    };
    // pSaved: the outline before, null when the table had none.
    TxUndoOutline(TxDocShellInterface* pShell, uint16_t nKind, const TxAddress& rStart, const TxAddress& rEnd,
                  bool bColumns, uint16_t nLevel, uint16_t nEntry, std::unique_ptr<TxDocument> pUndoDoc,
                  std::unique_ptr<TxOutlineTable> pSaved);
    ~TxUndoOutline() override;
    uint16_t Type() const override { return nKind_; }
    void Undo() override;
    void Redo() override;
    bool CanRepeat() const override { return nKind_ != SHOW_ENTRY && nKind_ != HIDE_ENTRY; }
    String GetComment() const override;

protected:
    void RepeatOn(TxViewFunc& rView) override;

private:
    void Run(TxViewFunc& rView, bool bRecordUndo);
    uint16_t nKind_;
    TxAddress aStart_;
    TxAddress aEnd_;
    bool bColumns_;
    uint16_t nLevel_;
    uint16_t nEntry_;
    std::unique_ptr<TxDocument> pUndoDoc_;
    std::unique_ptr<TxOutlineTable> pSaved_;
};

// The database range list replaced (the range dialog): the list before and
// after.
class TxUndoDBRanges : public TxUndoAction {
public:
    TxUndoDBRanges(TxDocShellInterface* pShell, std::unique_ptr<TxDatabaseRangeList> pBefore,
                   std::unique_ptr<TxDatabaseRangeList> pAfter);
    ~TxUndoDBRanges() override;
    uint16_t Type() const override { return 36; }
    void Undo() override;
    void Redo() override;
    String GetComment() const override;

private:
    std::unique_ptr<TxDatabaseRangeList> pBefore_;
    std::unique_ptr<TxDatabaseRangeList> pAfter_;
};

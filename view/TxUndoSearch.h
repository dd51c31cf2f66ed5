// Undo of cells that a replace or an entered goal-seek result changed (the
// cells as they were and as they became, each kept in an undo document at
// their own positions, so that undo and redo put the one set or the other
// back without searching again), and of an autoformat.
#pragma once

#include <memory>

#include "view/TxUndo.h"

// Comments of the string list.
constexpr uint16_t STR_UNDO_REPLACE = 16;
constexpr uint16_t STR_UNDO_AUTOFORMAT = 17;

class TxUndoReplace : public TxUndoAction {
public:
    // Both documents hold exactly the changed cells (an empty position in
    // pAfter: the cell became empty). nComment: the string-list entry.
    TxUndoReplace(TxDocShellInterface* pShell, std::unique_ptr<TxDocument> pBefore, std::unique_ptr<TxDocument> pAfter,
                  uint16_t nComment);
    ~TxUndoReplace() override;
    uint16_t Type() const override { return 30; }
    void Undo() override;
    void Redo() override;
    String GetComment() const override;

private:
    void Put(const TxDocument& rFrom, const TxDocument& rOther);
    std::unique_ptr<TxDocument> pBefore_;
    std::unique_ptr<TxDocument> pAfter_;
    uint16_t nComment_;
};

// An autoformat over an area of the selected tables: the attributes before
// (and the column widths and row heights when the autoformat sets them).
class TxUndoAutoFormat : public TxUndoAction {
public:
    TxUndoAutoFormat(TxDocShellInterface* pShell, const TxAddress& rStart, const TxAddress& rEnd,
                     std::unique_ptr<TxDocument> pUndoDoc, uint16_t nIndex, bool bSizes);
    ~TxUndoAutoFormat() override;
    uint16_t Type() const override { return 31; }
    void Undo() override;
    void Redo() override;
    bool CanRepeat() const override { return true; }
    String GetComment() const override;

protected:
    void RepeatOn(TxViewFunc& rView) override;

private:
    TxAddress aStart_;
    TxAddress aEnd_;
    std::unique_ptr<TxDocument> pUndoDoc_;
    uint16_t nIndex_;
    bool bSizes_;
};

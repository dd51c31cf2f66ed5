// The program's undo actions. Each keeps what it needs to put its document
// back (copies of the changed cells in undo documents, areas, parameters) and
// resolves document and view from the document shell it was recorded for: a
// view of that shell when one is open, else a view state made for the
// occasion, never whatever view is active.
//
// Undo and Redo re-run the view functions with record-undo false, so that
// undoing records nothing; Repeat runs the command again on the current mark
// of the shell's view, recording as a command of the user does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/TxAddress.h"
#include "core/TxMarkRuns.h"
#include "plxapp/PlxUndoManager.h"
#include "rtools/String.h"

class BoxInfoItem;
class DrawUndoGroup;
class BoxItem;
class EditTextObject;
class PlxItemPool;
class PlxPoolItem;
class TxCellPattern;
class TxDatabaseRangeList;
class TxDocShellInterface;
class TxDocument;
class TxNamedRangeList;
class TxOutlineTable;
class TxViewFunc;
class TxViewState;

// Entries of the string list that name the actions in the undo menu.
enum TxUndoCommentId : uint16_t {
    STR_UNDO_DELETECELLS = 1,
    STR_UNDO_DELETECONTENTS = 6,
    STR_UNDO_SELECTIONATTR = 7,
    STR_UNDO_SELECTIONLINES = 8,
    STR_UNDO_FILL = 13,
    STR_UNDO_MERGE = 14,
    STR_UNDO_REMOVEMERGE = 15,
    STR_UNDO_CURSORATTR = 18,
    STR_UNDO_COLWIDTH = 9,
    STR_UNDO_OPTCOLWIDTH = 10,
    STR_UNDO_ROWHEIGHT = 11,
    STR_UNDO_OPTROWHEIGHT = 12,
    STR_UNDO_ENTERDATA = 19,
    STR_UNDO_INSCOLBREAK = 20,  // 21 removed; 22, 23 the same for rows
    STR_UNDO_INSERTCELLS = 69,
    STR_UNDO_APPLYSTYLE = 57,
};

// An undo document for tables tab1..tab2 that borrows rDoc's item pool.
std::unique_ptr<TxDocument> TxMakeUndoDocument(const TxDocument& rDoc, uint16_t nTab1, uint16_t nTab2, bool bColInfo,
                                               bool bRowInfo);

class TxUndoAction : public PlxUndoAction {
public:
    explicit TxUndoAction(TxDocShellInterface* pShell);
    ~TxUndoAction() override;
    // The action's type id, one per class.
    virtual uint16_t Type() const = 0;
    void Repeat() override;
    bool CanRepeat() const override { return false; }
    TxDocShellInterface* GetDocShell() const { return pShell_; }
    // The moves of the drawing objects that the change made (null: none):
    // the view function records them (TxDocument's drawing layer) and hands
    // them over; undo and redo of the actions that hold them use them.
    void SetDrawUndo(std::unique_ptr<DrawUndoGroup> p);

protected:
    // The view function object for the shell: the shell's view, or a
    // temporary one over a view state of its own.
    class ViewAccess {
    public:
        explicit ViewAccess(TxDocShellInterface& rShell);
        ~ViewAccess();
        TxViewFunc& operator*() const { return *pFunc_; }
        TxViewFunc* operator->() const { return pFunc_; }

    private:
        std::unique_ptr<TxViewState> pState_;
        std::unique_ptr<TxViewFunc> pOwned_;
        TxViewFunc* pFunc_ = nullptr;
    };
    // The repeat on the shell's view (only where one is open).
    virtual void RepeatOn(TxViewFunc&) {}
    void SetMarkArea(TxViewFunc& rView, const TxAddress& rStart, const TxAddress& rEnd);

    // Runs the cells' part of an undo with the objects' moves held, then puts
    // the objects back through the recorded moves.
    void UndoWithDrawing(TxDocument& rDoc, const std::function<void()>& fnCells);
    // Runs the cells' part of a redo and records the objects' moves anew.
    void RedoWithDrawing(TxDocument& rDoc, const std::function<void()>& fnCells);

    TxDocShellInterface* pShell_;  // not owned
    std::unique_ptr<DrawUndoGroup> pDrawUndo_;
};

// A typed entry: the former cells of every selected table.
class TxUndoEnterData : public TxUndoAction {
public:
    TxUndoEnterData(TxDocShellInterface* pShell, uint16_t nCol, uint16_t nRow, std::vector<uint16_t> aTabs,
                    std::unique_ptr<TxDocument> pUndoDoc, const String& rNewText);
    ~TxUndoEnterData() override;
    uint16_t Type() const override { return 1; }
    void Undo() override;
    void Redo() override;
    bool CanRepeat() const override { return true; }
    String GetComment() const override;

protected:
    void RepeatOn(TxViewFunc& rView) override;

private:
    uint16_t nCol_;
    uint16_t nRow_;
    std::vector<uint16_t> aTabs_;
    std::unique_ptr<TxDocument> pUndoDoc_;
    String aNewText_;
};

class TxUndoPageBreak : public TxUndoAction {
public:
    TxUndoPageBreak(TxDocShellInterface* pShell, uint16_t nCol, uint16_t nRow, uint16_t nTab, bool bColumns,
                    bool bInsert);
    uint16_t Type() const override { return 2; }
    void Undo() override;
    void Redo() override;
    bool CanRepeat() const override { return true; }
    String GetComment() const override;

protected:
    void RepeatOn(TxViewFunc& rView) override;

private:
    void Apply(bool bInsert);
    uint16_t nCol_;
    uint16_t nRow_;
    uint16_t nTab_;
    bool bColumns_;
    bool bInsert_;
};

class TxUndoWidthOrHeight : public TxUndoAction {
public:
    TxUndoWidthOrHeight(TxDocShellInterface* pShell, const TxAddress& rStart, const TxAddress& rEnd,
                        std::unique_ptr<TxDocument> pUndoDoc, std::vector<TxMarkRange> aRanges, uint16_t nSize,
                        uint16_t nMode, bool bColumns, std::unique_ptr<TxOutlineTable> pOutline = nullptr);
    ~TxUndoWidthOrHeight() override;
    uint16_t Type() const override { return 3; }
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
    std::vector<TxMarkRange> aRanges_;
    uint16_t nSize_;
    uint16_t nMode_;
    bool bColumns_;
    std::unique_ptr<TxOutlineTable> pOutline_;  // the outline before, when the change moved it
};

class TxUndoInsertCells : public TxUndoAction {
public:
    TxUndoInsertCells(TxDocShellInterface* pShell, const TxAddress& rStart, const TxAddress& rEnd, uint16_t nMode);
    uint16_t Type() const override { return 4; }
    void Undo() override;
    void Redo() override;
    bool CanRepeat() const override { return true; }
    String GetComment() const override;

protected:
    void RepeatOn(TxViewFunc& rView) override;

private:
    TxAddress aStart_;
    TxAddress aEnd_;
    uint16_t nMode_;
};

class TxUndoDeleteCells : public TxUndoAction {
public:
    // The saved outline, names and database ranges are those before the
    // deletion, or null when there were none.
    TxUndoDeleteCells(TxDocShellInterface* pShell, const TxAddress& rStart, const TxAddress& rEnd,
                      std::unique_ptr<TxDocument> pUndoDoc, std::unique_ptr<TxOutlineTable> pOutline, uint16_t nMode,
                      std::unique_ptr<TxNamedRangeList> pNames, std::unique_ptr<TxDatabaseRangeList> pDBRanges);
    ~TxUndoDeleteCells() override;
    uint16_t Type() const override { return 5; }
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
    std::unique_ptr<TxOutlineTable> pOutline_;
    uint16_t nMode_;
    std::unique_ptr<TxNamedRangeList> pNames_;
    std::unique_ptr<TxDatabaseRangeList> pDBRanges_;
};

class TxUndoDeleteContents : public TxUndoAction {
public:
    TxUndoDeleteContents(TxDocShellInterface* pShell, const TxAddress& rStart, const TxAddress& rEnd,
                         std::unique_ptr<TxDocument> pUndoDoc, bool bMulti, uint16_t nFlags);
    ~TxUndoDeleteContents() override;
    uint16_t Type() const override { return 6; }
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
    bool bMulti_;
    uint16_t nFlags_;
};

// Attributes applied to a mark (with border lines or without): the former
// attributes of the area, and the pooled pattern and items to apply again.
class TxUndoSelectionAttr : public TxUndoAction {
public:
    TxUndoSelectionAttr(TxDocShellInterface* pShell, const TxAddress& rStart, const TxAddress& rEnd,
                        std::unique_ptr<TxDocument> pUndoDoc, bool bMulti, const TxCellPattern& rPattern,
                        const BoxItem* pOuter, const BoxInfoItem* pInner);
    ~TxUndoSelectionAttr() override;
    uint16_t Type() const override { return 7; }
    void Undo() override;
    void Redo() override;
    bool CanRepeat() const override { return true; }
    String GetComment() const override;

protected:
    void RepeatOn(TxViewFunc& rView) override;

private:
    void MarksBack(TxViewFunc& rView);
    TxAddress aStart_;
    TxAddress aEnd_;
    std::unique_ptr<TxDocument> pUndoDoc_;
    bool bMulti_;
    PlxItemPool* pPool_;             // the document's, which outlives its undo manager
    const TxCellPattern* pPattern_;  // pooled
    const BoxItem* pOuter_;          // pooled or null
    const BoxInfoItem* pInner_;      // pooled or null
};

// Attributes applied to the cursor cell alone: its pattern before and after.
class TxUndoCursorAttr : public TxUndoAction {
public:
    TxUndoCursorAttr(TxDocShellInterface* pShell, uint16_t nCol, uint16_t nRow, uint16_t nTab,
                     const TxCellPattern& rOld, const TxCellPattern& rNew, const TxCellPattern& rApplied);
    ~TxUndoCursorAttr() override;
    uint16_t Type() const override { return 8; }
    void Undo() override;
    void Redo() override;
    bool CanRepeat() const override { return true; }
    String GetComment() const override;

protected:
    void RepeatOn(TxViewFunc& rView) override;

private:
    void Set(const TxCellPattern* pPattern);
    uint16_t nCol_;
    uint16_t nRow_;
    uint16_t nTab_;
    PlxItemPool* pPool_;
    const TxCellPattern* pOld_;  // all three pooled
    const TxCellPattern* pNew_;
    const TxCellPattern* pApplied_;
};

class TxUndoFill : public TxUndoAction {
public:
    // nDragCount: the cells a drag of the fill handle added past its source
    // (the area less them), 0 for a fill of the mark.
    TxUndoFill(TxDocShellInterface* pShell, const TxAddress& rStart, const TxAddress& rEnd,
               std::unique_ptr<TxDocument> pUndoDoc, uint16_t nDirection, uint16_t nCommand, uint16_t nDateUnit,
               double fStep, double fMax, bool bSeries, uint16_t nDragCount = 0);
    ~TxUndoFill() override;
    uint16_t Type() const override { return 9; }
    void Undo() override;
    void Redo() override;
    bool CanRepeat() const override { return true; }
    String GetComment() const override;

protected:
    void RepeatOn(TxViewFunc& rView) override;

private:
    void Run(TxViewFunc& rView, bool bRecordUndo);
    TxAddress aStart_;
    TxAddress aEnd_;
    std::unique_ptr<TxDocument> pUndoDoc_;
    uint16_t nDirection_;
    uint16_t nCommand_;
    uint16_t nDateUnit_;
    double fStep_;
    double fMax_;
    bool bSeries_;  // filled as a series (also with the copy command)
    uint16_t nDragCount_;
};

// Merging keeps the covered cells' contents: no undo document.
class TxUndoMerge : public TxUndoAction {
public:
    TxUndoMerge(TxDocShellInterface* pShell, const TxAddress& rStart, const TxAddress& rEnd, bool bMerge);
    uint16_t Type() const override { return 10; }
    void Undo() override;
    void Redo() override;
    bool CanRepeat() const override { return true; }
    String GetComment() const override;

protected:
    void RepeatOn(TxViewFunc& rView) override;

private:
    void Apply(bool bMerge);
    TxAddress aStart_;
    TxAddress aEnd_;
    bool bMerge_;
};

// A rich text or an array formula entered over cells: their contents before
// and after, so that both come back as they were.
class TxUndoEnterBlock : public TxUndoAction {
public:
    TxUndoEnterBlock(TxDocShellInterface* pShell, const TxAddress& rStart, const TxAddress& rEnd,
                     std::unique_ptr<TxDocument> pUndoDoc, std::unique_ptr<TxDocument> pRedoDoc,
                     const String& rMatrixText);
    ~TxUndoEnterBlock() override;
    uint16_t Type() const override { return 11; }
    void Undo() override;
    void Redo() override;
    // An array formula is entered again over the current mark; a rich text is not repeated.
    bool CanRepeat() const override { return aMatrixText_.Len() > 0; }
    String GetComment() const override;

protected:
    void RepeatOn(TxViewFunc& rView) override;

private:
    void CopyBack(const TxDocument& rFrom);
    TxAddress aStart_;
    TxAddress aEnd_;
    std::unique_ptr<TxDocument> pUndoDoc_;
    std::unique_ptr<TxDocument> pRedoDoc_;
    String aMatrixText_;  // empty for a rich text
};

// A cell style applied to the mark (its marks kept) or to the cursor cell:
// the area's attributes before and after, since no pattern repeats a style.
class TxUndoApplyStyle : public TxUndoAction {
public:
    TxUndoApplyStyle(TxDocShellInterface* pShell, const TxAddress& rStart, const TxAddress& rEnd,
                     std::unique_ptr<TxDocument> pUndoDoc, std::unique_ptr<TxDocument> pRedoDoc, bool bMulti);
    ~TxUndoApplyStyle() override;
    uint16_t Type() const override { return 60; }
    void Undo() override;
    void Redo() override;
    String GetComment() const override;

private:
    void CopyBack(TxDocument& rFrom);
    TxAddress aStart_;
    TxAddress aEnd_;
    std::unique_ptr<TxDocument> pUndoDoc_;
    std::unique_ptr<TxDocument> pRedoDoc_;
    bool bMulti_;
};

// Undo actions of the clipboard and of dragging cells: a cut, a paste (also
// of text, paste special and a drop from another window) and a move or copy
// by dragging.
//
// A paste of cut cells and a move also change the references of formulas
// elsewhere in the document; those actions keep the formula cells of every
// table before the change (and a paste after it as well), so that undo and
// redo give each formula back as it was.
#pragma once

#include <memory>

#include "view/TxUndo.h"

enum TxClipUndoCommentId : uint16_t {
    STR_UNDO_CUT = 2,
    STR_UNDO_PASTE = 3,
    STR_UNDO_DRAGMOVE = 4,
    STR_UNDO_DRAGCOPY = 5,
};

// Formula cells of every table of rDoc, for the actions above.
std::unique_ptr<TxDocument> TxSaveAllFormulas(const TxDocument& rDoc);
void TxRestoreAllFormulas(const TxDocument& rSaved, TxDocument& rDoc);

class TxUndoCut : public TxUndoAction {
public:
    TxUndoCut(TxDocShellInterface* pShell, const TxAddress& rStart, const TxAddress& rEnd,
              std::unique_ptr<TxDocument> pUndoDoc);
    ~TxUndoCut() override;
    uint16_t Type() const override { return 380; }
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
};

class TxUndoPaste : public TxUndoAction {
public:
    struct Lists {
        std::unique_ptr<TxNamedRangeList> pNames;
        std::unique_ptr<TxDatabaseRangeList> pDBRanges;
        std::unique_ptr<TxDocument> pFormulas;  // every formula, or null
        bool bSaved = false;                    // taken (null lists were empty)
    };
    // The state after the paste is taken when the paste is first undone
    // (the document is then as the paste left it): the paste itself copies
    // the cells only once. The lists after are taken when those before were.
    TxUndoPaste(TxDocShellInterface* pShell, const TxAddress& rStart, const TxAddress& rEnd,
                std::unique_ptr<TxDocument> pUndoDoc, uint16_t nFlags, Lists aBefore);
    ~TxUndoPaste() override;
    uint16_t Type() const override { return 381; }
    void Undo() override;
    void Redo() override;
    bool CanRepeat() const override { return true; }
    String GetComment() const override;

protected:
    void RepeatOn(TxViewFunc& rView) override;

private:
    void Apply(const TxDocument& rFrom, const Lists& rLists);
    TxAddress aStart_;
    TxAddress aEnd_;
    std::unique_ptr<TxDocument> pUndoDoc_;
    std::unique_ptr<TxDocument> pRedoDoc_;
    uint16_t nFlags_;
    Lists aBefore_;
    Lists aAfter_;
};

class TxUndoDragDrop : public TxUndoAction {
public:
    TxUndoDragDrop(TxDocShellInterface* pShell, const TxAddress& rStart, const TxAddress& rEnd,
                   const TxAddress& rDest, std::unique_ptr<TxDocument> pUndoDoc, bool bMove,
                   TxUndoPaste::Lists aBefore);
    ~TxUndoDragDrop() override;
    uint16_t Type() const override { return 382; }
    void Undo() override;
    void Redo() override;
    String GetComment() const override;

private:
    TxAddress aStart_;
    TxAddress aEnd_;
    TxAddress aDest_;
    std::unique_ptr<TxDocument> pUndoDoc_;
    bool bMove_;
    TxUndoPaste::Lists aBefore_;
};

// The range names and database ranges of rDoc (null where empty), and with
// bFormulas its formula cells.
TxUndoPaste::Lists TxSaveLists(const TxDocument& rDoc, bool bFormulas);

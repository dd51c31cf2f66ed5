// Undo of a change of the document's page style (Format > Seite..., Format >
// Druckbereich): the style's attributes before and after the change. Undo
// and redo put them back into the style of that name, recompute the
// automatic page breaks of every table and repaint the grids.
#pragma once

#include <memory>

#include "rtools/String.h"
#include "view/TxUndo.h"

class PlxItemSet;

class TxUndoPageStyle : public TxUndoAction {
public:
    // nComment: the string naming the action in the undo menu.
    TxUndoPageStyle(TxDocShellInterface* pShell, const String& rStyle, const PlxItemSet& rBefore,
                    const PlxItemSet& rAfter, uint16_t nComment);
    ~TxUndoPageStyle() override;
    uint16_t Type() const override { return 61; }
    void Undo() override;
    void Redo() override;
    String GetComment() const override;

private:
    void Apply(const PlxItemSet& rSet);
    String aStyle_;
    std::unique_ptr<PlxItemSet> pBefore_;
    std::unique_ptr<PlxItemSet> pAfter_;
    uint16_t nComment_;
};

// Names of the page style actions (string resources).
enum TxPageStyleUndoId : uint16_t {
    STR_UNDO_PAGESTYLE = 26783,
    STR_UNDO_PRINTAREA_DEFINE = 26784,
    STR_UNDO_PRINTAREA_ADD = 26785,
    STR_UNDO_PRINTAREA_DELETE = 26786,
};

// Puts the new attributes into the document's page style as one undoable
// step (nothing when they change nothing), marks the document modified and
// lets the automatic page breaks follow. False without a page style.
bool TxChangePageStyle(TxDocShellInterface& rShell, const PlxItemSet& rChange, uint16_t nComment);

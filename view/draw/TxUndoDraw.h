// The undo step of a change to drawing objects: the drawing model's undo
// group of the change. It keeps no view: the views of its document shell are
// told to paint again, so that it outlives the draw view it was made in.
// Repeat runs the step again on the objects marked in the shell's active
// view, where the group says how.
#pragma once

#include <memory>

#include "drawmodel/DrawModel.h"
#include "view/TxUndo.h"

class TxUndoDraw : public TxUndoAction {
public:
    TxUndoDraw(TxDocShellInterface* pShell, std::unique_ptr<DrawUndoGroup> pGroup);
    ~TxUndoDraw() override;
    uint16_t Type() const override { return 40; }
    void Undo() override;
    void Redo() override;
    String GetComment() const override;
    bool CanRepeat() const override;
    const DrawUndoGroup* GetGroup() const { return pGroup_.get(); }

protected:
    void RepeatOn(TxViewFunc& rView) override;

private:
    void Refresh();
    std::unique_ptr<DrawUndoGroup> pGroup_;
};

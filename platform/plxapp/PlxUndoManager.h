// Undo: actions kept newest first, at most GetMaxUndoActionCount of them (the
// oldest goes when a new one comes). Undo moves the newest action to the redo
// list; a new action clears the redo list.
//
// Every state the actions lead to has a position number, so that a document
// can tell whether undo and redo brought it back to the state it was saved
// in: the position after the newest action to undo, or the base position
// when none is left.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "rtools/String.h"

class PlxUndoAction {
public:
    virtual ~PlxUndoAction() = default;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    // Repeats the action on the current selection; the base cannot.
    virtual void Repeat() {}
    virtual bool CanRepeat() const { return false; }
    virtual String GetComment() const { return String(); }
};

class PlxUndoManager {
public:
    explicit PlxUndoManager(uint16_t nMaxActions = 20) : nMax_(nMaxActions) {}
    virtual ~PlxUndoManager() = default;

    // The manager owns the action from now on.
    void AddUndoAction(std::unique_ptr<PlxUndoAction> pAction);
    uint16_t GetUndoActionCount() const { return uint16_t(aUndo_.size()); }
    uint16_t GetRedoActionCount() const { return uint16_t(aRedo_.size()); }
    uint16_t GetMaxUndoActionCount() const { return nMax_; }
    void SetMaxUndoActionCount(uint16_t n);
    // The comment of the action that Undo (Redo) would run; empty when none.
    String GetUndoActionComment() const;
    String GetRedoActionComment() const;
    // False when there is nothing to undo (redo).
    bool Undo();
    bool Redo();
    // Repeats the newest action on the current selection (its own action, if
    // it records one, comes before it); false when it cannot repeat.
    bool CanRepeat() const { return !aUndo_.empty() && aUndo_.front()->CanRepeat(); }
    String GetRepeatActionComment() const { return CanRepeat() ? aUndo_.front()->GetComment() : String(); }
    bool Repeat();
    // True while an action undoes or redoes itself.
    bool IsInAction() const { return bRunning_; }
    void Clear();
    // The position of the current state; a position is never given twice.
    uint32_t GetPosition() const { return aUndo_.empty() ? nBase_ : aUndo_.front().nPos; }

protected:
    // After Undo, Redo and Repeat moved the position.
    virtual void PositionChanged() {}

private:
    struct Entry {
        std::unique_ptr<PlxUndoAction> p;
        uint32_t nPos;  // the position after the action
        PlxUndoAction* operator->() const { return p.get(); }
    };
    void PopOldest();

    uint16_t nMax_;
    std::deque<Entry> aUndo_;  // newest first
    std::deque<Entry> aRedo_;
    uint32_t nBase_ = 0;     // the position before the oldest action kept
    uint32_t nNextPos_ = 1;
    bool bRunning_ = false;  // an action that records during Undo is not kept
    uint32_t nAdded_ = 0;    // actions added so far (Repeat counts its own)
    uint32_t nClears_ = 0;
};

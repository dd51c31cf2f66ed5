#include "plxapp/PlxUndoManager.h"

#include <algorithm>

void PlxUndoManager::PopOldest() {
    // The state before the next oldest is the one the dropped action led to.
    nBase_ = aUndo_.back().nPos;
    aUndo_.pop_back();
}

void PlxUndoManager::AddUndoAction(std::unique_ptr<PlxUndoAction> pAction) {
    if (!pAction || bRunning_) return;
    aRedo_.clear();
    ++nAdded_;
    aUndo_.push_front({std::move(pAction), nNextPos_++});
    while (aUndo_.size() > nMax_) PopOldest();
}

void PlxUndoManager::SetMaxUndoActionCount(uint16_t n) {
    nMax_ = n;
    while (aUndo_.size() > nMax_) PopOldest();
    while (aRedo_.size() > nMax_) aRedo_.pop_back();
}

String PlxUndoManager::GetUndoActionComment() const { return aUndo_.empty() ? String() : aUndo_.front()->GetComment(); }
String PlxUndoManager::GetRedoActionComment() const { return aRedo_.empty() ? String() : aRedo_.front()->GetComment(); }

bool PlxUndoManager::Undo() {
    if (aUndo_.empty()) return false;
    Entry e = std::move(aUndo_.front());
    aUndo_.pop_front();
    bRunning_ = true;
    e->Undo();
    bRunning_ = false;
    aRedo_.push_front(std::move(e));
    PositionChanged();
    return true;
}

bool PlxUndoManager::Redo() {
    if (aRedo_.empty()) return false;
    Entry e = std::move(aRedo_.front());
    aRedo_.pop_front();
    bRunning_ = true;
    e->Redo();
    bRunning_ = false;
    aUndo_.push_front(std::move(e));
    PositionChanged();
    return true;
}

bool PlxUndoManager::Repeat() {
    if (!CanRepeat()) return false;
    // The action is held outside the list while it runs: the action it
    // records may push the oldest ones out, and it must not be among them.
    Entry e = std::move(aUndo_.front());
    aUndo_.pop_front();
    const uint32_t nBefore = nAdded_;
    const uint32_t nClearsBefore = nClears_;
    e->Repeat();
    // A repeat that changed the document past every action cleared the list;
    // the repeated action is as stale as the others then.
    if (nClears_ != nClearsBefore) {
        PositionChanged();
        return true;
    }
    const size_t nNew = std::min<size_t>(nAdded_ - nBefore, aUndo_.size());
    aUndo_.insert(aUndo_.begin() + std::ptrdiff_t(nNew), std::move(e));
    while (aUndo_.size() > nMax_) PopOldest();
    PositionChanged();
    return true;
}

void PlxUndoManager::Clear() {
    ++nClears_;
    aUndo_.clear();
    aRedo_.clear();
    // The document changed past every action: a state of its own.
    nBase_ = nNextPos_++;
}

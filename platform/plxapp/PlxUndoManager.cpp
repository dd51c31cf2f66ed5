#include "plxapp/PlxUndoManager.h"

#include <algorithm>

void PlxUndoManager::AddUndoAction(std::unique_ptr<PlxUndoAction> pAction) {
    if (!pAction || bRunning_) return;
    aRedo_.clear();
    ++nAdded_;
    aUndo_.push_front(std::move(pAction));
    while (aUndo_.size() > nMax_) aUndo_.pop_back();
}

void PlxUndoManager::SetMaxUndoActionCount(uint16_t n) {
    nMax_ = n;
    while (aUndo_.size() > nMax_) aUndo_.pop_back();
    while (aRedo_.size() > nMax_) aRedo_.pop_back();
}

String PlxUndoManager::GetUndoActionComment() const { return aUndo_.empty() ? String() : aUndo_.front()->GetComment(); }
String PlxUndoManager::GetRedoActionComment() const { return aRedo_.empty() ? String() : aRedo_.front()->GetComment(); }

bool PlxUndoManager::Undo() {
    if (aUndo_.empty()) return false;
    std::unique_ptr<PlxUndoAction> p = std::move(aUndo_.front());
    aUndo_.pop_front();
    bRunning_ = true;
    p->Undo();
    bRunning_ = false;
    aRedo_.push_front(std::move(p));
    return true;
}

bool PlxUndoManager::Redo() {
    if (aRedo_.empty()) return false;
    std::unique_ptr<PlxUndoAction> p = std::move(aRedo_.front());
    aRedo_.pop_front();
    bRunning_ = true;
    p->Redo();
    bRunning_ = false;
    aUndo_.push_front(std::move(p));
    return true;
}

bool PlxUndoManager::Repeat() {
    if (!CanRepeat()) return false;
    // The action is held outside the list while it runs: the action it
    // records may push the oldest ones out, and it must not be among them.
    std::unique_ptr<PlxUndoAction> p = std::move(aUndo_.front());
    aUndo_.pop_front();
    const uint32_t nBefore = nAdded_;
    const uint32_t nClearsBefore = nClears_;
    p->Repeat();
    // A repeat that changed the document past every action cleared the list;
    // the repeated action is as stale as the others then.
    if (nClears_ != nClearsBefore) return true;
    const size_t nNew = std::min<size_t>(nAdded_ - nBefore, aUndo_.size());
    aUndo_.insert(aUndo_.begin() + std::ptrdiff_t(nNew), std::move(p));
    while (aUndo_.size() > nMax_) aUndo_.pop_back();
    return true;
}

void PlxUndoManager::Clear() {
    ++nClears_;
    aUndo_.clear();
    aRedo_.clear();
}

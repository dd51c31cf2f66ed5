#include "plxapp/PlxUndoManager.h"

void PlxUndoManager::AddUndoAction(std::unique_ptr<PlxUndoAction> pAction) {
    if (!pAction || bRunning_) return;
    aRedo_.clear();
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

void PlxUndoManager::Clear() {
    aUndo_.clear();
    aRedo_.clear();
}

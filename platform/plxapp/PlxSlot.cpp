/*
 * Finds slot records by id and collects the resources attached to an interface. GetSlot walks from
 * the interface up through its parents and asks GetOwnSlot at each. That uses the index once Init
 * has built it and scans the table before then, with the same answer either way.
 */
#include "plxapp/PlxSlot.h"

PlxInterface::PlxInterface(const char* pName, uint16_t nResId, uint16_t nInterfaceId, const PlxInterface* pParent,
                           const PlxInterfaceHeader* pHeader, const PlxSlot* pSlots, uint16_t nSlotCount,
                           const PlxFormalArg* pArgs, uint16_t nArgCount)
    : pName_(pName), nResId_(nResId), nId_(nInterfaceId), pParent_(pParent), pHeader_(pHeader), pSlots_(pSlots),
      nSlotCount_(nSlotCount), pArgs_(pArgs), nArgCount_(nArgCount) {}

void PlxInterface::Init() {
    aIndex_.clear();
    // emplace leaves an existing key alone: for the ids 10, 11, 10 the index keeps position 0 for
    // 10.
    for (uint16_t i = 0; i < nSlotCount_; ++i) aIndex_.emplace(pSlots_[i].nSlotId, i);
    bInit_ = true;
}

const PlxFormalArg* PlxInterface::GetFormalArg(const PlxSlot& rSlot) const {
    // Null for a slot without arguments, an interface without an argument table, or a first index
    // past the table's end.
    if (!rSlot.nArgCount || !pArgs_ || rSlot.nFirstArg >= nArgCount_) return nullptr;
    return &pArgs_[rSlot.nFirstArg];
}

const PlxSlot* PlxInterface::GetOwnSlot(uint16_t nSlotId) const {
    if (!bInit_) {
        for (uint16_t i = 0; i < nSlotCount_; ++i)
            if (pSlots_[i].nSlotId == nSlotId) return &pSlots_[i];
        return nullptr;
    }
    auto it = aIndex_.find(nSlotId);
    return it == aIndex_.end() ? nullptr : &pSlots_[it->second];
}

const PlxSlot* PlxInterface::GetSlot(uint16_t nSlotId) const {
    // The nearest interface wins, so a record here hides a parent's record with the same id.
    for (const PlxInterface* p = this; p; p = p->pParent_)
        if (const PlxSlot* pSlot = p->GetOwnSlot(nSlotId)) return pSlot;
    return nullptr;
}

void PlxInterface::RegisterObjectBar(uint16_t nPosition, uint16_t nResId) {
    aResources_.push_back({PlxInterfaceResource::OBJECT_BAR, nResId, nPosition});
}

void PlxInterface::RegisterPopupMenu(uint16_t nResId) {
    aResources_.push_back({PlxInterfaceResource::POPUP_MENU, nResId, 0});
}

void PlxInterface::RegisterChildWindow(uint16_t nId, uint32_t nFlags) {
    aResources_.push_back({PlxInterfaceResource::CHILD_WINDOW, nId, uint16_t(nFlags)});
}

void PlxInterface::RegisterSlotResource(uint16_t nSlotNumber, uint16_t nResId) {
    aResources_.push_back({PlxInterfaceResource::SLOT_RESOURCE, nResId, nSlotNumber});
}

// Interfaces: the commands a shell class publishes to the dispatcher.
//
// An interface is a table of slot records and a table of formal arguments,
// registered once with the application under its interface id. The records
// keep their logical fields; the byte layout the old framework read is gone.
//
//   slot record: slot id, group, flags, master slot id (0xFFFF for an
//     ordinary slot, else the enumerated slot it belongs to), enumeration
//     value, exec function, state function, item type, name, first formal
//     argument (index into the interface's argument table) and count (0/1)
//   formal argument: item type, name, slot id the item travels under,
//     member number of the item
//
// Exec functions run as exec(request, shell), state functions as
// state(item set, shell); each casts the shell to its own class. Enumeration
// members carry neither.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "plxcore/PlxType.h"
#include "rtools/String.h"

class PlxItemSet;
class PlxRequest;
class PlxShell;

using PlxExecFunc = void (*)(PlxRequest& rRequest, PlxShell& rShell);
using PlxStateFunc = void (*)(PlxItemSet& rSet, PlxShell& rShell);

constexpr uint16_t PLX_NO_MASTER = 0xFFFF;

struct PlxFormalArg {
    PlxType pType = nullptr;
    const char* pName = nullptr;
    uint16_t nSlotId = 0;
    uint16_t nMemberId = 0;
};

struct PlxSlot {
    uint16_t nSlotId = 0;
    uint16_t nGroupId = 0;
    uint32_t nFlags = 0;
    uint16_t nMasterSlotId = PLX_NO_MASTER;
    uint16_t nValue = 0;
    PlxExecFunc fnExec = nullptr;
    PlxStateFunc fnState = nullptr;
    PlxType pType = nullptr;
    const char* pName = nullptr;
    uint16_t nFirstArg = 0;  // index into the interface's argument table
    uint16_t nArgCount = 0;
    bool IsEnumMember() const { return nMasterSlotId != PLX_NO_MASTER; }
};

// The slot type library an interface belongs to.
struct PlxInterfaceHeader {
    const char* pTypeLibUuid;
    const char* pTypeLibFile;
    uint16_t nMajorVersion;
    uint16_t nMinorVersion;
    const char* pInterfaceUuid;
};

// A resource attached to an interface.
struct PlxInterfaceResource {
    enum Kind : uint8_t { OBJECT_BAR, POPUP_MENU, CHILD_WINDOW, SLOT_RESOURCE } eKind;
    uint16_t nId;        // resource id (child window: its identifier)
    uint16_t nPosition;  // tool bar position; child window: resource type; slot resource: slot number
};

class PlxInterface {
public:
    // The tables must outlive the interface (they are static data).
    PlxInterface(const char* pName, uint16_t nResId, uint16_t nInterfaceId, const PlxInterface* pParent,
                 const PlxInterfaceHeader* pHeader, const PlxSlot* pSlots, uint16_t nSlotCount,
                 const PlxFormalArg* pArgs = nullptr, uint16_t nArgCount = 0);
    PlxInterface(const PlxInterface&) = delete;
    PlxInterface& operator=(const PlxInterface&) = delete;

    // Completes the interface: builds the index of its slot ids.
    void Init();
    bool IsInitialized() const { return bInit_; }

    const char* GetName() const { return pName_; }
    uint16_t GetResId() const { return nResId_; }
    uint16_t GetInterfaceId() const { return nId_; }
    const PlxInterface* GetParent() const { return pParent_; }
    const PlxInterfaceHeader* GetHeader() const { return pHeader_; }
    uint16_t GetSlotCount() const { return nSlotCount_; }
    const PlxSlot& GetSlotAt(uint16_t nPos) const { return pSlots_[nPos]; }
    uint16_t GetArgCount() const { return nArgCount_; }
    const PlxFormalArg* GetFormalArg(const PlxSlot& rSlot) const;

    // The record of the id in this interface, then in its parents; null when
    // none has it. An id that stands twice (as a member of two enumerated
    // slots) finds the first record.
    const PlxSlot* GetSlot(uint16_t nSlotId) const;
    // The record of this interface only.
    const PlxSlot* GetOwnSlot(uint16_t nSlotId) const;

    void RegisterObjectBar(uint16_t nPosition, uint16_t nResId);
    void RegisterPopupMenu(uint16_t nResId);
    void RegisterChildWindow(uint16_t nId, uint32_t nFlags = 0);
    void RegisterSlotResource(uint16_t nSlotNumber, uint16_t nResId);
    const std::vector<PlxInterfaceResource>& GetResources() const { return aResources_; }

private:
    const char* pName_;
    uint16_t nResId_;
    uint16_t nId_;
    const PlxInterface* pParent_;
    const PlxInterfaceHeader* pHeader_;
    const PlxSlot* pSlots_;
    uint16_t nSlotCount_;
    const PlxFormalArg* pArgs_;
    uint16_t nArgCount_;
    bool bInit_ = false;
    std::map<uint16_t, uint16_t> aIndex_;  // slot id -> first position
    std::vector<PlxInterfaceResource> aResources_;
};

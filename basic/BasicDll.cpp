// The library object of mdbasic.
#include "basic/BasicDll.h"

namespace {
BASICDLL* g_dll = nullptr;
}

BASICDLL::BASICDLL() : resources_(std::make_unique<ResourceManager>(String(MD_RESOURCE_FILE))) { g_dll = this; }

BASICDLL::~BASICDLL() {
    // The constructor registers the newest object, so an older one that dies later must leave the
    // pointer alone; the registered object clears it, and Get then returns null again.
    if (g_dll == this) g_dll = nullptr;
}

BASICDLL* BASICDLL::Get() { return g_dll; }

BASICRESID::BASICRESID(uint16_t resourceId)
    : id(resourceId), manager(BASICDLL::Get() ? &BASICDLL::Get()->GetResourceManager() : nullptr) {}

String BASICRESID::GetString() const { return manager ? manager->GetString(id) : String(); }

String BASICRESSTRING(uint16_t id) { return BASICRESID(id).GetString(); }

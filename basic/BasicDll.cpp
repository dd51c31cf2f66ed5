// The library object of mdbasic.
#include "basic/BasicDll.h"

namespace {
BASICDLL* g_dll = nullptr;
}

BASICDLL::BASICDLL() : resources_(std::make_unique<ResourceManager>(String(MD_RESOURCE_FILE))) { g_dll = this; }

BASICDLL::~BASICDLL() {
    if (g_dll == this) g_dll = nullptr;
}

BASICDLL* BASICDLL::Get() { return g_dll; }

String BASICRESSTRING(uint16_t id) {
    BASICDLL* dll = BASICDLL::Get();
    return dll ? dll->GetResourceManager().GetString(id) : String();
}

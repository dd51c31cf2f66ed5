/*
 * Holds one resource manager in a function-local pointer, made at the first text lookup and
 * dropped on request.
 */
#include "dbfront/KovResources.h"

#include <memory>

#include "rtools/ResourceManager.h"

namespace {
std::unique_ptr<ResourceManager>& Manager() {
    static std::unique_ptr<ResourceManager> p;
    return p;
}
}  // namespace

// The reference dies with FreeKovResManager, so fetch it anew for each use.
const ResourceManager& GetKovResManager() {
    std::unique_ptr<ResourceManager>& p = Manager();
    if (!p) p = std::make_unique<ResourceManager>(String(KOV_RESOURCE_FILE));
    return *p;
}

void FreeKovResManager() { Manager().reset(); }

String KovResString(uint16_t nId) { return GetKovResManager().GetString(nId); }

String KovResListString(uint16_t nListId, uint16_t nIndex) { return GetKovResManager().GetListString(nListId, nIndex); }

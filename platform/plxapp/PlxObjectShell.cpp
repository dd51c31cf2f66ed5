/*
 * Gives the base document's defaults, where InitNew succeeds and loading, saving and converting
 * answer false unless a derived shell overrides them, and the factory's filter lookup by name.
 */
#include "plxapp/PlxObjectShell.h"

PLX_IMPL_TYPEINFO(PlxObjectShell, PlxShell)

PlxObjectShell::PlxObjectShell() = default;
PlxObjectShell::~PlxObjectShell() = default;
bool PlxObjectShell::InitNew() { return true; }
bool PlxObjectShell::Load(ObStorage&) { return false; }
bool PlxObjectShell::Save(ObStorage&) { return false; }
bool PlxObjectShell::ConvertFrom(ObMedium&, const PlxFilter&) { return false; }
bool PlxObjectShell::ConvertTo(ObMedium&, const PlxFilter&) { return false; }

PlxObjectFactory::PlxObjectFactory(const String& rName, CreateFunc fnCreate)
    : aName_(rName), fnCreate_(std::move(fnCreate)) {}

const PlxFilter* PlxObjectFactory::GetFilter(const String& rName) const {
    // The answer points into aFilters_, so registering another filter can invalidate it.
    for (const PlxFilter& r : aFilters_)
        if (r.aFilterName == rName) return &r;
    return nullptr;
}

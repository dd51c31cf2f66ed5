// Documents in the framework: an object shell holds one document; a factory
// makes shells of its kind and keeps the filters (file types) the kind reads
// and writes. The framework picks a filter, makes a shell through the
// factory, and lets the shell load (its own format) or convert (a foreign
// one); a false answer stops the opening and the shell is thrown away.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "plxapp/PlxShell.h"
#include "plxapp/PlxUndoManager.h"
#include "plxcore/PlxBroadcaster.h"
#include "rtools/String.h"

class ObMedium;
class ObStorage;

// Filter flags.
constexpr uint32_t PLX_FILTER_IMPORT = 0x0001;
constexpr uint32_t PLX_FILTER_EXPORT = 0x0002;
constexpr uint32_t PLX_FILTER_TEMPLATE = 0x0004;
constexpr uint32_t PLX_FILTER_INTERNAL = 0x0008;
constexpr uint32_t PLX_FILTER_OWN = 0x0020;      // the kind's native format (a storage)
constexpr uint32_t PLX_FILTER_ALIEN = 0x0040;    // a foreign format (converted)
constexpr uint32_t PLX_FILTER_DEFAULT = 0x0100;  // chosen first in the file dialogs

struct PlxFilter {
    String aFilterName;  // the name commands and detection use
    String aUIName;      // shown in the file dialogs
    String aWildcard;    // "*.txd"
    uint32_t nFlags = 0;
    uint32_t nUserData = 0;
    uint16_t nVersion = 0;
};

class PlxObjectShell : public PlxShell, public PlxBroadcaster {
    PLX_TYPEINFO()
public:
    PlxObjectShell();
    ~PlxObjectShell() override;

    // A new, empty document.
    virtual bool InitNew();
    // The native format: load from and save to a storage.
    virtual bool Load(ObStorage& rStorage);
    virtual bool Save(ObStorage& rStorage);
    // Foreign formats through the filter.
    virtual bool ConvertFrom(ObMedium& rMedium, const PlxFilter& rFilter);
    virtual bool ConvertTo(ObMedium& rMedium, const PlxFilter& rFilter);

    PlxUndoManager* GetUndoManager() override { return &aUndo_; }
    const String& GetTitle() const { return aTitle_; }
    void SetTitle(const String& r) { aTitle_ = r; }
    bool IsModified() const { return bModified_; }
    virtual void SetModified(bool b) { bModified_ = b; }

private:
    PlxUndoManager aUndo_{20};
    String aTitle_;
    bool bModified_ = false;
};

class PlxObjectFactory {
public:
    using CreateFunc = std::function<std::unique_ptr<PlxObjectShell>()>;
    PlxObjectFactory(const String& rName, CreateFunc fnCreate);

    const String& GetName() const { return aName_; }
    std::unique_ptr<PlxObjectShell> Create() const { return fnCreate_ ? fnCreate_() : nullptr; }

    void RegisterFilter(const PlxFilter& rFilter) { aFilters_.push_back(rFilter); }
    uint16_t GetFilterCount() const { return uint16_t(aFilters_.size()); }
    const PlxFilter* GetFilter(uint16_t nPos) const { return nPos < aFilters_.size() ? &aFilters_[nPos] : nullptr; }
    // By filter name; null when the kind has no such filter.
    const PlxFilter* GetFilter(const String& rName) const;

private:
    String aName_;
    CreateFunc fnCreate_;
    std::vector<PlxFilter> aFilters_;
};

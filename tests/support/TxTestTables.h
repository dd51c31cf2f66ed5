// Table names for compiler tests, benchmarks and fuzz targets that need a
// document's names but no cells: "Tabelle1" .. "Tabelle3" unless a test
// changes the list; an empty name is a table that does not exist. Names are
// looked up without regard to case.
#pragma once

#include <vector>

#include "core/TxDocumentNames.h"
#include "rtools/String.h"

class TxTestTables : public TxDocumentNames {
public:
    std::vector<String> names{String("Tabelle1"), String("Tabelle2"), String("Tabelle3")};

    uint16_t GetTableCount() const override { return uint16_t(names.size()); }
    bool GetTableName(uint16_t tab, String& name) const override {
        name = String();
        if (tab >= names.size() || names[tab].IsEmpty()) return false;
        name = names[tab];
        return true;
    }
    bool HasTable(uint16_t tab) const override { return tab < names.size() && !names[tab].IsEmpty(); }
    bool GetTableIndex(const String& name, uint16_t& tab) const override {
        for (uint16_t i = 0; i < names.size(); ++i)
            if (!names[i].IsEmpty() && names[i].EqualsIgnoreCase(name)) {
                tab = i;
                return true;
            }
        tab = 0;
        return false;
    }
};

// The named ranges of a document whose expression is an area, for the lists
// of named areas in the pivot and consolidation dialogs, and the program's
// own strings those lists begin with.
#pragma once

#include <utility>
#include <vector>

#include "core/TxDocument.h"
#include "core/TxNamedRange.h"
#include "rtools/ResourceManager.h"
#include "rtools/String.h"

// Name and expression text of each, in the list's order.
inline std::vector<std::pair<String, String>> TxCollectNamedAreas(const TxDocument& rDoc) {
    std::vector<std::pair<String, String>> a;
    if (const TxNamedRangeList* pList = rDoc.GetRangeName())
        for (uint16_t i = 0; i < pList->GetCount(); ++i) {
            const auto* p = static_cast<const TxNamedRange*>(pList->At(i));
            if (!p || !(p->GetType() & TXNAME_AREA)) continue;
            String aSymbol;
            p->GetSymbol(aSymbol);
            a.emplace_back(p->GetName(), aSymbol);
        }
    return a;
}

// A string resource of the program ([strings] of resources/tabrix3).
inline String TxProgramString(uint16_t nId) {
    static const ResourceManager aRes(String("tabrix3"));
    return aRes.GetString(nId);
}

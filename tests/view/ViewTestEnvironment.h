// A document for the view tests: one table whose columns are 960 twips wide
// and rows 240 twips high, which the screen factor of 0.067 pixels per twip
// (96 dots per inch) makes 64 x 16 pixels at zoom 100.
#pragma once

#include <memory>

#include "core/TxDocument.h"

inline std::unique_ptr<TxDocument> MakeGridDocument() {
    auto pDoc = std::make_unique<TxDocument>();
    pDoc->MakeTable(0);
    for (uint16_t c = 0; c <= 255; ++c) pDoc->SetColWidth(c, 0, 960);
    pDoc->SetRowHeightRange(0, 8191, 0, 240);
    return pDoc;
}

// What formulas are compiled against: the document's table names, its named
// ranges and its number formatter. The document owns one and hands out its
// address; code that only walks token code needs none.
#pragma once

#include "core/TxDocumentNames.h"

class NumberFormatter;
class TxNamedRangeList;

struct TxFormulaContext {
    // Table count, names and lookup by name; null: only the formula's own
    // table exists for the compiler.
    const TxDocumentNames* doc = nullptr;
    // Range names of formulas; null: no name is known.
    const TxNamedRangeList* namedRanges = nullptr;
    // Reads the numbers of formula texts; null: the compiler's own German
    // formatter.
    NumberFormatter* formatter = nullptr;
};

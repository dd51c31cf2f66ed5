// The Lotus formula converter: the postfix bytes of a Lotus FORMULA record
// to the formula text this program compiles (=SUMME(A1:A3;2,5)).
//
// A small stack machine over texts: every opcode byte pushes a text or
// replaces the top texts by one combined text, by its row in one table
// (kind, prefix, middle, suffix). Function names come from the program's own
// name table (the texts the formula compiler reads), so a converted formula
// compiles wherever the function exists here; Lotus functions without a
// counterpart keep a name of their own and leave a formula that does not
// compile, which the cell keeps as its text.
#pragma once

#include <cstdint>
#include <vector>

#include "rtools/String.h"

// A named range of the worksheet, for showing references by name.
struct TxLotusName {
    String name;  // at most 15 characters
    uint16_t col1 = 0, row1 = 0, col2 = 0, row2 = 0;
};

class TxLotusNameTable {
public:
    static constexpr size_t kMaxNames = 2048;
    // False when the table is full.
    bool Add(const TxLotusName& name);
    // The name whose area is exactly this one, or null.
    const String* Find(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2) const;
    void Clear() { names_.clear(); }

private:
    std::vector<TxLotusName> names_;
};

// The text of an unknown opcode's formula.
inline constexpr char kTxLotusFormulaError[] = "=FEHLER BEIM FORMELAUSWERTEN";

// Converts the formula bytes of the cell at (col, row). kind is the file
// kind of the BOF (0 WKS, 1 WK1) and decides the width of absolute rows;
// charSet the set of the file's texts. The text begins with "=", or is
// kTxLotusFormulaError after an unknown opcode or damaged bytes; without the
// return opcode the last text built, without "=".
String ConvertLotusFormula(uint16_t col, uint16_t row, const uint8_t* bytes, uint16_t length, uint16_t kind,
                           uint16_t charSet, const TxLotusNameTable* names);

// Column letters as the worksheet writes them: A..Z, then AA..IV.
String TxLotusColumnText(uint16_t col);

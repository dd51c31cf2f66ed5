// The texts of a cell as the painter shows it and as the input line edits it,
// made through the document's number formatter.
#pragma once

#include <cstdint>

#include "numfmt/NumFormat.h"
#include "rtools/String.h"

class NumberFormatter;
class TxCell;

// The display text: a value formatted with the key (which may give a
// colour); string and edit texts through the key's text section; a formula's
// error text, or its number or text result as before; empty for note cells
// and without a formatter. The colour is cleared first.
void GetCellOutputString(TxCell* cell, uint32_t key, String& out, FormatColor& color, NumberFormatter* formatter);
// The edit text: a value in its input form for the key; a string cell's
// text; a formula's number in input form or its text result (empty on an
// error); an edit cell's plain text; empty for note cells and without a
// formatter.
void GetCellInputString(TxCell* cell, uint32_t key, String& out, NumberFormatter* formatter);

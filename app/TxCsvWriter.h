// Table 0 of a document as separated text, the format the text-table import
// reads back: one line per row from row 0 to the last used row, in each the
// fields of columns 0 to the last used column, each enclosed in '"' and
// separated by the separator, no separator after the last field, every line
// ended by the stream's line end. A table without cells gives one line with
// one empty field.
//
// A field holds the formula text of a formula cell and the input text of any
// other cell (numbers as the input line shows them, not as displayed).
// A '"' inside a text is doubled, as other programs read quoted fields; a
// line break inside a text stays inside its quoted field. With quote
// conversion on, every '"' of a text is written as '~' instead (the older
// convention of this program, which the text import undoes with its tilde
// flag).
#pragma once

#include "rtools/String.h"

class ObStream;
class TxDocument;

// False when the stream reports an error afterwards.
bool TxWriteCsv(ObStream& rStream, const TxDocument& rDoc, char cSeparator, bool bConvertQuotes);

// One field as it is written, quotes included.
String TxCsvField(const String& rText, bool bConvertQuotes);

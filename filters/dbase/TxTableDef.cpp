/*
 * Sorts table drivers into kinds by their name and parses the text form of a filter into
 * conditions. The parser walks the text once with a shared position, which NextWord and the
 * quoted-value step each move forward. The resulting list is what TxTableCursor evaluates.
 */
#include "filters/dbase/TxTableDef.h"

#include <cstring>

TxTableDriver::TxTableDriver(const String& driverName, const String& title, const String& pattern, const String& extra)
    : title_(title), driverName_(driverName), extra_(extra), pattern_(pattern), kind_(KindOf(driverName)) {}

TxTableKind TxTableDriver::KindOf(const String& driverName) {
    if (driverName == "PWSDF") return TXTABLE_TEXT;
    if (driverName == "PWDBF") return TXTABLE_DBASE;
    if (driverName == "PWFM") return TXTABLE_FM;
    if (driverName == "PWODBC") return TXTABLE_ODBC;
    return TXTABLE_UNKNOWN;
}

// With CHARSET_SYSTEM as the start value, text tables are read without conversion until SetCharSet
// is called.
TxTableDef::TxTableDef(const TxTableDriver* driver, const String& name, const String& path)
    : driver_(driver), name_(name), path_(path), charSet_(CHARSET_SYSTEM) {}

namespace {

int16_t OperatorOf(const String& text) {
    // The position in this array is the operator's number, so the order must follow
    // TxTableOperator: "<=" at index 2 is TXTABLEOP_LESSEQUAL.
    static const char* const kOps[] = {"=", ">=", "<=", ">", "<", "<>"};
    for (int16_t i = 0; i < 6; ++i)
        if (text == kOps[i]) return i;
    return TXTABLEOP_UNKNOWN;
}

uint16_t ConjunctionOf(const String& text) {
    if (text == "AND") return TXTABLECONJ_AND;
    if (text == "OR") return TXTABLECONJ_OR;
    if (text == ",") return TXTABLECONJ_COMMA;
    return TXTABLECONJ_NONE;
}

// The next blank-separated word from pos on.
String NextWord(const String& text, uint16_t& pos) {
    uint16_t n = text.Len();
    while (pos < n && text[pos] == ' ') ++pos;
    uint16_t start = pos;
    while (pos < n && text[pos] != ' ') ++pos;
    // At the end of the text this is an empty word, which the parser takes as the end of the
    // groups.
    return text.Copy(start, pos - start);
}

}  // namespace

TxTableConditions TxParseTableFilter(const String& text) {
    TxTableConditions out;
    uint16_t pos = 0;
    uint16_t n = text.Len();
    for (;;) {
        TxTableCondition c;
        c.field = NextWord(text, pos);
        if (c.field.IsEmpty()) break;
        c.op = OperatorOf(NextWord(text, pos));
        while (pos < n && text[pos] == ' ') ++pos;
        if (pos >= n || text[pos] != '\'') break;
        // The value runs to the next single quote, so it may hold blanks but no single quote
        // itself.
        uint16_t close = text.Search('\'', pos + 1);
        if (close == STRING_NOTFOUND) break;
        c.value = text.Copy(pos + 1, close - pos - 1);
        pos = close + 1;
        c.conjunction = ConjunctionOf(NextWord(text, pos));
        // A group is added only when complete; the groups before a broken one are kept.
        out.push_back(c);
    }
    return out;
}

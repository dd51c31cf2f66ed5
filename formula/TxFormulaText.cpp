// The formula text made back from token code.
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/TxNamedRange.h"
#include "formula/TxFormulaCompiler.h"
#include "formula/TxOpCode.h"
#include "formula/TxSymbolTable.h"
#include "rtools/LocaleSettings.h"
#include "rtools/ResourceManager.h"

namespace {

constexpr uint16_t kStringList = 25015;
constexpr uint16_t kStrBadRef = 74;    // "#BEZUG!"
constexpr uint16_t kStrBadName = 115;  // "#NAME?"

// Both texts are loaded once, on the first call, and live as long as the program, so callers may
// keep the returned reference. Any index other than kStrBadRef gives the bad-name text.
const String& ListString(uint16_t index) {
    static const ResourceManager resources{String("tabrix3")};
    static const String badRef = resources.GetListString(kStringList, kStrBadRef);
    static const String badName = resources.GetListString(kStringList, kStrBadName);
    return index == kStrBadRef ? badRef : badName;
}

// Characters that make one symbol with a neighbour of the same kind: those
// of names, references and numbers.
bool IsWordChar(char c) { return (TxGetCharClass(static_cast<unsigned char>(c)) & (TXCC_NAME | TXCC_NUMBER)) != 0; }

// The reverse of the column reading in ParseSingleRef, for a zero-based column. Column 26 gives 26
// / 26 + 64 = 'A' and 0 + 65 = 'A', so "AA"; column 255 gives 9 and 21, so "IV". Two letters reach
// only to column 701, and MakeRefText checks the column against TX_MAXCOL before calling.
void AppendColumn(String& out, uint16_t col) {
    if (col < 26) {
        out += char('A' + col);
    } else {
        out += char(col / 26 + 64);
        out += char(col % 26 + 65);
    }
}

}  // namespace

// Only the last character of out and the first of text decide about the blank, so tokens must be
// appended in formula order. A quote directly after a name or number needs the blank too: it ends
// neither in the scanner, which would stop with TXERR_BADCHAR.
void TxFormulaCompiler::AppendTokenText(String& out, const char* text, uint16_t len) {
    if (len == 0) return;
    const uint16_t outLen = out.Len();
    if (outLen != 0) {
        const char last = out[uint16_t(outLen - 1)];
        const char first = text[0];
        // Keep apart what the scanner would read as one symbol: a name or
        // number before a name, number or text, and "<" or ">" before "="
        // or ">".
        if ((IsWordChar(last) && (IsWordChar(first) || first == '"')) ||
            ((last == '<' || last == '>') && (first == '=' || first == '>')))
            out += ' ';
    }
    out.Append(text, len);
}

// The shortest text that reads back as the same double, with the locale's
// decimal separator: in fixed notation as typed, in exponent form only where
// fixed notation would need more than 15 digits before the comma or more than
// 4 zeros after it.
void TxFormulaCompiler::AppendNumberText(String& out, double value) {
    char buf[400];
    const double magnitude = std::fabs(value);
    const bool fixed = magnitude == 0 || (magnitude < 1e15 && magnitude >= 1e-5);
    const std::to_chars_result result =
        std::to_chars(buf, buf + sizeof buf, value, fixed ? std::chars_format::fixed : std::chars_format::scientific);
    uint16_t len = result.ec == std::errc() ? uint16_t(result.ptr - buf) : 0;
    // Negative zero comes out as "-0", which would read back as a prefix minus and a number; it is
    // written as plain "0".
    if (len == 2 && buf[0] == '-' && buf[1] == '0') {
        buf[0] = '0';
        len = 1;
    }
    const char decimal = GetGlobalLocaleSettings().GetDecimalSep();
    for (uint16_t i = 0; i < len; ++i) {
        if (buf[i] == '.')
            buf[i] = decimal;
        else if (buf[i] == 'e')
            buf[i] = 'E';
    }
    AppendTokenText(out, buf, len);
}

// Writes the tokens in their stored order, using this compiler's context and table but the code
// passed in. It stops at the end token, at length or at an error; text made before an unreadable
// token stays in out, and an error already set on entry leaves out empty.
void TxFormulaCompiler::GetFormulaText(uint16_t length, const uint8_t* code, String& out) {
    out = String();
    if (length == 0 || code == nullptr) return;
    const TxSymbolTable& symbols = TxSymbolTable::Program();
    // InitSymbolTable fills the same program table that symbols refers to, so the reference taken
    // above sees the loaded entries.
    if (symbols.GetCount() == 0) InitSymbolTable();
    TxFormulaToken token;
    uint16_t pos = 0;
    while (pos < length && error_ == TXERR_NONE) {
        if (!token.Read(code, length, pos)) {
            SetError(TXERR_BADOPERAND);
            break;
        }
        pos = uint16_t(pos + token.GetLength());
        const uint16_t op = token.GetOpCode();
        if (op == TXOP_END) break;
        switch (op) {
        case TXOP_PUSH:
            switch (token.GetKind()) {
            case TXKIND_BYTE:
                AppendNumberText(out, token.GetByte());
                break;
            case TXKIND_NUMBER:
                AppendNumberText(out, token.GetNumber());
                break;
            // IsString stores the text without its quotes, so they are put back here; an empty
            // string becomes two quotes.
            case TXKIND_STRING: {
                String text("\"");
                text += token.GetString();
                text += '"';
                AppendTokenText(out, text.GetStr(), text.Len());
                break;
            }
            default: {
                TxRefData ref;
                token.GetRef(ref);
                String text;
                MakeRefText(ref, token.GetKind() == TXKIND_SINGLEREF, text);
                AppendTokenText(out, text.GetStr(), text.Len());
                break;
            }
            }
            break;
        case TXOP_ADDIN: {
            const String name = token.GetString();
            AppendTokenText(out, name.GetStr(), name.Len());
            break;
        }
        // The token holds only the range's index, so the name is looked up at the time of writing.
        case TXOP_NAME: {
            const TxNamedRange* range = context_ != nullptr && context_->namedRanges != nullptr
                                            ? context_->namedRanges->FindIndex(token.GetNameIndex())
                                            : nullptr;
            const String& name = range != nullptr ? range->GetName() : ListString(kStrBadName);
            AppendTokenText(out, name.GetStr(), name.Len());
            break;
        }
        // The blanks belong to the operator's text. As a blank is no word character,
        // AppendTokenText adds none of its own on either side.
        case TXOP_AND:
        case TXOP_OR: {
            String text(" ");
            text += symbols.GetText(op);
            text += ' ';
            AppendTokenText(out, text.GetStr(), text.Len());
            break;
        }
        default: {
            const String& text = symbols.GetText(op);
            AppendTokenText(out, text.GetStr(), text.Len());
            break;
        }
        }
    }
}

// Rows and columns are stored from zero, so row 0 is written as 1. A table that can't be named, or
// a position beyond the limits, puts the bad-reference text in place of that part only.
void TxFormulaCompiler::MakeRefText(const TxRefData& ref, bool single, String& out) const {
    out = String();
    auto corner = [&](uint16_t col, uint16_t row, uint16_t tab, bool colRel, bool rowRel, bool tabRel, bool showTab) {
        if (showTab) {
            if (!tabRel) out += '$';
            String name;
            if (context_ != nullptr && context_->doc != nullptr && tab < context_->doc->GetTableCount() &&
                context_->doc->GetTableName(tab, name))
                out += name;
            else
                out += ListString(kStrBadRef);
            out += '.';
        }
        if (col > TX_MAXCOL || row > TX_MAXROW) {
            out += ListString(kStrBadRef);
            return;
        }
        if (!colRel) out += '$';
        AppendColumn(out, col);
        if (!rowRel) out += '$';
        out.AppendNumber(uint32_t(row) + 1);
    };
    // For a single reference the second table is never compared.
    const bool tablesDiffer = !single && ref.nTab != ref.nTab2;
    // Without its table part a corner reads as the formula's own table.
    corner(ref.nCol, ref.nRow, ref.nTab, ref.bColRel, ref.bRowRel, ref.bTabRel,
           ref.bTabNamed || tablesDiffer || ref.nTab != tab_ || !TableExists(ref.nTab));
    if (single) return;
    out += ':';
    // No comparison with tab_ is needed here: IsReference gives a second corner without a table
    // the table of the first, so "X.A1:B2" keeps both corners in X.
    corner(ref.nCol2, ref.nRow2, ref.nTab2, ref.bColRel2, ref.bRowRel2, ref.bTabRel2,
           ref.bTabNamed2 || tablesDiffer || !TableExists(ref.nTab2));
}

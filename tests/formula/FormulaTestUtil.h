// A document stand-in for the compiler tests: three tables, a German number
// formatter and a named-range list, and helpers that show code readably.
#pragma once

#include <charconv>
#include <string>
#include <vector>

#include "core/TxDocumentNames.h"
#include "core/TxFormulaContext.h"
#include "core/TxNamedRange.h"
#include "formula/TxFormulaCode.h"
#include "formula/TxFormulaCompiler.h"
#include "numfmt/NumberFormatter.h"
#include "rtools/LocaleSettings.h"
#include "tests/support/TxTestTables.h"

// The three tables of the test-support library.
using TestTables = TxTestTables;

// ctx keeps the addresses of the other members, so an environment has to stay where it was built:
// the context in a copy would still point into the original.
struct FormulaEnv {
    TestTables tables;
    NumberFormatter formatter{LANGUAGE_GERMAN, 49};
    TxFormulaContext ctx;
    // Declared after ctx because it is constructed with its address.
    TxNamedRangeList names{16, 16, &ctx};

    FormulaEnv() {
        ctx.doc = &tables;
        ctx.namedRanges = &names;
        ctx.formatter = &formatter;
    }
    // Defines a range name; false when it is refused.
    bool Define(const char* name, const char* text, uint16_t col = 0, uint16_t row = 0, uint16_t tab = 0) {
        // An accepted range is left to the list; a refused one is still owned here and has to be
        // deleted.
        auto* range = new TxNamedRange(&ctx, String(name), String(text), col, row, tab, 0);
        if (names.Insert(range)) return true;
        delete range;
        return false;
    }
    uint16_t IndexOf(const char* name) const {
        uint16_t pos = 0;
        // SearchName yields a position in the list, which is not the index number a name carries.
        // A missing name gives 0.
        return names.SearchName(String(name), pos) ? names.GetRange(pos)->GetIndex() : 0;
    }

    std::vector<uint8_t> Tokens(const char* text, uint16_t* error = nullptr, uint16_t col = 0, uint16_t row = 0,
                                uint16_t tab = 0) {
        TxFormulaCompiler compiler(&ctx, col, row, tab);
        TxFormulaCode code;
        uint16_t e = compiler.CompileText(String(text), code);
        if (error) *error = e;
        // Copied out because code ends with this call. The tokens come back even after an error,
        // unlike in Rpn, so callers have to look at the error.
        return std::vector<uint8_t>(code.GetData(), code.GetData() + code.GetLength());
    }
    std::vector<uint8_t> Rpn(const std::vector<uint8_t>& tokens, uint16_t* error = nullptr, uint16_t col = 0,
                             uint16_t row = 0, uint16_t tab = 0, uint8_t* subtotal = nullptr,
                             int16_t* refState = nullptr) {
        TxFormulaCompiler compiler(&ctx, col, row, tab);
        uint8_t out[TXCODE_MAXLEN];
        uint16_t length = 0, e = 0;
        uint8_t mark = 0;
        int16_t state = 0;
        compiler.CompileRPN(tokens.data(), uint16_t(tokens.size()), out, length, mark, state, e);
        // The three outputs are optional and are filled before the error is looked at, so they are
        // valid for a failed compilation too; only the code is then returned empty.
        if (error) *error = e;
        if (subtotal) *subtotal = mark;
        if (refState) *refState = state;
        if (e != 0) return {};
        return std::vector<uint8_t>(out, out + length);
    }
    // Text -> token code -> RPN code; the error of whichever failed.
    std::vector<uint8_t> Compile(const char* text, uint16_t* error, uint16_t col = 0, uint16_t row = 0,
                                 uint16_t tab = 0) {
        uint16_t e = 0;
        std::vector<uint8_t> tokens = Tokens(text, &e, col, row, tab);
        // A failed text ends here, since its tokens are not fit for the second step. The error
        // pointer must not be null in this method, though Tokens and Rpn allow it.
        if (e != 0) {
            *error = e;
            return {};
        }
        return Rpn(tokens, error, col, row, tab);
    }
    std::string Text(const std::vector<uint8_t>& tokens, uint16_t col = 0, uint16_t row = 0, uint16_t tab = 0) {
        TxFormulaCompiler compiler(tokens.data(), uint16_t(tokens.size()), &ctx, col, row, tab);
        String out;
        compiler.GetFormulaText(uint16_t(tokens.size()), tokens.data(), out);
        // Built with the length, so the result does not depend on a terminator.
        return std::string(out.GetStr(), out.Len());
    }
};

// Two capital digits per byte with single spaces between: the bytes 31 and 3 give "1F 03", no
// bytes give an empty string.
inline std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (uint8_t b : bytes) {
        if (!s.empty()) s += ' ';
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

inline std::string NumberString(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Token code (rpn false) or RPN code as words: numbers as such, "b3" a byte
// constant, "\"x\"" a text, S(col,row,tab[:rel flags,named]) and
// D(...) references, N(i) a range name, [op] every other opcode, and in RPN
// code {n:p0,p1,...} a jump block.
inline std::string Describe(const std::vector<uint8_t>& code, bool rpn) {
    std::string s;
    uint16_t pos = 0;
    const uint16_t len = uint16_t(code.size());
    while (pos < len) {
        // The two code forms store the same element with different lengths, so a wrong rpn flag
        // puts the walk out of step.
        uint16_t n = rpn ? TxFormulaCode::GetRPNElementLength(code.data(), len, pos)
                         : TxFormulaCode::GetTokenLength(code.data(), len, pos);
        // A length of 0 would keep the loop on the spot for good; what was read so far is kept in
        // front of the mark.
        if (n == 0) return s + " <bad>";
        const uint8_t* p = code.data() + pos;
        uint16_t op = TxReadWord(p);
        if (!s.empty()) s += ' ';
        auto w = [p](int ofs) { return std::to_string(TxReadWord(p + ofs)); };
        // Opcode 0 pushes a constant or reference: the kind is in byte 2 and its data starts at
        // byte 3.
        if (op == 0 && p[2] == TXKIND_BYTE) {
            s += "b" + std::to_string(p[3]);
        } else if (op == 0 && p[2] == TXKIND_NUMBER) {
            s += NumberString(TxReadDouble(p + 3));
        } else if ((op == 0 || (op == 3 && !rpn)) && p[2] == TXKIND_STRING) {
            // The characters start at byte 5 and are read up to their zero byte. Opcode 3 with a
            // text occurs in this form in token code only and is shown as F(...).
            s += (op == 3 ? "F(" : "\"") + std::string(reinterpret_cast<const char*>(p + 5)) + (op == 3 ? ")" : "\"");
        } else if (op == 0 && p[2] == TXKIND_SINGLEREF) {
            // Column, row and table are words; the four flag bytes from 9 on are read for token
            // code alone. Column 0, row 4, table 0 with flags 1, 1, 0 and 0 reads S(0,4,0:110,0).
            s += "S(" + w(3) + "," + w(5) + "," + w(7);
            if (!rpn)
                s += ":" + std::to_string(p[9]) + std::to_string(p[10]) + std::to_string(p[11]) + "," +
                     std::to_string(p[12]);
            s += ")";
        } else if (op == 0 && p[2] == TXKIND_DOUBLEREF) {
            // Six words for the two corners, then in token code six flags from byte 15 and two
            // more at 21 and 22.
            s += "D(" + w(3) + "," + w(5) + "," + w(7) + "," + w(9) + "," + w(11) + "," + w(13);
            if (!rpn) {
                s += ":";
                for (int i = 0; i < 6; ++i) s += std::to_string(p[15 + i]);
                s += "," + std::to_string(p[21]) + std::to_string(p[22]);
            }
            s += ")";
        } else if (op == 4 && !rpn) {
            s += "N(" + w(2) + ")";
        } else {
            s += "[" + std::to_string(op) + "]";
            // In token code these two opcodes have no jump block behind them and stay plain [5]
            // and [6].
            if (rpn && (op == 5 || op == 6)) {
                TxJumpBlock block;
                block.Read(p + 2);
                s += "{" + std::to_string(block.nCount) + ":";
                // The count is shown as stored, but no more than TXJUMP_SLOTS positions are read,
                // so a larger count cannot lead past the array.
                for (int i = 0; i < block.nCount && i < TXJUMP_SLOTS; ++i)
                    s += (i ? "," : "") + std::to_string(block.aPos[i]);
                s += "}";
            }
        }
        pos = uint16_t(pos + n);
    }
    return s;
}

// Formula texts and token codes of any bytes: the compiler answers code or
// one of its errors, and the text made back from what compiled reads back as
// the same formula.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/TxDocumentNames.h"
#include "core/TxFormulaContext.h"
#include "core/TxNamedRange.h"
#include "formula/TxFormulaCode.h"
#include "formula/TxFormulaCompiler.h"
#include "numfmt/NumberFormatter.h"
#include "rtools/LocaleSettings.h"
#include "tests/support/TxTestTables.h"

namespace {

struct Env {
    TxTestTables tables;
    NumberFormatter formatter{LANGUAGE_GERMAN, 49};
    TxFormulaContext ctx;
    TxNamedRangeList names{16, 16, &ctx};

    Env() {
        ctx.doc = &tables;
        ctx.namedRanges = &names;
        ctx.formatter = &formatter;
        Define("Zinssatz", "0,05", 0, 0, 0);
        Define("Block", "Tabelle2.A1:B5", 1, 1, 0);
        Define("Nachbar", "A1", 1, 0, 0);
        Define("Summe2", "Zinssatz+Zinssatz*Nachbar", 0, 0, 0);
    }
    void Define(const char* name, const char* text, uint16_t col, uint16_t row, uint16_t tab) {
        auto* range = new TxNamedRange(&ctx, String(name), String(text), col, row, tab, 0);
        if (!names.Insert(range)) delete range;
    }
};

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// Token code to RPN code; the answer is code or an error, never more bytes
// than the limit.
void Parse(Env& env, const uint8_t* code, uint16_t length) {
    TxFormulaCompiler compiler(&env.ctx, 2, 3, 0);
    uint8_t rpn[TXCODE_MAXLEN];
    uint16_t rpnLength = 0, error = 0;
    uint8_t subtotal = 0;
    int16_t refState = 0;
    compiler.CompileRPN(code, length, rpn, rpnLength, subtotal, refState, error);
    if (error == 0) Check(rpnLength <= TXCODE_MAXLEN && rpnLength >= 2);
}

String TextOf(Env& env, const TxFormulaCode& code) {
    TxFormulaCompiler compiler(code.GetData(), code.GetLength(), &env.ctx, 2, 3, 0);
    String text;
    compiler.GetFormulaText(code, text);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Env env;
    const uint16_t length = uint16_t(size < 4000 ? size : 4000);

    // The bytes as formula text.
    String text(reinterpret_cast<const char*>(data), length);
    TxFormulaCompiler compiler(&env.ctx, 2, 3, 0);
    TxFormulaCode code;
    const uint16_t error = compiler.CompileText(text, code);
    Check(TxFormulaCode::IsValidTokenCode(code.GetData(), code.GetLength()));
    Parse(env, code.GetData(), code.GetLength());
    if (error == 0) {
        // As the input line shows it: behind "=", which the text itself may
        // begin with (the operator of "==1").
        String text1("=");
        text1 += TextOf(env, code);
        TxFormulaCompiler again(&env.ctx, 2, 3, 0);
        TxFormulaCode code2;
        Check(again.CompileText(text1, code2) == 0);
        String text2("=");
        text2 += TextOf(env, code2);
        Check(text1 == text2);

        // Moved and updated, the code stays whole code.
        std::vector<uint8_t> moved(code.GetData(), code.GetData() + code.GetLength());
        TxFormulaCompiler mover(moved.data(), uint16_t(moved.size()), &env.ctx, 2, 3, 0);
        const int16_t d = int16_t(length % 7) - 3;
        mover.MoveRelRefs(d, int16_t(d * 100), 0);
        bool changed = false;
        mover.UpdateRefs(uint16_t(length % 3), 1, 1, 0, 200, 8000, 1, d, d, 0, changed);
        Check(TxFormulaCode::IsValidTokenCode(moved.data(), uint16_t(moved.size())));
        Parse(env, moved.data(), uint16_t(moved.size()));
    }

    // The bytes as token code.
    if (size < TXCODE_MAXLEN) {
        std::vector<uint8_t> raw(data, data + size);
        Parse(env, raw.data(), uint16_t(raw.size()));
        TxFormulaCompiler walker(raw.data(), uint16_t(raw.size()), &env.ctx, 2, 3, 0);
        String out;
        walker.GetFormulaText(uint16_t(raw.size()), raw.data(), out);
        TxFormulaCompiler updater(raw.data(), uint16_t(raw.size()), &env.ctx, 2, 3, 0);
        bool changed = false;
        updater.UpdateRefs(0, 0, 0, 0, 255, 8191, 255, 1, 1, 1, changed);
        uint16_t pos = 0;
        TxFormulaCompiler rpnWalker(raw.data(), uint16_t(raw.size()));
        while (rpnWalker.GetNextRPNRef(pos) != TXWALK_END) Check(rpnWalker.GetRefCol(pos) <= 0xFFFF);
    }
    return 0;
}

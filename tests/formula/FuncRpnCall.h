// Runs one function handler over numbers with an argument count of the
// test's choice, as RPN code built by hand: the way to reach a handler's own
// count check whatever the parser accepts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "FuncTestDocument.h"
#include "formula/TxFormulaCode.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxMatrix.h"
#include "formula/TxOpCode.h"

// The numbers pushed in order, then (for an argument-list function, or when
// count is given) the count byte, then the opcode and the end.
inline FuncResult CallHandler(FuncTestDocument& t, uint16_t op, std::initializer_list<double> args, int count = -1) {
    std::vector<uint8_t> code;
    auto word = [&code](uint16_t w) {
        code.push_back(uint8_t(w & 0xFF));
        code.push_back(uint8_t(w >> 8));
    };
    for (double v : args) {
        word(TXOP_PUSH);
        code.push_back(TXKIND_NUMBER);
        uint8_t bytes[8];
        TxWriteDouble(bytes, v);
        code.insert(code.end(), bytes, bytes + 8);
    }
    if (count >= 0 || TxGetOpClass(op) == TXOC_FUNCLIST) {
        word(TXOP_PUSH);
        code.push_back(TXKIND_BYTE);
        code.push_back(uint8_t(count >= 0 ? count : int(args.size())));
    }
    word(op);
    word(TXOP_END);
    FuncResult r;
    String text;
    uint32_t key = 0;
    TxFormulaInterpreter in(&t.doc, code.data(), uint16_t(code.size()));
    r.kind = in.Interpret(20, 50, 0, text, r.number, key, r.error, r.matrix);
    r.formatType = t.doc.formatter.GetFormatType(key);
    return r;
}

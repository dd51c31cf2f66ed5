// The call of an add-in function (opcode 3): its arguments, their count and
// the function's name (a text) lie on the stack.
// Every argument is converted by its declared parameter type into a buffer
// of its own (formula/TxAddIn.h); the procedure writes the result through
// the first pointer.
#include <cstring>
#include <vector>

#include "formula/TxAddIn.h"
#include "formula/TxFuncFamilies.h"

namespace {

void CallAddIn(TxFormulaInterpreter& in) {
    const String name = in.PopTextString();
    if (TxFormulaInterpreter::HasError()) return;
    const TxAddInFunction* function = FindAddInFunction(name);
    if (!function) {
        in.PushError(TXERR_BADOPCODE);
        return;
    }
    const uint16_t count = in.PopCount();
    const uint16_t params = function->GetParamCount();
    if (TxFormulaInterpreter::HasError() || params != count + 1u || params > TXADDIN_MAXPARAMS) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double numbers[TXADDIN_MAXPARAMS] = {};
    std::vector<std::vector<uint8_t>> buffers(params);
    void* pointers[TXADDIN_MAXPARAMS] = {};
    for (uint16_t i = params - 1; i >= 1 && !TxFormulaInterpreter::HasError(); --i) {
        const uint16_t type = function->GetParamType(i);
        switch (type) {
        case TXADDIN_NUMBER:
            numbers[i] = in.PopNumber();
            pointers[i] = &numbers[i];
            break;
        case TXADDIN_TEXT: {
            uint16_t len = 0;
            const char* text = in.PopText(&len);
            buffers[i].assign(TXADDIN_TEXTSIZE, 0);
            if (text) std::memcpy(buffers[i].data(), text, len < TXADDIN_TEXTSIZE ? len : TXADDIN_TEXTSIZE - 1);
            pointers[i] = buffers[i].data();
            break;
        }
        case TXADDIN_NUMBERBLOCK:
        case TXADDIN_TEXTBLOCK:
        case TXADDIN_MIXEDBLOCK: {
            uint16_t c1 = 0, r1 = 0, t1 = 0, c2 = 0, r2 = 0, t2 = 0;
            in.PopDoubleRef(c1, r1, t1, c2, r2, t2);
            if (TxFormulaInterpreter::HasError()) break;
            if (!TxBuildRangeBlock(in.GetDocument(), type, c1, r1, t1, c2, r2, t2, buffers[i])) {
                TxFormulaInterpreter::SetError(TXERR_CODETOOLONG);
                break;
            }
            pointers[i] = buffers[i].data();
            break;
        }
        default:
            TxFormulaInterpreter::SetError(TXERR_BADARG);
            break;
        }
    }
    if (TxFormulaInterpreter::HasError()) return;
    if (function->GetParamType(0) != TXADDIN_NUMBER) {
        char result[TXADDIN_TEXTSIZE] = {};
        pointers[0] = result;
        CallAddInProc(function->GetDllName(), function->GetProcName(), params, pointers);
        // A text without its NUL within the buffer is cut to 255 characters.
        const void* nul = std::memchr(result, 0, sizeof result);
        const uint16_t len = uint16_t(nul ? static_cast<const char*>(nul) - result : TXINTERP_MAXTEXT);
        in.PushString(result, len);
    } else {
        double result = 0.0;
        pointers[0] = &result;
        CallAddInProc(function->GetDllName(), function->GetProcName(), params, pointers);
        in.PushDouble(result);
    }
}

constexpr TxHandlerEntry kHandlers[] = {
    {TXOP_ADDIN, &CallAddIn},
};

}  // namespace

void TxRegisterFunctionsAddIn(TxOpHandlerTable& table) { TxRegisterHandlers(table, kHandlers); }

// Handlers a test puts into the interpreter's dispatch table for its own
// time. TxScopedOpHandler replaces an opcode's handler and gives the old one
// back when it goes; TxStandInOpHandler enters a stand-in only where no
// family has a handler yet, and takes it out again when it goes.
#pragma once

#include <cstdint>

#include "formula/TxFormulaInterpreter.h"

class TxScopedOpHandler {
public:
    TxScopedOpHandler(uint16_t op, TxOpHandler handler) : op_(op), old_(TxReplaceOpHandler(op, handler)) {}
    ~TxScopedOpHandler() { TxReplaceOpHandler(op_, old_); }
    TxScopedOpHandler(const TxScopedOpHandler&) = delete;
    TxScopedOpHandler& operator=(const TxScopedOpHandler&) = delete;

    // The handler that was there before.
    TxOpHandler GetOld() const { return old_; }

private:
    uint16_t op_;
    TxOpHandler old_;
};

class TxStandInOpHandler {
public:
    TxStandInOpHandler(uint16_t op, TxOpHandler handler) : op_(op) {
        TxOpHandler old = TxReplaceOpHandler(op, handler);
        if (old)
            TxReplaceOpHandler(op, old);  // the family's own stays
        else
            entered_ = true;
    }
    ~TxStandInOpHandler() {
        if (entered_) TxReplaceOpHandler(op_, nullptr);
    }
    TxStandInOpHandler(const TxStandInOpHandler&) = delete;
    TxStandInOpHandler& operator=(const TxStandInOpHandler&) = delete;

private:
    uint16_t op_;
    bool entered_ = false;
};

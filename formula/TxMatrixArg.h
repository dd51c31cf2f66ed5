// A matrix argument of a function, taken with MatrixArgument.
//
// A reference argument becomes a temporary matrix made for this call alone;
// the holder deletes it when the handler is done with it, so that a formula
// calling matrix functions over ranges many times does not fill the table of
// 150 temporary matrices with copies nobody reads again. A matrix argument
// (the result of an operator or another function) belongs to whoever made
// it and is left alone. A handler that answers with the argument's own
// matrix (MINV writes its result into it) keeps it with Keep.
#pragma once

#include <cstdint>

#include "formula/TxFormulaInterpreter.h"
#include "formula/TxMatrix.h"

class TxMatrixArg {
public:
    // Pops the argument. Null when it is no matrix (MatrixArgument set the
    // error, 504 mostly).
    explicit TxMatrixArg(TxFormulaInterpreter& in) : in_(in) { matrix_ = in.MatrixArgument(slot_); }
    TxMatrixArg(const TxMatrixArg&) = delete;
    TxMatrixArg& operator=(const TxMatrixArg&) = delete;
    ~TxMatrixArg() {
        if (matrix_ && slot_ < TXINTERP_NOSLOT) in_.DeleteTempMatrix(slot_);
    }

    TxMatrix* Get() const { return matrix_; }
    const TxMatrix* operator->() const { return matrix_; }
    explicit operator bool() const { return matrix_ != nullptr; }

    // The matrix stays in the temporary table: it becomes the result.
    TxMatrix* Keep() {
        slot_ = TXINTERP_NOSLOT;
        return matrix_;
    }

    // No element is a text.
    bool HoldsOnlyNumbers() const {
        if (!matrix_->HasTextFlags()) return true;
        const uint32_t n = matrix_->GetCount();
        for (uint32_t k = 0; k < n; ++k)
            if (matrix_->IsStringAt(k)) return false;
        return true;
    }

private:
    TxFormulaInterpreter& in_;
    TxMatrix* matrix_ = nullptr;
    uint16_t slot_ = TXINTERP_NOSLOT;
};

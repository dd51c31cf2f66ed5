// The walk over a function's argument list that the families share.
//
// TxWalkNumbers pops the argument count and then every argument (the last
// one first) and hands each number to acc.Add(double): numbers, a single
// reference to a cell holding a number, every number of a range (through the
// value iterator, honouring the interpreter's subtotal flag) and every
// number element of a matrix. Texts and empty cells are passed over; a text
// argument or any other kind is error 504. A cell whose value carries an
// error passes the code on after its value was added. Stops at the first
// error.
#pragma once

#include <cstdint>

#include "core/TxCell.h"
#include "core/TxDocumentIterator.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxMatrix.h"

// Feeds every number of the arguments to acc.Add (the last argument first).
// Stops at the first error.
template <class Acc>
void TxWalkNumbers(TxFormulaInterpreter& in, Acc& acc) {
    uint8_t count = in.PopCount();
    for (uint16_t i = 0; i < count && !in.HasError(); ++i) {
        switch (in.GetTopType()) {
        case TXSTACK_NUMBER:
            acc.Add(in.PopDouble());
            break;
        case TXSTACK_SINGLEREF: {
            uint16_t col, row, tab;
            in.PopSingleRef(col, row, tab);
            if (in.HasCellNumber(col, row, tab))
                acc.Add(in.GetCellValue(col, row, tab));
            break;
        }
        case TXSTACK_DOUBLEREF: {
            uint16_t c1, r1, t1, c2, r2, t2;
            in.PopDoubleRef(c1, r1, t1, c2, r2, t2);
            TxValueIterator it(in.GetDocument(), c1, r1, t1, c2, r2, t2, in.GetSubTotal());
            double v;
            uint16_t error;
            for (bool more = it.GetFirst(v, error); more; more = it.GetNext(v, error)) {
                acc.Add(v);
                if (error != 0) {
                    in.SetError(error);
                    break;
                }
            }
            break;
        }
        case TXSTACK_MATRIX: {
            const TxMatrix* m = in.PopMatrix();
            if (!m)
                break;
            uint32_t n = m->GetCount();
            if (!m->HasTextFlags()) {
                for (uint32_t k = 0; k < n; ++k)
                    acc.Add(m->GetValueAt(k));
            } else {
                for (uint32_t k = 0; k < n; ++k)
                    if (m->IsNumber(k))
                        acc.Add(m->GetValueAt(k));
            }
            break;
        }
        default:
            in.SetError(TXERR_BADARG);
            return;
        }
    }
}

// The walk over a function's argument list that the families share.
//
// TxCollectArgs pops the argument count and then every argument (the last
// one first) and hands each value it takes to acc.Add(double): numbers, a
// single reference to a cell holding a number, every number of a range and
// every number element of a matrix. What happens to the other kinds of
// values is said by the flags:
//
//   flag                        texts (argument)   cells of a range          error codes
//   (none: TXCOLLECT_NUMBERS)   error 504          numbers only              passed on
//   TXCOLLECT_COERCE_TEXT       a number when      numbers only              -
//                               the formatter
//                               reads it, else
//                               passed over
//   TXCOLLECT_SKIP_ERRORS       -                  -                         not passed on: a range
//                                                                            cell with one is passed
//                                                                            over, a single cell
//                                                                            handed over as 0
//   TXCOLLECT_COUNT_ENTRIES     handed over as 0   every cell but notes,     handed over, not
//                               (so are cells      as 0, not computed;       passed on
//                               without a number   every matrix element
//                               and elements)
//
// Empty cells are never handed over. A logical value is a number here (1 or
// 0 with the logical format), so it counts as one. An error code passed on
// is set after the cell's value was handed over and ends the walk; a kind of
// argument the flags do not take (a count byte, an empty stack) is error 504.
//
// Ranges are read as spans of each column's entries, table by table and
// column by column, rows downwards, the order the value iterator keeps; with
// the interpreter's subtotal flag set they go through the document
// iterators, which leave out filtered rows and subtotal formulas.
//
// TxWalkNumbers is TxCollectArgs with no flag.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/TxCell.h"
#include "core/TxCellDocument.h"
#include "core/TxColumn.h"
#include "core/TxDocumentIterator.h"
#include "core/TxFormulaCell.h"
#include "core/TxTable.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxMatrix.h"
#include "numfmt/NumberFormatter.h"

enum TxCollectFlags : uint16_t {
    TXCOLLECT_NUMBERS = 0,
    TXCOLLECT_COERCE_TEXT = 0x01,
    TXCOLLECT_SKIP_ERRORS = 0x02,
    TXCOLLECT_COUNT_ENTRIES = 0x04,
};

namespace txargs_detail {

// Whether the document's number formatter reads the text as a number, and
// which; a range error of the conversion inside is no error of the formula.
inline bool ReadsAsNumber(TxFormulaInterpreter& in, const char* text, uint16_t len, double& value) {
    NumberFormatter* f = in.GetFormatter();
    if (!f) return false;
    const int savedErrno = errno;
    uint32_t key = 0;
    const bool ok = f->ParseNumber(String(text, len), key, value);
    errno = savedErrno;
    return ok;
}

// The number of a cell that holds one, without passing its error code on:
// a formula with an error gives 0.
inline double QuietCellNumber(TxFormulaInterpreter& in, uint16_t col, uint16_t row, uint16_t tab) {
    TxCell* cell = in.GetCell(col, row, tab);
    if (!cell) return 0.0;
    if (cell->GetCellType() == CELLTYPE_VALUE) return static_cast<TxValueCell*>(cell)->GetValue();
    if (cell->GetCellType() == CELLTYPE_FORMULA) return static_cast<TxFormulaCell*>(cell)->GetValue();
    return 0.0;
}

// One range through the document iterators (the subtotal rule).
template <class Acc>
void CollectRangeIterated(TxFormulaInterpreter& in, uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2, uint16_t r2,
                          uint16_t t2, uint16_t flags, Acc& acc) {
    if (flags & TXCOLLECT_COUNT_ENTRIES) {
        TxCellIterator it(in.GetDocument(), c1, r1, t1, c2, r2, t2, in.GetSubTotal());
        for (TxCell* cell = it.GetFirst(); cell; cell = it.GetNext())
            if (cell->GetCellType() != CELLTYPE_NOTE) acc.Add(0.0);
        return;
    }
    TxValueIterator it(in.GetDocument(), c1, r1, t1, c2, r2, t2, in.GetSubTotal());
    double v;
    uint16_t error;
    for (bool more = it.GetFirst(v, error); more; more = it.GetNext(v, error)) {
        if (error != 0 && (flags & TXCOLLECT_SKIP_ERRORS)) continue;
        acc.Add(v);
        if (error != 0) {
            in.SetError(error);
            return;
        }
    }
}

// One range as spans of column entries.
template <class Acc>
void CollectRange(TxFormulaInterpreter& in, uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2, uint16_t r2,
                  uint16_t t2, uint16_t flags, Acc& acc) {
    const TxCellDocument* doc = in.GetDocument();
    if (in.GetSubTotal() || !doc) {
        CollectRangeIterated(in, c1, r1, t1, c2, r2, t2, flags, acc);
        return;
    }
    TxNormalizeRange(c1, r1, t1, c2, r2, t2);
    const bool countAll = (flags & TXCOLLECT_COUNT_ENTRIES) != 0;
    const bool skipErrors = (flags & TXCOLLECT_SKIP_ERRORS) != 0;
    for (uint16_t tab = t1; tab <= t2; ++tab) {
        const TxTable* table = doc->GetTable(tab);
        if (!table) continue;
        for (uint16_t col = c1; col <= c2; ++col) {
            const TxColumn* column = table->GetColumn(col);
            uint16_t i = 0;
            if (column->GetCount() == 0) continue;
            if (r1 > column->GetEntryRow(0)) column->Search(r1, i);
            // The entries up to row r2 end before entry end. It and the
            // entry array are kept in locals: reading a formula that is
            // neither dirty nor running computes nothing, so they change
            // only where a formula was computed on the way (that changes
            // only that cell, but the entry array is the truth).
            auto endOfRange = [column, r2]() {
                uint16_t e = 0;
                column->Search(uint16_t(r2 + 1), e);
                return uint32_t(e);
            };
            uint32_t end = endOfRange();
            TxEntryCells cells = column->GetEntryCells();
            uint32_t k = i;
            if (!countAll) {
                // The common run of numbers and current number formulas; a
                // plain accumulator is kept in a local that no cell read can
                // alias. Any other cell leaves it for the full loop below.
                auto run = [&k, end, cells](auto& sink) {
                    for (; k < end; ++k) {
                        TxCell* cell = cells[k];
                        const uint16_t type = cell->GetCellType();
                        double v;
                        if (type == CELLTYPE_VALUE)
                            v = static_cast<TxValueCell*>(cell)->GetValue();
                        else if (type != CELLTYPE_FORMULA || !static_cast<TxFormulaCell*>(cell)->GetPlainNumber(v))
                            break;
                        sink.Add(v);
                    }
                };
                if constexpr (std::is_trivially_copy_constructible_v<Acc> && std::is_trivially_copy_assignable_v<Acc>) {
                    Acc local = acc;
                    run(local);
                    acc = local;
                } else {
                    run(acc);
                }
            }
            for (; k < end; ++k) {
                TxCell* cell = cells[k];
                const uint16_t type = cell->GetCellType();
                if (type == CELLTYPE_VALUE) {
                    acc.Add(countAll ? 0.0 : static_cast<TxValueCell*>(cell)->GetValue());
                    continue;
                }
                if (countAll) {
                    if (type != CELLTYPE_NOTE) acc.Add(0.0);
                    continue;
                }
                if (type != CELLTYPE_FORMULA) continue;
                TxFormulaCell* formula = static_cast<TxFormulaCell*>(cell);
                double v;
                if (formula->GetPlainNumber(v)) {
                    acc.Add(v);
                    continue;
                }
                const bool computes = !formula->IsCurrent();
                uint16_t error;
                const bool number = formula->GetNumberResult(v, error);
                if (computes) {
                    end = endOfRange();
                    cells = column->GetEntryCells();
                }
                if (!number) continue;
                if (error != 0 && skipErrors) continue;
                acc.Add(v);
                if (error != 0) {
                    in.SetError(error);
                    return;
                }
            }
        }
    }
}

}  // namespace txargs_detail

// Feeds the values of the arguments to acc.Add as the flags say (the last
// argument first). Stops at the first error.
template <class Acc>
void TxCollectArgs(TxFormulaInterpreter& in, uint16_t flags, Acc& acc) {
    const bool countAll = (flags & TXCOLLECT_COUNT_ENTRIES) != 0;
    uint8_t count = in.PopCount();
    for (uint16_t i = 0; i < count && !in.HasError(); ++i) {
        switch (in.GetTopType()) {
        case TXSTACK_NUMBER:
            acc.Add(in.PopDouble());
            break;
        case TXSTACK_STRING: {
            if (countAll) {
                in.PopStringEntry();
                acc.Add(0.0);
                break;
            }
            if (!(flags & TXCOLLECT_COERCE_TEXT)) {
                in.SetError(TXERR_BADARG);
                return;
            }
            uint16_t len = 0;
            const char* text = in.PopStringEntry(&len);
            double v = 0.0;
            if (text && txargs_detail::ReadsAsNumber(in, text, len, v)) acc.Add(v);
            break;
        }
        case TXSTACK_SINGLEREF: {
            uint16_t col, row, tab;
            in.PopSingleRef(col, row, tab);
            if (countAll) {
                const uint16_t type = in.GetCellType(col, row, tab);
                if (type != CELLTYPE_NONE && type != CELLTYPE_NOTE) acc.Add(0.0);
            } else if (in.HasCellNumber(col, row, tab)) {
                if (flags & TXCOLLECT_SKIP_ERRORS)
                    acc.Add(txargs_detail::QuietCellNumber(in, col, row, tab));
                else
                    acc.Add(in.GetCellValue(col, row, tab));
            }
            break;
        }
        case TXSTACK_DOUBLEREF: {
            uint16_t c1, r1, t1, c2, r2, t2;
            in.PopDoubleRef(c1, r1, t1, c2, r2, t2);
            txargs_detail::CollectRange(in, c1, r1, t1, c2, r2, t2, flags, acc);
            break;
        }
        case TXSTACK_MATRIX: {
            const TxMatrix* m = in.PopMatrix();
            if (!m) break;
            const uint32_t n = m->GetCount();
            if (countAll) {
                for (uint32_t k = 0; k < n; ++k) acc.Add(0.0);
            } else if (!m->HasTextFlags()) {
                for (uint32_t k = 0; k < n; ++k) acc.Add(m->GetValueAt(k));
            } else {
                for (uint32_t k = 0; k < n; ++k)
                    if (m->IsNumber(k)) acc.Add(m->GetValueAt(k));
            }
            break;
        }
        default:
            in.SetError(TXERR_BADARG);
            return;
        }
    }
}

// Feeds every number of the arguments to acc.Add (the last argument first):
// texts and empty cells are passed over, a text argument is error 504, a
// cell's error code is passed on. Stops at the first error.
template <class Acc>
void TxWalkNumbers(TxFormulaInterpreter& in, Acc& acc) {
    TxCollectArgs(in, TXCOLLECT_NUMBERS, acc);
}

// The values of a walk, kept for a function that needs them twice (the
// two-pass variance) or in order.
struct TxValueList {
    std::vector<double> values;
    void Add(double x) { values.push_back(x); }
};

// The sum of squared deviations from the mean, in two passes: the mean
// first, then the squared deviations, with the rounding error of the mean
// taken out again (the corrected two-pass form), so that values far from 0
// with a small spread keep their variance: VARIANZ(1E9+1;1E9+2;1E9+3) is 1.
// mean gets the mean; both are 0 for no values.
inline double TxSumSquaredDeviations(const std::vector<double>& values, double& mean) {
    mean = 0.0;
    if (values.empty()) return 0.0;
    double sum = 0.0;
    for (double x : values) sum += x;
    const double n = double(values.size());
    mean = sum / n;
    double squares = 0.0, deviations = 0.0;
    for (double x : values) {
        const double d = x - mean;
        squares += d * d;
        deviations += d;
    }
    return squares - deviations * deviations / n;
}

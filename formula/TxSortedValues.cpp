// GatherSortedValues: one walk over the arguments into a block of the largest
// size, then one sort.
//
// The walk is the families' shared value walk (TxWalkNumbers), handed the
// argument count as the count byte it expects. Values past the limit are
// still counted, not stored, so that an error code further on in a range
// wins over 514 as it did when the arguments were counted before the block
// was made.
//
// Before sorting, every fourth element is exchanged with one at a place drawn
// from the program's random generator. The sort does not need it, but the
// draws are part of the sequence the random-number function goes on with, so
// they stay.
#include "formula/TxSortedValues.h"

#include <algorithm>
#include <new>
#include <utility>

#include "core/TxErrorCode.h"
#include "core/TxRandom.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxFuncArgs.h"

namespace {

struct TxGatherSink {
    double* values;
    uint32_t count = 0;
    void Add(double v) {
        if (count < TX_MAXSORTEDVALUES) values[count] = v;
        ++count;
    }
};

}  // namespace

bool GatherSortedValues(TxFormulaInterpreter& in, uint8_t argCount, TxSortedValues& out) {
    out.values_.reset();
    out.count_ = 0;
    std::unique_ptr<double[]> block(new (std::nothrow) double[TX_MAXSORTEDVALUES]);
    if (!block) {
        in.SetError(TXERR_STACKFULL);
        return false;
    }
    TxGatherSink sink{block.get()};
    // The walk pops a count byte first; the one of the function is gone.
    in.PushByte(argCount);
    if (!in.HasError()) TxWalkNumbers(in, sink);
    if (sink.count > TX_MAXSORTEDVALUES || in.HasError()) {
        in.SetError(TXERR_STACKFULL);
        return false;
    }
    const uint32_t n = sink.count;
    if (n == 0) return false;
    if (n >= 5) {
        for (uint32_t i = 0; i + 4 <= n - 1; i += 4) std::swap(block[i], block[TxRandom() % (n - 1)]);
    }
    std::sort(block.get(), block.get() + n);
    out.values_ = std::move(block);
    out.count_ = n;
    return true;
}

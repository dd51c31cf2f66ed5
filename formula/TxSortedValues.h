// The numbers of a function's value arguments, gathered into one ascending
// array: the order statistics (MEDIAN, QUANTIL, KGRÖSSTE, ...) and the
// frequency distribution (HÄUFIGKEIT) work on it.
//
// A value argument is a number, a single reference (counts when the cell
// holds a number), a range (every number the value iterator visits; the walk
// stops at the first value with an error code, which is set) or a matrix (its
// elements that are not texts). Any other kind is error 504.
//
// At most 10000 values are gathered: more is error 514, as is an error of any
// argument (the first error wins, so an argument's own error stays the one
// the cell shows). The array is one block of 10000 doubles made before the
// walk, so it never grows while values arrive.
#pragma once

#include <cstdint>
#include <memory>

class TxFormulaInterpreter;

// Most values GatherSortedValues takes.
constexpr uint32_t TX_MAXSORTEDVALUES = 10000;

class TxSortedValues {
public:
    TxSortedValues() = default;
    TxSortedValues(const TxSortedValues&) = delete;
    TxSortedValues& operator=(const TxSortedValues&) = delete;

    uint32_t GetCount() const { return count_; }
    double operator[](uint32_t i) const { return values_[i]; }
    const double* GetData() const { return values_.get(); }

private:
    friend bool GatherSortedValues(TxFormulaInterpreter& in, uint8_t argCount, TxSortedValues& out);

    std::unique_ptr<double[]> values_;
    uint32_t count_ = 0;
};

// Takes the top argCount arguments off the value stack (the count byte of the
// function is popped already) and fills out with their numbers in ascending
// order. False when an error is set (514 for more than 10000 values or no
// memory; an argument's error wins) or no number was found (no error set):
// the caller then pushes error 519.
bool GatherSortedValues(TxFormulaInterpreter& in, uint8_t argCount, TxSortedValues& out);

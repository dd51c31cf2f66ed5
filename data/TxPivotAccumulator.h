// The values that fall into one result cell of a pivot table, and every
// function of the pivot's mask table answered from them.
//
// Counts, sum, product, maximum and minimum run along as numbers come in; the
// numbers themselves are kept too, so that the deviations and variances are
// computed in two passes (the mean first, then the squared deviations from
// it), which cannot go negative and loses no digits to cancellation.
//
// Overflow is found by checked arithmetic: a sum, a product or a sum of
// squared deviations that leaves the finite range makes that one result
// invalid (GetState 0) and leaves the others as they are; nothing traps.
#pragma once

#include <cstdint>
#include <vector>

class TxPivotAccumulator {
public:
    TxPivotAccumulator() = default;

    // One more entry that is not a number.
    void Count() { ++entries_; }
    // One more number.
    void Add(double x);
    // Adds another accumulator into this one.
    void Merge(const TxPivotAccumulator& other);

    // For one mask bit: 1 the result is valid, 0 it overflowed, -1 there is
    // no data for it.
    int16_t GetState(uint16_t mask) const;
    // For one mask bit (0 for a mask without a result).
    double GetResult(uint16_t mask) const;

    int32_t GetEntryCount() const { return entries_; }
    int32_t GetNumberCount() const { return numbers_; }
    // Which data field of the pivot the accumulator belongs to.
    uint16_t GetDataField() const { return dataField_; }
    void SetDataField(uint16_t field) { dataField_ = field; }

private:
    // The mean and the sum of squared deviations from it; false when that
    // sum overflows.
    bool GetDeviation(double& squares) const;

    int32_t entries_ = 0;
    int32_t numbers_ = 0;
    double sum_ = 0.0;
    double max_ = 0.0;  // meaningful once a number came in
    double min_ = 0.0;
    double product_ = 1.0;
    bool sumValid_ = true;
    bool productValid_ = true;
    uint16_t dataField_ = 0;
    std::vector<double> values_;
};

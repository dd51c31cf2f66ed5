/*
 * Gathers the numbers of one result cell and turns them into function results. Add and Merge keep
 * the running figures and the list of numbers in step; GetState then tells whether a function has
 * a usable result, and GetResult gives it. Ask GetState first, since GetResult hands back a sum or
 * product as it stands, overflowed or not.
 */
#include "data/TxPivotAccumulator.h"

#include <cmath>

#include "core/TxParams.h"

void TxPivotAccumulator::Add(double x) {
    ++entries_;
    if (numbers_ == 0) {
        max_ = min_ = x;
    } else {
        if (x > max_) max_ = x;
        if (x < min_) min_ = x;
    }
    ++numbers_;
    // Once a sum has overflowed it stays invalid: 1e308 + 1e308 is infinite, and a later -1e308
    // does not bring it back.
    if (sumValid_) {
        sum_ += x;
        sumValid_ = std::isfinite(sum_);
    }
    if (productValid_) {
        product_ *= x;
        productValid_ = std::isfinite(product_);
    }
    values_.push_back(x);
}

void TxPivotAccumulator::Merge(const TxPivotAccumulator& other) {
    entries_ += other.entries_;
    // Without numbers the other's max_ and min_ are still 0; taking them would turn a maximum of
    // -3 into 0.
    if (other.numbers_ > 0) {
        if (numbers_ == 0) {
            max_ = other.max_;
            min_ = other.min_;
        } else {
            if (other.max_ > max_) max_ = other.max_;
            if (other.min_ < min_) min_ = other.min_;
        }
    }
    numbers_ += other.numbers_;
    sumValid_ = sumValid_ && other.sumValid_;
    if (sumValid_) {
        sum_ += other.sum_;
        sumValid_ = std::isfinite(sum_);
    }
    productValid_ = productValid_ && other.productValid_;
    if (productValid_) {
        product_ *= other.product_;
        productValid_ = std::isfinite(product_);
    }
    values_.insert(values_.end(), other.values_.begin(), other.values_.end());
}

bool TxPivotAccumulator::GetDeviation(double& squares) const {
    // The mean as a running mean: unlike sum / n it stays finite for every
    // set of finite numbers.
    double mean = 0.0;
    double k = 0.0;
    // For 2, 4, 9 the mean runs 2, 3, 5; the squares below are then 9 + 1 + 16 = 26, so the
    // variance is 13 over n - 1.
    for (double x : values_) {
        k += 1.0;
        mean += (x - mean) / k;
    }
    squares = 0.0;
    for (double x : values_) {
        const double d = x - mean;
        squares += d * d;
    }
    return std::isfinite(squares);
}

int16_t TxPivotAccumulator::GetState(uint16_t mask) const {
    const int32_t n = numbers_;
    double squares = 0.0;
    switch (mask) {
    case TX_PIVOT_FUNC_SUM:
    case TX_PIVOT_FUNC_AVERAGE:
        return n > 0 ? (sumValid_ ? 1 : 0) : -1;
    case TX_PIVOT_FUNC_MAX:
    case TX_PIVOT_FUNC_MIN:
        return n > 0 ? 1 : -1;
    case TX_PIVOT_FUNC_PRODUCT:
        return n > 0 ? (productValid_ ? 1 : 0) : -1;
    case TX_PIVOT_FUNC_STDDEV:
    case TX_PIVOT_FUNC_VAR:
        // One number has no sample deviation: n - 1 would be a division by zero.
        return n < 2 ? -1 : (GetDeviation(squares) ? 1 : 0);
    case TX_PIVOT_FUNC_STDDEVP:
    case TX_PIVOT_FUNC_VARP:
        return n > 0 ? (GetDeviation(squares) ? 1 : 0) : -1;
    // The two counts cannot overflow here, so they are valid even at zero entries.
    default:
        return 1;
    }
}

double TxPivotAccumulator::GetResult(uint16_t mask) const {
    const double n = numbers_;
    double squares = 0.0;
    switch (mask) {
    case TX_PIVOT_FUNC_SUM:
        return sum_;
    case TX_PIVOT_FUNC_COUNT:
        return entries_;
    case TX_PIVOT_FUNC_AVERAGE:
        return numbers_ > 0 ? sum_ / n : 0.0;
    case TX_PIVOT_FUNC_MAX:
        return numbers_ > 0 ? max_ : 0.0;
    case TX_PIVOT_FUNC_MIN:
        return numbers_ > 0 ? min_ : 0.0;
    case TX_PIVOT_FUNC_PRODUCT:
        return product_;
    case TX_PIVOT_FUNC_COUNTNUM:
        return n;
    case TX_PIVOT_FUNC_STDDEV:
        return numbers_ >= 2 && GetDeviation(squares) ? std::sqrt(squares / (n - 1.0)) : 0.0;
    case TX_PIVOT_FUNC_STDDEVP:
        return numbers_ > 0 && GetDeviation(squares) ? std::sqrt(squares / n) : 0.0;
    case TX_PIVOT_FUNC_VAR:
        return numbers_ >= 2 && GetDeviation(squares) ? squares / (n - 1.0) : 0.0;
    case TX_PIVOT_FUNC_VARP:
        return numbers_ > 0 && GetDeviation(squares) ? squares / n : 0.0;
    default:
        return 0.0;
    }
}

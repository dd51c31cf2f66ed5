// Values of the fill operations of the table (TxTable::Fill, FillAuto,
// AddDateStep).
#pragma once

#include <cstdint>

enum TxFillDirection : uint16_t {
    TX_FILL_DOWN = 0,
    TX_FILL_RIGHT = 1,
    TX_FILL_UP = 2,
    TX_FILL_LEFT = 3,
};

enum TxFillCommand : uint16_t {
    TX_FILL_COPY = 0,
    TX_FILL_LINEAR = 1,  // add the step
    TX_FILL_GROWTH = 2,  // multiply by the step
    TX_FILL_DATE = 3,    // move by the step in the date unit
    TX_FILL_AUTO = 4,    // number series, user-list series or repeated block
};

enum TxFillDateUnit : uint16_t {
    TX_FILL_DAY = 0,
    TX_FILL_WEEKDAY = 1,  // a Saturday or Sunday moves on to a weekday
    TX_FILL_MONTH = 2,
    TX_FILL_YEAR = 3,
};

// Two numbers of an automatic number series differ by the same step when
// their differences lie this close.
constexpr double TX_FILL_EPSILON = 1e-10;

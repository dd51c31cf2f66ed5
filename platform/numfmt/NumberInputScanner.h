// Reading what a user types into a cell: German numbers, percentages,
// currency amounts, exponents, logical words, dates and times. The scanner
// only reads the text; the number formatter turns dates into serial numbers
// with its null date and picks the recognised format.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtools/String.h"

struct NumberInput {
    enum Kind : uint8_t { NUMBER, PERCENT, CURRENCY, SCIENTIFIC, LOGICAL, DATE, TIME, DATETIME };
    Kind kind = NUMBER;
    // NUMBER .. LOGICAL: the value (a percentage already divided by 100).
    // TIME and DATETIME: the time of day in days; a span may exceed 1 day.
    double value = 0;
    bool thousands = false;  // the number was written with thousands dots
    bool decimals = false;   // the number was written with a decimal comma
    // DATE and DATETIME.
    int day = 0, month = 0, year = 0;
    int yearDigits = 0;      // 0 none given, 2 for one or two digits, 4 for four
    bool monthName = false;  // "21. Dez 2026"
    // TIME and DATETIME.
    bool seconds = false;
    bool hundredths = false;
    bool ampm = false;
    bool elapsed = false;  // 24 hours or more
};

class NumberInputScanner {
public:
    // False for anything that is no number, date, time or logical word.
    // monthNames / abbrevMonthNames: 13 names each, index 1 = January, for
    // dates written with a month name; may be null.
    static bool Scan(const String& text, NumberInput& out, const String* monthNames = nullptr,
                     const String* abbrevMonthNames = nullptr);
};

// The clock of the date and time functions HEUTE and JETZT.
//
// They read today's date and the time of day in the local time zone from a
// clock source; the program's is the system clock (rtools Date and Time).
// Tests put a fixed clock in its place and the old one back.
#pragma once

#include "rtools/Date.h"

struct TxClockReading {
    Date date;
    Time time;
};

using TxClockSource = TxClockReading (*)();

// Puts a clock source in place and answers the one it replaced; null puts
// the system clock back.
TxClockSource TxSetClockSource(TxClockSource source);

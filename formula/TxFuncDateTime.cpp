// Date and time: HEUTE and JETZT, the calendar parts JAHR, MONAT, TAG and
// WOCHENTAG, the clock parts STUNDE, MINUTE and SEKUNDE, DATWERT and
// ZEITWERT, DATUM and ZEIT, and the day differences TAGE and TAGE360.
//
// A serial value counts days from the null date of the document's number
// formatter (30.12.1899 unless the document sets another); its fraction is
// the time of day. Every conversion between serial values and calendar
// dates goes through that null date and the day numbers of rtools' Date,
// so a document with another null date gets other serial values for the
// same dates, and its day differences stay the same.
//
// The time of day is rounded to the nearest second, as the number formatter
// shows it: ZEIT(0;0;11) is held as 10,999999999999998 seconds and must
// give SEKUNDE 11. A value that rounds up to midnight is 0:00:00 of the
// next day for every part, the calendar parts included, so that JAHR, TAG
// and STUNDE always agree with the cell's display.
//
// Serial values whose date lies before 1.1.0001 or after 31.12.9999 have no
// calendar parts: error 519, as for a date DATUM cannot form.
#include "formula/TxFuncDateTime.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <utility>

#include "formula/TxFormulaCode.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxFuncFamilies.h"
#include "numfmt/NumberFormatter.h"
#include "rtools/String.h"

namespace {

void Today(TxFormulaInterpreter& in);
void Now(TxFormulaInterpreter& in);
void Year(TxFormulaInterpreter& in);
void Month(TxFormulaInterpreter& in);
void Day(TxFormulaInterpreter& in);
void Weekday(TxFormulaInterpreter& in);
void Hour(TxFormulaInterpreter& in);
void Minute(TxFormulaInterpreter& in);
void Second(TxFormulaInterpreter& in);
void DateValue(TxFormulaInterpreter& in);
void TimeValue(TxFormulaInterpreter& in);
void DateOfParts(TxFormulaInterpreter& in);
void TimeOfParts(TxFormulaInterpreter& in);
void Days(TxFormulaInterpreter& in);
void Days360(TxFormulaInterpreter& in);

constexpr TxHandlerEntry kHandlers[] = {
    {TXOP_TODAY, &Today},
    {TXOP_NOW, &Now},
    {TXOP_YEAR, &Year},
    {TXOP_MONTH, &Month},
    {TXOP_DAY, &Day},
    {TXOP_WEEKDAY, &Weekday},
    {TXOP_HOUR, &Hour},
    {TXOP_MINUTE, &Minute},
    {TXOP_SECOND, &Second},
    {TXOP_DATEVALUE, &DateValue},
    {TXOP_TIMEVALUE, &TimeValue},
    {TXOP_DATE, &DateOfParts},
    {TXOP_TIME, &TimeOfParts},
    {TXOP_DAYS, &Days},
    {TXOP_DAYS360, &Days360},
};

constexpr int32_t kSecondsPerDay = 86400;
// 1/86400 as the program has always held it.
constexpr double kDaysPerSecond = 1.1574074074074073e-05;
// Further from the null date than this no date of the calendar lies (it
// spans 3652059 days); the test keeps the conversion to an integer safe.
constexpr double kMaxSerialDays = 4e6;
// The two-digit years of DATUM, as the number formatter reads them in
// typed dates: 0..18 are 2000..2018, 19..99 are 1919..1999.
constexpr int32_t kLastTwoDigitYear2000 = 18;

// ------------------------------------------------------------------ clock

TxClockReading SystemClock() {
    TxClockReading r;
    Date after;
    // Read across midnight: the time belongs to the later date.
    if (after != r.date) {
        r.date = after;
        r.time = Time();
    }
    return r;
}

TxClockSource& ClockSource() {
    static TxClockSource source = &SystemClock;
    return source;
}

// ------------------------------------------------------------ serial days

int32_t NullDayNumber(const TxFormulaInterpreter& in) {
    const NumberFormatter* f = in.GetFormatter();
    return f ? f->GetNullDate().GetDayNumber() : Date(30, 12, 1899).GetDayNumber();
}

int32_t LastDayNumber() {
    static const int32_t last = Date(31, 12, 9999).GetDayNumber();
    return last;
}

// The seconds of the day of x (0..86399), rounded to the nearest second;
// carry is 1 when they round up to the next midnight.
int32_t SecondsOfDay(double x, int32_t& carry) {
    double s = std::floor((x - std::floor(x)) * kSecondsPerDay + 0.5);
    carry = 0;
    if (s >= kSecondsPerDay) {
        carry = 1;
        return 0;
    }
    return int32_t(s);
}

// The date of serial value x; false outside 1.1.0001 .. 31.12.9999.
bool DateOfSerial(const TxFormulaInterpreter& in, double x, Date& out) {
    if (!(std::fabs(x) < kMaxSerialDays)) return false;
    int32_t carry = 0;
    SecondsOfDay(x, carry);
    int64_t day = int64_t(NullDayNumber(in)) + int64_t(std::floor(x)) + carry;
    if (day < 1 || day > LastDayNumber()) return false;
    out = Date::FromDayNumber(day);
    return true;
}

// ------------------------------------------------------------ today, now

void Today(TxFormulaInterpreter& in) {
    TxClockReading now = ClockSource()();
    in.PushDouble(double(now.date.GetDayNumber() - NullDayNumber(in)));
    in.SetFormatType(TXFMT_DATE);
}

// The whole seconds of the time of day; hundredths are dropped.
void Now(TxFormulaInterpreter& in) {
    TxClockReading now = ClockSource()();
    int32_t seconds = (int32_t(now.time.GetHour()) * 60 + now.time.GetMin()) * 60 + now.time.GetSec();
    double days = double(now.date.GetDayNumber() - NullDayNumber(in));
    in.PushDouble(days + seconds * kDaysPerSecond);
    in.SetFormatType(TXFMT_DATETIME);
}

// ------------------------------------------------------------ parts

enum class TxDatePart { kYear, kMonth, kDay, kWeekday };

void PushDatePart(TxFormulaInterpreter& in, TxDatePart part) {
    in.SetPlainNumberResult();
    double x = in.PopNumber();
    if (in.HasError()) return;
    // Not Date(), which reads the clock.
    Date date(0u);
    if (!DateOfSerial(in, x, date)) {
        in.PushError(TXERR_NORESULT);
        return;
    }
    switch (part) {
    case TxDatePart::kYear:
        in.PushDouble(date.GetYear());
        break;
    case TxDatePart::kMonth:
        in.PushDouble(date.GetMonth());
        break;
    case TxDatePart::kDay:
        in.PushDouble(date.GetDay());
        break;
    case TxDatePart::kWeekday:
        // 1 Monday .. 7 Sunday.
        in.PushDouble(date.GetDayOfWeek() + 1);
        break;
    }
}

void Year(TxFormulaInterpreter& in) { PushDatePart(in, TxDatePart::kYear); }
void Month(TxFormulaInterpreter& in) { PushDatePart(in, TxDatePart::kMonth); }
void Day(TxFormulaInterpreter& in) { PushDatePart(in, TxDatePart::kDay); }
void Weekday(TxFormulaInterpreter& in) { PushDatePart(in, TxDatePart::kWeekday); }

enum class TxTimePart { kHour, kMinute, kSecond };

// The time of day needs no calendar: any number has one.
void PushTimePart(TxFormulaInterpreter& in, TxTimePart part) {
    in.SetPlainNumberResult();
    double x = in.PopNumber();
    if (in.HasError()) return;
    int32_t carry = 0;
    int32_t s = SecondsOfDay(x, carry);
    switch (part) {
    case TxTimePart::kHour:
        in.PushDouble(s / 3600);
        break;
    case TxTimePart::kMinute:
        in.PushDouble(s % 3600 / 60);
        break;
    case TxTimePart::kSecond:
        in.PushDouble(s % 60);
        break;
    }
}

void Hour(TxFormulaInterpreter& in) { PushTimePart(in, TxTimePart::kHour); }
void Minute(TxFormulaInterpreter& in) { PushTimePart(in, TxTimePart::kMinute); }
void Second(TxFormulaInterpreter& in) { PushTimePart(in, TxTimePart::kSecond); }

// ------------------------------------------------------------ texts

// The text read by the number formatter; the number as read when the
// format it recognises has one of the two types (a date and time counts
// whole for DATWERT and ZEITWERT alike), else 502.
void ParseDateTime(TxFormulaInterpreter& in, uint16_t type) {
    String text = in.PopTextString();
    if (in.HasError()) return;
    NumberFormatter* f = in.GetFormatter();
    uint32_t key = 0;
    double value = 0.0;
    bool ok = false;
    if (f) {
        // A range error of the conversion inside is no error of the formula.
        int saved = errno;
        ok = f->ParseNumber(text, key, value);
        errno = saved;
    }
    uint16_t found = ok ? f->GetFormatType(key) : 0;
    if (found != type && found != TXFMT_DATETIME) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    in.PushDouble(value);
}

void DateValue(TxFormulaInterpreter& in) { ParseDateTime(in, TXFMT_DATE); }
void TimeValue(TxFormulaInterpreter& in) { ParseDateTime(in, TXFMT_TIME); }

// ------------------------------------------------------------ DATUM, ZEIT

// A number rounded down and taken as a 16-bit signed integer; false (504)
// outside that range.
bool PopShort(TxFormulaInterpreter& in, int32_t& out) {
    double v = std::floor(in.PopNumber());
    if (in.HasError()) return false;
    if (!(v >= INT16_MIN && v <= INT16_MAX)) {
        in.PushError(TXERR_BADARG);
        return false;
    }
    out = int32_t(v);
    return true;
}

// DATUM(year; month; day). Months outside 1..12 move whole years (month 0
// is December of the year before, 13 January of the year after); the day
// counts from the first of that month, so day 32 of January is 1 February
// and day 0 of March the last day of February. A negative year is 504, a
// date outside 1.1.0001 .. 31.12.9999 is 519.
void DateOfParts(TxFormulaInterpreter& in) {
    if (in.PopCount() != 3) {
        in.PushError(TXERR_BADARG);
        return;
    }
    int32_t day = 0, month = 0, year = 0;
    if (!PopShort(in, day) || !PopShort(in, month) || !PopShort(in, year)) return;
    if (year < 0) {
        in.PushError(TXERR_BADARG);
        return;
    }
    if (year < 100) year += year <= kLastTwoDigitYear2000 ? 2000 : 1900;
    // Integer division truncates toward zero, as the month rule needs.
    if (month >= 1) {
        year += (month - 1) / 12;
        month = (month - 1) % 12 + 1;
    } else {
        year += (month - 12) / 12;
        month = 12 - (-month) % 12;
    }
    if (year < 1 || year > 9999) {
        in.PushError(TXERR_NORESULT);
        return;
    }
    int64_t dayNumber = int64_t(Date(1, uint16_t(month), uint16_t(year)).GetDayNumber()) + day - 1;
    if (dayNumber < 1 || dayNumber > LastDayNumber()) {
        in.PushError(TXERR_NORESULT);
        return;
    }
    in.PushDouble(double(dayNumber - NullDayNumber(in)));
    in.SetFormatType(TXFMT_DATE);
}

// ZEIT(hour; minute; second) in days, without rounding and without a range
// test: 25 hours are more than a day, -1 minute is below 0.
void TimeOfParts(TxFormulaInterpreter& in) {
    if (in.PopCount() != 3) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double second = in.PopNumber();
    double minute = in.PopNumber();
    double hour = in.PopNumber();
    if (in.HasError()) return;
    in.PushDouble((60 * minute + 3600 * hour + second) * kDaysPerSecond);
    in.SetFormatType(TXFMT_TIME);
}

// ------------------------------------------------------------ differences

// TAGE(later; earlier): later - earlier.
void Days(TxFormulaInterpreter& in) {
    in.SetPlainNumberResult();
    if (in.PopCount() != 2) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double b = in.PopNumber();
    double a = in.PopNumber();
    if (in.HasError()) return;
    in.PushDouble(a - b);
}

// TAGE360(start; end [; method]): days in a year of twelve months of 30
// days. Method 0 is the American rule: a start on the last day of February
// or on the 31st counts as the 30th, and an end on the 31st counts as the
// 30th when the start does, else as the 1st of the next month. Any other
// method (1 when none is given) is the European rule: every 31st is the
// 30th. A start after the end gives the negative count.
void Days360(TxFormulaInterpreter& in) {
    in.SetPlainNumberResult();
    uint8_t count = in.PopCount();
    if (count != 2 && count != 3) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double method = count == 3 ? in.PopNumber() : 1.0;
    double end = in.PopNumber();
    double start = in.PopNumber();
    if (in.HasError()) {
        in.PushError(TXERR_BADARG);
        return;
    }
    const bool american = method == 0;
    double sign = 1;
    if (start > end) {
        std::swap(start, end);
        sign = -1;
    }
    Date s(0u), e(0u);
    if (!DateOfSerial(in, start, s) || !DateOfSerial(in, end, e)) {
        in.PushError(TXERR_NORESULT);
        return;
    }
    if (s.GetDay() == 31)
        s -= 1;
    else if (american && s.GetMonth() == 2 && s.GetDay() == s.GetDaysInMonth())
        s.SetDay(30);
    if (e.GetDay() == 31) {
        if (!american || s.GetDay() == 30)
            e.SetDay(30);
        else
            e += 1;
    }
    int32_t months = (int32_t(e.GetYear()) - s.GetYear()) * 12 - s.GetMonth() + e.GetMonth();
    int32_t days = months * 30 - s.GetDay() + e.GetDay();
    in.PushDouble(sign * days);
}

}  // namespace

TxClockSource TxSetClockSource(TxClockSource source) {
    TxClockSource old = ClockSource();
    ClockSource() = source ? source : &SystemClock;
    return old;
}

void TxRegisterFunctionsDateTime(TxOpHandlerTable& table) { TxRegisterHandlers(table, kHandlers); }

// The run-time functions for dates and times, and Format. BASIC keeps a
// date as a serial number (whole days, the time of day as the fraction) on
// the scale of the number formatter: serial 0 is its null date 30.12.1899,
// serial 2 is 1.1.1900. Texts are made and read by that formatter, in the
// application's language and country, so BASIC and the cells agree.
#include <cmath>
#include <memory>

#include "basic/MdRtlArgs.h"
#include "numfmt/NumberFormatter.h"
#include "rtools/Date.h"
#include "rtools/LocaleSettings.h"

namespace mdrtl {

NumberFormatter& Formatter() {
    static std::unique_ptr<NumberFormatter> formatter;
    if (!formatter) {
        const LocaleSettings& locale = GetGlobalLocaleSettings();
        formatter = std::make_unique<NumberFormatter>(locale.GetLanguage(), locale.GetCountry());
    }
    return *formatter;
}

namespace {

double DayFraction(const Time& time) {
    return (time.GetHour() * 3600.0 + time.GetMin() * 60.0 + time.GetSec()) / 86400.0;
}

// The calendar date of a serial's whole part (toward zero).
Date DateOf(double serial) { return Formatter().GetDate(std::trunc(serial)); }

// The seconds of the day of a serial's fraction (of its absolute value).
// The serial of a whole second lies a rounding step below it at times
// (12:00:01 is 43201 / 86400): a millionth of a second more cuts right.
int32_t SecondsOf(double serial) {
    const double a = std::fabs(serial);
    return int32_t(std::floor((a - std::floor(a)) * 86400.0 + 1e-6)) % 86400;
}

bool Serial(MDXARRAY& p, double& serial) {
    if (!Need(p, 2)) return false;
    serial = Arg(p, 1).GETDOUBLE();
    if (std::isfinite(serial) && std::fabs(serial) < 3.0e6) return true;
    MONDREL::ERROR(5);
    return false;
}

// Date and Time are read; the system clock is not the program's to set, so
// an assignment is refused (error 70) instead of doing nothing.
bool Refused(bool write) {
    if (write) MONDREL::ERROR(70);
    return write;
}

}  // namespace

double SerialOf(const Date& date, const Time& time) { return Formatter().GetSerial(date) + DayFraction(time); }

String SerialText(double serial, uint16_t type) {
    NumberFormatter& f = Formatter();
    String out;
    f.GetOutputString(serial, f.GetStandardFormatKey(type), out);
    return out;
}

void Now(MONDREL*, MDXARRAY& p, bool write) {
    if (write) return;
    Result(p).PUTDATE(SerialOf(Date(), Time()));
}

void DateNow(MONDREL*, MDXARRAY& p, bool write) {
    if (Refused(write)) return;
    MDXVARIABLE& r = Result(p);
    const double serial = Formatter().GetSerial(Date());
    if (r.GETTYPE() == MDXSTRING) r.PUTSTRING(SerialText(serial, NUMBERFORMAT_DATE));
    else r.PUTDATE(serial);
}

void TimeNow(MONDREL*, MDXARRAY& p, bool write) {
    if (Refused(write)) return;
    MDXVARIABLE& r = Result(p);
    const double t = DayFraction(Time());
    if (r.GETTYPE() == MDXSTRING) r.PUTSTRING(SerialText(t, NUMBERFORMAT_TIME));
    else r.PUTDATE(t);
}

void Timer(MONDREL*, MDXARRAY& p, bool write) {
    if (write) return;
    Result(p).PUTDOUBLE(DayFraction(Time()) * 86400.0);
}

void DateSerial(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 4)) return;
    int32_t year = Arg(p, 1).GETINTEGER();
    const int32_t month = Arg(p, 2).GETINTEGER(), day = Arg(p, 3).GETINTEGER();
    if (year < 100) year += 1900;
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) {
        MONDREL::ERROR(5);
        return;
    }
    Result(p).PUTDATE(Formatter().GetSerial(Date(uint16_t(day), uint16_t(month), uint16_t(year))));
}

void TimeSerial(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 4)) return;
    const int32_t h = Arg(p, 1).GETINTEGER(), m = Arg(p, 2).GETINTEGER(), s = Arg(p, 3).GETINTEGER();
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) {
        MONDREL::ERROR(5);
        return;
    }
    Result(p).PUTDATE((h * 3600.0 + m * 60.0 + s) / 86400.0);
}

namespace {

// The text read by the formatter: false (error 13) when it is no value of
// one of the two types.
bool ParseDate(MDXARRAY& p, uint16_t type, double& value, bool& withDate) {
    if (!Need(p, 2)) return false;
    NumberFormatter& f = Formatter();
    uint32_t key = NF_KEY_STANDARD;
    const uint16_t found = f.ParseNumber(Arg(p, 1).GETSTRING(), key, value) ? f.GetFormatType(key) : 0;
    if (found != type && found != NUMBERFORMAT_DATETIME) {
        MONDREL::ERROR(13);
        return false;
    }
    withDate = found == NUMBERFORMAT_DATETIME;
    return true;
}

}  // namespace

void DateValue(MONDREL*, MDXARRAY& p, bool write) {
    double value = 0;
    bool both = false;
    if (write || !ParseDate(p, NUMBERFORMAT_DATE, value, both)) return;
    Result(p).PUTDATE(std::trunc(value));
}

void TimeValue(MONDREL*, MDXARRAY& p, bool write) {
    double value = 0;
    bool both = false;
    if (write || !ParseDate(p, NUMBERFORMAT_TIME, value, both)) return;
    Result(p).PUTDATE(both ? value - std::trunc(value) : value);
}

template <int PART>
void DatePart(MDXARRAY& p, bool write) {
    double serial = 0;
    if (write || !Serial(p, serial)) return;
    const Date d = DateOf(serial);
    int16_t n = 0;
    switch (PART) {
    case 0: n = int16_t(d.GetDay()); break;
    case 1: n = int16_t(d.GetMonth()); break;
    case 2: n = int16_t(d.GetYear()); break;
    default: n = int16_t((d.GetDayOfWeek() + 1) % 7); break;  // 0 Sunday .. 6 Saturday
    }
    Result(p).PUTINTEGER(n);
}

void Day(MONDREL*, MDXARRAY& p, bool write) { DatePart<0>(p, write); }
void Month(MONDREL*, MDXARRAY& p, bool write) { DatePart<1>(p, write); }
void Year(MONDREL*, MDXARRAY& p, bool write) { DatePart<2>(p, write); }
void Weekday(MONDREL*, MDXARRAY& p, bool write) { DatePart<3>(p, write); }

template <int PART>
void TimePart(MDXARRAY& p, bool write) {
    double serial = 0;
    if (write || !Serial(p, serial)) return;
    const int32_t s = SecondsOf(serial);
    Result(p).PUTINTEGER(int16_t(PART == 0 ? s / 3600 : PART == 1 ? (s % 3600) / 60 : s % 60));
}

void Hour(MONDREL*, MDXARRAY& p, bool write) { TimePart<0>(p, write); }
void Minute(MONDREL*, MDXARRAY& p, bool write) { TimePart<1>(p, write); }
void Second(MONDREL*, MDXARRAY& p, bool write) { TimePart<2>(p, write); }

// Format(value[, code]): the value's text through a format code of the
// number formatter, in the formatter's language (as in the cell format
// dialog: "#.##0,00", "TT.MM.JJJJ", "@"). Without a code numbers take the
// standard format, dates the standard date format (with the time when
// there is one, the time alone when the day is 0). A malformed code is
// error 5.
void Format(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    MDXVARIABLE& value = Arg(p, 1);
    MDXVARIABLE& r = Result(p);
    const uint16_t type = value.GETTYPE();
    if (type == MDXEMPTY || type == MDXNULL) {
        r.PUTSTRING(String());
        return;
    }
    NumberFormatter& f = Formatter();
    uint32_t key = NF_KEY_STANDARD;
    if (Count(p) >= 3 && HasArg(p, 2)) {
        uint16_t pos = 0, kind = 0;
        if (!f.PutEntry(Arg(p, 2).GETSTRING(), pos, kind, key, 0, 0)) {
            MONDREL::ERROR(5);
            return;
        }
    } else if (type == MDXDATE) {
        const double d = value.GETDOUBLE();
        const bool hasTime = d != std::trunc(d);
        key = f.GetStandardFormatKey(!hasTime ? NUMBERFORMAT_DATE
                                     : std::trunc(d) == 0 ? NUMBERFORMAT_TIME
                                                          : NUMBERFORMAT_DATETIME);
    }
    String out;
    if (type == MDXSTRING || type == MDXBOOLEAN || type == MDXOBJECTTYPE || type == MDXERRORTYPE) {
        // A text is formatted as a number when it reads as one.
        const String text = value.GETSTRING();
        double number = 0;
        uint32_t numberKey = NF_KEY_STANDARD;
        if (type == MDXSTRING && key != NF_KEY_STANDARD && f.GetFormatType(key) != NUMBERFORMAT_TEXT &&
            f.ParseNumber(text, numberKey, number)) {
            f.GetOutputString(number, key, out);
        } else {
            FormatColor color = FORMATCOLOR_NONE;
            f.FormatString(text, key, out, color);
        }
    } else {
        f.GetOutputString(value.GETDOUBLE(), key, out);
    }
    r.PUTSTRING(out);
}

}  // namespace mdrtl

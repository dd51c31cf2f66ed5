/*
 * Does calendar and clock arithmetic on values packed as decimal digits in 32 bits. Setters cut a
 * field to its digits but do not normalise it. Date arithmetic unpacks to a day number through
 * GetDayNumber and packs again through FromDayNumber; time arithmetic does the same through
 * GetHundredths and FromHundredths. Both ways back clamp, so results stop at the ends of the range
 * instead of wrapping. The default constructors share one clock helper.
 */
#include "rtools/Date.h"

#include <algorithm>
#include <ctime>

namespace {

constexpr uint16_t DAYS_IN_MONTH[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr uint16_t MAX_YEAR = 9999;
constexpr uint32_t MAX_PACKED_DATE = 99999999;

// Days before 1 January of the year. For year 10000 this is 3649635 + 2499 - 99 + 24 = 3652059,
// the value of LAST_DAY.
constexpr int32_t DaysBeforeYear(int32_t year) {
    int32_t y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

constexpr int32_t LAST_DAY = DaysBeforeYear(MAX_YEAR + 1);  // 31.12.9999

constexpr int32_t HUNDREDTHS_PER_DAY = 8640000;
// The most hours whose packed form stays below 2^31 with any other fields.
constexpr uint32_t MAX_HOURS = 2146;
// Minutes and seconds stop at 59 here because FromHundredths normalises them.
constexpr int64_t MAX_HUNDREDTHS = int64_t(MAX_HOURS) * 360000 + 59 * 6000 + 59 * 100 + 99;

// One clock reading supplies both the seconds and the hundredths, so the two belong to the same
// instant.
struct tm LocalNow(long* hundredths) {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    time_t secs = ts.tv_sec;
    struct tm local {};
    localtime_r(&secs, &local);
    if (hundredths) *hundredths = ts.tv_nsec / 10000000;
    return local;
}

}  // namespace

// ------------------------------------------------------------------- Date

Date::Date() {
    struct tm now = LocalNow(nullptr);
    date_ = uint32_t(now.tm_year + 1900) * 10000 + uint32_t(now.tm_mon + 1) * 100 + uint32_t(now.tm_mday);
}

Date::Date(uint16_t day, uint16_t month, uint16_t year) {
    SetYear(year);
    SetMonth(month);
    SetDay(day);
}

void Date::SetDate(uint32_t packed) { date_ = std::min(packed, MAX_PACKED_DATE); }

// Taking the old day off first leaves the other digits alone; the cut to 99 keeps a large day from
// carrying into the month.
void Date::SetDay(uint16_t day) { date_ = date_ - GetDay() + std::min<uint16_t>(day, 99); }

void Date::SetMonth(uint16_t month) { date_ = date_ - GetMonth() * 100u + std::min<uint16_t>(month, 99) * 100u; }

void Date::SetYear(uint16_t year) { date_ = date_ % 10000 + std::min(year, MAX_YEAR) * 10000u; }

bool Date::IsLeapYear(uint16_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

uint16_t Date::GetDaysInMonth(uint16_t month, uint16_t year) {
    // Month 0 is read as January and 13 as December, which also keeps the table index in bounds.
    month = std::clamp<uint16_t>(month, 1, 12);
    return month == 2 && IsLeapYear(year) ? 29 : DAYS_IN_MONTH[month];
}

uint16_t Date::GetDaysInMonth() const { return GetDaysInMonth(GetMonth(), GetYear()); }

bool Date::IsValid() const {
    uint16_t year = GetYear(), month = GetMonth(), day = GetDay();
    return year >= 1 && year <= MAX_YEAR && month >= 1 && month <= 12 && day >= 1 && day <= GetDaysInMonth(month, year);
}

int32_t Date::CivilDayNumber(int32_t year, int32_t month, int32_t day) {
    // Days from the civil date, counted from 1.3.0000 so that the leap day
    // ends a year, then shifted so that 1.1.0001 is day 1.
    int64_t y = int64_t(year) - (month <= 2 ? 1 : 0);
    // Division truncates toward zero, so a negative year is shifted first to round the era down;
    // yoe then stays within 0..399.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t mp = (month + 9) % 12;
    // With March as month 0, the fraction gives the days before a month: 0 for March, 31 for
    // April, 306 for January.
    int64_t doy = (153 * mp + 2) / 5 + day - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    int64_t days = era * 146097 + doe;  // 0 = 1.3.0000
    // 1.1.0001 has y = 0 and doy = 306, so it comes out as 306 - 305 = 1.
    return int32_t(days - 305);
}

void Date::CivilDate(int32_t dayNumber, int32_t& year, int32_t& month, int32_t& day) {
    int64_t z = int64_t(dayNumber) + 305;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    // Takes the leap days out so that dividing by 365 gives the year of the era. The last term
    // serves the era's final day: 146096 - 100 + 4 - 1 = 145999 gives year 399, not 400.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    day = int32_t(doy - (153 * mp + 2) / 5 + 1);
    month = int32_t(mp < 10 ? mp + 3 : mp - 9);
    year = int32_t(y + (month <= 2 ? 1 : 0));
}

int32_t Date::GetDayNumber() const {
    const uint16_t year = std::clamp<uint16_t>(GetYear(), 1, MAX_YEAR);
    const uint16_t month = std::clamp<uint16_t>(GetMonth(), 1, 12);
    // The day goes in unclamped, so 31.2.2023 gets the number of 3.3.2023. The clamp catches
    // results off either end, such as 0.1.0001.
    return std::clamp(CivilDayNumber(year, month, GetDay()), 1, LAST_DAY);
}

Date Date::FromDayNumber(int64_t dayNumber) {
    int32_t year, month, day;
    // Clamped in 64 bits before narrowing, so the sums of operator+= and operator-= cannot
    // overflow.
    CivilDate(int32_t(std::clamp<int64_t>(dayNumber, 1, LAST_DAY)), year, month, day);
    return Date(uint16_t(day), uint16_t(month), uint16_t(year));
}

uint16_t Date::GetDayOfWeek() const {
    // Day 1 (1.1.0001) was a Monday.
    return uint16_t((GetDayNumber() - 1) % 7);
}

// A day running past the month's end counts on here too: 99.12.2023 gives 334 + 99 = 433.
uint16_t Date::GetDayOfYear() const {
    Date first(1, 1, std::clamp<uint16_t>(GetYear(), 1, MAX_YEAR));
    return uint16_t(GetDayNumber() - first.GetDayNumber() + 1);
}

Date& Date::operator+=(int32_t days) { return *this = FromDayNumber(int64_t(GetDayNumber()) + days); }

Date& Date::operator-=(int32_t days) { return *this = FromDayNumber(int64_t(GetDayNumber()) - days); }

Date& Date::operator++() { return *this += 1; }
Date& Date::operator--() { return *this -= 1; }

Date Date::operator++(int) {
    Date old = *this;
    *this += 1;
    return old;
}

Date Date::operator--(int) {
    Date old = *this;
    *this -= 1;
    return old;
}

int32_t operator-(const Date& a, const Date& b) { return a.GetDayNumber() - b.GetDayNumber(); }

// ------------------------------------------------------------------- Time

Time::Time() {
    long hundredths = 0;
    struct tm now = LocalNow(&hundredths);
    // tm_sec may be 60 in a leap second; cutting it to 59 keeps the result valid.
    Pack(false, uint32_t(now.tm_hour), uint32_t(now.tm_min), uint32_t(std::min(now.tm_sec, 59)), uint32_t(hundredths));
}

Time::Time(uint16_t hour, uint16_t min, uint16_t sec, uint16_t sec100) { Pack(false, hour, min, sec, sec100); }

// Each field is cut so that it cannot carry into its neighbour. A packed zero has no sign, so a
// negative span whose fields all become 0 is no longer negative.
void Time::Pack(bool negative, uint32_t h, uint32_t m, uint32_t s, uint32_t hs) {
    int32_t v = int32_t(std::min<uint32_t>(h, MAX_HOURS) * 1000000 + std::min<uint32_t>(m, 99) * 10000 +
                        std::min<uint32_t>(s, 99) * 100 + std::min<uint32_t>(hs, 99));
    time_ = negative ? -v : v;
}

void Time::SetTime(int32_t packed) {
    bool negative = packed < 0;
    // Negating as unsigned covers INT32_MIN, whose magnitude 2147483648 does not fit int32_t; Pack
    // then cuts its 2147 hours to 2146.
    uint32_t v = negative ? uint32_t(0) - uint32_t(packed) : uint32_t(packed);
    Pack(negative, v / 1000000, (v / 10000) % 100, (v / 100) % 100, v % 100);
}

void Time::SetHour(uint16_t hour) { Pack(IsNegative(), hour, GetMin(), GetSec(), Get100Sec()); }
void Time::SetMin(uint16_t min) { Pack(IsNegative(), GetHour(), min, GetSec(), Get100Sec()); }
void Time::SetSec(uint16_t sec) { Pack(IsNegative(), GetHour(), GetMin(), sec, Get100Sec()); }
void Time::Set100Sec(uint16_t sec100) { Pack(IsNegative(), GetHour(), GetMin(), GetSec(), sec100); }

bool Time::IsValid() const { return time_ >= 0 && GetHour() < 24 && GetMin() < 60 && GetSec() < 60; }

int64_t Time::GetHundredths() const {
    int64_t v = int64_t(GetHour()) * 360000 + int64_t(GetMin()) * 6000 + int64_t(GetSec()) * 100 + Get100Sec();
    return IsNegative() ? -v : v;
}

Time Time::FromHundredths(int64_t hundredths) {
    hundredths = std::clamp<int64_t>(hundredths, -MAX_HUNDREDTHS, MAX_HUNDREDTHS);
    bool negative = hundredths < 0;
    uint64_t v = uint64_t(negative ? -hundredths : hundredths);
    // Uses the field constructor because the default one would read the clock.
    Time t(0, 0);
    t.Pack(negative, uint32_t(v / 360000), uint32_t(v / 6000 % 60), uint32_t(v / 100 % 60), uint32_t(v % 100));
    return t;
}

int32_t Time::WrapToDay() {
    int64_t v = GetHundredths();
    int64_t days = v / HUNDREDTHS_PER_DAY;
    v %= HUNDREDTHS_PER_DAY;
    // Division rounded toward zero, so a negative remainder borrows a day: -1:00 is -360000, which
    // becomes 8280000 (23:00) with -1 day.
    if (v < 0) {
        v += HUNDREDTHS_PER_DAY;
        --days;
    }
    *this = FromHundredths(v);
    return int32_t(days);
}

Time& Time::operator+=(const Time& t) { return *this = FromHundredths(GetHundredths() + t.GetHundredths()); }

Time& Time::operator-=(const Time& t) { return *this = FromHundredths(GetHundredths() - t.GetHundredths()); }

// Calendar dates and times of day in their packed 32-bit forms.
//
// Date: year * 10000 + month * 100 + day. The setters store a field as given,
// without normalising (31 February stays 31 February), only keeping it within
// its digits: day and month 0..99, year 0..9999. Arithmetic goes through a day
// number of the proleptic Gregorian calendar (1 January of year 1 is day 1).
// It reads a date outside the calendar as follows: year clamped to 1..9999,
// month clamped to 1..12, and a day past the month's end running on into the
// next months (day 0 is the last day of the month before). Results are
// clamped to 1.1.0001 .. 31.12.9999.
//
// Time: hours * 1000000 + minutes * 10000 + seconds * 100 + hundredths,
// negative for a negative span. Hours go up to 2146 (the 32-bit limit); the
// other fields are stored as given (0..99) and read normalised by arithmetic.
#pragma once

#include <compare>
#include <cstdint>

class Date {
public:
    // Today, in local time.
    Date();
    explicit Date(uint32_t packed) { SetDate(packed); }
    Date(uint16_t day, uint16_t month, uint16_t year);

    uint32_t GetDate() const { return date_; }
    // Values past 99999999 are cut to it.
    void SetDate(uint32_t packed);

    uint16_t GetDay() const { return uint16_t(date_ % 100); }
    uint16_t GetMonth() const { return uint16_t((date_ / 100) % 100); }
    uint16_t GetYear() const { return uint16_t(date_ / 10000); }
    void SetDay(uint16_t day);
    void SetMonth(uint16_t month);
    void SetYear(uint16_t year);

    // 0 = Monday .. 6 = Sunday.
    uint16_t GetDayOfWeek() const;
    // 1 for 1 January.
    uint16_t GetDayOfYear() const;
    uint16_t GetDaysInMonth() const;
    bool IsLeapYear() const { return IsLeapYear(GetYear()); }
    // A real day of the years 1..9999.
    bool IsValid() const;

    static bool IsLeapYear(uint16_t year);
    static uint16_t GetDaysInMonth(uint16_t month, uint16_t year);
    // Day 1 is 1.1.0001; always within 1 .. 3652059 (31.12.9999).
    int32_t GetDayNumber() const;
    static Date FromDayNumber(int64_t dayNumber);
    // The program's one day-number routine, unclamped: the day number (day 1
    // is 1.1.0001) of a date of the proleptic Gregorian calendar (month
    // 1..12; a day past the month's end counts on), and back. The number
    // formatter's serial dates and this class both go through it.
    static int32_t CivilDayNumber(int32_t year, int32_t month, int32_t day);
    static void CivilDate(int32_t dayNumber, int32_t& year, int32_t& month, int32_t& day);

    Date& operator+=(int32_t days);
    Date& operator-=(int32_t days);
    Date& operator++();
    Date& operator--();
    Date operator++(int);
    Date operator--(int);
    friend Date operator+(Date d, int32_t days) { return d += days; }
    friend Date operator-(Date d, int32_t days) { return d -= days; }
    // Difference in days: a - b.
    friend int32_t operator-(const Date& a, const Date& b);

    // Packed order: year, then month, then day.
    friend bool operator==(const Date& a, const Date& b) { return a.date_ == b.date_; }
    friend auto operator<=>(const Date& a, const Date& b) { return a.date_ <=> b.date_; }

private:
    uint32_t date_ = 0;
};

class Time {
public:
    // Now, in local time.
    Time();
    explicit Time(int32_t packed) { SetTime(packed); }
    Time(uint16_t hour, uint16_t min, uint16_t sec = 0, uint16_t sec100 = 0);

    int32_t GetTime() const { return time_; }
    void SetTime(int32_t packed);

    uint16_t GetHour() const { return uint16_t(Magnitude() / 1000000); }
    uint16_t GetMin() const { return uint16_t((Magnitude() / 10000) % 100); }
    uint16_t GetSec() const { return uint16_t((Magnitude() / 100) % 100); }
    uint16_t Get100Sec() const { return uint16_t(Magnitude() % 100); }
    bool IsNegative() const { return time_ < 0; }
    // These keep the sign and do not normalise; hours stop at 2146, the
    // other fields at 99.
    void SetHour(uint16_t hour);
    void SetMin(uint16_t min);
    void SetSec(uint16_t sec);
    void Set100Sec(uint16_t sec100);

    // A time of day 00:00:00.00 .. 23:59:59.99 with fields in range.
    bool IsValid() const;

    // The span in hundredths of a second, fields normalised.
    int64_t GetHundredths() const;
    // Clamped to +-2146:59:59.99.
    static Time FromHundredths(int64_t hundredths);
    // Brings the time into 00:00:00.00 .. 23:59:59.99 and answers the days
    // moved over (negative for a negative time).
    int32_t WrapToDay();

    Time& operator+=(const Time& t);
    Time& operator-=(const Time& t);
    friend Time operator+(Time a, const Time& b) { return a += b; }
    friend Time operator-(Time a, const Time& b) { return a -= b; }

    // By the span, so 0:60 equals 1:00.
    friend bool operator==(const Time& a, const Time& b) { return a.GetHundredths() == b.GetHundredths(); }
    friend auto operator<=>(const Time& a, const Time& b) { return a.GetHundredths() <=> b.GetHundredths(); }

private:
    uint32_t Magnitude() const { return time_ < 0 ? uint32_t(0) - uint32_t(time_) : uint32_t(time_); }
    void Pack(bool negative, uint32_t h, uint32_t m, uint32_t s, uint32_t hs);

    int32_t time_ = 0;
};

/*
 * Checks the calendar and clock value types against tables of worked results. Date is exercised as
 * a packed decimal number YYYYMMDD, Time as a signed number of hours, minutes, seconds and
 * hundredths that may also be a span longer than a day. The setters can leave a value outside the
 * calendar or the clock, and arithmetic brings it back into normal form. The tests build their own
 * values and share no state.
 */
#include <ctime>

#include <gtest/gtest.h>

#include "rtools/Date.h"

namespace {

// Day numbers count from 1.1.0001 as 1, which is a Monday, so the weekday is (number - 1) % 7. For
// 1.1.1970 that is 719162 % 7 = 3, a Thursday. The present leap year rule also counts for the
// years before 1582.
TEST(Date, WeekdayOfKnownDates) {
    struct Row {
        uint16_t day, month, year;
        uint16_t weekday;  // 0 = Monday
        int32_t dayNumber;
    } rows[] = {
        {21, 12, 2026, 0, 739971}, {1, 1, 1, 0, 1},           {31, 12, 9999, 4, 3652059},
        {29, 2, 2000, 1, 730179},  {1, 3, 1900, 3, 693655},   {1, 1, 1970, 3, 719163},
        {29, 2, 2024, 3, 738945},  {15, 10, 1582, 4, 577736}, {27, 12, 2026, 6, 739977},
    };
    for (const Row& r : rows) {
        Date d(r.day, r.month, r.year);
        EXPECT_EQ(d.GetDayOfWeek(), r.weekday) << d.GetDate();
        EXPECT_EQ(d.GetDayNumber(), r.dayNumber) << d.GetDate();
        EXPECT_EQ(Date::FromDayNumber(r.dayNumber), d) << d.GetDate();
    }
}

TEST(Date, PackedForm) {
    Date d(21, 12, 2026);
    EXPECT_EQ(d.GetDate(), 20261221u);
    EXPECT_EQ(d.GetDay(), 21);
    EXPECT_EQ(d.GetMonth(), 12);
    EXPECT_EQ(d.GetYear(), 2026);
    Date p(19991231u);
    EXPECT_EQ(p.GetDay(), 31);
    EXPECT_EQ(p.GetMonth(), 12);
    EXPECT_EQ(p.GetYear(), 1999);
}

// Years divisible by 100 are leap years only if 400 divides them too, hence 1900 and 2100 against
// 1600 and 2000.
TEST(Date, LeapYearsAndDaysInMonth) {
    struct Row {
        uint16_t year;
        bool leap;
    } rows[] = {{1900, false}, {2000, true}, {2024, true}, {2023, false}, {2100, false}, {1600, true}, {4, true}};
    for (const Row& r : rows) {
        EXPECT_EQ(Date::IsLeapYear(r.year), r.leap) << r.year;
        EXPECT_EQ(Date(1, 2, r.year).GetDaysInMonth(), r.leap ? 29 : 28) << r.year;
    }
    const uint16_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (uint16_t m = 1; m <= 12; ++m) EXPECT_EQ(Date::GetDaysInMonth(m, 2023), days[m - 1]) << m;
}

TEST(Date, SettersDoNotNormalise) {
    Date d(31, 1, 2024);
    d.SetMonth(2);
    EXPECT_EQ(d.GetDate(), 20240231u);
    EXPECT_FALSE(d.IsValid());
    d.SetDay(45);
    EXPECT_EQ(d.GetDate(), 20240245u);
    d.SetMonth(13);
    EXPECT_EQ(d.GetDate(), 20241345u);
    d.SetYear(1999);
    EXPECT_EQ(d.GetDate(), 19991345u);
    // A field keeps to its digits instead of running into the next one.
    d.SetDay(150);
    // Two digits are kept for the day, so 150 is held as 99 and the month 13 beside it stays as it
    // was. The year is limited to 9999 in the same way.
    EXPECT_EQ(d.GetDate(), 19991399u);
    d.SetYear(60000);
    EXPECT_EQ(d.GetYear(), 9999);
    EXPECT_EQ(d.GetMonth(), 13);
}

// The year must be at least 1: 10101 is 1.1.0001 and valid, while 101 has year 0.
TEST(Date, Validity) {
    struct Row {
        uint32_t packed;
        bool valid;
    } rows[] = {
        {20240229, true},  {20230229, false}, {20241231, true}, {20241232, false}, {20241301, false},
        {20240001, false}, {20240100, false}, {10101, true},    {101, false},      {99991231, true},
    };
    for (const Row& r : rows) EXPECT_EQ(Date(r.packed).IsValid(), r.valid) << r.packed;
}

TEST(Date, AddingDaysNormalises) {
    struct Row {
        uint32_t from;
        int32_t days;
        uint32_t to;
    } rows[] = {
        {20240131, 1, 20240201},
        {20240228, 1, 20240229},
        {20230228, 1, 20230301},
        {20241231, 1, 20250101},
        {20250101, -1, 20241231},
        {20240301, -1, 20240229},
        {20240115, 365, 20250114},
        {20240115, -3652, 20140115},
        {20261221, 0, 20261221},
        // Outside the calendar: clamped to 1.1.0001 .. 31.12.9999.
        {20240101, 2000000000, 99991231},
        {20240101, -2000000000, 10101},
        {99991231, 1, 99991231},
        {10101, -1, 10101},
        // A date the setters left out of range runs on.
        {20240231, 0, 20240302},
        {20240100, 0, 20231231},
    };
    // Subtracting the negated count must give the same result as adding it. A day out of range
    // counts on from its month: 31.2.2024 lies two days after the 29th and becomes 2.3.2024, and
    // day 0 of January becomes 31.12.2023.
    for (const Row& r : rows) {
        Date d(r.from);
        d += r.days;
        EXPECT_EQ(d.GetDate(), r.to) << r.from << " + " << r.days;
        Date e(r.from);
        e -= -r.days;
        EXPECT_EQ(e.GetDate(), r.to) << r.from << " - " << -r.days;
    }
    Date d(20241231);
    EXPECT_EQ((++d).GetDate(), 20250101u);
    // The postfix form returns the date from before the step, so the change shows only in the next
    // line.
    EXPECT_EQ((d--).GetDate(), 20250101u);
    EXPECT_EQ(d.GetDate(), 20241231u);
    EXPECT_EQ((d + 60).GetDate(), 20250301u);
    EXPECT_EQ((d - 366).GetDate(), 20231231u);
}

TEST(Date, DifferenceInDays) {
    struct Row {
        uint32_t a, b;
        int32_t diff;
    } rows[] = {
        {20261221, 20000101, 9851}, {20000101, 20261221, -9851}, {20240301, 20240228, 2},
        {20230301, 20230228, 1},    {10101, 99991231, -3652058}, {20240101, 20240101, 0},
    };
    for (const Row& r : rows) EXPECT_EQ(Date(r.a) - Date(r.b), r.diff) << r.a << " - " << r.b;
}

// Packed values with a month or day outside the calendar, or with more than eight digits, must
// still give a weekday below 7, and adding a day must lead to a valid date.
TEST(Date, ExtremePackedValuesDoNotOverflow) {
    for (uint32_t packed : {0u, 99999999u, 0xFFFFFFFFu, 4294967u}) {
        Date d(packed);
        EXPECT_LE(d.GetDate(), 99999999u);
        Date e = d + 1;
        EXPECT_TRUE(e.IsValid()) << packed;
        EXPECT_LT(d.GetDayOfWeek(), 7) << packed;
    }
}

TEST(Date, ComparisonsFollowTheCalendar) {
    EXPECT_LT(Date(31, 12, 2023), Date(1, 1, 2024));
    // Fails if the day were compared before the month, as 30 is greater than 1.
    EXPECT_LT(Date(30, 1, 2024), Date(1, 2, 2024));
    EXPECT_GT(Date(2, 1, 2024), Date(1, 1, 2024));
    EXPECT_EQ(Date(5, 6, 2024), Date(20240605u));
    EXPECT_NE(Date(5, 6, 2024), Date(6, 6, 2024));
}

TEST(Date, TodayIsTheLocalDate) {
    time_t t = time(nullptr);
    struct tm local {};
    localtime_r(&t, &local);
    // Constructed after t was read, so today can be later than t's date but not earlier.
    Date today;
    // Around midnight the two may differ by one day.
    int32_t diff = today - Date(uint16_t(local.tm_mday), uint16_t(local.tm_mon + 1), uint16_t(local.tm_year + 1900));
    EXPECT_GE(diff, 0);
    EXPECT_LE(diff, 1);
    EXPECT_TRUE(today.IsValid());
    EXPECT_TRUE(Time().IsValid());
}

// The packed form is hour * 1000000 + minute * 10000 + second * 100 + hundredths.
TEST(Time, PackedFormAndFields) {
    Time t(13, 45, 30, 99);
    EXPECT_EQ(t.GetTime(), 13453099);
    EXPECT_EQ(t.GetHour(), 13);
    EXPECT_EQ(t.GetMin(), 45);
    EXPECT_EQ(t.GetSec(), 30);
    EXPECT_EQ(t.Get100Sec(), 99);
    t.SetMin(75);  // stored as given
    EXPECT_EQ(t.GetTime(), 13753099);
    EXPECT_FALSE(t.IsValid());
    EXPECT_EQ(t, Time(14, 15, 30, 99)) << "compared by the span";
    t.SetHour(60000);
    // 2146 is the highest hour that fits an int32_t with whatever the lower six digits hold; 2147
    // hours with the 75 minutes stored here would pass 2147483647.
    EXPECT_EQ(t.GetHour(), 2146);
    EXPECT_GT(t.GetTime(), 0);
}

TEST(Time, ArithmeticNormalises) {
    struct Row {
        Time a, b;
        int32_t sum, diff;
    } rows[] = {
        {Time(10, 30), Time(0, 45), 11150000, 9450000}, {Time(0, 0, 59, 99), Time(0, 0, 0, 1), 10000, 5998},
        {Time(1, 0), Time(2, 0), 3000000, -1000000},    {Time(23, 59, 59, 99), Time(0, 0, 0, 1), 24000000, 23595998},
        {Time(2000, 0), Time(2000, 0), 2146595999, 0},  // clamped
    };
    // Fields carry in base 60 and 100, not as plain decimals: 10:30 + 0:45 is 11:15. The sum of
    // 4000 hours stops at 2146:59:59,99.
    for (const Row& r : rows) {
        EXPECT_EQ((r.a + r.b).GetTime(), r.sum) << r.a.GetTime() << " + " << r.b.GetTime();
        EXPECT_EQ((r.a - r.b).GetTime(), r.diff) << r.a.GetTime() << " - " << r.b.GetTime();
    }
}

TEST(Time, WrapToDayCarriesDays) {
    struct Row {
        int32_t packed;
        int32_t days;
        int32_t wrapped;
    } rows[] = {
        {25000000, 1, 1000000},  {-1000000, -1, 23000000}, {48000000, 2, 0},
        {12000000, 0, 12000000}, {-24000000, -1, 0},       {-25000001, -2, 22595999},
    };
    for (const Row& r : rows) {
        Time t(r.packed);
        // WrapToDay changes t in place and returns the days taken out, rounded down so that the
        // rest is never negative: -25:00:00,01 is -2 days plus 22:59:59,99.
        EXPECT_EQ(t.WrapToDay(), r.days) << r.packed;
        EXPECT_EQ(t.GetTime(), r.wrapped) << r.packed;
    }
}

}  // namespace

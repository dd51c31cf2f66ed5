// The date and time functions, through the document's null date.
//
// Serial values marked "python" were computed with python3's datetime
// (days from date(1899, 12, 30)); "formulajs" with @formulajs/formulajs
// 4.6.1 (DAYS360, WEEKDAY with type 2, HOUR, SECOND, TIME); "hand" by hand.
// The column "differs" names where this program answers otherwise on
// purpose (the usual answer in brackets).
#include <gtest/gtest.h>

#include "FuncTestDocument.h"
#include "formula/TxFuncDateTime.h"

namespace {

// 28.12.2026 (a Monday), 20:00:00,45.
TxClockReading FixedClock() { return {Date(28, 12, 2026), Time(20, 0, 0, 45)}; }

// Evaluates the date and time functions with the clock held at a fixed moment, so that HEUTE and
// JETZT have known results. Each test compares a table of formulas with serial values, which count
// days from the document's null date with the time of day as fraction. Beyond the values, several
// tests check the format type of a result. The clock source lies outside the fixture, so the
// constructor swaps it and the destructor must put the earlier one back.
class TxFuncDateTimeTest : public ::testing::Test {
protected:
    TxFuncDateTimeTest() {
        // The call returns the source in place until now. It has to be kept, or the fixed clock
        // would stay on for tests that run later in the same program.
        previous_ = TxSetClockSource(&FixedClock);
        t.Value(0, 0, 36586.5);  // A1  1.3.2000 12:00
        // As a cell this text gives 504 in JAHR but 502 in DATWERT, which expects a text and fails
        // only to read it.
        t.Text(0, 1, "abc");     // A2  a text
                                 // A3  empty
        t.Set(0, 3, "=1/0");     // A4  error 503
    }
    // Runs also after a failed ASSERT, and restores the source whatever a test has put in place
    // meanwhile, as TodayAndNow does.
    ~TxFuncDateTimeTest() override { TxSetClockSource(previous_); }

    FuncTestDocument t;
    TxClockSource previous_ = nullptr;
};

// Has no tolerance column and names the origin of each expected value instead, so this table needs
// its own CheckRows below.
struct Row {
    const char* name;
    const char* formula;
    Expect expect;
    // Not read by the code; it tells a maintainer how to work the value out again.
    const char* oracle;
    const char* differs;
};

// An array passed as a pointer loses its length, so callers give it with std::size.
void CheckRows(FuncTestDocument& t, const Row* rows, size_t n) {
    for (size_t i = 0; i < n; ++i) t.Check(rows[i].name, rows[i].formula, rows[i].expect);
}

TEST_F(TxFuncDateTimeTest, DateFromParts) {
    // Years below 100 are completed: 0 to 18 fall in 2000 to 2018, and 19 is 1919. Months and days
    // outside their range carry over: month 0 of 2000 is December 1999, 36526-31 = 36495, and day
    // 30 of February 2000 is 1 March. This is also how 1.1.0001 is reached, since month -1187 of
    // year 100 lies 99 years before its January. A result outside 1.1.0001 to 31.12.9999 gives
    // 519, but a negative year or a part above 32767 is refused as an argument with 504.
    const Row rows[] = {
        {"1.1.2000", "=DATUM(2000;1;1)", Expect::Num(36526), "python", ""},
        {"year 5 is 2005", "=DATUM(5;1;1)", Expect::Num(38353), "python", "2005 [formulajs 1905]"},
        {"year 18 is 2018", "=DATUM(18;6;1)", Expect::Num(43252), "python", "2018 [1918]"},
        {"year 19 is 1919", "=DATUM(19;1;1)", Expect::Num(6941), "python", ""},
        {"month 13", "=DATUM(2000;13;1)", Expect::Num(36892), "python", ""},
        {"month 0", "=DATUM(2000;0;1)", Expect::Num(36495), "python", ""},
        {"month -1", "=DATUM(2000;-1;1)", Expect::Num(36465), "python", ""},
        {"day 32 of January", "=DATUM(2000;1;32)", Expect::Num(36557), "python", ""},
        {"day 30 of February", "=DATUM(2000;2;30)", Expect::Num(36586), "python", ""},
        {"day 0 is the last day of the month before", "=DATUM(2000;3;0)", Expect::Num(36585), "python", ""},
        {"day -1", "=DATUM(2000;3;-1)", Expect::Num(36584), "python", ""},
        {"day 0 across the year", "=DATUM(2001;1;0)", Expect::Num(36891), "python", ""},
        {"parts rounded down", "=DATUM(2000,9;1,9;1,9)", Expect::Num(36526), "python", ""},
        {"year 100 is itself", "=DATUM(100;1;1)", Expect::Num(-657434), "python", ""},
        {"31.12.9999", "=DATUM(9999;12;31)", Expect::Num(2958465), "python", ""},
        {"1.1.0001", "=DATUM(100;-1187;1)", Expect::Num(-693593), "python", ""},
        {"before 1.1.0001", "=DATUM(100;-1187;0)", Expect::Err(TXERR_NORESULT), "hand", "519"},
        {"after 31.12.9999", "=DATUM(9999;12;32)", Expect::Err(TXERR_NORESULT), "hand", "519"},
        {"year 10000", "=DATUM(10000;1;1)", Expect::Err(TXERR_NORESULT), "hand", "519"},
        {"negative year", "=DATUM(-1;1;1)", Expect::Err(TXERR_BADARG), "hand", "504"},
        {"a part beyond 16 bits", "=DATUM(2000;1;40000)", Expect::Err(TXERR_BADARG), "hand", "504"},
        {"a text part", "=DATUM(\"2000\";1;1)", Expect::Num(36526), "python", ""},
        {"an empty cell is year 0", "=DATUM(A3;1;1)", Expect::Num(36526), "hand", "36526 [1]"},
        {"a text that is no number", "=DATUM(2000;\"x\";1)", Expect::Err(TXERR_BADVALUE), "hand", "502"},
    };
    CheckRows(t, rows, std::size(rows));
    // The rows compare only the value or the error, so the type that marks the number as a date is
    // checked here.
    EXPECT_EQ(t.Eval("=DATUM(2000;1;1)").formatType, TXFMT_DATE);
}

TEST_F(TxFuncDateTimeTest, CalendarParts) {
    // Day 0 is 30.12.1899, so TAG(0) is 30 and -1 still lies in 1899. The week runs from Monday =
    // 1 to Sunday = 7. The calendar ends at 2958465 and starts at -693593; one day further on
    // either side gives 519. 1E300 has to be refused before it is turned into an integer, as C++
    // does not define that conversion. The time 23:59:59,6 rounds up to the next midnight and so
    // belongs to day 1, the 31st.
    const Row rows[] = {
        {"year", "=JAHR(A1)", Expect::Num(2000), "python", ""},
        {"month", "=MONAT(A1)", Expect::Num(3), "python", ""},
        {"day", "=TAG(36585)", Expect::Num(29), "python", ""},
        {"a Monday", "=WOCHENTAG(46384)", Expect::Num(1), "formulajs", "1 Monday [Sunday]"},
        {"a Sunday", "=WOCHENTAG(46390)", Expect::Num(7), "formulajs", ""},
        {"before the null date", "=JAHR(-1)", Expect::Num(1899), "python", "1899 [#NUM!]"},
        {"the null date", "=TAG(0)", Expect::Num(30), "python", "30 [0]"},
        {"the last day", "=JAHR(2958465)", Expect::Num(9999), "python", ""},
        {"after the last day", "=JAHR(2958466)", Expect::Err(TXERR_NORESULT), "hand", "519"},
        {"before the first day", "=MONAT(-693594)", Expect::Err(TXERR_NORESULT), "hand", "519"},
        {"far outside", "=TAG(1E300)", Expect::Err(TXERR_NORESULT), "hand", "519"},
        {"half a second before midnight", "=TAG(ZEIT(23;59;59,6))", Expect::Num(31), "hand",
         "as shown: 31.12.1899 00:00:00"},
        {"a text that is no number", "=JAHR(A2)", Expect::Err(TXERR_BADARG), "hand", "504"},
        {"an empty cell is day 0", "=JAHR(A3)", Expect::Num(1899), "hand", ""},
        {"an error cell", "=MONAT(A4)", Expect::Err(TXERR_FLOATINGPOINT), "hand", ""},
    };
    CheckRows(t, rows, std::size(rows));
}

TEST_F(TxFuncDateTimeTest, ClockParts) {
    // The time is rounded to whole seconds before it is split. ZEIT(0;0;11) is held slightly
    // short, and cutting it off would give 10 seconds; 10:29:59,9999 must give minute 30, not 29.
    // Rounding up to midnight gives hour 0. Below the null date the fraction still counts forward
    // from the start of the day: -0,25 is day -1 plus 0,75, hence 18. A double as large as 1E20
    // has no fraction left, so its hour is 0.
    const Row rows[] = {
        {"hour of 0,75", "=STUNDE(0,75)", Expect::Num(18), "formulajs", ""},
        {"minute of 0,75", "=MINUTE(0,75)", Expect::Num(0), "formulajs", ""},
        {"second of 0,75", "=SEKUNDE(0,75)", Expect::Num(0), "formulajs", ""},
        {"11 seconds, held short", "=SEKUNDE(ZEIT(0;0;11))", Expect::Num(11), "formulajs", ""},
        {"minute rounded with the seconds", "=MINUTE(ZEIT(10;29;59,9999))", Expect::Num(30), "formulajs", ""},
        {"hour rounded with the seconds", "=STUNDE(ZEIT(9;59;59,7))", Expect::Num(10), "hand", ""},
        {"rounded up to midnight", "=STUNDE(ZEIT(23;59;59,6))", Expect::Num(0), "hand", "0 [formulajs 23]"},
        {"a date and time", "=STUNDE(A1)", Expect::Num(12), "hand", ""},
        {"before the null date", "=STUNDE(-0,25)", Expect::Num(18), "hand", "18 [#NUM!]"},
        {"a large number", "=STUNDE(1E20)", Expect::Num(0), "hand", ""},
        {"a text", "=SEKUNDE(\"x\")", Expect::Err(TXERR_BADVALUE), "hand", "502"},
    };
    CheckRows(t, rows, std::size(rows));
}

TEST_F(TxFuncDateTimeTest, TimeFromParts) {
    // The parts are added up as seconds and not wrapped at 24 hours or at 0: 25 hours are 90000
    // seconds, a little over one day, and -1 minute is -60/86400. The factor for one second is
    // slightly below 1/86400, which shows in the last digit of the 25 hours.
    const Row rows[] = {
        {"noon", "=ZEIT(12;0;0)", Expect::Num(0.5), "formulajs", ""},
        {"25 hours", "=ZEIT(25;0;0)", Expect::Num(1.0416666666666665), "hand",
         "1/86400 held short [formulajs 1,0416666666666667]"},
        {"-1 minute", "=ZEIT(0;-1;0)", Expect::Num(-0.0006944444444444444), "hand", "below 0 [#NUM!]"},
        {"two arguments", "=ZEIT(1;2)", Expect::Err(TXERR_BADARG), "hand", ""},
    };
    CheckRows(t, rows, std::size(rows));
    EXPECT_EQ(t.Eval("=ZEIT(12;0;0)").formatType, TXFMT_TIME);
}

TEST_F(TxFuncDateTimeTest, TextsToDatesAndTimes) {
    // Each function accepts a text only if it contains the part it is named for. A text with both
    // parts passes in both and gives the whole value, with neither date nor time cut off. A plain
    // "5" reads as a number but as neither of them, so it gives 502.
    const Row rows[] = {
        {"a date", "=DATWERT(\"1.3.2000\")", Expect::Num(36586), "python", ""},
        {"a time is no date", "=DATWERT(\"12:00\")", Expect::Err(TXERR_BADVALUE), "hand", "502"},
        {"a time", "=ZEITWERT(\"12:00\")", Expect::Num(0.5), "hand", ""},
        {"a date is no time", "=ZEITWERT(\"1.3.2000\")", Expect::Err(TXERR_BADVALUE), "hand", "502"},
        {"date and time, as a date", "=DATWERT(\"1.3.2000 12:00\")", Expect::Num(36586.5), "hand",
         "whole value [36586]"},
        {"date and time, as a time", "=ZEITWERT(\"1.3.2000 12:00\")", Expect::Num(36586.5), "hand",
         "whole value [0,5]"},
        {"a plain number", "=DATWERT(\"5\")", Expect::Err(TXERR_BADVALUE), "hand", "502"},
        {"no number at all", "=DATWERT(\"abc\")", Expect::Err(TXERR_BADVALUE), "hand", "502"},
        {"a text cell", "=DATWERT(A2)", Expect::Err(TXERR_BADVALUE), "hand", "502"},
    };
    CheckRows(t, rows, std::size(rows));
}

TEST_F(TxFuncDateTimeTest, DayDifferences) {
    // TAGE takes the later date first, 36586-36557 = 29, whereas TAGE360 takes the start first.
    // TAGE360 counts months of 30 days: by the European rule 31 January becomes the 30th, and to 1
    // March it is 2*30+(1-30) = 31. The American rule, chosen by 0, also treats the last day of
    // February as the 30th, so 28.2.2001 to 31.3. is 30 instead of 32. In 2000 the 28th is not the
    // last day and the end stays at 31: 30+31-28 = 33.
    const Row rows[] = {
        {"days", "=TAGE(DATUM(2000;3;1);DATUM(2000;2;1))", Expect::Num(29), "python", ""},
        {"days, negative", "=TAGE(1;3,5)", Expect::Num(-2.5), "hand", ""},
        {"days, one argument", "=TAGE(1)", Expect::Err(TXERR_BADARG), "hand", ""},
        {"360: 31st of January to 1st of March", "=TAGE360(DATUM(2001;1;31);DATUM(2001;3;1))", Expect::Num(31),
         "formulajs (true)", "European by default [American]"},
        {"360: end of February, American", "=TAGE360(DATUM(2001;2;28);DATUM(2001;3;31);0)", Expect::Num(30),
         "formulajs (false)", ""},
        {"360: end of February, European", "=TAGE360(DATUM(2001;2;28);DATUM(2001;3;31);1)", Expect::Num(32),
         "formulajs (true)", ""},
        {"360: 28 February of a leap year is no month end", "=TAGE360(DATUM(2000;2;28);DATUM(2000;3;31);0)",
         Expect::Num(33), "formulajs (false)", ""},
        {"360: 29 February of a leap year", "=TAGE360(DATUM(2000;2;29);DATUM(2000;3;31);0)", Expect::Num(30),
         "formulajs (false)", ""},
        {"360: end on the 31st after the 15th", "=TAGE360(DATUM(2000;12;15);DATUM(2000;12;31);0)", Expect::Num(16),
         "formulajs (false)", ""},
        {"360: start after the end", "=TAGE360(DATUM(2001;3;1);DATUM(2001;1;31))", Expect::Num(-31), "formulajs (true)",
         ""},
        {"360: three years", "=TAGE360(DATUM(2000;1;15);DATUM(2003;1;15))", Expect::Num(1080), "formulajs", ""},
        {"360: four arguments", "=TAGE360(1;2;0;1)", Expect::Err(TXERR_BADARG), "hand", ""},
        {"360: a text", "=TAGE360(\"x\";2)", Expect::Err(TXERR_BADVALUE), "hand", "502, the first error"},
        {"360: outside the calendar", "=TAGE360(1;1E7)", Expect::Err(TXERR_NORESULT), "hand", "519"},
    };
    for (const Row& r : rows) {
        // Evaluated here first because Check does not let a compile error pass. Only rows that
        // expect 504 may be skipped; any other row that fails to compile still goes on to Check.
        FuncResult res = t.Eval(r.formula);
        // A wrong argument count may also be refused when compiling.
        if (res.compileError != 0 && r.expect.kind == Expect::kError && r.expect.error == TXERR_BADARG) continue;
        t.Check(r.name, r.formula, r.expect);
    }
}

// HEUTE and JETZT read the clock put in place by the fixture.
TEST_F(TxFuncDateTimeTest, TodayAndNow) {
    // The fixed clock stands at 28.12.2026, so the result must be the whole day without its 20
    // hours.
    FuncResult today = t.Eval("=HEUTE()");
    EXPECT_EQ(today.error, 0);
    EXPECT_EQ(today.number, 46384);  // python
    EXPECT_EQ(today.formatType, TXFMT_DATE);
    FuncResult now = t.Eval("=JETZT()");
    EXPECT_EQ(now.error, 0);
    // 20:00:00; the hundredths are dropped.
    EXPECT_EQ(now.number, 46384 + 72000 * 1.1574074074074073e-05);
    // 20 of 24 hours are 0.83333. This check does without the factor used above, so a wrong factor
    // taken over into both the program and the line above would still be noticed.
    EXPECT_NEAR(now.number - 46384, 0.8333, 0.00005);
    EXPECT_EQ(now.formatType, TXFMT_DATETIME);
    // The product with the short factor may fall just below 20 hours; the rounding to seconds must
    // bring it back, or the hour would be 19.
    EXPECT_EQ(t.Eval("=STUNDE(JETZT())").number, 20);
    EXPECT_EQ(t.Eval("=WOCHENTAG(HEUTE())").number, 1);
    // The system clock again: a date of this century, read at once.
    TxSetClockSource(nullptr);
    // Depends on the machine: a system clock set before 2020 fails here.
    EXPECT_GT(t.Eval("=HEUTE()").number, 43831);  // 1.1.2020
}

// Another null date moves every serial value, and only them.
TEST_F(TxFuncDateTimeTest, NullDateOfTheDocument) {
    // The new null date is day 1462 of the usual count, so serial values drop by that much:
    // 36526-1462 = 35064 for 1.1.2000 and 46384-1462 = 44922 for the fixed day. Without the new
    // date the rows would mean nothing, hence ASSERT. The change stays in this test, as each test
    // has its own document.
    ASSERT_TRUE(t.doc.formatter.SetNullDate(Date(1, 1, 1904)));
    // Differences between two dates do not change, because the shift of 1462 cancels out. The
    // weekday must come from the calendar date and not from the serial value, so that day 0 is now
    // a Friday.
    const Row rows[] = {
        {"date", "=DATUM(2000;1;1)", Expect::Num(35064), "python (from 1.1.1904)", ""},
        {"year of 0", "=JAHR(0)", Expect::Num(1904), "hand", ""},
        {"day of 0", "=TAG(0)", Expect::Num(1), "hand", ""},
        {"weekday of 0, a Friday", "=WOCHENTAG(0)", Expect::Num(5), "python", ""},
        {"today", "=HEUTE()", Expect::Num(44922), "python (from 1.1.1904)", ""},
        {"day difference stays", "=TAGE(DATUM(2000;3;1);DATUM(2000;2;1))", Expect::Num(29), "python", ""},
        {"360-day difference stays", "=TAGE360(DATUM(2001;1;31);DATUM(2001;3;1))", Expect::Num(31), "formulajs", ""},
        {"a text date", "=DATWERT(\"1.1.2000\")", Expect::Num(35064), "python (from 1.1.1904)", ""},
    };
    CheckRows(t, rows, std::size(rows));
}

}  // namespace

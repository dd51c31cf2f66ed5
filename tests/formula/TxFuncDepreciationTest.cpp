// The depreciation functions; every result carries format type 8.
//
// Expected values marked "formulajs" were computed with @formulajs/formulajs
// 4.6.1 (SLN, SYD, DDB, DB), "gnumeric" with gnumeric's ssconvert --recalc
// (VDB, and DB in the extra period, which formulajs refuses); the others by
// hand. The tolerance column is absolute. The column "differs" names where
// this program answers otherwise on purpose (the alternative in brackets).
#include <gtest/gtest.h>

#include "FuncRpnCall.h"
#include "FuncTestDocument.h"

namespace {

using Row = FuncRow;

// Runs tables of formulas through one document and compares the number or the error of each row.
// gtest builds a new fixture, and so a new document, for every TEST_F. Formulas use the semicolon
// between arguments and the comma as decimal sign, so 1,5 is one argument.
class TxFuncDepreciationTest : public ::testing::Test {
protected:
    // Evaluates a numeric row twice, once in Check for the value and once in Eval for the format
    // type. The fifth string of a row is not read here, it only informs the reader.
    void CheckRows(const Row* rows, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const Row& r = rows[i];
            t.Check(r.name, r.formula, r.expect, r.tolerance);
            // Rows that expect an error skip the format check, so only their error code is
            // compared.
            if (r.expect.kind == Expect::kNumber) {
                EXPECT_EQ(t.Eval(r.formula).formatType, TXFMT_CURRENCY) << r.name;
            }
        }
    }
    FuncTestDocument t;
};

// LIA spreads (10000 - 1000) / 9 = 1000 evenly. DIA weights by the periods left: of 22500 over 1 +
// 2 + .. + 10 = 55 parts, period 1 takes 10 parts (4090.91) and period 10 one part (409.09).
TEST_F(TxFuncDepreciationTest, StraightLineAndDigits) {
    const Row rows[] = {
        {"LIA", "=LIA(10000;1000;9)", Expect::Num(1000), 0, ""},
        {"LIA (formulajs)", "=LIA(30000;7500;10)", Expect::Num(2250), 0, ""},
        {"LIA life 0", "=LIA(30000;7500;0)", Expect::Err(TXERR_FLOATINGPOINT), 0, ""},
        {"DIA first period (formulajs)", "=DIA(30000;7500;10;1)", Expect::Num(4090.909090909091), 1e-9, ""},
        {"DIA last period (formulajs)", "=DIA(30000;7500;10;10)", Expect::Num(409.09090909090907), 1e-9, ""},
    };
    CheckRows(rows, std::size(rows));
}

TEST_F(TxFuncDepreciationTest, DecliningBalance) {
    const Row rows[] = {
        {"GDA first period (formulajs)", "=GDA(2400;300;10;1)", Expect::Num(480), 1e-12, ""},
        {"GDA monthly (formulajs)", "=GDA(2400;300;120;2)", Expect::Num(39.333333333333336), 1e-12, ""},
        {"GDA last period stops at the salvage (formulajs)", "=GDA(2400;300;10;10)", Expect::Num(22.122547200000099),
         1e-9, ""},
        {"GDA factor 1.5 (formulajs)", "=GDA(2400;300;10;2;1,5)", Expect::Num(306), 1e-12, ""},
        {"GDA factor at the life: all in period 1", "=GDA(2400;300;10;1;10)", Expect::Num(2100), 0, ""},
        {"GDA factor at the life: nothing after", "=GDA(2400;300;10;2;10)", Expect::Num(0), 0, ""},
        {"GDA period 0", "=GDA(2400;300;10;0)", Expect::Err(TXERR_BADARG), 0, ""},
        {"GDA period beyond the life", "=GDA(2400;300;10;11)", Expect::Err(TXERR_BADARG), 0, ""},
        {"GDA salvage above cost", "=GDA(300;2400;10;1)", Expect::Err(TXERR_BADARG), 0, ""},
        {"GDA factor 0", "=GDA(2400;300;10;1;0)", Expect::Err(TXERR_BADARG), 0, ""},
        {"GDA2 rate rounded, short first year (formulajs)", "=GDA2(1000;100;6;1;7)", Expect::Num(186.08333333333334),
         1e-9, ""},
        {"GDA2 first year (formulajs)", "=GDA2(1000000;100000;6;1;7)", Expect::Num(186083.33333333334), 1e-7, ""},
        {"GDA2 second year (formulajs)", "=GDA2(1000000;100000;6;2;7)", Expect::Num(259639.41666666666), 1e-7, ""},
        {"GDA2 last year (gnumeric)", "=GDA2(1000000;100000;6;6;7)", Expect::Num(55841.756736028452742), 1e-7, ""},
        {"GDA2 the extra period (gnumeric)", "=GDA2(1000000;100000;6;7;7)", Expect::Num(15845.098473848073465), 1e-7,
         ""},
        {"GDA2 no extra period after a full year (gnumeric)", "=GDA2(1000;100;6;7)", Expect::Num(0), 0, ""},
        {"GDA2 twelve months by default (formulajs)", "=GDA2(1000;100;6;1)", Expect::Num(319), 1e-12, ""},
        {"GDA2 period before the first", "=GDA2(1000;100;6;0,4)", Expect::Err(TXERR_BADARG), 0,
         "504 [an undefined amount]"},
        {"GDA2 13 months", "=GDA2(1000;100;6;1;13)", Expect::Err(TXERR_BADARG), 0, ""},
        {"GDA2 life above 1200", "=GDA2(1000;100;1201;1)", Expect::Err(TXERR_BADARG), 0, ""},
        {"GDA2 period beyond the extra one", "=GDA2(1000;100;6;8)", Expect::Err(TXERR_BADARG), 0, ""},
        {"GDA2 salvage above cost", "=GDA2(100;1000;6;1)", Expect::Err(TXERR_BADARG), 0, ""},
    };
    CheckRows(rows, std::size(rows));
}

// VDB sums the periods after the first bound up to the last: from 6 to 10 the value falls from
// 2400 * 0.8^6 = 629.15 to 300, which is 329.15. With factor 3 and no switch the periods yield
// 6000, 2400 and then 600, cut at the salvage. The difference of VDB and GDA must be exactly 0 and
// still carry the currency format, since CheckRows tests that too.
TEST_F(TxFuncDepreciationTest, VariableDecliningBalance) {
    const Row rows[] = {
        {"first period (gnumeric)", "=VDB(2400;300;10;0;1)", Expect::Num(480), 1e-12, ""},
        {"equals GDA of period 1", "=VDB(2400;300;10;0;1)-GDA(2400;300;10;1)", Expect::Num(0), 0, ""},
        {"after the switch (gnumeric)", "=VDB(2400;300;10;6;10)", Expect::Num(329.14559999999999995), 1e-9, ""},
        {"whole life (gnumeric)", "=VDB(2400;300;10;0;10)", Expect::Num(2100), 1e-9, ""},
        {"whole life without switch (gnumeric)", "=VDB(2400;300;10;0;10;2;1)", Expect::Num(2100), 1e-9, ""},
        {"factor 1.5 in the middle (gnumeric)", "=VDB(2400;300;10;3;7;1,5)", Expect::Num(720.030871875), 1e-9, ""},
        {"factor 3 (gnumeric)", "=VDB(10000;1000;5;0;5;3)", Expect::Num(9000), 1e-9, ""},
        {"factor 3 without switch (gnumeric)", "=VDB(10000;1000;5;2;5;3;1)", Expect::Num(600), 1e-9, ""},
        {"fractions rounded down", "=VDB(2400;300;10;0,5;1,9)", Expect::Num(480), 1e-12,
         "periods 0 to 1 [gnumeric interpolates: 585.6]"},
        {"an empty span", "=VDB(2400;300;10;3;3)", Expect::Num(0), 0, ""},
        {"first above last", "=VDB(2400;300;10;3;2)", Expect::Err(TXERR_BADARG), 0, ""},
        {"last beyond the life", "=VDB(2400;300;10;0;11)", Expect::Err(TXERR_BADARG), 0, ""},
        {"negative first", "=VDB(2400;300;10;-1;2)", Expect::Err(TXERR_BADARG), 0, ""},
        {"factor 0", "=VDB(2400;300;10;0;2;0)", Expect::Err(TXERR_BADARG), 0, ""},
        {"salvage above cost", "=VDB(300;2400;10;0;2)", Expect::Err(TXERR_BADARG), 0, ""},
    };
    CheckRows(rows, std::size(rows));
}

// Counts outside each function's range, as RPN code built by hand so that
// the handler's own check answers: 504 for all; GDA2 pushes no result then.
TEST_F(TxFuncDepreciationTest, ArgumentCounts) {
    struct CountRow {
        const char* name;
        uint16_t op;
        // The list only refers to its numbers. They live as long as the rows array below, so a row
        // must not be kept beyond this test.
        std::initializer_list<double> args;
    };
    // Each count lies just one outside those the formulas above use, for example 4 and 8 around
    // the 5 to 7 of VDB.
    const CountRow rows[] = {
        {"LIA with 4", TXOP_SLN, {1, 1, 1, 1}},
        {"DIA with 3", TXOP_SYD, {1, 1, 1}},
        {"GDA with 6", TXOP_DDB, {1, 1, 1, 1, 1, 1}},
        {"GDA2 with 3", TXOP_DB, {1000, 100, 6}},
        {"GDA2 with 6", TXOP_DB, {1000, 100, 6, 1, 12, 1}},
        {"VDB with 4", TXOP_VDB, {1, 1, 1, 1}},
        {"VDB with 8", TXOP_VDB, {1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const CountRow& r : rows) EXPECT_EQ(CallHandler(t, r.op, r.args).error, TXERR_BADARG) << r.name;
}

}  // namespace

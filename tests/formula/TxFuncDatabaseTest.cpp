// Database functions over a database range with a header row and criteria
// ranges in the layout of field names over criteria.
//
// Expected values by hand unless marked "gnumeric" (ssconvert --recalc of
// the same data and criteria with DSUM, DCOUNT, DCOUNTA, DAVERAGE, DMAX,
// DMIN, DPRODUCT, DSTDEV, DSTDEVP, DVAR, DVARP, DGET). The column "differs"
// names where this program answers otherwise on purpose (gnumeric's answer
// in brackets).
#include <gtest/gtest.h>

#include "FuncTestDocument.h"

namespace {

class TxFuncDatabaseTest : public ::testing::Test {
protected:
    TxFuncDatabaseTest() {
        // A1:C6  Name Amount Note / A 10 x / B 20 t / B 30 / C 40 / B text
        const char* names[] = {"Name", "A", "B", "B", "C", "B"};
        for (uint16_t r = 0; r < 6; ++r) t.Text(0, r, names[r]);
        t.Text(1, 0, "Amount");
        t.Value(1, 1, 10);
        t.Value(1, 2, 20);
        t.Value(1, 3, 30);
        t.Value(1, 4, 40);
        t.Text(1, 5, "text");
        t.Text(2, 0, "Note");
        t.Text(2, 1, "x");
        t.Text(2, 2, "t");
        // E1:E2 Name = B; F1:F2 Name = Z; G1:H2 Name = B and Amount > 15;
        // I1:I3 Name = A or C; J1:J2 an empty header over x; K1:K2 Name = C
        crit(4, "Name", "B");
        crit(5, "Name", "Z");
        crit(6, "Name", "B");
        crit(7, "Amount", ">15");
        crit(8, "Name", "A");
        t.Text(8, 2, "C");
        t.Text(9, 1, "x");
        crit(10, "Name", "C");
        // M1:M4 V / 1E9+1, 1E9+2, 1E9+3; N1:N2 V > 0
        t.Text(12, 0, "V");
        for (uint16_t r = 1; r <= 3; ++r) t.Value(12, r, 1e9 + r);
        crit(13, "V", ">0");
        // P1:Q4 K V / a 5 / a =1/0 / b =1/0 (errors in the field); R1:R2
        // K = a; S1:S2 K = b
        t.Text(15, 0, "K");
        t.Text(16, 0, "V");
        t.Text(15, 1, "a");
        t.Value(16, 1, 5);
        t.Text(15, 2, "a");
        t.Set(16, 2, "=1/0");
        t.Text(15, 3, "b");
        t.Set(16, 3, "=1/0");
        crit(17, "K", "a");
        crit(18, "K", "b");
        // T1:W2 one criterion per row: Name = B, UND Amount > 25
        t.Text(20, 0, "Name");
        t.Text(21, 0, "=");
        t.Text(22, 0, "B");
        t.Text(19, 1, "UND");
        t.Text(20, 1, "Amount");
        t.Text(21, 1, ">");
        t.Value(22, 1, 25);
        // Tabelle2: A1:A2 Name = B, B1:C2 Name = C and Amount > 15, criteria
        // away from their database; D1 a header Amount the criteria must not
        // be looked up in
        t.Text(0, 0, "Name", 1);
        t.Text(0, 1, "B", 1);
        t.Text(1, 0, "Name", 1);
        t.Text(1, 1, "C", 1);
        t.Text(2, 0, "Amount", 1);
        t.Text(2, 1, ">15", 1);
    }

    void crit(uint16_t col, const char* field, const char* value) {
        t.Text(col, 0, field);
        t.Text(col, 1, value);
    }

    FuncTestDocument t;
};

using Row = FuncRow;

TEST_F(TxFuncDatabaseTest, Aggregates) {
    const Row rows[] = {
        {"sum by field name, other case", "=DBSUMME(A1:C6;\"amount\";E1:E2)", Expect::Num(50), 0, "gnumeric"},
        {"sum by field number", "=DBSUMME(A1:C6;2;E1:E2)", Expect::Num(50), 0, "gnumeric"},
        {"sum by field cell", "=DBSUMME(A1:C6;B1;E1:E2)", Expect::Num(50), 0, ""},
        {"sum of two conditions", "=DBSUMME(A1:C6;2;G1:H2)", Expect::Num(50), 0, "gnumeric"},
        {"sum of rows joined by or", "=DBSUMME(A1:C6;2;I1:I3)", Expect::Num(50), 0, "gnumeric"},
        {"count of numbers", "=DBANZAHL(A1:C6;2;E1:E2)", Expect::Num(2), 0, "gnumeric"},
        {"count of non-empty cells", "=DBANZAHL2(A1:C6;2;E1:E2)", Expect::Num(3), 0, "gnumeric"},
        {"count of non-empty notes", "=DBANZAHL2(A1:C6;3;E1:E2)", Expect::Num(1), 0, "gnumeric"},
        {"average", "=DBMITTELWERT(A1:C6;2;E1:E2)", Expect::Num(25), 0, "gnumeric"},
        {"maximum", "=DBMAX(A1:C6;2;E1:E2)", Expect::Num(30), 0, "gnumeric"},
        {"minimum", "=DBMIN(A1:C6;2;E1:E2)", Expect::Num(20), 0, "gnumeric"},
        {"product", "=DBPRODUKT(A1:C6;2;E1:E2)", Expect::Num(600), 0, "gnumeric"},
        {"sample deviation", "=DBSTDABW(A1:C6;2;E1:E2)", Expect::Num(7.0710678118654755), 1e-14, "gnumeric"},
        {"population deviation", "=DBSTDABWN(A1:C6;2;E1:E2)", Expect::Num(5), 1e-14, "gnumeric"},
        {"sample variance", "=DBVARIANZ(A1:C6;2;E1:E2)", Expect::Num(50), 1e-12, "gnumeric"},
        {"population variance", "=DBVARIANZEN(A1:C6;2;E1:E2)", Expect::Num(25), 1e-12, "gnumeric"},
        {"variance, large offset", "=DBVARIANZ(M1:M4;1;N1:N2)", Expect::Num(1), 1e-9, "stable"},
        {"deviation, large offset", "=DBSTDABWN(M1:M4;\"v\";N1:N2)", Expect::Num(0.816496580927726), 1e-9, "stable"},
        {"error in the field", "=DBSUMME(P1:Q4;2;R1:R2)", Expect::Err(TXERR_FLOATINGPOINT), 0, ""},
    };
    t.CheckRows(rows);
}

TEST_F(TxFuncDatabaseTest, NoMatchingRow) {
    const Row rows[] = {
        {"sum", "=DBSUMME(A1:C6;2;F1:F2)", Expect::Num(0), 0, "gnumeric"},
        {"count", "=DBANZAHL(A1:C6;2;F1:F2)", Expect::Num(0), 0, "gnumeric"},
        {"count of cells", "=DBANZAHL2(A1:C6;2;F1:F2)", Expect::Num(0), 0, "gnumeric"},
        {"maximum", "=DBMAX(A1:C6;2;F1:F2)", Expect::Err(TXERR_NORESULT), 0, "519 [#NUM!]"},
        {"minimum", "=DBMIN(A1:C6;2;F1:F2)", Expect::Err(TXERR_NORESULT), 0, "519"},
        {"product", "=DBPRODUKT(A1:C6;2;F1:F2)", Expect::Num(0), 0, "0 [1]"},
        {"average", "=DBMITTELWERT(A1:C6;2;F1:F2)", Expect::Err(TXERR_FLOATINGPOINT), 0, "503 [#NUM!]"},
        {"deviation", "=DBSTDABW(A1:C6;2;F1:F2)", Expect::Num(0), 0, "0 [#NUM!]"},
        {"variance", "=DBVARIANZ(A1:C6;2;F1:F2)", Expect::Err(TXERR_FLOATINGPOINT), 0, "503"},
        {"sample deviation of one", "=DBSTDABW(A1:C6;2;K1:K2)", Expect::Err(TXERR_FLOATINGPOINT), 0, "503"},
    };
    t.CheckRows(rows);
}

TEST_F(TxFuncDatabaseTest, FieldsAndCriteria) {
    const Row rows[] = {
        {"field 0", "=DBSUMME(A1:C6;0;E1:E2)", Expect::Err(TXERR_BADARG), 0, "504, not the column left"},
        {"field one past", "=DBSUMME(A1:C6;4;E1:E2)", Expect::Err(TXERR_BADARG), 0, "504, not clamped"},
        {"field 9", "=DBSUMME(A1:C6;9;E1:E2)", Expect::Err(TXERR_BADARG), 0, "504, not clamped"},
        {"field 1,6 rounds", "=DBSUMME(A1:C6;1,6;E1:E2)", Expect::Num(50), 0, ""},
        {"unknown field name", "=DBSUMME(A1:C6;\"Menge\";E1:E2)", Expect::Err(TXERR_BADARG), 0, ""},
        {"criteria with an empty header", "=DBSUMME(A1:C6;2;J1:J2)", Expect::Err(TXERR_BADARG), 0, ""},
        {"criteria naming no field", "=DBSUMME(A1:C6;2;A2:A3)", Expect::Err(TXERR_BADARG), 0, ""},
        {"criteria as a cell", "=DBSUMME(A1:C6;2;E1)", Expect::Err(TXERR_BADARG), 0, ""},
        {"two arguments", "=DBSUMME(A1:C6;2)", Expect::Err(TXERR_BADARG), 0, ""},
        {"database as a number", "=DBSUMME(5;2;E1:E2)", Expect::Err(TXERR_BADARG), 0, ""},
        {"criteria one per row", "=DBSUMME(A1:C6;2;T1:W2)", Expect::Num(30), 0, "layout of the filter"},
        {"header row never summed", "=DBSUMME(M1:M4;1;N1:N2)", Expect::Num(3e9 + 6), 0, ""},
        {"criteria on another table", "=DBSUMME(A1:C6;2;Tabelle2.A1:A2)", Expect::Num(50), 0, ""},
        {"two criteria on another table", "=DBANZAHL(A1:C6;2;Tabelle2.B1:C2)", Expect::Num(1), 0, ""},
        {"a value from criteria on another table", "=DBAUSZUG(A1:C6;2;Tabelle2.B1:C2)", Expect::Num(40), 0, ""},
    };
    t.CheckRows(rows);
}

TEST_F(TxFuncDatabaseTest, Get) {
    const Row rows[] = {
        {"one number", "=DBAUSZUG(A1:C6;2;K1:K2)", Expect::Num(40), 0, "gnumeric"},
        {"one text", "=DBAUSZUG(A1:C6;\"Name\";K1:K2)", Expect::Text("C"), 0, "gnumeric"},
        {"two matches", "=DBAUSZUG(A1:C6;2;I1:I3)", Expect::Err(TXERR_BADVALUE), 0, "502 [10, the first]"},
        {"no match", "=DBAUSZUG(A1:C6;2;F1:F2)", Expect::Err(TXERR_BADARG), 0, "504"},
        {"two matches, one an error", "=DBAUSZUG(P1:Q4;2;R1:R2)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"an error cell", "=DBAUSZUG(P1:Q4;2;S1:S2)", Expect::Err(TXERR_FLOATINGPOINT), 0, ""},
    };
    t.CheckRows(rows);
}

}  // namespace

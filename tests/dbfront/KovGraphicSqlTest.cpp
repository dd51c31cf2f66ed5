// The graphic query design: its model (grid columns, joins, alias numbers,
// drag records), the composer's text and literals, and queries read into a
// design and composed again on the SQLite sample, each run both ways and
// giving the same rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../vrnconn/VrnTestOdbc.h"
#include "KovTestRows.h"
#include "dbfront/KovGraphicDesign.h"
#include "dbfront/KovGraphicSql.h"
#include "dbfront/KovQueryDocSh.h"
#include "dbfront/KovResources.h"
#include "obgui/DialogSeam.h"
#include "vrnconn/VrnColumn.h"
#include "vrnconn/VrnConnection.h"
#include "vrnconn/VrnParseNode.h"
#include "vrnconn/VrnStatus.h"

namespace {

// A window with the given fields (type VARCHAR unless "#name": INTEGER).
KovTableWindow* AddWindow(KovGraphicDesign& d, const char* pTable, const char* pAlias,
                          std::initializer_list<const char*> aFields) {
    // The design keeps the window and the callers hold only this pointer, so it must not be used
    // after d.RemoveTable() has taken the window out.
    KovTableWindow* p = d.aArea.AddTableWindow(String(), String(pTable), String(pAlias));
    for (const char* f : aFields) {
        // A leading '#' picks the type and is then skipped: "#SAL" appends the field SAL as
        // INTEGER, while "NAME" is appended as it stands with VARCHAR.
        const bool bNumber = f[0] == '#';
        p->AppendField({String(bNumber ? f + 1 : f), {0, uint16_t(bNumber ? VRN_TYPE_INTEGER : VRN_TYPE_VARCHAR)}});
    }
    return p;
}

// Looks the field up in the window so that tests can pass a filled drag record straight to the
// grid or the area. A miss is reported with the name but does not stop the test; the caller then
// goes on with a record that FindField did not fill.
KovTabDragInfo Field(KovTableWindow* p, const char* pName) {
    KovTabDragInfo a;
    EXPECT_TRUE(p->FindField(String(pName), a)) << pName;
    return a;
}

// The first field leaves four of five columns free. The four that follow take those, and since no
// empty column would remain, the grid grows to ten at once. A column index of -1 means the next
// free column, while index 0 below aims at a column in use.
TEST(KovGraphicDesign, GridGrowsInFivesAndADropReplacesOnlyTheField) {
    KovGraphicDesign d;
    KovTableWindow* pEmp = AddWindow(d, "EMP", "", {"NAME", "#SAL"});
    d.aGrid.AddColumn(1, -1, Field(pEmp, "NAME"));
    EXPECT_EQ(d.aGrid.GetColumnCount(), 5u);
    for (int i = 0; i < 4; ++i) d.aGrid.AddColumn(1, -1, Field(pEmp, "SAL"));
    EXPECT_EQ(d.aGrid.GetColumnCount(), 10u);  // never without an empty column
    ASSERT_NE(d.aGrid.FirstEmptyColumn(), nullptr);

    KovDesignColumn* p = d.aGrid.GetColumn(0);
    // Criterion and sort are set by hand first, so that the drop on column 0 can be seen to change
    // field and type and leave these two alone.
    p->aCriteria[1] = ">1";
    p->nSort = 2;
    d.aGrid.AddColumn(0, 0, Field(pEmp, "SAL"));
    EXPECT_EQ(p->aField, "SAL");
    EXPECT_EQ(p->nFieldType, VRN_TYPE_INTEGER);
    EXPECT_EQ(p->aCriteria[1], ">1");
    EXPECT_EQ(p->nSort, 2);
}

// Criteria go by field and row: a column of the same field whose cell in that row is free is used,
// otherwise a new column is taken. Sorting does not look for a free cell and uses the first column
// of the field.
TEST(KovGraphicDesign, CriteriaFillTheNextFreeMatchingColumnAndSortsTheFirst) {
    KovGraphicDesign d;
    KovTableWindow* pEmp = AddWindow(d, "EMP", "", {"NAME", "#SAL"});
    d.aGrid.AddColumn(1, -1, Field(pEmp, "NAME"));
    // The lower case name finds NAME, and the cell in row 0 of column 0 is free, so no new column
    // is needed. The VARCHAR value gets its quotes here.
    d.aGrid.PutCriterion(Field(pEmp, "name"), String(), String("Miller"), 0);
    // Row 0 of the NAME column now holds 'Miller', and overwriting it would lose a condition. The
    // second criterion therefore opens column 1, which stays out of the result because it is
    // invisible.
    d.aGrid.PutCriterion(Field(pEmp, "NAME"), String(">"), String("O'Neil"), 0);
    // No column shows SAL yet, so this takes column 2 and writes to its third criterion row. The
    // type is INTEGER, which is why 10 stays without quotes.
    d.aGrid.PutCriterion(Field(pEmp, "SAL"), String("<"), String("10"), 2);
    d.aGrid.SetSort(Field(pEmp, "SAL"), 2);
    const auto& c = d.aGrid.GetColumns();
    EXPECT_EQ(c[0]->aCriteria[0], "'Miller'");
    EXPECT_EQ(c[1]->aCriteria[0], "> 'O''Neil'");  // a new, invisible column
    EXPECT_EQ(c[1]->nVisible, 0);
    EXPECT_EQ(c[2]->aField, "SAL");
    EXPECT_EQ(c[2]->aCriteria[2], "< 10");
    EXPECT_EQ(c[2]->nSort, 2);  // the column of the criterion
    // Removing the columns of a table clears field and criteria together; a criterion left behind
    // without its field could not be composed.
    d.aGrid.RemoveTableColumns(String("EMP"));
    EXPECT_TRUE(c[0]->aField.IsEmpty());
    EXPECT_TRUE(c[2]->aCriteria[2].IsEmpty());
}

// Three windows of one table need different names in the SQL. The first keeps the bare table name,
// the later ones get _1 and _2 in the order they were added, and the star expansion uses that
// alias as prefix.
TEST(KovGraphicDesign, AliasNumbersJoinsAndUniqueFields) {
    KovGraphicDesign d;
    KovTableWindow* p0 = AddWindow(d, "EMP", "", {"NAME", "#DNO"});
    KovTableWindow* p1 = AddWindow(d, "EMP", "", {"NAME", "#DNO"});
    KovTableWindow* p2 = AddWindow(d, "EMP", "", {"NAME", "#DNO"});
    KovTableWindow* pDept = AddWindow(d, "DEPT", "", {"#DNO", "DNAME"});
    EXPECT_EQ(p0->GetAlias(), "EMP");
    EXPECT_EQ(p1->GetAlias(), "EMP_1");
    EXPECT_EQ(p2->GetAlias(), "EMP_2");
    EXPECT_EQ(p2->GetAliasNumber(), 2);
    EXPECT_EQ(p0->GetStarExpansion(), "EMP.NAME,EMP.DNO");

    // A join is a duplicate only when both ends match in the same order. The repeat is refused and
    // the reversed pair accepted, which gives two joins in the end.
    EXPECT_TRUE(d.aArea.AddJoin(Field(p0, "DNO"), Field(pDept, "DNO")));
    EXPECT_FALSE(d.aArea.AddJoin(Field(p0, "DNO"), Field(pDept, "DNO")));
    EXPECT_TRUE(d.aArea.AddJoin(Field(pDept, "DNO"), Field(p0, "DNO")));  // the other way round
    EXPECT_FALSE(d.aArea.AddJoin(Field(p0, "DNO"), Field(p0, "NAME")));   // within one window
    EXPECT_EQ(d.aArea.GetJoins().size(), 2u);

    KovTabDragInfo a;
    // The search ignores case and succeeds only when exactly one window has the field: DNAME is in
    // DEPT alone, DNO is in all four windows and so stays ambiguous.
    EXPECT_TRUE(d.aArea.FindUniqueField(String("dname"), a));
    EXPECT_EQ(a.pWindow, pDept);
    EXPECT_FALSE(d.aArea.FindUniqueField(String("DNO"), a));

    d.aGrid.AddColumn(1, -1, Field(p0, "NAME"));
    // Removing a window also takes the joins at either end of it and clears its grid columns, so
    // nothing in the design still refers to it. Both joins touch p0, hence the empty list, and
    // three of the four windows remain.
    d.RemoveTable(p0);
    EXPECT_TRUE(d.aArea.GetJoins().empty());
    EXPECT_TRUE(d.aGrid.GetColumn(0)->aField.IsEmpty());
    EXPECT_EQ(d.aArea.GetWindows().size(), 3u);
}

// A record is turned into a fixed block of bytes and back. Reading it must check length, text
// ends, window and field position before the result is used, because the bytes alone do not prove
// that they still fit the design.
TEST(KovGraphicDesign, DragRecordsAreBoundedAndChecked) {
    KovGraphicDesign d;
    KovTableWindow* p = AddWindow(d, "EMP", "E", {"NAME", "#SAL"});
    const KovTabDragInfo aSal = Field(p, "SAL");
    std::array<uint8_t, KovTabDragInfo::RECORD_SIZE> aRec{};
    // The window travels as its id and not as a pointer, so the area can look it up again and
    // notice when it no longer exists.
    ASSERT_TRUE(aSal.ToRecord(aRec, p->GetId()));
    // The alias starts at byte 32 and is read as a C string, which works only because a zero
    // follows it in its slot.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&aRec[32])), "E");
    KovTabDragInfo aBack;
    ASSERT_TRUE(d.aArea.FromRecord(aRec.data(), aRec.size(), aBack));
    EXPECT_EQ(aBack.pWindow, p);
    // Positions count from 1: NAME is 1 and SAL is 2.
    EXPECT_EQ(aBack.nPosition, 2);
    EXPECT_EQ(aBack.nFieldType, VRN_TYPE_INTEGER);

    EXPECT_FALSE(d.aArea.FromRecord(aRec.data(), aRec.size() - 1, aBack));  // cut short
    // Each damaged record starts from a fresh copy of the good one, so that only the one change
    // can be the cause of the refusal.
    auto aOpen = aRec;
    std::fill(aOpen.begin() + 64, aOpen.begin() + 96, uint8_t('X'));  // no terminating zero
    EXPECT_FALSE(d.aArea.FromRecord(aOpen.data(), aOpen.size(), aBack));
    auto aMoved = aRec;
    // The bytes still name SAL, but position 1 belongs to NAME. Name and position must agree,
    // otherwise a record made before the fields changed could pick the wrong column.
    aMoved[132] = 1;  // another field at that place
    EXPECT_FALSE(d.aArea.FromRecord(aMoved.data(), aMoved.size(), aBack));
    d.RemoveTable(p);  // the window is gone
    EXPECT_FALSE(d.aArea.FromRecord(aRec.data(), aRec.size(), aBack));

    KovTabDragInfo aLong = aSal;
    // This name has 33 characters, more than a 32-byte text slot such as bytes 64 to 95 can take
    // with its zero. Writing must fail here instead of cutting the name, as a shortened name could
    // mean another field.
    aLong.aField = String("F23456789012345678901234567890123");
    EXPECT_FALSE(aLong.ToRecord(aRec, 1));
}

TEST(KovGraphicSql, CriteriaAndLiterals) {
    // Each expected text begins with a blank because the composer puts it right behind the column
    // name. Without an operator the value gets "=", or LIKE when it holds a '%'. Only a complete
    // literal is kept as it is: in ='a' OR 'b' the rest is two literals and a word, so it is
    // quoted as one value with each inner quote doubled. IS, IN and BETWEEN count as operators
    // only when the whole form follows, which keeps "In Arbeit" a value.
    struct Case {
        const char* pCriterion;
        uint16_t nType;
        const char* pText;
    } aCases[] = {
        {">1000", VRN_TYPE_INTEGER, " > 1000"},
        {"<>  'X'", VRN_TYPE_VARCHAR, " <> 'X'"},
        {"S%", VRN_TYPE_VARCHAR, " LIKE 'S%'"},
        {"Miller", VRN_TYPE_VARCHAR, " = 'Miller'"},
        {"'O''Neil'", VRN_TYPE_VARCHAR, " = 'O''Neil'"},  // a literal already
        {"O'Neil", VRN_TYPE_VARCHAR, " = 'O''Neil'"},
        {"x' OR 'a'='a", VRN_TYPE_VARCHAR, " = 'x'' OR ''a''=''a'"},  // stays one value
        {"='a' OR 'b'", VRN_TYPE_CHAR, " = '''a'' OR ''b'''"},
        {"like 'a%'", VRN_TYPE_VARCHAR, " LIKE 'a%'"},
        {"LIKE K_NG", VRN_TYPE_VARCHAR, " LIKE 'K_NG'"},
        {">=1981-01-01", VRN_TYPE_DATE, " >= '1981-01-01'"},
        {"IS NULL", VRN_TYPE_VARCHAR, " IS NULL"},
        {"is not null", VRN_TYPE_INTEGER, " is not null"},
        {"IN (10,20)", VRN_TYPE_INTEGER, " IN (10,20)"},
        {"NOT IN ('A','B')", VRN_TYPE_VARCHAR, " NOT IN ('A','B')"},
        {"BETWEEN 1 AND 5", VRN_TYPE_INTEGER, " BETWEEN 1 AND 5"},
        {"In Arbeit", VRN_TYPE_VARCHAR, " = 'In Arbeit'"},  // a value beginning with a word
        {"Is", VRN_TYPE_VARCHAR, " = 'Is'"},
    };
    // The criterion is printed on failure, since all cases share this one line.
    for (const Case& c : aCases)
        EXPECT_EQ(MakeCriterionText(String(c.pCriterion), c.nType), c.pText) << c.pCriterion;
    // Numeric types pass through without quotes, DOUBLE as well as INTEGER.
    EXPECT_EQ(QuoteByFieldType(String("12"), VRN_TYPE_DOUBLE), "12");
    // A name is put in double quotes when it has a blank or is a reserved word; E_1 shows that
    // digits and underscores alone do not cause it.
    EXPECT_EQ(KovSqlName(String("Vor Name"), nullptr), "\"Vor Name\"");
    EXPECT_EQ(KovSqlName(String("SELECT"), nullptr), "\"SELECT\"");
    EXPECT_EQ(KovSqlName(String("E_1"), nullptr), "E_1");
    // Taking the quotes off also halves the doubled ones inside: the seven characters "a""b"
    // become a"b.
    EXPECT_EQ(KovUnquoteName(String("\"a\"\"b\"")), "a\"b");
}

// Builds one design step by step and composes it after each step. The blanks in the expected
// texts, such as the two after WHERE, belong to the format and are compared exactly.
TEST(KovGraphicSql, ComposesTheDesign) {
    KovGraphicDesign d;
    EXPECT_EQ(ComposeGraphicText(d), "");
    KovTableWindow* pEmp = AddWindow(d, "EMP", "", {"NAME", "#SAL", "#DNO"});
    KovTableWindow* pDept = AddWindow(d, "DEPT", "", {"#DNO", "DNAME"});
    // Windows without any grid column still give a valid query, with a star in place of the column
    // list.
    EXPECT_EQ(ComposeGraphicText(d), "SELECT * FROM EMP,DEPT");

    d.aGrid.AddColumn(1, -1, Field(pEmp, "NAME"));
    d.aGrid.AddColumn(1, -1, Field(pDept, "DNAME"));
    // SAL is not in the grid, so its criterion opens an invisible third column and SAL stays out
    // of the SELECT list. DNAME has a column already and takes its criterion in row 1. Criteria in
    // different rows are alternatives, which gives the OR.
    d.aGrid.PutCriterionText(Field(pEmp, "SAL"), String(">1000"), 0);
    d.aGrid.PutCriterionText(Field(pDept, "DNAME"), String("SALES"), 1);
    d.aGrid.SetSort(Field(pEmp, "NAME"), 1);
    EXPECT_EQ(ComposeGraphicText(d),
              "SELECT EMP.NAME,DEPT.DNAME FROM EMP,DEPT WHERE  EMP.SAL > 1000 OR DEPT.DNAME = 'SALES' ORDER BY "
              "EMP.NAME ASC");
    // With a join in front, the criterion rows need parentheses. AND binds tighter than OR, so
    // without them the row for SALES would match without the join and return every combination
    // with EMP.
    d.aArea.AddJoin(Field(pEmp, "DNO"), Field(pDept, "DNO"));
    EXPECT_EQ(ComposeGraphicText(d),
              "SELECT EMP.NAME,DEPT.DNAME FROM EMP,DEPT WHERE EMP.DNO = DEPT.DNO AND  (  EMP.SAL > 1000 OR "
              "DEPT.DNAME = 'SALES' ) ORDER BY EMP.NAME ASC");

    // Row 1 alone gives no leading OR; a sorted invisible column is only
    // in ORDER BY.
    d.aGrid.GetColumns()[2]->aCriteria[0] = String();
    // Column 2 lost its criterion but still holds the field SAL, so the sort goes there. Sort
    // value 1 is written as ASC and 2 as DESC, in the order of the columns.
    d.aGrid.SetSort(Field(pEmp, "SAL"), 2);
    EXPECT_EQ(ComposeGraphicText(d),
              "SELECT EMP.NAME,DEPT.DNAME FROM EMP,DEPT WHERE EMP.DNO = DEPT.DNO AND  DEPT.DNAME = 'SALES' "
              "ORDER BY EMP.NAME ASC,EMP.SAL DESC");
}

TEST(KovGraphicSql, MarksCriteriaThatDoNotParse) {
    KovGraphicDesign d;
    KovTableWindow* pEmp = AddWindow(d, "EMP", "", {"NAME", "#SAL"});
    // SAL is numeric, so the text is not quoted and "10 10" reaches the parser as two numbers in a
    // row. For a VARCHAR field the same text would simply become one quoted value.
    d.aGrid.PutCriterionText(Field(pEmp, "SAL"), String("> 10 10"), 0);
    d.aGrid.PutCriterionText(Field(pEmp, "NAME"), String("Miller"), 1);
    // One bad cell makes the whole check false, but the error text is stored at the column and row
    // of that cell. The good criterion in column 1, row 1 must stay without a mark.
    EXPECT_FALSE(CheckGraphicCriteria(d.aGrid));
    EXPECT_NE(d.aGrid.GetColumn(0)->aCriterionError[0].Search("Syntaxfehler"), STRING_NOTFOUND);
    EXPECT_TRUE(d.aGrid.GetColumn(1)->aCriterionError[1].IsEmpty());
}

// Gives each test a connection to the sample database and adds a table whose name and column hold
// blanks, with a quote in one value, so that quoting is tested against a real database.
class KovGraphicRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so the bodies can use
        // pConnection without a check.
        if (!vrntest::SetUpOdbc()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
        pConnection = vrntest::Connect();
        // The table can be there from an earlier test. Creating it only when needed and then
        // emptying it gives the same two rows each time.
        vrntest::Run(*pConnection, "CREATE TABLE IF NOT EXISTS \"Kunden Liste\" (NR INTEGER, \"Vor Name\" VARCHAR(20))");
        vrntest::Run(*pConnection, "DELETE FROM \"Kunden Liste\"");
        vrntest::Run(*pConnection, "INSERT INTO \"Kunden Liste\" VALUES (1, 'Anna'), (2, 'O''Neil')");
    }

    std::vector<std::string> Rows(const String& rSql) { return KovTestRows(*pConnection, rSql); }

    // Documents and designs get the bare pointer only. They are locals of the test bodies and so
    // are gone before the fixture releases the connection.
    std::unique_ptr<VrnConnection> pConnection;
};

// Turns a message number into its place in the resource list: 15500 gives entry 1.
String Message(uint16_t nId) { return KovResListString(RID_KOV_DESIGN_MESSAGES, uint16_t(nId - 15499)); }

TEST_F(KovGraphicRoundTrip, QueriesReadAndComposedGiveTheSameRows) {
    // A null pComposed means that the design cannot hold the whole query, and aMessages lists the
    // error boxes in the order they come up. The design has three criterion rows, so four
    // alternatives give one "too many" box and five give two. A join followed by an OR without
    // parentheses is refused because the join would apply to the first alternative alone.
    struct Case {
        const char* pSql;
        const char* pComposed;  // the design's SQL, when it shows the whole query
        std::vector<uint16_t> aMessages;
    } aCases[] = {
        {"SELECT * FROM EMP",
         "SELECT EMP.EMPNO,EMP.ENAME,EMP.JOB,EMP.MGR,EMP.HIREDATE,EMP.SAL,EMP.COMM,EMP.DEPTNO FROM EMP", {}},
        {"SELECT E.ENAME FROM EMP E WHERE E.SAL > 1000 ORDER BY E.ENAME DESC",
         "SELECT E.ENAME FROM EMP E WHERE  E.SAL > 1000 ORDER BY E.ENAME DESC", {}},
        {"SELECT ENAME FROM EMP, DEPT", "SELECT EMP.ENAME FROM EMP,DEPT", {}},
        {"SELECT EMP.ENAME, DEPT.DNAME FROM EMP, DEPT WHERE EMP.DEPTNO = DEPT.DEPTNO AND (EMP.SAL > 1000 OR "
         "DEPT.DNAME = 'SALES') ORDER BY EMP.ENAME",
         "SELECT EMP.ENAME,DEPT.DNAME FROM EMP,DEPT WHERE EMP.DEPTNO = DEPT.DEPTNO AND  (  EMP.SAL > 1000 OR "
         "DEPT.DNAME = 'SALES' ) ORDER BY EMP.ENAME ASC",
         {}},
        {"SELECT E.ENAME, D.LOC FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO",
         "SELECT E.ENAME,D.LOC FROM EMP E,DEPT D WHERE E.DEPTNO = D.DEPTNO", {}},
        {"SELECT E.ENAME, M.ENAME FROM EMP E, EMP M WHERE E.MGR = M.EMPNO AND M.JOB = 'ANALYST'",
         "SELECT E.ENAME,M.ENAME FROM EMP E,EMP M WHERE E.MGR = M.EMPNO AND  M.JOB = 'ANALYST'", {}},
        {"SELECT ENAME FROM EMP WHERE JOB = 'CLERK' AND SAL < 1000 OR JOB = 'ANALYST'",
         "SELECT EMP.ENAME FROM EMP WHERE  EMP.JOB = 'CLERK' AND EMP.SAL < 1000 OR EMP.JOB = 'ANALYST'", {}},
        {"SELECT ENAME FROM EMP WHERE ENAME LIKE 'S%'", "SELECT EMP.ENAME FROM EMP WHERE  EMP.ENAME LIKE 'S%'", {}},
        {"SELECT ENAME FROM EMP WHERE ENAME LIKE 'K_NG'", "SELECT EMP.ENAME FROM EMP WHERE  EMP.ENAME LIKE 'K_NG'", {}},
        {"SELECT ENAME FROM EMP WHERE ENAME NOT LIKE 'S%'",
         "SELECT EMP.ENAME FROM EMP WHERE  EMP.ENAME NOT LIKE 'S%'", {}},
        {"SELECT ENAME FROM EMP WHERE DEPTNO IN (10, 20)", "SELECT EMP.ENAME FROM EMP WHERE  EMP.DEPTNO IN (10,20)", {}},
        {"SELECT ENAME FROM EMP WHERE JOB NOT IN ('CLERK')",
         "SELECT EMP.ENAME FROM EMP WHERE  EMP.JOB NOT IN ('CLERK')", {}},
        {"SELECT ENAME FROM EMP WHERE SAL BETWEEN 1000 AND 3000",
         "SELECT EMP.ENAME FROM EMP WHERE  EMP.SAL BETWEEN 1000 AND 3000", {}},
        {"SELECT ENAME FROM EMP WHERE COMM IS NULL OR COMM IS NOT NULL AND SAL >= 1600",
         "SELECT EMP.ENAME FROM EMP WHERE  EMP.COMM IS NULL OR EMP.COMM IS NOT NULL AND EMP.SAL >= 1600", {}},
        {"SELECT ENAME FROM EMP WHERE HIREDATE >= '1981-06-01'",
         "SELECT EMP.ENAME FROM EMP WHERE  EMP.HIREDATE >= '1981-06-01'", {}},
        {"SELECT K.\"Vor Name\" FROM \"Kunden Liste\" K WHERE K.\"Vor Name\" <> 'O''Neil'",
         "SELECT K.\"Vor Name\" FROM \"Kunden Liste\" K WHERE  K.\"Vor Name\" <> 'O''Neil'", {}},
        // What the design cannot show: it says so, and the SQL stays.
        {"SELECT DISTINCT JOB FROM EMP", nullptr, {KOV_MSG_CANNOT_SHOW}},
        {"SELECT COUNT(*) FROM EMP", nullptr, {KOV_MSG_CANNOT_SHOW}},
        {"SELECT JOB FROM EMP GROUP BY JOB", nullptr, {KOV_MSG_CANNOT_SHOW}},
        {"SELECT E.ENAME FROM EMP E, DEPT D WHERE E.DEPTNO < D.DEPTNO", nullptr, {KOV_MSG_CANNOT_SHOW}},
        {"SELECT ENAME FROM EMP WHERE SAL > COMM", nullptr, {KOV_MSG_CANNOT_SHOW}},
        {"SELECT ENAME FROM EMP WHERE ENAME IN (SELECT DNAME FROM DEPT)", nullptr, {KOV_MSG_CANNOT_SHOW}},
        {"SELECT ENAME FROM EMP WHERE NOT SAL > 1000", nullptr, {KOV_MSG_CANNOT_SHOW}},
        {"SELECT ENAME FROM EMP WHERE SAL > 1000 AND (JOB = 'CLERK' OR JOB = 'ANALYST')", nullptr,
         {KOV_MSG_CANNOT_SHOW}},
        {"SELECT E.ENAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO AND E.SAL = 800 OR E.SAL = 5000", nullptr,
         {KOV_MSG_JOINS_AND_OR}},
        {"SELECT ENAME FROM EMP WHERE SAL = 1 OR SAL = 2 OR SAL = 3 OR SAL = 800", nullptr, {KOV_MSG_TOO_MANY_OR}},
        {"SELECT ENAME FROM EMP WHERE SAL = 1 OR SAL = 2 OR SAL = 3 OR SAL = 4 OR SAL = 800", nullptr,
         {KOV_MSG_TOO_MANY_OR, KOV_MSG_TOO_MANY_OR}},
        {"SELECT E.ENAME FROM EMP E ORDER BY 1", nullptr, {KOV_MSG_CANNOT_SHOW}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pSql);
        KovQueryDocSh aDoc(1, pConnection.get(), nullptr, String("Q"), KOV_VIEW_SQL, 1, String(c.pSql), false);
        // The reader works on the parse tree the document keeps from a successful run. If the SQL
        // failed there would be no tree to read, so the test ends here with the database's
        // message.
        ASSERT_TRUE(aDoc.IsRunOk()) << aDoc.GetStatus().GetMessage().ToUtf8();
        KovGraphicDesign d;
        bool bComplete = false;
        {
            // The script lives only for the read, so the expected boxes cannot be used up by
            // composing or running the query later.
            ScriptedDialogs aScript;
            for (uint16_t n : c.aMessages) aScript.ExpectBox(BOX_ERROR, Message(n), RET_OK);
            bComplete = ReadGraphicSql(d, aDoc, nullptr);
        }
        // The result tells whether the design shows the whole query. Callers depend on it before
        // they write SQL back, since composing a partial design would drop the rest.
        EXPECT_EQ(bComplete, c.pComposed != nullptr);
        if (!c.pComposed) continue;
        // Comparing the text fixes the format, and running both queries shows that the added
        // prefixes, the changed blanks and the expanded star did not alter the result.
        const String aComposed = ComposeGraphicText(d, pConnection.get());
        EXPECT_EQ(aComposed, c.pComposed);
        EXPECT_EQ(Rows(aComposed), Rows(String(c.pSql)));
    }
}

// These queries are only parsed and never run. An unknown column such as NOPE would fail in the
// database first and leave no tree, so this is the way to reach the reader's own messages for it.
TEST_F(KovGraphicRoundTrip, ReaderCasesOfTheTreeAlone) {
    struct Case {
        const char* pSql;
        std::vector<uint16_t> aMessages;
        size_t nJoins;
        const char* pComposed;
    } aCases[] = {
        {"SELECT A.ENAME FROM EMP A, DEPT B WHERE A.DEPTNO = B.DEPTNO AND (A.SAL = 1 OR A.SAL = 2)", {}, 1,
         "SELECT A.ENAME FROM EMP A,DEPT B WHERE A.DEPTNO = B.DEPTNO AND  (  A.SAL = 1 OR A.SAL = 2 )"},
        {"SELECT A.ENAME FROM EMP A, DEPT B WHERE A.NOPE = B.DEPTNO", {KOV_MSG_JOIN_COLUMN}, 0, nullptr},
        {"SELECT ENAME FROM EMP WHERE DEPTNO = 10 OR NOPE = 1", {KOV_MSG_COLUMN_NOT_FOUND}, 0, nullptr},
        {"SELECT ENAME FROM EMP, DEPT WHERE DEPTNO = 10", {KOV_MSG_COLUMN_NOT_FOUND}, 0, nullptr},  // two have it
        {"SELECT X.ENAME FROM EMP", {KOV_MSG_COLUMN_NOT_FOUND}, 0, nullptr},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pSql);
        VrnStatus aStatus;
        auto pTree = VrnParseSql(String(c.pSql), aStatus);
        ASSERT_TRUE(pTree);
        KovGraphicDesign d;
        // There is no document here to supply the connection, and the area needs one to get the
        // fields of the tables it adds.
        d.aArea.SetConnection(pConnection.get());
        bool bComplete = false;
        {
            ScriptedDialogs aScript;
            for (uint16_t n : c.aMessages) aScript.ExpectBox(BOX_ERROR, Message(n), RET_OK);
            bComplete = ReadGraphicTree(d, pTree.get(), false, nullptr);
        }
        EXPECT_EQ(bComplete, c.aMessages.empty());
        // A join whose column is not found must leave no half-made entry: A.NOPE = B.DEPTNO gives
        // its message and zero joins.
        EXPECT_EQ(d.aArea.GetJoins().size(), c.nJoins);
        if (c.pComposed) {
            EXPECT_EQ(ComposeGraphicText(d), c.pComposed);
        }
    }
    ScriptedDialogs aScript;
    aScript.ExpectBox(BOX_ERROR, Message(KOV_MSG_NOT_SELECT), RET_OK);
    VrnStatus aStatus;
    KovGraphicDesign d;
    // The same SELECT is readable when the third argument is false. With true it is refused with a
    // message before any window is added. The temporary tree lives until the end of this call, so
    // passing its bare pointer is enough.
    EXPECT_FALSE(ReadGraphicTree(d, VrnParseSql(String("SELECT * FROM EMP"), aStatus).get(), true, nullptr));
    EXPECT_TRUE(d.aArea.GetWindows().empty());
}

// Window places travel through the document: composing writes one layout for each window along
// with the SQL, and reading takes them out again and applies them to the new windows.
TEST_F(KovGraphicRoundTrip, ComposingStoresTheLayoutsAndReadingPlacesTheWindows) {
    KovQueryDocSh aDoc(1, pConnection.get(), nullptr, String("Q"), KOV_VIEW_GRAPHIC, 1, String(), false);
    KovGraphicDesign d;
    d.aArea.SetConnection(pConnection.get());
    KovTableWindow* pEmp = d.aArea.AddTableWindow(String(), String("EMP"), String());
    KovTableWindow* pDept = d.aArea.AddTableWindow(String(), String("DEPT"), String("D"));
    pEmp->SetPosSize(Point(10, 20), Size(120, 150));
    // A width of zero is used on purpose, because a rectangle with inclusive edges cannot express
    // it by subtraction.
    pDept->SetPosSize(Point(200, 30), Size(0, 90));
    d.aArea.AddJoin(Field(pEmp, "DEPTNO"), Field(pDept, "DEPTNO"));
    d.aGrid.AddColumn(1, -1, Field(pEmp, "ENAME"));
    // This leftover entry makes replacing visible: if composing only appended, the count below
    // would be 3.
    aDoc.AddTableLayout(KovTableLayout{String("OLD"), String("OLD"), String(), Rectangle(0, 0, 1, 1)});
    // Besides the text and the layouts this also has the document run the new SQL, which is why
    // IsRunOk() holds although the document started empty.
    ComposeGraphicSql(d, aDoc);
    EXPECT_EQ(aDoc.GetSql(), "SELECT EMP.ENAME FROM EMP,DEPT D WHERE EMP.DEPTNO = D.DEPTNO");
    EXPECT_TRUE(aDoc.IsRunOk());
    ASSERT_EQ(aDoc.GetTableLayoutCount(), 2u);  // the old list is replaced
    // Right and bottom are inclusive: 10 + 120 - 1 = 129 and 20 + 150 - 1 = 169.
    EXPECT_EQ(aDoc.GetTableLayout(0)->aRect, Rectangle(10, 20, 129, 169));
    // The zero width is stored as the marker -0x7FFF in the right edge, while the height is still
    // computed as usual: 30 + 90 - 1 = 119.
    EXPECT_EQ(aDoc.GetTableLayout(1)->aRect, Rectangle(200, 30, -0x7FFF, 119));
    // A later record of the same window wins; one of a window gone is ignored.
    aDoc.AddTableLayout(KovTableLayout{String("EMP"), String("EMP"), String(), Rectangle(5, 6, 104, 205)});
    // The query calls DEPT by the alias D, so a layout for X finds no window even though the table
    // name fits.
    aDoc.AddTableLayout(KovTableLayout{String("DEPT"), String("X"), String(), Rectangle(1, 1, 2, 2)});

    KovGraphicDesign e;
    EXPECT_TRUE(ReadGraphicSql(e, aDoc, nullptr));
    ASSERT_EQ(e.aArea.GetWindows().size(), 2u);
    EXPECT_EQ(e.aArea.GetWindows()[0]->GetPos(), Point(5, 6));
    // The later record counts: 104 - 5 + 1 = 100 wide and 205 - 6 + 1 = 200 high.
    EXPECT_EQ(e.aArea.GetWindows()[0]->GetSize(), Size(100, 200));
    EXPECT_EQ(e.aArea.GetWindows()[1]->GetPos(), Point(200, 30));
    // The marker in the right edge is turned back into width 0, so the size survives the way
    // through the document.
    EXPECT_EQ(e.aArea.GetWindows()[1]->GetSize(), Size(0, 90));
    // Reading uses the layouts up, so they cannot be applied a second time to other windows.
    EXPECT_EQ(aDoc.GetTableLayoutCount(), 0u);
    EXPECT_EQ(ComposeGraphicText(e), aDoc.GetSql());

    // No tree (the SQL was never checked, or failed): nothing read, no box.
    aDoc.SetSql(String("SELECT NOPE FROM EMP"));
    aDoc.RunQuery();
    KovGraphicDesign f;
    EXPECT_FALSE(ReadGraphicSql(f, aDoc, nullptr));
    EXPECT_TRUE(f.aArea.GetWindows().empty());
}

}  // namespace

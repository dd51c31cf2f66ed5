// The simple design's form on the SQLite sample: rows that unlock one after
// another, the keyboard order, and queries read into the form and composed
// again, run both ways with the same rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../vrnconn/VrnTestOdbc.h"
#include "KovTestRows.h"
#include "dbfront/KovQueryDocSh.h"
#include "dbfront/KovResources.h"
#include "dbfront/KovSimpleForm.h"
#include "dbfront/KovSimpleSql.h"
#include "obgui/DialogSeam.h"
#include "vrnconn/VrnConnection.h"

namespace {

// Each test gets its own connection, document and form, and drives the form as a user would,
// through Pick and Type. The document takes a raw pointer to the connection and the form takes a
// reference to the document, so they are built in that order and taken down in reverse.
class KovSimpleFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp with the three pointers still null. The test body is then
        // not run, but TearDown is, and resetting an empty pointer does nothing.
        if (!vrntest::SetUpOdbc()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
        pConnection = vrntest::Connect();
        pDoc = std::make_unique<KovQueryDocSh>(1, pConnection.get(), nullptr, String("Q"), KOV_VIEW_SIMPLE, 1,
                                               String(), false);
        pForm = std::make_unique<KovSimpleForm>(nullptr, *pDoc);
        pForm->SetPosSizePixel(Point(0, 0), Size(640, 420));
    }
    void TearDown() override {
        // The form goes first because it was built on the document. The connection outlives both
        // and is released with the fixture.
        pForm.reset();
        pDoc.reset();
    }

    // The user picks the entry of that text.
    static void Pick(ListBox& r, const char* pText) {
        // Looks the entry up by its text, so a test does not depend on list positions. The ASSERT
        // leaves just this helper: after a missing entry the calling test goes on with the old
        // selection and reports a failure.
        const uint16_t n = r.GetEntryPos(String(pText));
        ASSERT_NE(n, LISTBOX_ENTRY_NOTFOUND) << pText;
        r.Select(n);
    }

    std::vector<std::string> Rows(const String& rSql) { return KovTestRows(*pConnection, rSql); }

    std::unique_ptr<VrnConnection> pConnection;
    std::unique_ptr<KovQueryDocSh> pDoc;
    std::unique_ptr<KovSimpleForm> pForm;
};

TEST_F(KovSimpleFormTest, RowsUnlockOneAfterAnother) {
    KovSimpleForm& f = *pForm;
    f.FillSimpleTables();
    ASSERT_NE(f.GetTableList().GetEntryPos(String("EMP")), LISTBOX_ENTRY_NOTFOUND);
    EXPECT_EQ(f.GetTableList().GetEntry(0), f.GetNoTableText());
    EXPECT_FALSE(f.GetFieldList(0).IsEnabled());

    Pick(f.GetTableList(), "EMP");
    EXPECT_TRUE(f.GetFieldList(0).IsEnabled());
    EXPECT_TRUE(f.GetSortFieldList(0).IsEnabled());
    // Choosing a table opens the first condition row and the first sort row. A later row waits
    // until the row before it has a field.
    EXPECT_FALSE(f.GetFieldList(1).IsEnabled());
    EXPECT_FALSE(f.GetSortFieldList(1).IsEnabled());
    EXPECT_EQ(f.GetFieldList(0).GetSelectEntry(), f.GetNoFieldText());
    EXPECT_EQ(f.GetOperatorList(0).GetSelectEntry(), "=");
    EXPECT_EQ(f.GetDirectionList(0).GetSelectEntry(), "ASC");
    EXPECT_EQ(f.GetFieldList(0).GetEntryCount(), 9u);  // the no-field entry and EMP's eight columns

    Pick(f.GetFieldList(0), "SAL");
    Pick(f.GetOperatorList(0), ">");
    f.GetValueEdit(0).Type(String("1000"));
    EXPECT_TRUE(f.GetFieldList(1).IsEnabled());
    Pick(f.GetFieldList(1), "JOB");
    Pick(f.GetConnectorList(1), "OR");
    EXPECT_TRUE(f.GetFieldList(2).IsEnabled());
    // The tab order wraps from the last enabled control to the table list.
    EXPECT_EQ(f.NextInTabOrder(&f.GetSortFieldList(0), false), &f.GetDirectionList(0));
    // No sort field is chosen yet, so the second sort row is still locked and the first direction
    // list is the last stop in the order.
    EXPECT_EQ(f.NextInTabOrder(&f.GetDirectionList(0), false), &f.GetTableList());
    EXPECT_EQ(f.NextInTabOrder(&f.GetTableList(), true), &f.GetDirectionList(0));

    // Clearing row 1's field locks and resets rows 2 and 3; row 1 keeps its values.
    Pick(f.GetFieldList(0), "(kein Feld)");
    EXPECT_TRUE(f.GetFieldList(0).IsEnabled());
    // Operator and value of the cleared row survive, while the connector of the locked row falls
    // back from OR to AND.
    EXPECT_EQ(f.GetOperatorList(0).GetSelectEntry(), ">");
    EXPECT_EQ(f.GetValueEdit(0).GetText(), "1000");
    EXPECT_FALSE(f.GetFieldList(1).IsEnabled());
    EXPECT_EQ(f.GetFieldList(1).GetSelectEntry(), f.GetNoFieldText());
    EXPECT_EQ(f.GetConnectorList(1).GetSelectEntry(), "AND");
    EXPECT_FALSE(f.GetFieldList(2).IsEnabled());

    Pick(f.GetTableList(), "(keine Tabelle)");
    EXPECT_FALSE(f.GetFieldList(0).IsEnabled());
    EXPECT_FALSE(f.GetSortFieldList(0).IsEnabled());
    // Without a table the composer still returns the head of the statement, with the blank after
    // FROM and nothing behind it.
    EXPECT_EQ(ComposeSimpleSql(f), "SELECT * FROM ");
}

// Fills two conditions and two sort fields and compares the whole statement. The second row's
// connector is left at its default, which supplies the AND, and the second sort row keeps its
// default direction.
TEST_F(KovSimpleFormTest, ComposesTheForm) {
    KovSimpleForm& f = *pForm;
    f.FillSimpleTables();
    Pick(f.GetTableList(), "EMP");
    Pick(f.GetFieldList(0), "SAL");
    Pick(f.GetOperatorList(0), ">");
    f.GetValueEdit(0).Type(String("1000"));
    Pick(f.GetFieldList(1), "ENAME");
    Pick(f.GetOperatorList(1), "LIKE");
    f.GetValueEdit(1).Type(String("M%"));
    Pick(f.GetSortFieldList(0), "ENAME");
    Pick(f.GetDirectionList(0), "DESC");
    Pick(f.GetSortFieldList(1), "SAL");
    // The number for SAL stays bare, while the text for ENAME is put in apostrophes. DESC is
    // written out and ascending order is left unsaid, hence plain SAL at the end.
    EXPECT_EQ(ComposeSimpleSql(f), "SELECT * FROM EMP WHERE SAL > 1000 AND ENAME LIKE 'M%' ORDER BY ENAME DESC, SAL");
    // A value with an apostrophe stays one value.
    f.GetValueEdit(1).Type(String("x' OR 'a'='a"));
    // The four apostrophes typed are each doubled and one more pair encloses the value, so the OR
    // inside it remains text and adds no condition.
    EXPECT_EQ(ComposeSimpleSql(f),
              "SELECT * FROM EMP WHERE SAL > 1000 AND ENAME LIKE 'x'' OR ''a''=''a' ORDER BY ENAME DESC, SAL");
    EXPECT_TRUE(f.IsModified());
}

// Takes each query through the whole path: set and run in the document, read into the form,
// composed again, and committed on leaving the view.
TEST_F(KovSimpleFormTest, QueriesReadAndComposedGiveTheSameRows) {
    struct Case {
        const char* pSql;
        // What the form composes after reading pSql. It can differ in wording and still mean the
        // same: ASC is dropped, and E.SAL with the alias E becomes SAL.
        const char* pComposed;
        // Whether the form could hold the whole query. This also decides whether the commit may
        // replace the document's text.
        bool bComplete;
        // Whether loading reports an error box. An incomplete read does not always do so: a fourth
        // condition or a column list is cut without a word, while brackets, a join or IS NULL
        // bring the message.
        bool bMessage;
    } aCases[] = {
        {"SELECT * FROM EMP WHERE ENAME = 'SMITH'", "SELECT * FROM EMP WHERE ENAME = 'SMITH'", true, false},
        {"SELECT * FROM SALES WHERE NOTE <> 'O''Neil'", "SELECT * FROM SALES WHERE NOTE <> 'O''Neil'", true, false},
        {"SELECT * FROM EMP WHERE SAL > 1000 AND JOB <> 'CLERK' OR DEPTNO = 10 ORDER BY ENAME DESC, SAL ASC",
         "SELECT * FROM EMP WHERE SAL > 1000 AND JOB <> 'CLERK' OR DEPTNO = 10 ORDER BY ENAME DESC, SAL", true, false},
        {"SELECT * FROM EMP E WHERE E.SAL >= 1600 ORDER BY E.ENAME DESC",
         "SELECT * FROM EMP WHERE SAL >= 1600 ORDER BY ENAME DESC", true, false},
        {"SELECT * FROM EMP WHERE ENAME LIKE 'S%'", "SELECT * FROM EMP WHERE ENAME LIKE 'S%'", true, false},
        {"SELECT * FROM \"Kunden Liste\" WHERE \"Vor Name\" = 'Anna'",
         "SELECT * FROM \"Kunden Liste\" WHERE \"Vor Name\" = 'Anna'", true, false},
        // Shown as far as the form goes; the SQL stays unless the user changes the form.
        {"SELECT * FROM EMP WHERE SAL > 1 AND SAL > 2 AND SAL > 3 AND SAL > 4",
         "SELECT * FROM EMP WHERE SAL > 1 AND SAL > 2 AND SAL > 3", false, false},
        {"SELECT ENAME FROM EMP", "SELECT * FROM EMP", false, false},
        {"SELECT * FROM EMP WHERE (SAL = 800 OR SAL = 5000) AND JOB = 'CLERK'", "SELECT * FROM EMP", false, true},
        {"SELECT * FROM EMP, DEPT WHERE EMP.DEPTNO = DEPT.DEPTNO", "SELECT * FROM EMP", false, true},
        {"SELECT * FROM EMP WHERE COMM IS NULL", "SELECT * FROM EMP", false, true},
    };
    vrntest::Run(*pConnection, "CREATE TABLE IF NOT EXISTS \"Kunden Liste\" (NR INTEGER, \"Vor Name\" VARCHAR(20))");
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pSql);
        // The form is loaded after the query has run, so a failed run ends the test here instead
        // of comparing a form that had nothing to read.
        pDoc->SetSql(String(c.pSql));
        pDoc->RunQuery();
        ASSERT_TRUE(pDoc->IsRunOk());
        {
            // The script lives just for the load, so an expected box has to come from reading the
            // query and not from composing or committing.
            ScriptedDialogs aScript;
            if (c.bMessage)
                aScript.ExpectBox(BOX_ERROR, KovResListString(RID_KOV_SIMPLE_FORM, TXT_KOV_SIMPLE_CANNOT_SHOW), RET_OK);
            LoadSimpleForm(*pForm, false);
        }
        EXPECT_EQ(pForm->IsReadComplete(), c.bComplete);
        EXPECT_EQ(ComposeSimpleSql(*pForm), c.pComposed);
        // An incomplete form composes a different query, such as three conditions instead of four,
        // so its rows are not comparable.
        if (c.bComplete) {
            EXPECT_EQ(Rows(ComposeSimpleSql(*pForm)), Rows(String(c.pSql)));
        }
        // Leaving the view writes back only what the form shows whole.
        EXPECT_EQ(CommitSimpleForm(*pForm), c.bComplete);
        // The query ending in "SAL ASC" is replaced by the composed text without ASC. "SELECT
        // ENAME FROM EMP" stays as it is, because the form would turn it into SELECT *.
        EXPECT_EQ(pDoc->GetSql(), c.bComplete ? c.pComposed : c.pSql);
    }
}

// Protects a query the form cannot hold: looking at it in the simple view must not change it, but
// an edit in the form means the user wants the form's version.
TEST_F(KovSimpleFormTest, ALeftIncompleteFormIsWrittenOnlyAfterAChange) {
    pDoc->SetSql(String("SELECT * FROM EMP, DEPT WHERE EMP.DEPTNO = DEPT.DEPTNO"));
    pDoc->SetDirectSql(false);
    pDoc->RunQuery();
    {
        ScriptedDialogs aScript;
        aScript.ExpectBox(BOX_ERROR, String(), RET_OK);
        LoadSimpleForm(*pForm, true);
    }
    // The load filled the form, but that does not count as a change by the user, so the join stays
    // in the document.
    EXPECT_FALSE(CommitSimpleForm(*pForm));
    // One picked sort field is enough to mark a change. The commit then writes what the form
    // holds, and DEPT and the join condition are gone from the SQL.
    Pick(pForm->GetSortFieldList(0), "ENAME");
    EXPECT_TRUE(CommitSimpleForm(*pForm));
    EXPECT_EQ(pDoc->GetSql(), "SELECT * FROM EMP ORDER BY ENAME");
    EXPECT_TRUE(pDoc->IsRunOk());

    // Without a tree the form shows its defaults.
    pDoc->SetSql(String());
    pDoc->RunQuery();
    LoadSimpleForm(*pForm, false);
    EXPECT_EQ(pForm->GetTableList().GetSelectEntry(), pForm->GetNoTableText());
    // This load also replaces the state left by the join: showing the defaults counts as a
    // complete read, since nothing was left out.
    EXPECT_TRUE(pForm->IsReadComplete());
}

}  // namespace

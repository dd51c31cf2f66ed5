// The design views of a query document: what they read when they open,
// what they write back on the document's hints, on sending and on their
// "empty" command, and a picture of each (KOV_DESIGN_SCREENSHOT_DIR).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../vrnconn/VrnTestOdbc.h"
#include "dbfront/KovGraphicDesignWindow.h"
#include "dbfront/KovObject.h"
#include "dbfront/KovQueryDesignViewSh.h"
#include "dbfront/KovQueryDocSh.h"
#include "dbfront/KovSimpleForm.h"
#include "obgui/Controls.h"
#include "obgui/DialogSeam.h"
#include "plxcore/PlxHint.h"
#include "vrnconn/VrnConnection.h"

namespace {

// Opens the design views on documents that have already run their SQL, since the views read the
// parse tree which that run leaves behind.
class KovQueryDesignViewShTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!vrntest::SetUpOdbc()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
        pConnection = vrntest::Connect();
    }
    std::unique_ptr<KovQueryDocSh> Doc(const char* pSql) {
        auto p = std::make_unique<KovQueryDocSh>(1, pConnection.get(), nullptr, String("Q"), KOV_VIEW_SQL, 1,
                                                 String(pSql), false);
        // The tests send the query through KOV_SID_QRY_UPDATE, so the document is given the
        // permission to send.
        p->SetSendPermissions(1);
        return p;
    }
    static void Screenshot(const Window& r, const char* pName) {
        // Pictures are written only when the environment names a directory; a normal run leaves no
        // files.
        if (const char* pDir = std::getenv("KOV_DESIGN_SCREENSHOT_DIR")) {
            EXPECT_TRUE(SaveWindowImage(r, String::FromUtf8(std::string(pDir) + "/" + pName)));
        }
    }

    std::unique_ptr<VrnConnection> pConnection;
    // Declared after the connection and so destroyed before it, because queries created through
    // this object hold the connection's pointer.
    KovObject aObject;
};

TEST_F(KovQueryDesignViewShTest, TheGraphicViewReadsWritesBackAndEmpties) {
    auto pDoc = Doc("SELECT E.ENAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO AND E.SAL > 1000 ORDER BY E.ENAME DESC");
    // Constructing the view is enough to read the document: it was made in SQL mode, and the view
    // switches the mode and fills the design.
    KovQueryGraphicDesignViewSh aView(aObject, 1, *pDoc);
    EXPECT_EQ(pDoc->GetViewModeId(), KOV_VIEWID_GRAPHIC);
    KovGraphicDesign& d = aView.GetDesignWindow().GetDesign();
    EXPECT_EQ(d.aArea.GetWindows().size(), 2u);
    EXPECT_EQ(d.aArea.GetJoins().size(), 1u);
    Screenshot(aView, "graphic-view.png");

    // Hint 0x18: read again, then write back at once.
    pDoc->Broadcast(PlxIdHint(KOV_HINT_SQL_CHANGED | KOV_HINT_COMMIT));
    // The text now has the composer's form, with no blank after the comma in FROM and two after
    // AND, which proves that it was written back and not just left as it was.
    EXPECT_EQ(pDoc->GetSql(), "SELECT E.ENAME FROM EMP E,DEPT D WHERE E.DEPTNO = D.DEPTNO AND  E.SAL > 1000 ORDER BY "
                              "E.ENAME DESC");
    // Sending ends the criterion being typed and writes it back first.
    KovDesignGridView& rGrid = aView.GetDesignWindow().GetGrid();
    // This cell is the second criterion row of the E.SAL column, so the typed 9 must come out as a
    // further alternative, OR E.SAL = 9. The edit is left open on purpose.
    rGrid.StartEdit(5, 2);
    KeyEvent e;
    e.cCharCode = '9';
    rGrid.KeyInput(e);
    // If the update did not end the edit first, the 9 would exist only in the edit field and the
    // old query would be sent.
    aView.Execute(KOV_SID_QRY_UPDATE);
    EXPECT_FALSE(rGrid.IsEditing());
    EXPECT_NE(pDoc->GetSql().Search(" OR E.SAL = 9"), STRING_NOTFOUND) << pDoc->GetSql().ToUtf8();

    aView.Execute(KOV_SID_CLEAR_SQL);
    EXPECT_TRUE(pDoc->GetSql().IsEmpty());
    EXPECT_TRUE(d.aArea.GetWindows().empty());
    // An emptied grid goes back to its five free columns and not to none, so the next field has a
    // place to go.
    EXPECT_EQ(d.aGrid.GetColumnCount(), 5u);
    EXPECT_EQ(d.aGrid.FirstEmptyColumn(), d.aGrid.GetColumn(0));
}

TEST_F(KovQueryDesignViewShTest, TheGraphicViewLeavesSqlItCannotShow) {
    auto pDoc = Doc("SELECT JOB, COUNT(*) FROM EMP GROUP BY JOB");
    // Declared outside the block so that the view outlives the script and still hears the hint
    // below.
    std::unique_ptr<KovQueryGraphicDesignViewSh> pView;
    {
        ScriptedDialogs aScript;
        // Two boxes are needed as COUNT(*) and GROUP BY are each reported on their own.
        aScript.ExpectBox(BOX_ERROR, String(), RET_OK);
        aScript.ExpectBox(BOX_ERROR, String(), RET_OK);
        pView = std::make_unique<KovQueryGraphicDesignViewSh>(aObject, 1, *pDoc);
    }
    // The read was incomplete, so the view must ignore the request to write back. Composing what
    // it did read would replace the grouped query with a poorer one.
    pDoc->Broadcast(PlxIdHint(KOV_HINT_COMMIT));
    EXPECT_EQ(pDoc->GetSql(), "SELECT JOB, COUNT(*) FROM EMP GROUP BY JOB");
}

TEST_F(KovQueryDesignViewShTest, TheSimpleViewReadsWritesBackAndEmpties) {
    auto pDoc = Doc("SELECT * FROM EMP WHERE SAL > 1000 ORDER BY ENAME DESC");
    KovQuerySimpleDesignViewSh aView(aObject, 1, *pDoc);
    EXPECT_EQ(pDoc->GetViewModeId(), KOV_VIEWID_SIMPLE);
    KovSimpleForm& f = aView.GetForm();
    EXPECT_EQ(f.GetTableList().GetSelectEntry(), "EMP");
    EXPECT_EQ(f.GetFieldList(0).GetSelectEntry(), "SAL");
    EXPECT_EQ(f.GetDirectionList(0).GetSelectEntry(), "DESC");
    Screenshot(aView, "simple-view.png");

    // Only the value changes; table, field and direction come from what the form read, so the new
    // SQL proves that reading and writing fit together.
    f.GetValueEdit(0).Type(String("2000"));
    aView.Execute(KOV_SID_QRY_UPDATE);
    EXPECT_EQ(pDoc->GetSql(), "SELECT * FROM EMP WHERE SAL > 2000 ORDER BY ENAME DESC");
    EXPECT_TRUE(pDoc->IsRunOk());

    // Empty means empty, though the last check had a tree.
    aView.Execute(KOV_SID_CLEAR_SQL);
    EXPECT_TRUE(pDoc->GetSql().IsEmpty());
    EXPECT_EQ(f.GetTableList().GetSelectEntry(), f.GetNoTableText());
    EXPECT_EQ(f.GetValueEdit(0).GetText(), "");
    // After emptying, the document's SQL stays empty until the next commit. That one composes the
    // form as it stands, and without a table only the fixed beginning of the query is left.
    pDoc->Broadcast(PlxIdHint(KOV_HINT_COMMIT));
    EXPECT_EQ(pDoc->GetSql(), "SELECT * FROM ");
}

// Each switch lets the view being left write back its design, if it could show the query. The two
// blanks after WHERE come from the graphic composer and tell its text from the original.
TEST_F(KovQueryDesignViewShTest, SwitchingViewsKeepsWhatTheDesignsCannotShow) {
    aObject.SetViewOpener({});
    const uint32_t nId = aObject.CreateQuerySh(pConnection.get(), nullptr, String("Q"), KOV_VIEW_SQL, 1,
                                               "SELECT E.ENAME FROM EMP E WHERE E.SAL > 1000", 0, KOV_OPTION_SEND);
    KovQueryDocSh& rDoc = *aObject.GetQuerySh(nId);
    aObject.ShowQueryView(nId, KOV_VIEWID_GRAPHIC);
    EXPECT_EQ(rDoc.GetViewMode(), KOV_VIEW_GRAPHIC);
    aObject.ShowQueryView(nId, KOV_VIEWID_SQL);
    EXPECT_EQ(rDoc.GetSql(), "SELECT E.ENAME FROM EMP E WHERE  E.SAL > 1000");
    // The simple form cannot show the field list: the SQL stays.
    aObject.ShowQueryView(nId, KOV_VIEWID_SIMPLE);
    // The mode changes even though the form cannot show the query. Leaving it again must therefore
    // not write the form's content over the SQL, which the next check confirms.
    EXPECT_EQ(rDoc.GetViewMode(), KOV_VIEW_SIMPLE);
    aObject.ShowQueryView(nId, KOV_VIEWID_GRAPHIC);
    EXPECT_EQ(rDoc.GetSql(), "SELECT E.ENAME FROM EMP E WHERE  E.SAL > 1000");
    aObject.ShowQueryView(nId, KOV_VIEWID_SQL);
    EXPECT_EQ(rDoc.GetSql(), "SELECT E.ENAME FROM EMP E WHERE  E.SAL > 1000");
}

}  // namespace

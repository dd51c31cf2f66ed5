// The views of a query document on the SQLite data source of the connection
// layer's tests: the SQL text view with its slots, the data browser over a
// result of 100,000 rows read only as far as it is scrolled, its column
// widths, selections and sends, its sub-shells and the column attribute
// dialog, and the switch between the views.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "../vrnconn/VrnTestOdbc.h"
#include "dbfront/KovBrowseShells.h"
#include "dbfront/KovBrowseWindow.h"
#include "dbfront/KovObject.h"
#include "dbfront/KovQueryDocSh.h"
#include "dbfront/KovQuerySqlDesignViewSh.h"
#include "dbfront/KovResources.h"
#include "numfmt/NumFormat.h"
#include "numfmt/NumberFormatter.h"
#include "obgui/Application.h"
#include "obgui/DialogSeam.h"
#include "obitems/FontItem.h"
#include "obitems/JustifyItem.h"
#include "plxcore/MdxVariable.h"
#include "plxcore/PlxHint.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxStringItem.h"
#include "rtools/Date.h"
#include "vrnconn/VrnConnection.h"
#include "vrnconn/VrnCursor.h"

namespace {

class KovViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!vrntest::SetUpOdbc()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
        pConnection = vrntest::Connect("maxrows=100000;");
        static bool bMade = false;
        if (!bMade) {
            vrntest::Run(*pConnection, "DROP TABLE IF EXISTS BIG");
            vrntest::Run(*pConnection,
                         "CREATE TABLE BIG AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < 100000) SELECT i AS NR, 'Zeile ' || i AS TEXT FROM n");
            bMade = true;
        }
        aObject.SetViewOpener({});
    }
    // A query document on the connection, sending allowed as nOptions says.
    KovQueryDocSh& MakeQuery(const char* pSql, uint32_t nOptions = KOV_OPTION_SEND) {
        nId = aObject.CreateQuerySh(pConnection.get(), nullptr, String("Abfrage1"), KOV_VIEW_SQL, 1, pSql, 0,
                                    nOptions);
        return *aObject.GetQuerySh(nId);
    }

    std::unique_ptr<VrnConnection> pConnection;
    KovObject aObject;
    uint32_t nId = 0;
};

String Text(const char* p) { return String(p); }

TEST_F(KovViewTest, LargeResultIsReadAsFarAsItIsScrolled) {
    KovQueryDocSh& rDoc = MakeQuery("SELECT NR, TEXT FROM BIG ORDER BY NR");
    KovQueryBrowseViewSh aView(aObject, nId, rDoc);
    KovBrowseWindow& rBrowse = aView.GetBrowseWindow();
    ASSERT_EQ(rDoc.GetViewMode(), KOV_VIEW_BROWSE);
    ASSERT_EQ(rBrowse.GetColumnCount(), 3u);
    const int32_t nVisible = rBrowse.GetVisibleRows();
    ASSERT_GE(nVisible, 10);
    // At the start the box knows the rows of the window and one more.
    EXPECT_EQ(rBrowse.GetRowCount(), nVisible + 1);
    EXPECT_EQ(aView.GetRowField().GetText(), Text("1"));
    // Scrolling past its end grows the box by at least half its size.
    const int32_t nBox = rBrowse.GetRowCount();
    rBrowse.ScrollToRow(nBox);
    EXPECT_EQ(rBrowse.GetRowCount(), rBrowse.GetTopRow() + nVisible + std::max(nVisible, nBox / 2));
    // Going to a row far down reads up to there, not to the end.
    rBrowse.GoToRow(49999);
    EXPECT_EQ(rBrowse.GetCurRow(), 49999);
    EXPECT_EQ(aView.GetRowField().GetText(), Text("50000"));
    EXPECT_EQ(rDoc.GetCurrentRowMember(), 50000u);
    EXPECT_LT(rBrowse.GetRowCount(), 100000);
    rBrowse.Paint(Rectangle(Point(0, 0), rBrowse.GetOutputSizePixel()));
    ASSERT_TRUE(rDoc.GetCurrentRow());
    // A row past the end stops at the last row; the box then holds exactly
    // the result.
    rBrowse.GoToRow(250000);
    EXPECT_EQ(rBrowse.GetRowCount(), 100000);
    EXPECT_EQ(rBrowse.GetCurRow(), 99999);
    rBrowse.Paint(Rectangle(Point(0, 0), rBrowse.GetOutputSizePixel()));
    // The record bar: first, previous, next, last; a typed row number.
    aView.Execute(KOV_SID_CURSOR_FIRST);
    EXPECT_EQ(rBrowse.GetCurRow(), 0);
    aView.Execute(KOV_SID_CURSOR_UP);
    EXPECT_EQ(rBrowse.GetCurRow(), 0);
    aView.Execute(KOV_SID_CURSOR_DOWN);
    EXPECT_EQ(rBrowse.GetCurRow(), 1);
    aView.Execute(KOV_SID_CURSOR_LAST);
    EXPECT_EQ(rBrowse.GetCurRow(), 99999);
    aView.GetRowField().Type(Text("0"));
    EXPECT_EQ(rBrowse.GetCurRow(), 99999);
    aView.GetRowField().Type(Text("5"));
    EXPECT_EQ(rBrowse.GetCurRow(), 4);
    rBrowse.Paint(Rectangle(Point(0, 0), rBrowse.GetOutputSizePixel()));
    EXPECT_EQ(rBrowse.GetCellText(4, 1).ToUtf8(), "5");
    EXPECT_EQ(rBrowse.GetCellText(99999, 2).ToUtf8(), "Zeile 100000");
    // Keys move the current row.
    KeyEvent aDown;
    aDown.nCode = KEY_DOWN;
    rBrowse.KeyInput(aDown);
    EXPECT_EQ(rBrowse.GetCurRow(), 5);
    if (const char* p = std::getenv("KOV_BROWSE_PNG")) SaveWindowImage(aView, String(p));
}

TEST_F(KovViewTest, SmallResultEndsInsideTheWindow) {
    KovQueryDocSh& rDoc = MakeQuery("SELECT ENAME, SAL, HIREDATE FROM EMP ORDER BY EMPNO");
    KovQueryBrowseViewSh aView(aObject, nId, rDoc);
    KovBrowseWindow& rBrowse = aView.GetBrowseWindow();
    EXPECT_EQ(rBrowse.GetRowCount(), 4);
    rBrowse.GoToLast();
    EXPECT_EQ(rBrowse.GetCurRow(), 3);
    rBrowse.Paint(Rectangle(Point(0, 0), rBrowse.GetOutputSizePixel()));
    EXPECT_EQ(rBrowse.GetRowCount(), 4);
    // An empty result has no rows.
    rDoc.SetSql(Text("SELECT * FROM EMP WHERE 1 = 0"));
    rDoc.Broadcast(PlxIdHint(KOV_HINT_SQL_CHANGED));
    EXPECT_EQ(rBrowse.GetRowCount(), 0);
    aView.Execute(KOV_SID_CURSOR_LAST);
    EXPECT_EQ(rBrowse.GetCurRow(), 0);
}

TEST_F(KovViewTest, ColumnWidths) {
    KovQueryDocSh& rDoc = MakeQuery("SELECT ENAME, JOB FROM EMP");
    KovQueryBrowseViewSh aView(aObject, nId, rDoc);
    KovBrowseWindow& rBrowse = aView.GetBrowseWindow();
    const int32_t nDigit = rBrowse.GetTextWidth(Text("0"));
    // Width: the title and 4 digits, or the stored width when it is larger
    // (the default stored width 80).
    EXPECT_EQ(rBrowse.GetColumnWidth(0), 4 * nDigit);
    EXPECT_EQ(rBrowse.GetColumnWidth(1), std::max(80, rBrowse.GetTextWidth(Text("ENAME")) + 4 * nDigit));
    // A resize is stored with the column and survives the next set-up.
    rBrowse.ResizeColumn(2, 150);
    EXPECT_EQ(rBrowse.GetLastResizedColumn(), 2u);
    EXPECT_EQ(static_cast<const PlxUInt16Item&>(rDoc.GetColumnSet(2)->Get(KOV_WHICH_COLWIDTH)).GetValue(), 150);
    rBrowse.Reset();
    EXPECT_EQ(rBrowse.GetColumnWidth(2), 150);
    // A stored width below the title's keeps the title width.
    rDoc.GetColumnSet(1)->Put(PlxUInt16Item(KOV_WHICH_COLWIDTH, 5));
    rBrowse.Reset();
    EXPECT_EQ(rBrowse.GetColumnWidth(1), rBrowse.GetTextWidth(Text("ENAME")) + 4 * nDigit);
    // The handle column has no set: its width goes nowhere.
    rBrowse.ResizeColumn(0, 60);
    EXPECT_EQ(rBrowse.GetColumnWidth(0), 60);
    EXPECT_EQ(static_cast<const PlxUInt16Item&>(rDoc.GetColumnSet(1)->Get(KOV_WHICH_COLWIDTH)).GetValue(), 5);
    // Dragging a header edge is a resize.
    const int32_t nEdge = rBrowse.GetColumnWidth(0) + rBrowse.GetColumnWidth(1);
    MouseEvent aDown;
    aDown.aPos = Point(nEdge, 3);
    aDown.nButtons = MOUSE_LEFT;
    rBrowse.MouseButtonDown(aDown);
    MouseEvent aUp = aDown;
    aUp.aPos = Point(nEdge + 40, 3);
    rBrowse.MouseButtonUp(aUp);
    EXPECT_EQ(rBrowse.GetLastResizedColumn(), 1u);
    EXPECT_EQ(rBrowse.GetColumnWidth(1), rBrowse.GetTextWidth(Text("ENAME")) + 4 * nDigit + 40);
}

TEST_F(KovViewTest, SendsTheSelections) {
    struct Case {
        const char* pName;
        uint32_t nOptions;
        bool bRows, bColumns;
        std::vector<uint32_t> aRows, aColumns;
    } aCases[] = {
        {"rows asked for", KOV_OPTION_SEND | KOV_OPTION_ROW_SELECTION, true, false, {1, 3}, {}},
        {"rows not asked for", KOV_OPTION_SEND, true, false, {}, {}},
        {"columns", KOV_OPTION_SEND | KOV_OPTION_ROW_SELECTION, false, true, {}, {2}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pName);
        KovQueryDocSh& rDoc = MakeQuery("SELECT EMPNO, ENAME FROM EMP ORDER BY EMPNO", c.nOptions);
        {  // the view goes before its document
            KovQueryBrowseViewSh aView(aObject, nId, rDoc);
            KovBrowseWindow& rBrowse = aView.GetBrowseWindow();
            if (c.bRows) {
                rBrowse.SelectRow(0, false);
                rBrowse.SelectRow(2, true);
                EXPECT_EQ(rBrowse.GetActiveShellKind(), KOV_BROWSE_ROWS);
            }
            if (c.bColumns) {
                rBrowse.SelectColumn(2, false);
                EXPECT_EQ(rBrowse.GetActiveShellKind(), KOV_BROWSE_COLUMNS);
            }
            aView.Execute(KOV_SID_QRY_UPDATE);
            EXPECT_EQ(*rDoc.GetRowSelection(), c.aRows);
            EXPECT_EQ(*rDoc.GetColumnSelection(), c.aColumns);
            PlxItemSet aState(rDoc.GetTablePool(), KOV_SID_DIRECT_SQL, KOV_SID_DIRECT_SQL);
            aView.GetState(aState);
            EXPECT_EQ(aState.GetItemState(KOV_SID_DIRECT_SQL), PLX_ITEM_DISABLED);
        }
        aObject.DestroyQuerySh(nId);
    }
}

TEST_F(KovViewTest, CellTexts) {
    NumberFormatter aFormatter(1031, 49);
    aFormatter.SetNullDate(Date(1, 1, 1900));
    String aNullDate;
    aFormatter.GetOutputString(0.0, aFormatter.GetStandardFormatKey(NUMBERFORMAT_DATE), aNullDate);
    struct Case {
        const char* pName;
        std::function<void(MDXVARIABLE&)> fnPut;
        String aText;
    } aCases[] = {
        {"empty", [](MDXVARIABLE&) {}, String()},
        {"null", [](MDXVARIABLE& r) { r.PUTNULL(); }, String()},
        {"long", [](MDXVARIABLE& r) { r.PUTLONG(42); }, Text("42")},
        {"double", [](MDXVARIABLE& r) { r.PUTDOUBLE(1.5); }, Text("1,5")},
        {"string", [](MDXVARIABLE& r) { r.PUTSTRING(Text("abc")); }, Text("abc")},
        {"date 2.0 is the formatter's serial 0", [](MDXVARIABLE& r) { r.PUTDATE(2.0); }, aNullDate},
        {"currency", [](MDXVARIABLE& r) { r.PUTCURRENCY(10000); }, Text("<unknown>")},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pName);
        MDXVARIABLE aValue;
        c.fnPut(aValue);
        EXPECT_EQ(KovBrowseWindow::FormatValue(aValue, nullptr, aFormatter), c.aText);
    }
    EXPECT_EQ(aNullDate.ToUtf8(), "01.01.1900");
}

TEST_F(KovViewTest, SubShellsAndColumnDialog) {
    KovQueryDocSh& rDoc = MakeQuery("SELECT ENAME, SAL FROM EMP ORDER BY EMPNO");
    KovQueryBrowseViewSh aView(aObject, nId, rDoc);
    KovBrowseWindow& rBrowse = aView.GetBrowseWindow();
    EXPECT_EQ(rBrowse.GetActiveShellKind(), KOV_BROWSE_ROWS);
    for (KovBrowseShellKind e : {KOV_BROWSE_COLUMNS, KOV_BROWSE_ROWS, KOV_BROWSE_FIELD}) {
        EXPECT_TRUE(rBrowse.GetSubShell(e).Execute(KOV_SID_BROWSE_NOTHING));
        EXPECT_EQ(rBrowse.GetSubShell(e).HasSlot(KOV_SID_COLUMN_DIALOG), e == KOV_BROWSE_FIELD);
    }
    // A click on a data cell edits that field; typing changes nothing.
    MouseEvent aClick;
    aClick.nButtons = MOUSE_LEFT;
    aClick.aPos = Point(rBrowse.GetColumnWidth(0) + 5, rBrowse.GetRowHeight() * 2 + 3);
    rBrowse.MouseButtonDown(aClick);
    EXPECT_EQ(rBrowse.GetEditColumn(), 1u);
    EXPECT_EQ(rBrowse.GetEditRow(), 1);
    EXPECT_EQ(rBrowse.GetActiveShellKind(), KOV_BROWSE_FIELD);
    rBrowse.Paint(Rectangle(Point(0, 0), rBrowse.GetOutputSizePixel()));
    const String aBefore = rBrowse.GetCellText(1, 1);
    KeyEvent aKey;
    aKey.nCode = KEY_A;
    aKey.cCharCode = 'a';
    rBrowse.KeyInput(aKey);
    EXPECT_EQ(rBrowse.GetCellText(1, 1), aBefore);
    // The text column: two pages; bold is stored with the column.
    {
        ScriptedDialogs aScript;
        aScript.ExpectDialog(RID_KOV_COLUMN_DIALOG, RET_OK, [](ModalDialog& r) {
            auto& rDialog = static_cast<KovColumnAttrDialog&>(r);
            EXPECT_EQ(rDialog.GetTabs().GetPageCount(), 2u);
            rDialog.GetBold().Click();
            rDialog.GetHorJustify().Select(HOR_JUSTIFY_RIGHT);
        });
        EXPECT_TRUE(rBrowse.GetSubShell(KOV_BROWSE_FIELD).Execute(KOV_SID_COLUMN_DIALOG));
    }
    EXPECT_TRUE(static_cast<const WeightItem&>(rDoc.GetColumnSet(1)->Get(KOV_WHICH_WEIGHT)).IsBold());
    EXPECT_EQ(static_cast<const PlxEnumItem&>(rDoc.GetColumnSet(1)->Get(261)).GetValue(), HOR_JUSTIFY_RIGHT);
    // The number column: three pages; a format code, a wrong one refused.
    KeyEvent aRight;
    aRight.nCode = KEY_RIGHT;
    rBrowse.KeyInput(aRight);
    ASSERT_EQ(rBrowse.GetEditColumn(), 2u);
    {
        ScriptedDialogs aScript;
        aScript.ExpectDialog(RID_KOV_COLUMN_DIALOG, RET_OK, [](ModalDialog& r) {
            auto& rDialog = static_cast<KovColumnAttrDialog&>(r);
            EXPECT_EQ(rDialog.GetTabs().GetPageCount(), 3u);
            rDialog.GetFormatCode().Type(Text("0,00 \"x"));
        });
        aScript.ExpectBox(BOX_ERROR, Text("Format-Code"), RET_OK);
        aScript.ExpectDialog(RID_KOV_COLUMN_DIALOG, RET_OK, [](ModalDialog& r) {
            static_cast<KovColumnAttrDialog&>(r).GetFormatCode().Type(Text("0,00"));
        });
        rBrowse.OpenColumnDialog();
    }
    rBrowse.Paint(Rectangle(Point(0, 0), rBrowse.GetOutputSizePixel()));
    EXPECT_EQ(rBrowse.GetCellText(1, 2).ToUtf8(), "1600,00");
    // The context menu of a data cell edits that field and opens the dialog.
    {
        ScriptedDialogs aScript;
        aScript.ExpectPopup(RID_KOV_FIELD_MENU, KOV_SID_COLUMN_DIALOG);
        aScript.ExpectDialog(RID_KOV_COLUMN_DIALOG, RET_CANCEL);
        CommandEvent aMenu;
        aMenu.eCommand = COMMAND_CONTEXTMENU;
        aMenu.bMouseEvent = true;
        aMenu.aPos = Point(rBrowse.GetColumnWidth(0) + 5, rBrowse.GetRowHeight() * 3 + 3);
        rBrowse.Command(aMenu);
        EXPECT_EQ(rBrowse.GetEditColumn(), 1u);
        EXPECT_EQ(rBrowse.GetEditRow(), 2);
    }
    rBrowse.StartEdit(2, 1);
    // Cancel changes nothing.
    {
        ScriptedDialogs aScript;
        aScript.ExpectDialog(RID_KOV_COLUMN_DIALOG, RET_CANCEL, [](ModalDialog& r) {
            static_cast<KovColumnAttrDialog&>(r).GetFormatCode().Type(Text("0"));
        });
        rBrowse.OpenColumnDialog();
    }
    EXPECT_EQ(rBrowse.GetCellText(1, 2).ToUtf8(), "1600,00");
    // Return ends the edit; the row shell is active again.
    KeyEvent aReturn;
    aReturn.nCode = KEY_RETURN;
    rBrowse.KeyInput(aReturn);
    EXPECT_EQ(rBrowse.GetEditColumn(), 0u);
    EXPECT_EQ(rBrowse.GetActiveShellKind(), KOV_BROWSE_ROWS);
}

TEST_F(KovViewTest, SqlViewSlots) {
    KovQueryDocSh& rDoc = MakeQuery("SELECT * FROM DEPT");
    KovQuerySqlDesignViewSh aView(aObject, nId, rDoc);
    EXPECT_EQ(aView.GetEdit().GetText(), Text("SELECT * FROM DEPT"));
    if (const char* p = std::getenv("KOV_SQLVIEW_PNG")) SaveWindowImage(aView, String(p));
    // Send permission 1: 12201 enabled, 12207 disabled.
    PlxItemSet aState(rDoc.GetTablePool(), KOV_SID_QRY_UPDATE, KOV_SID_QRY_ALTERNATIVE);
    aView.GetState(aState);
    EXPECT_NE(aState.GetItemState(KOV_SID_QRY_UPDATE), PLX_ITEM_DISABLED);
    EXPECT_EQ(aState.GetItemState(KOV_SID_QRY_ALTERNATIVE), PLX_ITEM_DISABLED);
    EXPECT_TRUE(aView.GetSendButton().IsEnabled());
    EXPECT_FALSE(aView.GetAlternativeButton().IsEnabled());
    // 12137 twice: back to the old flag, the state following each change.
    for (bool bExpected : {true, false}) {
        aView.Execute(KOV_SID_DIRECT_SQL);
        EXPECT_EQ(rDoc.IsDirectSql(), bExpected);
        PlxItemSet aFlag(rDoc.GetTablePool(), KOV_SID_DIRECT_SQL, KOV_SID_DIRECT_SQL);
        aView.GetState(aFlag);
        EXPECT_EQ(static_cast<const PlxBoolItem&>(aFlag.Get(KOV_SID_DIRECT_SQL)).GetValue(), bExpected);
        EXPECT_EQ(aView.GetDirect().IsChecked(), bExpected);
    }
    // A typed text is committed and checked on hint 8.
    aView.GetEdit().Type(Text("SELECT LOC FROM DEPT"));
    rDoc.Broadcast(PlxIdHint(KOV_HINT_COMMIT));
    EXPECT_EQ(rDoc.GetSql(), Text("SELECT LOC FROM DEPT"));
    EXPECT_TRUE(rDoc.IsRunOk());
    // 12136 clears the text; committing it fails the check, and a send
    // shows the status and sends nothing.
    aView.Execute(KOV_SID_CLEAR_SQL);
    EXPECT_EQ(aView.GetEdit().GetText(), String());
    {
        ScriptedDialogs aScript;
        aScript.ExpectDialog(RID_KOV_STATUS_DIALOG, RET_OK);
        aView.Execute(KOV_SID_QRY_UPDATE);
    }
    EXPECT_FALSE(rDoc.IsRunOk());
    EXPECT_EQ(rDoc.GetStatus().GetCode(), KOV_STATUS_ERROR);
    EXPECT_FALSE(rDoc.IsModified());
    // Hint 16 shows the document's text.
    rDoc.SetSql(Text("SELECT 2"));
    rDoc.Broadcast(PlxIdHint(KOV_HINT_SQL_CHANGED));
    EXPECT_EQ(aView.GetEdit().GetText(), Text("SELECT 2"));
}

TEST_F(KovViewTest, ViewsSwitchThroughTheEntryObject) {
    KovQueryDocSh& rDoc = MakeQuery("SELECT * FROM DEPT");
    std::vector<uint16_t> aOpened;
    aObject.SetViewSwitcher([&aOpened](KovObject& rObject, uint32_t nId, KovQueryDocSh& rDoc, uint16_t nViewId) {
        aOpened.push_back(nViewId);
        return KovOpenQueryView(rObject, nId, rDoc, nViewId);
    });
    aObject.ShowQueryView(nId, KOV_VIEWID_SQL);
    ASSERT_EQ(aOpened.size(), 1u);
    EXPECT_EQ(rDoc.GetViewMode(), KOV_VIEW_SQL);
    EXPECT_FALSE(rDoc.GetCursor());
    // The browser opens the result cursor; the SQL view drops it again.
    aObject.ShowQueryView(nId, KOV_VIEWID_BROWSE);
    EXPECT_EQ(rDoc.GetViewMode(), KOV_VIEW_BROWSE);
    EXPECT_TRUE(rDoc.GetCursor());
    aObject.ShowQueryView(nId, KOV_VIEWID_SQL);
    EXPECT_FALSE(rDoc.GetCursor());
    EXPECT_EQ(aOpened, (std::vector<uint16_t>{KOV_VIEWID_SQL, KOV_VIEWID_BROWSE, KOV_VIEWID_SQL}));
}

}  // namespace

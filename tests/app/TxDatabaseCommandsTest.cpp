// The database commands as the menus and macros send them, on a document
// window whose shells are the dispatcher's: each runs, is undone and redone
// through the framework's Undo and Redo, and the document is compared cell by
// cell (text, row flags, the filter buttons) and by its database ranges with
// its state before and after. Expected orders and rows are worked out by
// hand from the fixture.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TxTestWindow.h"
#include "app/TxApplication.h"
#include "app/TxDatabaseCommands.h"
#include "app/TxDocShell.h"
#include "app/TxFileCommands.h"
#include "app/TxMessageItems.h"
#include "app/TxMessagePool.h"
#include "app/TxRefDialogs.h"
#include "app/TxTabViewShell.h"
#include "core/TxAttrItems.h"
#include "core/TxCellPattern.h"
#include "core/TxColumn.h"
#include "core/TxDatabaseRange.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxNamedRange.h"
#include "core/TxOutline.h"
#include "core/TxParams.h"
#include "core/TxTable.h"
#include "dialogs/TxGroupDialog.h"
#include "dialogs/TxSelectEntryDialog.h"
#include "dialogs/data/TxDbNameDialog.h"
#include "dialogs/data/TxFilterDialog.h"
#include "dialogs/data/TxNameDialog.h"
#include "dialogs/data/TxSortDialog.h"
#include "dialogs/data/TxSubTotalDialog.h"
#include "obgui/Application.h"
#include "obgui/Controls.h"
#include "obgui/DialogSeam.h"
#include "plxapp/PlxApplication.h"
#include "plxapp/PlxDispatcher.h"
#include "plxapp/PlxUndoManager.h"
#include "plxcore/PlxItemSet.h"
#include "view/TxFilterListBox.h"
#include "view/TxGridPane.h"
#include "view/TxOutlineWindow.h"
#include "view/TxTabView.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

// The rows whose cells Snapshot reads. Its entries 0 to 23 are these rows; when the table has an
// outline, entry ROWS holds the column groups and ROWS + 1 the row groups, which some cases read
// by that index.
constexpr uint16_t ROWS = 24;

// A list of six records under the labels Name, Ort, Betrag in A1:C7, and a
// note beside it in E1. No key has equal entries, since the order of equal
// keys is the sort's own affair.
const char* const FIXTURE[][3] = {{"Name", "Ort", "Betrag"}, {"Dora", "Bonn", "40"},     {"Anna", "Celle", "10"},
                                  {"Emil", "Aachen", "30"},  {"Berta", "Dortmund", "20"}, {"Carl", "Essen", "50"},
                                  {"Fritz", "Hagen", "60"}};

// A window over the fixture, with short ways to set cursor and mark, send a command and put the
// state of the document into strings that can be compared. Dialogs and message boxes are answered
// by aBoxes, so a test has to register each one before the command that shows it.
struct DBWindow : TxServedWindow {
    // The undo list is emptied after the filling, so a count of 0 later means that the command
    // itself recorded nothing.
    DBWindow() : TxServedWindow(Fill) { Undo().Clear(); }
    // Static, because the base class gets it as an argument while the DBWindow part does not exist
    // yet.
    static void Fill(TxDocument& rDoc) {
        for (uint16_t r = 0; r < 7; ++r)
            for (uint16_t c = 0; c < 3; ++c) rDoc.SetString(c, r, 0, String(FIXTURE[r][c]));
        // Column D stays empty between the list and this note, so the data around a cursor in the
        // list ends at column C.
        rDoc.SetString(4, 0, 0, String("frei"));
        rDoc.SetTableSelected(0, true);
    }
    TxViewFunc& View() { return *pView->GetViewFunc(); }
    // The mark is taken off first: GetDatabaseRange goes by a marked block before it looks at the
    // cursor, so an old mark would decide the range.
    void Cursor(uint16_t c, uint16_t r) {
        Doc().ResetMark();
        State().SetCurX(c);
        State().SetCurY(r);
    }
    // Cursor runs first because it resets the mark; in the other order the new mark would be lost.
    void Mark(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2) {
        Cursor(c1, r1);
        Doc().SetMarkArea(c1, r1, 0, c2, r2, 0);
    }
    // The call is synchronous, so the command and any dialog it opens for an answer are finished
    // when it returns. With pArgs null a command asks the user; with a set it takes its values
    // from there.
    PlxExecuteAnswer Run(uint16_t nSlot, const PlxItemSet* pArgs = nullptr) {
        return aApp.GetDispatcher().Execute(nSlot, PLX_CALL_SYNCHRON, pArgs);
    }
    // By default the six records without their labels. An empty cell adds no text but keeps its
    // comma, so two empty rows give ",".
    std::string Column(uint16_t c, uint16_t r1 = 1, uint16_t r2 = 6) {
        std::string a;
        for (uint16_t r = r1; r <= r2; ++r) {
            String s;
            Doc().GetString(c, r, 0, s);
            a += (r > r1 ? "," : "") + s.ToUtf8();
        }
        return a;
    }
    // The rows a filter hides, as a string of 0 and 1 for rows 2..7.
    std::string Hidden() {
        std::string a;
        // Row index r goes to position r - 1: "011111" means that row 2 is shown and rows 3 to 7
        // are hidden.
        for (uint16_t r = 1; r <= 6; ++r) a += (Doc().GetRowFlags(r, 0) & CR_FILTERED) ? '1' : '0';
        return a;
    }
    // What a user can see and what the ranges keep.
    std::vector<std::string> Snapshot() {
        // Everything goes into strings, one for each row, outline direction and range, so a failed
        // comparison shows which of them differs. The cells of columns A to H are read.
        std::vector<std::string> a;
        TxDocument& rDoc = Doc();
        for (uint16_t r = 0; r < ROWS; ++r) {
            // The marked bit is masked out, since a changed mark is no change of the document and
            // undo need not restore it.
            std::string aRow = std::to_string(rDoc.GetRowFlags(r, 0) & ~CR_MARKED) + "/" +
                               std::to_string(rDoc.GetRowHeight(r, 0)) + ":";
            for (uint16_t c = 0; c < 8; ++c) {
                String s;
                rDoc.GetString(c, r, 0, s);
                aRow += s.ToUtf8() + "|";
                // The item may be absent. Flags are written when they are not zero, so a cell
                // without the item and one whose flags were cleared again compare equal.
                if (const auto* p = static_cast<const TxMergeFlagItem*>(rDoc.GetAttr(c, r, 0, ATTR_MERGE_FLAG)))
                    if (p->GetFlags()) aRow += "#" + std::to_string(p->GetFlags());
            }
            a.push_back(aRow);
        }
        // The outline's groups: start-end, h for a collapsed one, v for one
        // shown, by direction and level.
        if (const TxOutlineTable* pOutline = rDoc.GetOutlineTable(0))
            for (const TxOutlineArray* pArray : {&pOutline->GetColArray(), &pOutline->GetRowArray()}) {
                // Both directions are written as soon as the table has an outline, even if one has
                // no groups; that keeps the row groups at index ROWS + 1. Without an outline
                // neither line exists.
                std::string aGroups = pArray == &pOutline->GetColArray() ? "cols:" : "rows:";
                for (uint16_t l = 0; l < pArray->GetDepth(); ++l)
                    for (uint16_t i = 0; i < pArray->GetCount(l); ++i) {
                        const TxOutlineEntry* e = pArray->GetEntry(l, i);
                        // A group at level 0 over row indices 2 to 4 that is collapsed and itself
                        // in sight reads "0/2-4hv".
                        aGroups += " " + std::to_string(l) + "/" + std::to_string(e->GetStart()) + "-" +
                                   std::to_string(e->GetEnd()) + (e->IsHidden() ? "h" : "") +
                                   (e->IsVisible() ? "v" : "");
                    }
                a.push_back(aGroups);
            }
        if (const TxDatabaseRangeList* pList = rDoc.GetDBCollection())
            for (uint16_t i = 0; i < pList->GetCount(); ++i) {
                const TxDatabaseRange& rRange = *pList->GetRange(i);
                uint16_t t, c1, r1, c2, r2;
                rRange.GetArea(t, c1, r1, c2, r2);
                TxQueryParams q;
                rRange.GetQueryParam(q);
                TxSortParams s;
                rRange.GetSortParam(s);
                // The unnamed range made by a command's first use is no
                // change of the document a user sees.
                if (rRange.GetName() == GetStringResource(TXMSG_DBRANGE_UNNAMED) && q.GetEntryCount() == 0 &&
                    s.GetKeyCount() == 0)
                    continue;
                // A range reads like "Kunden 0,0-2,6 h1 q0 s0": area, labels, number of conditions
                // and number of sort keys. The conditions are counted and not spelled out, so
                // cases that care about their content read the parameters themselves.
                a.push_back(rRange.GetName().ToUtf8() + " " + std::to_string(c1) + "," + std::to_string(r1) + "-" +
                            std::to_string(c2) + "," + std::to_string(r2) + " h" + std::to_string(rRange.HasHeader()) +
                            " q" + std::to_string(q.GetEntryCount()) + " s" + std::to_string(s.GetKeyCount()));
            }
        return a;
    }
    // Two separate checks: a box that appeared without being registered is reported with its text,
    // and a registered one that did not appear is still pending.
    void NoBoxesLeft() {
        for (const String& r : aBoxes.GetUnexpected()) ADD_FAILURE() << r.ToUtf8();
        EXPECT_EQ(aBoxes.GetPending(), 0u);
    }
};

// A filter of the fixture's list A1:C7 (labels on) with entries on columns.
TxQueryParams Filter(std::initializer_list<std::pair<uint16_t, const char*>> aEntries) {
    // The entries fill aEntry from index 0 without a gap. Operator, connection and in-place flag
    // keep the defaults of TxQueryParams; a case that needs others sets them on the result.
    TxQueryParams q;
    q.nCol1 = 0, q.nRow1 = 0, q.nCol2 = 2, q.nRow2 = 6;
    q.bHasHeader = true;
    uint16_t i = 0;
    for (const auto& [nCol, pText] : aEntries) {
        q.aEntry[i].bDoQuery = true;
        q.aEntry[i].nField = nCol;
        q.aEntry[i].bQueryByString = true;
        q.aEntry[i].aStr = String(pText);
        ++i;
    }
    return q;
}

// The list made a database range first, as the menu commands do.
void MakeRange(DBWindow& w, bool bHeader = true) {
    // With nothing marked and the cursor at B3, the range is found from the data around it, A1:C7.
    w.Cursor(1, 2);
    TxDatabaseRange* p = w.View().GetDatabaseRange(false);
    // A failed ASSERT leaves this function and not the test that called it.
    ASSERT_NE(p, nullptr);
    // Labels are set explicitly, so that the cases do not rest on how labels are detected.
    p->SetHeader(bHeader);
}

// One case of the table: fnSetUp runs before the first snapshot, fnRun is the step that gets
// undone and redone, and fnCheckAfter compares with values worked out by hand.
struct Command {
    const char* pName;
    std::function<void(DBWindow&)> fnSetUp;
    std::function<void(DBWindow&)> fnRun;
    std::function<void(DBWindow&)> fnCheckAfter;
};

}  // namespace

// The state after undo must equal the snapshot before the command, and the state after redo the
// one after it. A command that forgets to restore a row height, a button or a range's conditions
// is found here even if its own check does not look at them.
TEST(TxDatabaseCommandsTest, CommandsUndoAndRedoExactly) {
    const Command aCases[] = {
        {"Sortieren... by the second column descending",
         [](DBWindow& w) {
             w.Cursor(1, 3);
             w.aBoxes.ExpectDialog(RID_TX_SORT_DIALOG, RET_OK, [](ModalDialog& r) {
                 // The entries of this list have one place before the columns: position 2 is the
                 // second column, Ort. The radio button then turns this key to descending.
                 Ctl<ListBox>(r, 4).Select(2);
                 Ctl<RadioButton>(r, 10).Click();
             });
         },
         [](DBWindow& w) { EXPECT_TRUE(w.Run(TX_SID_SORT).bDone); },
         [](DBWindow& w) {
             EXPECT_EQ(w.Column(1), "Hagen,Essen,Dortmund,Celle,Bonn,Aachen");
             // Records stay whole.
             EXPECT_EQ(w.Column(0), "Fritz,Carl,Berta,Anna,Dora,Emil");
             // The amounts follow their towns: Hagen had 60, Essen 50, Dortmund 20, and so on.
             EXPECT_EQ(w.Column(2), "60,50,20,10,40,30");
             // E1 lies beside the list and does not move with it.
             EXPECT_EQ(w.Column(4, 0, 0), "frei");
         }},
        {"Sortieren... by two keys",
         [](DBWindow& w) {
             w.Cursor(0, 0);
             // Three towns twice: the second key decides.
             w.Doc().SetString(1, 4, 0, String("Bonn"));
             // The towns are now Bonn for Dora and Berta, Aachen for Emil and Carl, Celle for Anna
             // and Fritz.
             w.Doc().SetString(1, 5, 0, String("Aachen"));
             w.Doc().SetString(1, 6, 0, String("Celle"));
             w.aBoxes.ExpectDialog(RID_TX_SORT_DIALOG, RET_OK, [](ModalDialog& r) {
                 Ctl<ListBox>(r, 4).Select(2);
                 Ctl<ListBox>(r, 5).Select(3);
                 // The second key, Betrag, runs downwards while the towns run upwards: Aachen
                 // gives Carl 50 before Emil 30, Bonn gives Dora 40 before Berta 20, Celle gives
                 // Fritz 60 before Anna 10.
                 Ctl<RadioButton>(r, 11).Click();
             });
         },
         [](DBWindow& w) { EXPECT_TRUE(w.Run(TX_SID_SORT).bDone); },
         [](DBWindow& w) { EXPECT_EQ(w.Column(0), "Carl,Emil,Dora,Berta,Fritz,Anna"); }},
        {"Absteigend sortieren on a mark from column B: by B, the labels sorted too",
         [](DBWindow& w) { w.Mark(1, 0, 2, 6); },
         [](DBWindow& w) { EXPECT_TRUE(w.Run(TX_SID_SORT_DESCENDING).bDone); },
         [](DBWindow& w) {
             // The first row takes part in the sort, and "Ort" is still on top because it is the
             // greatest text of the column in descending order.
             EXPECT_EQ(w.Column(1, 0, 6), "Ort,Hagen,Essen,Dortmund,Celle,Bonn,Aachen");
             EXPECT_EQ(w.Column(2, 0, 6), "Betrag,60,50,20,10,40,30");
             // Column A is outside the mark and keeps its order: a marked block is sorted as it is
             // marked and is not widened to the whole list.
             EXPECT_EQ(w.Column(0, 0, 6), "Name,Dora,Anna,Emil,Berta,Carl,Fritz");
         }},
        {"Aufsteigend sortieren of the list at the cursor",
         [](DBWindow& w) { w.Cursor(0, 4); },
         [](DBWindow& w) { EXPECT_TRUE(w.Run(TX_SID_SORT_ASCENDING).bDone); },
         [](DBWindow& w) { EXPECT_EQ(w.Column(0, 0, 6), "Anna,Berta,Carl,Dora,Emil,Fritz,Name"); }},
        {"a filter in place hides rows, the cells stay", [](DBWindow& w) { MakeRange(w); },
         [](DBWindow& w) {
             // The condition travels in the arguments, so no dialog opens; one that did would be
             // reported by NoBoxesLeft.
             PlxItemSet aArgs(*w.aApp.GetMessagePool(), MSGPOOL_QUERY, MSGPOOL_QUERY);
             const TxQueryParams q = Filter({{1, "Bonn"}});
             aArgs.Put(TxQueryItem(MSGPOOL_QUERY, nullptr, &q));
             EXPECT_TRUE(w.Run(TX_SID_FILTER, &aArgs).bDone);
         },
         [](DBWindow& w) {
             // Dora in row 2 is the one record from Bonn.
             EXPECT_EQ(w.Hidden(), "011111");
             EXPECT_EQ(w.Column(0), "Dora,Anna,Emil,Berta,Carl,Fritz");
         }},
        {"Filter entfernen clears three conditions",
         [](DBWindow& w) {
             MakeRange(w);
             // The three conditions all hold for Dora's record, so row 2 stays visible. Removing
             // the filter has to clear all three and not just the first.
             w.View().Query(Filter({{1, "Bonn"}, {0, "Dora"}, {2, "40"}}), false);
             ASSERT_EQ(w.Hidden(), "011111");
             // Emptied so that the undo list holds nothing but the step under test.
             w.Undo().Clear();
         },
         [](DBWindow& w) { EXPECT_TRUE(w.Run(TX_SID_UNFILTER).bDone); },
         [](DBWindow& w) {
             EXPECT_EQ(w.Hidden(), "000000");
             TxQueryParams q;
             w.Doc().GetDBAtCursor(0, 0, 0)->GetQueryParam(q);
             // Showing the rows is not enough: conditions left in the range would hide them again
             // the next time it is filtered.
             EXPECT_EQ(q.GetEntryCount(), 0);
         }},
        {"a filter that copies its result below the list", [](DBWindow& w) { MakeRange(w); },
         [](DBWindow& w) {
             TxQueryParams q = Filter({{2, "<35"}});
             // Filter builds conditions with the default operator. Here the comparison is carried
             // by nOp, so the text is reduced to the bare number.
             q.aEntry[0].nOp = TX_QUERY_LESS;
             q.aEntry[0].aStr = String("35");
             // With bInplace off the matching records are written to E11 (column 4, row 10) and
             // the list itself is left alone.
             q.bInplace = false;
             q.nDestTab = 0, q.nDestCol = 4, q.nDestRow = 10;
             EXPECT_TRUE(w.View().Query(q, true));
         },
         [](DBWindow& w) {
             // Anna 10, Emil 30 and Berta 20 are below 35 and keep their order from the list; the
             // labels are copied above them.
             EXPECT_EQ(w.Column(4, 10, 13), "Name,Anna,Emil,Berta");
             EXPECT_EQ(w.Column(6, 11, 13), "10,30,20");
             // A copying filter hides no row of its source.
             EXPECT_EQ(w.Hidden(), "000000");
             // The output is a range of its own: the labels and two records.
             const TxDatabaseRange* p = w.Doc().GetDBAtCursor(4, 10, 0);
             ASSERT_NE(p, nullptr);
             EXPECT_TRUE(p->IsArea(0, 4, 10, 6, 13));
         }},
        {"a sort to an output position leaves the source as it was", [](DBWindow& w) { MakeRange(w); },
         [](DBWindow& w) {
             TxSortParams s;
             // The parameters are read from the range first, because they carry its area; the case
             // then changes keys and target.
             w.Doc().GetDBAtCursor(0, 0, 0)->GetSortParam(s);
             s.bHasHeader = true;
             // By Betrag downwards: Fritz 60, Carl 50, Dora 40, Emil 30, Berta 20, Anna 10,
             // written below the labels from E11 on.
             s.bDoSort[0] = true, s.nField[0] = 2, s.bAscending[0] = false;
             s.bInplace = false;
             s.nDestTab = 0, s.nDestCol = 4, s.nDestRow = 10;
             EXPECT_TRUE(w.View().Sort(s, true, true));
         },
         [](DBWindow& w) {
             EXPECT_EQ(w.Column(0), "Dora,Anna,Emil,Berta,Carl,Fritz");
             EXPECT_EQ(w.Column(4, 10, 16), "Name,Fritz,Carl,Dora,Emil,Berta,Anna");
         }},
        {"Standardfilter... on the list at the cursor",
         [](DBWindow& w) { w.Cursor(0, 3); },
         [](DBWindow& w) {
             // The dialog stays open beside the table; its OK filters.
             EXPECT_TRUE(w.Run(TX_SID_OPEN_FILTER).bDone);
             // The command returns while the dialog is open, so the test fetches it and works its
             // controls directly, where a modal dialog would need a registered script.
             TxFilterDialog* p = TxGetFilterDialog();
             ASSERT_NE(p, nullptr);
             EXPECT_FALSE(w.Run(TX_SID_OPEN_SPECIAL_FILTER).bDone);  // one filter dialog at a time
             // Column Betrag, operator at position 2, which is greater than, and the value 25.
             // Dora 40, Emil 30, Carl 50 and Fritz 60 pass; Anna 10 and Berta 20 are hidden.
             Ctl<ListBox>(*p, 24).Select(3);
             Ctl<ListBox>(*p, 29).Select(2);
             Ctl<Edit>(*p, 32).Type(String("25"));
             Ctl<PushButton>(*p, 100).Click();
             EXPECT_EQ(TxGetFilterDialog(), nullptr);
             // Handles the events still waiting after the dialog has closed, before the results
             // are compared.
             Application::Reschedule();
         },
         [](DBWindow& w) { EXPECT_EQ(w.Hidden(), "010100"); }},  // Betrag > 25
        {"Spezialfilter... with a criteria area beside the list",
         [](DBWindow& w) {
             // A label with two values below it: a record passes if its town is one of them, so
             // Carl from Essen and Fritz from Hagen stay.
             w.Doc().SetString(4, 2, 0, String("Ort"));
             w.Doc().SetString(4, 3, 0, String("Essen"));
             w.Doc().SetString(4, 4, 0, String("Hagen"));
             w.Cursor(0, 3);
         },
         [](DBWindow& w) {
             EXPECT_TRUE(w.Run(TX_SID_OPEN_SPECIAL_FILTER).bDone);
             TxSpecialFilterDialog* p = TxGetSpecialFilterDialog();
             ASSERT_NE(p, nullptr);
             // The criteria area marked in the table.
             w.pView->SetReference(4, 2, 0, 4, 4, 0);
             // Column 4 and row indices 2 to 4 become E3:E5, written with the table's name and
             // absolute in every part.
             EXPECT_EQ(Ctl<Edit>(*p, 52).GetText().ToUtf8(), "$Tabelle1.$E$3:$E$5");
             Ctl<PushButton>(*p, 100).Click();
             EXPECT_EQ(TxGetSpecialFilterDialog(), nullptr);
             Application::Reschedule();
         },
         [](DBWindow& w) { EXPECT_EQ(w.Hidden(), "111100"); }},
        {"Teilergebnisse... by town, the sum of the amounts",
         [](DBWindow& w) {
             w.Cursor(0, 3);
             w.aBoxes.ExpectDialog(RID_TX_SUBTOTAL_DIALOG, RET_OK, [](ModalDialog& r) {
                 // The two lists count differently: the grouping list has a place before the
                 // columns, so 2 is Ort, while the list of columns to sum starts at 0, so its 2 is
                 // Betrag.
                 Ctl<ListBox>(r, 101).Select(2);
                 Ctl<ListBox>(r, 102).ClickCheck(2);
             });
         },
         [](DBWindow& w) { EXPECT_TRUE(w.Run(TX_SID_SUBTOTALS).bDone); },
         [](DBWindow& w) {
             // Sorted by town, each town its own group: six subtotal rows
             // and the grand total below the records.
             EXPECT_EQ(w.Column(1, 1, 1), "Aachen");
             // Emil's 30 and right below it the subtotal of Aachen, also 30, since each town has a
             // single record.
             EXPECT_EQ(w.Column(2, 1, 2), "30,30");
             // Six records and six subtotals fill row indices 1 to 12, so the grand total is at
             // 13: 10 + 20 + 30 + 40 + 50 + 60 = 210.
             EXPECT_EQ(w.Column(2, 13, 13), "210");
             const TxDatabaseRange* p = w.Doc().GetDBAtCursor(0, 0, 0);
             ASSERT_NE(p, nullptr);
             // The range grew with the inserted rows from A1:C7 to A1:C14; otherwise a later
             // command would miss the new rows.
             EXPECT_TRUE(p->IsArea(0, 0, 0, 2, 13));
         }},
        {"Teilergebnisse... Löschen takes the subtotals away",
         [](DBWindow& w) {
             MakeRange(w);
             TxSubTotalParams p;
             // Subtotals are made first, grouped by Ort with the sum of Betrag, so that there is
             // something to take away.
             w.Doc().GetDBAtCursor(0, 0, 0)->GetSubTotalParam(p);
             p.bGroupActive[0] = true;
             p.nField[0] = 1;
             const uint16_t nCol = 2, nFunc = TX_SUBTOTAL_SUM;
             p.SetGroupColumns(1, &nCol, &nFunc, 1);
             ASSERT_TRUE(w.View().DoSubTotals(p, false));
             w.Cursor(0, 3);
             // The script touches no control; the dialog just ends with the answer of its delete
             // button.
             w.aBoxes.ExpectDialog(RID_TX_SUBTOTAL_DIALOG, TX_SUBTOTALS_REMOVE);
         },
         [](DBWindow& w) { EXPECT_TRUE(w.Run(TX_SID_SUBTOTALS).bDone); },
         [](DBWindow& w) {
             // The subtotal rows are gone, but the records keep the order by town which the
             // grouping gave them.
             EXPECT_EQ(w.Column(1, 1, 6), "Aachen,Bonn,Celle,Dortmund,Essen,Hagen");
             // Two empty rows below the records: no subtotal and no grand total is left behind.
             EXPECT_EQ(w.Column(2, 7, 8), ",");
         }},
        {"Gruppierung... of marked rows through the dialog",
         [](DBWindow& w) {
             w.Mark(0, 2, 2, 4);
             // Accepted as it opens, and the result is a group of rows.
             w.aBoxes.ExpectDialog(RID_TX_GROUP_DIALOG, RET_OK);
         },
         [](DBWindow& w) { EXPECT_TRUE(w.Run(TX_SID_OUTLINE_MAKE).bDone); },
         [](DBWindow& w) { EXPECT_EQ(w.Snapshot()[ROWS + 1], "rows: 0/2-4v"); }},
        {"Details ausblenden over a group",
         [](DBWindow& w) {
             w.Mark(0, 2, 2, 4);
             ASSERT_TRUE(w.View().MakeOutline(false, false));
         },
         [](DBWindow& w) { EXPECT_TRUE(w.Run(TX_SID_OUTLINE_HIDE).bDone); },
         [](DBWindow& w) {
             // The group has both letters: it is collapsed, but its own button is still in sight,
             // as no outer group hides it.
             EXPECT_EQ(w.Snapshot()[ROWS + 1], "rows: 0/2-4hv");
             // Height 0 is how a hidden row shows itself. Exactly row indices 2 to 4 must have it,
             // so a neighbour hidden by mistake fails too.
             for (uint16_t r = 1; r < 7; ++r) EXPECT_EQ(w.Doc().GetRowHeight(r, 0) == 0, r >= 2 && r <= 4) << r;
         }},
        {"Details einblenden keeps a collapsed inner group collapsed",
         [](DBWindow& w) {
             // The outer group covers row indices 1 to 5 at level 0, the inner one 2 to 3 at level
             // 1.
             w.Mark(0, 1, 2, 5);
             ASSERT_TRUE(w.View().MakeOutline(false, false));
             w.Mark(0, 2, 2, 3);
             ASSERT_TRUE(w.View().MakeOutline(false, false));
             // The inner group is collapsed by itself before the outer one, so its own state is
             // hidden and not merely out of sight.
             w.View().HideOutlineEntry(false, 1, 0, false, true);
             w.View().HideOutlineEntry(false, 0, 0, false, true);
             w.Mark(0, 1, 2, 5);
         },
         [](DBWindow& w) { w.View().ShowOutlineEntry(false, 0, 0, true, true); },
         [](DBWindow& w) {
             // Opening the outer group brings back row indices 1, 4 and 5, while 2 and 3 still
             // belong to a collapsed group.
             for (uint16_t r = 1; r < 7; ++r) EXPECT_EQ(w.Doc().GetRowHeight(r, 0) == 0, r == 2 || r == 3) << r;
         }},
        {"a level chosen collapses its groups",
         [](DBWindow& w) {
             w.Mark(0, 1, 2, 5);
             ASSERT_TRUE(w.View().MakeOutline(false, false));
             // A second group, over columns D and E, shows that choosing a level acts on one
             // direction.
             w.Mark(3, 0, 4, 0);
             ASSERT_TRUE(w.View().MakeOutline(true, false));
         },
         [](DBWindow& w) { w.View().SelectOutlineLevel(false, 0, true, true); },
         [](DBWindow& w) {
             EXPECT_EQ(w.Doc().GetRowHeight(3, 0), 0);
             // The level was chosen for rows, so the column group stays open.
             EXPECT_NE(w.Doc().GetColWidth(3, 0), 0);
         }},
        {"AutoGliederung from a sum below the list",
         [](DBWindow& w) {
             // The sum in C8 refers to the six cells above it, and from that the rows at indices 1
             // to 6 become one group.
             w.Doc().SetString(2, 7, 0, String("=SUMME(C2:C7)"));
             w.Cursor(0, 0);
         },
         [](DBWindow& w) { EXPECT_TRUE(w.Run(TX_SID_OUTLINE_AUTO).bDone); },
         [](DBWindow& w) { EXPECT_EQ(w.Snapshot()[ROWS + 1], "rows: 0/1-6v"); }},
        {"Gliederung entfernen shows everything",
         [](DBWindow& w) {
             w.Mark(0, 2, 2, 4);
             ASSERT_TRUE(w.View().MakeOutline(false, false));
             // Collapsed before the outline is removed: rows left at height 0 with no group would
             // have no button to bring them back.
             ASSERT_TRUE(w.View().HideMarkedOutlines(false));
         },
         [](DBWindow& w) { EXPECT_TRUE(w.Run(TX_SID_OUTLINE_DELETEALL).bDone); },
         [](DBWindow& w) {
             EXPECT_EQ(w.Doc().GetOutlineTable(0), nullptr);
             EXPECT_NE(w.Doc().GetRowHeight(3, 0), 0);
         }},
        {"AutoFilter puts buttons on the labels", [](DBWindow& w) { w.Cursor(2, 2); },
         [](DBWindow& w) { EXPECT_TRUE(w.Run(TX_SID_AUTOFILTER).bDone); },
         [](DBWindow& w) {
             for (uint16_t c = 0; c < 4; ++c) {
                 // The item may be absent, which counts as no button. The buttons belong on A1:C1,
                 // and D1 beyond the list must not get one.
                 const auto* p = static_cast<const TxMergeFlagItem*>(w.Doc().GetAttr(c, 0, 0, ATTR_MERGE_FLAG));
                 EXPECT_EQ(p && (p->GetFlags() & MF_AUTO), c < 3) << c;
             }
         }},
    };
    for (const Command& r : aCases) {
        // A new window for each case, so no mark, range or undo action of one case reaches the
        // next.
        DBWindow w;
        r.fnSetUp(w);
        // Taken after the setup, since undo must return to the prepared state and not to the plain
        // fixture.
        const auto aBefore = w.Snapshot();
        r.fnRun(w);
        r.fnCheckAfter(w);
        // Checked before undo as well, so that a stray box of the command is told apart from one
        // shown by undo or redo.
        w.NoBoxesLeft();
        const auto aAfter = w.Snapshot();
        // A command that recorded nothing cannot be undone, so the rest is skipped. The name is
        // compared so that no other command can lose its undo unnoticed.
        if (w.Undo().GetUndoActionCount() == 0) {
            // The filter buttons are no undoable change.
            EXPECT_STREQ(r.pName, "AutoFilter puts buttons on the labels");
            continue;
        }
        EXPECT_TRUE(w.Run(PLX_SID_UNDO).bExecuted) << r.pName;
        EXPECT_EQ(w.Snapshot(), aBefore) << r.pName;
        EXPECT_TRUE(w.Run(PLX_SID_REDO).bExecuted) << r.pName;
        EXPECT_EQ(w.Snapshot(), aAfter) << r.pName;
        w.NoBoxesLeft();
    }
}

// Each case must answer that it was not done, show the given message or none, and leave document
// and undo list as they were.
TEST(TxDatabaseCommandsTest, RefusedCommandsChangeNothing) {
    const struct {
        const char* pName;
        std::function<void(DBWindow&)> fnSetUp;
        std::function<bool(DBWindow&)> fnRun;  // done
        const char* pMessage;                  // the box it shows, or null
    } aCases[] = {
        // The output area is checked, not only the range.
        {"a sort to a protected output position",
         [](DBWindow& w) {
             MakeRange(w);
             // Table 1, the target, is protected while the list on table 0 is not, so a check of
             // the source alone would let the sort through.
             w.Doc().MakeTable(1);
             w.Doc().SetTabProtection(1, true, String());
         },
         [](DBWindow& w) {
             TxSortParams s;
             w.Doc().GetDBAtCursor(0, 0, 0)->GetSortParam(s);
             s.bDoSort[0] = true, s.nField[0] = 0;
             s.bInplace = false;
             s.nDestTab = 1, s.nDestCol = 0, s.nDestRow = 0;
             return w.View().Sort(s, true, true);
         },
         "Der Ausgabebereich ist geschützt."},
        {"a sort to a table that does not exist", [](DBWindow& w) { MakeRange(w); },
         [](DBWindow& w) {
             TxSortParams s;
             w.Doc().GetDBAtCursor(0, 0, 0)->GetSortParam(s);
             s.bDoSort[0] = true, s.nField[0] = 0;
             s.bInplace = false;
             // No table has the number 7 in this document, so the target has to be checked before
             // anything is written.
             s.nDestTab = 7, s.nDestCol = 0, s.nDestRow = 0;
             return w.View().Sort(s, true, true);
         },
         "Zieltabelle des Ergebnisses existiert nicht"},
        {"a sort on a protected table", [](DBWindow& w) { w.Cursor(0, 2); w.Doc().SetTabProtection(0, true, String()); },
         [](DBWindow& w) { return w.Run(TX_SID_SORT_ASCENDING).bDone; }, "Der Ausgabebereich ist geschützt."},
        {"merged cells of different sizes",
         [](DBWindow& w) {
             w.Cursor(0, 2);
             // A2 spans two columns and A4 three, and the flags mark the cells they cover. Rows
             // with such different merges cannot change places.
             w.Doc().ApplyAttr(0, 1, 0, TxMergeItem(2, 1));
             w.Doc().ApplyMergeFlags(1, 1, 1, 1, 0, MF_HOR);
             w.Doc().ApplyAttr(0, 3, 0, TxMergeItem(3, 1));
             w.Doc().ApplyMergeFlags(1, 3, 2, 3, 0, MF_HOR);
         },
         [](DBWindow& w) { return w.Run(TX_SID_SORT_ASCENDING).bDone; }, "unterschiedlicher Größe"},
        {"a filter pattern that is no regular expression",
         [](DBWindow& w) { MakeRange(w); },
         [](DBWindow& w) {
             // The open parenthesis has no partner, so the text cannot be compiled once regular
             // expressions are switched on.
             TxQueryParams q = Filter({{0, "(An"}});
             q.bRegExp = true;
             return w.View().Query(q, true);
         },
         "kein gültiger regulärer Ausdruck"},
        {"a filter whose output overwrites the list", [](DBWindow& w) { MakeRange(w); },
         [](DBWindow& w) {
             TxQueryParams q = Filter({{1, "Bonn"}});
             q.bInplace = false;
             // B4 lies inside A1:C7, so writing the result there would destroy records still to be
             // read.
             q.nDestTab = 0, q.nDestCol = 1, q.nDestRow = 3;
             return w.View().Query(q, true);
         },
         "überschreiben"},
        // Arguments are tested before they are read.
        {"Sortieren with arguments but no sort item", [](DBWindow& w) { MakeRange(w); },
         [](DBWindow& w) {
             // The set is not null but holds a filter and no sort. The command must neither read
             // it as a sort nor open the dialog in its place.
             PlxItemSet aArgs(*w.aApp.GetMessagePool(), MSGPOOL_QUERY, MSGPOOL_QUERY);
             const TxQueryParams q = Filter({{1, "Bonn"}});
             aArgs.Put(TxQueryItem(MSGPOOL_QUERY, nullptr, &q));
             return w.Run(TX_SID_SORT, &aArgs).bDone;
         },
         nullptr},
        {"Filter with an empty argument set", [](DBWindow& w) { MakeRange(w); },
         [](DBWindow& w) {
             // The set is made for another item and stays empty, so looking up the filter finds
             // nothing and the command ends without a change.
             PlxItemSet aArgs(*w.aApp.GetMessagePool(), MSGPOOL_SORT, MSGPOOL_SORT);
             return w.Run(TX_SID_FILTER, &aArgs).bDone;
         },
         nullptr},
        {"Filter entfernen with an empty argument set", [](DBWindow& w) { MakeRange(w); },
         [](DBWindow& w) {
             PlxItemSet aArgs(*w.aApp.GetMessagePool(), MSGPOOL_SORT, MSGPOOL_SORT);
             return w.Run(TX_SID_UNFILTER, &aArgs).bDone;
         },
         nullptr},
        {"a cancelled sort dialog",
         [](DBWindow& w) {
             w.Cursor(0, 2);
             w.aBoxes.ExpectDialog(RID_TX_SORT_DIALOG, RET_CANCEL);
         },
         [](DBWindow& w) { return w.Run(TX_SID_SORT).bDone; }, nullptr},
    };
    for (const auto& r : aCases) {
        DBWindow w;
        r.fnSetUp(w);
        // The box is registered before the command runs, because it is answered while the command
        // is still under way. Some rows give just a piece of the message.
        if (r.pMessage) w.aBoxes.ExpectBox(BOX_INFO, String::FromUtf8(r.pMessage), RET_OK);
        const auto aBefore = w.Snapshot();
        // The setup may have recorded actions of its own, so the count is compared with its
        // earlier value and not with 0.
        const uint32_t nActions = w.Undo().GetUndoActionCount();
        EXPECT_FALSE(r.fnRun(w)) << r.pName;
        EXPECT_EQ(w.Snapshot(), aBefore) << r.pName;
        EXPECT_EQ(w.Undo().GetUndoActionCount(), nActions) << r.pName;
        w.NoBoxesLeft();
    }
}

// Follows one document through the choices GetDatabaseRange makes: a named range around the
// cursor, a marked block, and the data around a cell. There is a single unnamed range, which moves
// to the new place instead of a second one being made.
TEST(TxDatabaseCommandsTest, TheRangeTheUserMeans) {
    DBWindow w;
    TxDocument& rDoc = w.Doc();
    rDoc.GetDBCollection()->Insert(new TxDatabaseRange(String("Kunden"), 0, 0, 0, 2, 6, true, true));
    // One marked cell inside a named range: the named range.
    w.Mark(1, 2, 1, 2);
    EXPECT_EQ(w.View().GetDatabaseRange(false)->GetName().ToUtf8(), "Kunden");
    // A block that differs: the unnamed range moves there; its buttons go
    // from its old labels.
    w.Mark(1, 1, 2, 3);
    TxDatabaseRange* p = w.View().GetDatabaseRange(false);
    EXPECT_EQ(p->GetName(), GetStringResource(TXMSG_DBRANGE_UNNAMED));
    EXPECT_TRUE(p->IsArea(0, 1, 1, 2, 3));
    EXPECT_FALSE(p->HasHeader());  // a number among the first row's cells
    // The buttons are set by hand on B2:C2, so that the next move of the range has some to take
    // away.
    rDoc.ApplyMergeFlags(1, 1, 2, 1, 0, MF_AUTO);
    w.Mark(4, 0, 4, 3);
    p = w.View().GetDatabaseRange(false);
    EXPECT_TRUE(p->IsArea(0, 4, 0, 4, 3));
    const auto* pFlags = static_cast<const TxMergeFlagItem*>(rDoc.GetAttr(2, 1, 0, ATTR_MERGE_FLAG));
    // Both an absent item and one without the button flag are right here.
    EXPECT_FALSE(pFlags && (pFlags->GetFlags() & MF_AUTO));
    // Kunden and the one unnamed range: the move from B2:C4 to E1:E4 added no third.
    EXPECT_EQ(rDoc.GetDBCollection()->GetCount(), 2);
    // The cursor alone outside any range: the data around it, labels found.
    rDoc.ResetMark();
    w.Cursor(2, 5);
    TxDatabaseRange* q = w.View().GetDatabaseRange(true);
    EXPECT_EQ(q->GetName().ToUtf8(), "Kunden");
    w.Cursor(6, 9);
    // G10 stands alone, so the data around it is this single cell. The range is now asked for by
    // the cursor, as nothing is marked.
    rDoc.SetString(6, 9, 0, String("x"));
    q = w.View().GetDatabaseRange(true);
    EXPECT_TRUE(q->IsArea(0, 6, 9, 6, 9));
}

namespace {

// Twenty records under the labels Nr, Stadt, Menge in A1:C21: the towns and
// amounts repeat, an amount is missing in row 21.
void FillTwenty(TxDocument& rDoc) {
    // bonn and Bonn differ in case alone, which the filter lists and the comparison have to treat
    // as the same town.
    const char* aTowns[] = {"Köln", "Bonn", "Aachen", "bonn", "Düren"};
    rDoc.SetString(0, 0, 0, String("Nr"));
    rDoc.SetString(1, 0, 0, String("Stadt"));
    rDoc.SetString(2, 0, 0, String("Menge"));
    for (uint16_t i = 0; i < 20; ++i) {
        rDoc.SetValue(0, uint16_t(i + 1), 0, i + 1);
        // Steps of three through five towns visit each one before any repeats: Köln, bonn, Bonn,
        // Düren, Aachen, and again, four times in all.
        rDoc.SetString(1, uint16_t(i + 1), 0, String::FromUtf8(aTowns[(i * 3) % 5]));
        // The amounts run 0, 5, 10, 15 and start again. The last record is skipped and leaves C21
        // empty.
        if (i != 19) rDoc.SetValue(2, uint16_t(i + 1), 0, double((i % 4) * 5));
    }
    // Clears what the fixture put beside the list, such as the note in E1, and the rows below it,
    // so that the data around a cursor is exactly A1:C21.
    for (uint16_t c = 3; c < 8; ++c) rDoc.DeleteAreaTab(c, 0, c, 30, 0, IDF_ALL);
    for (uint16_t r = 21; r < 30; ++r) rDoc.DeleteAreaTab(0, r, 7, r, 0, IDF_ALL);
}

// The separator depends on s already holding text, so an empty list gives an empty string and
// nothing stands before the first entry.
std::string Joined(const std::vector<String>& a) {
    std::string s;
    for (const String& r : a) s += (s.empty() ? "" : "|") + r.ToUtf8();
    return s;
}

}  // namespace

TEST(TxDatabaseCommandsTest, FilterButtonListsOfTwentyRecords) {
    DBWindow w;
    FillTwenty(w.Doc());
    w.Cursor(1, 5);
    // The command makes the range from the data around B6; without a range the lists would have no
    // records to collect from.
    ASSERT_TRUE(w.Run(TX_SID_AUTOFILTER).bDone);
    // Distinct entries in the order of the column's texts; case makes no
    // second entry; the empty cell is no entry.
    EXPECT_EQ(Joined(w.View().GetFilterListEntries(0, 0)),
              "(alle)|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19|20");
    // The eight records of Bonn and bonn make one entry, and Düren comes between Bonn and Köln.
    EXPECT_EQ(Joined(w.View().GetFilterListEntries(1, 0)), "(alle)|Aachen|Bonn|Düren|Köln");
    // Numbers are ordered by value: as texts, 10 and 15 would come before 5.
    EXPECT_EQ(Joined(w.View().GetFilterListEntries(2, 0)), "(alle)|0|5|10|15");
    // Outside a database range only "(alle)".
    EXPECT_EQ(Joined(w.View().GetFilterListEntries(6, 0)), "(alle)");
}

// Each case puts conditions into the range, chooses an entry as if from a button's list, and reads
// back what the range keeps. Conditions of other columns stay and are joined with AND, each column
// has at most one from its button, and an OR or copying filter makes way for the new condition.
TEST(TxDatabaseCommandsTest, FilterButtonChoicesBuildTheConditions) {
    const struct {
        const char* pName;
        std::function<void(TxQueryParams&)> fnKept;  // what the range kept before
        // Position 0 is "(alle)" and takes a condition out. At other positions the condition is
        // made from pText: the first case gets Bonn although its position is 1.
        uint16_t nCol, nPos;
        const char* pText;
        const char* pEntries;  // field:text of the active entries after, in order
        const char* pMessage;
    } aCases[] = {
        {"a first condition", [](TxQueryParams&) {}, 1, 1, "Bonn", "1:Bonn", nullptr},
        {"a third AND condition between two others",
         [](TxQueryParams& q) {
             // The fields in order: active, column, operator, compare as text, the text, a number,
             // and the connection. The new condition is put behind these two and not sorted in by
             // column.
             q.aEntry[0] = {true, 0, TX_QUERY_EQUAL, true, String("7"), 0, TX_QUERY_AND};
             q.aEntry[1] = {true, 2, TX_QUERY_EQUAL, true, String("5"), 0, TX_QUERY_AND};
         },
         1, 2, "Bonn", "0:7 2:5 1:Bonn", nullptr},
        {"(alle) takes its column's condition out, the next moves up",
         [](TxQueryParams& q) {
             // Once column 0 has lost its condition, the one of column 2 has to move from index 1
             // to 0, because the entries are read from the front without gaps.
             q.aEntry[0] = {true, 0, TX_QUERY_EQUAL, true, String("7"), 0, TX_QUERY_AND};
             q.aEntry[1] = {true, 2, TX_QUERY_EQUAL, true, String("5"), 0, TX_QUERY_AND};
         },
         0, 0, "(alle)", "2:5", nullptr},
        {"a choice replaces the column's own condition",
         [](TxQueryParams& q) { q.aEntry[0] = {true, 1, TX_QUERY_EQUAL, true, String("Köln"), 0, TX_QUERY_AND}; },
         1, 1, "Aachen", "1:Aachen", nullptr},
        {"an OR filter is replaced whole",
         [](TxQueryParams& q) {
             // A single OR among the kept conditions is enough to drop them all.
             q.aEntry[0] = {true, 0, TX_QUERY_EQUAL, true, String("7"), 0, TX_QUERY_AND};
             q.aEntry[1] = {true, 2, TX_QUERY_EQUAL, true, String("5"), 0, TX_QUERY_OR};
         },
         1, 2, "Bonn", "1:Bonn", nullptr},
        {"a copying filter is replaced and the new one works in place",
         [](TxQueryParams& q) {
             // Beside the condition the old output position must go too; the check at the end
             // wants the new filter in place.
             q.aEntry[0] = {true, 0, TX_QUERY_EQUAL, true, String("7"), 0, TX_QUERY_AND};
             q.bInplace = false;
             q.nDestCol = 10;
         },
         2, 1, "0", "2:0", nullptr},
        {"a ninth condition is refused",
         [](TxQueryParams& q) {
             // All eight entries are taken by columns 2 and 0 in turn. None belongs to column 1,
             // so Aachen would need a ninth.
             for (uint16_t i = 0; i < 8; ++i)
                 q.aEntry[i] = {true, uint16_t(i % 2 ? 0 : 2), TX_QUERY_NOT_EQUAL, true, String("x"), 0, TX_QUERY_AND};
         },
         1, 1, "Aachen", "", "Zuviele Bedingungen"},
        {"(alle) on a column without condition filters again",
         [](TxQueryParams& q) { q.aEntry[0] = {true, 0, TX_QUERY_EQUAL, true, String("7"), 0, TX_QUERY_AND}; },
         1, 0, "(alle)", "0:7", nullptr},
    };
    for (const auto& r : aCases) {
        DBWindow w;
        FillTwenty(w.Doc());
        w.Cursor(1, 5);
        TxDatabaseRange* pRange = w.View().GetDatabaseRange(false);
        ASSERT_NE(pRange, nullptr);
        TxQueryParams aKept;
        // Read from the range before fnKept changes it, so that the area and the labels stay right
        // when the parameters are put back.
        pRange->GetQueryParam(aKept);
        r.fnKept(aKept);
        pRange->SetQueryParam(aKept);
        if (r.pMessage) w.aBoxes.ExpectBox(BOX_INFO, String(r.pMessage), RET_OK);
        const bool bDone = w.View().FilterByEntry(r.nCol, 0, r.nPos, String::FromUtf8(r.pText));
        EXPECT_EQ(bDone, r.pMessage == nullptr) << r.pName;
        TxQueryParams q;
        w.Doc().GetDBAtCursor(0, 0, 0)->GetQueryParam(q);
        std::string a;
        // A refused choice leaves the string empty, matching the empty pEntries of that case.
        if (!r.pMessage)
            for (uint16_t i = 0; i < q.GetEntryCount(); ++i) {
                a += (i ? " " : "") + std::to_string(q.aEntry[i].nField) + ":" + q.aEntry[i].aStr.ToUtf8();
                EXPECT_EQ(q.aEntry[i].nConnect, TX_QUERY_AND) << r.pName << i;
            }
        EXPECT_EQ(a, r.pEntries) << r.pName;
        // The refused case is left out here; in all others the filter must work in place.
        EXPECT_TRUE(r.pMessage || q.bInplace) << r.pName;
        w.NoBoxesLeft();
    }
}

TEST(TxDatabaseCommandsTest, AClickOnAFilterButtonDropsItsListAndAChoiceFilters) {
    DBWindow w;
    FillTwenty(w.Doc());
    // The window needs a size before buttons have a rectangle that can be clicked.
    w.pView->GetWindow().SetSizePixel(Size(640, 400));
    w.pView->Resize();
    w.Cursor(1, 5);
    ASSERT_TRUE(w.Run(TX_SID_AUTOFILTER).bDone);
    TxGridPane* pPane = w.pView->GetView().GetActivePane();
    ASSERT_NE(pPane, nullptr);
    const Rectangle aButton = pPane->GetFilterButtonRect(1, 0);
    ASSERT_FALSE(aButton.IsEmpty());
    // D1 is outside the list: a cell without a button answers with an empty rectangle.
    EXPECT_TRUE(pPane->GetFilterButtonRect(3, 0).IsEmpty());
    MouseEvent e;
    e.aPos = Point(aButton.Left() + 2, aButton.Top() + 2);
    e.nButtons = MOUSE_LEFT;
    // The press alone drops the list; no release is needed before it can be fetched.
    pPane->MouseButtonDown(e);
    TxFilterListBox* pList = pPane->GetFilterList();
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->GetEntryCount(), 5);  // (alle), Aachen, Bonn, Düren, Köln
    EXPECT_EQ(pList->GetEntry(2).ToUtf8(), "Bonn");
    // Below the cell, its right edge at the cell's.
    const Point aCell = w.State().CellToPixel(1, 0, w.State().GetActivePane());
    // The list starts one pixel above the cell's lower edge, so the two border lines fall
    // together.
    EXPECT_EQ(pList->GetPosPixel().y + 1, aCell.y + w.State().RowHeightPixel(0));
    EXPECT_EQ(pList->GetPosPixel().x + pList->GetSizePixel().width,
              aCell.x + w.State().ColWidthPixel(1));
    {
        // A picture of the window with the list dropped.
        const char* pFolder = std::getenv("TABRIX_DIALOG_PICTURES");
        // The folder comes from the environment if the variable is set and not empty, else a
        // folder in the system's temporary directory is used. It is made if it does not exist.
        std::filesystem::path a = pFolder && *pFolder ? std::filesystem::path(pFolder)
                                                      : std::filesystem::temp_directory_path() / "tabrix-dialogs";
        std::filesystem::create_directories(a);
        // Paints the pane first, so that the picture shows its present state.
        pPane->Update();
        EXPECT_TRUE(SaveWindowImage(w.pView->GetWindow(), String((a / "filter-list.png").string().c_str())));
    }
    // Choosing an entry filters and closes the list, so pList must not be used after this line.
    pList->Select(2);
    EXPECT_EQ(pPane->GetFilterList(), nullptr);
    // Bonn and bonn stay: record i shows its town (i * 3) % 5, 1 or 3.
    std::string aShown;
    for (uint16_t r = 1; r <= 20; ++r)
        if (!w.Doc().IsFiltered(r, 0)) aShown += std::to_string(r + 1) + " ";
    // Numbers i of 1, 2, 6, 7, 11, 12, 16 and 17 give town 1 or 3. Record i is at row index i + 1
    // and is written as row i + 2, so the first ones are rows 3 and 4.
    EXPECT_EQ(aShown, "3 4 8 9 13 14 18 19 ");
    EXPECT_TRUE(w.Run(PLX_SID_UNDO).bExecuted);
    for (uint16_t r = 1; r <= 20; ++r) EXPECT_FALSE(w.Doc().IsFiltered(r, 0)) << r;
    w.NoBoxesLeft();
}

TEST(TxDatabaseCommandsTest, BereichAuswaehlenMarksTheChosenRange) {
    DBWindow w;
    w.Doc().MakeTable(1);
    // Lies on table 1 at B3:D10, so choosing it must change the shown table as well as the mark.
    w.Doc().GetDBCollection()->Insert(new TxDatabaseRange(String("Kunden"), 1, 1, 2, 3, 9, true, true));
    w.Doc().GetDBCollection()->Insert(new TxDatabaseRange(String("Artikel"), 0, 0, 0, 2, 6, true, true));
    MakeRange(w);  // the unnamed one is not offered
    w.aBoxes.ExpectDialog(RID_TX_SELECT_ENTRY_DIALOG, RET_OK, [](ModalDialog& r) {
        auto& rList = Ctl<ListBox>(r, 10);
        ASSERT_EQ(rList.GetEntryCount(), 2);
        // The names are offered in alphabetical order: Artikel is first although Kunden was
        // inserted before it. Position 1 is therefore Kunden.
        EXPECT_EQ(rList.GetEntry(0).ToUtf8(), "Artikel");
        rList.Select(1);
    });
    EXPECT_TRUE(w.Run(TX_SID_SELECT_DB).bDone);
    EXPECT_EQ(w.State().GetTableNo(), 1);
    uint16_t c1, r1, t1, c2, r2, t2;
    w.Doc().GetMarkArea(c1, r1, t1, c2, r2, t2);
    EXPECT_EQ(std::vector<uint16_t>({c1, r1, t1, c2, r2, t2}), std::vector<uint16_t>({1, 2, 1, 3, 9, 1}));
    w.NoBoxesLeft();
}

TEST(TxDatabaseCommandsTest, TheOutlineWindowsShowTheGroupsAndTheirButtonsAct) {
    DBWindow w;
    w.pView->GetWindow().SetSizePixel(Size(640, 400));
    w.pView->Resize();
    TxTabView& rView = w.pView->GetView();
    auto& rRows = static_cast<TxOutlineWindow&>(rView.GetRowOutline(1));
    auto& rCols = static_cast<TxOutlineWindow&>(rView.GetColumnOutline(0));
    // Without groups the window takes no room; it opens with the first one.
    EXPECT_EQ(rRows.GetDepthSize(), 0);
    // Three levels of row groups: 2-7, 3-6, 4-5 (rows counted from 1).
    for (uint16_t r1 : {1, 2, 3}) {
        // The block shrinks by one row at both ends each time: row indices 1 to 6, 2 to 5, 3 to 4.
        // Each lies inside the one before, and so the levels nest.
        w.Mark(0, r1, 2, uint16_t(7 - r1));
        ASSERT_TRUE(w.View().MakeOutline(false, true));
    }
    // The depth grows with the number of levels: 3 * 12 + 17 = 53 pixels, which is also the width
    // of the window.
    EXPECT_EQ(rRows.GetDepthSize(), 3 * 12 + 17);
    EXPECT_EQ(rRows.GetSizePixel().width, 53);
    EXPECT_EQ(rCols.GetDepthSize(), 0);
    EXPECT_EQ(rCols.GetSizePixel().height, 0);
    {
        const char* pFolder = std::getenv("TABRIX_DIALOG_PICTURES");
        std::filesystem::path a = pFolder && *pFolder ? std::filesystem::path(pFolder)
                                                      : std::filesystem::temp_directory_path() / "tabrix-dialogs";
        std::filesystem::create_directories(a);
        EXPECT_TRUE(SaveWindowImage(w.pView->GetWindow(), String((a / "outline.png").string().c_str())));
    }
    // The level buttons read 1..4 in the zone beside the column headers;
    // pressing 1 and releasing over it keeps only the outermost level.
    const int32_t nOffset = rRows.GetHeaderOffset();
    ASSERT_GT(nOffset, 12);
    // Preset to 9, a level and entry that do not exist, so the 0 found later must have been
    // written by HitButton.
    uint16_t nLevel = 9, nEntry = 9;
    bool bLevelButton = false;
    Rectangle aRect;
    // Three levels have four level buttons. Four lanes of 12 pixels are centred in the width of
    // 53: (53 - 48) / 2 = 2, so the test point of the first lane is at x = 7.
    const int32_t nLane0 = (53 - 4 * 12) / 2;
    ASSERT_TRUE(rRows.HitButton(Point(nLane0 + 5, (nOffset - 12) / 2 + 5), nLevel, nEntry, bLevelButton, aRect));
    EXPECT_TRUE(bLevelButton);
    // Levels count from 0 inside, so the button that reads 1 is level 0.
    EXPECT_EQ(nLevel, 0);
    MouseEvent e;
    e.aPos = Point(nLane0 + 5, (nOffset - 12) / 2 + 5);
    e.nButtons = MOUSE_LEFT;
    rRows.MouseButtonDown(e);
    MouseEvent aAway = e;
    aAway.aPos = Point(nLane0 + 5, 300);
    // In a release no button is held any more. The action hangs on the place of the release, so a
    // user can still change his mind after pressing.
    aAway.nButtons = 0;
    rRows.MouseButtonUp(aAway);  // released elsewhere: nothing
    EXPECT_NE(w.Doc().GetRowHeight(3, 0), 0);
    rRows.MouseButtonDown(e);
    e.nButtons = 0;
    rRows.MouseButtonUp(e);
    // The outermost group covers row indices 1 to 6, so these are hidden, and rows 1 and 8 beside
    // it stay.
    for (uint16_t r = 0; r < 8; ++r) EXPECT_EQ(w.Doc().GetRowHeight(r, 0) == 0, r >= 1 && r <= 6) << r;
    // The collapsed group's button shows it again.
    const TxOutlineEntry* pGroup = w.Doc().GetOutlineTable(0)->GetRowArray().GetEntry(0, 0);
    ASSERT_TRUE(pGroup && pGroup->IsHidden());
    bool bHit = false;
    // Searches down the first lane from the end of the header zone, as the button's height depends
    // on the rows shown. It stops at the first group button, since Execute changes the layout
    // being searched.
    for (int32_t y = nOffset; y < 200 && !bHit; ++y)
        if (rRows.HitButton(Point(nLane0 + 5, y), nLevel, nEntry, bLevelButton, aRect) && !bLevelButton) {
            rRows.Execute(nLevel, nEntry, false);
            bHit = true;
        }
    EXPECT_TRUE(bHit);
    EXPECT_NE(w.Doc().GetRowHeight(1, 0), 0);
    // The groups inside were only out of sight, not collapsed: they show.
    EXPECT_NE(w.Doc().GetRowHeight(3, 0), 0);
    EXPECT_TRUE(w.Run(PLX_SID_UNDO).bExecuted);
    // Opening the group was a step of its own, so undo collapses it again.
    EXPECT_EQ(w.Doc().GetRowHeight(1, 0), 0);
}

TEST(TxDatabaseCommandsTest, BereichFestlegenNamesTheDataAroundTheCursor) {
    DBWindow w;
    w.Cursor(1, 3);
    // The dialog stays open beside the table over the data at the cursor.
    ASSERT_TRUE(w.Run(TX_SID_DEFINE_DBNAME).bDone);
    TxDbNameDialog* p = TxGetDbRangeDialog();
    ASSERT_NE(p, nullptr);
    // While the dialog is open, the same command is refused.
    EXPECT_FALSE(w.Run(TX_SID_DEFINE_DBNAME).bDone);
    // B4 lies in the list, and the data around it is A1:C7, with labels found in the first row and
    // the box for them checked.
    EXPECT_EQ(Ctl<FixedText>(*p, 12).GetText().ToUtf8(), "$Tabelle1.$A$1:$C$7");
    EXPECT_TRUE(Ctl<CheckBox>(*p, 13).IsChecked());
    // An area marked in the table replaces it.
    w.pView->SetReference(0, 0, 0, 2, 5, 0);
    EXPECT_EQ(Ctl<FixedText>(*p, 12).GetText().ToUtf8(), "$Tabelle1.$A$1:$C$6");
    Ctl<Edit>(*p, 20).Type(String("Kunden"));
    Ctl<PushButton>(*p, 100).Click();
    EXPECT_EQ(TxGetDbRangeDialog(), nullptr);
    Application::Reschedule();
    const TxDatabaseRange* pRange = w.Doc().GetDBAtCursor(0, 0, 0);
    ASSERT_NE(pRange, nullptr);
    EXPECT_EQ(pRange->GetName().ToUtf8(), "Kunden");
    // The range takes the area marked last, A1:C6, and not the data found when the dialog opened.
    EXPECT_TRUE(pRange->IsArea(0, 0, 0, 2, 5));
    EXPECT_TRUE(pRange->HasHeader());
    // A name that is none keeps the dialog open with its message; Remove
    // takes a range of the list away.
    w.Cursor(1, 3);
    ASSERT_TRUE(w.Run(TX_SID_DEFINE_DBNAME).bDone);
    p = TxGetDbRangeDialog();
    ASSERT_NE(p, nullptr);
    // A name may not begin with a digit, so OK shows the message and does not close.
    Ctl<Edit>(*p, 20).Type(String("1a"));
    w.aBoxes.ExpectBox(BOX_ERROR, String("ein Name beginnt"), RET_OK);
    Ctl<PushButton>(*p, 100).Click();
    ASSERT_EQ(TxGetDbRangeDialog(), p);
    // After the message the focus is in the name field, ready for a correction.
    EXPECT_EQ(p->GetFocusControl(), &Ctl<Edit>(*p, 20));
    Ctl<ListBox>(*p, 10).Select(0);
    Ctl<PushButton>(*p, 4).Click();
    EXPECT_EQ(Ctl<ListBox>(*p, 10).GetEntryCount(), 0);
    Ctl<PushButton>(*p, 100).Click();
    Application::Reschedule();
    // The dialog's own list was empty before; after OK the document has no range either.
    EXPECT_EQ(w.Doc().GetDBCollection()->GetCount(), 0);
    // The removal can be undone as a document step, and Kunden is back under its name.
    EXPECT_TRUE(w.Run(PLX_SID_UNDO).bExecuted);
    ASSERT_NE(w.Doc().GetDBAtCursor(0, 0, 0), nullptr);
    EXPECT_EQ(w.Doc().GetDBAtCursor(0, 0, 0)->GetName().ToUtf8(), "Kunden");
    w.NoBoxesLeft();
}

TEST(TxDatabaseCommandsTest, TheNameDialogStaysOpenAndTakesTheMarkedCells) {
    DBWindow w;
    w.Mark(1, 1, 1, 6);
    ASSERT_TRUE(w.Run(TX_SID_DEFINE_NAME).bDone);
    TxNameDialog* pDlg = TxGetNameDialog();
    ASSERT_NE(pDlg, nullptr);
    // In this mode a mark made in the table goes to the open dialog and does not move the cursor.
    EXPECT_TRUE(w.aApp.IsRefInputMode());
    EXPECT_EQ(Ctl<Edit>(*pDlg, 12).GetText().ToUtf8(), "$Tabelle1.$B$2:$B$7");
    // A second one does not open while it is.
    EXPECT_FALSE(w.Run(TX_SID_DEFINE_NAME).bDone);
    // Cells marked in the table go into the reference field.
    w.pView->SetReference(2, 6, 0, 2, 1, 0);
    // The corners were given from bottom to top, rows 7 to 2, and are put in order for the text.
    EXPECT_EQ(Ctl<Edit>(*pDlg, 12).GetText().ToUtf8(), "$Tabelle1.$C$2:$C$7");
    Ctl<Edit>(*pDlg, 20).Type(String("Betrag"));
    Ctl<PushButton>(*pDlg, 100).Click();
    EXPECT_EQ(TxGetNameDialog(), nullptr);
    EXPECT_FALSE(w.aApp.IsRefInputMode());
    Application::Reschedule();
    uint16_t nIndex = 0;
    ASSERT_TRUE(w.Doc().GetRangeName()->SearchName(String("Betrag"), nIndex));
    String aSymbol;
    w.Doc().GetRangeName()->GetRange(nIndex)->GetSymbol(aSymbol);
    // Read from the document and not from the dialog: OK has stored the name with the reference
    // marked last.
    EXPECT_EQ(aSymbol.ToUtf8(), "$Tabelle1.$C$2:$C$7");
    // A formula over the name computes with it.
    w.Doc().SetString(5, 0, 0, String("=SUMME(Betrag)"));
    // 40 + 10 + 30 + 20 + 50 + 60 = 210. Reading the value is enough to have the new formula
    // computed.
    EXPECT_EQ(w.Doc().GetValue(5, 0, 0), 210.0);
    // Cancel closes without a change; marking then moves the cursor again.
    ASSERT_TRUE(w.Run(TX_SID_DEFINE_NAME).bDone);
    pDlg = TxGetNameDialog();
    ASSERT_NE(pDlg, nullptr);
    Ctl<Edit>(*pDlg, 20).Type(String("Nicht"));
    // Cancel drops the typed name, so searching for it in the document finds nothing.
    Ctl<PushButton>(*pDlg, 102).Click();
    EXPECT_FALSE(w.Doc().GetRangeName()->SearchName(String("Nicht"), nIndex));
    EXPECT_EQ(TxGetNameDialog(), nullptr);
    Application::Reschedule();
    w.NoBoxesLeft();
}

// A reference dialog left open holds its document and shell: closing the
// document's window closes it first.
TEST(TxDatabaseCommandsTest, ClosingTheDocumentClosesAnOpenNameDialog) {
    // No DBWindow here: this test runs the real main loop and closes the document through the
    // document list, as the program does.
    ScriptedDialogs aNoBoxes;
    TxApplication aApp;
    ASSERT_TRUE(Application::Init());
    bool bOpened = false, bClosed = false;
    // The posted function runs once Main handles events. Its results go into variables of the
    // test, which live longer than the loop and are checked after Main has returned.
    Application::PostUserEvent([&] {
        TxDocumentList& rList = TxGetDocumentList();
        if (TxDocShell* pDoc = rList.NewDocument()) {
            if (TxTabViewShell* pView = rList.GetViewShell(*pDoc))
                bOpened = TxOpenNameDialog(*pView->GetViewFunc(), nullptr) && TxGetNameDialog();
            // Both must hold: the document may close, and the dialog is gone by the time the call
            // returns.
            bClosed = rList.QueryCloseDocument(*pDoc) && !TxGetNameDialog();
        }
        rList.CloseAll();
        // Ends the main loop; without it Main would not return.
        aApp.GetDispatcher().Execute(PLX_SID_QUITAPP);
    });
    char aName[] = "tabrix3";
    // The argument list ends with a null pointer, as main's does.
    char* aArgv[] = {aName, nullptr};
    EXPECT_EQ(aApp.Main(1, aArgv), 0);
    EXPECT_TRUE(bOpened);
    EXPECT_TRUE(bClosed);
    EXPECT_TRUE(aNoBoxes.GetUnexpected().empty());
}

TEST(TxDatabaseCommandsTest, TheProgramsEndClosesAnOpenNameDialog) {
    {
        // The inner block makes the window and its application end with the dialog still open, and
        // the check comes after that.
        DBWindow w;
        ASSERT_TRUE(w.Run(TX_SID_DEFINE_NAME).bDone);
        ASSERT_NE(TxGetNameDialog(), nullptr);
    }
    // The pointer to the open dialog is kept outside the window, so it must be null now and not
    // point to a destroyed dialog.
    EXPECT_EQ(TxGetNameDialog(), nullptr);
}

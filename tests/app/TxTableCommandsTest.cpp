// The commands on whole tables and on protection, as the menus send them
// through the dispatcher to a document window, their dialogs answered by
// script: names proposed, refused and corrected; tables moved within the
// document and into a new one; hiding and showing; protection with a
// password through a save and a reload; the states the menus show.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TxTestWindow.h"
#include "app/TxAppOptions.h"
#include "app/TxApplication.h"
#include "app/TxDocShell.h"
#include "app/TxFileCommands.h"
#include "app/TxTabViewShell.h"
#include "app/TxTableCommands.h"
#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxTable.h"
#include "core/TxUserList.h"
#include "dialogs/TxMoveTableDialog.h"
#include "dialogs/TxNewScenarioDialog.h"
#include "dialogs/TxOptionsDialog.h"
#include "dialogs/TxSelectEntryDialog.h"
#include "dialogs/TxStringInputDialog.h"
#include "obgui/Controls.h"
#include "obgui/DialogSeam.h"
#include "obgui/MessageBox.h"
#include "obgui/RecordingDevice.h"
#include "plxapp/PlxUndoManager.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxStringItem.h"
#include "rtools/PasswordHash.h"
#include "rtools/ResourceManager.h"
#include "view/TxGridPane.h"
#include "view/TxTabView.h"
#include "view/TxUndo.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"
#include "view/input/TxInputLine.h"

namespace {

// A new document with the tables Tabelle1..Tabelle3, 1 in A1 of each, in a
// window that the dispatcher serves.
struct TableWindow : TxServedWindow {
    explicit TableWindow(std::unique_ptr<TxDocShell> pLoaded = nullptr) : TxServedWindow(Fill, std::move(pLoaded)) {}
    static void Fill(TxDocument& rDoc) {
        rDoc.MakeTable(1);
        rDoc.MakeTable(2);
        for (uint16_t t = 0; t < 3; ++t) rDoc.SetValue(0, 0, t, t + 1);
    }
    TxViewFunc& View() { return *pView->GetViewFunc(); }
    // The tables' names in order, hidden ones in brackets.
    std::string Tables() {
        std::string a;
        for (uint16_t t = 0; t < Doc().GetTableCount(); ++t) {
            String s;
            Doc().GetTableName(t, s);
            a += (t ? "," : "") + (Doc().IsTableVisible(t) ? s.ToUtf8() : "(" + s.ToUtf8() + ")");
        }
        return a;
    }
    void Type(uint16_t nDialog, const char* pText) {
        aBoxes.ExpectDialog(nDialog, RET_OK,
                            [s = std::string(pText)](ModalDialog& r) { Ctl<Edit>(r, 10).Type(String::FromUtf8(s)); });
    }
    void NoBoxesLeft() {
        for (const String& r : aBoxes.GetUnexpected()) ADD_FAILURE() << r.ToUtf8();
        EXPECT_EQ(aBoxes.GetPending(), 0u);
    }
};

TEST(TxTableCommands, NamesProposedRefusedAndCounted) {
    struct Case {
        const char* what;
        uint16_t nSlot;
        std::vector<const char*> aTyped;  // every one but the last refused
        const char* pTables;
        uint16_t nCounter;  // from 3
        uint16_t nCurrent;
    } aCases[] = {
        {"the proposed name inserted before the current table",
         TX_SID_INSERT_TABLE,
         {"Tabelle4"},
         "Tabelle1,Tabelle4,Tabelle2,Tabelle3",
         4,
         1},
        {"the proposed name in other letter case counts",
         TX_SID_APPEND_TABLE,
         {"TABELLE4"},
         "Tabelle1,Tabelle2,Tabelle3,TABELLE4",
         4,
         3},
        {"another name leaves the counter", TX_SID_INSERT_TABLE, {"Umsatz"}, "Tabelle1,Umsatz,Tabelle2,Tabelle3", 3, 1},
        {"empty, blank, used and too long names are refused until one fits",
         TX_SID_INSERT_TABLE,
         {"", "zwei Worte", "tabelle3", "Kosten"},
         "Tabelle1,Kosten,Tabelle2,Tabelle3",
         3,
         1},
        {"a rename keeps the place", TX_SID_RENAME_TABLE, {"Tabelle1", "Mitte"}, "Tabelle1,Mitte,Tabelle3", 3, 1},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.what);
        TableWindow w;
        w.Doc().SetTableNameCounter(3);
        w.pView->GetView().SetTable(1);
        String aShown;
        for (size_t i = 0; i < c.aTyped.size(); ++i) {
            w.Type(RID_TX_STRING_INPUT_DIALOG, c.aTyped[i]);
            if (i + 1 < c.aTyped.size()) w.aBoxes.ExpectBox(BOX_QUERY, GetStringResource(123), RET_RETRY);
        }
        EXPECT_TRUE(w.Run(c.nSlot).bDone);
        EXPECT_EQ(w.Tables(), c.pTables);
        EXPECT_EQ(w.Doc().GetTableNameCounter(), c.nCounter);
        EXPECT_EQ(w.State().GetTableNo(), c.nCurrent);
        w.NoBoxesLeft();
    }
}

TEST(TxTableCommands, ARefusedNameCanBeGivenUp) {
    TableWindow w;
    w.Type(RID_TX_STRING_INPUT_DIALOG, "Tabelle2");
    w.aBoxes.ExpectBox(BOX_QUERY, GetStringResource(123), RET_CANCEL);
    EXPECT_FALSE(w.Run(TX_SID_INSERT_TABLE).bDone);
    EXPECT_EQ(w.Tables(), "Tabelle1,Tabelle2,Tabelle3");
    w.NoBoxesLeft();
}

// Changes of the tables record no undo: actions recorded before them would
// name tables by positions that no longer hold.
TEST(TxTableCommands, TableChangesForgetOlderUndoActions) {
    struct Case {
        const char* what;
        std::function<void(TableWindow&)> fnRun;
        const char* pTables;
        uint16_t nCurrent;
    } aCases[] = {
        {"delete the last of three", [](TableWindow& w) { EXPECT_TRUE(w.Run(TX_SID_DELETE_TABLE).bDone); },
         "Tabelle1,Tabelle2", 1},
        {"move table 1 to the end",
         [](TableWindow& w) {
             w.aBoxes.ExpectDialog(RID_TX_MOVE_TABLE_DIALOG, RET_OK, [](ModalDialog& r) {
                 Ctl<ListBox>(r, 4).Select(3);  // behind the last
             });
             w.pView->GetView().SetTable(0);
             EXPECT_TRUE(w.Run(TX_SID_MOVE_TABLE).bDone);
         },
         "Tabelle2,Tabelle3,Tabelle1", 2},
        {"move table 0 before table 2 (it lands at 1)",
         [](TableWindow& w) {
             w.aBoxes.ExpectDialog(RID_TX_MOVE_TABLE_DIALOG, RET_OK,
                                   [](ModalDialog& r) { Ctl<ListBox>(r, 4).Select(2); });
             w.pView->GetView().SetTable(0);
             EXPECT_TRUE(w.Run(TX_SID_MOVE_TABLE).bDone);
         },
         "Tabelle2,Tabelle1,Tabelle3", 1},
        {"copy table 2 to the front",
         [](TableWindow& w) {
             w.aBoxes.ExpectDialog(RID_TX_MOVE_TABLE_DIALOG, RET_OK, [](ModalDialog& r) {
                 Ctl<ListBox>(r, 4).Select(0);
                 Ctl<CheckBox>(r, 5).Click();
             });
             EXPECT_TRUE(w.Run(TX_SID_MOVE_TABLE).bDone);
         },
         "Tabelle3_2,Tabelle1,Tabelle2,Tabelle3", 0},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.what);
        TableWindow w;
        w.pView->GetView().SetTable(2);
        w.View().EnterData(1, 1, 2, String("5"));
        ASSERT_GT(w.pDoc->GetUndoManager()->GetUndoActionCount(), 0u);
        w.pDoc->SetModified(false);
        c.fnRun(w);
        EXPECT_EQ(w.Tables(), c.pTables);
        EXPECT_EQ(w.State().GetTableNo(), c.nCurrent);
        EXPECT_EQ(w.pDoc->GetUndoManager()->GetUndoActionCount(), 0u);
        EXPECT_TRUE(w.pDoc->IsModified());
        w.NoBoxesLeft();
    }
}

// Into a new document: the table arrives under its own name and the new
// document's first table goes, whatever either is called.
TEST(TxTableCommands, MoveIntoANewDocumentKeepsEveryTable) {
    for (const char* pName : {"Tabelle1", "xxxx", "XXXX_2"}) {
        SCOPED_TRACE(pName);
        TableWindow w;
        w.pView->GetView().SetTable(0);
        ASSERT_TRUE(w.Doc().RenameTable(0, String(pName)) || std::string(pName) == "Tabelle1");
        w.aBoxes.ExpectDialog(RID_TX_MOVE_TABLE_DIALOG, RET_OK, [](ModalDialog& r) {
            ListBox& rDocs = Ctl<ListBox>(r, 2);
            rDocs.Select(uint16_t(rDocs.GetEntryCount() - 1));  // a new document
        });
        TxDocumentList& rList = TxGetDocumentList();
        const uint16_t nBefore = rList.GetCount();
        EXPECT_TRUE(w.Run(TX_SID_MOVE_TABLE).bDone);
        ASSERT_EQ(rList.GetCount(), nBefore + 1);
        TxDocShell* pNew = rList.GetDocument(nBefore);
        TxDocument& rNew = *pNew->GetDocument();
        ASSERT_EQ(rNew.GetTableCount(), 1);
        String aName;
        rNew.GetTableName(0, aName);
        EXPECT_EQ(aName.ToUtf8(), pName);
        EXPECT_EQ(rNew.GetValue(0, 0, 0), 1.0);
        EXPECT_EQ(w.Tables(), "Tabelle2,Tabelle3");
        rList.Close(*pNew);
        w.NoBoxesLeft();
    }
}

// Into another open document, before its second table: a copy stays here.
TEST(TxTableCommands, CopyIntoAnotherOpenDocument) {
    TableWindow w;
    TxDocumentList& rList = TxGetDocumentList();
    TxDocShell* pOther = rList.NewDocument();
    ASSERT_NE(pOther, nullptr);
    TxDocument& rOther = *pOther->GetDocument();
    rOther.MakeTable(1);
    rOther.MakeTable(2);
    w.pView->GetView().SetTable(2);
    w.aBoxes.ExpectDialog(RID_TX_MOVE_TABLE_DIALOG, RET_OK, [&](ModalDialog& r) {
        ListBox& rDocs = Ctl<ListBox>(r, 2);
        // This window's document first, then the list's.
        rDocs.Select(uint16_t(rDocs.GetEntryPos(pOther->GetTitle())));
        Ctl<ListBox>(r, 4).Select(1);
        Ctl<CheckBox>(r, 5).Click();
    });
    EXPECT_TRUE(w.Run(TX_SID_MOVE_TABLE).bDone);
    std::string aNames;
    for (uint16_t t = 0; t < rOther.GetTableCount(); ++t) {
        String s;
        rOther.GetTableName(t, s);
        aNames += (t ? "," : "") + s.ToUtf8();
    }
    EXPECT_EQ(aNames, "Tabelle1,Tabelle3_2,Tabelle2,Tabelle3");
    EXPECT_EQ(rOther.GetValue(0, 0, 1), 3.0);
    EXPECT_TRUE(pOther->IsModified());
    EXPECT_EQ(w.Tables(), "Tabelle1,Tabelle2,Tabelle3");
    rList.Close(*pOther);
    w.NoBoxesLeft();
}

TEST(TxTableCommands, HideAndShow) {
    TableWindow w;
    w.pView->GetView().SetTable(1);
    // Hiding and showing are changes of the document: they are saved.
    w.pDoc->SetModified(false);
    EXPECT_TRUE(w.Run(TX_SID_HIDE_TABLE).bDone);
    EXPECT_TRUE(w.pDoc->IsModified());
    w.pView->GetView().SetTable(2);
    EXPECT_TRUE(w.Run(TX_SID_HIDE_TABLE).bDone);
    EXPECT_EQ(w.Tables(), "Tabelle1,(Tabelle2),(Tabelle3)");
    EXPECT_EQ(w.State().GetTableNo(), 0);
    w.pDoc->SetModified(false);
    // The only visible table stays.
    w.Run(TX_SID_HIDE_TABLE);
    EXPECT_EQ(w.Tables(), "Tabelle1,(Tabelle2),(Tabelle3)");
    EXPECT_FALSE(w.pDoc->IsModified());
    std::vector<std::string> aListed;
    w.aBoxes.ExpectDialog(RID_TX_SELECT_ENTRY_DIALOG, RET_OK, [&](ModalDialog& r) {
        ListBox& rList = Ctl<ListBox>(r, 10);
        for (uint16_t i = 0; i < rList.GetEntryCount(); ++i) aListed.push_back(rList.GetEntry(i).ToUtf8());
        rList.Select(1);
    });
    EXPECT_TRUE(w.Run(TX_SID_SHOW_TABLE).bDone);
    EXPECT_EQ(aListed, (std::vector<std::string>{"Tabelle2", "Tabelle3"}));
    EXPECT_EQ(w.Tables(), "Tabelle1,(Tabelle2),Tabelle3");
    EXPECT_EQ(w.State().GetTableNo(), 2);
    EXPECT_TRUE(w.pDoc->IsModified());
    w.NoBoxesLeft();
}

std::string ReadFile(const std::string& rPath) {
    std::ifstream in(rPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Protected with a password, saved and opened again: the file holds no
// trace of the password, an empty or wrong one is refused with the message,
// the right one removes the protection.
TEST(TxTableCommands, ProtectionWithAPasswordThroughTheFile) {
    char aTempl[] = "/tmp/txtablecmd-XXXXXX";
    ASSERT_NE(mkdtemp(aTempl), nullptr);
    const std::string aFile = std::string(aTempl) + "/geschuetzt.txd";
    {
        TableWindow w;
        for (uint16_t nSlot : {TX_SID_PROTECT_TABLE, TX_SID_PROTECT_DOC}) {
            w.aBoxes.ExpectDialog(RID_TX_STRING_INPUT_DIALOG, RET_OK, [](ModalDialog& r) {
                Edit& rEdit = Ctl<Edit>(r, 10);
                EXPECT_TRUE(rEdit.GetStyle() & WB_PASSWORD);
                rEdit.Type(String("Geheim9"));
            });
            EXPECT_TRUE(w.Run(nSlot).bDone);
        }
        EXPECT_TRUE(w.Doc().IsTabProtected(0));
        EXPECT_TRUE(w.Doc().IsDocProtected());
        ASSERT_TRUE(w.pDoc->SaveFileAs(String(aFile.c_str())));
        w.NoBoxesLeft();
    }
    EXPECT_EQ(ReadFile(aFile).find("Geheim9"), std::string::npos);
    auto pLoaded = std::make_unique<TxDocShell>();
    ASSERT_TRUE(pLoaded->OpenFile(String(aFile.c_str())));
    TableWindow w(std::move(pLoaded));
    ASSERT_TRUE(w.Doc().IsTabProtected(0));
    ASSERT_TRUE(w.Doc().IsDocProtected());
    const String aWrong = ResourceManager(String("tabrix3")).GetString(25145);
    for (uint16_t nSlot : {TX_SID_PROTECT_TABLE, TX_SID_PROTECT_DOC}) {
        for (const char* pTyped : {"", "geheim9", "Geheim9 "}) {
            SCOPED_TRACE(pTyped);
            w.Type(RID_TX_STRING_INPUT_DIALOG, pTyped);
            w.aBoxes.ExpectBox(BOX_INFO, aWrong, RET_OK);
            EXPECT_FALSE(w.Run(nSlot).bDone);
        }
        // Cancelled: nothing asked further, nothing changed.
        w.aBoxes.ExpectDialog(RID_TX_STRING_INPUT_DIALOG, RET_CANCEL);
        EXPECT_FALSE(w.Run(nSlot).bDone);
    }
    EXPECT_TRUE(w.Doc().IsTabProtected(0));
    EXPECT_TRUE(w.Doc().IsDocProtected());
    for (uint16_t nSlot : {TX_SID_PROTECT_TABLE, TX_SID_PROTECT_DOC}) {
        w.Type(RID_TX_STRING_INPUT_DIALOG, "Geheim9");
        EXPECT_TRUE(w.Run(nSlot).bDone);
    }
    EXPECT_FALSE(w.Doc().IsTabProtected(0));
    EXPECT_FALSE(w.Doc().IsDocProtected());
    w.NoBoxesLeft();
    std::error_code e;
    std::filesystem::remove_all(aTempl, e);
}

// Protection without a password is removed without a question.
TEST(TxTableCommands, ProtectionWithoutAPassword) {
    TableWindow w;
    w.Type(RID_TX_STRING_INPUT_DIALOG, "");
    EXPECT_TRUE(w.Run(TX_SID_PROTECT_TABLE).bDone);
    EXPECT_TRUE(w.Doc().IsTabProtected(0));
    EXPECT_TRUE(w.Run(TX_SID_PROTECT_TABLE).bDone);
    EXPECT_FALSE(w.Doc().IsTabProtected(0));
    w.NoBoxesLeft();
}

// The states the menus and the status bar show for typical situations of
// the cursor and the tables.
TEST(TxTableCommands, StatesOfTypicalSituations) {
    struct Case {
        const char* what;
        std::function<void(TableWindow&)> fnSetUp;
        const char* pStatus;  // the status bar's first field
        bool bTableProtected, bDocProtected, bCanDelete, bCanHide;
    } aCases[] = {
        {"a number under the cursor", [](TableWindow&) {}, "Summe=1", false, false, true, true},
        {"numbers, a text and a formula marked",
         [](TableWindow& w) {
             w.Doc().SetValue(0, 1, 0, 2.5);
             w.Doc().SetString(0, 2, 0, String("Text"));
             w.View().EnterData(0, 3, 0, String("=A1*10"));
             w.Doc().SetMarkArea(0, 0, 0, 0, 3, 0);
         },
         "Summe=13,5", false, false, true, true},
        {"a text cell", [](TableWindow& w) { w.Doc().SetString(0, 0, 0, String("Text")); }, "Summe=0", false, false,
         true, true},
        {"a formula with an error", [](TableWindow& w) { w.View().EnterData(0, 0, 0, String("=1/0")); }, nullptr, false,
         false, true, true},
        {"a protected table and document",
         [](TableWindow& w) {
             w.View().Protect(0, String("x"));
             w.View().Protect(-1, String());
         },
         "Summe=1", true, true, true, true},
        {"the only visible table",
         [](TableWindow& w) {
             w.Doc().SetTableVisible(1, false);
             w.Doc().SetTableVisible(2, false);
         },
         "Summe=1", false, false, true, false},
        {"the only table",
         [](TableWindow& w) {
             w.Doc().DeleteTable(2);
             w.Doc().DeleteTable(1);
         },
         "Summe=1", false, false, false, false},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.what);
        TableWindow w;
        c.fnSetUp(w);
        PlxDispatcher& d = w.aApp.GetDispatcher();
        PlxStateAnswer aStatus = d.QueryState(TX_SID_STATUS_FIELD);
        ASSERT_TRUE(aStatus.pItem && aStatus.pItem->IsA(PlxStringItem::StaticType()));
        const std::string aText = static_cast<const PlxStringItem&>(*aStatus.pItem).GetValue().ToUtf8();
        if (c.pStatus)
            EXPECT_EQ(aText, c.pStatus);
        else
            EXPECT_EQ(aText.find("Summe"), std::string::npos) << aText;
        EXPECT_EQ(d.QueryState(TX_SID_PROTECT_TABLE).IsChecked(), c.bTableProtected);
        EXPECT_EQ(d.QueryState(TX_SID_PROTECT_DOC).IsChecked(), c.bDocProtected);
        EXPECT_EQ(d.QueryState(TX_SID_DELETE_TABLE).IsEnabled(), c.bCanDelete);
        EXPECT_EQ(d.QueryState(TX_SID_HIDE_TABLE).IsEnabled(), c.bCanHide);
        EXPECT_TRUE(d.QueryState(TX_SID_INSERT_TABLE).IsEnabled());
    }
}

// The switches show their state and turn it over.
TEST(TxTableCommands, SwitchesAndRecalculation) {
    TableWindow w;
    PlxDispatcher& d = w.aApp.GetDispatcher();
    for (uint16_t nSlot : {TX_SID_TOGGLE_INPUTLINE, TX_SID_TOGGLE_HEADERS, TX_SID_TOGGLE_SYNTAX, TX_SID_AUTO_CALC}) {
        SCOPED_TRACE(nSlot);
        const bool bBefore = d.QueryState(nSlot).IsChecked();
        EXPECT_TRUE(w.Run(nSlot).bDone);
        EXPECT_EQ(d.QueryState(nSlot).IsChecked(), !bBefore);
        EXPECT_TRUE(w.Run(nSlot).bDone);
        EXPECT_EQ(d.QueryState(nSlot).IsChecked(), bBefore);
    }
    EXPECT_TRUE(w.State().HasHeaders());
    // Without the input line the grid takes its room.
    TxInputLine* pLine = w.pView->GetInputController()->GetInputLine();
    ASSERT_NE(pLine, nullptr);
    w.pView->GetWindow().SetSizePixel(Size(500, 300));
    w.pView->Resize();
    EXPECT_TRUE(pLine->IsVisible());
    w.Run(TX_SID_TOGGLE_INPUTLINE);
    EXPECT_FALSE(pLine->IsVisible());
    w.Run(TX_SID_TOGGLE_INPUTLINE);
    EXPECT_TRUE(pLine->IsVisible());
    // Without automatic calculation a formula waits for Neu berechnen.
    w.View().EnterData(1, 0, 0, String("=A1+1"));
    EXPECT_EQ(w.Doc().GetValue(1, 0, 0), 2.0);
    w.Run(TX_SID_AUTO_CALC);
    ASSERT_FALSE(w.Doc().GetAutoCalc());
    w.View().EnterData(0, 0, 0, String("5"));
    EXPECT_EQ(w.Doc().GetValue(1, 0, 0), 2.0);
    EXPECT_TRUE(w.Run(TX_SID_RECALC).bDone);
    EXPECT_EQ(w.Doc().GetValue(1, 0, 0), 6.0);
}

// Laying the window out anew is no change of the document.
TEST(TxTableCommands, AResizeLeavesTheDocumentUnmodified) {
    TableWindow w;
    w.pDoc->SetModified(false);
    w.pView->GetWindow().SetSizePixel(Size(500, 300));
    w.pView->Resize();
    w.pView->InnerResizePixel(Point(10, 10), Size(400, 250));
    w.pView->OuterResizePixel(Point(0, 0), Size(420, 260));
    EXPECT_FALSE(w.pDoc->IsModified());
}

// What the grid pane draws of A1:C4: the texts and whether lines (the
// grid) and the red note mark appear.
std::vector<std::string> Picture(TableWindow& w) {
    RecordingDevice aDev;
    aDev.SetOutputSizePixel(Size(300, 100));
    w.pView->GetView().HideCursors();
    w.pView->GetView().GetActivePane()->PaintCells(aDev, Rectangle(0, 0, 299, 99));
    std::vector<std::string> a;
    bool bLines = false, bNote = false;
    for (const std::string& s : aDev.GetList()) {
        if (s.rfind("Text", 0) == 0) a.push_back(s.substr(0, s.find(" font=")));
        if (s.rfind("Line", 0) == 0) bLines = true;
        if (s.rfind("Rect", 0) == 0 && s.find("brush=FF0000") != std::string::npos) bNote = true;
    }
    a.push_back(bLines ? "lines" : "no lines");
    a.push_back(bNote ? "note mark" : "no note mark");
    return a;
}

// Extras > Optionen...: the view page's switches change what the window
// shows; the lists page adds, changes and removes user lists.
TEST(TxTableCommands, OptionsChangeTheViewAndTheLists) {
    TableWindow w;
    w.Doc().SetValue(0, 1, 0, 0.0);
    w.View().EnterData(0, 2, 0, String("=A1*2"));
    TxNote aNote;
    aNote.SetText(String("Hinweis"));
    w.View().SetNote(1, 0, 0, aNote);
    const std::vector<std::string> aBefore = Picture(w);
    EXPECT_EQ(aBefore, (std::vector<std::string>{"Text 68,1 \"1\"", "Text 68,18 \"0\"", "Text 68,35 \"2\"", "lines",
                                                 "note mark"}));
    // Cancelled: nothing changes.
    w.aBoxes.ExpectDialog(RID_TX_OPTIONS_DIALOG, RET_CANCEL, [](ModalDialog& r) { Ctl<CheckBox>(r, 6).Click(); });
    EXPECT_FALSE(w.Run(TX_SID_OPTIONS).bDone);
    EXPECT_EQ(Picture(w), aBefore);
    // Formulas instead of values, no zero values, no grid, no note marks,
    // no headers; a new list and the first one removed.
    const TxUserListSet aOld(*GetUserListSet());
    w.aBoxes.ExpectDialog(RID_TX_OPTIONS_DIALOG, RET_OK, [](ModalDialog& r) {
        for (uint16_t n : {8, 9, 6, 10, 5}) Ctl<CheckBox>(r, n).Click();
        Ctl<PushButton>(r, 25).Click();
        Ctl<PushButton>(r, 23).Click();
        Ctl<MultiLineEdit>(r, 22).Type(
            String("Nord\n S\xFC"
                   "d \n\nOst"));
        Ctl<PushButton>(r, 24).Click();
    });
    EXPECT_TRUE(w.Run(TX_SID_OPTIONS).bDone);
    EXPECT_EQ(Picture(w),
              (std::vector<std::string>{"Text 68,1 \"1\"", "Text 1,35 \"=A1*2\"", "no lines", "no note mark"}));
    EXPECT_FALSE(w.State().HasHeaders());
    const TxUserListSet& rLists = *GetUserListSet();
    ASSERT_EQ(rLists.GetCount(), aOld.GetCount());
    EXPECT_EQ(rLists.GetList(0)->GetString(), aOld.GetList(1)->GetString());
    EXPECT_EQ(rLists.GetList(rLists.GetCount() - 1)->GetString(), String("Nord,S\xFC"
                                                                         "d,Ost"));
    SetUserListSet(&aOld);
    w.NoBoxesLeft();
}

// Extras > Optionen...: the grid colour paints the lines anew; the general
// pages sign new notes with the user's name, keep that many undo steps and
// are stored for the next start.
TEST(TxTableCommands, OptionsGridColourAndGeneralPages) {
    TableWindow w;
    // The options file is the test program's: the next tests find it as it was.
    struct Restore {
        const TxGeneralOptions aOld = TxGetGeneralOptions();
        ~Restore() { TxSetGeneralOptions(aOld); }
    } aRestore;
    auto GridPens = [&w] {
        RecordingDevice aDev;
        aDev.SetOutputSizePixel(Size(300, 100));
        w.pView->GetView().HideCursors();
        w.pView->GetView().GetActivePane()->PaintCells(aDev, Rectangle(0, 0, 299, 99));
        std::set<std::string> a;
        for (const std::string& s : aDev.GetList())
            if (s.rfind("Line", 0) == 0) a.insert(s.substr(s.find(" pen=") + 5, 6));
        return a;
    };
    EXPECT_EQ(GridPens(), std::set<std::string>{"C0C0C0"});
    w.aBoxes.ExpectDialog(RID_TX_OPTIONS_DIALOG, RET_OK, [](ModalDialog& r) {
        Ctl<ListBox>(r, 1).Select(2);  // Grün
        Ctl<NumericField>(r, 43).Type(String("3"));
        Ctl<Edit>(r, 52).Type(String("Erika"));
        Ctl<Edit>(r, 53).Type(String("Mustermann"));
    });
    EXPECT_TRUE(w.Run(TX_SID_OPTIONS).bDone);
    EXPECT_EQ(GridPens(), std::set<std::string>{"008000"});
    EXPECT_EQ(w.State().GetViewOptions().GetGridColorName().ToUtf8(), "Grün");
    EXPECT_EQ(TxGetNoteAuthor().ToUtf8(), "Erika Mustermann");
    EXPECT_EQ(w.pDoc->GetUndoManager()->GetMaxUndoActionCount(), 3);
    for (int i = 0; i < 5; ++i) w.View().EnterData(uint16_t(i), 5, 0, String("1"));
    EXPECT_EQ(w.pDoc->GetUndoManager()->GetUndoActionCount(), 3u);
    // Read back as the next start reads them; a damaged line keeps the default.
    TxLoadGeneralOptions();
    EXPECT_EQ(TxGetGeneralOptions().nUndoSteps, 3);
    EXPECT_EQ(TxGetGeneralOptions().aUserData[2].ToUtf8(), "Mustermann");
    {
        std::ofstream aOut(TxGetOptionsFileName().ToUtf8(), std::ios::app);
        aOut << "RueckgaengigSchritte=999\nUnbekannt=1\n";
    }
    TxLoadGeneralOptions();
    EXPECT_EQ(TxGetGeneralOptions().nUndoSteps, 3);
    w.NoBoxesLeft();
}

// Extras > Szenarien...: a scenario of the marked cells behind the table,
// applied by name or chosen from the list; applying forgets the older undo
// actions, which would act on cells that changed.
TEST(TxTableCommands, ScenariosMadeAndApplied) {
    TableWindow w;
    w.Doc().SetValue(0, 1, 0, 2.0);
    // Without a mark: the message says what to do.
    w.aBoxes.ExpectBox(BOX_INFO, GetStringResource(120), RET_OK);
    EXPECT_FALSE(w.Run(TX_SID_SCENARIO_MANAGER).bDone);
    w.Doc().SetMarkArea(0, 0, 0, 0, 1, 0);
    String aProposed;
    w.aBoxes.ExpectDialog(RID_TX_NEW_SCENARIO_DIALOG, RET_OK,
                          [&](ModalDialog& r) { aProposed = Ctl<Edit>(r, 1).GetText(); });
    EXPECT_TRUE(w.Run(TX_SID_SCENARIO_MANAGER).bDone);
    EXPECT_EQ(aProposed.ToUtf8(), "Tabelle1_Szenario_1");
    EXPECT_EQ(w.Tables(), "Tabelle1,Tabelle1_Szenario_1,Tabelle2,Tabelle3");
    ASSERT_TRUE(w.Doc().IsScenario(1));
    EXPECT_EQ(w.State().GetTableNo(), 1);
    // The scenario's values, then back on the table: applied by name.
    w.View().EnterData(0, 0, 1, String("10"));
    w.View().EnterData(0, 1, 1, String("20"));
    w.pView->GetView().SetTable(0);
    w.View().EnterData(3, 3, 0, String("x"));
    ASSERT_GT(w.pDoc->GetUndoManager()->GetUndoActionCount(), 0u);
    PlxItemSet aArgs(*w.aApp.GetPool(), TX_SID_SELECT_SCENARIO, TX_SID_SELECT_SCENARIO);
    aArgs.Put(PlxStringItem(TX_SID_SELECT_SCENARIO, String("Tabelle1_Szenario_1")));
    EXPECT_TRUE(w.aApp.GetDispatcher().Execute(TX_SID_SELECT_SCENARIO, PLX_CALL_SYNCHRON, &aArgs).bDone);
    EXPECT_EQ(w.Doc().GetValue(0, 0, 0), 10.0);
    EXPECT_EQ(w.Doc().GetValue(0, 1, 0), 20.0);
    EXPECT_EQ(w.pDoc->GetUndoManager()->GetUndoActionCount(), 0u);
    // A second scenario goes behind the first; the list offers both.
    w.Doc().SetMarkArea(0, 0, 0, 0, 0, 0);
    w.aBoxes.ExpectDialog(RID_TX_NEW_SCENARIO_DIALOG, RET_OK,
                          [&](ModalDialog& r) { aProposed = Ctl<Edit>(r, 1).GetText(); });
    EXPECT_TRUE(w.Run(TX_SID_SCENARIO_MANAGER).bDone);
    EXPECT_EQ(aProposed.ToUtf8(), "Tabelle1_Szenario_2");
    w.View().EnterData(0, 0, 2, String("7"));
    w.pView->GetView().SetTable(0);
    std::vector<std::string> aListed;
    w.aBoxes.ExpectDialog(RID_TX_SELECT_ENTRY_DIALOG, RET_OK, [&](ModalDialog& r) {
        ListBox& rList = Ctl<ListBox>(r, 10);
        for (uint16_t i = 0; i < rList.GetEntryCount(); ++i) aListed.push_back(rList.GetEntry(i).ToUtf8());
        rList.Select(1);
    });
    EXPECT_TRUE(w.Run(TX_SID_SELECT_SCENARIO).bDone);
    EXPECT_EQ(aListed, (std::vector<std::string>{"Tabelle1_Szenario_1", "Tabelle1_Szenario_2"}));
    EXPECT_EQ(w.Doc().GetValue(0, 0, 0), 7.0);
    EXPECT_EQ(w.Doc().GetValue(0, 1, 0), 20.0);
    w.NoBoxesLeft();
}

}  // namespace

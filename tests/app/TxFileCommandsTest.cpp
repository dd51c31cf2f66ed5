// The file commands on the open documents, headless: the file dialogs and
// boxes answered by the script (an unexpected one fails the test), the
// command line opening each file, names outside code page 1252.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "app/TxDocShell.h"
#include "app/TxFileCommands.h"
#include "core/TxDocument.h"
#include "obgui/Controls.h"
#include "obgui/DialogSeam.h"
#include "plxapp/PlxApplication.h"

namespace {

namespace fs = std::filesystem;

class FileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char aTemplate[] = "/tmp/txfilecmd-test-XXXXXX";
        ASSERT_NE(mkdtemp(aTemplate), nullptr);
        aDir_ = aTemplate;
    }
    void TearDown() override {
        for (const String& r : aBoxes_.GetUnexpected()) ADD_FAILURE() << "unexpected " << r.ToUtf8();
        EXPECT_EQ(aBoxes_.GetPending(), 0u);
        fs::remove_all(aDir_);
    }
    std::string Path(const std::string& rName) const { return aDir_ + "/" + rName; }
    void ExpectFile(const std::string& rPath, uint16_t nFilter) {
        FileDialogAnswer a;
        a.bOk = true;
        a.aPath = String(rPath.c_str());  // the system's UTF-8 bytes
        a.nFilter = nFilter;
        aBoxes_.ExpectFile(a);
    }
    std::string aDir_;
    ScriptedDialogs aBoxes_;
};

TEST_F(FileCommandsTest, NewSaveAsksForANameOnceThenOpensAgain) {
    TxDocumentList aList;
    TxDocShell* pNew = aList.NewDocument();
    ASSERT_NE(pNew, nullptr);
    EXPECT_TRUE(pNew->GetDocument()->HasTable(0));
    EXPECT_FALSE(pNew->IsModified());
    pNew->GetDocument()->SetValue(1, 1, 0, 42.0);
    pNew->SetDocumentModified(true);

    ExpectFile(Path("neu.txd"), 0);
    ASSERT_TRUE(aList.Save());  // no file yet: the dialog asks
    EXPECT_FALSE(pNew->IsModified());
    pNew->GetDocument()->SetValue(1, 2, 0, 43.0);
    ASSERT_TRUE(aList.Save());  // into the same file, no dialog

    ExpectFile(Path("neu.txd"), 0);
    TxDocShell* pOpened = aList.OpenWithDialog();
    ASSERT_NE(pOpened, nullptr);
    EXPECT_EQ(aList.GetCount(), 2);
    EXPECT_EQ(aList.GetCurrent(), pOpened);
    EXPECT_DOUBLE_EQ(pOpened->GetDocument()->GetValue(1, 2, 0), 43.0);

    // Speichern unter… as CSV: the export list is native, Lotus, CSV.
    ExpectFile(Path("neu.csv"), 2);
    ASSERT_TRUE(aList.SaveWithDialog());
    std::ifstream aIn(Path("neu.csv"), std::ios::binary);
    std::string aCsv((std::istreambuf_iterator<char>(aIn)), std::istreambuf_iterator<char>());
    EXPECT_EQ(aCsv, "\"\";\"\"\r\n\"\";\"42\"\r\n\"\";\"43\"\r\n");
}

TEST_F(FileCommandsTest, CommandLineOpensEachFile) {
    {
        TxDocumentList aList;
        TxDocShell* p = aList.NewDocument();
        p->GetDocument()->SetString(0, 0, 0, String("eins"));
        ASSERT_TRUE(p->SaveFileAs(String(Path("a.txd").c_str())));
        ASSERT_TRUE(p->SaveFileAs(String(Path("b.txd").c_str())));
    }
    // A file in a folder that is not there cannot be made: told, skipped.
    std::string a = Path("a.txd"), b = Path("b.txd"), missing = Path("fehlt/fehlt.txd");
    char aProgram[] = "tabrix3";
    char* aArgv[] = {aProgram, a.data(), missing.data(), b.data(), nullptr};
    aBoxes_.ExpectBox(BOX_ERROR, String("nicht gefunden"), RET_OK);
    TxDocumentList aList;
    EXPECT_EQ(aList.OpenCommandLine(4, aArgv), 2);
    ASSERT_EQ(aList.GetCount(), 2);
    EXPECT_EQ(aList.GetDocument(0)->GetTitle().ToUtf8(), "a.txd");
    EXPECT_EQ(aList.GetDocument(1)->GetTitle().ToUtf8(), "b.txd");
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(FileCommandsTest, CommandLineNameOfANewFile) {
    // "tabrix3 neu.txd" in an existing folder: an empty document under that
    // title; nothing is written until Speichern, which needs no dialog.
    std::string aNew = Path("neu.txd");
    char aProgram[] = "tabrix3";
    char* aArgv[] = {aProgram, aNew.data(), nullptr};
    TxDocumentList aList;
    EXPECT_EQ(aList.OpenCommandLine(2, aArgv), 1);
    ASSERT_EQ(aList.GetCount(), 1);
    EXPECT_EQ(aList.GetCurrent()->GetTitle().ToUtf8(), "neu.txd");
    EXPECT_FALSE(fs::exists(aNew));
    aList.GetCurrent()->GetDocument()->SetString(0, 0, 0, String("42"));
    ASSERT_TRUE(aList.Save());
    ASSERT_TRUE(fs::exists(aNew));
    TxDocumentList aAgain;
    ASSERT_TRUE(aAgain.OpenFile(aNew));
    String aText;
    aAgain.GetCurrent()->GetDocument()->GetInputString(0, 0, 0, aText);
    EXPECT_EQ(aText.ToUtf8(), "42");
}

TEST_F(FileCommandsTest, CancelledDialogsAndForeignNames) {
    TxDocumentList aList;
    aBoxes_.ExpectFile(FileDialogAnswer());  // cancelled
    EXPECT_EQ(aList.OpenWithDialog(), nullptr);
    EXPECT_EQ(aList.GetCount(), 0);

    aList.NewDocument();
    // A Cyrillic name has no code page 1252 spelling: told, nothing written.
    const std::string aCyrillic = Path("\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.txd");
    ExpectFile(aCyrillic, 0);
    aBoxes_.ExpectBox(BOX_ERROR, String("Zeichen"), RET_OK);
    EXPECT_FALSE(aList.SaveWithDialog());
    EXPECT_FALSE(fs::exists(aCyrillic));
    aBoxes_.ExpectBox(BOX_ERROR, String("Zeichen"), RET_OK);
    EXPECT_EQ(aList.OpenFile(aCyrillic), nullptr);
    // A name with umlauts is a name of code page 1252.
    const std::string aUmlaut = Path("M\xC3\xBCller.txd");
    ExpectFile(aUmlaut, 0);
    EXPECT_TRUE(aList.SaveWithDialog());
    EXPECT_TRUE(fs::exists(aUmlaut));
    EXPECT_NE(aList.OpenFile(aUmlaut), nullptr);
}

TEST_F(FileCommandsTest, FileDialogsOfferAllFilesLast) {
    // Both dialogs end their list with every file; a file chosen there is
    // opened by what it holds and saved in the native format.
    TxDocumentList aList;
    aList.NewDocument()->GetDocument()->SetValue(0, 0, 0, 7.0);
    ExpectFile(Path("alles"), 99);
    ASSERT_TRUE(aList.SaveWithDialog());
    const size_t nSaveFilters = aBoxes_.GetFileRequests().back().aFilters.size();
    ExpectFile(Path("alles"), uint16_t(99));
    TxDocShell* pOpened = aList.OpenWithDialog();
    ASSERT_NE(pOpened, nullptr);
    EXPECT_EQ(pOpened->GetDocument()->GetValue(0, 0, 0), 7.0);
    ASSERT_EQ(aBoxes_.GetFileRequests().size(), 2u);
    for (const FileDialogRequest& r : aBoxes_.GetFileRequests()) {
        ASSERT_FALSE(r.aFilters.empty());
        EXPECT_EQ(r.aFilters.back().aName, String("Alle Dateien"));
        EXPECT_EQ(r.aFilters.back().aPattern, String("*"));
    }
    EXPECT_GT(nSaveFilters, 1u);
}

// The menu's slots reach the commands through the dispatcher.
TEST_F(FileCommandsTest, MenuSlotsRunTheCommands) {
    PlxApplication aApp{String("Test")};
    TxDocument aPoolOwner;  // state sets need a pool, as the program's message pool
    aApp.SetPool(aPoolOwner.GetPool());
    TxDocumentList aList;
    aList.Install(aApp);
    EXPECT_FALSE(aApp.GetDispatcher().QueryState(PLX_SID_SAVEDOC).IsEnabled());  // no document yet
    EXPECT_TRUE(aApp.GetDispatcher().Execute(PLX_SID_NEWDOC).bDone);
    ASSERT_EQ(aList.GetCount(), 1);
    EXPECT_TRUE(aApp.GetDispatcher().QueryState(PLX_SID_SAVEDOC).IsEnabled());
    aList.GetCurrent()->GetDocument()->SetValue(0, 0, 0, 7.0);
    ExpectFile(Path("menu.txd"), 0);
    EXPECT_TRUE(aApp.GetDispatcher().Execute(PLX_SID_SAVEASDOC).bDone);
    ExpectFile(Path("menu.txd"), 0);
    EXPECT_TRUE(aApp.GetDispatcher().Execute(PLX_SID_OPENDOC).bDone);
    ASSERT_EQ(aList.GetCount(), 2);
    EXPECT_DOUBLE_EQ(aList.GetCurrent()->GetDocument()->GetValue(0, 0, 0), 7.0);
    aList.GetCurrent()->GetDocument()->SetValue(0, 0, 0, 8.0);
    EXPECT_TRUE(aApp.GetDispatcher().Execute(PLX_SID_SAVEDOC).bDone);
    TxDocumentList aCheck;
    ASSERT_NE(aCheck.OpenFile(Path("menu.txd")), nullptr);
    EXPECT_DOUBLE_EQ(aCheck.GetCurrent()->GetDocument()->GetValue(0, 0, 0), 8.0);
}

}  // namespace

TEST_F(FileCommandsTest, EndingAsksForUnsavedDocuments) {
    // Per answer of the query box: whether the program may end, and whether
    // the file was written.
    struct Row {
        const char* name;
        uint16_t answer;
        bool bMayEnd;
        bool bWritten;
    } rows[] = {
        {"Abbrechen keeps the program", RET_CANCEL, false, false},
        {"Nein drops the changes", RET_NO, true, false},
        {"Ja saves under the pending name", RET_YES, true, true},
    };
    for (const Row& r : rows) {
        std::string aNew = Path(std::string("q") + std::to_string(r.answer) + ".txd");
        char aProgram[] = "tabrix3";
        char* aArgv[] = {aProgram, aNew.data(), nullptr};
        TxDocumentList aList;
        ASSERT_EQ(aList.OpenCommandLine(2, aArgv), 1) << r.name;
        EXPECT_TRUE(aList.QueryClose()) << r.name << ": an unchanged document asks nothing";
        aList.GetCurrent()->GetDocument()->SetString(0, 0, 0, String("1"));
        aList.GetCurrent()->SetModified(true);
        aBoxes_.ExpectBox(BOX_QUERY, String::FromUtf8("Änderungen"), r.answer);
        EXPECT_EQ(aList.QueryClose(), r.bMayEnd) << r.name;
        EXPECT_EQ(fs::exists(aNew), r.bWritten) << r.name;
    }
}

// Several documents at once: the Fenster menu's commands switch between
// them in the order they came, Schließen asks about unsaved changes as
// ending does and shows the next one.
TEST_F(FileCommandsTest, WindowsSwitchAndCloseAskingForChanges) {
    PlxApplication aApp{String("Test")};
    TxDocument aPoolOwner;
    aApp.SetPool(aPoolOwner.GetPool());
    TxDocumentList aList;
    aList.Install(aApp);
    PlxDispatcher& d = aApp.GetDispatcher();
    EXPECT_FALSE(d.QueryState(PLX_SID_CLOSEDOC).IsEnabled());
    ASSERT_TRUE(d.Execute(PLX_SID_NEWDOC).bDone);
    EXPECT_FALSE(d.QueryState(TX_SID_WINDOW_NEXT).IsEnabled());
    ASSERT_TRUE(d.Execute(PLX_SID_NEWDOC).bDone);
    ASSERT_TRUE(d.Execute(PLX_SID_NEWDOC).bDone);
    TxDocShell* p1 = aList.GetDocument(0);
    TxDocShell* p2 = aList.GetDocument(1);
    TxDocShell* p3 = aList.GetDocument(2);
    EXPECT_EQ(aList.GetCurrent(), p3);
    EXPECT_TRUE(d.Execute(TX_SID_WINDOW_NEXT).bDone);
    EXPECT_EQ(aList.GetCurrent(), p1);
    EXPECT_TRUE(d.Execute(TX_SID_WINDOW_PREV).bDone);
    EXPECT_EQ(aList.GetCurrent(), p3);
    aBoxes_.ExpectDialog(25618, RET_OK, [](ModalDialog& r) { FindControl<ListBox>(r, 10)->Select(1); });
    EXPECT_TRUE(d.Execute(TX_SID_WINDOW_SELECT).bDone);
    EXPECT_EQ(aList.GetCurrent(), p2);
    // A modified document: Abbrechen keeps it, Ja saves it, then it goes.
    p2->GetDocument()->SetValue(0, 0, 0, 5.0);
    p2->SetModified(true);
    aBoxes_.ExpectBox(BOX_QUERY, String::FromUtf8("Änderungen"), RET_CANCEL);
    EXPECT_FALSE(d.Execute(PLX_SID_CLOSEDOC).bDone);
    EXPECT_EQ(aList.GetCount(), 3);
    aBoxes_.ExpectBox(BOX_QUERY, String::FromUtf8("Änderungen"), RET_YES);
    ExpectFile(Path("zwei.txd"), 0);
    EXPECT_TRUE(d.Execute(PLX_SID_CLOSEDOC).bDone);
    EXPECT_TRUE(fs::exists(Path("zwei.txd")));
    ASSERT_EQ(aList.GetCount(), 2);
    EXPECT_NE(aList.GetCurrent(), nullptr);
    // Nein drops the changes; an unchanged document asks nothing.
    aList.Activate(*p1);
    p1->SetModified(true);
    aBoxes_.ExpectBox(BOX_QUERY, String::FromUtf8("Änderungen"), RET_NO);
    EXPECT_TRUE(d.Execute(PLX_SID_CLOSEDOC).bDone);
    EXPECT_EQ(aList.GetCount(), 1);
    EXPECT_EQ(aList.GetCurrent(), p3);
    EXPECT_TRUE(d.Execute(PLX_SID_CLOSEDOC).bDone);
    EXPECT_EQ(aList.GetCount(), 0);
    EXPECT_EQ(aList.GetCurrent(), nullptr);
}

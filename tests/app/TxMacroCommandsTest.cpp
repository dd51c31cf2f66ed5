// A document's BASIC libraries: saved with the document, opened again and
// run through Datei > Makro... (the macro chooser), only after the user's
// consent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/TxDocShell.h"
#include "app/TxMacroCommands.h"
#include "basic/BasicDll.h"
#include "basic/MdAssembler.h"
#include "basic/MdBasicManager.h"
#include "basic/MdModule.h"
#include "basic/Mondrel.h"
#include "formide/MacroChooser.h"
#include "formide/MacroEditor.h"
#include "obgui/Application.h"
#include "obgui/DialogSeam.h"
#include "plxapp/PlxShell.h"

namespace {

namespace fs = std::filesystem;

// Runs BASIC macros from documents and from the user's own library, with the dialogs and message
// boxes they raise answered by a script. A test fills a ScriptedDialogs with the expected dialogs
// in order, starts the command synchronously through Chooser or calls a run function directly,
// then checks that nothing is left pending. Macros come from AddMacro, which assembles a small
// program, or from BASIC source. The user's library is shared by the whole process, so the fixture
// gives each test a new data folder and resets the library before and after it.
class TxMacroCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test's body, so no test runs without the
        // application or its folder.
        ASSERT_TRUE(Application::Init());
        // This must be a writable array and not a pointer to a literal, since mkdtemp replaces the
        // six X in place with the name it made.
        char aName[] = "/tmp/tabrix-macros-XXXXXX";
        ASSERT_NE(::mkdtemp(aName), nullptr);
        aFolder_ = aName;
        ::setenv("XDG_DATA_HOME", (aFolder_ + "/data").c_str(), 1);
        // Comes after the data folder has been redirected, so that a library loaded from now on
        // belongs to this test and not to the user running it.
        TxResetAppBasicManager();
    }
    void TearDown() override {
        // The library is let go before its folder is removed and the variable cleared, so the next
        // test starts without its modules.
        TxResetAppBasicManager();
        ::unsetenv("XDG_DATA_HOME");
        fs::remove_all(aFolder_);
    }
    String File(const char* pName) const { return String::FromUtf8(aFolder_ + "/" + pName); }

    // A module whose Main shows the text on the console.
    static void AddMacro(MONDREL& rLib, const char* pModule, const char* pText) {
        auto pImage = std::make_unique<MDIMAGE>();
        String aError;
        // Main pushes the text, prints it and ends the line; Zweite returns at once and shows
        // nothing. A module made here therefore offers two methods, and other tests count on both
        // facts.
        const std::string aProgram =
            std::string(".public Main\nSTRING \"") + pText + "\"\nPRINT\nPRCHAR 10\nLEAVE\n.public Zweite\nLEAVE\n";
        ASSERT_TRUE(MdAssemble(aProgram.c_str(), *pImage, aError)) << aError.GetStr();
        // The source has to be read from the image here, before the next line moves the image into
        // the module.
        MDMODULE* pMod = rLib.MAKEMODULE(String(pModule), pImage->GetSource());
        ASSERT_TRUE(pMod->SETIMAGE(std::move(pImage)));
    }
    // A document with a macro, saved and opened again.
    std::unique_ptr<TxDocShell> SavedAndOpened() {
        {
            // This shell lives in its own block and is gone before the file is opened, so whatever
            // the second shell holds was read from the file.
            TxDocShell aShell;
            EXPECT_TRUE(aShell.InitNew());
            AddMacro(*aShell.GetBasicManager().GETLIB(uint16_t(0)), "Auswertung", "gelaufen");
            EXPECT_TRUE(aShell.SaveFileAs(File("m.txd")));
        }
        auto pShell = std::make_unique<TxDocShell>();
        EXPECT_TRUE(pShell->OpenFile(File("m.txd")));
        return pShell;
    }
    // Selects the library before the method, as the methods offered depend on it. No module is
    // picked, so the one the chooser shows for that library is used.
    static void Choose(ModalDialog& rDialog, const char* pLibrary, const char* pMethod) {
        auto* pLibs = FindControl<ListBox>(rDialog, MACRO_ID_LIBRARIES);
        ASSERT_NE(pLibs, nullptr);
        pLibs->Select(pLibs->GetEntryPos(String(pLibrary)));
        auto* pMethods = FindControl<ListBox>(rDialog, MACRO_ID_METHODS);
        ASSERT_NE(pMethods, nullptr);
        pMethods->Select(pMethods->GetEntryPos(String(pMethod)));
    }
    static void Chooser(TxDocShell& rShell) {
        PlxRequest aRequest(TX_SID_MACRO_CHOOSER, PLX_CALL_SYNCHRON, nullptr);
        TxExecuteMacroCommand(aRequest, rShell);
    }

    BASICDLL aDll_;  // the interpreter's texts, as the application makes it
    std::string aFolder_;
};

TEST_F(TxMacroCommandsTest, AMacroOfAnOpenedDocumentRunsFromTheChooser) {
    std::unique_ptr<TxDocShell> pShell = SavedAndOpened();
    ScriptedDialogs aScript;
    // The second argument is the result the dialog ends with: 1 runs the chosen macro, 0 closes
    // the chooser. The function runs while the dialog is open, so it can look at and operate the
    // controls.
    aScript.ExpectDialog(RID_MACROCHOOSER, 1, [](ModalDialog& rDialog) {
        auto* pLibs = FindControl<ListBox>(rDialog, MACRO_ID_LIBRARIES);
        ASSERT_EQ(pLibs->GetEntryCount(), 2);
        EXPECT_EQ(pLibs->GetEntry(0), "Tabrix: STANDARD");
        EXPECT_EQ(pLibs->GetEntry(1), "m.txd: STANDARD");
        // The document's library comes chosen, with its module and methods.
        EXPECT_EQ(pLibs->GetSelectEntryPos(), 1);
        EXPECT_EQ(FindControl<ListBox>(rDialog, MACRO_ID_MODULES)->GetSelectEntry(), "Auswertung");
        EXPECT_EQ(FindControl<ListBox>(rDialog, MACRO_ID_METHODS)->GetEntryCount(), 2);
        Choose(rDialog, "m.txd: STANDARD", "Main");
    });
    // The order counts: the question naming the document must come before any output, and the text
    // Main prints then arrives as an information box.
    aScript.ExpectBox(BOX_QUERY, String("m.txd"), RET_YES);
    aScript.ExpectBox(BOX_INFO, String("gelaufen"), RET_OK);
    Chooser(*pShell);
    // Zero pending means that each scripted dialog and box really appeared; without this a macro
    // that never ran would go unnoticed.
    EXPECT_EQ(aScript.GetPending(), 0u);

    // The consent holds for the document: the second run asks no more.
    ScriptedDialogs aAgain;
    aAgain.ExpectDialog(RID_MACROCHOOSER, 1, [](ModalDialog& r) { Choose(r, "m.txd: STANDARD", "Main"); });
    aAgain.ExpectBox(BOX_INFO, String("gelaufen"), RET_OK);
    Chooser(*pShell);
    EXPECT_EQ(aAgain.GetPending(), 0u);
}

TEST_F(TxMacroCommandsTest, NothingRunsWithoutConsentOrChoice) {
    std::unique_ptr<TxDocShell> pShell = SavedAndOpened();
    {
        ScriptedDialogs aScript;
        // Closing the chooser must not even raise the question about consent, so no box is
        // scripted.
        aScript.ExpectDialog(RID_MACROCHOOSER, 0);  // Schließen
        Chooser(*pShell);
        EXPECT_EQ(aScript.GetPending(), 0u);
    }
    {
        ScriptedDialogs aScript;
        aScript.ExpectDialog(RID_MACROCHOOSER, 1, [](ModalDialog& r) { Choose(r, "m.txd: STANDARD", "Main"); });
        // After a refusal no information box is scripted, because the macro must not print.
        aScript.ExpectBox(BOX_QUERY, String("m.txd"), RET_NO);
        Chooser(*pShell);
        EXPECT_EQ(aScript.GetPending(), 0u);
    }
    // Refused once, the document's macros stay refused.
    ScriptedDialogs aScript;
    // Neither a question nor output is expected now: the refusal is remembered for this open
    // document just as consent is in the test above.
    aScript.ExpectDialog(RID_MACROCHOOSER, 1, [](ModalDialog& r) { Choose(r, "m.txd: STANDARD", "Main"); });
    Chooser(*pShell);
    EXPECT_EQ(aScript.GetPending(), 0u);
}

// The user's own library runs without a question; a module deleted in the
// chooser is gone from the library file.
TEST_F(TxMacroCommandsTest, TheUsersLibrary) {
    AddMacro(*TxGetAppBasicManager().GETLIB(uint16_t(0)), "Eigenes", "eigen");
    AddMacro(*TxGetAppBasicManager().GETLIB(uint16_t(0)), "Weg", "weg");
    ASSERT_TRUE(TxStoreAppBasicManager());
    // Drops the library in memory after storing it, so that the chooser works on what was read
    // back from the file.
    TxResetAppBasicManager();
    TxDocShell aShell;
    ASSERT_TRUE(aShell.InitNew());
    ScriptedDialogs aScript;
    // Both modules have a Main and none is picked, so the expected text "eigen" also shows that
    // the first module, Eigenes, is preselected.
    aScript.ExpectDialog(RID_MACROCHOOSER, 1, [](ModalDialog& r) { Choose(r, "Tabrix: STANDARD", "Main"); });
    aScript.ExpectBox(BOX_INFO, String("eigen"), RET_OK);
    Chooser(aShell);
    EXPECT_EQ(aScript.GetPending(), 0u);

    // The chooser ends with 0 here, yet the deletion stands: it takes effect at the click and does
    // not wait for the dialog to be confirmed.
    aScript.ExpectDialog(RID_MACROCHOOSER, 0, [](ModalDialog& r) {
        auto* pLibs = FindControl<ListBox>(r, MACRO_ID_LIBRARIES);
        pLibs->Select(pLibs->GetEntryPos(String("Tabrix: STANDARD")));
        auto* pModules = FindControl<ListBox>(r, MACRO_ID_MODULES);
        pModules->Select(pModules->GetEntryPos(String("Weg")));
        FindControl<PushButton>(r, MACRO_ID_DELETE)->Click();
        EXPECT_EQ(pModules->GetEntryPos(String("Weg")), LISTBOX_ENTRY_NOTFOUND);
    });
    // This box is scripted after the dialog but appears inside it, during the click on the delete
    // button. By the time Click returns it has been answered, and the module has left the list.
    aScript.ExpectBox(BOX_QUERY, String("Weg"), RET_YES);
    Chooser(aShell);
    EXPECT_EQ(aScript.GetPending(), 0u);
    // Another reset forces a fresh load, so the two lookups check the library file and not the
    // copy the chooser changed.
    TxResetAppBasicManager();
    EXPECT_EQ(TxGetAppBasicManager().GETLIB(uint16_t(0))->FINDMODULE(String("Weg")), nullptr);
    EXPECT_NE(TxGetAppBasicManager().GETLIB(uint16_t(0))->FINDMODULE(String("Eigenes")), nullptr);
}

// Neu makes a module in the document's library and opens the editor; what
// is written there is compiled and runs from the chooser.
TEST_F(TxMacroCommandsTest, AMacroWrittenInTheEditorRuns) {
    TxDocShell aShell;
    ASSERT_TRUE(aShell.InitNew());
    ScriptedDialogs aScript;
    // Ending with MACRO_NEW makes the same command go on to the editor, so both dialogs are
    // scripted before the one call of Chooser. The name entered here becomes the name of the Sub
    // in the editor's text.
    aScript.ExpectDialog(RID_MACROCHOOSER, MACRO_NEW, [](ModalDialog& r) {
        EXPECT_TRUE(FindControl<PushButton>(r, MACRO_ID_NEW)->IsEnabled());
        FindControl<Edit>(r, MACRO_ID_NAME)->SetText(String("Rechne"));
    });
    aScript.ExpectDialog(RID_MACROEDITOR, 1, [](ModalDialog& r) {
        auto* pSource = FindControl<MultiLineEdit>(r, MACROEDIT_ID_SOURCE);
        EXPECT_EQ(pSource->GetText().ToUtf8(), "Sub Rechne\n\nEnd Sub\n");
        // "Sub" and "End Sub" are keywords, "Rechne" a name.
        const std::vector<TextColorSpan> aFirst = pSource->GetLineColors(0);
        ASSERT_GE(aFirst.size(), 2u);
        EXPECT_EQ(aFirst[0].nFirst, 0);
        // The last position is inclusive: "Sub" covers columns 0 to 2.
        EXPECT_EQ(aFirst[0].nLast, 2);
        EXPECT_EQ(aFirst[0].aColor, Color(0x00007F));
        EXPECT_EQ(aFirst[1].aColor, Color(0x000000));
        // An error shows with its line and column; the text stays.
        pSource->SetText(String("Sub Rechne\n  x = 1 + )\nEnd Sub\n"));
        FindControl<PushButton>(r, MACROEDIT_ID_COMPILE)->Click();
        // The position counts from 1: in "  x = 1 + )" the closing bracket is the eleventh
        // character of the second line. The 18 characters compared are just the position, leaving
        // the wording of the message open.
        EXPECT_EQ(static_cast<MacroEditor&>(r).GetStatus().ToUtf8().substr(0, 18), "Zeile 2, Spalte 11");
        // The corrected text is not compiled by a click; leaving the editor with 1 has to be
        // enough for the macro to run later.
        pSource->SetText(String("Sub Rechne\n  Print 6 * 7\nEnd Sub\n"));
    });
    Chooser(aShell);
    EXPECT_EQ(aScript.GetPending(), 0u);
    EXPECT_TRUE(aShell.IsModified());
    MONDREL* pLib = aShell.GetBasicManager().GETLIB(uint16_t(0));
    ASSERT_NE(pLib->FINDMODULE(String("Modul1")), nullptr);

    aScript.ExpectDialog(RID_MACROCHOOSER, 1, [](ModalDialog& r) {
        EXPECT_EQ(FindControl<ListBox>(r, MACRO_ID_MODULES)->GetSelectEntry(), "Modul1");
        Choose(r, "Unbenannt1: STANDARD", "Rechne");
    });
    aScript.ExpectBox(BOX_QUERY, String(), RET_YES);
    // Print puts a blank where a minus sign would stand before a number, so 6 * 7 is shown as "
    // 42". In the DDE test below the value comes back as text and has no blank.
    aScript.ExpectBox(BOX_INFO, String(" 42"), RET_OK);
    Chooser(aShell);
    EXPECT_EQ(aScript.GetPending(), 0u);
}

// A macro reaches the cells of its document by DDE: service "tabrix3",
// the document's title as topic, a cell reference as item.
TEST_F(TxMacroCommandsTest, AMacroWritesIntoACell) {
    TxDocShell aShell;
    ASSERT_TRUE(aShell.InitNew());
    aShell.GetDocument()->SetString(0, 0, 0, String("20"));
    MONDREL& rLib = *aShell.GetBasicManager().GETLIB(uint16_t(0));
    // The topic is taken from the shell's current title, so the macro finds its document whatever
    // name a new one was given. A poked text beginning with "=" is entered as a formula: with 20
    // in A1, B2 becomes 20 * 2 + 2 = 42.
    const std::string aSource = "Sub Main\n"
                                "  k = DDEInitiate(\"tabrix3\", \"" + aShell.GetTitle().ToUtf8() + "\")\n"
                                "  DDEPoke k, \"B2\", \"=A1*2+2\"\n"
                                "  DDEPoke k, \"$Tabelle1.C3\", \"Hallo\"\n"
                                "  Print DDERequest(k, \"B2\")\n"
                                "  DDETerminate k\n"
                                "End Sub\n";
    MDMODULE* pMod = rLib.MAKEMODULE(String("Zellen"), String::FromUtf8(aSource));
    ASSERT_TRUE(rLib.COMPILE(pMod)) << rLib.GetErrorText().GetStr();
    ScriptedDialogs aScript;
    aScript.ExpectBox(BOX_QUERY, String(), RET_YES);
    aScript.ExpectBox(BOX_INFO, String("42"), RET_OK);
    // Starts the macro by library, module and method without the chooser; the question about
    // consent still comes.
    EXPECT_TRUE(TxRunMacro(aShell, aShell.GetBasicManager(), String("STANDARD"), String("Zellen"), String("Main"), nullptr));
    EXPECT_EQ(aScript.GetPending(), 0u);
    EXPECT_DOUBLE_EQ(aShell.GetDocument()->GetValue(1, 1, 0), 42.0);
    String aText;
    // Column 2 and row 2 count from 0 and mean C3, the cell the macro addressed with a table name
    // in front.
    aShell.GetDocument()->GetString(2, 2, 0, aText);
    EXPECT_EQ(aText, "Hallo");
    EXPECT_TRUE(aShell.IsModified());
}

// A form control names its macro: "Library.Module.Method", "Module.Method"
// or "Method"; the standard library's name may be written in any case.
TEST_F(TxMacroCommandsTest, AMacroByItsName) {
    TxDocShell aShell;
    ASSERT_TRUE(aShell.InitNew());
    AddMacro(*aShell.GetBasicManager().GETLIB(uint16_t(0)), "Modul1", "eins");
    ScriptedDialogs aScript;
    // One question is scripted for three runs, so the consent given at the first has to hold for
    // the others.
    aScript.ExpectBox(BOX_QUERY, String(), RET_YES);
    for (const char* pName : {"Standard.Modul1.Main", "modul1.Zweite", "Main"}) {
        // Zweite prints nothing, so no box may be scripted for it, or it would stay pending. The
        // names are compared as strings because comparing the pointers would not compare the text.
        if (std::string(pName) != "modul1.Zweite") aScript.ExpectBox(BOX_INFO, String("eins"), RET_OK);
        EXPECT_TRUE(TxRunMacroByName(aShell, String(pName), nullptr)) << pName;
    }
    // In turn: an unknown method, an unknown module, a name of too many parts, and a known module
    // without that method. Each must return false without raising a box.
    for (const char* pName : {"Fehlt", "Standard.Modul2.Main", "a.b.c.d", "Modul1.Fehlt"})
        EXPECT_FALSE(TxRunMacroByName(aShell, String(pName), nullptr)) << pName;
    EXPECT_EQ(aScript.GetPending(), 0u);
}

// EditMacro opens the editor on the document's first module, a new one
// when there is none.
TEST_F(TxMacroCommandsTest, EditMacroOpensTheEditor) {
    TxDocShell aShell;
    ASSERT_TRUE(aShell.InitNew());
    // The first command finds no module and makes Modul1; the second must open that same module,
    // which is why one module is counted at the end and not two.
    for (uint16_t nSlot : {TX_SID_EDIT_MACRO, TX_SID_BASIC_IDE_APPEAR}) {
        EXPECT_TRUE(TxIsMacroCommandEnabled(nSlot));
        ScriptedDialogs aScript;
        aScript.ExpectDialog(RID_MACROEDITOR, 1, [](ModalDialog& r) {
            EXPECT_EQ(r.GetText(), "BASIC - STANDARD.Modul1");
        });
        PlxRequest aRequest(nSlot, PLX_CALL_SYNCHRON, nullptr);
        TxExecuteMacroCommand(aRequest, aShell);
        EXPECT_TRUE(aRequest.IsDone());
        EXPECT_EQ(aScript.GetPending(), 0u);
    }
    EXPECT_EQ(aShell.GetBasicManager().GETLIB(uint16_t(0))->GetModules().Count(), 1u);
    EXPECT_TRUE(aShell.IsModified());
}

}  // namespace

// What BASIC programs show: InputBox, MsgBox and the console of the
// program's own host (message boxes and the input dialog), answered by a
// script of the dialog seam.
#include <gtest/gtest.h>

#include <string>

#include "MdTestRun.h"
#include "basic/MdInputBox.h"
#include "obgui/Application.h"
#include "obgui/DialogSeam.h"

namespace {

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(Application::Init()); }
    void TearDown() override { Application::DeInit(); }
};

// Registered while static objects are built, so before the tests run; googletest takes ownership
// and deletes it. The variable exists only to have the call made.
[[maybe_unused]] ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// Checks both ways: no dialog came up that the script did not expect, and no expected one is still
// waiting. The front() behind << is evaluated only when the check fails, so not on an empty list.
void ExpectScriptUsed(const ScriptedDialogs& script) {
    EXPECT_TRUE(script.GetUnexpected().empty()) << script.GetUnexpected().front().GetStr();
    EXPECT_EQ(script.GetPending(), 0u);
}

// An argument may be several lines of assembler text as long as it leaves one value. The
// function's result is printed, so a test reads it as the output of the run.
std::string CallAndPrint(const char* function, std::initializer_list<const char*> args) {
    std::string code = ".public Main\nARGC\n";
    for (const char* a : args) code += std::string(a) + "\nARGV\n";
    return code + "CALL \"" + function + "\"\nPRINT\nLEAVE\n";
}

TEST(MdInputBox, GivesTheTypedText) {
    ScriptedDialogs script;
    // The callback plays the user while the dialog is open; RET_OK is the answer it then closes
    // with.
    script.ExpectDialog(RID_MD_INPUTBOX, RET_OK, [](ModalDialog& d) {
        EXPECT_EQ(d.GetText(), "");
        EXPECT_EQ(FindControl<FixedText>(d, 1)->GetText(), "Name?\nBitte:");
        Point place;
        EXPECT_FALSE(static_cast<OBRTLINPUTBOX&>(d).GetPlace(place));
        FindControl<Edit>(d, 2)->SetText(String("Anna"));
    });
    MdTestRun run;
    // The prompt is "Name?" & Chr(13) & Chr(10) & "Bitte:", built with calls nested inside the
    // outer argument list. Carriage return and line feed reach the dialog as the single \n
    // expected above.
    EXPECT_EQ(run.Run(CallAndPrint("InputBox", {"STRING \"Name?\"\nARGC\nCONST 13\nARGV\nCALL \"Chr\"\nCAT\nARGC\nCONST 10\nARGV\nCALL \"Chr\"\nCAT\nSTRING \"Bitte:\"\nCAT"}).c_str()), "Anna");
    EXPECT_EQ(run.errors.code, 0);
    ExpectScriptUsed(script);
}

TEST(MdInputBox, TitleDefaultCancelAndPlace) {
    struct Row {
        const char* name;
        std::string program;
        int16_t answer;
        const char* output;
        bool placed;
    } rows[] = {
        {"cancelled", CallAndPrint("InputBox", {"STRING \"Name?\"", "STRING \"T\"", "STRING \"x\""}), RET_CANCEL, "", false},
        {"OK keeps the default", CallAndPrint("InputBox", {"STRING \"Name?\"", "STRING \"T\"", "STRING \"x\""}), RET_OK, "x", false},
        {"placed", CallAndPrint("InputBox", {"STRING \"N\"", "STRING \"T\"", "STRING \"x\"", "CONST 1440", "CONST 2880"}), RET_OK, "x", true},
        {"off the screen", CallAndPrint("InputBox", {"STRING \"N\"", "STRING \"T\"", "STRING \"x\"", "NUMBER \"10000000\"", "CONST 0"}), RET_OK, "x", false},
    };
    for (const Row& r : rows) {
        ScriptedDialogs script;
        script.ExpectDialog(RID_MD_INPUTBOX, r.answer, [&](ModalDialog& d) {
            EXPECT_EQ(d.GetText(), "T") << r.name;
            EXPECT_EQ(FindControl<Edit>(d, 2)->GetText(), "x") << r.name;
            Point place;
            // GetPlace tells whether a position is used: 1440 and 2880 become 96 and 192, 15 units
            // to a pixel, while 10000000 lies off the screen and the dialog comes up without a
            // place of its own.
            EXPECT_EQ(static_cast<OBRTLINPUTBOX&>(d).GetPlace(place), r.placed) << r.name;
            if (r.placed) {
                EXPECT_EQ(place, Point(96, 192)) << r.name;
            }
        });
        MdTestRun run;
        EXPECT_EQ(run.Run(r.program.c_str()), r.output) << r.name;
        ExpectScriptUsed(script);
    }
}

// The first program lacks the prompt, the second gives a horizontal position without the vertical
// one. As the script is empty, a dialog shown by mistake would count as unexpected.
TEST(MdInputBox, WrongArgumentsShowNothing) {
    for (const std::string& program : {CallAndPrint("InputBox", {}),
                                       CallAndPrint("InputBox", {"STRING \"N\"", "STRING \"T\"", "STRING \"x\"", "CONST 1440"})}) {
        ScriptedDialogs script;
        MdTestRun run;
        run.Run(program.c_str());
        EXPECT_EQ(run.errors.code, 5);
        ExpectScriptUsed(script);
    }
}

// The second argument adds up icon and buttons: 36 is 32 (question) + 4 (yes, no), 17 is 16 (stop)
// + 1 (OK, cancel), 53 is 48 (warning) + 5 (retry, cancel). The answer is printed as BASIC's
// number for the button, with a space where a minus sign would stand.
TEST(MdMsgBox, ButtonsAndAnswers) {
    struct Row {
        std::string program;
        BoxKind kind;
        int16_t answer;
        const char* output;
    } rows[] = {
        {CallAndPrint("MsgBox", {"STRING \"Fertig.\""}), BOX_MESSAGE, RET_OK, " 1"},
        {CallAndPrint("MsgBox", {"STRING \"Weiter?\"", "CONST 36", "STRING \"Frage\""}), BOX_QUERY, RET_YES, " 6"},
        {CallAndPrint("MsgBox", {"STRING \"Weiter?\"", "CONST 36"}), BOX_QUERY, RET_NO, " 7"},
        {CallAndPrint("MsgBox", {"STRING \"Fehler!\"", "CONST 17"}), BOX_ERROR, RET_CANCEL, " 2"},
        {CallAndPrint("MsgBox", {"STRING \"Nochmal?\"", "CONST 53"}), BOX_WARNING, RET_RETRY, " 4"},
    };
    for (const Row& r : rows) {
        ScriptedDialogs script;
        script.ExpectBox(r.kind, String(), r.answer);
        MdTestRun run;
        EXPECT_EQ(run.Run(r.program.c_str()), r.output) << r.program;
        EXPECT_EQ(run.errors.code, 0);
        ExpectScriptUsed(script);
    }
    ScriptedDialogs none;
    MdTestRun run;
    // Buttons value 2 (abort, retry, ignore) ends in error 5 and no box.
    run.Run(CallAndPrint("MsgBox", {"STRING \"x\"", "CONST 2"}).c_str());
    EXPECT_EQ(run.errors.code, 5);
    ExpectScriptUsed(none);
}

// The program's own host: a line of console output per box; what is left
// when the program ends in one more.
TEST(MdConsole, OutputShowsALineAtATime) {
    ScriptedDialogs script;
    // PRCHAR 10 ends the line and so brings up the box; the space before 12 comes from printing
    // the number.
    script.ExpectBox(BOX_INFO, String("Summe: 12"), RET_OK);
    script.ExpectBox(BOX_INFO, String("Ende"), RET_OK);
    MdTestRun run;
    // A null host selects the program's own, which shows its output in boxes; this has to be set
    // before Run.
    MdSetHost(nullptr);
    run.Run(".public Main\nSTRING \"Summe:\"\nPRINT\nCONST 12\nPRINT\nPRCHAR 10\nSTRING \"Ende\"\nPRINT\nLEAVE\n");
    EXPECT_EQ(run.errors.code, 0);
    ExpectScriptUsed(script);
    EXPECT_EQ(script.GetShownTexts().front(), "Summe: 12");
}

TEST(MdConsole, CancelStopsTheProgram) {
    ScriptedDialogs script;
    script.ExpectBox(BOX_INFO, String("eins"), RET_CANCEL);
    MdTestRun run;
    MdSetHost(nullptr);
    run.Run(".public Main\nSTRING \"eins\"\nPRINT\nPRCHAR 10\nSTRING \"zwei\"\nPRINT\nPRCHAR 10\nLEAVE\n");
    // Cancelling the box for "eins" raises error 18; had the program gone on, "zwei" would have
    // come up as an unexpected box.
    EXPECT_EQ(run.errors.code, 18);
    ExpectScriptUsed(script);
}

TEST(MdConsole, InputAsksInADialog) {
    ScriptedDialogs script;
    // The PROMPT text becomes the dialog's title. The typed 41 is stored as an Integer, 1 is
    // added, and " 42" appears in a box; the second INPUT is cancelled and ends the run with error
    // 18.
    script.ExpectDialog(RID_MD_CONSOLEDIALOG, RET_OK, [](ModalDialog& d) {
        EXPECT_EQ(d.GetText(), "Zahl?");
        FindControl<Edit>(d, 1)->SetText(String("41"));
    });
    script.ExpectBox(BOX_INFO, String(" 42"), RET_OK);
    script.ExpectDialog(RID_MD_CONSOLEDIALOG, RET_CANCEL);
    MdTestRun run;
    MdSetHost(nullptr);
    run.Run(".public Main\nSTRING \"Zahl?\"\nPROMPT\nINPUT L0 Integer\nLOAD L0 Integer\nCONST 1\nPLUS\nPRINT\nPRCHAR 10\n"
            "INPUT L0 Integer\nLEAVE\n");
    EXPECT_EQ(run.errors.code, 18);
    ExpectScriptUsed(script);
}

}  // namespace

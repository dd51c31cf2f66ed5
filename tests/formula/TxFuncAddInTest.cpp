// Add-in functions: the sample add-in (addins/plugsmpl) called from formulas
// with each kind of argument, the loader's paths and refusals, and damaged
// add-ins built from tests/formula/addins (their variants are listed there).
//
// Expected values are hand computations; the block texts follow the layout
// the sample add-in writes (count, then column/row/table/error/value per
// entry, cells row by row).
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "FuncTestDocument.h"
#include "core/TxAddInList.h"
#include "core/TxGlobal.h"
#include "formula/TxAddIn.h"

namespace {

class TxFuncAddInTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The program's add-ins may have loaded already (an earlier formula
        // asked for a name the symbol table lacks), and an earlier test may
        // have ended the globals with their function list: start afresh.
        ASSERT_TRUE(SetAddInFolder(TABRIX_ADDIN_DIR));
        TxLoadProgramAddIns();
        FreeAddIns();
        ASSERT_TRUE(LoadAddIn(String(TXADDIN_SAMPLE_DLL)));
        ASSERT_NE(FindAddInFunction(String("ANTWORT")), nullptr);
    }
    static void TearDownTestSuite() {
        if (TxAddInList* list = GetAddInList()) list->FreeAll();
        FreeAddIns();
        SetAddInFolder(std::string());
    }

    TxFuncAddInTest() {
        // A1:C2  1, t, ="f"&"g" / 3, (empty), (empty); A3 =1/0
        t.Value(0, 0, 1);
        t.Text(1, 0, "t");
        t.Set(2, 0, "=\"f\"&\"g\"");
        t.Value(0, 1, 3);
        t.Set(0, 2, "=1/0");
        // E1:E300 texts of 250 characters: a text block of 78300 bytes.
        const std::string longText(250, 'l');
        for (uint16_t r = 0; r < 300; ++r) t.Text(4, r, longText.c_str());
    }

    FuncTestDocument t;
};

TEST_F(TxFuncAddInTest, SampleFunctionsWithEachArgumentKind) {
    const FuncRow rows[] = {
        {"no arguments", "=ANTWORT()", Expect::Num(42), 0, ""},
        {"one argument too many", "=ANTWORT(1)", Expect::Err(TXERR_BADARG), 0, ""},
        {"number", "=VERDOPPELN(21)", Expect::Num(42), 0, ""},
        {"number from a cell", "=VERDOPPELN(A2)", Expect::Num(6), 0, ""},
        {"name in small letters", "=verdoppeln(0,5)", Expect::Num(1), 0, ""},
        {"text that is no number", "=VERDOPPELN(\"x\")", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"missing argument", "=VERDOPPELN()", Expect::Err(TXERR_BADARG), 0, ""},
        {"text", "=SPIEGELN(\"abc\")", Expect::Text("cba"), 0, ""},
        {"number as text", "=SPIEGELN(12)", Expect::Text("21"), 0, ""},
        {"fifteen arguments", "=SUMME15(1;2;3;4;5;6;7;8;9;10;11;12;13;14;15)", Expect::Num(120), 0, ""},
        {"number block: numbers only, row by row", "=ZAHLENBLOCK(A1:B2)", Expect::Text("2:0/0/0/0/1;0/1/0/0/3"), 0, ""},
        {"number block: a formula's error goes with it", "=ZAHLENBLOCK(A3:A3)", Expect::Text("1:0/2/0/503/0"), 0, ""},
        {"text block", "=TEXTBLOCK(A1:C2)", Expect::Text("2:1/0/0/0/t;2/0/0/0/fg"), 0, ""},
        {"mixed block with a formula's text", "=MISCHBLOCK(A1:C2)",
         Expect::Text("4:0/0/0/0/N:1;1/0/0/0/T:t;2/0/0/0/T:fg;0/1/0/0/N:3"), 0, ""},
        {"empty range", "=ZAHLENBLOCK(H1:H9)", Expect::Text("0:"), 0, ""},
        {"range argument that is a number", "=ZAHLENBLOCK(1)", Expect::Err(TXERR_BADSTACKENTRY), 0, ""},
        {"block over 65534 bytes", "=TEXTBLOCK(E1:E300)", Expect::Err(TXERR_CODETOOLONG), 0, ""},
        {"block within the limit", "=ZAHLENBLOCK(E1:E300)", Expect::Text("0:"), 0, ""},
    };
    t.CheckRows(rows);
}

TEST_F(TxFuncAddInTest, LoadingTwiceRegistersOnce) {
    const uint16_t before = GetAddInList()->GetCount();
    EXPECT_FALSE(LoadAddIn(String("plugsmpl.dll")));
    EXPECT_EQ(GetAddInList()->GetCount(), before);
    void* handle = nullptr;
    EXPECT_TRUE(FindAddInDll(String("PLUGSMPL.DLL"), handle));
    EXPECT_NE(handle, nullptr);
}

TEST_F(TxFuncAddInTest, OnlyPlainNamesInTheAddInFolder) {
    const std::string folder = TABRIX_ADDIN_DIR;
    EXPECT_EQ(GetAddInPath(String("PLUGSMPL.DLL")), folder + "/plugsmpl.so");
    EXPECT_EQ(GetAddInPath(String("extra")), folder + "/extra.so");
    EXPECT_EQ(GetAddInPath(String("../plugsmpl.so")), "");
    EXPECT_EQ(GetAddInPath(String("/tmp/x.so")), "");
    EXPECT_EQ(GetAddInPath(String("")), "");
    EXPECT_FALSE(SetAddInFolder("relative/folder"));
    EXPECT_EQ(GetAddInFolder(), folder);

    // Without a configured folder: lib/ beside the folder of the program,
    // where the build puts the sample add-in.
    ASSERT_TRUE(SetAddInFolder(std::string()));
    const std::string own = GetAddInPath(String("PLUGSMPL.DLL"));
    EXPECT_EQ(own.rfind("/../lib/plugsmpl.so"), own.size() - 19) << own;
    EXPECT_EQ(access(own.c_str(), R_OK), 0) << own;
    ASSERT_TRUE(SetAddInFolder(folder));

    // A missing add-in is no error: nothing is logged.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadAddIn(String("FEHLT.DLL")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

struct DamagedRow {
    const char* name;
    const char* dll;
    const char* function;  // a function the library describes
};

TEST_F(TxFuncAddInTest, DamagedAddInsAreRefusedWhole) {
    const DamagedRow rows[] = {
        {"no GetFunctionCount", "plugbad1", "FEHLT"},
        {"17 parameters", "plugbad2", "BADZAHL"},
        {"type word 5", "plugbad3", "BADTYP"},
        {"range block as result", "plugbad4", "BADERGEBNIS"},
        {"a good function before a bad one", "plugbad5", "GUTEFUNK"},
        {"procedure not exported", "plugbad6", "FEHLTFUNK"},
    };
    for (const DamagedRow& r : rows) {
        SCOPED_TRACE(r.name);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadAddIn(String(r.dll)));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("abgelehnt"), std::string::npos) << log;
        EXPECT_NE(log.find(r.dll), std::string::npos) << log;
        void* handle = nullptr;
        EXPECT_FALSE(FindAddInDll(String(r.dll), handle));
        EXPECT_EQ(FindAddInFunction(String(r.function)), nullptr);
        FuncResult result = t.Eval(std::string("=") + r.function + "()");
        EXPECT_EQ(result.compileError, TXERR_UNKNOWNNAME);
    }
}

TEST_F(TxFuncAddInTest, UnterminatedTextResultIsCut) {
    ASSERT_TRUE(LoadAddIn(String("plugbad7")));
    t.Check("text without NUL", "=LANGTEXT()", Expect::Text(std::string(255, 'x').c_str()));
    // The procedure takes a result only; the second pointer goes unused.
    t.Check("declared count", "=ZAEHLEN(1)", Expect::Num(7));
}

TEST_F(TxFuncAddInTest, FunctionWithoutProcedureGives517) {
    // A name in the list that no loaded add-in provides (it vanished after
    // the formula was compiled).
    auto* entry = new TxAddInEntry(String("VERSCHWUNDEN"));
    ASSERT_TRUE(GetAddInList()->Insert(entry));
    t.Check("vanished", "=VERSCHWUNDEN()", Expect::Err(TXERR_BADOPCODE));
    GetAddInList()->Free(entry);
}

}  // namespace

/*
 * Tests named ranges from definition to use: how a name expands inside a formula, what happens
 * when it is deleted or leads back to itself, how the list orders and numbers names, and how names
 * are stored, cloned and moved. Formulas keep a name by its index in their token code, and the
 * name's own code is put in when the RPN is made. The index must therefore stay stable and is not
 * reused, while the position in the sorted list shifts as names come and go.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FormulaTestUtil.h"
#include "core/TxNamedRange.h"
#include "formula/TxFormulaCompiler.h"
#include "formula/TxOpCode.h"
#include "rtools/ObStream.h"

namespace {

using Bytes = std::vector<uint8_t>;

class NamedRange : public ::testing::Test {
protected:
    // Built anew for each test, so indices start from 1 in each one.
    FormulaEnv env;
};

TEST_F(NamedRange, UsedInFormulas) {
    ASSERT_TRUE(env.Define("Nn", "1+1"));
    ASSERT_TRUE(env.Define("Nachbar", "A1", 1, 0, 0));  // at B1: the cell left of it
    ASSERT_TRUE(env.Define("Block", "$Tabelle2.$A$1:$B$2"));
    // Zwei refers to Nn and is defined after it, which gives a name that expands through another
    // name.
    ASSERT_TRUE(env.Define("Zwei", "Nn*Nn"));
    ASSERT_TRUE(env.Define("Leer", "1#"));  // does not compile: no code
    ASSERT_TRUE(env.Define("Halb", "1+"));  // token code, but no expression
    struct Row {
        const char* text;
        uint16_t col, row;
        // The RPN is compared only where this is 0; the other rows check just the error code.
        uint16_t error;
        const char* rpn;
    };
    // Nachbar is A1 seen from B1, so one column to the left. From column 3, row 4 that gives
    // column 2, row 4; from column 0 it would be column -1, which is an error instead of a wrapped
    // column.
    const Row rows[] = {
        // the name keeps its own precedence: 2*(1+1)
        {"=2*Nn", 0, 0, 0, "2 1 1 [21] [23] [2]"},
        {"=Nn^2", 0, 0, 0, "1 1 [21] 2 [26] [2]"},
        {"=-Nn", 0, 0, 0, "1 1 [21] [43] [2]"},
        {"=Zwei+1", 0, 0, 0, "1 1 [21] 1 1 [21] [23] 1 [21] [2]"},
        // relative parts keep their offset from the name's own cell
        {"=Nachbar", 3, 4, 0, "S(2,4,0) [2]"},
        {"=Nachbar", 1, 0, 0, "S(0,0,0) [2]"},
        {"=Nachbar", 0, 0, TXERR_BADTABLE, ""},
        {"=SUMME(Block)", 5, 5, 0, "D(0,0,1,1,1,1) b1 [224] [2]"},
        {"=Leer", 0, 0, TXERR_UNKNOWNNAME, ""},
        {"=Halb*2", 0, 0, TXERR_CLOSEEXPECTED, ""},
        {"=1 Nn", 0, 0, TXERR_OPERATOREXPECTED, ""},
    };
    for (const Row& row : rows) {
        // Starts with a value no row expects, so that a 0 has to be written by Compile.
        uint16_t error = 0xFFFF;
        Bytes rpn = env.Compile(row.text, &error, row.col, row.row);
        EXPECT_EQ(error, row.error) << row.text << " at " << row.col << "," << row.row;
        if (row.error == 0) {
            EXPECT_EQ(Describe(rpn, true), row.rpn) << row.text;
        }
    }
    // The formula's token code keeps the name; its text is the name.
    Bytes tokens = env.Tokens("=2*nn");
    // The token code stays in the order of the formula and holds the index of Nn, not its
    // expansion. Since the text is rebuilt from that index, "nn" comes back in the spelling of the
    // definition.
    EXPECT_EQ(Describe(tokens, false), "2 [23] N(" + std::to_string(env.IndexOf("Nn")) + ") [2]");
    EXPECT_EQ(env.Text(tokens), "2*Nn");
}

TEST_F(NamedRange, DeletedName) {
    ASSERT_TRUE(env.Define("Nn", "1"));
    Bytes tokens = env.Tokens("=Nn+1");
    uint16_t pos = 0;
    ASSERT_TRUE(env.names.SearchName(String("nn"), pos));
    // AtFree takes the list position found by SearchName, not the index. The tokens were made
    // before this, so their index now leads to no name, and both the RPN and the text have to cope
    // with that.
    env.names.AtFree(pos);
    uint16_t error = 0;
    env.Rpn(tokens, &error);
    EXPECT_EQ(error, TXERR_UNKNOWNNAME);
    EXPECT_EQ(env.Text(tokens), "#NAME?+1");
}

TEST_F(NamedRange, NamesThatLeadBackToThemselves) {
    struct Row {
        const char* what;
        Bytes code;  // the code of the name with index 1
    };
    const Row rows[] = {
        {"Nn = Nn", {4, 0, 1, 0, 2, 0}},
        {"Nn = Nn+1", {4, 0, 1, 0, 21, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 2, 0}},
        {"Nn = Nn+Nn", {4, 0, 1, 0, 21, 0, 4, 0, 1, 0, 2, 0}},
        {"Nn = (Nn)", {7, 0, 4, 0, 1, 0, 8, 0, 2, 0}},
    };
    for (const Row& row : rows) {
        // A new environment for each row gives the range index 1, the one its ready-made code
        // refers to; the assertion on GetIndex guards this. Passing code instead of text lets a
        // name refer to itself from the start.
        FormulaEnv local;
        auto* range =
            new TxNamedRange(&local.ctx, String("Nn"), row.code.data(), uint16_t(row.code.size()), 0, 0, 0, 0);
        ASSERT_TRUE(local.names.Insert(range)) << row.what;
        ASSERT_EQ(range->GetIndex(), 1) << row.what;
        uint16_t error = 0;
        local.Compile("=Nn", &error);
        EXPECT_EQ(error, TXERR_CODETOOLONG) << row.what;
    }
    // Names doubling at every level end at the expansion limit.
    FormulaEnv local;
    ASSERT_TRUE(local.Define("Stufe0", "1"));
    const char* chain[] = {"Stufe1", "Stufe2", "Stufe3", "Stufe4",  "Stufe5",  "Stufe6",
                           "Stufe7", "Stufe8", "Stufe9", "Stufe10", "Stufe11", "Stufe12"};
    std::string previous = "Stufe0";
    for (const char* name : chain) {
        // StufeN expands to 2^N ones, so Stufe12 would need 4096 numbers and 4095 additions.
        // Defining the names has to succeed; the limit is met when the formula is compiled. No
        // name here refers to itself, so a check for cycles alone would not stop it.
        ASSERT_TRUE(local.Define(name, (previous + "+" + previous).c_str())) << name;
        previous = name;
    }
    uint16_t error = 0;
    local.Compile("=Stufe12", &error);
    EXPECT_EQ(error, TXERR_CODETOOLONG);
}

TEST_F(NamedRange, ListOrderIndexAndCase) {
    ASSERT_TRUE(env.Define("Zins", "0,05"));
    ASSERT_TRUE(env.Define("Anfang", "A1"));
    EXPECT_FALSE(env.Define("ZINS", "1"));  // same name but for case
    ASSERT_TRUE(env.Define("mitte", "B2"));
    ASSERT_EQ(env.names.GetCount(), 3);
    // The order ignores case: by character codes "mitte" would come after "Zins", because capitals
    // sort before small letters.
    EXPECT_EQ(env.names.GetRange(0)->GetName(), "Anfang");
    EXPECT_EQ(env.names.GetRange(1)->GetName(), "mitte");
    EXPECT_EQ(env.names.GetRange(2)->GetName(), "Zins");
    EXPECT_EQ(env.IndexOf("zins"), 1);
    EXPECT_EQ(env.IndexOf("ANFANG"), 2);
    EXPECT_EQ(env.IndexOf("Mitte"), 4);  // the refused name used up 3
    EXPECT_EQ(env.names.FindIndex(4)->GetName(), "mitte");
    EXPECT_EQ(env.names.FindIndex(3), nullptr);
    // Deleting a name never frees its number.
    uint16_t pos = 0;
    ASSERT_TRUE(env.names.SearchName(String("ZINS"), pos));
    env.names.AtFree(pos);
    ASSERT_TRUE(env.Define("Ende", "C3"));
    // Index 1 became free with Zins, yet Ende gets 5. Reusing 1 would make old token code that
    // referred to Zins silently mean Ende.
    EXPECT_EQ(env.IndexOf("Ende"), 5);
    EXPECT_EQ(env.names.GetNextIndex(), 6);
}

TEST_F(NamedRange, StreamAndClone) {
    ASSERT_TRUE(env.Define("Zins", "0,05", 2, 3, 1));
    ASSERT_TRUE(env.Define("Anfang", "$A$1"));
    ASSERT_TRUE(env.Define("Leer", ""));
    MemoryStream stream;
    ASSERT_TRUE(env.names.Store(stream));
    stream.Seek(0);

    FormulaEnv other;
    // Load has to replace this name, not add to it, which the count of 3 below confirms.
    ASSERT_TRUE(other.Define("Alt", "1"));
    ASSERT_TRUE(other.names.Load(stream));
    ASSERT_EQ(other.names.GetCount(), 3);
    EXPECT_EQ(other.names.GetNextIndex(), env.names.GetNextIndex());
    for (uint16_t i = 0; i < 3; ++i) {
        const TxNamedRange* a = env.names.GetRange(i);
        const TxNamedRange* b = other.names.GetRange(i);
        EXPECT_EQ(a->GetName(), b->GetName());
        EXPECT_EQ(a->GetIndex(), b->GetIndex());
        EXPECT_EQ(a->GetCol(), b->GetCol());
        EXPECT_EQ(a->GetTab(), b->GetTab());
        EXPECT_EQ(Bytes(a->GetCode(), a->GetCode() + a->GetCodeLength()),
                  Bytes(b->GetCode(), b->GetCode() + b->GetCodeLength()));
        // The loaded ranges must point to the document they were loaded into, not to the one that
        // stored them.
        EXPECT_EQ(b->GetDocument(), &other.ctx);
    }
    EXPECT_FALSE(other.names.GetRange(1)->HasCode());  // "Leer"

    // A cut stream fails and says so.
    MemoryStream cut;
    cut << uint16_t(1) << uint16_t(2);
    cut.Seek(0);
    EXPECT_FALSE(other.names.Load(cut));

    std::unique_ptr<TxNamedRangeList> copy(env.names.Clone(&other.ctx));
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->GetCount(), 3);
    EXPECT_EQ(copy->GetRange(2)->GetDocument(), &other.ctx);
    EXPECT_EQ(copy->GetRange(2)->GetIndex(), env.names.GetRange(2)->GetIndex());
    EXPECT_EQ(copy->GetNextIndex(), env.names.GetNextIndex());
}

TEST_F(NamedRange, SymbolAndUpdate) {
    ASSERT_TRUE(env.Define("Nachbar", "A1", 1, 0, 0));
    ASSERT_TRUE(env.Define("Fest", "$Tabelle1.$C$3+A1+$C$3"));
    // Position 1, because Fest sorts before Nachbar although it was defined later.
    TxNamedRange* links = env.names.GetRange(1);
    ASSERT_EQ(links->GetName(), "Nachbar");
    String text;
    links->GetSymbol(text);
    EXPECT_EQ(std::string(text.GetStr()), "A1");
    // The offset of one column to the left is applied at column 3, row 4 (D5), which gives C5.
    links->GetSymbolAt(text, 3, 4, 0);
    EXPECT_EQ(std::string(text.GetStr()), "C5");
    // Reading the text at a position leaves the name as it was, also where
    // its reference would leave the table (left of column A).
    EXPECT_EQ(links->GetCol(), 1);
    EXPECT_EQ(links->GetRow(), 0);
    links->GetSymbolAt(text, 0, 0, 0);
    EXPECT_NE(std::string(text.GetStr()), "A1");
    links->GetSymbol(text);
    EXPECT_EQ(std::string(text.GetStr()), "A1");
    uint16_t error = 0xFFFF;
    env.Compile("=Nachbar", &error, 3, 4);
    EXPECT_EQ(error, 0) << "the name still works where its reference lies inside the table";

    // A column inserted before B: references absolute in all parts follow,
    // the others stay.
    env.names.UpdateReference(0, 1, 0, 0, 255, 8191, 0, 1, 0, 0);
    TxNamedRange* fest = env.names.GetRange(0);
    fest->GetSymbol(text);
    EXPECT_EQ(std::string(text.GetStr()), "$Tabelle1.$D$3+A1+$C$3");
    links->GetSymbol(text);
    EXPECT_EQ(std::string(text.GetStr()), "A1");
    // Cells moved: A1:D4 to B2:E5.
    env.names.UpdateReference(2, 1, 1, 0, 4, 4, 0, 1, 1, 0);
    fest->GetSymbol(text);
    EXPECT_EQ(std::string(text.GetStr()), "$Tabelle1.$E$4+A1+$C$3");
}

}  // namespace

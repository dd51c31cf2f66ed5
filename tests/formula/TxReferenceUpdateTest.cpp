/*
 * Tests how references inside compiled formulas are shifted, invalidated and enumerated. Formula
 * text becomes token bytes, a TxFormulaCompiler built on those same bytes edits them in place, and
 * the result is judged by compiling the bytes to RPN code and by turning them back into text. The
 * byte vector must therefore outlive the compiler and keep its storage while the compiler works on
 * it. Columns, rows and tables count from 0, so column 255 is IV and row 8191 is the one shown as
 * 8192.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FormulaTestUtil.h"
#include "formula/TxFormulaCompiler.h"
#include "formula/TxOpCode.h"

namespace {

using Bytes = std::vector<uint8_t>;

// gtest builds a new fixture for each test, so a test that needs the range name Nn defines it in
// its own env.
class ReferenceUpdate : public ::testing::Test {
protected:
    FormulaEnv env;

    Bytes Code(const char* text, uint16_t tab = 0) {
        // Starting at 1 makes the check below fail if no error code is written back. The check is
        // an EXPECT because gtest's ASSERT macros can't be used in a function that returns a
        // value.
        uint16_t error = 1;
        Bytes tokens = env.Tokens(text, &error, 0, 0, tab);
        EXPECT_EQ(error, 0) << text;
        return tokens;
    }
};

// Copying a formula moves its relative parts; past the table edge a
// reference becomes invalid instead of wrapping round.
TEST_F(ReferenceUpdate, MoveRelRefs) {
    struct Row {
        const char* text;
        int16_t dCol, dRow, dTab;
        const char* expected;  // text after the move, "" when the RPN code then fails with 524
    };
    // One corner leaving the table invalidates the whole range: A1:IV1 moved by one column would
    // end at column 256. The largest move that still fits is row 0 plus 8191, which lands on the
    // last row.
    const Row rows[] = {
        {"=A1", 1, 2, 0, "B3"},   {"=$A$1", 1, 2, 0, "$A$1"},
        {"=A$1", 1, 2, 0, "B$1"}, {"=A1:$C3+Tabelle2.B2", 1, 1, 0, "B2:$C4+Tabelle2.C3"},
        {"=B2", -1, -1, 0, "A1"}, {"=Tabelle2.A1", 0, 0, 1, "Tabelle3.A1"},
        {"=IU1", 1, 0, 0, "IV1"}, {"=IV1", 1, 0, 0, ""},
        {"=A1", -1, 0, 0, ""},    {"=A8192", 0, 1, 0, ""},
        {"=A1", 0, -1, 0, ""},    {"=Tabelle3.A1", 0, 0, 1, ""},
        {"=A1:IV1", 1, 0, 0, ""}, {"=$A1:IV1", 0, 8191, 0, "$A8192:IV8192"},
    };
    for (const Row& row : rows) {
        Bytes tokens = Code(row.text);
        TxFormulaCompiler mover(tokens.data(), uint16_t(tokens.size()), &env.ctx, 0, 0, 0);
        mover.MoveRelRefs(row.dCol, row.dRow, row.dTab);
        // Moving a reference off the table isn't an error of the move itself. The error appears
        // when the changed tokens are compiled to RPN code.
        EXPECT_EQ(mover.GetError(), 0) << row.text;
        uint16_t error = 0;
        env.Rpn(tokens, &error);
        if (*row.expected == 0) {
            EXPECT_EQ(error, TXERR_BADTABLE) << row.text;
            EXPECT_NE(env.Text(tokens).find("#BEZUG!"), std::string::npos) << row.text;
            // Moved back, an invalid reference stays invalid.
            TxFormulaCompiler back(tokens.data(), uint16_t(tokens.size()), &env.ctx, 0, 0, 0);
            // The casts are needed because the minus sign promotes to int. By plain arithmetic
            // =IV1 would go from 255 to 256 and back to 255, yet it must still fail.
            back.MoveRelRefs(int16_t(-row.dCol), int16_t(-row.dRow), int16_t(-row.dTab));
            env.Rpn(tokens, &error);
            EXPECT_EQ(error, TXERR_BADTABLE) << row.text;
        } else {
            EXPECT_EQ(error, 0) << row.text;
            EXPECT_EQ(env.Text(tokens), row.expected) << row.text;
        }
    }
}

TEST_F(ReferenceUpdate, UpdateRefsModes) {
    // area holds the first column, row and table, then the last ones, all inclusive; delta is the
    // shift in the same order. A null expected text means that the RPN code must fail with
    // TXERR_BADTABLE.
    struct Row {
        const char* what;
        const char* text;
        uint16_t mode;
        uint16_t area[6];
        int16_t delta[3];
        uint16_t col, row;  // the formula's cell
        const char* expected;
        bool changed;
    };
    // In mode 0 the area is the part that shifts: A1:C1 keeps A and moves C to D. Deleting column
    // B is an area from column 2 with delta -1. In mode 2 the area is the destination, so D5:E6
    // less (3, 4) gives the source A1:B2, and a range only partly inside it stays. In mode 1 the
    // formula's own cell decides: at (5, 5) it lies inside the area and its relative parts move,
    // at column 20 it does not.
    const Row rows[] = {
        // mode 0: one column inserted before B over all rows of table 0
        {"ins range", "=A1:C1", 0, {1, 0, 0, 255, 8191, 0}, {1, 0, 0}, 0, 0, "A1:D1", true},
        {"ins cell", "=D5", 0, {1, 0, 0, 255, 8191, 0}, {1, 0, 0}, 0, 0, "E5", true},
        {"ins edge", "=C1:IU1", 0, {1, 0, 0, 255, 8191, 0}, {1, 0, 0}, 0, 0, "D1:IV1", true},
        {"ins before", "=A1", 0, {1, 0, 0, 255, 8191, 0}, {1, 0, 0}, 0, 0, "A1", false},
        {"ins absolute", "=$D$5", 0, {1, 0, 0, 255, 8191, 0}, {1, 0, 0}, 0, 0, "$E$5", true},
        {"ins other table", "=Tabelle2.D5", 0, {1, 0, 0, 255, 8191, 0}, {1, 0, 0}, 0, 0, "Tabelle2.D5", false},
        {"ins past IV", "=C1:IV1", 0, {1, 0, 0, 255, 8191, 0}, {1, 0, 0}, 0, 0, nullptr, true},
        {"del column", "=C1", 0, {2, 0, 0, 255, 8191, 0}, {-1, 0, 0}, 0, 0, "B1", true},
        {"ins rows", "=A2:B3", 0, {0, 1, 0, 255, 8191, 0}, {0, 2, 0}, 0, 0, "A4:B5", true},
        {"ins rows partly", "=A1:A3", 0, {0, 1, 0, 255, 8191, 0}, {0, 2, 0}, 0, 0, "A1:A5", true},
        {"ins rows narrow", "=A2:C2", 0, {0, 1, 0, 1, 8191, 0}, {0, 2, 0}, 0, 0, "A2:C2", false},
        {"ins table", "=Tabelle2.A1", 0, {0, 0, 1, 255, 8191, 2}, {0, 0, 1}, 0, 0, "Tabelle3.A1", true},
        {"ins table at end", "=Tabelle3.A1", 0, {0, 0, 1, 255, 8191, 2}, {0, 0, 1}, 0, 0, nullptr, true},
        // mode 2: A1:B2 moved to D5:E6
        {"move rel", "=A1", 2, {3, 4, 0, 4, 5, 0}, {3, 4, 0}, 0, 0, "D5", true},
        {"move abs", "=$B$2", 2, {3, 4, 0, 4, 5, 0}, {3, 4, 0}, 0, 0, "$E$6", true},
        {"move area", "=A1:B2", 2, {3, 4, 0, 4, 5, 0}, {3, 4, 0}, 0, 0, "D5:E6", true},
        {"move partly", "=A1:C3", 2, {3, 4, 0, 4, 5, 0}, {3, 4, 0}, 0, 0, "A1:C3", false},
        // mode 1: the formula moved with the area
        {"copy inside", "=A1+$A$1", 1, {0, 0, 0, 10, 10, 0}, {2, 3, 0}, 5, 5, "C4+$A$1", true},
        {"copy outside", "=A1", 1, {0, 0, 0, 10, 10, 0}, {2, 3, 0}, 20, 5, "A1", false},
    };
    for (const Row& row : rows) {
        Bytes tokens = Code(row.text);
        TxFormulaCompiler compiler(tokens.data(), uint16_t(tokens.size()), &env.ctx, row.col, row.row, 0);
        // Starts as the opposite of the expected value, so UpdateRefs has to write the flag both
        // when something changed and when nothing did.
        bool changed = !row.changed;
        compiler.UpdateRefs(row.mode, row.area[0], row.area[1], row.area[2], row.area[3], row.area[4], row.area[5],
                            row.delta[0], row.delta[1], row.delta[2], changed);
        EXPECT_EQ(compiler.GetError(), 0) << row.what;
        EXPECT_EQ(changed, row.changed) << row.what;
        uint16_t error = 0;
        env.Rpn(tokens, &error);
        if (row.expected == nullptr) {
            EXPECT_EQ(error, TXERR_BADTABLE) << row.what;
        } else {
            EXPECT_EQ(error, 0) << row.what;
            EXPECT_EQ(env.Text(tokens), row.expected) << row.what;
        }
    }
}

TEST_F(ReferenceUpdate, AbsoluteOnlyAndNames) {
    ASSERT_TRUE(env.Define("Nn", "1"));
    Bytes tokens = Code("=$Tabelle1.$D$5+$D$5+D5+Nn");
    TxFormulaCompiler compiler(tokens.data(), uint16_t(tokens.size()), &env.ctx, 0, 0, 0);
    uint16_t error = 1;
    bool changed = false;
    // Of the three references to D5, the one with an absolute table, column and row moves. $D$5
    // without a written table stays, as does the relative D5.
    compiler.UpdateAbsRefs(0, 1, 0, 0, 255, 8191, 0, 1, 0, 0, error, changed);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(changed);
    EXPECT_EQ(env.Text(tokens), "$Tabelle1.$E$5+$D$5+D5+Nn");
    // Mode 1 does nothing here.
    compiler.UpdateAbsRefs(1, 0, 0, 0, 255, 8191, 0, 1, 0, 0, error, changed);
    // The flag was still true from the call before, so this also shows that the call resets it.
    EXPECT_FALSE(changed);
    // A range name alone marks the code as changed.
    Bytes named = Code("=Nn+1");
    TxFormulaCompiler withName(named.data(), uint16_t(named.size()), &env.ctx, 0, 0, 0);
    // The code holds no reference to shift, and changed is false on entry, so the true below comes
    // from the name.
    withName.UpdateRefs(0, 1, 0, 0, 255, 8191, 0, 1, 0, 0, changed);
    EXPECT_TRUE(changed);
}

TEST_F(ReferenceUpdate, Walkers) {
    ASSERT_TRUE(env.Define("Nn", "1"));
    Bytes tokens = Code("=A1+Nn+B1:C2+\"x\"+Tabelle2.D4");
    TxFormulaCompiler compiler(tokens.data(), uint16_t(tokens.size()), &env.ctx, 0, 0, 0);
    // Receives the byte offset of the token found. The place to continue from is kept inside the
    // compiler, which is why SetReadPos(0) is needed before each new walk.
    uint16_t pos = 0;
    std::string walk;
    for (uint8_t kind = compiler.GetNextRefOrName(pos); kind != TXWALK_END; kind = compiler.GetNextRefOrName(pos))
        walk += std::to_string(kind) + "@" + std::to_string(pos) + " ";
    // Kind 1 is a single reference, 2 a name and 255 a range. A1 and its plus take 15 bytes, so Nn
    // starts at 15; Nn and its plus take 6, so the range starts at 21. Operators and the string
    // are passed over without a report.
    EXPECT_EQ(walk, "1@0 2@15 255@21 1@55 ");
    compiler.SetReadPos(0);
    EXPECT_EQ(compiler.GetNextName(pos), env.IndexOf("Nn"));
    EXPECT_EQ(compiler.GetNextName(pos), -1);
    compiler.SetReadPos(0);
    // These are ASSERTs because the getters below read at pos, which must point to a reference of
    // the expected kind.
    ASSERT_EQ(compiler.GetNextRef(pos), TXWALK_SINGLE);
    ASSERT_EQ(compiler.GetNextRef(pos), TXWALK_DOUBLE);
    EXPECT_EQ(compiler.GetRefCol(pos), 1);
    EXPECT_EQ(compiler.GetRefCol2(pos), 2);
    EXPECT_EQ(compiler.GetRefRow2(pos), 1);
    compiler.SetRefTab2(pos, 1);
    EXPECT_EQ(compiler.GetRefTab2(pos), 1);
    ASSERT_EQ(compiler.GetNextRef(pos), TXWALK_SINGLE);
    EXPECT_EQ(compiler.GetRefTab(pos), 1);
    EXPECT_EQ(compiler.GetRefRow(pos), 3);
    EXPECT_EQ(compiler.GetNextRef(pos), TXWALK_END);

    // The RPN walker sees the expanded name's code and steps over jump blocks.
    uint16_t error = 1;
    Bytes rpn = env.Compile("=WENN(A1;B2:C3;Nn)+D4", &error);
    ASSERT_EQ(error, 0);
    TxFormulaCompiler rpnWalker(rpn.data(), uint16_t(rpn.size()));
    std::string kinds;
    for (uint8_t kind = rpnWalker.GetNextRPNRef(pos); kind != TXWALK_END; kind = rpnWalker.GetNextRPNRef(pos))
        kinds += std::to_string(kind) + ":" + std::to_string(rpnWalker.GetRefCol(pos)) + " ";
    // Each entry is the kind and the first column. Both branches of WENN are walked, whichever one
    // would run; Nn gives no entry because it was expanded to the constant 1.
    EXPECT_EQ(kinds, "1:0 255:1 1:3 ");

    TxFormulaCompiler empty(static_cast<uint8_t*>(nullptr), 0);
    // Without code the getters return values just past the valid range, 256 for a column and 8192
    // for a row, so a caller can tell them from a real position.
    EXPECT_EQ(empty.GetRefCol(0), 256);
    EXPECT_EQ(empty.GetRefRow(0), 8192);
    EXPECT_EQ(empty.GetRefTab2(0), 256);
    empty.SetRefTab(0, 1);  // nothing to set
}

}  // namespace

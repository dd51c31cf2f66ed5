/*
 * Checks the opcode table and the lookup functions around it against numbers written out by hand:
 * translation to and from Excel's function indexes, the class and existence of an opcode number,
 * accepted argument counts, and flags. The tests share no state; they run over a list of sample
 * rows, the full range below TX_OPCODE_COUNT, or both. The fixed totals are part of the contract,
 * so adding, removing or remapping an opcode means updating them along with the table.
 */
#include <set>

#include <gtest/gtest.h>

#include "formula/TxOpCode.h"

namespace {

// The Excel import's translation, both ways, for functions of every class.
TEST(TxOpCode, ExcelIndexMap) {
    struct Row {
        const char* name;
        uint16_t excelIndex;
        uint16_t opCode;
    };
    // These rows hold pairs that agree in both directions. A one-way mapping such as index 306
    // can't be listed here, because the check of the way back would fail.
    const Row rows[] = {
        {"COUNT", 0, TXOP_COUNT},
        {"IF", 1, TXOP_IF},
        {"ISNA", 2, TXOP_ISNA},
        {"SUM", 4, TXOP_SUM},
        {"NA", 10, TXOP_NA},
        {"PI", 19, TXOP_PI},
        {"ROUND", 27, TXOP_ROUND},
        {"AND", 36, TXOP_AND},
        {"NOT", 38, TXOP_NOT},
        {"PMT", 59, TXOP_PMT},
        {"CHOOSE", 100, TXOP_CHOOSE},
        {"VLOOKUP", 102, TXOP_VLOOKUP},
        {"HLOOKUP", 101, TXOP_HLOOKUP},
        {"TRUNC", 197, TXOP_TRUNC},
        {"TODAY", 221, TXOP_TODAY},
        {"DGET", 235, TXOP_DGET},
        {"CHIDIST", 274, TXOP_CHIDIST},
        {"FTEST", 310, TXOP_FTEST},
        {"TTEST", 316, TXOP_TTEST},
        {"MEDIAN", 227, TXOP_MEDIAN},
        {"DEGREES", 343, TXOP_DEGREES},
        {"SUBTOTAL", 344, TXOP_SUBTOTAL},
        {"COUNTBLANK", 347, TXOP_COUNTBLANK},
        {"DATEDIF", 351, TXOP_DAYS},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(TxExcelIndexToOpCode(r.excelIndex), r.opCode) << r.name;
        EXPECT_EQ(TxOpCodeToExcelIndex(r.opCode), r.excelIndex) << r.name;
    }
    // CHITEST shares CHIDIST's opcode; the way back gives CHIDIST's index.
    EXPECT_EQ(TxExcelIndexToOpCode(306), TXOP_CHIDIST);
    // Indexes without a mapping become the unknown function.
    for (uint16_t index : {uint16_t(53), uint16_t(325), uint16_t(326), uint16_t(350), uint16_t(354), uint16_t(511),
                           uint16_t(512), uint16_t(0xFFFF)})
        EXPECT_EQ(TxExcelIndexToOpCode(index), TXOP_UNKNOWN) << index;
    // An operator, the unknown function and a number above the last defined opcode (343) have no
    // index. The lookup must answer TX_NOEXCEL for 400 too, not read past the table.
    EXPECT_EQ(TxOpCodeToExcelIndex(TXOP_ADD), TX_NOEXCEL);
    EXPECT_EQ(TxOpCodeToExcelIndex(TXOP_UNKNOWN), TX_NOEXCEL);
    EXPECT_EQ(TxOpCodeToExcelIndex(400), TX_NOEXCEL);
}

// Every index maps to one opcode, so the way there and back is the identity
// for each opcode that has an index.
TEST(TxOpCode, ExcelMapRoundTrip) {
    // Collects the indexes already met. insert().second is false for a duplicate, so two opcodes
    // that claim the same index fail even if the map back picks one of them.
    std::set<uint16_t> seen;
    int mapped = 0;
    for (uint16_t op = 0; op < TX_OPCODE_COUNT; ++op) {
        uint16_t index = TxOpCodeToExcelIndex(op);
        if (index == TX_NOEXCEL) continue;
        ++mapped;
        EXPECT_TRUE(seen.insert(index).second) << "index " << index << " twice";
        EXPECT_EQ(TxExcelIndexToOpCode(index), op) << kTxOpCodeInfo[op].enumName;
    }
    // The loop skips opcodes without an index, so a row that lost its index would go unnoticed
    // there; this total catches it.
    EXPECT_EQ(mapped, 191);
}

// A number can have a class without being defined: 53 to 59 are TXOC_FUNC0 and 128 to 199 are
// TXOC_FUNC1, yet no opcode exists there. The class alone therefore doesn't prove that an opcode
// may be used.
TEST(TxOpCode, ClassesByNumber) {
    struct Row {
        uint16_t op;
        TxOpClass cls;
        bool defined;
    };
    // Most samples sit at the edges of a range, such as 20 and 21 or 35 and 36, where a wrong
    // comparison shows first.
    const Row rows[] = {
        {0, TXOC_OPERAND, true},    {1, TXOC_JUMP, true},       {2, TXOC_END, true},        {3, TXOC_ADDIN, true},
        {4, TXOC_NAME, true},       {5, TXOC_BRANCH, true},     {6, TXOC_BRANCH, true},     {7, TXOC_SEPARATOR, true},
        {9, TXOC_SEPARATOR, true},  {10, TXOC_NONE, false},     {20, TXOC_NONE, false},     {21, TXOC_BINARY, true},
        {35, TXOC_BINARY, true},    {36, TXOC_NONE, false},     {40, TXOC_NONE, false},     {41, TXOC_PREFIX, true},
        {43, TXOC_PREFIX, true},    {44, TXOC_NONE, false},     {45, TXOC_NONE, false},     {46, TXOC_FUNC0, true},
        {52, TXOC_FUNC0, true},     {53, TXOC_FUNC0, false},    {59, TXOC_FUNC0, false},    {60, TXOC_NONE, false},
        {61, TXOC_FUNC1, true},     {127, TXOC_FUNC1, true},    {128, TXOC_FUNC1, false},   {199, TXOC_FUNC1, false},
        {200, TXOC_NONE, false},    {201, TXOC_FUNCLIST, true}, {343, TXOC_FUNCLIST, true}, {344, TXOC_NONE, false},
        {0xFFFF, TXOC_NONE, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(TxGetOpClass(r.op), r.cls) << r.op;
        EXPECT_EQ(TxIsOpCodeDefined(r.op), r.defined) << r.op;
    }
    int defined = 0;
    // Each true adds 1, which gives 245 in all. This covers the numbers between the sampled edges.
    for (uint16_t op = 0; op < TX_OPCODE_COUNT; ++op) defined += TxIsOpCodeDefined(op);
    // 0..9, 21..35, 41..43, 46..52, 61..127, 201..343.
    EXPECT_EQ(defined, 10 + 15 + 3 + 7 + 67 + 143);
}

TEST(TxOpCode, ArgumentCounts) {
    struct Row {
        uint16_t op;
        uint16_t count;
        bool valid;
    };
    // Rows probe both sides of a limit: TXOP_CHOOSE takes 31 arguments but not 32. For 53 even a
    // count of 0 is invalid, although its class is that of functions without arguments, because
    // the opcode isn't defined.
    const Row rows[] = {
        {TXOP_PI, 0, true},
        {TXOP_SIN, 1, true},
        {TXOP_SIN, 2, false},
        {TXOP_IF, 1, true},
        {TXOP_IF, 3, true},
        {TXOP_IF, 4, false},
        {TXOP_CHOOSE, 31, true},
        {TXOP_CHOOSE, 32, false},
        {TXOP_SUM, 0, true},
        {TXOP_SUM, 255, true},
        {TXOP_ROUND, 0, false},
        {TXOP_ROUND, 2, true},
        {TXOP_ROUND, 3, false},
        {TXOP_VDB, 4, false},
        {TXOP_VDB, 7, true},
        {TXOP_RATEANNUITY, 6, true},
        {TXOP_SUMPRODUCT, 30, true},
        {TXOP_SUMPRODUCT, 31, false},
        {TXOP_KURT, 0, false},
        {TXOP_DSUM, 3, true},
        {TXOP_DSUM, 2, false},
        {TXOP_SUBTOTAL, 2, true},
        {TXOP_ADD, 2, true},
        {TXOP_MINUS, 1, true},
        {53, 0, false},
        {400, 0, false},
    };
    for (const Row& r : rows) EXPECT_EQ(TxIsArgCountValid(r.op, r.count), r.valid) << r.op << " with " << r.count;
}

TEST(TxOpCode, Flags) {
    // The table is indexed directly by opcode number, so its rows must stay in opcode order.
    EXPECT_TRUE(kTxOpCodeInfo[TXOP_SUBTOTAL].flags & TXOPF_SUBTOTAL);
    EXPECT_TRUE(kTxOpCodeInfo[TXOP_NOP].flags & TXOPF_NOPARENS);
    EXPECT_TRUE(kTxOpCodeInfo[TXOP_JUMP].flags & TXOPF_RPNONLY);
    for (uint16_t op : {TXOP_NAME, TXOP_OPEN, TXOP_CLOSE, TXOP_SEP})
        EXPECT_TRUE(kTxOpCodeInfo[op].flags & TXOPF_TOKENONLY) << op;
    EXPECT_TRUE(kTxOpCodeInfo[TXOP_NA].flags & TXOPF_NOHANDLER);
    int subtotal = 0;
    // Comparing with 0 makes each flagged row count as 1, whatever bit the flag uses.
    for (const TxOpCodeInfo& info : kTxOpCodeInfo) subtotal += (info.flags & TXOPF_SUBTOTAL) != 0;
    EXPECT_EQ(subtotal, 1);
}

}  // namespace

/*
 * Checks the function descriptions read from the program's resources: whether the records agree
 * with the symbol table and the opcode table, how they are grouped by category, and which texts
 * are made from them. The fixture loads a symbol table and a function list from one resource
 * manager, and its tests compare the two record by record. Parsing and text building are also
 * tested on short entries written into the tests. The last test uses the shared program objects
 * instead of the fixture's list.
 */
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "formula/TxFunctionList.h"
#include "formula/TxOpCode.h"
#include "formula/TxSymbolTable.h"

namespace {

// Members are built in the order they are declared, so resources has to stay above list, whose
// constructor takes it. The symbol table is loaded in SetUp, where a failed ASSERT keeps the test
// body from running.
class ProgramFunctions : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(names.Load(resources)); }
    ResourceManager resources{String("tabrix3")};
    TxSymbolTable names;
    TxFunctionList list{resources};
};

// The opcodes the autopilot does not offer, though they have names.
bool IsInternal(uint16_t op) { return op == TXOP_NOP || op == TXOP_MATRIXELEMENT || op == TXOP_UNKNOWN; }

TEST_F(ProgramFunctions, AllRecordsRead) {
    EXPECT_EQ(list.GetCount(), TXFUNC_COUNT);
    EXPECT_TRUE(list.IsComplete());
    for (uint16_t i = 0; i < list.GetCount(); ++i) {
        EXPECT_EQ(list.Get(i)->GetIndex(), i);
    }
    EXPECT_EQ(list.Get(TXFUNC_COUNT), nullptr);
}

// One record per named function: its opcode is a defined function, its name
// is that opcode's entry of the symbol table, and every function opcode but
// the internal ones has a record.
TEST_F(ProgramFunctions, RecordsMatchTheNames) {
    // Collects the opcodes of the records, first to catch one that appears twice, then to find
    // function opcodes that no record describes.
    std::set<uint16_t> ops;
    for (uint16_t i = 0; i < list.GetCount(); ++i) {
        const TxFuncDesc* d = list.Get(i);
        const uint16_t op = d->GetOpCode();
        const std::string what = std::string(d->GetName().GetStr()) + " (record " + std::to_string(i) + ")";
        EXPECT_TRUE(ops.insert(op).second) << what << ": opcode twice";
        EXPECT_TRUE(TxIsOpCodeDefined(op) && TxIsFunctionOpCode(op)) << what;
        EXPECT_FALSE(IsInternal(op)) << what;
        EXPECT_EQ(d->GetName(), names.GetText(op)) << what;
        // The name has to lead back to the same opcode. Two records sharing a name would pass the
        // line above but fail here.
        EXPECT_EQ(names.Find(d->GetName()), op) << what;
        EXPECT_GE(d->GetCategory(), TXFC_DATABASE) << what;
        EXPECT_LT(d->GetCategory(), TXFC_ADDIN) << what;
        EXPECT_FALSE(d->GetDescription().IsEmpty()) << what;
    }
    for (uint16_t op = 0; op < TX_OPCODE_COUNT; ++op)
        if (TxIsOpCodeDefined(op) && TxIsFunctionOpCode(op) && !IsInternal(op)) {
            EXPECT_EQ(ops.count(op), 1u) << kTxOpCodeInfo[op].enumName << " has no description";
        }
}

// The argument entries agree with the counts the function accepts: n fixed
// arguments are the most, the ones not optional the fewest, and optional
// ones come last; a repeating argument belongs to an open list.
TEST_F(ProgramFunctions, ArgumentsMatchTheOpcodeTable) {
    for (uint16_t i = 0; i < list.GetCount(); ++i) {
        const TxFuncDesc* d = list.Get(i);
        const TxOpCodeInfo& info = TxGetOpCodeInfo(d->GetOpCode());
        const char* what = d->GetName().GetStr();
        uint16_t required = 0;
        bool optionalSeen = false;
        for (uint16_t a = 0; a < d->GetArgEntryCount(); ++a) {
            EXPECT_FALSE(d->GetArgName(a).IsEmpty()) << what << " argument " << a;
            EXPECT_FALSE(d->GetArgDescription(a).IsEmpty()) << what << " argument " << a;
            EXPECT_EQ(d->GetArgName(a).Search(' '), STRING_NOTFOUND) << what << " argument " << a;
            if (d->IsArgOptional(a))
                optionalSeen = true;
            else {
                // The order matters because GetFormulaText stops at the first empty field: a
                // required argument behind an omitted optional one could not be written.
                EXPECT_FALSE(optionalSeen) << what << ": a required argument after an optional one";
                ++required;
            }
        }
        // GetArgCount is either a plain number of arguments or one of two marks for an open list.
        // With a mark, the kind of list fixes the number of entries, so the count itself can't be
        // compared with it.
        switch (d->GetArgCount()) {
        case TXFUNC_ARGS_REPEAT:
            EXPECT_EQ(d->GetArgEntryCount(), 1) << what;
            EXPECT_LE(info.minArgs, 1) << what;
            EXPECT_GE(info.maxArgs, 30) << what;
            break;
        case TXFUNC_ARGS_FIXED_REPEAT:
            EXPECT_EQ(d->GetArgEntryCount(), 2) << what;
            EXPECT_EQ(info.minArgs, 2) << what;
            EXPECT_GE(info.maxArgs, 31) << what;
            break;
        default:
            EXPECT_EQ(d->GetArgEntryCount(), d->GetArgCount()) << what;
            EXPECT_EQ(info.maxArgs, d->GetArgCount()) << what;
            EXPECT_EQ(info.minArgs, required) << what;
            if (info.opClass == TXOC_FUNC0) {
                EXPECT_EQ(d->GetArgCount(), 0) << what;
            }
            if (info.opClass == TXOC_FUNC1) {
                EXPECT_EQ(d->GetArgCount(), 1) << what;
            }
        }
    }
}

TEST_F(ProgramFunctions, Categories) {
    TxFunctionCategories cats(list);
    EXPECT_EQ(cats.GetCount(TXFC_ALL), TXFUNC_COUNT);
    uint16_t sum = 0;
    // Starts at 1 to leave out TXFC_ALL, which would count the records a second time.
    for (uint16_t c = 1; c < TXFUNC_CATEGORIES; ++c) {
        sum = uint16_t(sum + cats.GetCount(c));
        for (uint16_t i = 0; i < cats.GetCount(c); ++i) {
            EXPECT_EQ(cats.Get(c, i)->GetCategory(), c);
        }
    }
    // A smaller sum would mean records missing from their category list, a larger one records
    // entered more than once.
    EXPECT_EQ(sum, TXFUNC_COUNT);
    EXPECT_EQ(cats.GetCount(TXFC_DATABASE), 12);
    EXPECT_EQ(cats.GetCount(TXFC_ADDIN), 0);
    EXPECT_EQ(list.FindOpCode(TXOP_SUM)->GetCategory(), TXFC_MATH);
    EXPECT_EQ(list.FindOpCode(TXOP_IF)->GetCategory(), TXFC_LOGICAL);
    EXPECT_EQ(list.FindOpCode(TXOP_UNKNOWN), nullptr);

    // The iteration walks a category in list order; above 11 there is none.
    uint16_t n = 0;
    const TxFuncDesc* prev = nullptr;
    // First picks the list and Next moves on in it. The position is kept inside cats, so two walks
    // over one object can't be interleaved.
    for (const TxFuncDesc* d = cats.First(TXFC_TEXT); d; d = cats.Next()) {
        if (prev) {
            EXPECT_LT(prev->GetIndex(), d->GetIndex());
        }
        prev = d;
        ++n;
    }
    EXPECT_EQ(n, cats.GetCount(TXFC_TEXT));
    EXPECT_EQ(cats.Next(), nullptr);
    EXPECT_EQ(cats.First(12), nullptr);
    EXPECT_EQ(cats.Next(), nullptr) << "no current list after a category above 11";
}

TEST(TxFunctionCategories, CategoryZeroAndUnknownOnes) {
    // A list entry of category 0 joins only the list of all; 12 and up none.
    ResourceManager none(String("nosuchfile"));
    // Without its resources the list ends up empty and incomplete, and the category object has to
    // cope with having no records.
    TxFunctionList empty(none);
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_FALSE(empty.IsComplete());
    TxFunctionCategories cats(empty);
    EXPECT_EQ(cats.First(TXFC_ALL), nullptr);
}

// An entry is split at the bars into category, name, description and argument count, then name,
// description and optional flag for each argument, and last the opcode. So
// 6|F|d|2|a|da|0|b|db|1|201 is function F of category 6 with two arguments, of which b is
// optional, and opcode 201. The fields have to match the count exactly; counts 30 and 31 go with
// one and two argument entries.
TEST(TxFuncDesc, Parse) {
    struct Row {
        const char* entry;
        bool ok;
    };
    const Row rows[] = {
        {"6|PI|Pi.|0|46", true},
        {"6|F|d|2|a|da|0|b|db|1|201", true},
        {"6|F|d|30|x|dx|0|224", true},
        {"6|F|d|31|a|da|0|x|dx|0|229", true},
        {"6|F|d|2|a|da|0|201", false},   // one argument entry short
        {"6|F|d|1|a|da|0|9|91", false},  // one field too many
        {"6|F|d|32|a|da|0|224", false},  // argument count above 31
        {"x|F|d|0|46", false},           // category no number
        {"6|F|d|1|a|da|ja|91", false},   // optional flag no number
        {"6|F|d|0", false},
        {"", false},
    };
    for (const Row& r : rows) {
        // Parse hands over a new object or null, and the caller has to delete it. The first
        // argument becomes the record's index.
        std::unique_ptr<TxFuncDesc> d(TxFuncDesc::Parse(3, String(r.entry)));
        EXPECT_EQ(d != nullptr, r.ok) << r.entry;
    }
    std::unique_ptr<TxFuncDesc> d(TxFuncDesc::Parse(3, String("6|F|d|2|a|da|0|b|db|1|201")));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->GetIndex(), 3);
    EXPECT_EQ(d->GetCategory(), 6);
    EXPECT_EQ(d->GetOpCode(), 201);
    EXPECT_FALSE(d->IsArgOptional(0));
    EXPECT_TRUE(d->IsArgOptional(1));
    EXPECT_FALSE(d->IsArgOptional(2));
    EXPECT_EQ(d->GetArgDescription(1), String("db"));
    EXPECT_TRUE(d->GetArgName(2).IsEmpty());
    std::unique_ptr<TxFuncDesc> copy(d->Clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetArgName(1), String("b"));
}

TEST(TxFuncDesc, SignatureAndFormulaText) {
    struct Row {
        const char* entry;
        const char* signature;
        // Three fields are passed in each row; those beyond the function's arguments are ignored,
        // as x is for F without arguments.
        String args[3];
        const char* formula;
    };
    // Writing stops at the first empty field, so an empty field followed by y gives F(). A
    // signature shows a repeating argument x as x1, x2 and dots, while the call text holds just
    // the filled fields.
    const Row rows[] = {
        {"6|F|d|0|46", "F()", {String("x"), String(), String()}, "F()"},
        {"6|F|d|2|a|da|0|b|db|0|201", "F( a; b )", {String("x"), String("y"), String()}, "F( x; y )"},
        {"6|F|d|2|a|da|0|b|db|0|201", "F( a; b )", {String("x"), String(), String("z")}, "F( x )"},
        {"6|F|d|2|a|da|0|b|db|0|201", "F( a; b )", {String(), String("y"), String()}, "F()"},
        {"6|F|d|30|x|dx|0|224", "F( x1; x2; ...  )", {String("1"), String("2"), String("3")}, "F( 1; 2; 3 )"},
        {"6|F|d|31|a|da|0|x|dx|0|229", "F( a; x1; x2; ...  )", {String("r"), String(), String()}, "F( r )"},
    };
    for (const Row& r : rows) {
        std::unique_ptr<TxFuncDesc> d(TxFuncDesc::Parse(0, String(r.entry)));
        ASSERT_TRUE(d) << r.entry;
        // One string serves both calls, so each has to replace the old content, not append to it.
        String s;
        d->GetSignature(s);
        EXPECT_EQ(s, String(r.signature)) << r.entry;
        d->GetFormulaText(r.args, 3, s);
        EXPECT_EQ(s, String(r.formula)) << r.entry;
    }
}

// Calls of the program's functions as the autopilot writes them: optional
// arguments left out end the call, a repeating one takes every filled
// field.
TEST_F(ProgramFunctions, CallTexts) {
    struct Row {
        uint16_t op;
        std::vector<const char*> args;
        const char* formula;
    };
    const Row rows[] = {
        {TXOP_PI, {}, "PI()"},
        {TXOP_ROW, {}, "ZEILE()"},
        {TXOP_ROW, {"B3"}, "ZEILE( B3 )"},
        {TXOP_ROUND, {"A1"}, "RUNDEN( A1 )"},
        {TXOP_ROUND, {"A1", "2"}, "RUNDEN( A1; 2 )"},
        {TXOP_IF, {"A1>0", "WURZEL( A1 )", "0"}, "WENN( A1>0; WURZEL( A1 ); 0 )"},
        {TXOP_IF, {"A1>0", "1"}, "WENN( A1>0; 1 )"},
        {TXOP_SUM, {"A1:A3"}, "SUMME( A1:A3 )"},
        {TXOP_SUM, {"1", "2", "3", "4", "5"}, "SUMME( 1; 2; 3; 4; 5 )"},
        // An empty optional argument ends the call there.
        {TXOP_ADDRESS, {"1", "2", "", "\"T\""}, "ADRESSE( 1; 2 )"},
    };
    for (const Row& r : rows) {
        const TxFuncDesc* d = list.FindOpCode(r.op);
        ASSERT_NE(d, nullptr) << r.formula;
        std::vector<String> args;
        for (const char* a : r.args) args.emplace_back(a);
        String s;
        // For PI the vector is empty and its data pointer may be null, so with a count of 0 the
        // pointer must not be read.
        d->GetFormulaText(args.data(), uint16_t(args.size()), s);
        EXPECT_EQ(s.ToUtf8(), r.formula);
    }
}

TEST(TxFunctionList, ProgramObjects) {
    const TxFunctionList* list = GetFunctionList();
    ASSERT_NE(list, nullptr);
    // A second call returns the same object, so callers share one list.
    EXPECT_EQ(list, GetFunctionList());
    EXPECT_EQ(list->GetCount(), TXFUNC_COUNT);
    TxFunctionCategories* cats = GetFunctionCategories();
    ASSERT_NE(cats, nullptr);
    EXPECT_EQ(cats->GetCount(TXFC_ALL), TXFUNC_COUNT);
    const TxFuncDesc* sum = list->FindOpCode(TXOP_SUM);
    ASSERT_NE(sum, nullptr);
    String s;
    sum->GetSignature(s);
    EXPECT_EQ(s, String("SUMME( Zahl1; Zahl2; ...  )"));
}

}  // namespace

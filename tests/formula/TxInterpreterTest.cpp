/*
 * Drives the formula interpreter with RPN code built by hand and checks the value, error code,
 * format key and matrix that come out. The fixture fills a small document and binds three spare
 * opcodes to test handlers. One of them calls whatever function g_body holds, so a test can work
 * on the interpreter's stack from inside a running formula. Run copies the outcome into a Result
 * before the interpreter goes away. The error word and the interpreter count are static, so they
 * have to be back at 0 after a run, and nested runs must not disturb the outer one.
 */
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "formula/TxFormulaInterpreter.h"
#include "formula/TxMatrix.h"
#include "tests/support/TxTablesTestDocument.h"
#include "tests/support/TxTestHandlers.h"

namespace {

// Opcodes without a function, borrowed by the tests for handlers of their
// own: kBody runs the test's body, kAdd adds two numbers, kDiv divides.
constexpr uint16_t kBody = 10;
constexpr uint16_t kAdd = 11;
constexpr uint16_t kDiv = 12;

// The handlers bound to opcodes can't capture anything, so the body to run is passed through this
// global. It has to be set before Run and stay valid until the run is over.
std::function<void(TxFormulaInterpreter&)> g_body;

void BodyHandler(TxFormulaInterpreter& in) {
    if (g_body) g_body(in);
}
void AddHandler(TxFormulaInterpreter& in) {
    double r = in.PopNumber();
    double l = in.PopNumber();
    in.PushDouble(l + r);
}
void DivHandler(TxFormulaInterpreter& in) {
    // The right operand was pushed last and comes off first. A divisor of 0 is passed on as it is:
    // Num(1).Num(0) makes 1 / 0, which the interpreter reports as TXERR_FLOATINGPOINT.
    double r = in.PopNumber();
    double l = in.PopNumber();
    in.PushDouble(l / r);
}

// RPN code built by hand, as the parser writes it.
class Rpn {
public:
    // An operation is just its opcode word. Constants use opcode 0 followed by a kind byte, which
    // is why the builders below start with two zero bytes.
    Rpn& Op(uint16_t op) {
        uint8_t b[2];
        TxWriteWord(b, op);
        return Bytes(b, 2);
    }
    Rpn& Byte(uint8_t v) {
        uint8_t b[4] = {0, 0, TXKIND_BYTE, v};
        return Bytes(b, 4);
    }
    Rpn& Num(double v) {
        uint8_t b[11] = {0, 0, TXKIND_NUMBER};
        TxWriteDouble(b + 3, v);
        return Bytes(b, 11);
    }
    // The length word counts the closing NUL: for the text "2" it is 2, and the whole constant
    // takes 7 bytes. The last two zeros in b hold the place of that word until TxWriteWord fills
    // it.
    Rpn& Str(const std::string& s) {
        std::vector<uint8_t> b = {0, 0, TXKIND_STRING, 0, 0};
        TxWriteWord(b.data() + 3, uint16_t(s.size() + 1));
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
        return Bytes(b.data(), uint16_t(b.size()));
    }
    Rpn& Ref(uint16_t c, uint16_t r, uint16_t t = 0) {
        uint8_t b[9] = {0, 0, TXKIND_SINGLEREF};
        TxWriteWord(b + 3, c);
        TxWriteWord(b + 5, r);
        TxWriteWord(b + 7, t);
        return Bytes(b, 9);
    }
    // The tables come last here so that they can be left out, but the code wants each corner as
    // column, row, table; w puts them in that order.
    Rpn& Range(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2, uint16_t t1 = 0, uint16_t t2 = 0) {
        uint8_t b[15] = {0, 0, TXKIND_DOUBLEREF};
        uint16_t w[6] = {c1, r1, t1, c2, r2, t2};
        for (int i = 0; i < 6; ++i) TxWriteWord(b + 3 + 2 * i, w[i]);
        return Bytes(b, 15);
    }
    Rpn& Bytes(const uint8_t* p, uint16_t n) {
        code.insert(code.end(), p, p + n);
        return *this;
    }
    Rpn& End() { return Op(TXOP_END); }

    std::vector<uint8_t> code;
};

// Takes what Interpret hands back through its reference arguments. In the tests kind is 1 for a
// number and 2 for a text. The matrix is owned here, so it can still be read once the interpreter
// is gone.
struct Result {
    uint16_t kind = 0;
    double number = 0;
    std::string text;
    uint16_t error = 0;
    uint32_t formatKey = 0;
    std::unique_ptr<TxMatrix> matrix;
};

class TxInterpreterTest : public ::testing::Test {
protected:
    TxInterpreterTest() {
        // Both tables are made before the cells that go into them. Cells are addressed by column,
        // row and table, counted from 0, so 0, 1, 0 is A2.
        doc.MakeTable(0);
        doc.MakeTable(1);
        doc.Value(0, 0, 0, 2);     // A1 2
        doc.Text(1, 0, 0, "abc");  // B1 abc
        doc.Text(2, 0, 0, "3");    // C1 the text 3
        doc.Value(0, 1, 0, 1.5);   // A2 1,5
        doc.Note(1, 1, 0);         // B2 a note
        doc.Value(0, 0, 1, 9);     // Tabelle2.A1 9
    }
    // Many bodies capture local variables of a test by reference; a body left in the global would
    // outlive them.
    ~TxInterpreterTest() override { g_body = nullptr; }

    // The formula itself sits at column 5, row 5 of table 0, away from the filled cells. formatKey
    // goes in as the key the cell has and comes back in the Result as the key after the run.
    Result Run(const Rpn& rpn, uint32_t formatKey = 0) {
        Result r;
        r.formatKey = formatKey;
        String text;
        TxFormulaInterpreter in(&doc, rpn.code.data(), uint16_t(rpn.code.size()));
        r.kind = in.Interpret(5, 5, 0, text, r.number, r.formatKey, r.error, r.matrix);
        r.text = std::string(text.GetStr(), text.Len());
        return r;
    }
    // Runs body as the one operation of a formula.
    Result RunBody(std::function<void(TxFormulaInterpreter&)> body, uint32_t formatKey = 0) {
        g_body = std::move(body);
        // The body starts on an empty stack, so it has to push a value or set an error of its own;
        // otherwise the run ends in TXERR_EMPTYSTACK.
        return Run(Rpn().Op(kBody).End(), formatKey);
    }

    TxTablesTestDocument doc;

private:
    TxScopedOpHandler body_{kBody, &BodyHandler};
    TxScopedOpHandler add_{kAdd, &AddHandler};
    TxScopedOpHandler div_{kDiv, &DivHandler};
};

// A reference left on top is replaced by the value of its cell; a range gives its first cell
// together with TXERR_RANGERESULT. Text constants are converted for arithmetic, with a comma as
// decimal sign, so 1 plus the text 1,5 gives 2.5, but a reference to a text cell is refused with
// TXERR_BADARG. Empty cells and notes count as 0.
TEST_F(TxInterpreterTest, Results) {
    struct Row {
        const char* name;
        Rpn rpn;
        uint16_t kind;
        double number;
        const char* text;
        uint16_t error;
    } rows[] = {
        {"number", Rpn().Num(4.25).End(), 1, 4.25, "", 0},
        {"text constant", Rpn().Str("hallo").End(), 2, 0, "hallo", 0},
        {"two values: the top one", Rpn().Num(1).Num(2).End(), 1, 2, "", 0},
        {"empty code", Rpn().End(), 1, 0, "", TXERR_EMPTYSTACK},
        {"reference to a number", Rpn().Ref(0, 0).End(), 1, 2, "", 0},
        {"reference to a text", Rpn().Ref(1, 0).End(), 2, 0, "abc", 0},
        {"reference to an empty cell", Rpn().Ref(7, 7).End(), 1, 0, "", 0},
        {"range: its first cell", Rpn().Range(0, 0, 1, 1).End(), 1, 2, "", TXERR_RANGERESULT},
        {"range of text first", Rpn().Range(1, 0, 2, 1).End(), 2, 0, "abc", TXERR_RANGERESULT},
        {"byte left over", Rpn().Byte(3).End(), 1, 0, "", TXERR_BADSTACKENTRY},
        {"number plus text 2", Rpn().Num(1).Str("2").Op(kAdd).End(), 1, 3, "", 0},
        {"number plus text 1,5", Rpn().Num(1).Str("1,5").Op(kAdd).End(), 1, 2.5, "", 0},
        {"number plus text abc", Rpn().Num(1).Str("abc").Op(kAdd).End(), 1, 0, "", TXERR_BADVALUE},
        {"A1 + 1", Rpn().Ref(0, 0).Num(1).Op(kAdd).End(), 1, 3, "", 0},
        {"empty cell + 1", Rpn().Ref(7, 7).Num(1).Op(kAdd).End(), 1, 1, "", 0},
        {"text cell + 1", Rpn().Ref(1, 0).Num(1).Op(kAdd).End(), 1, 0, "", TXERR_BADARG},
        {"note cell + 1", Rpn().Ref(1, 1).Num(1).Op(kAdd).End(), 1, 1, "", 0},
        {"other table", Rpn().Ref(0, 0, 1).Num(1).Op(kAdd).End(), 1, 10, "", 0},
        {"missing operand", Rpn().Num(1).Op(kAdd).End(), 1, 0, "", TXERR_BADARG},
        {"range as a number", Rpn().Range(0, 0, 0, 1).Num(1).Op(kAdd).End(), 1, 0, "", TXERR_BADARG},
        {"not available", Rpn().Op(TXOP_NA).End(), 1, 0, "", TXERR_NOTAVAILABLE},
        {"opcode 344", Rpn().Op(344).End(), 1, 0, "", TXERR_BADOPCODE},
        {"token-only opcode 7", Rpn().Num(1).Op(7).End(), 1, 0, "", TXERR_BADOPCODE},
        {"range name opcode 4", Rpn().Op(4).End(), 1, 0, "", TXERR_BADOPCODE},
        {"no end opcode", Rpn().Num(1), 1, 0, "", TXERR_BADOPCODE},
        {"first error wins", Rpn().Op(TXOP_NA).Op(344).End(), 1, 0, "", TXERR_NOTAVAILABLE},
    };
    for (const Row& r : rows) {
        Result res = Run(r.rpn);
        EXPECT_EQ(res.kind, r.kind) << r.name;
        EXPECT_EQ(res.error, r.error) << r.name;
        if (r.kind == 1) {
            if (r.error == 0 || r.error == TXERR_RANGERESULT) {
                EXPECT_EQ(res.number, r.number) << r.name;
            }
        } else {
            EXPECT_EQ(res.text, r.text) << r.name;
        }
        EXPECT_EQ(TxFormulaInterpreter::GetInterpreterCount(), 0u) << r.name;
        EXPECT_EQ(TxFormulaInterpreter::GetError(), 0) << r.name;
    }
}

// Two errors are told apart: TXERR_BADOPERAND when bytes are missing or a text length doesn't fit,
// TXERR_BADSTACKENTRY when the kind itself may not stand in the code.
TEST_F(TxInterpreterTest, MalformedConstants) {
    struct Row {
        const char* name;
        // Words are stored low byte first, so 200, 0 is a length of 200 where only two bytes
        // follow. In the row without a NUL, the length of 3 ends at c, which isn't zero.
        std::vector<uint8_t> code;
        uint16_t error;
    } rows[] = {
        {"kind byte missing", {0, 0}, TXERR_BADOPERAND},
        {"number cut short", {0, 0, TXKIND_NUMBER, 1, 2, 3}, TXERR_BADOPERAND},
        {"text without its NUL", {0, 0, TXKIND_STRING, 3, 0, 'a', 'b', 'c', 2, 0}, TXERR_BADOPERAND},
        {"text length 0", {0, 0, TXKIND_STRING, 0, 0, 2, 0}, TXERR_BADOPERAND},
        {"text past the end", {0, 0, TXKIND_STRING, 200, 0, 'a', 0}, TXERR_BADOPERAND},
        {"reference cut short", {0, 0, TXKIND_DOUBLEREF, 0, 0, 0, 0}, TXERR_BADOPERAND},
        {"matrix pointer in the code", {0, 0, 5, 1, 2, 3, 4, 2, 0}, TXERR_BADSTACKENTRY},
        {"unknown kind", {0, 0, 9, 2, 0}, TXERR_BADSTACKENTRY},
    };
    for (const Row& r : rows) {
        Rpn rpn;
        rpn.code = r.code;
        EXPECT_EQ(Run(rpn).error, r.error) << r.name;
    }
}

TEST_F(TxInterpreterTest, StackEntriesAndWrongKinds) {
    // Every kind pushed, seen on top and popped back in reverse order.
    RunBody([](TxFormulaInterpreter& in) {
        TxMatrix m(1, 1);
        in.PushByte(7);
        in.PushDouble(1.25);
        in.PushString("text");
        in.PushSingleRef(1, 2, 3);
        in.PushDoubleRef(1, 2, 3, 4, 5, 6);
        in.PushMatrix(&m);
        // The entries in push order, 48 bytes in all. A number takes 9, one more than the double
        // itself, and a range 13, one more than its six words. StackFull counts with the same
        // sizes.
        EXPECT_EQ(in.GetStackPos(), 2 + 9 + 8 + 7 + 13 + 9);
        EXPECT_EQ(in.GetTopType(), TXSTACK_MATRIX);
        EXPECT_EQ(in.PopMatrix(), &m);
        uint16_t c1, r1, t1, c2, r2, t2;
        EXPECT_EQ(in.GetTopType(), TXSTACK_DOUBLEREF);
        in.PopDoubleRef(c1, r1, t1, c2, r2, t2);
        // Each value gets its own decimal digit, so a swapped pair would change the number: 1 + 20
        // + 300 + 4000 + 50000 + 600000 = 654321.
        EXPECT_EQ(c1 + r1 * 10 + t1 * 100 + c2 * 1000 + r2 * 10000 + t2 * 100000, 654321);
        in.PopSingleRef(c1, r1, t1);
        EXPECT_EQ(c1 + r1 * 10 + t1 * 100, 321);
        uint16_t len = 0;
        EXPECT_STREQ(in.PopStringEntry(&len), "text");
        // The length leaves out the NUL, unlike the length word in the code.
        EXPECT_EQ(len, 4);
        EXPECT_EQ(in.PopDouble(), 1.25);
        EXPECT_EQ(in.PopCount(), 7);
        EXPECT_EQ(in.GetStackPos(), 0);
        EXPECT_EQ(TxFormulaInterpreter::GetError(), 0);
        in.PushDouble(0);
    });

    using Pop = std::function<void(TxFormulaInterpreter&)>;
    // push prepares the stack; pop then reads it with a method for another kind, or does the
    // failing step itself. The error expected is that of the first fault. Some rows leave the
    // stack empty afterwards, but a later error doesn't replace an earlier one.
    struct Row {
        const char* name;
        Pop push;
        Pop pop;
        uint16_t error;
    } rows[] = {
        {"count from a number", [](auto& in) { in.PushDouble(1); }, [](auto& in) { EXPECT_EQ(in.PopCount(), 0); },
         TXERR_BADOPERAND},
        {"count from nothing", [](auto&) {}, [](auto& in) { EXPECT_EQ(in.PopCount(), 0); }, TXERR_BADOPERAND},
        {"double from a text", [](auto& in) { in.PushString("1"); }, [](auto& in) { EXPECT_EQ(in.PopDouble(), 0.0); },
         TXERR_BADSTACKENTRY},
        {"text from a number", [](auto& in) { in.PushDouble(1); },
         [](auto& in) { EXPECT_EQ(in.PopStringEntry(), nullptr); }, TXERR_BADSTACKENTRY},
        {"single ref from a range", [](auto& in) { in.PushDoubleRef(0, 0, 0, 1, 1, 0); },
         [](auto& in) {
             uint16_t c, r, t;
             in.PopSingleRef(c, r, t);
         },
         TXERR_BADSTACKENTRY},
        {"range from a single ref", [](auto& in) { in.PushSingleRef(0, 0, 0); },
         [](auto& in) {
             uint16_t a, b, c, d, e, f;
             in.PopDoubleRef(a, b, c, d, e, f);
         },
         TXERR_BADSTACKENTRY},
        {"matrix from a number", [](auto& in) { in.PushDouble(1); },
         [](auto& in) { EXPECT_EQ(in.PopMatrix(), nullptr); }, TXERR_BADOPERAND},
        {"top of nothing", [](auto&) {}, [](auto& in) { EXPECT_EQ(in.GetTopType(), TXSTACK_NONE); },
         TXERR_BADSTACKENTRY},
        {"number from a byte", [](auto& in) { in.PushByte(1); },
         [](auto& in) {
             EXPECT_EQ(in.PopNumber(), 0.0);
             EXPECT_EQ(in.GetStackPos(), 2);  // not popped
         },
         TXERR_BADARG},
        {"number from nothing", [](auto&) {}, [](auto& in) { EXPECT_EQ(in.PopNumber(), 0.0); }, TXERR_BADARG},
        {"text from a range", [](auto& in) { in.PushDoubleRef(0, 0, 0, 1, 1, 0); },
         [](auto& in) {
             EXPECT_STREQ(in.PopText(), "");
             // The range is still there with its 13 bytes: PopText leaves an entry in place that
             // it can't turn into text.
             EXPECT_EQ(in.GetStackPos(), 13);
         },
         TXERR_BADARG},
        {"not finite", [](auto&) {}, [](auto& in) { in.PushDouble(HUGE_VAL); }, TXERR_FLOATINGPOINT},
        {"text of 256", [](auto&) {}, [](auto& in) { in.PushString(std::string(256, 'x').c_str()); },
         TXERR_TEXTTOOLONG},
    };
    for (const Row& r : rows) {
        Result res = RunBody([&](TxFormulaInterpreter& in) {
            r.push(in);
            r.pop(in);
        });
        EXPECT_EQ(res.error, r.error) << r.name;
    }
}

TEST_F(TxInterpreterTest, TextFetches) {
    struct Row {
        const char* name;
        std::function<void(TxFormulaInterpreter&)> push;
        const char* text;
        uint16_t error;
    } rows[] = {
        {"text", [](auto& in) { in.PushString("ab"); }, "ab", 0},
        {"number, standard format", [](auto& in) { in.PushDouble(1.5); }, "1,5", 0},
        {"reference to a number", [](auto& in) { in.PushSingleRef(0, 1, 0); }, "1,5", 0},
        {"reference to a text", [](auto& in) { in.PushSingleRef(1, 0, 0); }, "abc", 0},
        {"reference to nothing", [](auto& in) { in.PushSingleRef(9, 9, 0); }, "", 0},
        {"reference to a note", [](auto& in) { in.PushSingleRef(1, 1, 0); }, "", 0},
    };
    for (const Row& r : rows) {
        std::string got;
        Result res = RunBody([&](TxFormulaInterpreter& in) {
            r.push(in);
            got = in.PopTextString().GetStr();
            in.PushDouble(0);
        });
        EXPECT_EQ(got, r.text) << r.name;
        EXPECT_EQ(res.error, r.error) << r.name;
    }

    // A text cell of 255 characters is too long for the cell text fetch; the
    // String fetch has no limit.
    doc.Text(3, 3, 0, std::string(255, 'y').c_str());
    std::string full;
    Result res = RunBody([&](TxFormulaInterpreter& in) {
        String s;
        // Both fetches read the same cell. This one has to deliver all 255 characters, while
        // GetCellText below gives an empty text and TXERR_TEXTTOOLONG.
        in.GetCellString(3, 3, 0, s);
        full = s.GetStr();
        EXPECT_STREQ(in.GetCellText(3, 3, 0), "");
        in.PushDouble(0);
    });
    EXPECT_EQ(full.size(), 255u);
    EXPECT_EQ(res.error, TXERR_TEXTTOOLONG);
}

TEST_F(TxInterpreterTest, StackFull) {
    // Entries may end at byte 8191 at the latest: 4095 bytes entries fit.
    Result res = RunBody([](TxFormulaInterpreter& in) {
        // A byte entry takes two bytes, so 4095 of them end at 8190 and the next would end at
        // 8192. It is refused without moving the stack position.
        for (int i = 0; i < 4095; ++i) in.PushByte(1);
        EXPECT_EQ(in.GetStackPos(), 8190);
        EXPECT_EQ(TxFormulaInterpreter::GetError(), 0);
        in.PushByte(1);
        EXPECT_EQ(in.GetStackPos(), 8190);
        in.PopCount();
        in.PushDouble(5);
    });
    EXPECT_EQ(res.error, TXERR_STACKFULL);

    // A number may end at byte 8191, not at 8192.
    res = RunBody([](TxFormulaInterpreter& in) {
        for (int i = 0; i < 4091; ++i) in.PushByte(1);  // 8182 bytes
        in.PushDouble(1);
        EXPECT_EQ(in.GetStackPos(), 8191);
    });
    EXPECT_EQ(res.error, 0);
    res = RunBody([](TxFormulaInterpreter& in) {
        for (int i = 0; i < 4092; ++i) in.PushByte(1);  // 8184 bytes
        // 8184 + 9 = 8193 is too far, so nothing is pushed and the position stays where it was.
        in.PushDouble(1);
        EXPECT_EQ(in.GetStackPos(), 8184);
    });
    EXPECT_EQ(res.error, TXERR_STACKFULL);
}

TEST_F(TxInterpreterTest, NestedRunsKeepTheOuterErrorWord) {
    // The inner run fails with 502; the outer sees nothing of it and goes on.
    uint16_t innerError = 0;
    uint32_t countInside = 0;
    Result res = RunBody([&](TxFormulaInterpreter& in) {
        Rpn inner = Rpn().Num(1).Str("x").Op(kAdd).End();
        {
            // The inner block matters: as long as nested exists, the static error word is that of
            // the nested run. Leaving the block destroys nested and brings the outer word back,
            // which the check behind the block reads.
            TxFormulaInterpreter nested(in.GetDocument(), inner.code.data(), uint16_t(inner.code.size()));
            String t;
            double n;
            uint32_t key = 0;
            std::unique_ptr<TxMatrix> m;
            nested.Interpret(0, 0, 0, t, n, key, innerError, m);
            // Still 2 after Interpret has returned, since an interpreter counts for as long as it
            // exists.
            countInside = TxFormulaInterpreter::GetInterpreterCount();
            EXPECT_EQ(TxFormulaInterpreter::GetError(), TXERR_BADVALUE);
        }
        EXPECT_EQ(TxFormulaInterpreter::GetError(), 0);
        in.PushDouble(8);
    });
    EXPECT_EQ(innerError, TXERR_BADVALUE);
    EXPECT_EQ(countInside, 2u);
    EXPECT_EQ(res.error, 0);
    EXPECT_EQ(res.number, 8);

    // An error set before the nested run stays the outer one's.
    res = RunBody([&](TxFormulaInterpreter& in) {
        // Set before the nested interpreter is made. The inner run has to start with a clean error
        // word: the first error wins, so otherwise innerError would show TXERR_NORESULT instead of
        // the fault of 1 / 0.
        TxFormulaInterpreter::SetError(TXERR_NORESULT);
        Rpn inner = Rpn().Num(1).Num(0).Op(kDiv).End();
        TxFormulaInterpreter nested(in.GetDocument(), inner.code.data(), uint16_t(inner.code.size()));
        String t;
        double n;
        uint32_t key = 0;
        std::unique_ptr<TxMatrix> m;
        nested.Interpret(0, 0, 0, t, n, key, innerError, m);
    });
    EXPECT_EQ(innerError, TXERR_FLOATINGPOINT);
    EXPECT_EQ(res.error, TXERR_NORESULT);
}

// Each level starts one more nested run until a run is refused.
int g_depth = 0;
int g_refusedAt = 0;
// The nested code is again kBody and g_body is this function, so each run that is accepted calls
// it once more. The recursion ends because a refused run returns TXERR_STACKFULL without calling
// the handler.
void NestHandler(TxFormulaInterpreter& in) {
    ++g_depth;
    Rpn code = Rpn().Op(kBody).End();
    TxFormulaInterpreter nested(in.GetDocument(), code.code.data(), uint16_t(code.code.size()));
    String t;
    double n = 0;
    uint32_t key = 0;
    uint16_t err = 0;
    std::unique_ptr<TxMatrix> m;
    nested.Interpret(0, 0, 0, t, n, key, err, m);
    // Read while nested still exists, so the refused interpreter is counted too. The test for 0
    // keeps the value of the first refusal.
    if (err == TXERR_STACKFULL && g_refusedAt == 0) g_refusedAt = int(TxFormulaInterpreter::GetInterpreterCount());
    // The inner error is pushed as a plain number, not set as an error. Only the deepest handler
    // pushes TXERR_STACKFULL; the level above it sees a run without error and pushes 0, and so on
    // up to the final result of 0.
    in.PushDouble(err);
}

TEST_F(TxInterpreterTest, FiftyInterpretersAtMost) {
    g_depth = 0;
    g_refusedAt = 0;
    g_body = &NestHandler;
    Result res = Run(Rpn().Op(kBody).End());
    // 49 runs nest inside the first; the 50th interpreter is refused.
    EXPECT_EQ(g_refusedAt, 50);
    EXPECT_EQ(g_depth, 49);
    EXPECT_EQ(res.error, 0);
    EXPECT_EQ(res.number, 0);
    EXPECT_EQ(TxFormulaInterpreter::GetInterpreterCount(), 0u);
}

// Plain arithmetic reports TXERR_FLOATINGPOINT, while the math functions have codes of their own,
// such as TXERR_MATH_DOMAIN for the root of -1. An underflow to 0 is a valid result, not an error.
// The bodies take their 0 from the stack, so the operation really happens while the formula runs.
TEST_F(TxInterpreterTest, FloatingPointFaults) {
    struct Row {
        const char* name;
        std::function<void(TxFormulaInterpreter&)> body;
        uint16_t error;
    } rows[] = {
        {"1 / 0", [](auto& in) { in.PushDouble(1 / in.PopNumber()); }, TXERR_FLOATINGPOINT},
        {"0 / 0", [](auto& in) { in.PushDouble(0 / in.PopNumber()); }, TXERR_FLOATINGPOINT},
        {"overflow of a product", [](auto& in) { in.PushDouble(1e300 * (1e300 + in.PopNumber())); },
         TXERR_FLOATINGPOINT},
        {"square root of -1", [](auto& in) { in.PushDouble(std::sqrt(in.PopNumber() - 1)); }, TXERR_MATH_DOMAIN},
        {"logarithm of 0", [](auto& in) { in.PushDouble(std::log(in.PopNumber())); }, TXERR_MATH_SINGULARITY},
        {"exp of 1000", [](auto& in) { in.PushDouble(std::exp(1000 + in.PopNumber())); }, TXERR_MATH_OVERFLOW},
        {"exp of -1000 underflows to 0", [](auto& in) { in.PushDouble(std::exp(-1000 + in.PopNumber())); }, 0},
        {"pow underflows to 0", [](auto& in) { in.PushDouble(std::pow(0.5, 2000 + in.PopNumber())); }, 0},
        {"fine: 1 / 4", [](auto& in) { in.PushDouble(1 / (4 + in.PopNumber())); }, 0},
    };
    for (const Row& r : rows) {
        g_body = r.body;
        // The constant supplies the 0 that the body pops. RunBody wouldn't do here, as it starts
        // the body on an empty stack.
        Result res = Run(Rpn().Num(0).Op(kBody).End());
        EXPECT_EQ(res.error, r.error) << r.name;
        EXPECT_EQ(res.kind, 1) << r.name;
        if (r.error) {
            EXPECT_EQ(res.number, 0.0) << r.name;
        }
        EXPECT_EQ(TxFormulaInterpreter::GetInterpreterCount(), 0u) << r.name;
    }
    // The fault of a nested run is the nested run's alone.
    Result res = RunBody([&](TxFormulaInterpreter& in) {
        Rpn inner = Rpn().Num(1).Num(0).Op(kDiv).End();
        TxFormulaInterpreter nested(in.GetDocument(), inner.code.data(), uint16_t(inner.code.size()));
        String t;
        double n;
        uint32_t key = 0;
        uint16_t err = 0;
        std::unique_ptr<TxMatrix> m;
        nested.Interpret(0, 0, 0, t, n, key, err, m);
        EXPECT_EQ(err, TXERR_FLOATINGPOINT);
        in.PushDouble(3);
    });
    EXPECT_EQ(res.error, 0);
    EXPECT_EQ(res.number, 3);
}

TEST_F(TxInterpreterTest, ResultFormat) {
    NumberFormatter& f = doc.formatter;
    uint32_t standard = f.GetStandardFormatKey(NUMBERFORMAT_NUMBER);
    uint32_t date = f.GetStandardFormatKey(NUMBERFORMAT_DATE);
    uint32_t dateTime = f.GetStandardFormatKey(NUMBERFORMAT_DATETIME);
    uint32_t logical = f.GetStandardFormatKey(NUMBERFORMAT_LOGICAL);
    uint32_t currency = f.GetStandardFormatKey(NUMBERFORMAT_CURRENCY);
    struct Row {
        const char* name;
        uint16_t type;  // 0: the operation sets none
        // The format key handed in; expected is the one that comes out. A type set by the
        // operation can replace the key, but not where the old format already covers it: a date
        // leaves a date and time format alone, while currency replaces a date.
        uint32_t key;
        uint32_t expected;
    } rows[] = {
        {"plain result keeps the key", 0, currency, currency},
        {"date into standard", TXFMT_DATE, standard, date},
        {"date into date and time stays", TXFMT_DATE, dateTime, dateTime},
        {"logical into standard", TXFMT_LOGICAL, standard, logical},
        {"currency into date", TXFMT_CURRENCY, date, currency},
    };
    for (const Row& r : rows) {
        Result res = RunBody(
            [&](TxFormulaInterpreter& in) {
                in.PushDouble(1);
                if (r.type) in.SetFormatType(r.type);
            },
            r.key);
        EXPECT_EQ(res.formatKey, r.expected) << r.name;
    }
    // A later plain operation keeps the type; a reset drops it.
    g_body = [](TxFormulaInterpreter& in) {
        in.PushDouble(1);
        in.SetFormatType(TXFMT_DATE);
    };
    EXPECT_EQ(Run(Rpn().Op(kBody).Num(1).Op(kAdd).End(), standard).formatKey, date);
    TxScopedOpHandler reset(13, [](TxFormulaInterpreter& in) { in.ResetRunningFormatType(); });
    EXPECT_EQ(Run(Rpn().Op(kBody).Op(13).End(), standard).formatKey, standard);
}

TEST_F(TxInterpreterTest, TemporaryMatrices) {
    // 150 slots; the 151st matrix of a run is refused with 512.
    Result res = RunBody([](TxFormulaInterpreter& in) {
        uint16_t slot = 0;
        for (int i = 0; i < 150; ++i) {
            ASSERT_NE(in.NewTempMatrix(1, 1, slot), nullptr) << i;
            EXPECT_EQ(slot, i);
        }
        EXPECT_EQ(in.NewTempMatrix(1, 1, slot), nullptr);
        EXPECT_EQ(slot, TXINTERP_NOSLOT);
        in.PushDouble(1);
    });
    EXPECT_EQ(res.error, TXERR_CODETOOLONG);

    // More than 8191 elements: no matrix, no slot taken.
    RunBody([](TxFormulaInterpreter& in) {
        uint16_t slot = 0;
        EXPECT_EQ(in.NewTempMatrix(100, 100, slot), nullptr);
        EXPECT_EQ(slot, TXINTERP_NOSLOT);
        EXPECT_NE(in.NewTempMatrix(1, 1, slot), nullptr);
        // Slot 0 shows that the refused matrix, with its 10000 elements, used up none.
        EXPECT_EQ(slot, 0);
        in.PushDouble(1);
    });

    // The result matrix leaves the table even when another matrix was made
    // after it; the other one is deleted with the interpreter.
    res = RunBody([](TxFormulaInterpreter& in) {
        uint16_t slot;
        TxMatrix* m = in.NewTempMatrix(2, 1, slot);
        m->SetString(String("top"), 0, 0);
        m->SetValue(4, 1, 0);
        // slot may be overwritten, since m is pushed by its pointer. With this matrix made after
        // it, m isn't in the last slot when the run takes it out as the result.
        in.NewTempMatrix(3, 3, slot);
        in.PushMatrix(m);
    });
    ASSERT_NE(res.matrix, nullptr);
    EXPECT_EQ(res.kind, 2);
    EXPECT_EQ(res.text, "top");
    EXPECT_EQ(res.matrix->GetRows(), 2);
    EXPECT_EQ(res.matrix->GetValue(1, 0), 4.0);

    // A number in element (0, 0) makes a number result.
    res = RunBody([](TxFormulaInterpreter& in) {
        uint16_t slot;
        TxMatrix* m = in.NewTempMatrix(1, 2, slot);
        m->SetValue(6, 0, 0);
        in.PushMatrix(m);
    });
    EXPECT_EQ(res.kind, 1);
    EXPECT_EQ(res.number, 6);
    ASSERT_NE(res.matrix, nullptr);

    // A matrix released by a handler and deleted by it does not come back.
    RunBody([](TxFormulaInterpreter& in) {
        // a gets slot 0 and b slot 1. Giving back the last slot lets the next matrix use it again,
        // but freeing slot 0 only leaves a gap, so the last matrix goes to slot 2.
        uint16_t a, b;
        in.NewTempMatrix(1, 1, a);
        in.NewTempMatrix(1, 1, b);
        in.DeleteTempMatrix(b);
        uint16_t c;
        in.NewTempMatrix(1, 1, c);
        EXPECT_EQ(c, b);  // the last slot was given back
        in.DeleteTempMatrix(a);
        in.NewTempMatrix(1, 1, c);
        EXPECT_EQ(c, 2);  // a slot in the middle is not reused
        in.PushDouble(0);
    });
}

TEST_F(TxInterpreterTest, MatrixArguments) {
    // A1 2, B1 abc, C1 "3", A2 1,5, B2 a note, C2 empty.
    struct Row {
        const char* name;
        std::function<void(TxFormulaInterpreter&)> push;
        // A refused argument leaves both sizes at 0. The range of 64 x 200 would need 12800
        // elements, but 65 x 65 is refused as well, with only 4225.
        uint16_t rows, cols;  // 0: no matrix
        // The elements row by row, A1 to C1 and then A2 to C2. Texts are put in quotes so that the
        // text 3 from C1 can be told from a number 3; notes and empty cells come out as empty
        // texts.
        const char* elements;
        uint16_t error;
    } rows[] = {
        {"range A1:C2", [](auto& in) { in.PushDoubleRef(0, 0, 0, 2, 1, 0); }, 2, 3, "2 'abc' '3' 1.5 '' ''", 0},
        {"corners swapped", [](auto& in) { in.PushDoubleRef(2, 1, 0, 0, 0, 0); }, 2, 3, "2 'abc' '3' 1.5 '' ''", 0},
        {"single reference", [](auto& in) { in.PushSingleRef(1, 0, 0); }, 1, 1, "'abc'", 0},
        {"100 rows, 1 column", [](auto& in) { in.PushDoubleRef(0, 0, 0, 0, 99, 0); }, 100, 1, nullptr, 0},
        {"65 x 65", [](auto& in) { in.PushDoubleRef(0, 0, 0, 64, 64, 0); }, 0, 0, nullptr, TXERR_BADARG},
        {"64 x 200", [](auto& in) { in.PushDoubleRef(0, 0, 0, 63, 199, 0); }, 0, 0, nullptr, TXERR_BADARG},
        {"two tables", [](auto& in) { in.PushDoubleRef(0, 0, 0, 0, 0, 1); }, 0, 0, nullptr, TXERR_BADARG},
        {"a number", [](auto& in) { in.PushDouble(1); }, 0, 0, nullptr, TXERR_BADARG},
    };
    for (const Row& r : rows) {
        std::string elements;
        uint16_t mr = 0, mc = 0;
        Result res = RunBody([&](TxFormulaInterpreter& in) {
            r.push(in);
            uint16_t slot;
            TxMatrix* m = in.MatrixArgument(slot);
            if (!m) return;
            m->GetSize(mr, mc);
            EXPECT_LT(slot, TXINTERP_NOSLOT) << r.name;
            for (uint32_t i = 0; i < m->GetCount() && i < 6; ++i) {
                if (!elements.empty()) elements += " ";
                if (m->IsStringAt(i)) {
                    elements += "'" + std::string(m->GetStringAt(i).GetStr()) + "'";
                } else {
                    char b[32];
                    snprintf(b, sizeof b, "%g", m->GetValueAt(i));
                    elements += b;
                }
            }
            in.PushDouble(0);
        });
        EXPECT_EQ(res.error, r.error) << r.name;
        EXPECT_EQ(mr, r.rows) << r.name;
        EXPECT_EQ(mc, r.cols) << r.name;
        if (r.elements) {
            EXPECT_EQ(elements, r.elements) << r.name;
        }
    }
    // A matrix argument stays the matrix it is.
    RunBody([](TxFormulaInterpreter& in) {
        uint16_t slot;
        TxMatrix* m = in.NewTempMatrix(1, 1, slot);
        in.PushMatrix(m);
        // Preset to 0 so that the check below proves that MatrixArgument wrote TXINTERP_NOSLOT:
        // the matrix was already there, and no new slot was taken for it.
        uint16_t argSlot = 0;
        EXPECT_EQ(in.MatrixArgument(argSlot), m);
        EXPECT_EQ(argSlot, TXINTERP_NOSLOT);
        in.PushDouble(0);
    });
}

TEST_F(TxInterpreterTest, BranchStack) {
    Result res = RunBody([](TxFormulaInterpreter& in) {
        for (uint16_t i = 0; i < TXINTERP_BRANCHSLOTS; ++i) in.PushBranch(i);
        EXPECT_EQ(TxFormulaInterpreter::GetError(), 0);
        // Last in, first out. The pop makes room for one more entry, so 100 fits and 101 doesn't.
        EXPECT_EQ(in.PopBranch(), TXINTERP_BRANCHSLOTS - 1);
        in.PushBranch(100);
        in.PushBranch(101);  // one too many
        in.PushDouble(0);
    });
    EXPECT_EQ(res.error, TXERR_BADJUMP);
    res = RunBody([](TxFormulaInterpreter& in) {
        // With nothing on the branch stack, the pop answers with the code length, the position
        // just behind the code, and sets TXERR_BADJUMP.
        EXPECT_EQ(in.PopBranch(), in.GetCodeLength());
        in.PushDouble(0);
    });
    EXPECT_EQ(res.error, TXERR_BADJUMP);
}

TEST_F(TxInterpreterTest, RunHandlerAndOwnPosition) {
    Result res = RunBody([](TxFormulaInterpreter& in) {
        EXPECT_EQ(in.GetOpCode(), kBody);
        EXPECT_EQ(in.GetCol(), 5);
        in.PushDouble(2);
        in.PushDouble(3);
        // Runs another handler on the same stack, like a subroutine: 2 and 3 are popped and 5 is
        // pushed. The current opcode has to read kBody again afterwards, not kAdd.
        in.RunHandler(kAdd);
        EXPECT_EQ(in.GetOpCode(), kBody);
    });
    EXPECT_EQ(res.number, 5);
    // No handler is bound to opcode 20, so asking for it has to end in an error, not in a call.
    res = RunBody([](TxFormulaInterpreter& in) { in.RunHandler(20); });
    EXPECT_EQ(res.error, TXERR_BADOPCODE);
}

}  // namespace

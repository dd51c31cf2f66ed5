/*
 * Translates the postfix tokens of an Excel formula into this program's infix token code. Reset or
 * ResetPlain sets the length and the cell, then Convert runs the tokens through Token, which
 * pushes pieces of finished code on a stack and joins them; a piece's binding level decides where
 * parentheses are needed. What has no counterpart becomes a text piece and sets lossy_, so that
 * the walk goes on and the stack keeps its depth. Finish takes the top piece as the result and
 * reports NOT_CONVERTED when anything was lost.
 */
#include "filters/excel/TxExcelFormulaConverter.h"

#include <algorithm>

#include "core/TxCell.h"
#include "core/TxFormulaCell.h"
#include "formula/TxFormulaCode.h"
#include "formula/TxOpCode.h"

namespace {

constexpr size_t kStackLimit = 1024;
// Rows and columns count from 0, so a table holds 8192 rows and 256 columns. The file's 14-bit row
// field reaches 16383; Ref refuses what lies beyond the limit.
constexpr uint16_t kMaxRow = 8191;
constexpr uint16_t kMaxCol = 255;

// Binding levels of this program's parser, loosest first: UND/ODER,
// NICHT, comparisons, + - &, * /, ^, intersection, signs, atoms.
enum Level : uint8_t {
    // The values matter by their order alone: they are compared to decide on parentheses, so a new
    // level must be placed between its neighbours.
    L_ANDOR = 1,
    L_NOT = 2,
    L_COMPARE = 3,
    L_ADD = 4,
    L_MUL = 5,
    L_POW = 6,
    L_ISECT = 7,
    L_SIGN = 8,
    L_ATOM = 9,
};

uint8_t LevelOf(uint16_t op) {
    switch (op) {
    case TXOP_AND:
    case TXOP_OR:
        return L_ANDOR;
    case TXOP_ADD:
    case TXOP_SUB:
    case TXOP_CONCAT:
        return L_ADD;
    case TXOP_MUL:
    case TXOP_DIV:
        return L_MUL;
    case TXOP_POW:
        return L_POW;
    case TXOP_INTERSECT:
        return L_ISECT;
    // Of the operators Token hands to Binary, the six comparisons end here; a new operator not
    // listed above would be bracketed like them.
    default:
        return L_COMPARE;
    }
}

// Argument counts of Excel's functions of fixed count (the Func token), as
// the published BIFF function table gives them; every index not listed
// takes none.
uint8_t FixedArgCount(uint16_t index) {
    static const uint16_t one[] = {
        2,   3,   4,   5,   6,   7,   8,   9,   15,  16,  17,  18,  20,  21,  22,  23,  24,  25,  26,  32,
        33,  38,  53,  67,  68,  69,  70,  71,  72,  73,  75,  76,  77,  83,  84,  86,  90,  98,  99,  105,
        106, 109, 111, 112, 113, 114, 118, 121, 126, 127, 128, 129, 130, 131, 133, 134, 135, 140, 141, 161,
        162, 163, 164, 172, 179, 184, 186, 190, 197, 198, 201, 211, 214, 215, 229, 230, 231, 232, 233, 234,
        244, 257, 261, 271, 279, 283, 284, 294, 296, 298, 342, 343, 347, 352, 354, 360, 368};
    static const uint16_t two[] = {13,  27,  30,  39,  48,  79,  80,  82,  97,  108, 115, 116, 117, 124,
                                   136, 137, 138, 148, 165, 175, 176, 178, 212, 213, 220, 252, 255, 274,
                                   275, 276, 285, 288, 299, 303, 304, 305, 306, 307, 308, 310, 311, 312,
                                   313, 314, 315, 325, 326, 327, 328, 329, 331, 332, 337, 346, 353};
    static const uint16_t three[] = {14,  31,  40,  41,  42,  43,  44,  45,  47,  59,  61,  65,  66,
                                     101, 102, 142, 177, 189, 195, 196, 199, 210, 235, 277, 278, 280,
                                     281, 282, 287, 290, 291, 292, 295, 297, 300, 301, 309, 351};
    static const uint16_t four[] = {50, 119, 120, 143, 144, 207, 247, 273, 286, 289, 293, 302, 316, 350};
    auto in = [index](const auto& list) {
        return std::find(std::begin(list), std::end(list), index) != std::end(list);
    };
    // The answer decides how many pieces are taken off the stack: 15 takes one, 19 is in no list
    // and takes none. A function wrongly left out would leave its arguments lying below its
    // result.
    if (in(one)) return 1;
    if (in(two)) return 2;
    if (in(three)) return 3;
    if (in(four)) return 4;
    return 0;
}

// Excel's function indexes that name one of this program's functions
// besides the opcode table's own index. CHITEST (306) is a test, not the
// chi-square distribution its opcode row would give: it stays unconverted.
enum : uint16_t {
    XL_WEEKDAY = 70,
    XL_LOG = 109,
    XL_ADDRESS = 219,
    XL_AVEDEV = 269,
    XL_CHITEST = 306,
    XL_PROB = 317,
    XL_DEVSQ = 318,
    XL_SKEW = 323,
    XL_LARGE = 325,
    XL_SMALL = 326,
};

uint16_t MapFunction(uint16_t index, uint16_t count) {
    switch (index) {
    case XL_LOG:
        // Excel's LOG with one argument is to base 10, so LOG(100) is 2.
        return count == 1 ? uint16_t(TXOP_LOG10) : uint16_t(TXOP_LOG);
    case XL_AVEDEV:
        return TXOP_AVEDEV;
    case XL_DEVSQ:
        return TXOP_DEVSQ;
    case XL_SKEW:
        return TXOP_SKEW;
    case XL_PROB:
        return TXOP_PROB;
    case XL_LARGE:
        return TXOP_LARGE;
    case XL_SMALL:
        return TXOP_SMALL;
    case XL_CHITEST:
        return TXOP_UNKNOWN;
    default:
        return TxExcelIndexToOpCode(index);
    }
}

const char* ErrorConstant(uint8_t code) {
    switch (code) {
    case 0x00:
        return "#NULL!#";
    case 0x07:
        return "#DIV/0!#";
    case 0x0F:
        return "#VALUE!#";
    case 0x17:
        return "#REF!#";
    case 0x1D:
        return "#NAME?#";
    case 0x24:
        return "#NUM!#";
    case 0x2A:
        return "#NV!#";
    default:
        return "#UNKNOWN!#";
    }
}

void AppendOp(std::vector<uint8_t>& code, uint16_t op) {
    // Low byte first; parentheses, separators and the end mark are two-byte codes of this kind
    // too.
    code.push_back(uint8_t(op));
    code.push_back(uint8_t(op >> 8));
}

void AppendToken(std::vector<uint8_t>& code, const TxFormulaToken& t) {
    code.insert(code.end(), t.GetBytes(), t.GetBytes() + t.GetLength());
}

void Wrap(std::vector<uint8_t>& out, const std::vector<uint8_t>& code, bool parens) {
    if (parens) AppendOp(out, TXOP_OPEN);
    out.insert(out.end(), code.begin(), code.end());
    if (parens) AppendOp(out, TXOP_CLOSE);
}

}  // namespace

TxExcelFormulaConverter::TxExcelFormulaConverter(TxExcelContext& context) : ctx_(context) { stack_.reserve(32); }
TxExcelFormulaConverter::~TxExcelFormulaConverter() = default;

void TxExcelFormulaConverter::Reset(uint32_t length, uint16_t col, uint16_t row, uint16_t tab) {
    // Signed, because Run lets it fall below zero to tell that a token reached past the formula's
    // length. Converting uses it up, so the next formula needs a new Reset.
    remaining_ = int32_t(length);
    col_ = col, row_ = row, tab_ = tab;
    plain_ = false;
    stack_.clear();
    lossy_ = unknown_ = pendingShared_ = false;
    missing_ = 0;
}

void TxExcelFormulaConverter::ResetPlain(uint32_t length) {
    Reset(length, 0, 0, 0);
    // Set after Reset, which clears it. With it Convert looks up no shared formula, as there is no
    // real cell whose range could be tested.
    plain_ = true;
}

void TxExcelFormulaConverter::EmptyCode(std::vector<uint8_t>& code) {
    code.clear();
    AppendOp(code, TXOP_END);
}

TxCell* TxExcelFormulaConverter::MakeBoolCell(TxDocument& doc, uint16_t col, uint16_t row, uint16_t tab, bool value) {
    std::vector<uint8_t> code;
    // The value is written as a function without arguments, hence the empty parentheses before the
    // end mark.
    AppendOp(code, value ? TXOP_TRUE : TXOP_FALSE);
    AppendOp(code, TXOP_OPEN);
    AppendOp(code, TXOP_CLOSE);
    AppendOp(code, TXOP_END);
    return ObNew<TxFormulaCell>(reinterpret_cast<TxCellDocument*>(&doc), col, row, tab, code.data(),
                                uint16_t(code.size()), MM_NONE);
}

// ---- the stack

void TxExcelFormulaConverter::Push(Piece&& p) {
    if (stack_.size() >= kStackLimit) {
        lossy_ = true;  // deeper than any worksheet formula
        return;
    }
    stack_.push_back(std::move(p));
}

bool TxExcelFormulaConverter::Pop(Piece& p) {
    if (stack_.empty()) {
        // Damaged code: an operator without its operands.
        lossy_ = true;
        return false;
    }
    p = std::move(stack_.back());
    stack_.pop_back();
    return true;
}

void TxExcelFormulaConverter::PushText(const char* text) {
    // The piece takes the place of what could not be converted, so that later operators still find
    // their operands; the flag alone makes the result NOT_CONVERTED.
    lossy_ = true;
    TxFormulaToken t;
    t.SetString(String(text));
    Piece p;
    AppendToken(p.code, t);
    Push(std::move(p));
}

void TxExcelFormulaConverter::PushNumber(double v) {
    TxFormulaToken t;
    t.SetNumber(v);
    Piece p;
    AppendToken(p.code, t);
    // The value is kept beside the code so that CallFunction can judge a constant argument, such
    // as the type of WEEKDAY, without reading the code back.
    p.kind = Piece::NUMBER;
    p.value = v;
    Push(std::move(p));
}

bool TxExcelFormulaConverter::Binary(uint16_t op) {
    Piece right, left;
    // Operands were pushed in reading order, so the right one is on top.
    if (!Pop(right) || !Pop(left)) return false;
    const uint8_t level = LevelOf(op);
    Piece p;
    p.level = level;
    p.code.reserve(left.code.size() + right.code.size() + 6);
    Wrap(p.code, left.code, left.level < level);
    AppendOp(p.code, op);
    // Operators of one level group from the left, so an equal level needs parentheses on the right
    // but not on the left: 5 - (3 - 1) is 3, while 5 - 3 - 1 would be 1.
    Wrap(p.code, right.code, right.level <= level);
    Push(std::move(p));
    return true;
}

bool TxExcelFormulaConverter::PopArgs(uint16_t count, std::vector<Piece>& args) {
    if (count > stack_.size()) {
        lossy_ = true;
        // With too few pieces the arguments cannot be told apart, so all are dropped. The caller
        // then pushes nothing, and if no later token does, Finish fails on the empty stack.
        stack_.clear();
        return false;
    }
    // The pieces keep their order, first argument first; the resize then removes the moved-out
    // ones.
    args.assign(std::make_move_iterator(stack_.end() - count), std::make_move_iterator(stack_.end()));
    stack_.resize(stack_.size() - count);
    return true;
}

bool TxExcelFormulaConverter::Call(uint16_t op, uint16_t count) {
    std::vector<Piece> args;
    if (!PopArgs(count, args)) return false;
    Emit(op, args);
    return true;
}

bool TxExcelFormulaConverter::CallFunction(uint16_t index, uint16_t count) {
    std::vector<Piece> args;
    if (!PopArgs(count, args)) return false;
    // Counts missing_ down as a side effect, so ask it once for each argument: a second call for
    // the same piece would cancel out another omitted argument, and Finish could report the
    // formula as converted.
    auto omitted = [this](const Piece& p) {
        if (p.kind != Piece::MISSING) return false;
        --missing_;  // taken care of here
        return true;
    };
    if (index == XL_ADDRESS && args.size() >= 3) {
        // ADDRESS (row, column, kind, A1 style, sheet): ADRESSE has the same
        // first three, kind 1 when omitted, and the table text as its fourth.
        if (omitted(args[2])) {
            // A fresh piece drops the MISSING mark along with the placeholder text.
            // ADDRESS(2;3;;TRUE;"T") becomes ADRESSE(2;3;1;"T").
            args[2] = Piece();
            TxFormulaToken t;
            t.SetNumber(1);
            AppendToken(args[2].code, t);
        }
        if (args.size() >= 4) {
            const Piece& a1 = args[3];
            if (!omitted(a1) && !((a1.kind == Piece::NUMBER || a1.kind == Piece::LOGICAL) && a1.value != 0))
                lossy_ = true;  // R1C1 style, or not known before the formula runs
            // a1 refers into args and must not be used from here on. The table text, if given,
            // moves down to index 3, where the next test looks for it.
            args.erase(args.begin() + 3);
        }
        if (args.size() == 4 && omitted(args[3])) args.pop_back();
    } else if (index == XL_WEEKDAY && !args.empty() && args.size() <= 2) {
        // Excel counts from Sunday = 1 (type 1, the default), from Monday = 1
        // (type 2) or Monday = 0 (type 3); WOCHENTAG from Monday = 1.
        double type = 1;
        if (args.size() == 2) {
            if (omitted(args[1]))
                type = 1;
            else if (args[1].kind == Piece::NUMBER)
                type = args[1].value;
            else
                type = 0;
            args.pop_back();
        }
        // WOCHENTAG gives 7 for a Sunday: type 1 makes it 7 MOD 7 + 1 = 1, type 3 makes it 7 - 1 =
        // 6. A Monday, 1, becomes 2 and 0. Type 2 needs no step. A type that is no constant was
        // set to 0 above and ends as lossy.
        Emit(TXOP_WEEKDAY, args);
        if (type == 1) {
            PushNumber(7);
            Call(TXOP_MOD, 2);
            PushNumber(1);
            Binary(TXOP_ADD);
        } else if (type == 3) {
            PushNumber(1);
            Binary(TXOP_SUB);
        } else if (type != 2) {
            lossy_ = true;
        }
        return true;
    }
    // An omitted argument that gets here stays counted in missing_, so the formula is reported as
    // not converted although the call is written.
    Emit(MapFunction(index, count), args);
    return true;
}

void TxExcelFormulaConverter::Emit(uint16_t op, std::vector<Piece>& args) {
    Piece p;
    if (op == TXOP_AND || op == TXOP_OR) {
        // UND and ODER are operators here: a1 UND a2 UND ...
        if (args.empty()) {
            lossy_ = true;
            AppendOp(p.code, TXOP_UNKNOWN);
            AppendOp(p.code, TXOP_OPEN);
            AppendOp(p.code, TXOP_CLOSE);
            Push(std::move(p));
            return;
        }
        // With one argument no operator is written, so the piece is the argument itself and keeps
        // its level.
        p.level = args.size() > 1 ? uint8_t(L_ANDOR) : args[0].level;
        for (size_t i = 0; i < args.size(); ++i) {
            if (i > 0) AppendOp(p.code, op);
            // The first argument needs no parentheses, as the operators group from the left.
            // AND(a;OR(b;c)) becomes a UND (b ODER c), since both operators share one level.
            Wrap(p.code, args[i].code, args.size() > 1 && (i > 0 ? args[i].level <= L_ANDOR : false));
        }
        Push(std::move(p));
        return;
    }
    // The call is still written and pushed, so the operators after it find their operand.
    if (op == TXOP_UNKNOWN || !TxIsArgCountValid(op, uint16_t(args.size()))) lossy_ = true;
    // NICHT binds loosely even with its parentheses, so as an operand of a comparison the whole
    // call is bracketed: NOT(a)=b becomes (NICHT(a))=b.
    p.level = op == TXOP_NOT ? L_NOT : L_ATOM;
    AppendOp(p.code, op);
    AppendOp(p.code, TXOP_OPEN);
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) AppendOp(p.code, TXOP_SEP);
        p.code.insert(p.code.end(), args[i].code.begin(), args[i].code.end());
    }
    AppendOp(p.code, TXOP_CLOSE);
    Push(std::move(p));
}

// One corner of a reference. The row word holds the row (bits 0-13), the
// column-relative flag (bit 14) and the row-relative flag (bit 15). With
// offsets (RefN, AreaN) a relative part counts from the formula's cell: the
// row as a 14-bit signed offset, the column as a signed byte.
bool TxExcelFormulaConverter::Ref(uint16_t rowWord, uint8_t colByte, bool offsets, uint16_t tab, bool tabNamed,
                                  TxRefData& ref, bool second) {
    const bool rowRel = (rowWord & 0x8000) != 0;
    const bool colRel = (rowWord & 0x4000) != 0;
    int32_t row = rowWord & 0x3FFF;
    int32_t col = colByte;
    if (offsets) {
        // The offset runs from -8192 to 8191. Row word 0xFFFF is relative with 0x3FFF - 0x4000 =
        // -1, so a formula in row 10 means row 9; a relative column byte 0xFF likewise means one
        // column to the left.
        if (rowRel) row = row_ + ((row & 0x2000) ? row - 0x4000 : row);
        if (colRel) col = col_ + int8_t(colByte);
    }
    // An offset can lead off the table on either side. This corner is then not written to ref, and
    // the caller puts a text instead.
    if (row < 0 || row > kMaxRow || col < 0 || col > kMaxCol) return false;
    const uint8_t tabRel = tabNamed ? 0 : 1;
    if (!second) {
        ref.nCol = uint16_t(col), ref.nRow = uint16_t(row), ref.nTab = tab;
        ref.bColRel = colRel, ref.bRowRel = rowRel, ref.bTabRel = tabRel, ref.bTabNamed = tabNamed;
    } else {
        ref.nCol2 = uint16_t(col), ref.nRow2 = uint16_t(row), ref.nTab2 = tab;
        ref.bColRel2 = colRel, ref.bRowRel2 = rowRel, ref.bTabRel2 = tabRel, ref.bTabNamed2 = tabNamed;
    }
    return true;
}

// ---- tokens

bool TxExcelFormulaConverter::Token(uint8_t ptg, TxExcelRecordReader& r) {
    const bool biff2 = ctx_.biff == TX_BIFF2;
    const bool biff5 = ctx_.biff == TX_BIFF5;
    auto colWord = [&]() -> uint16_t { return biff2 ? r.U8() : r.U16(); };
    // From 0x20 on a token comes in three classes (reference, value, array) that lie 0x20 apart
    // and are converted alike: 0x44 gives 0x04 | 0x20 = 0x24, the cell reference.
    const uint8_t base = ptg >= 0x20 ? uint8_t((ptg & 0x1F) | 0x20) : ptg;
    if (ptg > 0x7D) return false;
    switch (base) {
    case 0x01: {  // Exp: a cell of a shared formula, inside a formula
        // Operand bytes are read even for a token that is not converted: Run counts the bytes
        // taken, and the next token starts right behind them.
        r.U16();
        colWord();
        PushText("<EXP>");
        return true;
    }
    case 0x02:
        r.U16();
        colWord();
        PushText("_DATENTABELLE_");
        return true;
    case 0x03:
        // True says that the token was known, not that its operands were there; Binary notes
        // missing ones in lossy_. A false would end the whole formula as UNKNOWN_TOKEN.
        return Binary(TXOP_ADD), true;
    case 0x04:
        return Binary(TXOP_SUB), true;
    case 0x05:
        return Binary(TXOP_MUL), true;
    case 0x06:
        return Binary(TXOP_DIV), true;
    case 0x07:
        return Binary(TXOP_POW), true;
    case 0x08:
        // Written as a function call, so its operands never need parentheses.
        return Call(TXOP_CONCATENATE, 2), true;
    case 0x09:
        return Binary(TXOP_LESS), true;
    case 0x0A:
        return Binary(TXOP_LESSEQUAL), true;
    case 0x0B:
        return Binary(TXOP_EQUAL), true;
    case 0x0C:
        return Binary(TXOP_GREATEREQUAL), true;
    case 0x0D:
        return Binary(TXOP_GREATER), true;
    case 0x0E:
        return Binary(TXOP_NOTEQUAL), true;
    case 0x0F:
        return Binary(TXOP_INTERSECT), true;
    case 0x10:
    case 0x11: {
        // Union and range: this program has no such operator.
        Piece a, b;
        Pop(a), Pop(b);
        PushText(base == 0x10 ? "<UNION>" : "<RANGE>");
        return true;
    }
    case 0x12:
        return true;  // unary plus
    case 0x13: {
        Piece x;
        if (!Pop(x)) return true;
        Piece p;
        p.level = L_SIGN;
        AppendOp(p.code, TXOP_MINUS);
        // A sum keeps its parentheses, -(a+b), while a sign before another sign gets none.
        Wrap(p.code, x.code, x.level < L_SIGN);
        Push(std::move(p));
        return true;
    }
    case 0x14: {  // percent: x / 100
        Piece x;
        if (!Pop(x)) return true;
        Push(std::move(x));
        PushNumber(100.0);
        // Binary brackets x by its level: (a+b)% becomes (a+b)/100.
        Binary(TXOP_DIV);
        return true;
    }
    case 0x15: {
        Piece x;
        if (!Pop(x)) return true;
        Piece p;
        // Parentheses entered in Excel are kept even where the binding levels would not ask for
        // them.
        Wrap(p.code, x.code, true);
        Push(std::move(p));
        return true;
    }
    case 0x16: {
        // An omitted argument: only a function that has a default for it
        // takes the formula (CallFunction).
        TxFormulaToken t;
        t.SetString(String("#ARGUMENT#"));
        Piece p;
        AppendToken(p.code, t);
        p.kind = Piece::MISSING;
        ++missing_;
        Push(std::move(p));
        return true;
    }
    case 0x17: {
        const uint8_t len = r.U8();
        uint32_t got;
        const uint8_t* p = r.Bytes(len, got);
        String s(reinterpret_cast<const char*>(p), uint16_t(got));
        if (ctx_.fileCharSet != ctx_.sysCharSet) s.ConvertCharSet(CharSet(ctx_.fileCharSet), CharSet(ctx_.sysCharSet));
        TxFormulaToken t;
        t.SetString(s);
        Piece piece;
        AppendToken(piece.code, t);
        Push(std::move(piece));
        return true;
    }
    case 0x19: {  // attributes
        const uint8_t options = r.U8();
        const uint16_t data = biff2 ? r.U8() : r.U16();
        // Bit 0x04 brings the jump table of CHOOSE, which has data + 1 entries: data 3 means 8
        // bytes, or 4 in BIFF2. Jumps steer Excel's evaluation and add nothing to the written
        // formula.
        if (options & 0x04) r.Skip((uint32_t(data) + 1) * (biff2 ? 1 : 2));
        // Bit 0x10 is Excel's short form of SUM with a single argument, so there is no function
        // token for it.
        if (options & 0x10) Call(TXOP_SUM, 1);
        return true;
    }
    case 0x1A:
        r.Skip(biff2 ? 7 : biff5 ? 0 : 10);
        return true;
    case 0x1B:
        r.Skip(biff2 ? 3 : biff5 ? 0 : 4);
        return true;
    case 0x1C:
        PushText(ErrorConstant(r.U8()));
        return true;
    case 0x1D: {
        const bool v = r.U8() != 0;
        Piece p;
        AppendOp(p.code, v ? TXOP_TRUE : TXOP_FALSE);
        AppendOp(p.code, TXOP_OPEN);
        AppendOp(p.code, TXOP_CLOSE);
        // Lets CallFunction read TRUE or FALSE as the style argument of ADDRESS.
        p.kind = Piece::LOGICAL;
        p.value = v ? 1 : 0;
        Push(std::move(p));
        return true;
    }
    case 0x1E:
        PushNumber(r.U16());
        return true;
    case 0x1F:
        PushNumber(r.F64());
        return true;
    case 0x20:
        r.Skip(7);
        PushText("<0x20: ARRAY CONSTANT>");
        return true;
    case 0x21: {
        const uint16_t index = colWord() & 0x7FFF;
        CallFunction(index, FixedArgCount(index));
        return true;
    }
    case 0x22: {
        // The top bits of count and index are flags. Left in, they would name a wrong function or
        // ask for more arguments than the stack holds, and PopArgs would then clear it.
        const uint8_t count = r.U8() & 0x7F;
        const uint16_t index = colWord() & 0x7FFF;
        CallFunction(index, count);
        return true;
    }
    case 0x23: {
        const uint16_t index = r.U16();
        r.Skip(biff2 ? 5 : biff5 ? 12 : 8);
        // Names count from 1 in the file and from 0 in nameMap; index 0, an index past the list
        // and a name without a range-name all give -1.
        const int32_t range = index >= 1 && index <= ctx_.nameMap.size() ? ctx_.nameMap[index - 1] : -1;
        if (range < 0) {
            PushText("<NAME>");
            return true;
        }
        TxFormulaToken t;
        t.SetRangeName(uint16_t(range));
        Piece p;
        AppendToken(p.code, t);
        Push(std::move(p));
        return true;
    }
    case 0x24:
    case 0x2C: {
        const uint16_t rowWord = r.U16();
        const uint8_t col = r.U8();
        TxRefData ref;
        // 0x2C holds offsets where 0x24 holds the position itself; with offsets the same tokens of
        // a shared formula fit each cell of its range.
        if (!Ref(rowWord, col, base == 0x2C, tab_, false, ref, false)) {
            PushText("Overflow in Cell Reference");
            return true;
        }
        TxFormulaToken t;
        t.SetSingleRef(ref);
        Piece p;
        AppendToken(p.code, t);
        Push(std::move(p));
        return true;
    }
    case 0x25:
    case 0x2D: {
        const uint16_t row1 = r.U16(), row2 = r.U16();
        const uint8_t col1 = r.U8(), col2 = r.U8();
        TxRefData ref;
        if (!Ref(row1, col1, base == 0x2D, tab_, false, ref, false) ||
            !Ref(row2, col2, base == 0x2D, tab_, false, ref, true)) {
            PushText("Overflow in Area Reference");
            return true;
        }
        TxFormulaToken t;
        t.SetDoubleRef(ref);
        Piece p;
        AppendToken(p.code, t);
        Push(std::move(p));
        return true;
    }
    case 0x26: {
        r.Skip(4);
        const uint16_t len = r.U16();
        r.Skip(len);
        const uint16_t count = r.U16();
        r.Skip(uint32_t(count) * 6);
        PushText("<CONST REF SUBEXPR>");
        return true;
    }
    case 0x27:
    case 0x28: {
        uint32_t len;
        if (biff2) {
            r.Skip(3);
            len = r.U8();
        } else {
            r.Skip(4);
            len = r.U16();
        }
        // The tokens of the subexpression are skipped as well, so one text stands for the whole
        // and no operand of it is left on the stack.
        r.Skip(len);
        PushText(base == 0x27 ? "<ERR CONST REF SUBEXPR>" : "<INCOMPL CONST REF SUBEXPR>");
        return true;
    }
    case 0x29:
    case 0x2E:
    case 0x2F: {
        const uint32_t len = biff2 ? r.U8() : r.U16();
        r.Skip(len);
        PushText(base == 0x29   ? "<VAR REF SUBEXPR>"
                 : base == 0x2E ? "<2Eh:REF SUBEXPR WITHIN A NAME>"
                                : "<2Eh:INCOMPL REF SUBEXPR>");
        return true;
    }
    case 0x2A:
        // As long as the cell reference it replaces, 2 + 1 bytes; the deleted area below has 2 * 2
        // + 2 * 1 = 6.
        r.Skip(3);
        PushText("<DEL CELL REFERENCE>");
        return true;
    case 0x2B:
        r.Skip(6);
        PushText("<DEL AREA REFERENCE>");
        return true;
    case 0x38: {  // command-equivalent function of a macro sheet
        const uint8_t count = r.U8();
        r.U8();
        // The arguments make way for one text as the result; a damaged count may be higher than
        // the stack is deep.
        for (uint8_t i = 0; i < count && !stack_.empty(); ++i) stack_.pop_back();
        PushText("COMM_EQU_FUNC");
        return true;
    }
    case 0x39:
        r.Skip(24);
        PushText("<39h:NAME OR EXT NAME>");
        return true;
    case 0x3A:
    case 0x3B: {
        const auto external = int16_t(r.U16());
        r.Skip(8);
        const uint16_t tab1 = r.U16(), tab2 = r.U16();
        TxRefData ref;
        bool ok;
        if (base == 0x3A) {
            const uint16_t rowWord = r.U16();
            const uint8_t col = r.U8();
            // One position serves as both corners, which differ in their tables alone.
            ok = Ref(rowWord, col, false, tab1, true, ref, false) && Ref(rowWord, col, false, tab2, true, ref, true);
        } else {
            const uint16_t row1 = r.U16(), row2 = r.U16();
            const uint8_t col1 = r.U8(), col2 = r.U8();
            ok = Ref(row1, col1, false, tab1, true, ref, false) && Ref(row2, col2, false, tab2, true, ref, true);
        }
        // A negative number means this workbook. The test comes after all operands are read, so
        // the reader stands behind the token whichever way it goes.
        if (external >= 0) {
            PushText(base == 0x3A ? "EXTERN 3D CELL REF" : "EXTERN 3D AREA REFERENCE");
            return true;
        }
        if (!ok || tab1 > 255 || tab2 > 255) {
            PushText(base == 0x3A ? "Overflow in Cell Reference" : "Overflow in 3D Area Reference");
            return true;
        }
        if (tab1 == tab2) ref.bTabNamed2 = 0;  // the table is written once
        TxFormulaToken t;
        // A cell on one table fits a single reference; the same cell across several tables needs
        // both corners.
        if (base == 0x3A && tab1 == tab2)
            t.SetSingleRef(ref);
        else
            t.SetDoubleRef(ref);
        Piece p;
        AppendToken(p.code, t);
        Push(std::move(p));
        return true;
    }
    case 0x3C:
        // 2 + 8 bytes ahead of the tables, 2 * 2 for the tables and 3 for the cell make 17; an
        // area of 6 bytes makes the 20 below.
        r.Skip(17);
        PushText("<3Ch:DEL 3-D CELL REF>");
        return true;
    case 0x3D:
        r.Skip(20);
        PushText("<3Dh:DEL 3-D AREA REF>");
        return true;
    default:
        return false;
    }
}

uint16_t TxExcelFormulaConverter::Fail(uint16_t result, const char* text, std::vector<uint8_t>& code) {
    TxFormulaToken t;
    t.SetString(String(text));
    // Whatever was built before is dropped: the cell shows the text as its whole formula.
    code.clear();
    AppendToken(code, t);
    AppendOp(code, TXOP_END);
    return result;
}

uint16_t TxExcelFormulaConverter::Run(TxExcelRecordReader& r) {
    while (remaining_ > 0 && !unknown_) {
        const uint32_t before = r.Left();
        const uint8_t ptg = r.U8();
        if (r.Failed()) {
            remaining_ = -1;
            break;
        }
        if (!Token(ptg, r)) unknown_ = true;
        // Measured at the reader, so Token need not report sizes. A declared length of 2 with a
        // 3-byte integer token leaves -1, which ends the loop as OVERRUN.
        remaining_ -= int32_t(before - r.Left());
        // A record that ends inside a token yields fewer bytes than the token needs, so the count
        // could still be zero or more; it is forced below zero to report the failure.
        if (r.Failed()) remaining_ = std::min(remaining_, -1);
    }
    if (unknown_) {
        // The rest of the formula cannot be split into tokens, but the reader is moved behind it,
        // where the record's next data stands.
        if (remaining_ > 0) r.Skip(uint32_t(remaining_));
        return UNKNOWN_TOKEN;
    }
    if (remaining_ < 0) return OVERRUN;
    return CONVERTED;
}

uint16_t TxExcelFormulaConverter::Convert(TxExcelRecordReader& r, std::vector<uint8_t>& code) {
    if (remaining_ <= 0) {
        // A formula of no length is valid and becomes a lone end mark.
        EmptyCode(code);
        return CONVERTED;
    }
    // A cell of a shared formula: its whole formula is one Exp token naming
    // the shared formula's first cell.
    const bool expLen = remaining_ == (ctx_.biff == TX_BIFF2 ? 4 : 5);
    if (expLen && r.Has(1) && (r.Peek() & 0x1F) == 0x01 && !plain_) {
        r.U8();
        const uint16_t row = r.U16();
        // The one-byte column of BIFF2 is why the token is 4 bytes long there (1 + 2 + 1) and 5 in
        // the later versions.
        const uint16_t col = ctx_.biff == TX_BIFF2 ? r.U8() : r.U16();
        remaining_ = 0;
        const auto it = ctx_.sharedIndex.find(TxExcelContext::SharedKey(tab_, row, col));
        if (it != ctx_.sharedIndex.end()) {
            const TxExcelShared& s = ctx_.shared[it->second];
            // The key proves only that a shared formula starts at the named cell; this cell must
            // also lie within its range.
            if (row_ >= s.row1 && row_ <= s.row2 && col_ >= s.col1 && col_ <= s.col2) return ConvertShared(s, code);
        }
        // No shared formula matched. The flag and the named cell are kept beside the text; the
        // next Reset or ConvertShared clears the flag.
        pendingShared_ = true;
        expRow_ = row, expCol_ = col;
        return Fail(NOT_CONVERTED, "<EXP>", code);
    }
    return Finish(Run(r), code);
}

uint16_t TxExcelFormulaConverter::ConvertShared(const TxExcelShared& shared, std::vector<uint8_t>& code) {
    TxExcelRecordReader tokens(shared.tokens.data(), uint32_t(shared.tokens.size()));
    // The token count and the stack start afresh, but col_, row_ and tab_ stay as Reset set them,
    // since the relative offsets in the shared tokens count from this cell.
    remaining_ = int32_t(shared.tokens.size());
    stack_.clear();
    lossy_ = unknown_ = pendingShared_ = false;
    missing_ = 0;
    return Finish(Run(tokens), code);
}

uint16_t TxExcelFormulaConverter::Finish(uint16_t result, std::vector<uint8_t>& code) {
    if (result == UNKNOWN_TOKEN) return Fail(UNKNOWN_TOKEN, "UNBEKANNTER OPCODE IN FORMEL", code);
    if (result == OVERRUN) return Fail(OVERRUN, "FEHLER BEIM AUSWERTEN DER FORMEL", code);
    if (stack_.empty()) return Fail(NOT_CONVERTED, "FEHLER BEIM AUSWERTEN DER FORMEL", code);
    code = std::move(stack_.back().code);
    stack_.clear();
    AppendOp(code, TXOP_END);
    // Tested after the end mark is added, because it counts towards the length.
    if (code.size() >= TXCODE_MAXLEN) return Fail(NOT_CONVERTED, "FEHLER BEIM AUSWERTEN DER FORMEL", code);
    // Unlike the failures above, code here holds the translated formula, with texts or unknown
    // calls in the places that were lost.
    return lossy_ || missing_ ? NOT_CONVERTED : CONVERTED;
}

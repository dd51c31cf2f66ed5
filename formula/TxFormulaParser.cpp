// The parser: token code to RPN code, by recursive descent; the binary
// operators by their binding levels (precedence climbing).
#include <array>
#include <cstring>

#include "core/TxNamedRange.h"
#include "formula/TxFormulaCompiler.h"
#include "formula/TxOpCode.h"

namespace {

// Tokens after which an operand must come: "(", ";" and the operators.
bool ExpectsOperand(uint16_t op) { return op == TXOP_OPEN || op == TXOP_SEP || (op >= 21 && op <= 44); }

bool IsBinary(uint16_t op) { return op >= 21 && op <= 39; }

// Tokens that begin an operand other than a constant: a second operand
// right after a complete one is a missing operator.
bool StartsOperand(uint16_t op) {
    switch (TxGetOpClass(op)) {
    case TXOC_ADDIN:
    case TXOC_BRANCH:
    case TXOC_PREFIX:
    case TXOC_FUNC0:
    case TXOC_FUNC1:
    case TXOC_FUNCLIST:
        return true;
    default:
        return op == TXOP_OPEN;
    }
}

bool EndsOperand(uint16_t op) { return op == TXOP_PUSH || op == TXOP_CLOSE; }

// The values of missing branches of WENN: true, then false.
constexpr uint16_t kMissingBranch[2] = {TXOP_TRUE, TXOP_FALSE};

// The binary operators by how they bind, loosest first: UND ODER, the
// comparisons, + - &, * /, ^, ! (the intersection); 0 for other tokens.
// Each level is left-associative and its operands are the next level's
// expressions; the operands of UND and ODER may be NICHT.
constexpr std::array<uint8_t, 64> MakeBinaryLevels() {
    std::array<uint8_t, 64> t{};
    t[TXOP_AND] = t[TXOP_OR] = 1;
    for (uint16_t op = TXOP_EQUAL; op <= TXOP_GREATEREQUAL; ++op) t[op] = 2;
    t[TXOP_ADD] = t[TXOP_SUB] = t[TXOP_CONCAT] = 3;
    t[TXOP_MUL] = t[TXOP_DIV] = 4;
    t[TXOP_POW] = 5;
    t[TXOP_INTERSECT] = 6;
    return t;
}
constexpr std::array<uint8_t, 64> kBinaryLevels = MakeBinaryLevels();

uint8_t BinaryLevel(uint16_t op) { return op < kBinaryLevels.size() ? kBinaryLevels[op] : 0; }

}  // namespace

void TxFormulaCompiler::ResetForRPN(const TxFormulaContext* context, uint16_t col, uint16_t row, uint16_t tab) {
    Init(buffer_, 0, context, col, row, tab);
    readOnly_ = false;
    error_ = TXERR_NONE;
}

void TxFormulaCompiler::CompileRPN(const uint8_t* tokens, uint16_t tokenLength, uint8_t* rpn, uint16_t& rpnLength,
                                   uint8_t& subtotal, int16_t& refState, uint16_t& error) {
    uint8_t* savedCode = code_;
    const uint16_t savedLength = codeLength_;
    const uint16_t savedRead = readPos_;
    subtotal_ = 0;
    refState_ = 0;
    rpn_ = rpn;
    rpnLength_ = 0;
    depth_ = 0;
    expansions_ = 0;
    // The token code is read where it is; the first range name to expand
    // moves it into work_ (ExpandName), where names are put in.
    code_ = work_;
    codeLength_ = 0;
    readPos_ = 0;
    if (rpn == nullptr || tokenLength >= TXCODE_MAXLEN)
        SetError(TXERR_CODETOOLONG);
    else if (tokens != nullptr && tokenLength != 0) {
        code_ = const_cast<uint8_t*>(tokens);
        codeLength_ = tokenLength;
    }
    prevOp_ = TXOP_OPEN;
    SetParsePlain(TXOP_OPEN);
    NextParseToken();
    Expression();
    PutToken(parseToken_, parseLength_);

    rpnLength = rpnLength_;
    subtotal = subtotal_;
    refState = refState_;
    error = error_;
    code_ = savedCode;
    codeLength_ = savedLength;
    readPos_ = savedRead;
    rpn_ = nullptr;
}

uint16_t TxFormulaCompiler::CompileRPN(const TxFormulaCode& tokens, TxFormulaCode& rpn, uint8_t* subtotal,
                                       int16_t* refState) {
    uint8_t out[TXCODE_MAXLEN];
    uint16_t length = 0;
    uint8_t mark = 0;
    int16_t state = 0;
    uint16_t error = 0;
    CompileRPN(tokens.GetData(), tokens.GetLength(), out, length, mark, state, error);
    if (error != TXERR_NONE)
        rpn.Clear();
    else if (!rpn.Assign(out, length))
        SetError(TXERR_CODETOOLONG);
    if (subtotal != nullptr) *subtotal = mark;
    if (refState != nullptr) *refState = state;
    return error_;
}

bool TxFormulaCompiler::TableExists(uint16_t tab) const {
    if (context_ == nullptr || context_->doc == nullptr) return tab <= TX_MAXTAB;
    return context_->doc->HasTable(tab);
}

void TxFormulaCompiler::NoteRef() { refState_ = refState_ == 0 ? -1 : 1; }

void TxFormulaCompiler::SetParsePlain(uint16_t op) {
    TxWriteWord(parsePlain_, op);
    parseOp_ = op;
    parseToken_ = parsePlain_;
    parseLength_ = TXTOKEN_LEN_PLAIN;
}

// The token at the read position becomes the current one, in place: its
// bytes stay in the code read until the next token is read.
void TxFormulaCompiler::ReadToken() {
    for (;;) {
        if (error_ != TXERR_NONE || readPos_ >= codeLength_) {
            SetParsePlain(TXOP_END);
            return;
        }
        // A last byte holds no opcode (the code is read where it lies: its
        // end is the end of the block).
        if (uint32_t(readPos_) + 2 > codeLength_) {
            SetError(TXERR_BADOPERAND);
            continue;
        }
        const uint8_t* const p = code_ + readPos_;
        const uint16_t op = TxReadWord(p);
        if (op == TXOP_NAME) {
            const uint16_t n = TxFormulaCode::GetTokenLength(code_, codeLength_, readPos_);
            if (n == 0) {
                SetError(TXERR_BADOPERAND);
                continue;
            }
            const uint16_t index = TxReadWord(code_ + readPos_ + TXCODE_OFS_NAMEINDEX);
            readPos_ = uint16_t(readPos_ + n);
            ExpandName(index);
            continue;  // the "(" that opens the name's code, or the end on an error
        }
        // Sizes of the constants of fixed size by kind: byte, number, -,
        // single and double reference.
        static constexpr uint8_t kFixedLength[5] = {TXTOKEN_LEN_BYTE, TXTOKEN_LEN_NUMBER, 0, TXTOKEN_LEN_SINGLEREF,
                                                    TXTOKEN_LEN_DOUBLEREF};
        const uint8_t fixed = op == 0 && uint32_t(readPos_) + 3 <= codeLength_ && p[TXCODE_OFS_KIND] < 5
                                  ? kFixedLength[p[TXCODE_OFS_KIND]]
                                  : 0;
        uint16_t n;
        if (fixed != 0)
            n = uint32_t(readPos_) + fixed <= codeLength_ ? fixed : 0;
        else if (op == 0 || op == 3)
            n = TxFormulaCode::GetTokenLength(code_, codeLength_, readPos_);
        else
            n = uint32_t(readPos_) + TXTOKEN_LEN_PLAIN <= codeLength_ ? TXTOKEN_LEN_PLAIN : 0;
        // No token holds more than its operand area.
        if (n == 0 || n > 2 + TXTOKEN_OPERANDSIZE) {
            SetError(TXERR_BADOPERAND);
            continue;
        }
        parseOp_ = op;
        parseToken_ = p;
        parseLength_ = n;
        readPos_ = uint16_t(readPos_ + n);
        const TxOpCodeInfo& info = TxGetOpCodeInfo(op);
        if (info.flags & TXOPF_RPNONLY) {
            // Jumps exist only in RPN code, where the parser puts them.
            SetError(TXERR_BADOPCODE);
            continue;
        }
        if (info.flags & TXOPF_SUBTOTAL) subtotal_ = 1;
        if (op == 0) {
            const uint8_t kind = p[TXCODE_OFS_KIND];
            if (kind == TXKIND_SINGLEREF || kind == TXKIND_DOUBLEREF) {
                if (!TableExists(TxReadWord(p + TXCODE_OFS_TAB)) ||
                    (kind == TXKIND_DOUBLEREF && !TableExists(TxReadWord(p + TXCODE_OFS_TAB2))))
                    SetError(TXERR_BADTABLE);
                NoteRef();
            }
        }
        return;
    }
}

// Puts the name's code, in parentheses so that it keeps its own precedence,
// in place of the name token; what was read before is dropped.
bool TxFormulaCompiler::ExpandName(uint16_t index) {
    if (++expansions_ > TXPARSE_MAXNAMES) {
        SetError(TXERR_CODETOOLONG);
        return false;
    }
    const TxNamedRange* range =
        context_ != nullptr && context_->namedRanges != nullptr ? context_->namedRanges->FindIndex(index) : nullptr;
    if (range == nullptr || !range->HasCode()) {
        SetError(TXERR_UNKNOWNNAME);
        return false;
    }
    const uint8_t* nameCode = range->GetCode();
    uint16_t f = range->GetCodeLength();
    if (!TxFormulaCode::IsValidTokenCode(nameCode, f)) {
        SetError(TXERR_BADOPERAND);
        return false;
    }
    f = uint16_t(f - TXTOKEN_LEN_PLAIN);  // without its end token
    if (f == 0) {
        SetError(TXERR_UNKNOWNNAME);
        return false;
    }
    const uint32_t wrapped = uint32_t(f) + 2 * TXTOKEN_LEN_PLAIN;
    const uint32_t rest = uint32_t(codeLength_) - readPos_;
    if (rest + wrapped >= TXCODE_MAXLEN) {
        SetError(TXERR_CODETOOLONG);
        return false;
    }
    std::memmove(work_ + wrapped, code_ + readPos_, rest);
    code_ = work_;
    TxWriteWord(code_, TXOP_OPEN);
    std::memcpy(code_ + TXTOKEN_LEN_PLAIN, nameCode, f);
    TxWriteWord(code_ + TXTOKEN_LEN_PLAIN + f, TXOP_CLOSE);
    codeLength_ = uint16_t(rest + wrapped);
    readPos_ = 0;
    const uint16_t tabCount =
        context_ != nullptr && context_->doc != nullptr ? context_->doc->GetTableCount() : uint16_t(TX_MAXTAB + 1);
    const uint16_t error = MoveRelRefsIn(code_ + TXTOKEN_LEN_PLAIN, f, int16_t(col_ - range->GetCol()),
                                         int16_t(row_ - range->GetRow()), int16_t(tab_ - range->GetTab()), tabCount);
    if (error != TXERR_NONE) {
        SetError(error);
        return false;
    }
    return true;
}

void TxFormulaCompiler::NextParseToken() {
    ReadToken();
    const uint16_t op = parseOp_;
    if (op == TXOP_PUSH && !ExpectsOperand(prevOp_))
        SetError(TXERR_OPERATOREXPECTED);
    else if ((IsBinary(op) || op == TXOP_END) && ExpectsOperand(prevOp_))
        SetError(TXERR_OPERANDEXPECTED);
    else if (StartsOperand(op) && EndsOperand(prevOp_))
        SetError(TXERR_OPERATOREXPECTED);
    prevOp_ = op;
}

// Writes a token of token code in its RPN form: references without their
// flags, an add-in call as its name constant and opcode 3, IF and CHOOSE with
// a jump block of zeros.
void TxFormulaCompiler::PutToken(const uint8_t* token, uint16_t length) {
    if (error_ != TXERR_NONE) return;
    const uint16_t op = TxReadWord(token);
    uint16_t n;
    switch (op) {
    case 0: {
        const uint8_t kind = token[TXCODE_OFS_KIND];
        n = kind == TXKIND_SINGLEREF ? TXRPN_LEN_SINGLEREF : kind == TXKIND_DOUBLEREF ? TXRPN_LEN_DOUBLEREF : length;
        break;
    }
    case 3:
        n = uint16_t(length + 2);
        break;
    case TXOP_IF:
    case TXOP_CHOOSE:
        n = TXTOKEN_LEN_PLAIN + TXJUMP_BLOCKSIZE;
        break;
    default:
        n = TXTOKEN_LEN_PLAIN;
        break;
    }
    if (uint32_t(rpnLength_) + n > TXCODE_MAXLEN) {
        SetError(TXERR_CODETOOLONG);
        return;
    }
    uint8_t* const out = rpn_ + rpnLength_;
    switch (op) {
    case 0:
        TxCopyCode(out, token, n);
        break;
    case 3:
        TxWriteWord(out, 0);
        std::memcpy(out + 2, token + 2, length - 2u);
        TxWriteWord(out + length, 3);
        break;
    case TXOP_IF:
    case TXOP_CHOOSE:
        TxWriteWord(out, op);
        std::memset(out + 2, 0, TXJUMP_BLOCKSIZE);
        break;
    default:
        TxWriteWord(out, op);
        break;
    }
    rpnLength_ = uint16_t(rpnLength_ + n);
}

void TxFormulaCompiler::PutPlain(uint16_t op) {
    if (error_ != TXERR_NONE) return;
    const bool branch = op == TXOP_IF || op == TXOP_CHOOSE;
    const uint16_t n = branch ? TXTOKEN_LEN_PLAIN + TXJUMP_BLOCKSIZE : TXTOKEN_LEN_PLAIN;
    if (uint32_t(rpnLength_) + n > TXCODE_MAXLEN) {
        SetError(TXERR_CODETOOLONG);
        return;
    }
    TxWriteWord(rpn_ + rpnLength_, op);
    if (branch) std::memset(rpn_ + rpnLength_ + TXTOKEN_LEN_PLAIN, 0, TXJUMP_BLOCKSIZE);
    rpnLength_ = uint16_t(rpnLength_ + n);
}

bool TxFormulaCompiler::EnterLevel() {
    if (depth_ >= TXPARSE_MAXDEPTH) {
        SetError(TXERR_CODETOOLONG);
        return false;
    }
    ++depth_;
    return true;
}

void TxFormulaCompiler::Expression() {
    if (!EnterLevel()) return;
    NotExpr();
    BinaryOperators(1);
    --depth_;
}

// NICHT is a prefix operator binding looser than the comparisons; its operand
// is parsed at its own level, so NICHT NICHT 1 nests.
void TxFormulaCompiler::NotExpr() {
    if (parseOp_ != TXOP_NOT) {
        BinaryExpr(2);
        return;
    }
    if (!EnterLevel()) return;
    NextParseToken();
    NotExpr();
    PutPlain(TXOP_NOT);
    --depth_;
}

// An expression of the operators of the level and the tighter ones.
void TxFormulaCompiler::BinaryExpr(uint8_t level) {
    SignExpr();
    BinaryOperators(level);
}

// The operators of the level and tighter after an operand, each followed by
// its right operand, which binds one level tighter.
void TxFormulaCompiler::BinaryOperators(uint8_t level) {
    for (uint8_t l = BinaryLevel(parseOp_); error_ == TXERR_NONE && l >= level; l = BinaryLevel(parseOp_)) {
        const uint16_t op = parseOp_;
        NextParseToken();
        if (l == 1)
            NotExpr();
        else
            BinaryExpr(uint8_t(l + 1));
        PutPlain(op);
    }
}

// The signs bind tighter than the power: -2^2 is 4.
void TxFormulaCompiler::SignExpr() {
    const uint16_t op = parseOp_;
    if (op != TXOP_NEGATE && op != TXOP_MINUS) {
        Factor();
        return;
    }
    if (!EnterLevel()) return;
    NextParseToken();
    SignExpr();
    PutPlain(op);
    --depth_;
}

void TxFormulaCompiler::Factor() {
    if (error_ != TXERR_NONE) return;
    const uint16_t op = parseOp_;
    switch (TxGetOpClass(op)) {
    case TXOC_OPERAND:
        PutToken(parseToken_, parseLength_);
        NextParseToken();
        return;
    case TXOC_SEPARATOR:
        if (op == TXOP_SEP) {
            SetError(TXERR_SEPEXPECTED);
        } else if (op == TXOP_CLOSE) {
            SetError(TXERR_CLOSEEXPECTED);
        } else {
            NextParseToken();
            Expression();
            if (parseOp_ != TXOP_CLOSE) SetError(TXERR_PARENTHESIS);
            NextParseToken();
        }
        return;
    case TXOC_PREFIX:
        // NICHT as the operand of a comparison or sum: "1 = NICHT 0".
        if (op == TXOP_NOT) NotExpr();
        return;
    case TXOC_FUNC0:
        NextParseToken();
        if (parseOp_ != TXOP_OPEN) SetError(TXERR_PARENTHESIS);
        NextParseToken();
        if (parseOp_ != TXOP_CLOSE) SetError(TXERR_PARENTHESIS);
        PutPlain(op);
        NextParseToken();
        return;
    case TXOC_FUNC1:
        NextParseToken();
        if (parseOp_ != TXOP_OPEN) SetError(TXERR_PARENTHESIS);
        NextParseToken();
        Expression();
        if (parseOp_ != TXOP_CLOSE) SetError(TXERR_PARENTHESIS);
        PutPlain(op);
        NextParseToken();
        return;
    case TXOC_FUNCLIST:
    case TXOC_ADDIN:
        ArgumentList();
        return;
    case TXOC_BRANCH:
        Branch();
        return;
    default:
        return;
    }
}

void TxFormulaCompiler::ArgumentList() {
    // The function's token, kept while its arguments are read.
    uint8_t function[2 + TXTOKEN_OPERANDSIZE];
    const uint16_t functionLength = parseLength_;
    TxCopyCode(function, parseToken_, functionLength);
    const uint16_t op = parseOp_;
    uint16_t count = 0;
    bool withoutParens = false;
    NextParseToken();
    if (parseOp_ == TXOP_OPEN) {
        NextParseToken();
        if (parseOp_ != TXOP_CLOSE) {
            Expression();
            count = 1;
        }
    } else if (op == TXOP_NOP) {
        withoutParens = true;
        NextParseToken();
        Expression();
        count = 1;
    } else {
        SetError(TXERR_PARENTHESIS);
    }
    while (error_ == TXERR_NONE && parseOp_ == TXOP_SEP) {
        ++count;
        NextParseToken();
        Expression();
    }
    if (parseOp_ != TXOP_CLOSE && !withoutParens) SetError(TXERR_PARENTHESIS);
    NextParseToken();
    // The count is one byte: a longer list would be read short.
    if (count > TX_MAXARGCOUNT) SetError(TXERR_BADARG);
    if (error_ != TXERR_NONE) return;
    const uint8_t countToken[TXTOKEN_LEN_BYTE] = {0, 0, TXKIND_BYTE, uint8_t(count)};
    PutToken(countToken, TXTOKEN_LEN_BYTE);
    PutToken(function, functionLength);
}

void TxFormulaCompiler::Branch() {
    const uint16_t op = parseOp_;
    NextParseToken();
    if (parseOp_ != TXOP_OPEN) SetError(TXERR_PARENTHESIS);
    NextParseToken();
    Expression();
    if (error_ != TXERR_NONE) return;
    const uint16_t blockPos = uint16_t(rpnLength_ + TXTOKEN_LEN_PLAIN);
    PutPlain(op);
    TxJumpBlock block;
    uint16_t branches = 0;
    while (error_ == TXERR_NONE && parseOp_ == TXOP_SEP && branches < TXJUMP_MAXCHOOSE) {
        block.aPos[branches++] = rpnLength_;
        NextParseToken();
        Expression();
        PutPlain(TXOP_JUMP);
    }
    if (error_ != TXERR_NONE) return;
    if (parseOp_ == TXOP_SEP) {
        SetError(TXERR_BADARG);  // more than 31 branches
        return;
    }
    if (parseOp_ != TXOP_CLOSE) {
        SetError(TXERR_PARENTHESIS);
        return;
    }
    NextParseToken();
    // The condition or index and the branches are the arguments the table
    // allows at most: 3 for WENN, 31 for WAHL.
    if (branches + 1 > TxGetOpCodeInfo(op).maxArgs) {
        SetError(TXERR_BADARG);
        return;
    }
    if (op == TXOP_IF) {
        // WENN without its then or else branch gets WAHR or FALSCH there,
        // so that both ways of the condition lead to a branch.
        while (branches < 2) {
            block.aPos[branches] = rpnLength_;
            PutPlain(kMissingBranch[branches]);
            PutPlain(TXOP_JUMP);
            ++branches;
        }
    }
    if (error_ != TXERR_NONE) return;
    block.aPos[branches] = rpnLength_;
    block.nCount = uint8_t(branches + 1);
    block.Write(rpn_ + blockPos);
}

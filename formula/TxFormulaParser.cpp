// The parser: token code to RPN code, by recursive descent with one level per
// operator precedence.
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

}  // namespace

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
    code_ = work_;
    codeLength_ = 0;
    readPos_ = 0;
    if (rpn == nullptr || tokenLength >= TXCODE_MAXLEN)
        SetError(TXERR_CODETOOLONG);
    else if (tokens != nullptr && tokenLength != 0) {
        std::memmove(work_, tokens, tokenLength);
        codeLength_ = tokenLength;
    }
    prevOp_ = TXOP_OPEN;
    token_.SetPlain(TXOP_OPEN);
    NextParseToken();
    Expression();
    PutCode(token_);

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

void TxFormulaCompiler::ReadToken() {
    for (;;) {
        if (error_ != TXERR_NONE || readPos_ >= codeLength_) {
            token_.SetPlain(TXOP_END);
            return;
        }
        const uint16_t op = TxReadWord(code_ + readPos_);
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
        if (!token_.Read(code_, codeLength_, readPos_)) {
            SetError(TXERR_BADOPERAND);
            continue;
        }
        readPos_ = uint16_t(readPos_ + token_.GetLength());
        const TxOpCodeInfo& info = TxGetOpCodeInfo(op);
        if (info.flags & TXOPF_RPNONLY) {
            // Jumps exist only in RPN code, where the parser puts them.
            SetError(TXERR_BADOPCODE);
            continue;
        }
        if (info.flags & TXOPF_SUBTOTAL) subtotal_ = 1;
        if (token_.IsReference()) {
            TxRefData ref;
            token_.GetRef(ref);
            if (!TableExists(ref.nTab) || (token_.GetKind() == TXKIND_DOUBLEREF && !TableExists(ref.nTab2)))
                SetError(TXERR_BADTABLE);
            NoteRef();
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
    std::memmove(code_ + wrapped, code_ + readPos_, rest);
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
    const uint16_t op = token_.GetOpCode();
    if (op == TXOP_PUSH && !ExpectsOperand(prevOp_))
        SetError(TXERR_OPERATOREXPECTED);
    else if ((IsBinary(op) || op == TXOP_END) && ExpectsOperand(prevOp_))
        SetError(TXERR_OPERANDEXPECTED);
    else if (StartsOperand(op) && EndsOperand(prevOp_))
        SetError(TXERR_OPERATOREXPECTED);
    prevOp_ = op;
}

void TxFormulaCompiler::PutCode(const TxFormulaToken& token) {
    if (error_ != TXERR_NONE) return;
    const uint16_t n = token.GetRPNLength();
    if (uint32_t(rpnLength_) + n > TXCODE_MAXLEN) {
        SetError(TXERR_CODETOOLONG);
        return;
    }
    rpnLength_ = uint16_t(rpnLength_ + token.WriteRPN(rpn_ + rpnLength_));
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
    for (uint16_t op = token_.GetOpCode(); error_ == TXERR_NONE && (op == TXOP_AND || op == TXOP_OR);
         op = token_.GetOpCode()) {
        NextParseToken();
        NotExpr();
        PutPlain(op);
    }
    --depth_;
}

// NICHT is a prefix operator binding looser than the comparisons; its operand
// is parsed at its own level, so NICHT NICHT 1 nests.
void TxFormulaCompiler::NotExpr() {
    if (token_.GetOpCode() != TXOP_NOT) {
        CompareExpr();
        return;
    }
    if (!EnterLevel()) return;
    NextParseToken();
    NotExpr();
    PutPlain(TXOP_NOT);
    --depth_;
}

void TxFormulaCompiler::CompareExpr() {
    AddExpr();
    for (uint16_t op = token_.GetOpCode(); error_ == TXERR_NONE && op >= TXOP_EQUAL && op <= TXOP_GREATEREQUAL;
         op = token_.GetOpCode()) {
        NextParseToken();
        AddExpr();
        PutPlain(op);
    }
}

void TxFormulaCompiler::AddExpr() {
    MulExpr();
    for (uint16_t op = token_.GetOpCode();
         error_ == TXERR_NONE && (op == TXOP_ADD || op == TXOP_SUB || op == TXOP_CONCAT); op = token_.GetOpCode()) {
        NextParseToken();
        MulExpr();
        PutPlain(op);
    }
}

void TxFormulaCompiler::MulExpr() {
    PowerExpr();
    for (uint16_t op = token_.GetOpCode(); error_ == TXERR_NONE && (op == TXOP_MUL || op == TXOP_DIV);
         op = token_.GetOpCode()) {
        NextParseToken();
        PowerExpr();
        PutPlain(op);
    }
}

void TxFormulaCompiler::PowerExpr() {
    RangeExpr();
    while (error_ == TXERR_NONE && token_.GetOpCode() == TXOP_POW) {
        NextParseToken();
        RangeExpr();
        PutPlain(TXOP_POW);
    }
}

void TxFormulaCompiler::RangeExpr() {
    SignExpr();
    while (error_ == TXERR_NONE && token_.GetOpCode() == TXOP_INTERSECT) {
        NextParseToken();
        SignExpr();
        PutPlain(TXOP_INTERSECT);
    }
}

// The signs bind tighter than the power: -2^2 is 4.
void TxFormulaCompiler::SignExpr() {
    const uint16_t op = token_.GetOpCode();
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
    const uint16_t op = token_.GetOpCode();
    switch (TxGetOpClass(op)) {
    case TXOC_OPERAND:
        PutCode(token_);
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
            if (token_.GetOpCode() != TXOP_CLOSE) SetError(TXERR_PARENTHESIS);
            NextParseToken();
        }
        return;
    case TXOC_PREFIX:
        // NICHT as the operand of a comparison or sum: "1 = NICHT 0".
        if (op == TXOP_NOT) NotExpr();
        return;
    case TXOC_FUNC0:
        NextParseToken();
        if (token_.GetOpCode() != TXOP_OPEN) SetError(TXERR_PARENTHESIS);
        NextParseToken();
        if (token_.GetOpCode() != TXOP_CLOSE) SetError(TXERR_PARENTHESIS);
        PutPlain(op);
        NextParseToken();
        return;
    case TXOC_FUNC1:
        NextParseToken();
        if (token_.GetOpCode() != TXOP_OPEN) SetError(TXERR_PARENTHESIS);
        NextParseToken();
        Expression();
        if (token_.GetOpCode() != TXOP_CLOSE) SetError(TXERR_PARENTHESIS);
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
    const TxFormulaToken function = token_;
    const uint16_t op = function.GetOpCode();
    uint16_t count = 0;
    bool withoutParens = false;
    NextParseToken();
    if (token_.GetOpCode() == TXOP_OPEN) {
        NextParseToken();
        if (token_.GetOpCode() != TXOP_CLOSE) {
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
    while (error_ == TXERR_NONE && token_.GetOpCode() == TXOP_SEP) {
        ++count;
        NextParseToken();
        Expression();
    }
    if (token_.GetOpCode() != TXOP_CLOSE && !withoutParens) SetError(TXERR_PARENTHESIS);
    NextParseToken();
    // The count is one byte: a longer list would be read short.
    if (count > TX_MAXARGCOUNT) SetError(TXERR_BADARG);
    if (error_ != TXERR_NONE) return;
    TxFormulaToken countToken;
    countToken.SetByte(uint8_t(count));
    PutCode(countToken);
    PutCode(function);
}

void TxFormulaCompiler::Branch() {
    const uint16_t op = token_.GetOpCode();
    NextParseToken();
    if (token_.GetOpCode() != TXOP_OPEN) SetError(TXERR_PARENTHESIS);
    NextParseToken();
    Expression();
    if (error_ != TXERR_NONE) return;
    const uint16_t blockPos = uint16_t(rpnLength_ + TXTOKEN_LEN_PLAIN);
    PutPlain(op);
    TxJumpBlock block;
    uint16_t branches = 0;
    while (error_ == TXERR_NONE && token_.GetOpCode() == TXOP_SEP && branches < TXJUMP_MAXCHOOSE) {
        block.aPos[branches++] = rpnLength_;
        NextParseToken();
        Expression();
        PutPlain(TXOP_JUMP);
    }
    if (error_ != TXERR_NONE) return;
    if (token_.GetOpCode() == TXOP_SEP) {
        SetError(TXERR_BADARG);  // more than 31 branches
        return;
    }
    if (token_.GetOpCode() != TXOP_CLOSE) {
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

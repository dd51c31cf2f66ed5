#include "formula/TxFormulaInterpreter.h"

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <new>

#include "core/TxCell.h"
#include "core/TxCellDocument.h"
#include "core/TxColumn.h"
#include "core/TxDocumentIterator.h"
#include "core/TxFormulaCell.h"
#include "core/TxFormulaEngine.h"
#include "core/TxTable.h"
#include "formula/TxFuncFamilies.h"
#include "formula/TxMatrix.h"
#include "numfmt/NumberFormatter.h"

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#include <xmmintrin.h>
#define TX_INLINE_FP_FLAGS 1
#endif

uint16_t TxFormulaInterpreter::errorWord_ = 0;
uint32_t TxFormulaInterpreter::interpreterCount_ = 0;

namespace {

// Entry sizes, kind byte included.
constexpr uint16_t kSizeByte = 2;
constexpr uint16_t kSizeNumber = 9;
constexpr uint16_t kSizeTextBase = 3;  // plus text and NUL
constexpr uint16_t kSizeSingleRef = 7;
constexpr uint16_t kSizeDoubleRef = 13;
constexpr uint16_t kSizeMatrix = 1 + sizeof(TxMatrix*);

// The exception flags of plain arithmetic that end a run with 503.
constexpr int kFaultFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;
// The flags a run looks at (underflow tells a math-library range error);
// inexact results are no fault and stay untouched.
constexpr int kWatchedFlags = kFaultFlags | FE_UNDERFLOW;

// The exception flags of mask that are set: what fetestexcept answers, read
// in line because the loop asks after every operation. On x86 the flags are
// in two places, MXCSR for SSE arithmetic and the x87 status word for long
// double and x87 library code; the FE_ bits are the same in both.
inline int TestFlags(int mask) {
#ifdef TX_INLINE_FP_FLAGS
    // The register form of fnstsw: no store and reload of the status word.
    uint16_t x87;
    __asm__ volatile("fnstsw %0" : "=a"(x87));
    return int((_mm_getcsr() | x87) & unsigned(mask) & unsigned(FE_ALL_EXCEPT));
#else
    return fetestexcept(mask);
#endif
}

// Clearing and restoring the floating-point environment is slow; it is done
// only when a flag is set, which is rare.
void ClearWatchedFlags() {
    if (TestFlags(kWatchedFlags)) feclearexcept(kWatchedFlags);
}

// Counts the moments after which a table the loop looked up may be gone:
// every handler the loop calls, every nested run it starts and every pass
// begun or ended. A run of a pass takes over the table of the run before
// it when the count did not move since.
uint32_t gTableEpoch = 0;

// The value stacks of the runs under way. Runs nest strictly (a nested run
// ends before the run that started it goes on), so the buffer of each depth
// is kept for the next run at that depth and no run allocates.
class TxStackPool {
public:
    uint8_t* Acquire() {
        if (depth_ >= TXINTERP_MAXINTERPRETERS) return nullptr;
        std::unique_ptr<uint8_t[]>& b = buffers_[depth_];
        if (!b) b.reset(new (std::nothrow) uint8_t[TXINTERP_STACKSIZE]);
        if (!b) return nullptr;
        ++depth_;
        return b.get();
    }
    void Release() {
        if (depth_ > 0) --depth_;
    }

private:
    std::unique_ptr<uint8_t[]> buffers_[TXINTERP_MAXINTERPRETERS];
    uint16_t depth_ = 0;
};

TxStackPool& StackPool() {
    static TxStackPool pool;
    return pool;
}

// Calls into the number formatter must not leave an errno behind that the
// loop would take for a math-library error.
class TxErrnoGuard {
public:
    TxErrnoGuard() : saved_(errno) {}
    ~TxErrnoGuard() { errno = saved_; }

private:
    int saved_;
};

void HandleEnd(TxFormulaInterpreter&) {}
void HandlePushConstant(TxFormulaInterpreter& interp) { interp.PushConstant(); }

}  // namespace

// --- TxOpHandlerTable ---

TxOpHandlerTable::TxOpHandlerTable() {
    for (TxOpHandler& h : handlers_) h = nullptr;
}

void TxOpHandlerTable::Register(uint16_t op, TxOpHandler handler) {
    if (op < TX_OPCODE_COUNT) handlers_[op] = handler;
}

namespace {

TxOpHandlerTable MakeHandlerTable() {
    TxOpHandlerTable table;
    table.Register(TXOP_PUSH, &HandlePushConstant);
    table.Register(TXOP_END, &HandleEnd);
#define TX_REGISTER_FUNCTION_FAMILY(name) TxRegisterFunctions##name(table);
    TX_FUNCTION_FAMILIES(TX_REGISTER_FUNCTION_FAMILY)
#undef TX_REGISTER_FUNCTION_FAMILY
    return table;
}

}  // namespace

namespace {

TxOpHandlerTable& HandlerTable() {
    static TxOpHandlerTable table = MakeHandlerTable();
    return table;
}

}  // namespace

namespace {

// The opcodes the loop runs without their handlers while these are the
// program's own.
constexpr uint16_t kLoopOps[] = {TXOP_SUM,     TXOP_END,       TXOP_JUMP,         TXOP_ADD,      TXOP_SUB,
                                 TXOP_MUL,     TXOP_DIV,       TXOP_EQUAL,        TXOP_NOTEQUAL, TXOP_LESS,
                                 TXOP_GREATER, TXOP_LESSEQUAL, TXOP_GREATEREQUAL, TXOP_IF};

// Whether the loop runs them itself: each has the handler its family
// registered (a test may have put one of its own in place).
bool gLoopOps = false;

bool LoopOpsAreTheProgramsOwn(const TxOpHandlerTable& table) {
    static const TxOpHandlerTable original = MakeHandlerTable();
    for (uint16_t op : kLoopOps)
        if (!original.Get(op) || table.Get(op) != original.Get(op)) return false;
    return true;
}

// The table as the loop reads it: the function-local static once.
const TxOpHandlerTable* gHandlers = nullptr;

inline const TxOpHandlerTable& Handlers() {
    if (!gHandlers) {
        gHandlers = &HandlerTable();
        gLoopOps = LoopOpsAreTheProgramsOwn(*gHandlers);
    }
    return *gHandlers;
}

// The pooled interpreters of RunFormula, one per nesting depth.
TxFormulaInterpreter* gPool[TXINTERP_MAXINTERPRETERS] = {};
uint16_t gPoolDepth = 0;

}  // namespace

const TxOpHandlerTable& TxGetOpHandlerTable() { return Handlers(); }

TxOpHandler TxReplaceOpHandler(uint16_t op, TxOpHandler handler) {
    TxOpHandler old = Handlers().Get(op);
    HandlerTable().Register(op, handler);
    gLoopOps = LoopOpsAreTheProgramsOwn(HandlerTable());
    return old;
}

// --- Construction ---

TxFormulaInterpreter::TxFormulaInterpreter(TxCellDocument* doc, const uint8_t* rpn, uint16_t rpnLen)
    : doc_(doc), code_(rpn), codeLen_(rpn ? rpnLen : 0), savedError_(errorWord_) {
    savedFpFlags_ = TestFlags(kWatchedFlags);
    flagsClean_ = savedFpFlags_ == 0;
    savedErrno_ = errno;
    ++interpreterCount_;
    textBuffer_[0] = 0;
}

TxFormulaInterpreter::TxFormulaInterpreter(PooledTag)
    : doc_(nullptr), code_(nullptr), codeLen_(0), savedError_(0),
      ownStack_(new (std::nothrow) uint8_t[TXINTERP_STACKSIZE]) {
    textBuffer_[0] = 0;
}

TxFormulaInterpreter::~TxFormulaInterpreter() {
    if (!ownStack_) Finish();
}

void TxFormulaInterpreter::Finish() {
    if (stack_) {
        if (stack_ != ownStack_.get()) StackPool().Release();
        stack_ = nullptr;
    }
    tempMatrices_.reset();
    errorWord_ = savedError_;
    // Every fault flag a run raises ends it (fault_), so without a fault and
    // without flags from before there is nothing to put back: the common
    // case reads the flags once, when the interpreter is made. A flag that
    // is no fault (underflow without a range error) may stay set.
    if (fault_ || savedFpFlags_ != 0) {
        ClearWatchedFlags();
        if (savedFpFlags_ != 0) feraiseexcept(savedFpFlags_);
    }
    errno = savedErrno_;
    --interpreterCount_;
}

template <bool kPass>
[[gnu::always_inline]] inline void TxFormulaInterpreter::RunPooled(TxCellDocument* doc, const uint8_t* rpn,
                                                                   uint16_t rpnLen, uint16_t col, uint16_t row,
                                                                   uint16_t tab, TxFormulaRunResult& result) {
    // The interpreter this run would make is the 50th.
    if (interpreterCount_ + 1u >= TXINTERP_MAXINTERPRETERS) {
        result.kind = TXRESULT_NUMBER;
        result.number = 0.0;
        result.error = TXERR_STACKFULL;
        return;
    }
    TxFormulaInterpreter* in = gPool[gPoolDepth];
    if (!in) {
        in = new (std::nothrow) TxFormulaInterpreter(PooledTag{});
        if (in && !in->ownStack_) {
            delete in;
            in = nullptr;
        }
        gPool[gPoolDepth] = in;
        if (!in) {
            // No object for this depth (no memory): one of its own.
            TxFormulaInterpreter own(doc, rpn, rpnLen);
            std::unique_ptr<TxMatrix> matrix;
            result.kind =
                own.Interpret(col, row, tab, result.text, result.number, result.formatKey, result.error, matrix);
            if (matrix) result.matrix = std::move(matrix);
            return;
        }
    }
    ++gPoolDepth;
    // What the constructor saves and Interpret sets up, in one. In a pass
    // the pass saved the error word and errno; the flags a run before left
    // (an underflow is no fault) are cleared here all the same.
    int& err = errno;
    const uint16_t savedError = kPass ? 0 : errorWord_;
    const int savedFlags = TestFlags(kWatchedFlags);
    const int savedErrno = kPass ? 0 : err;
    ++interpreterCount_;
    in->doc_ = doc;
    in->code_ = rpn;
    in->codeLen_ = rpn ? rpnLen : 0;
    in->col_ = col;
    in->row_ = row;
    in->tab_ = tab;
    errorWord_ = 0;
    in->fault_ = false;
    if (savedFlags != 0) ClearWatchedFlags();
    err = 0;
    in->stack_ = in->ownStack_.get();
    in->cacheTab_ = kNoCachedTab;
    in->stackPos_ = 0;
    in->codePos_ = 0;
    in->branchCount_ = 0;
    in->runFormatType_ = TXFMT_NUMBER;
    in->opFormatType_ = TXFMT_NUMBER;
    in->opFormatUnset_ = true;
    in->subTotal_ = false;
    in->tempCount_ = 0;
    in->tempLast_ = TXINTERP_NOSLOT;
    in->textBuffer_[0] = 0;
    in->inPass_ = kPass;

    in->Run();
    result.kind = TXRESULT_NUMBER;
    if (in->fault_) {
        result.number = 0.0;
    } else if (in->stackPos_ >= kSizeNumber && in->stack_[in->stackPos_ - 1] == TXSTACK_NUMBER) {
        // A number on top: TakeResult's commonest case.
        std::memcpy(&result.number, in->stack_ + in->stackPos_ - kSizeNumber, sizeof result.number);
    } else {
        std::unique_ptr<TxMatrix> matrix;
        result.kind = in->TakeResult(result.text, result.number, matrix);
        if (matrix) result.matrix = std::move(matrix);
    }
    result.error = errorWord_;
    if (!in->fault_ && !(in->runFormatType_ == TXFMT_NUMBER && result.formatKey == NF_KEY_STANDARD))
        in->MergeFormatType(result.formatKey);

    // What the destructor puts back (in a pass the pass does most of it).
    in->stack_ = nullptr;
    if (in->tempMatrices_) in->tempMatrices_.reset();
    if constexpr (kPass) {
        if (in->fault_) ClearWatchedFlags();
    } else {
        errorWord_ = savedError;
        if (in->fault_ || savedFlags != 0) {
            ClearWatchedFlags();
            if (savedFlags != 0) feraiseexcept(savedFlags);
        }
        err = savedErrno;
    }
    --interpreterCount_;
    --gPoolDepth;
}

void TxFormulaInterpreter::RunFormula(TxCellDocument* doc, const uint8_t* rpn, uint16_t rpnLen, uint16_t col,
                                      uint16_t row, uint16_t tab, TxFormulaRunResult& result) {
    RunPooled<false>(doc, rpn, rpnLen, col, row, tab, result);
}

void TxFormulaInterpreter::RunFormulaInPass(TxCellDocument* doc, const uint8_t* rpn, uint16_t rpnLen, uint16_t col,
                                            uint16_t row, uint16_t tab, TxFormulaRunResult& result) {
    RunPooled<true>(doc, rpn, rpnLen, col, row, tab, result);
}

void TxFormulaInterpreter::BeginPass(TxFormulaPassState& state) {
    ++gTableEpoch;
    state.error = errorWord_;
    state.errnoValue = errno;
    state.fpFlags = TestFlags(kWatchedFlags);
}

void TxFormulaInterpreter::EndPass(const TxFormulaPassState& state) {
    ++gTableEpoch;
    errorWord_ = state.error;
    ClearWatchedFlags();
    if (state.fpFlags != 0) feraiseexcept(state.fpFlags);
    errno = state.errnoValue;
}

NumberFormatter* TxFormulaInterpreter::GetFormatter() const { return doc_ ? doc_->GetFormatter() : nullptr; }

// --- The run ---

uint16_t TxFormulaInterpreter::Interpret(uint16_t col, uint16_t row, uint16_t tab, String& textOut, double& numberOut,
                                         uint32_t& formatKey, uint16_t& errorOut,
                                         std::unique_ptr<TxMatrix>& matrixOut) {
    matrixOut.reset();
    if (interpreterCount_ >= TXINTERP_MAXINTERPRETERS) {
        numberOut = 0.0;
        errorOut = TXERR_STACKFULL;
        return TXRESULT_NUMBER;
    }
    col_ = col;
    row_ = row;
    tab_ = tab;
    errorWord_ = 0;
    fault_ = false;
    // The flags were read when this interpreter was made; they are cleared
    // only when one was set then (or a run went before).
    if (!flagsClean_) ClearWatchedFlags();
    flagsClean_ = false;
    errno = 0;
    if (!stack_) stack_ = ownStack_ ? ownStack_.get() : StackPool().Acquire();
    ForgetTable();
    stackPos_ = 0;
    codePos_ = 0;
    branchCount_ = 0;
    runFormatType_ = TXFMT_NUMBER;
    opFormatType_ = TXFMT_NUMBER;
    opFormatUnset_ = true;
    subTotal_ = false;

    uint16_t kind = TXRESULT_NUMBER;
    if (!stack_) {
        SetError(TXERR_STACKFULL);
    } else {
        Run();
        if (!fault_)
            kind = TakeResult(textOut, numberOut, matrixOut);
        else
            numberOut = 0.0;
    }
    errorOut = errorWord_;
    if (!fault_) MergeFormatType(formatKey);

    if (stack_) {
        if (stack_ != ownStack_.get()) StackPool().Release();
        stack_ = nullptr;
    }
    return kind;
}

[[gnu::always_inline]] inline TxCell* TxFormulaInterpreter::CellAt(uint16_t col, uint16_t row, uint16_t tab) const {
    // The table is kept only while a run goes on (Interpret forgets it at
    // its start and before every handler that might change tables).
    if (!stack_) return doc_ ? doc_->GetCell(col, row, tab) : nullptr;
    if (tab != cacheTab_) {
        cacheTable_ = doc_ ? doc_->GetTable(tab) : nullptr;
        cacheTab_ = tab;
    }
    if (cacheTable_) return cacheTable_->GetCell(col, row);
    return doc_ ? doc_->GetCell(col, row, tab) : nullptr;
}

namespace {

// The cells as the loop reads them: through the table of the last table
// looked up, kept in the loop's locals (the document's own look-up where it
// hands out no tables).
struct TxLoopCells {
    TxCellDocument* doc;
    uint16_t tab = 0xFFFF;
    const TxTable* table = nullptr;
    // Where a run of a pass leaves its look-ups for the next run.
    TxFormulaInterpreter::KeptTable* keep = nullptr;

    void Look(uint16_t t) {
        table = doc->GetTable(t);
        tab = t;
        if (keep) *keep = {t, table, doc, gTableEpoch};
    }

    [[gnu::always_inline]] TxCell* At(uint16_t col, uint16_t row, uint16_t t) {
        if (t != tab) Look(t);
        if (!table) return doc->GetCell(col, row, t);
        // TxTable::GetCell with the column's first probe in line.
        if (!ValidColRow(col, row)) return nullptr;
        const TxColumn* column = table->GetColumn(col);
        if (row < column->GetCount() && column->GetEntryRow(row) == row) return column->GetEntryCell(row);
        return column->GetCell(row);
    }
    // Before a handler that might change what the tables hold.
    void Forget() {
        tab = 0xFFFF;
        ++gTableEpoch;
    }
};

// The number of the cell a single reference names (its column, row and
// table words at p): a value cell's, a formula's holding a number without
// an error, or (emptyOk) 0 for no cell. False for every other cell. A
// formula that is not current is computed first, as the handler's fetch of
// the operand would compute it at this point (the right operand before the
// left one); the handler's own read then computes nothing more.
[[gnu::always_inline]] inline bool RefNumber(const uint8_t* p, double& value, bool emptyOk, TxLoopCells& cells) {
    TxCell* cell = cells.At(TxReadWord(p), TxReadWord(p + 2), TxReadWord(p + 4));
    if (!cell) {
        if (!emptyOk) return false;
        value = 0.0;
    } else if (cell->GetCellType() == CELLTYPE_VALUE) {
        value = static_cast<TxValueCell*>(cell)->GetValue();
    } else if (cell->GetCellType() != CELLTYPE_FORMULA) {
        return false;
    } else if (TxFormulaCell* formula = static_cast<TxFormulaCell*>(cell); !formula->GetPlainNumber(value)) {
        if (formula->IsCurrent()) return false;
        (void)formula->GetErrCode();  // computes a dirty cell, marks a running one circular
        // The nested run may have run handlers: the table is looked up anew.
        cells.Forget();
        if (!formula->GetPlainNumber(value)) return false;
    }
    return true;
}

// The number of the entry that ends at position pos of the stack, without
// popping it: a number, or a single reference as RefNumber reads it. pos
// moves below the entry. False for every other entry (and without a
// document): the handler then does the rest.
[[gnu::always_inline]] inline bool PeekNumber(const uint8_t* stack, uint32_t& pos, double& value, bool emptyOk,
                                              TxLoopCells& cells) {
    if (pos < 2) return false;
    const uint8_t kind = stack[pos - 1];
    if (kind == TXSTACK_NUMBER) {
        if (pos < kSizeNumber) return false;
        pos -= kSizeNumber;
        std::memcpy(&value, stack + pos, sizeof value);
        return true;
    }
    if (kind != TXSTACK_SINGLEREF || pos < kSizeSingleRef || !cells.doc) return false;
    if (!RefNumber(stack + pos - kSizeSingleRef, value, emptyOk, cells)) return false;
    pos -= kSizeSingleRef;
    return true;
}

// SUMME's walk for one range of one table below a count of 1 that ends at
// position pos of the stack, when every cell of it is a number, a current
// formula holding a number without an error, or a cell without a number:
// sum receives the sum, pos moves below the count and the range. False,
// nothing changed, for anything else.
bool SumOneRange(const uint8_t* stack, uint32_t& pos, double& sum, TxLoopCells& loopCells) {
    if (pos < kSizeByte + kSizeDoubleRef || stack[pos - 1] != TXSTACK_BYTE || stack[pos - 2] != 1 ||
        stack[pos - 3] != TXSTACK_DOUBLEREF || !loopCells.doc)
        return false;
    const uint8_t* p = stack + pos - kSizeByte - kSizeDoubleRef;
    uint16_t c1 = TxReadWord(p), r1 = TxReadWord(p + 2), t1 = TxReadWord(p + 4);
    uint16_t c2 = TxReadWord(p + 6), r2 = TxReadWord(p + 8), t2 = TxReadWord(p + 10);
    // TxNormalizeRange in line.
    if (c2 < c1) std::swap(c1, c2);
    if (r2 < r1) std::swap(r1, r2);
    if (t2 < t1) std::swap(t1, t2);
    if (t1 != t2 || t1 > TX_MAXTAB) return false;
    c1 = std::min(c1, TX_MAXCOL);
    c2 = std::min(c2, TX_MAXCOL);
    r1 = std::min(r1, TX_MAXROW);
    r2 = std::min(r2, TX_MAXROW);
    if (t1 != loopCells.tab) loopCells.Look(t1);
    const TxTable* table = loopCells.table;
    if (!table) return false;
    double total = 0.0;
    for (uint16_t col = c1; col <= c2; ++col) {
        const TxColumn* column = table->GetColumn(col);
        const uint16_t count = column->GetCount();
        if (count == 0) continue;
        uint16_t i = 0;
        if (r1 > column->GetEntryRow(0)) column->Search(r1, i);
        uint16_t end = 0;
        column->Search(uint16_t(r2 + 1), end);
        const TxEntryCells cells = column->GetEntryCells();
        uint32_t k = i;
        // Four current number formulas at a time, then one cell at a time
        // from the first four that are not all such; the sum keeps the
        // cells' order.
        auto plain = [](TxCell* cell, double& v) {
            return cell->GetCellType() == CELLTYPE_FORMULA && static_cast<TxFormulaCell*>(cell)->GetPlainNumber(v);
        };
        for (; k + 3 < end; k += 4) {
            double v0, v1, v2, v3;
            if (!plain(cells[k], v0) || !plain(cells[k + 1], v1) || !plain(cells[k + 2], v2) ||
                !plain(cells[k + 3], v3))
                break;
            total += v0;
            total += v1;
            total += v2;
            total += v3;
        }
        for (; k < end; ++k) {
            TxCell* cell = cells[k];
            const uint16_t type = cell->GetCellType();
            double v;
            if (type == CELLTYPE_FORMULA) {
                if (!static_cast<TxFormulaCell*>(cell)->GetPlainNumber(v)) return false;
            } else if (type == CELLTYPE_VALUE) {
                v = static_cast<TxValueCell*>(cell)->GetValue();
            } else {
                continue;
            }
            total += v;
        }
    }
    pos -= kSizeByte + kSizeDoubleRef;
    sum = total;
    return true;
}

// Puts the number x as the entry that starts at position pos of the stack
// (there is room: the loop took larger entries off) and answers the new
// stack position.
[[gnu::always_inline]] inline uint32_t PutNumber(uint8_t* stack, uint32_t pos, double x) {
    std::memcpy(stack + pos, &x, sizeof x);
    stack[pos + 8] = TXSTACK_NUMBER;
    return pos + kSizeNumber;
}

}  // namespace

[[gnu::always_inline]] inline void TxFormulaInterpreter::Run() {
    const TxOpHandlerTable& table = Handlers();
    // errno is the thread's; its place is looked up once for the loop.
    const int& error = errno;
    const bool loopOps = gLoopOps;
    // The loop keeps the code and stack positions in locals (a store into
    // the stack could change any member); they are written back before
    // anything else looks at them and read again after it.
    uint8_t* const stack = stack_;
    const uint8_t* const code = code_;
    const uint32_t codeLen = codeLen_;
    uint32_t pc = codePos_;
    uint32_t sp = stackPos_;
    TxLoopCells cells{doc_};
    // A run of a pass starts with the table the run before it looked up
    // last, unless a table may have gone since, and leaves its own look-ups
    // for the next one.
    if (inPass_) {
        if (kept_.epoch == gTableEpoch && kept_.doc == doc_) {
            cells.tab = kept_.tab;
            cells.table = kept_.table;
        }
        cells.keep = &kept_;
    }
    // The loop's test of errno and the flags after an opcode it ran itself,
    // the positions written back when it finds something: true when the
    // run ends.
    auto faulted = [&](uint32_t pcNow, uint32_t spNow, uint16_t op) __attribute__((always_inline)) {
        const int e = error;
        if (e != EDOM && e != ERANGE && !TestFlags(kFaultFlags)) return false;
        codePos_ = uint16_t(pcNow);
        stackPos_ = uint16_t(spNow);
        opCode_ = op;
        CheckFloatingPoint();
        return errorWord_ != 0;
    };
    for (;;) {
        if (pc + 2 > codeLen) {
            // The code ran out without its end opcode.
            codePos_ = uint16_t(pc);
            stackPos_ = uint16_t(sp);
            SetError(TXERR_BADOPCODE);
            return;
        }
        const uint16_t op = TxReadWord(code + pc);
        pc += 2;
        // The commonest opcodes over plain numbers without their handlers
        // and table rows. What they do is what the handler does; a case the
        // handler would treat otherwise goes to it below.
        if (op == TXOP_PUSH) {
            // A push raises no floating-point fault and sets no result
            // format. The constants and references in line, as
            // PushConstant does them; the rest through it.
            const uint8_t* p = code + pc;
            const uint32_t avail = codeLen - pc;
            if (avail != 0) {
                switch (p[0]) {
                case TXKIND_SINGLEREF:
                    if (avail < 7 || sp + kSizeSingleRef > TXINTERP_STACKSIZE - 1u) break;
                    std::memcpy(stack + sp, p + 1, 6);
                    stack[sp + 6] = TXSTACK_SINGLEREF;
                    sp += kSizeSingleRef;
                    pc += 7;
                    continue;
                case TXKIND_NUMBER: {
                    if (avail < 9 || sp + kSizeNumber > TXINTERP_STACKSIZE - 1u) break;
                    double v;
                    std::memcpy(&v, p + 1, sizeof v);
                    if (!std::isfinite(v)) break;
                    std::memcpy(stack + sp, &v, sizeof v);
                    stack[sp + 8] = TXSTACK_NUMBER;
                    sp += kSizeNumber;
                    pc += 9;
                    continue;
                }
                case TXKIND_DOUBLEREF:
                    if (avail < 13 || sp + kSizeDoubleRef > TXINTERP_STACKSIZE - 1u) break;
                    std::memcpy(stack + sp, p + 1, 12);
                    stack[sp + 12] = TXSTACK_DOUBLEREF;
                    sp += kSizeDoubleRef;
                    pc += 13;
                    continue;
                case TXKIND_BYTE:
                    if (avail < 2 || sp + kSizeByte > TXINTERP_STACKSIZE - 1u) break;
                    stack[sp] = p[1];
                    stack[sp + 1] = TXSTACK_BYTE;
                    sp += kSizeByte;
                    pc += 2;
                    continue;
                default:
                    break;
                }
            }
            codePos_ = uint16_t(pc);
            stackPos_ = uint16_t(sp);
            opCode_ = op;
            PushConstant();
            pc = codePos_;
            sp = stackPos_;
            if (errorWord_ != 0) return;
            continue;
        }
        if (loopOps && op == TXOP_SUM) {
            // SUMME of one range of one table whose cells are numbers,
            // current formulas holding numbers without an error and
            // cells without a number (passed over): the handler's walk
            // in the same order, in one loop. Any other cell (a formula
            // to compute or holding an error) leaves the whole range to
            // the handler; nothing was changed before.
            uint32_t pos = sp;
            double sum;
            if (!subTotal_ && SumOneRange(stack, pos, sum, cells)) {
                if (runFormatType_ == TXFMT_LOGICAL || runFormatType_ == TXFMT_PLAINNUMBER)
                    runFormatType_ = TXFMT_NUMBER;
                codePos_ = uint16_t(pc);
                opCode_ = op;
                if (!std::isfinite(sum)) {
                    stackPos_ = uint16_t(pos);
                    CheckFloatingPoint(true);
                    return;
                }
                // A count and a range were taken: the number fits.
                sp = PutNumber(stack, pos, sum);
                // The loop's test (the code position and opcode are written
                // above).
                const int e = error;
                if (e == EDOM || e == ERANGE || TestFlags(kFaultFlags)) {
                    stackPos_ = uint16_t(sp);
                    CheckFloatingPoint();
                    if (errorWord_ != 0) return;
                }
                continue;
            }
        } else if (loopOps) {
            // The other opcodes of the loop lie between 1 and 32.
            switch (op) {
            case TXOP_END:
                codePos_ = uint16_t(pc);
                stackPos_ = uint16_t(sp);
                opCode_ = op;
                return;
            case TXOP_JUMP:
                if (branchCount_ == 0) break;
                pc = branches_[--branchCount_];
                continue;
            case TXOP_ADD:
            case TXOP_SUB:
            case TXOP_MUL:
            case TXOP_DIV: {
                // The sum, difference, product or quotient of two numbers
                // is finite unless a fault flag was raised, and a result
                // that is not finite ends the run as the push does: the
                // loop's test of the flags would find nothing more. An
                // operation sets no format: a logical or plain number type
                // becomes an ordinary one.
                uint32_t pos = sp;
                double right, left;
                if (!PeekNumber(stack, pos, right, true, cells) || !PeekNumber(stack, pos, left, true, cells)) break;
                const double x = op == TXOP_ADD   ? left + right
                                 : op == TXOP_SUB ? left - right
                                 : op == TXOP_MUL ? left * right
                                                  : left / right;
                if (runFormatType_ == TXFMT_LOGICAL || runFormatType_ == TXFMT_PLAINNUMBER)
                    runFormatType_ = TXFMT_NUMBER;
                if (!std::isfinite(x)) {
                    codePos_ = uint16_t(pc);
                    stackPos_ = uint16_t(pos);
                    opCode_ = op;
                    CheckFloatingPoint(true);
                    return;
                }
                // Two entries of 7 bytes at least were taken: the number
                // fits.
                sp = PutNumber(stack, pos, x);
                continue;
            }
            case TXOP_EQUAL:
            case TXOP_NOTEQUAL:
            case TXOP_LESS:
            case TXOP_GREATER:
            case TXOP_LESSEQUAL:
            case TXOP_GREATEREQUAL: {
                // The right operand a number or a cell holding one (an
                // empty cell compares as what the left operand is: the
                // handler's case).
                uint32_t pos = sp;
                double right, left;
                if (!PeekNumber(stack, pos, right, false, cells) || !PeekNumber(stack, pos, left, true, cells)) break;
                const int order = left < right ? -1 : (left > right ? 1 : 0);
                const bool holds = op == TXOP_EQUAL       ? order == 0
                                   : op == TXOP_NOTEQUAL  ? order != 0
                                   : op == TXOP_LESS      ? order < 0
                                   : op == TXOP_GREATER   ? order > 0
                                   : op == TXOP_LESSEQUAL ? order <= 0
                                                          : order >= 0;
                sp = PutNumber(stack, pos, holds ? 1.0 : 0.0);
                // Only a logical type fits a logical result.
                runFormatType_ = TXFMT_LOGICAL;
                // A comparison of numbers that are not (a cell holding NaN)
                // raises the invalid-operation flag: the loop's test.
                if (faulted(pc, sp, op)) return;
                continue;
            }
            case TXOP_IF: {
                // The jump block: the count byte, then the positions (see
                // the handler).
                if (pc + TXJUMP_BLOCKSIZE > codeLen || branchCount_ >= TXINTERP_BRANCHSLOTS) break;
                const uint8_t n = code[pc];
                if (n > TXJUMP_MAXIF || n < 2) break;
                uint32_t pos = sp;
                double condition;
                if (!PeekNumber(stack, pos, condition, true, cells)) break;
                const uint8_t* block = code + pc + 1;
                branches_[branchCount_++] = TxReadWord(block + 2 * (n - 1));
                sp = pos;
                // Rounded to the nearest integer, halves upwards, the
                // condition is 0 exactly when condition + 0.5 lies in
                // [0, 1): floor's answer without its call. NaN is not 0;
                // the quiet comparisons raise no flag for it, as floor
                // raises none.
                const double h = condition + 0.5;
                const bool zero = std::isgreaterequal(h, 0.0) && std::isless(h, 1.0);
                pc = TxReadWord(block + (zero ? 2 : 0));
                // WENN resets the running type and sets none.
                runFormatType_ = TXFMT_NUMBER;
                if (faulted(pc, sp, op)) return;
                continue;
            }
            default:
                break;
            }
        }
        codePos_ = uint16_t(pc);
        stackPos_ = uint16_t(sp);
        opCode_ = op;
        // A handler may change what the tables hold.
        ForgetTable();
        cells.Forget();
        if (op == TXOP_NA) {
            SetError(TXERR_NOTAVAILABLE);
        } else if (TxOpHandler h = table.Get(op)) {
            h(*this);
        } else {
            SetError(TXERR_BADOPCODE);
        }
        // The common case in line: no math-library error and no fault flag.
        // Opcodes that cannot raise one (their table row says so) are not
        // tested.
        if (!(TxGetOpCodeInfo(op).flags & TXOPF_NOFPFAULT)) {
            const int e = error;
            if (e == EDOM || e == ERANGE || TestFlags(kFaultFlags)) CheckFloatingPoint();
        }
        if (op > TXOP_END) {
            // An operation that set no type has type 16: it keeps a date,
            // time, currency or percent its operands brought (a date plus
            // days is a date) but not a logical one (2 plus FALSCH() is 2),
            // and it makes a plain number an ordinary one.
            if (opFormatUnset_) {
                opFormatType_ = TXFMT_NUMBER;
                if (runFormatType_ == TXFMT_LOGICAL || runFormatType_ == TXFMT_PLAINNUMBER)
                    runFormatType_ = TXFMT_NUMBER;
            } else {
                opFormatUnset_ = true;
                if (!NumberFormatter::IsCompatibleType(runFormatType_, opFormatType_)) runFormatType_ = opFormatType_;
            }
        }
        if (op == TXOP_END || errorWord_ != 0) return;
        pc = codePos_;
        sp = stackPos_;
    }
}

void TxFormulaInterpreter::CheckFloatingPoint(bool notFinite) {
    int e = errno;
    if (e == ERANGE && !notFinite && !TestFlags(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID)) {
        // An underflow: the result is 0 (or as near 0 as a double goes),
        // which is no error.
        errno = 0;
        if (TestFlags(FE_UNDERFLOW)) feclearexcept(FE_UNDERFLOW);
        return;
    }
    if (e == EDOM || e == ERANGE) {
        uint16_t kind = TXERR_MATH_DOMAIN;
        if (e == ERANGE) {
            int f = TestFlags(FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW);
            kind = (f & FE_DIVBYZERO)   ? TXERR_MATH_SINGULARITY
                   : (f & FE_OVERFLOW)  ? TXERR_MATH_OVERFLOW
                   : (f & FE_UNDERFLOW) ? TXERR_MATH_UNDERFLOW
                                        : TXERR_MATH_OVERFLOW;
        }
        SetError(kind);
        fault_ = true;
        return;
    }
    if (notFinite || TestFlags(kFaultFlags)) {
        SetError(TXERR_FLOATINGPOINT);
        fault_ = true;
    }
}

void TxFormulaInterpreter::RunHandler(uint16_t op) {
    uint16_t outer = opCode_;
    opCode_ = op;
    if (op == TXOP_NA)
        SetError(TXERR_NOTAVAILABLE);
    else if (TxOpHandler h = TxGetOpHandlerTable().Get(op))
        h(*this);
    else
        SetError(TXERR_BADOPCODE);
    opCode_ = outer;
}

uint16_t TxFormulaInterpreter::TakeResult(String& textOut, double& numberOut, std::unique_ptr<TxMatrix>& matrixOut) {
    if (stackPos_ < 2) {
        SetError(TXERR_EMPTYSTACK);
        return TXRESULT_NUMBER;
    }
    switch (stack_[stackPos_ - 1]) {
    case TXSTACK_NUMBER:
        numberOut = PopDouble();
        return TXRESULT_NUMBER;
    case TXSTACK_STRING: {
        uint16_t len = 0;
        const char* s = PopStringEntry(&len);
        textOut = String(s, len);
        return TXRESULT_STRING;
    }
    case TXSTACK_SINGLEREF:
    case TXSTACK_DOUBLEREF: {
        uint16_t c, r, t, c2, r2, t2;
        bool range = stack_[stackPos_ - 1] == TXSTACK_DOUBLEREF;
        if (range)
            PopDoubleRef(c, r, t, c2, r2, t2);
        else
            PopSingleRef(c, r, t);
        uint16_t kind = TXRESULT_NUMBER;
        if (HasCellString(c, r, t)) {
            uint16_t len = 0;
            const char* s = GetCellText(c, r, t, &len);
            textOut = String(s, len);
            kind = TXRESULT_STRING;
        } else {
            numberOut = GetCellValue(c, r, t);
        }
        if (range) SetError(TXERR_RANGERESULT);
        return kind;
    }
    case TXSTACK_MATRIX: {
        TxMatrix* m = PopMatrix();
        if (!m) return TXRESULT_NUMBER;
        uint16_t kind = TXRESULT_NUMBER;
        if (m->IsString(0, 0)) {
            textOut = m->GetString(0, 0);
            kind = TXRESULT_STRING;
        } else {
            numberOut = m->GetValue(0, 0);
        }
        matrixOut = TakeResultMatrix(m);
        return kind;
    }
    default:
        SetError(TXERR_BADSTACKENTRY);
        return TXRESULT_NUMBER;
    }
}

std::unique_ptr<TxMatrix> TxFormulaInterpreter::TakeResultMatrix(TxMatrix* matrix) {
    // The slot that holds the result is released, whichever matrix was made
    // last: the caller owns the result from now on, and the table deletes
    // only what is left in it.
    if (tempMatrices_) {
        for (uint16_t i = 0; i < tempCount_; ++i) {
            if (tempMatrices_[i].get() == matrix) {
                std::unique_ptr<TxMatrix> out = std::move(tempMatrices_[i]);
                ReleaseTempMatrix(i);
                return out;
            }
        }
    }
    // A matrix the run does not own (none is made so today): the caller gets
    // a copy of its own.
    return matrix->Clone();
}

void TxFormulaInterpreter::MergeFormatType(uint32_t& formatKey) {
    // An ordinary number in a cell of the standard format (a number format)
    // keeps it: the common case asks the formatter nothing.
    if (runFormatType_ == TXFMT_NUMBER && formatKey == NF_KEY_STANDARD) return;
    NumberFormatter* f = GetFormatter();
    if (!f) return;
    uint16_t type = f->GetFormatType(formatKey);
    uint16_t runType = runFormatType_;
    if (runType == TXFMT_PLAINNUMBER) {
        // A year or a count shown as a date, a time, a percentage or WAHR
        // would be wrong; every other format of the cell stays.
        if (type != TXFMT_DATE && type != TXFMT_TIME && type != TXFMT_DATETIME && type != TXFMT_PERCENT &&
            type != TXFMT_LOGICAL)
            return;
        runType = TXFMT_NUMBER;
    } else if (NumberFormatter::IsCompatibleType(type, runType)) {
        return;
    }
    const NumberFormatEntry* entry = f->GetEntry(formatKey);
    uint16_t language = entry ? entry->GetLanguage() : f->GetLanguage();
    uint16_t country = entry ? entry->GetCountry() : f->GetCountry();
    formatKey = f->GetStandardFormatKey(runType, language, country);
}

// --- Pushes ---

void TxFormulaInterpreter::PushByte(uint8_t value) {
    if (!Reserve(kSizeByte)) return;
    stack_[stackPos_] = value;
    stack_[stackPos_ + 1] = TXSTACK_BYTE;
    stackPos_ = uint16_t(stackPos_ + kSizeByte);
}

void TxFormulaInterpreter::PushDouble(double value) {
    if (!std::isfinite(value)) {
        // A math-library error that made the value keeps its own code.
        CheckFloatingPoint(true);
        return;
    }
    if (!Reserve(kSizeNumber)) return;
    std::memcpy(stack_ + stackPos_, &value, sizeof value);
    stack_[stackPos_ + 8] = TXSTACK_NUMBER;
    stackPos_ = uint16_t(stackPos_ + kSizeNumber);
}

void TxFormulaInterpreter::PushString(const char* text, uint16_t len) {
    if (len > TXINTERP_MAXTEXT) {
        SetError(TXERR_TEXTTOOLONG);
        return;
    }
    uint16_t n = uint16_t(len + 1);
    if (!Reserve(uint16_t(n + kSizeTextBase))) return;
    uint8_t* p = stack_ + stackPos_;
    if (len != 0) std::memmove(p, text, len);
    p[len] = 0;
    TxWriteWord(p + n, n);
    p[n + 2] = TXSTACK_STRING;
    stackPos_ = uint16_t(stackPos_ + n + kSizeTextBase);
}

void TxFormulaInterpreter::PushString(const char* text) {
    size_t len = text ? strnlen(text, TXINTERP_MAXTEXT + 1) : 0;
    PushString(text ? text : "", uint16_t(len));
}

void TxFormulaInterpreter::PushSingleRef(uint16_t col, uint16_t row, uint16_t tab) {
    if (!Reserve(kSizeSingleRef)) return;
    uint8_t* p = stack_ + stackPos_;
    TxWriteWord(p, col);
    TxWriteWord(p + 2, row);
    TxWriteWord(p + 4, tab);
    p[6] = TXSTACK_SINGLEREF;
    stackPos_ = uint16_t(stackPos_ + kSizeSingleRef);
}

void TxFormulaInterpreter::PushDoubleRef(uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2,
                                         uint16_t tab2) {
    if (!Reserve(kSizeDoubleRef)) return;
    uint8_t* p = stack_ + stackPos_;
    TxWriteWord(p, col1);
    TxWriteWord(p + 2, row1);
    TxWriteWord(p + 4, tab1);
    TxWriteWord(p + 6, col2);
    TxWriteWord(p + 8, row2);
    TxWriteWord(p + 10, tab2);
    p[12] = TXSTACK_DOUBLEREF;
    stackPos_ = uint16_t(stackPos_ + kSizeDoubleRef);
}

void TxFormulaInterpreter::PushMatrix(TxMatrix* matrix) {
    if (!Reserve(kSizeMatrix)) return;
    std::memcpy(stack_ + stackPos_, &matrix, sizeof matrix);
    stack_[stackPos_ + sizeof matrix] = TXSTACK_MATRIX;
    stackPos_ = uint16_t(stackPos_ + kSizeMatrix);
}

void TxFormulaInterpreter::PushError(uint16_t code) {
    SetError(code);
    if (!Reserve(kSizeNumber)) return;
    double zero = 0.0;
    std::memcpy(stack_ + stackPos_, &zero, sizeof zero);
    stack_[stackPos_ + 8] = TXSTACK_NUMBER;
    stackPos_ = uint16_t(stackPos_ + kSizeNumber);
}

// --- Pops ---

uint8_t TxFormulaInterpreter::GetTopType() {
    if (stackPos_ < 2) {
        SetError(TXERR_BADSTACKENTRY);
        return TXSTACK_NONE;
    }
    return stack_[stackPos_ - 1];
}

uint8_t TxFormulaInterpreter::PopCount() {
    if (stackPos_ < kSizeByte) {
        SetError(TXERR_BADOPERAND);
        return 0;
    }
    if (stack_[--stackPos_] != TXSTACK_BYTE) {
        SetError(TXERR_BADOPERAND);
        return 0;
    }
    return stack_[--stackPos_];
}

double TxFormulaInterpreter::PopDouble() {
    if (stackPos_ < kSizeNumber || stack_[stackPos_ - 1] != TXSTACK_NUMBER) {
        if (stackPos_ > 0) --stackPos_;
        SetError(TXERR_BADSTACKENTRY);
        return 0.0;
    }
    stackPos_ = uint16_t(stackPos_ - kSizeNumber);
    double v;
    std::memcpy(&v, stack_ + stackPos_, sizeof v);
    return v;
}

const char* TxFormulaInterpreter::PopStringEntry(uint16_t* len) {
    if (len) *len = 0;
    if (stackPos_ < kSizeTextBase + 1 || stack_[stackPos_ - 1] != TXSTACK_STRING) {
        if (stackPos_ > 0) --stackPos_;
        SetError(TXERR_BADSTACKENTRY);
        return nullptr;
    }
    uint16_t n = TxReadWord(stack_ + stackPos_ - 3);
    stackPos_ = uint16_t(stackPos_ - kSizeTextBase - n);
    if (len) *len = uint16_t(n - 1);
    return reinterpret_cast<const char*>(stack_ + stackPos_);
}

void TxFormulaInterpreter::PopSingleRef(uint16_t& col, uint16_t& row, uint16_t& tab) {
    col = row = tab = 0;
    if (stackPos_ < kSizeSingleRef || stack_[stackPos_ - 1] != TXSTACK_SINGLEREF) {
        if (stackPos_ > 0) --stackPos_;
        SetError(TXERR_BADSTACKENTRY);
        return;
    }
    stackPos_ = uint16_t(stackPos_ - kSizeSingleRef);
    const uint8_t* p = stack_ + stackPos_;
    col = TxReadWord(p);
    row = TxReadWord(p + 2);
    tab = TxReadWord(p + 4);
}

void TxFormulaInterpreter::PopDoubleRef(uint16_t& col1, uint16_t& row1, uint16_t& tab1, uint16_t& col2, uint16_t& row2,
                                        uint16_t& tab2) {
    col1 = row1 = tab1 = col2 = row2 = tab2 = 0;
    if (stackPos_ < kSizeDoubleRef || stack_[stackPos_ - 1] != TXSTACK_DOUBLEREF) {
        if (stackPos_ > 0) --stackPos_;
        SetError(TXERR_BADSTACKENTRY);
        return;
    }
    stackPos_ = uint16_t(stackPos_ - kSizeDoubleRef);
    const uint8_t* p = stack_ + stackPos_;
    col1 = TxReadWord(p);
    row1 = TxReadWord(p + 2);
    tab1 = TxReadWord(p + 4);
    col2 = TxReadWord(p + 6);
    row2 = TxReadWord(p + 8);
    tab2 = TxReadWord(p + 10);
}

TxMatrix* TxFormulaInterpreter::PopMatrix() {
    if (stackPos_ < kSizeMatrix || stack_[stackPos_ - 1] != TXSTACK_MATRIX) {
        if (stackPos_ > 0) --stackPos_;
        SetError(TXERR_BADOPERAND);
        return nullptr;
    }
    stackPos_ = uint16_t(stackPos_ - kSizeMatrix);
    TxMatrix* m;
    std::memcpy(&m, stack_ + stackPos_, sizeof m);
    return m;
}

// --- Fetches ---

double TxFormulaInterpreter::PopNumber() {
    // A number, or a single reference to a value cell or a current formula
    // with a number and no error, without the frame of the other cases.
    if (stackPos_ >= kSizeNumber && stack_[stackPos_ - 1] == TXSTACK_NUMBER) {
        stackPos_ = uint16_t(stackPos_ - kSizeNumber);
        double v;
        std::memcpy(&v, stack_ + stackPos_, sizeof v);
        return v;
    }
    if (stackPos_ >= kSizeSingleRef && stack_[stackPos_ - 1] == TXSTACK_SINGLEREF && errorWord_ == 0 && doc_) {
        const uint8_t* p = stack_ + stackPos_ - kSizeSingleRef;
        TxCell* cell = CellAt(TxReadWord(p), TxReadWord(p + 2), TxReadWord(p + 4));
        if (cell && cell->GetCellType() == CELLTYPE_VALUE) {
            stackPos_ = uint16_t(stackPos_ - kSizeSingleRef);
            return static_cast<TxValueCell*>(cell)->GetValue();
        }
        if (cell && cell->GetCellType() == CELLTYPE_FORMULA) {
            stackPos_ = uint16_t(stackPos_ - kSizeSingleRef);
            TxFormulaCell* formula = static_cast<TxFormulaCell*>(cell);
            double v;
            if (formula->GetPlainNumber(v)) return v;
            // TxFormulaHoldsNumber, GetValue and GetErrorForReader in one.
            uint16_t error;
            if (formula->GetNumberResult(v, error)) {
                SetError(error);
                return v;
            }
            SetError(TXERR_BADARG);
            return 0.0;
        }
    }
    return PopNumberSlow();
}

double TxFormulaInterpreter::PopNumberSlow() {
    if (stackPos_ < 2) {
        SetError(TXERR_BADARG);
        return 0.0;
    }
    switch (stack_[stackPos_ - 1]) {
    case TXSTACK_NUMBER:
        return PopDouble();
    case TXSTACK_STRING: {
        uint16_t len = 0;
        const char* s = PopStringEntry(&len);
        NumberFormatter* f = GetFormatter();
        if (f) {
            TxErrnoGuard guard;
            uint32_t key = 0;
            double v = 0.0;
            if (f->ParseNumber(String(s, len), key, v)) return v;
        }
        SetError(TXERR_BADVALUE);
        return 0.0;
    }
    case TXSTACK_SINGLEREF: {
        uint16_t c, r, t;
        PopSingleRef(c, r, t);
        // HasCellNumber and GetCellValue with one look-up of the cell.
        if (TxCell* cell = errorWord_ == 0 ? GetCell(c, r, t) : nullptr) {
            if (cell->GetCellType() == CELLTYPE_VALUE) return static_cast<TxValueCell*>(cell)->GetValue();
            if (cell->GetCellType() == CELLTYPE_NOTE) return 0.0;
            if (cell->GetCellType() == CELLTYPE_FORMULA) {
                // TxFormulaHoldsNumber, GetValue and GetErrorForReader in one.
                double v;
                uint16_t error;
                if (static_cast<TxFormulaCell*>(cell)->GetNumberResult(v, error)) {
                    SetError(error);
                    return v;
                }
            }
        } else if (errorWord_ == 0) {
            return 0.0;  // no cell reads as 0
        }
        SetError(TXERR_BADARG);
        return 0.0;
    }
    default:
        SetError(TXERR_BADARG);
        return 0.0;
    }
}

const char* TxFormulaInterpreter::SetTextBuffer(const String& text, uint16_t* len) {
    uint16_t n = text.Len() > TXINTERP_MAXTEXT ? TXINTERP_MAXTEXT : text.Len();
    if (n != 0) std::memcpy(textBuffer_, text.GetStr(), n);
    textBuffer_[n] = 0;
    if (len) *len = n;
    return textBuffer_;
}

const char* TxFormulaInterpreter::PopText(uint16_t* len) {
    if (len) *len = 0;
    textBuffer_[0] = 0;
    if (stackPos_ < 2) {
        SetError(TXERR_BADARG);
        return textBuffer_;
    }
    switch (stack_[stackPos_ - 1]) {
    case TXSTACK_STRING:
        return PopStringEntry(len);
    case TXSTACK_SINGLEREF: {
        uint16_t c, r, t;
        PopSingleRef(c, r, t);
        if (errorWord_ == 0) return GetCellText(c, r, t, len);
        return textBuffer_;
    }
    case TXSTACK_NUMBER: {
        double v = PopDouble();
        String s;
        FormatNumber(v, s);
        return SetTextBuffer(s, len);
    }
    default:
        SetError(TXERR_BADARG);
        return textBuffer_;
    }
}

String TxFormulaInterpreter::PopTextString() {
    uint16_t len = 0;
    const char* s = PopText(&len);
    return String(s, len);
}

void TxFormulaInterpreter::FormatNumber(double value, String& out) const {
    NumberFormatter* f = GetFormatter();
    if (!f) {
        out = String();
        return;
    }
    TxErrnoGuard guard;
    f->GetOutputString(value, f->GetStandardFormatKey(TXFMT_NUMBER), out);
    if (out.Len() > TXINTERP_MAXTEXT) out = out.Copy(0, TXINTERP_MAXTEXT);
}

// --- Cells ---

TxCell* TxFormulaInterpreter::GetCell(uint16_t col, uint16_t row, uint16_t tab) const { return CellAt(col, row, tab); }

double TxFormulaInterpreter::GetCellValue(uint16_t col, uint16_t row, uint16_t tab) {
    TxCell* cell = GetCell(col, row, tab);
    if (!cell) return 0.0;
    switch (cell->GetCellType()) {
    case CELLTYPE_VALUE:
        return static_cast<TxValueCell*>(cell)->GetValue();
    case CELLTYPE_FORMULA: {
        TxFormulaCell* f = static_cast<TxFormulaCell*>(cell);
        double v = f->GetValue();
        SetError(f->GetErrorForReader());
        return v;
    }
    default:
        return 0.0;
    }
}

const char* TxFormulaInterpreter::GetCellText(uint16_t col, uint16_t row, uint16_t tab, uint16_t* len) {
    if (len) *len = 0;
    textBuffer_[0] = 0;
    TxCell* cell = GetCell(col, row, tab);
    if (!cell) return textBuffer_;
    switch (cell->GetCellType()) {
    case CELLTYPE_VALUE: {
        String s;
        FormatNumber(static_cast<TxValueCell*>(cell)->GetValue(), s);
        return SetTextBuffer(s, len);
    }
    case CELLTYPE_STRING:
    case CELLTYPE_EDIT: {
        String s;
        if (cell->GetCellType() == CELLTYPE_STRING)
            s = static_cast<TxStringCell*>(cell)->GetString();
        else
            static_cast<TxEditCell*>(cell)->GetString(s);
        if (s.Len() > TXINTERP_MAXTEXT - 1) {
            SetError(TXERR_TEXTTOOLONG);
            return textBuffer_;
        }
        return SetTextBuffer(s, len);
    }
    case CELLTYPE_FORMULA: {
        TxFormulaCell* f = static_cast<TxFormulaCell*>(cell);
        String s;
        if (TxFormulaHoldsNumber(*f))
            FormatNumber(f->GetValue(), s);
        else
            f->GetString(s);
        const char* out = SetTextBuffer(s, len);
        SetError(f->GetErrorForReader());
        return out;
    }
    default:
        return textBuffer_;
    }
}

void TxFormulaInterpreter::GetCellString(uint16_t col, uint16_t row, uint16_t tab, String& out) {
    out = String();
    TxCell* cell = GetCell(col, row, tab);
    if (!cell) return;
    switch (cell->GetCellType()) {
    case CELLTYPE_VALUE: {
        NumberFormatter* f = GetFormatter();
        if (f) {
            TxErrnoGuard guard;
            f->GetOutputString(static_cast<TxValueCell*>(cell)->GetValue(), f->GetStandardFormatKey(TXFMT_NUMBER), out);
        }
        return;
    }
    case CELLTYPE_STRING:
        out = static_cast<TxStringCell*>(cell)->GetString();
        return;
    case CELLTYPE_EDIT:
        static_cast<TxEditCell*>(cell)->GetString(out);
        return;
    case CELLTYPE_FORMULA: {
        TxFormulaCell* f = static_cast<TxFormulaCell*>(cell);
        if (TxFormulaHoldsNumber(*f)) {
            NumberFormatter* nf = GetFormatter();
            if (nf) {
                TxErrnoGuard guard;
                nf->GetOutputString(f->GetValue(), nf->GetStandardFormatKey(TXFMT_NUMBER), out);
            }
        } else {
            f->GetString(out);
        }
        SetError(f->GetErrorForReader());
        return;
    }
    default:
        return;
    }
}

uint16_t TxFormulaInterpreter::GetCellType(uint16_t col, uint16_t row, uint16_t tab) const {
    TxCell* cell = GetCell(col, row, tab);
    return cell ? cell->GetCellType() : uint16_t(CELLTYPE_NONE);
}

uint16_t TxFormulaInterpreter::GetCellError(uint16_t col, uint16_t row, uint16_t tab) const {
    TxCell* cell = GetCell(col, row, tab);
    // The code its readers get: a range result (526) keeps its value valid.
    if (cell && cell->GetCellType() == CELLTYPE_FORMULA) return static_cast<TxFormulaCell*>(cell)->GetErrorForReader();
    return 0;
}

bool TxFormulaInterpreter::HasCellNumber(uint16_t col, uint16_t row, uint16_t tab) const {
    TxCell* cell = GetCell(col, row, tab);
    if (!cell) return false;
    if (cell->GetCellType() == CELLTYPE_VALUE) return true;
    return cell->GetCellType() == CELLTYPE_FORMULA && TxFormulaHoldsNumber(*static_cast<TxFormulaCell*>(cell));
}

bool TxFormulaInterpreter::IsCellEmpty(uint16_t col, uint16_t row, uint16_t tab) const {
    TxCell* cell = GetCell(col, row, tab);
    return !cell || cell->GetCellType() == CELLTYPE_NOTE;
}

bool TxFormulaInterpreter::HasCellString(uint16_t col, uint16_t row, uint16_t tab) const {
    TxCell* cell = GetCell(col, row, tab);
    if (!cell) return false;
    switch (cell->GetCellType()) {
    case CELLTYPE_STRING:
    case CELLTYPE_EDIT:
        return true;
    case CELLTYPE_FORMULA:
        return !TxFormulaHoldsNumber(*static_cast<TxFormulaCell*>(cell));
    default:
        return false;
    }
}

// --- Constants ---

void TxFormulaInterpreter::PushConstant() {
    uint32_t avail = codeLen_ > codePos_ ? uint32_t(codeLen_ - codePos_) : 0;
    if (avail < 1) {
        SetError(TXERR_BADOPERAND);
        return;
    }
    const uint8_t* p = code_ + codePos_;
    switch (p[0]) {
    case TXKIND_BYTE:
        if (avail < 2) break;
        PushByte(p[1]);
        codePos_ = uint16_t(codePos_ + 2);
        return;
    case TXKIND_NUMBER:
        if (avail < 9) break;
        PushDouble(TxReadDouble(p + 1));
        codePos_ = uint16_t(codePos_ + 9);
        return;
    case TXKIND_STRING: {
        if (avail < 3) break;
        uint16_t n = TxReadWord(p + 1);
        if (n == 0 || avail < 3u + n || p[2 + n] != 0) break;
        PushString(reinterpret_cast<const char*>(p + 3), uint16_t(n - 1));
        codePos_ = uint16_t(codePos_ + 3 + n);
        return;
    }
    case TXKIND_SINGLEREF:
        if (avail < 7) break;
        PushSingleRef(TxReadWord(p + 1), TxReadWord(p + 3), TxReadWord(p + 5));
        codePos_ = uint16_t(codePos_ + 7);
        return;
    case TXKIND_DOUBLEREF:
        if (avail < 13) break;
        PushDoubleRef(TxReadWord(p + 1), TxReadWord(p + 3), TxReadWord(p + 5), TxReadWord(p + 7), TxReadWord(p + 9),
                      TxReadWord(p + 11));
        codePos_ = uint16_t(codePos_ + 13);
        return;
    default:
        // Kind 5 (a matrix pointer in the code) is written by no compiler;
        // a pointer read from code bytes is never followed.
        SetError(TXERR_BADSTACKENTRY);
        return;
    }
    SetError(TXERR_BADOPERAND);
}

// --- Branches ---

void TxFormulaInterpreter::PushBranch(uint16_t pos) {
    if (branchCount_ >= TXINTERP_BRANCHSLOTS) {
        SetError(TXERR_BADJUMP);
        return;
    }
    branches_[branchCount_++] = pos;
}

uint16_t TxFormulaInterpreter::PopBranch() {
    if (branchCount_ == 0) {
        SetError(TXERR_BADJUMP);
        return codeLen_;
    }
    return branches_[--branchCount_];
}

// --- Temporary matrices ---

TxMatrix* TxFormulaInterpreter::NewTempMatrix(uint16_t rows, uint16_t cols, uint16_t& slot) {
    slot = TXINTERP_NOSLOT;
    if (tempCount_ >= TXINTERP_TEMPMATRICES) {
        SetError(TXERR_CODETOOLONG);
        return nullptr;
    }
    if (!tempMatrices_) {
        tempMatrices_.reset(new (std::nothrow) std::unique_ptr<TxMatrix>[TXINTERP_TEMPMATRICES]);
        if (!tempMatrices_) return nullptr;
    }
    std::unique_ptr<TxMatrix> m = TxMatrix::Make(rows, cols);
    if (!m) return nullptr;
    slot = tempCount_++;
    tempMatrices_[slot] = std::move(m);
    tempLast_ = slot;
    return tempMatrices_[slot].get();
}

void TxFormulaInterpreter::ReleaseTempMatrix(uint16_t slot) {
    if (slot >= TXINTERP_TEMPMATRICES || !tempMatrices_) return;
    (void)tempMatrices_[slot].release();
    if (slot + 1 == tempCount_) --tempCount_;
    if (slot == tempLast_) tempLast_ = TXINTERP_NOSLOT;
}

void TxFormulaInterpreter::DeleteTempMatrix(uint16_t slot) {
    if (slot >= TXINTERP_TEMPMATRICES || !tempMatrices_) return;
    std::unique_ptr<TxMatrix> m = std::move(tempMatrices_[slot]);
    ReleaseTempMatrix(slot);
}

void TxFormulaInterpreter::PutCellIntoMatrix(TxMatrix& m, uint32_t index, uint16_t col, uint16_t row, uint16_t tab) {
    if (HasCellNumber(col, row, tab)) {
        m.SetValueAt(GetCellValue(col, row, tab), index);
    } else {
        String s;
        GetCellString(col, row, tab, s);
        m.SetStringAt(s, index);
    }
}

TxMatrix* TxFormulaInterpreter::MatrixArgument(uint16_t& slot) {
    slot = TXINTERP_NOSLOT;
    switch (GetTopType()) {
    case TXSTACK_SINGLEREF: {
        uint16_t c, r, t;
        PopSingleRef(c, r, t);
        TxMatrix* m = NewTempMatrix(1, 1, slot);
        if (m) PutCellIntoMatrix(*m, 0, c, r, t);
        return m;
    }
    case TXSTACK_DOUBLEREF: {
        uint16_t c1, r1, t1, c2, r2, t2;
        PopDoubleRef(c1, r1, t1, c2, r2, t2);
        if (t1 != t2) {
            PushError(TXERR_BADARG);
            return nullptr;
        }
        if (c1 > c2) std::swap(c1, c2);
        if (r1 > r2) std::swap(r1, r2);
        uint32_t rows = uint32_t(r2) - r1 + 1;
        uint32_t cols = uint32_t(c2) - c1 + 1;
        if ((rows > TXINTERP_MATRIXARGLIMIT && cols > TXINTERP_MATRIXARGLIMIT) || !TxMatrix::IsValidSize(rows, cols)) {
            SetError(TXERR_BADARG);
            return nullptr;
        }
        TxMatrix* m = NewTempMatrix(uint16_t(rows), uint16_t(cols), slot);
        if (!m) return nullptr;
        uint32_t i = 0;
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < cols; ++c) PutCellIntoMatrix(*m, i++, uint16_t(c1 + c), uint16_t(r1 + r), t1);
        return m;
    }
    case TXSTACK_MATRIX:
        return PopMatrix();
    default:
        PushError(TXERR_BADARG);
        return nullptr;
    }
}

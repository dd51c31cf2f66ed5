// The interpreter of one formula's RPN code.
//
// A formula cell runs its code through RunFormula, which keeps one
// interpreter per nesting depth for every run at that depth; other callers
// (BASIC, add-ins, the goal seek, tests) make a TxFormulaInterpreter on
// their stack, call Interpret and destroy it. The recalculation's pass over
// a column (TxFormulaCell::Pass) runs its formulas through RunFormulaInPass,
// which leaves saving and restoring the error word, errno and the
// floating-point flags to the pass, once for all of them. The interpreter keeps a value
// stack of typed entries; the handler of each opcode pops its operands and
// pushes its result. The loop runs the commonest cases itself (pushes,
// + - * /, the comparisons, WENN and SUMME of one range over numbers) as
// their handlers would, and leaves every other case to the handler. The
// push, pop and fetch operations below are the only interface of the
// function handlers; the handlers live in one file per function family and
// are entered into the opcode table by that family's registration function
// (TxOpHandlerTable, TxFuncFamilies.h).
//
// Value stack: 8192 bytes. Every entry ends with its kind byte, so the kind
// of the top entry is the byte just below the stack position:
//   0 byte (argument count): byte, kind                              2 bytes
//   1 number: 8-byte double, kind                                    9
//   2 text: text and NUL (n bytes), word n (= length + 1), kind  n + 3
//   3 single reference: words column, row, table; kind               7
//   4 double reference: six words (both corners); kind              13
//   5 matrix: the matrix pointer (8 bytes), kind                     9
// A push must end at byte 8191 at the latest; a push that does not fit sets
// error 514 and pushes nothing.
//
// The error word is program-wide: the first error set wins, the loop stops
// after the operation that set it, and every interpreter saves the word when
// it is made and restores it when it dies, so an error of a nested run
// (a cell computed while another formula reads it) never becomes the outer
// run's error; the outer run sees the inner cell's error through the cell
// fetches only. At most 50 interpreters exist at a time: the 50th nested run
// is refused with error 514.
//
// Floating-point faults are found by checked arithmetic instead of a trap:
// the run starts with clean floating-point exception flags and errno, and
// after every operation that may raise them (every opcode whose row of
// TX_OPCODE_TABLE lacks TXOPF_NOFPFAULT) the loop tests them; the four
// arithmetic operators that the loop runs on numbers itself are not
// tested, as a fault of theirs always leaves a result that is not finite.
// An error the math library reports (errno EDOM or ERANGE) ends the run
// with its kind 1..6 as the formula error; a division by zero, an overflow
// or an invalid operation of plain arithmetic ends it with 503, and so does
// any number that is not finite when it is pushed. Handlers need not test
// their arithmetic, but a conversion of a double to an integer type must be
// range-checked first: an out-of-range conversion raises the
// invalid-operation flag (error 503).
#pragma once

#include <cstdint>
#include <memory>

#include "formula/TxFormulaCode.h"
#include "formula/TxOpCode.h"
#include "rtools/String.h"

class NumberFormatter;
class TxCell;
class TxCellDocument;
class TxFormulaInterpreter;
class TxMatrix;
class TxTable;
struct TxFormulaPassState;
struct TxFormulaRunResult;

// Kinds of value stack entries; TXSTACK_NONE is GetTopType's answer for an
// empty stack.
enum TxStackKind : uint8_t {
    TXSTACK_BYTE = 0,
    TXSTACK_NUMBER = 1,
    TXSTACK_STRING = 2,
    TXSTACK_SINGLEREF = 3,
    TXSTACK_DOUBLEREF = 4,
    TXSTACK_MATRIX = 5,
    TXSTACK_NONE = 6,
};

// Result kinds of Interpret.
enum TxResultKind : uint16_t {
    TXRESULT_NUMBER = 1,
    TXRESULT_STRING = 2,
};

// Number-format types of results (the number formatter's type codes).
enum TxResultFormatType : uint16_t {
    TXFMT_DATE = 2,
    TXFMT_TIME = 4,
    TXFMT_DATETIME = 6,
    TXFMT_CURRENCY = 8,
    TXFMT_NUMBER = 16,
    TXFMT_PERCENT = 128,  // the rate of return
    TXFMT_LOGICAL = 1024,
    // Not a type of the formatter: the result of a function whose value is a
    // plain number (a date part, a count, a length). It fits the cell's
    // format unless that shows a date, a time, a percentage or a logical
    // value, which such a number is not; the cell then gets the standard
    // format. An operator after it makes an ordinary number again.
    TXFMT_PLAINNUMBER = 0x8000,
};

constexpr uint16_t TXINTERP_STACKSIZE = 8192;
constexpr uint16_t TXINTERP_MAXINTERPRETERS = 50;
// Open IF and CHOOSE constructs at a time.
constexpr uint16_t TXINTERP_BRANCHSLOTS = 32;
constexpr uint16_t TXINTERP_TEMPMATRICES = 150;
// The slot id of a matrix that belongs to no slot of the temporary table.
constexpr uint16_t TXINTERP_NOSLOT = 150;
// The text fetches and built texts hold at most this many characters.
constexpr uint16_t TXINTERP_MAXTEXT = 255;
// Rows and columns of a range used as a matrix operand: a range may exceed
// one of them, not both.
constexpr uint16_t TXINTERP_MATRIXARGLIMIT = 64;

// The handler of one opcode: works on the interpreter only.
using TxOpHandler = void (*)(TxFormulaInterpreter&);

// The dispatch table: one handler per opcode (0..343). Opcodes without a
// handler set error 517 when they run.
class TxOpHandlerTable {
public:
    TxOpHandlerTable();
    // Enters the handler; opcodes of 344 and more are ignored.
    void Register(uint16_t op, TxOpHandler handler);
    TxOpHandler Get(uint16_t op) const { return op < TX_OPCODE_COUNT ? handlers_[op] : nullptr; }

private:
    TxOpHandler handlers_[TX_OPCODE_COUNT];
};

// The table of the program, filled once on first use by every family's
// registration function.
const TxOpHandlerTable& TxGetOpHandlerTable();
// Puts a handler in place of the table's and answers the one it replaced
// (tests put their own handlers in and the old ones back).
TxOpHandler TxReplaceOpHandler(uint16_t op, TxOpHandler handler);

class TxFormulaInterpreter {
public:
    // Stores document and code (neither is owned; both must outlive the
    // interpreter), saves the program-wide error word and floating-point
    // state, and counts one more interpreter.
    TxFormulaInterpreter(TxCellDocument* doc, const uint8_t* rpn, uint16_t rpnLen);
    TxFormulaInterpreter(const TxFormulaInterpreter&) = delete;
    TxFormulaInterpreter& operator=(const TxFormulaInterpreter&) = delete;
    // Deletes the temporary matrices still registered, restores the error
    // word and floating-point state, counts one interpreter less.
    ~TxFormulaInterpreter();

    // Runs the code once for the formula at (col, row, tab) and answers the
    // result kind: 1 number (numberOut), 2 text (textOut). errorOut receives
    // the error word; matrixOut a result matrix, which then belongs to the
    // caller (null without one). formatKey is the cell's number-format key;
    // it becomes the standard format of the result's type unless the cell's
    // format suits that type.
    uint16_t Interpret(uint16_t col, uint16_t row, uint16_t tab, String& textOut, double& numberOut,
                       uint32_t& formatKey, uint16_t& errorOut, std::unique_ptr<TxMatrix>& matrixOut);

    // Construction, Interpret and destruction in one, as a formula cell
    // runs: the interpreter object of each nesting depth is kept for the
    // next run at that depth (a run nested in another gets the next one), so
    // a recalculation builds no interpreter per formula. Counts as one
    // interpreter while it runs; the 50th is refused with 514 as Interpret
    // refuses it. result.formatKey holds the cell's key on entry.
    static void RunFormula(TxCellDocument* doc, const uint8_t* rpn, uint16_t rpnLen, uint16_t col, uint16_t row,
                           uint16_t tab, TxFormulaRunResult& result);
    // A recalculation pass: BeginPass saves the error word, errno and the
    // floating-point flags once, RunFormulaInPass runs one formula as
    // RunFormula does but leaves them to the pass (each run still starts
    // with no error, errno 0 and clean flags), EndPass puts them back.
    static void BeginPass(TxFormulaPassState& state);
    static void RunFormulaInPass(TxCellDocument* doc, const uint8_t* rpn, uint16_t rpnLen, uint16_t col, uint16_t row,
                                 uint16_t tab, TxFormulaRunResult& result);
    static void EndPass(const TxFormulaPassState& state);

    // --- The program-wide error word
    // Stores the code unless an error is stored already (0 stores nothing).
    static void SetError(uint16_t code) {
        if (errorWord_ == 0) errorWord_ = code;
    }
    static uint16_t GetError() { return errorWord_; }
    static bool HasError() { return errorWord_ != 0; }
    // Interpreter objects that exist now.
    static uint32_t GetInterpreterCount() { return interpreterCount_; }

    // --- Pushes (error 514 when the stack is full)
    void PushByte(uint8_t value);
    // A number that is not finite ends the run instead: with the math
    // library's error kind when errno tells one, else with 503.
    void PushDouble(double value);
    // The caller keeps texts within 255 characters; a longer one sets 513.
    void PushString(const char* text, uint16_t len);
    void PushString(const char* text);
    void PushString(const String& text) { PushString(text.GetStr(), text.Len()); }
    void PushSingleRef(uint16_t col, uint16_t row, uint16_t tab);
    void PushDoubleRef(uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2, uint16_t tab2);
    // The matrix stays where it belongs (normally the temporary table).
    void PushMatrix(TxMatrix* matrix);
    // SetError (code), then the number 0.0. Used with 504, 502, 519, 0x7fff.
    void PushError(uint16_t code);

    // --- Pops. A wrong kind has already consumed the kind byte and sets the
    // error; the error ends the run.
    // Kind 0: its byte; else 516 and 0.
    uint8_t PopCount();
    // Kind 1; else 518 and 0.0.
    double PopDouble();
    // Kind 2: the text inside the stack, valid until the next push; else 518
    // and null. len receives the text's length.
    const char* PopStringEntry(uint16_t* len = nullptr);
    // Kind 3; else 518 (outputs 0).
    void PopSingleRef(uint16_t& col, uint16_t& row, uint16_t& tab);
    // Kind 4; else 518 (outputs 0).
    void PopDoubleRef(uint16_t& col1, uint16_t& row1, uint16_t& tab1, uint16_t& col2, uint16_t& row2, uint16_t& tab2);
    // Kind 5; else 516 and null.
    TxMatrix* PopMatrix();
    // The kind of the top entry; an empty stack sets 518 and answers 6.
    uint8_t GetTopType();
    // Bytes in use on the stack.
    uint16_t GetStackPos() const { return stackPos_; }

    // --- Parameter fetches
    // A number: its value; a text read by the number formatter (502 when it
    // is none); a single reference to a cell holding a number: its value and
    // error; an empty cell (IsCellEmpty): 0; a text cell: 504. Any other kind, or
    // an empty stack: 504 and 0.0, nothing popped.
    double PopNumber();
    // A text: the text in the stack; a single reference: the cell's text; a
    // number: formatted with the standard format. Any other kind, or an empty
    // stack: 504 and an empty text, nothing popped. The text lies in the
    // stack or in this interpreter's text buffer: valid until the next push
    // or text fetch, so a handler copies it before it fetches another text.
    const char* PopText(uint16_t* len = nullptr);
    // PopText into a String.
    String PopTextString();

    // --- Cells of the document. Each fetch also sets the cell's error code.
    // The number (0 for no cell or a text).
    double GetCellValue(uint16_t col, uint16_t row, uint16_t tab);
    // The cell's text in this interpreter's text buffer: a number cell or a
    // number result formatted with the standard format; a text or rich-text
    // cell's text, but one longer than 254 characters gives an empty text
    // and error 513; a formula's text result; empty for other cells.
    const char* GetCellText(uint16_t col, uint16_t row, uint16_t tab, uint16_t* len = nullptr);
    // The same without the length limit; empty for no cell or a note.
    void GetCellString(uint16_t col, uint16_t row, uint16_t tab, String& out);
    // 0 no cell, 1 number, 2 text, 3 formula, 4 note only, 5 rich text.
    uint16_t GetCellType(uint16_t col, uint16_t row, uint16_t tab) const;
    // The error code the cell passes to its readers (none for 526).
    uint16_t GetCellError(uint16_t col, uint16_t row, uint16_t tab) const;
    // A number cell, or a formula cell whose result is a number.
    bool HasCellNumber(uint16_t col, uint16_t row, uint16_t tab) const;
    // A text or rich-text cell, or a formula cell whose result is a text.
    bool HasCellString(uint16_t col, uint16_t row, uint16_t tab) const;
    // No cell or a note-only cell: it reads as 0 where a number is read, as
    // the empty text where a text is read, and compares equal to both.
    bool IsCellEmpty(uint16_t col, uint16_t row, uint16_t tab) const;
    TxCell* GetCell(uint16_t col, uint16_t row, uint16_t tab) const;
    // A number formatted with the standard number format (kind 16) of the
    // program's language, cut to 255 characters.
    void FormatNumber(double value, String& out) const;

    // --- Temporary matrices of the run (at most 150)
    // A new matrix of rows x cols numbers in the next slot; slot receives
    // its index. All slots in use: error 512. No matrix (more than 8191
    // elements, no memory): null. Null answers give slot 150.
    TxMatrix* NewTempMatrix(uint16_t rows, uint16_t cols, uint16_t& slot);
    // The slot forgets its matrix (which is not deleted); nothing for 150 and
    // more. The count of slots in use shrinks when it was the last slot.
    void ReleaseTempMatrix(uint16_t slot);
    // Releases the slot and deletes its matrix.
    void DeleteTempMatrix(uint16_t slot);
    // Pops one argument as a matrix: a single reference as 1 x 1, a range of
    // one table as one row per range row (error 504 for a range over two
    // tables, more than 64 rows and more than 64 columns, or more than 8191
    // cells), a matrix unchanged (slot 150). Any other kind: error 504 and
    // null. Cells holding numbers give numbers, others their text (empty
    // cells empty texts).
    TxMatrix* MatrixArgument(uint16_t& slot);

    // --- What handlers read and set besides the stack
    TxCellDocument* GetDocument() const { return doc_; }
    NumberFormatter* GetFormatter() const;
    // The position of the formula's own cell.
    uint16_t GetCol() const { return col_; }
    uint16_t GetRow() const { return row_; }
    uint16_t GetTab() const { return tab_; }
    // The opcode whose handler runs.
    uint16_t GetOpCode() const { return opCode_; }
    // Runs another opcode's handler for the current operation (the subtotal
    // function runs the aggregate it names); 517 when it has none.
    void RunHandler(uint16_t op);

    // The RPN code and the offset of the next byte the loop reads. A handler
    // that reads an operand (the jump block of IF and CHOOSE) moves the
    // position past it.
    const uint8_t* GetCode() const { return code_; }
    uint16_t GetCodeLength() const { return codeLen_; }
    uint16_t GetCodePos() const { return codePos_; }
    void SetCodePos(uint16_t pos) { codePos_ = pos; }
    // The branch return stack of IF and CHOOSE: 32 slots. A push beyond them
    // sets 505; a pop of an empty stack sets 505 and answers the code end.
    void PushBranch(uint16_t pos);
    uint16_t PopBranch();
    uint16_t GetBranchCount() const { return branchCount_; }

    // Marks the current operation's result with a format type (1024, 2, 4,
    // 6, 8, 128).
    void SetFormatType(uint16_t type) {
        opFormatType_ = type;
        opFormatUnset_ = false;
    }
    // Marks the current operation's result as a plain number
    // (TXFMT_PLAINNUMBER): a type its operands brought is dropped.
    void SetPlainNumberResult() { SetFormatType(TXFMT_PLAINNUMBER); }
    // Drops a type taken over from an operand: the running type becomes 16.
    void ResetRunningFormatType() { runFormatType_ = TXFMT_NUMBER; }
    uint16_t GetRunningFormatType() const { return runFormatType_; }

    // Set while a subtotal runs: the iterators leave out filtered rows and
    // subtotal formulas.
    bool GetSubTotal() const { return subTotal_; }
    void SetSubTotal(bool on) { subTotal_ = on; }

    // Handler of opcode 0: pushes the constant or reference behind it.
    void PushConstant();

    // A table the loop looked up, with the document and the count of
    // moments after which a table may be gone.
    struct KeptTable {
        uint16_t tab = 0xFFFF;
        const TxTable* table = nullptr;
        TxCellDocument* doc = nullptr;
        uint32_t epoch = 0;
    };

private:
    struct PooledTag {};
    // An object of the depth pool of RunFormula: counted only while it runs.
    explicit TxFormulaInterpreter(PooledTag);
    // What the destructor puts back.
    void Finish();
    // RunFormula (kPass false) and RunFormulaInPass (true).
    template <bool kPass>
    static void RunPooled(TxCellDocument* doc, const uint8_t* rpn, uint16_t rpnLen, uint16_t col, uint16_t row,
                          uint16_t tab, TxFormulaRunResult& result);
    // The cell at the address through the table of the last table looked
    // up (the document's own look-up where it hands out no tables).
    TxCell* CellAt(uint16_t col, uint16_t row, uint16_t tab) const;
    // Forgets the table of CellAt (before a handler that may change tables).
    void ForgetTable() const { cacheTab_ = kNoCachedTab; }
    // Space for size more bytes; sets 514 when there is none.
    bool Reserve(uint16_t size) {
        if (uint32_t(stackPos_) + size <= TXINTERP_STACKSIZE - 1) return true;
        SetError(TXERR_STACKFULL);
        return false;
    }
    // The loop; returns with the error word set or after the end opcode.
    void Run();
    // After an operation, and for a number that is not finite: ends the run
    // on what errno and the floating-point flags report (notFinite: 503 at
    // least).
    void CheckFloatingPoint(bool notFinite = false);
    // PopNumber for everything but a number or a current number formula.
    double PopNumberSlow();
    // The top entry as the result (step 6 of Interpret).
    uint16_t TakeResult(String& textOut, double& numberOut, std::unique_ptr<TxMatrix>& matrixOut);
    // The result matrix leaves the temporary table for the caller.
    std::unique_ptr<TxMatrix> TakeResultMatrix(TxMatrix* matrix);
    // Step of the number format: the key follows the running type unless
    // its own type suits it.
    void MergeFormatType(uint32_t& formatKey);
    // The text buffer filled from a String, cut to 255 characters.
    const char* SetTextBuffer(const String& text, uint16_t* len);
    // Reads a value from the cell for MatrixArgument.
    void PutCellIntoMatrix(TxMatrix& m, uint32_t index, uint16_t col, uint16_t row, uint16_t tab);

    static uint16_t errorWord_;
    static uint32_t interpreterCount_;

    TxCellDocument* doc_;
    const uint8_t* code_;
    uint16_t codeLen_;
    uint16_t savedError_;
    uint8_t* stack_ = nullptr;  // TXINTERP_STACKSIZE bytes while Interpret runs
    // A pooled object's own stack (null for others, which take one of the
    // stack pool while they run).
    std::unique_ptr<uint8_t[]> ownStack_;
    static constexpr uint16_t kNoCachedTab = 0xFFFF;
    mutable uint16_t cacheTab_ = kNoCachedTab;
    mutable const TxTable* cacheTable_ = nullptr;
    // The run belongs to a pass (RunFormulaInPass), and the table its loop
    // looked up last, for the pass's next run at this depth.
    bool inPass_ = false;
    KeptTable kept_;
    uint16_t stackPos_ = 0;
    uint16_t codePos_ = 0;
    uint16_t opCode_ = 0;
    uint16_t branchCount_ = 0;
    uint16_t branches_[TXINTERP_BRANCHSLOTS];  // read only below branchCount_
    // The temporary matrices: the table is made on first use.
    std::unique_ptr<std::unique_ptr<TxMatrix>[]> tempMatrices_;
    uint16_t tempCount_ = 0;
    uint16_t tempLast_ = TXINTERP_NOSLOT;
    // Floating-point exception flags and errno as they were before this
    // interpreter was made.
    int savedFpFlags_ = 0;
    // No watched flag is set: the run need not clear them.
    bool flagsClean_ = false;
    int savedErrno_ = 0;
    // The run ended with a floating-point fault: it leaves no result.
    bool fault_ = false;
    bool subTotal_ = false;
    uint16_t runFormatType_ = TXFMT_NUMBER;
    uint16_t opFormatType_ = TXFMT_NUMBER;
    bool opFormatUnset_ = true;
    uint16_t col_ = 0;
    uint16_t row_ = 0;
    uint16_t tab_ = 0;
    // The text fetches' buffer: 255 characters and the NUL. One per
    // interpreter, so that a nested run started by a fetch cannot overwrite
    // a text the outer handler still holds.
    char textBuffer_[TXINTERP_MAXTEXT + 1];
};

/*
 * Joins the rest of the program to the formula compiler and interpreter through one engine object,
 * which TxInstallFormulaEngine registers. Text becomes token code, token code becomes RPN code,
 * and the RPN code is what the interpreter runs. The services on stored token code walk its
 * references or range names with a compiler made over the caller's bytes and overwrite single
 * words in place, so a code never changes its length. Where such a service answers true, the RPN
 * code made earlier no longer fits and has to be compiled again.
 */
#include "formula/TxFormulaEngine.h"

#include "core/TxAddInList.h"
#include "core/TxAddress.h"
#include "core/TxCellDocument.h"
#include "core/TxFormulaEngine.h"
#include "core/TxGlobal.h"
#include "formula/TxAddIn.h"
#include "formula/TxFormulaCompiler.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxMatrix.h"

namespace {

// Tables a reference may name; others (a deleted table, a reference moved
// off the table) are left as they are.
constexpr uint16_t kTabCount = TX_MAXTAB + 1;
// The table of references to a deleted table.
constexpr uint16_t kDeletedTab = 256;

// Has no fields: what a call needs comes in as arguments, and the code blocks stay the caller's.
// Whether a method passes code as const or not picks the compiler's constructor, and with it
// whether the setters write or do nothing.
class Engine final : public TxFormulaEngine {
public:
    uint16_t CompileText(const TxFormulaContext* context, uint16_t col, uint16_t row, uint16_t tab, const String& text,
                         std::vector<uint8_t>& code) override {
        TxFormulaCompiler compiler(context, col, row, tab);
        TxFormulaCode out;
        uint16_t error = compiler.CompileText(text, out);
        // The compiler leaves what it made up to an error in out; the caller's code is replaced
        // only on success, so a failed input keeps the old formula code.
        if (error == TXERR_NONE) code.assign(out.GetData(), out.GetData() + out.GetLength());
        return error;
    }

    uint16_t CompileRPN(const TxFormulaContext* context, uint16_t col, uint16_t row, uint16_t tab, const uint8_t* code,
                        uint16_t len, std::vector<uint8_t>& rpn, uint8_t& subTotal, int16_t& refState) override {
        // Straight from the cell's code into a buffer on the stack, by one
        // compiler made once (a load compiles every formula in turn; the
        // compilation calls nothing that compiles).
        if (len != 0 && (code == nullptr || len > TXCODE_MAXLEN)) return TXERR_CODETOOLONG;
        // The cast is needed: a bare nullptr followed by zeros would also fit the constructor over
        // read-only code, whose third parameter is a pointer. Each thread has its own compiler,
        // because the parser works in buffers inside the object.
        static thread_local TxFormulaCompiler compiler(static_cast<const TxFormulaContext*>(nullptr), 0, 0, 0);
        // Must come before every compilation, since the kept compiler still has the cell, the
        // context and perhaps the error of the previous formula, and a stored error stops all
        // later steps.
        compiler.ResetForRPN(context, col, row, tab);
        uint8_t out[TXCODE_MAXLEN];
        uint16_t length = 0;
        uint16_t error = TXERR_NONE;
        subTotal = 0;
        refState = 0;
        compiler.CompileRPN(code, len, out, length, subTotal, refState, error);
        // After an error length is meaningless, so rpn is left as it was.
        if (error == TXERR_NONE) rpn.assign(out, out + length);
        return error;
    }

    void GetFormulaText(const TxFormulaContext* context, uint16_t col, uint16_t row, uint16_t tab, const uint8_t* code,
                        uint16_t len, String& out) override {
        TxFormulaCompiler compiler(code, len, context, col, row, tab);
        compiler.GetFormulaText(len, code, out);
    }

    bool UpdateRefs(const TxFormulaContext* context, uint16_t col, uint16_t row, uint16_t tab, uint8_t* code,
                    uint16_t len, uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2,
                    uint16_t row2, uint16_t tab2, int16_t dCol, int16_t dRow, int16_t dTab) override {
        // Works on the caller's bytes directly. The answer is also true when only a range name was
        // met, because the cells behind the name may have moved.
        TxFormulaCompiler compiler(code, len, context, col, row, tab);
        bool changed = false;
        compiler.UpdateRefs(mode, col1, row1, tab1, col2, row2, tab2, dCol, dRow, dTab, changed);
        return changed;
    }

    void MoveRelRefs(const TxFormulaContext* context, uint16_t col, uint16_t row, uint16_t tab, uint8_t* code,
                     uint16_t len, int16_t dCol, int16_t dRow, int16_t dTab) override {
        TxFormulaCompiler compiler(code, len, context, col, row, tab);
        compiler.MoveRelRefs(dCol, dRow, dTab);
    }

    // Despite stopping at the first reference for start and end, the walk runs to the end of the
    // code to count them all. With no reference, count is 0 and start and end keep their old
    // values.
    bool GetFirstRef(const uint8_t* code, uint16_t len, TxAddress& start, TxAddress& end, uint16_t& count) override {
        TxFormulaCompiler compiler(code, len);
        count = 0;
        uint16_t pos = 0;
        // Each call goes on from the compiler's read position, which starts at 0, and sets pos to
        // the opcode word that the getters below take their offsets from.
        for (uint8_t kind; (kind = compiler.GetNextRef(pos)) != TXWALK_END;) {
            if (count++ != 0) continue;
            start = TxAddress(compiler.GetRefCol(pos), compiler.GetRefRow(pos), compiler.GetRefTab(pos));
            if (kind == TXWALK_DOUBLE)
                end = TxAddress(compiler.GetRefCol2(pos), compiler.GetRefRow2(pos), compiler.GetRefTab2(pos));
            else
                end = start;
        }
        return count != 0;
    }

    // A range name's references follow the tables as the formula's own do,
    // but in the name's list: a formula that uses a name is compiled anew
    // after every change of the tables, as if its own code had changed.
    static bool UsesAnyName(const uint8_t* code, uint16_t len) {
        // A compiler of its own, so that this search does not move the read position of the
        // caller's walk.
        TxFormulaCompiler compiler(code, len);
        uint16_t pos = 0;
        return compiler.GetNextName(pos) >= 0;
    }

    // Moves references at or behind the new table up by one. Inserting at 2 turns table 3 into 4,
    // the range 2:3 into 3:4, and 1:3 into 1:4, which then takes in the new table.
    bool InsertTab(uint8_t* code, uint16_t len, uint16_t tab) override {
        TxFormulaCompiler compiler(code, len);
        bool changed = UsesAnyName(code, len);
        uint16_t pos = 0;
        for (uint8_t kind; (kind = compiler.GetNextRef(pos)) != TXWALK_END;) {
            uint16_t t1 = compiler.GetRefTab(pos);
            if (kind == TXWALK_SINGLE) {
                if (t1 >= tab && t1 < kTabCount) {
                    compiler.SetRefTab(pos, uint16_t(t1 + 1));
                    changed = true;
                }
                continue;
            }
            uint16_t t2 = compiler.GetRefTab2(pos);
            if (t1 >= tab && t1 < kTabCount) {
                compiler.SetRefTab(pos, uint16_t(t1 + 1));
                // The second corner is not compared with tab: with the corners in order it lies at
                // or behind the first, which has just passed that test.
                if (t2 < kTabCount) compiler.SetRefTab2(pos, uint16_t(t2 + 1));
                changed = true;
            } else if (t2 >= tab && t2 < kTabCount) {
                compiler.SetRefTab2(pos, uint16_t(t2 + 1));
                changed = true;
            }
        }
        return changed;
    }

    bool MoveTab(uint8_t* code, uint16_t len, uint16_t from, uint16_t to) override {
        TxFormulaCompiler compiler(code, len);
        bool changed = UsesAnyName(code, len);
        uint16_t pos = 0;
        for (uint8_t kind; (kind = compiler.GetNextRef(pos)) != TXWALK_END;) {
            uint16_t t1 = compiler.GetRefTab(pos);
            // Each corner is mapped by itself and written only when its number differs, so a move
            // that touches no table of this formula leaves changed as the name search set it.
            if (t1 < kTabCount && TxMovedTab(t1, from, to) != t1) {
                compiler.SetRefTab(pos, TxMovedTab(t1, from, to));
                changed = true;
            }
            if (kind == TXWALK_SINGLE) continue;
            uint16_t t2 = compiler.GetRefTab2(pos);
            if (t2 < kTabCount && TxMovedTab(t2, from, to) != t2) {
                compiler.SetRefTab2(pos, TxMovedTab(t2, from, to));
                changed = true;
            }
        }
        return changed;
    }

    bool DeleteTab(uint8_t* code, uint16_t len, uint16_t tab, uint16_t tableCount) override {
        TxFormulaCompiler compiler(code, len);
        bool changed = UsesAnyName(code, len);
        uint16_t pos = 0;
        // Both helpers hold pos by reference and so write to the reference the walk has just
        // stopped at.
        auto set1 = [&](uint16_t t) {
            compiler.SetRefTab(pos, t);
            changed = true;
        };
        auto set2 = [&](uint16_t t) {
            compiler.SetRefTab2(pos, t);
            changed = true;
        };
        for (uint8_t kind; (kind = compiler.GetNextRef(pos)) != TXWALK_END;) {
            uint16_t t1 = compiler.GetRefTab(pos);
            if (kind == TXWALK_SINGLE) {
                // Deleting table 2 turns 5 into 4, leaves 1 alone and gives a reference to 2 the
                // deleted mark.
                if (t1 > tab && t1 < kTabCount)
                    set1(uint16_t(t1 - 1));
                else if (t1 == tab)
                    set1(kDeletedTab);
                continue;
            }
            uint16_t t2 = compiler.GetRefTab2(pos);
            if (t1 > tab && t1 < kTabCount) {
                set1(uint16_t(t1 - 1));
                if (t2 < kTabCount) set2(uint16_t(t2 - 1));
            } else if (t1 == tab) {
                // A range loses only the deleted table while others remain in it: deleting 2 turns
                // 2:4 into 2:3, the first number staying because table 3 has become 2. Only a
                // range lying wholly on the deleted table gets the mark in both corners.
                if (t2 == tab) {
                    set1(kDeletedTab);
                    set2(kDeletedTab);
                } else {
                    if (t2 < kTabCount) set2(uint16_t(t2 - 1));
                    // The first corner now names the table that followed, unless
                    // the deleted one was the last.
                    if (tableCount - t1 == 1) set1(kDeletedTab);
                }
            } else if (t2 >= tab && t2 < kTabCount) {
                // The first corner lies before the deleted table, so the range just shrinks at its
                // end: deleting 3 turns both 1:3 and, by renumbering, 1:4 into one table less, 1:2
                // and 1:3.
                set2(uint16_t(t2 - 1));
            }
        }
        return changed;
    }

    bool UsesName(const uint8_t* code, uint16_t len, uint16_t index) override {
        TxFormulaCompiler compiler(code, len);
        uint16_t pos = 0;
        // The index is held in 32 bits so that -1 for the end differs from every 16-bit index,
        // 65535 included. Names used inside other names are not followed.
        for (int32_t n; (n = compiler.GetNextName(pos)) >= 0;)
            if (uint16_t(n) == index) return true;
        return false;
    }

    // Replaces in a single pass. Two indexes cannot be swapped by two calls, since after 1 to 2
    // the second call, 2 to 1, would catch both; a spare index has to go between.
    void ReplaceName(uint8_t* code, uint16_t len, uint16_t oldIndex, uint16_t newIndex) override {
        TxFormulaCompiler compiler(code, len);
        uint16_t pos = 0;
        for (int32_t n; (n = compiler.GetNextName(pos)) >= 0;)
            if (uint16_t(n) == oldIndex) compiler.SetNameIndex(pos, newIndex);
    }

    void Interpret(TxCellDocument* doc, const uint8_t* rpn, uint16_t rpnLen, uint16_t col, uint16_t row, uint16_t tab,
                   TxFormulaRunResult& result) override {
        TxFormulaInterpreter::RunFormula(doc, rpn, rpnLen, col, row, tab, result);
    }

    // Answers a plain function pointer, so the formulas of a pass run without a virtual call each.
    // EndPass takes the state prepared here.
    TxFormulaPassRun BeginPass(TxFormulaPassState& state) override {
        TxFormulaInterpreter::BeginPass(state);
        return &TxFormulaInterpreter::RunFormulaInPass;
    }

    void EndPass(const TxFormulaPassState& state) override { TxFormulaInterpreter::EndPass(state); }

    std::shared_ptr<TxMatrix> MakeFilledMatrix(uint16_t rows, uint16_t cols, bool isValue, double number,
                                               const String& text) override {
        // Make may answer null, which is passed on as an empty pointer, so callers must test the
        // result.
        std::unique_ptr<TxMatrix> m = TxMatrix::Make(rows, cols);
        if (!m) return nullptr;
        uint32_t n = m->GetCount();
        // Goes by the flat element index, as every element gets the same content; number counts
        // only when isValue is true, text only otherwise.
        for (uint32_t i = 0; i < n; ++i) {
            if (isValue)
                m->SetValueAt(number, i);
            else
                m->SetStringAt(text, i);
        }
        return std::shared_ptr<TxMatrix>(std::move(m));
    }

    void GetMatrixSize(const TxMatrix* matrix, uint16_t& rows, uint16_t& cols) override {
        // A null matrix reads as 0 by 0.
        rows = matrix ? matrix->GetRows() : 0;
        cols = matrix ? matrix->GetCols() : 0;
    }

    // A named range's references are absolute: they follow cells that move.
    bool UpdateAbsRefs(const TxFormulaContext* context, uint16_t col, uint16_t row, uint16_t tab, uint8_t* code,
                       uint16_t len, uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2,
                       uint16_t row2, uint16_t tab2, int16_t dCol, int16_t dRow, int16_t dTab) override {
        TxFormulaCompiler compiler(code, len, context, col, row, tab);
        uint16_t error = 0;
        bool changed = false;
        compiler.UpdateAbsRefs(mode, col1, row1, tab1, col2, row2, tab2, dCol, dRow, dTab, error, changed);
        return changed;
    }
};

}  // namespace

void TxInstallFormulaEngine() {
    // Static, because the registered pointer must stay valid after this function returns; a second
    // call registers the same object.
    static Engine engine;
    TxSetFormulaEngine(&engine);
    // Names that are no function of the symbol table are looked up in the
    // program's add-in list.
    TxFormulaCompiler::SetAddInFinder([](const String& name) {
        TxLoadProgramAddIns();
        // Find needs a place for the index, but only the yes or no counts here: token code stores
        // an add-in call by its name.
        uint16_t index = 0;
        const TxAddInList* list = GetAddInList();
        return list && list->Find(name, index);
    });
}

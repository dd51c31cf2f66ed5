// The function autopilot ("Einfügen > Funktion..."), a dialog that stays
// open beside the table: the built-in functions by category with their
// signature and description, one field per argument with the argument's
// help, the value of each argument and the result of the call computed at
// the base cell, and the formula being built. While it is open, cells
// marked in the table go into the active argument field (SetReference).
// The button beside an argument chooses a function for it (the choice is
// nested: the dialog shows the inner call until Übernehmen puts it into the
// argument, or Zurück returns without it); nesting can go on.
//
// Control ids: fixed texts 1 and 2 (labels), list boxes 3 (categories,
// position 0 all functions) and 4 (the category's functions), fixed texts
// 105 (signature) and 106 (description); four argument rows k = 0..3 with
// the label fixed text 4+k, the function button 8+k, the argument edit
// 12+k and its value fixed text 16+k; push buttons 21 and 22 scroll the
// rows of a function with more than four arguments; fixed texts 30 (the
// active argument's name and mark) and 31 (its description); fixed text 20
// (the result of the whole formula, or the compiler's message); read-only
// edit 24 (the formula); push button 101 (Zurück from a nested choice).
// OK is possible only while the whole formula compiles.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/TxAddress.h"
#include "dialogs/TxModalDialog.h"

class TxDocument;
class TxFuncDesc;
class TxFunctionCategories;

constexpr uint16_t RID_TX_FUNCTION_AUTOPILOT = 25640;
constexpr uint16_t TX_AUTOPILOT_ROWS = 4;

class TxFunctionAutopilot : public TxModalDialog {
public:
    // rBase: the cell the formula is for (the cursor cell of this run),
    // where arguments and results are computed.
    TxFunctionAutopilot(Window* pParent, TxDocument& rDoc, const TxAddress& rBase);
    ~TxFunctionAutopilot() override;

    // A range picked in the table: its relative text into the active
    // argument, replacing what the field holds.
    void SetReference(const TxArea& rArea);
    // OK: the formula text with "=" (the handler enters it); Cancel or OK
    // close.
    void SetOkHdl(std::function<void(const String&)> fn) { fnOk_ = std::move(fn); }
    void SetCloseHdl(std::function<void()> fn) { fnClose_ = std::move(fn); }

    // The whole formula with "=" as it stands, and whether it compiles.
    String GetFormula() const;
    bool IsFormulaValid() const { return bValid_; }
    // How deep the choice is nested (0: the outermost call).
    uint16_t GetNestingDepth() const { return uint16_t(aFrames_.size() - 1); }
    const TxAddress& GetBase() const { return aBase_; }
    // The value text of a formula text (without "=") at the base cell:
    // empty for an empty text; the formatted result; or the error prefix
    // and the error's message.
    String Evaluate(const String& rText, bool* pValid = nullptr) const;

private:
    // One call being built: its function and argument texts, the active
    // argument and the first argument the rows show.
    struct Frame {
        const TxFuncDesc* pDesc = nullptr;
        std::vector<String> aArgs;
        uint16_t nActive = 0;
        uint16_t nScroll = 0;
    };
    Frame& Cur() { return aFrames_.back(); }
    const Frame& Cur() const { return aFrames_.back(); }

    void FillFunctionList();
    void FunctionSelected();
    void SetFunction(const TxFuncDesc* pDesc);
    // The arguments a frame's function has fields for (repeating ones grow
    // by one past the last filled).
    uint16_t FieldCount(const Frame& r) const;
    void ShowRows();
    void ShowArgument(uint16_t nRow);
    void ArgModified(uint16_t nRow);
    void Scroll(int nDelta);
    void Nest(uint16_t nRow);
    void Unnest(bool bTake);
    void UpdateValues();
    // The call text of a frame (without "=").
    String CallText(const Frame& r) const;
    String ArgLabel(const Frame& r, uint16_t i) const;

    TxDocument& rDoc_;
    TxAddress aBase_;
    TxFunctionCategories* pCats_;
    std::vector<Frame> aFrames_;
    bool bValid_ = false;
    String aTitle_, aOkText_;
    std::function<void(const String&)> fnOk_;
    std::function<void()> fnClose_;

    FixedText aCatLabel_, aFuncLabel_;
    ListBox aCategories_, aFunctions_;
    FixedText aSignature_, aDescription_;
    FixedText aLabel_[TX_AUTOPILOT_ROWS];
    PushButton aFx_[TX_AUTOPILOT_ROWS];
    Edit aArg_[TX_AUTOPILOT_ROWS];
    FixedText aValue_[TX_AUTOPILOT_ROWS];
    PushButton aUp_, aDown_;
    FixedText aArgName_, aArgHelp_;
    FixedText aResultLabel_, aResult_;
    FixedText aFormulaLabel_;
    Edit aFormula_;
    PushButton aBack_;
};

// Extras > Zielwertsuche...: the formula cell, the target value and the
// variable cell. It stays open beside the table: a cell clicked or marked
// there goes into the formula cell or the variable cell edit, whichever had
// the focus last. OK checks the three texts (a message and the focus to
// the field at fault keep the dialog open) and hands the parameters to the
// OK handler; Cancel only closes.
//
// Control ids: edits 1 (formula cell), 2 (target value), 3 (variable
// cell); fixed texts 11, 12, 13; group box 10.
#pragma once

#include <cstdint>
#include <functional>

#include "core/TxAddress.h"
#include "core/TxParams.h"
#include "dialogs/TxModalDialog.h"

class TxDocument;

constexpr uint16_t RID_TX_SOLVE_DIALOG = 25626;

class TxSolveDialog : public TxModalDialog {
public:
    // rCursor: the cell both references start at.
    TxSolveDialog(Window* pParent, TxDocument& rDoc, const TxRefAddress& rCursor);
    // The cell picked in the table, for the edit of the focus.
    void SetReferenceCell(const TxRefAddress& rCell);
    // After OK: the checked parameters.
    const TxSolveParams& GetParams() const { return aParams_; }
    void SetOkHdl(std::function<void(const TxSolveParams&)> fn) { fnOk_ = std::move(fn); }
    void SetCloseHdl(std::function<void()> fn) { fnClose_ = std::move(fn); }

private:
    bool Check();
    void Fail(uint16_t nString, Edit& rField);

    TxDocument& rDoc_;
    uint16_t nTab_;
    TxSolveParams aParams_;
    std::function<void(const TxSolveParams&)> fnOk_;
    std::function<void()> fnClose_;
    GroupBox aFrame_;
    FixedText aFormulaText_, aTargetText_, aVariableText_;
    Edit aFormula_, aTarget_, aVariable_;
    Edit* pRefEdit_;  // the reference edit that had the focus last
};

// Daten > Konsolidieren...: the function, the source areas collected in a
// list (typed, picked in the table, or chosen by name; a range picked over
// several tables gives one area per table), the destination cell and the
// options (labels in the top row, in the left column, links to the
// sources). OK hands the parameters to the OK handler; without any source
// area it only closes.
//
// It stays open beside the table: a range picked there goes into the source
// edit or the destination edit, whichever had the focus last. Control ids:
// list box 1 (functions), edits 3 (source) and 4 (destination), list boxes
// 2 (the source areas), 3 and 4 (named areas for the two edits), fixed
// texts 11..14, check boxes 1 (labels left), 2 (labels top), 3 (links),
// group box 10, push buttons 5 (Hinzufügen), 6 (Entfernen) and 60
// (Zusätze: shows and hides the options).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/TxParams.h"
#include "dialogs/TxModalDialog.h"

class TxDocument;

constexpr uint16_t RID_TX_CONSOLIDATE_DIALOG = 25635;

class TxConsolidateDialog : public TxModalDialog {
public:
    TxConsolidateDialog(Window* pParent, TxDocument& rDoc, uint16_t nTab, const TxConsolidateParams& rParams);

    // A range picked in the table, for the edit of the focus.
    void SetReference(uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2, uint16_t r2, uint16_t t2);
    void SetOkHdl(std::function<void(const TxConsolidateParams&)> fn) { fnOk_ = std::move(fn); }
    void SetCloseHdl(std::function<void()> fn) { fnClose_ = std::move(fn); }
    const TxConsolidateParams& GetResult() const { return aResult_; }
    // Zusätze shows the options.
    bool IsExpanded() const { return bExpanded_; }
    void Expand(bool bExpand);

    // The function code of a list position and back (unknown ones give
    // position 0 and code 9, the sum).
    static uint16_t CodeOfPos(uint16_t nPos);
    static uint16_t PosOfCode(uint16_t nCode);

private:
    void Add();
    void Remove();
    void ListSelected(ListBox& rList);
    void OkClicked();
    Edit& RefEdit();

    TxDocument& rDoc_;
    uint16_t nTab_;
    TxConsolidateParams aParams_;
    TxConsolidateParams aResult_;
    std::vector<std::pair<String, String>> aNamed_;
    std::function<void(const TxConsolidateParams&)> fnOk_;
    std::function<void()> fnClose_;
    FixedText aFuncText_, aAreasText_, aSourceText_, aDestText_;
    ListBox aFunctions_, aAreas_, aSourceNames_, aDestNames_;
    Edit aSource_, aDest_;
    PushButton aAdd_, aRemove_, aMore_;
    bool bExpanded_ = true;
    GroupBox aOptionsFrame_;
    CheckBox aByRow_, aByCol_, aLinks_;
    Edit* pRefEdit_;  // the reference edit that had the focus last
};

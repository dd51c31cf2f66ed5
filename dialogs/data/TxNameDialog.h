// The name dialog ("Einfügen > Namen > Festlegen..."), a dialog that stays
// open beside the table: names of the document with what they stand for;
// while it is open, cells marked in the table go into its reference field
// (SetReferenceText). It works on a copy of the document's names and hands
// the list back through its OK handler.
//
// Control ids: edit 20 (the name) with the list of names 10, edit 12 (what
// the name stands for), check boxes 21-24 (the name's use: criteria area,
// print area, column and row repeat), the more button 6 showing them in
// group box 25, push buttons 3 (add, or change for a name of the list) and
// 4 (remove).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/TxAddress.h"
#include "dialogs/TxModalDialog.h"

class TxDocument;
class TxNamedRangeList;

constexpr uint16_t RID_TX_NAME_DIALOG = 25622;

class TxNameDialog : public TxModalDialog {
public:
    // rBase: the cursor cell, the base of relative references; rArea the
    // marked area proposed as what a new name stands for.
    TxNameDialog(Window* pParent, TxDocument& rDoc, const TxAddress& rBase, const TxArea& rArea);
    ~TxNameDialog() override;

    // A range picked in the table: its absolute text into the reference.
    void SetReferenceText(const String& rText);
    // OK took the list (the handler applies it); Cancel or OK close.
    void SetOkHdl(std::function<void(const TxNamedRangeList&)> fn) { fnOk_ = std::move(fn); }
    void SetCloseHdl(std::function<void()> fn) { fnClose_ = std::move(fn); }
    const TxNamedRangeList& GetList() const { return *pList_; }
    // Adds (or changes) the typed name; false with a message when it is
    // not valid.
    bool Add();

private:
    void FillNames();
    void NameModified();
    void NameSelected();
    void Remove();
    void ExpandTypes(bool bExpand);

    TxDocument& rDoc_;
    TxAddress aBase_;
    std::unique_ptr<TxNamedRangeList> pList_;
    std::function<void(const TxNamedRangeList&)> fnOk_;
    std::function<void()> fnClose_;
    bool bExpanded_ = false;
    GroupBox aNameFrame_, aRefFrame_, aTypeFrame_;
    Edit aName_;
    ListBox aNames_;
    Edit aRef_;
    CheckBox aCriteria_, aPrint_, aColRepeat_, aRowRepeat_;
    PushButton aMore_, aAdd_, aRemove_;
};

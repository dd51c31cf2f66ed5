// The database range dialog ("Bereich festlegen..."): the marked area gets
// a name as a database range, with or without labels in its first row; a
// name of the list shows and can change or remove its range. The dialog
// works on a copy of the document's list and hands it back after OK with
// the areas of the ranges removed (whose filter buttons go).
//
// Control ids: edit 20 (the name), list 10 (the names), fixed text 12 (the
// area), check box 13 (labels), group boxes 14 and 15, push buttons 3 (add,
// or change for a name of the list) and 4 (remove).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/TxAddress.h"
#include "dialogs/TxModalDialog.h"

class TxDatabaseRangeList;
class TxDocument;

constexpr uint16_t RID_TX_DBNAME_DIALOG = 25623;

class TxDbNameDialog : public TxModalDialog {
public:
    TxDbNameDialog(Window* pParent, const TxDocument& rDoc, const TxArea& rArea);
    ~TxDbNameDialog() override;
    // After OK: the list to take and the areas of the ranges removed.
    const TxDatabaseRangeList& GetList() const { return *pList_; }
    const std::vector<TxArea>& GetRemovedAreas() const { return aRemoved_; }
    // Shown beside the table: an area marked there becomes the area; OK
    // runs the OK handler and then the close handler (Cancel too).
    void SetArea(const TxArea& rArea);
    void SetOkHdl(std::function<void(TxDbNameDialog&)> fn) { fnOk_ = std::move(fn); }
    void SetCloseHdl(std::function<void()> fn);

private:
    void FillNames();
    void NameModified();
    void NameSelected();
    bool Add();
    void Remove();
    void ShowArea(const TxArea& rArea);

    const TxDocument& rDoc_;
    TxArea aArea_;  // the marked area, or a chosen range's
    std::unique_ptr<TxDatabaseRangeList> pList_;
    std::vector<TxArea> aRemoved_;
    std::function<void(TxDbNameDialog&)> fnOk_;
    std::function<void()> fnClose_;
    GroupBox aNameFrame_, aAreaFrame_;
    Edit aName_;
    ListBox aNames_;
    FixedText aAreaText_;
    CheckBox aHeader_;
    PushButton aAdd_, aRemove_;
};

/*
 * Fills a dialog with the owners and tables that the query's connection lists, and hands each
 * chosen table to a callback. Choosing an owner stores it in aOwner_ and refills the table list;
 * the add button and a double click both end in AddSelected.
 */
#include "dbfront/KovAddTableDialog.h"

#include "dbfront/KovQueryDocSh.h"
#include "vrnconn/VrnConnection.h"

namespace {
// Texts of list 15508.
enum : uint16_t { TXT_ALL_OWNERS = 1, TXT_OWNERS = 2, TXT_TABLES = 3, TXT_ADD = 4, TXT_CLOSE = 5 };
}  // namespace

KovAddTableDialog::KovAddTableDialog(Window* pParent, KovQueryDocSh& rDoc, Adder fnAdd)
    : KovModalDialog(pParent, RID_KOV_ADD_TABLE),
      rDoc_(rDoc),
      fnAdd_(std::move(fnAdd)),
      aOwnerLabel_(this, 2),
      aOwners_(this, 2, WB_DROPDOWN),
      aTableLabel_(this, 1),
      aTables_(this, 1),
      aAdd_(this, 1),
      aClose_(this, 2) {
    aOwnerLabel_.SetText(GetResText(TXT_OWNERS));
    aTableLabel_.SetText(GetResText(TXT_TABLES));
    aAdd_.SetText(GetResText(TXT_ADD));
    aClose_.SetText(GetResText(TXT_CLOSE));
    aOwners_.InsertEntry(GetResText(TXT_ALL_OWNERS));
    if (VrnConnection* p = rDoc_.GetConnection()) {
        String aName;
        // The first call passes true to start the listing; the following ones continue it until
        // NextOwner returns false.
        for (bool bFirst = true; p->NextOwner(aName, bFirst); bFirst = false) aOwners_.InsertEntry(aName);
    }
    aOwners_.SelectEntryPos(0);
    aOwners_.SetSelectHdl([this](ListBox& r) {
        // Position 0 is the entry for all owners and is kept as an empty aOwner_.
        aOwner_ = r.GetSelectEntryPos() == 0 ? String() : r.GetSelectEntry();
        FillTables();
    });
    aTables_.SetDoubleClickHdl([this](ListBox&) { AddSelected(); });
    aAdd_.SetClickHdl([this](PushButton&) { AddSelected(); });
    aClose_.SetClickHdl([this](PushButton&) { EndDialog(0); });
    // The first fill happens with aOwner_ still empty, so the tables of all owners show.
    FillTables();
    aTables_.SetMinSizePixel(Size(260, 220));
    SetLayout(LayoutBox()
                  .Add(LayoutBox(LayoutBox::FORM).Add(aOwnerLabel_).Add(aOwners_))
                  .Add(aTableLabel_)
                  .Add(aTables_)
                  .Add(LayoutBox(LayoutBox::ROW).AddStretch().Add(aAdd_).Add(aClose_)));
}

KovAddTableDialog::~KovAddTableDialog() = default;

// Without a connection the list is cleared and stays empty.
void KovAddTableDialog::FillTables() {
    aTables_.Clear();
    if (VrnConnection* p = rDoc_.GetConnection()) {
        const String aOwner = aOwner_.IsEmpty() ? String(VrnAnyOwner) : aOwner_;
        String aName;
        for (bool bFirst = true; p->NextTable(aName, bFirst, 0, aOwner); bFirst = false) aTables_.InsertEntry(aName);
    }
    if (aTables_.GetEntryCount() > 0) aTables_.SelectEntryPos(0);
}

// With all owners chosen, the callback gets an empty owner name. fnAdd_ is tested because calling
// an empty std::function throws.
void KovAddTableDialog::AddSelected() {
    if (aTables_.GetSelectEntryPos() == LISTBOX_ENTRY_NOTFOUND || !fnAdd_) return;
    fnAdd_(aOwner_, aTables_.GetSelectEntry());
}

// The choice of tables for the graphic design (dialog 15508): the owners of
// the query's data source (first entry: all), the tables of the owner
// chosen, and "Hinzufügen", which adds the selected table to the design and
// leaves the dialog open for the next one; "Schließen" ends it.
#pragma once

#include <functional>

#include "dbfront/KovDbStatus.h"
#include "obgui/Controls.h"

class KovQueryDocSh;

constexpr uint16_t RID_KOV_ADD_TABLE = 15508;

class KovAddTableDialog : public KovModalDialog {
public:
    using Adder = std::function<void(const String& rOwner, const String& rTable)>;
    KovAddTableDialog(Window* pParent, KovQueryDocSh& rDoc, Adder fnAdd);
    ~KovAddTableDialog() override;

    ListBox& GetOwnerList() { return aOwners_; }
    ListBox& GetTableList() { return aTables_; }
    PushButton& GetAddButton() { return aAdd_; }
    PushButton& GetCloseButton() { return aClose_; }
    const String& GetOwner() const { return aOwner_; }

    void FillTables();
    void AddSelected();

private:
    KovQueryDocSh& rDoc_;
    Adder fnAdd_;
    String aOwner_;
    FixedText aOwnerLabel_;
    ListBox aOwners_;
    FixedText aTableLabel_;
    ListBox aTables_;
    PushButton aAdd_;
    PushButton aClose_;
};

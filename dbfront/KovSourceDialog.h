// The choice of a data source (dialog 15512): the named data sources of the
// user, and the ODBC data sources of the system not named yet; choosing one
// of those names it after itself ("typ=ODBC;dsn=NAME;"). The full
// connection dialog, which makes and edits named sources, replaces it.
#pragma once

#include "dbfront/KovDbStatus.h"
#include "rtools/String.h"

constexpr uint16_t RID_KOV_SOURCE_DIALOG = 15512;

class KovSourceDialog : public KovModalDialog {
public:
    KovSourceDialog(Window* pParent, const String& rPreselect);
    // After OK: the name of the chosen source (named now when it was an
    // ODBC data source); empty when none.
    String TakeChoice();
    ListBox& GetList() { return aList_; }

private:
    FixedText aLabel_;
    ListBox aList_;
    OKButton aOk_;
    CancelButton aCancel_;
    uint16_t nNamed_ = 0;  // the first entries are the named sources
};

// Runs the dialog: the chosen name, empty when cancelled.
String KovChooseDataSource(Window* pParent, const String& rPreselect);

/*
 * Offers one list made of two runs, first the named data sources, then the system's ODBC sources
 * under a prefix, and hands back the name picked. The constructor fills the list and notes where
 * the first run ends; TakeChoice relies on that border to tell the two kinds apart, so the entries
 * must keep their order in between. An ODBC pick is registered under its own name first, and the
 * result becomes the default source.
 */
#include "dbfront/KovSourceDialog.h"

#include "dbfront/KovDatabaseList.h"
#include "vrnconn/VrnConnection.h"

namespace {
// Texts of list 15512.
enum : uint16_t { TXT_LABEL = 1, TXT_ODBC_PREFIX = 2 };
}  // namespace

// "ODBC: " before a data source of the system.
static String OdbcPrefix(const KovSourceDialog& r) { return r.GetResText(TXT_ODBC_PREFIX) + String(" "); }

KovSourceDialog::KovSourceDialog(Window* pParent, const String& rPreselect)
    : KovModalDialog(pParent, RID_KOV_SOURCE_DIALOG), aLabel_(this, 1), aList_(this, 2), aOk_(this), aCancel_(this) {
    aLabel_.SetText(GetResText(TXT_LABEL));
    KovDatabaseList aSources;
    for (uint16_t i = 0; i < aSources.GetCount(); ++i) aList_.InsertEntry(aSources.GetName(i));
    nNamed_ = aList_.GetEntryCount();
    const String aOdbc = GetConnectionManager().GetDataSources(String("ODBC"));
    for (uint16_t i = 0; i < aOdbc.GetTokenCount(';'); ++i) {
        const String aDsn = aOdbc.GetToken(i, ';');
        if (!aDsn.IsEmpty() && aList_.GetEntryPos(aDsn) == LISTBOX_ENTRY_NOTFOUND)
            aList_.InsertEntry(OdbcPrefix(*this) + aDsn);
    }
    // Falls back from the caller's wish to the default source and then to the first entry; an
    // empty list is left without a selection.
    uint16_t nPos = aList_.GetEntryPos(rPreselect);
    if (nPos == LISTBOX_ENTRY_NOTFOUND) nPos = aList_.GetEntryPos(aSources.GetDefaultName());
    if (nPos == LISTBOX_ENTRY_NOTFOUND && aList_.GetEntryCount() > 0) nPos = 0;
    if (nPos != LISTBOX_ENTRY_NOTFOUND) aList_.SelectEntryPos(nPos);
    aList_.SetDoubleClickHdl([this](ListBox&) { EndDialog(1); });
    SetLayout(LayoutBox().Add(aLabel_).Add(aList_));
}

String KovSourceDialog::TakeChoice() {
    const uint16_t nPos = aList_.GetSelectEntryPos();
    if (nPos == LISTBOX_ENTRY_NOTFOUND) return String();
    KovDatabaseList aSources;
    String aName = aList_.GetEntry(nPos);
    if (nPos >= nNamed_) {
        // The prefix was added for display and comes off again: "ODBC: Sales" gives the name Sales
        // and the arguments typ=ODBC;dsn=Sales;.
        aName = aName.Copy(OdbcPrefix(*this).Len());
        if (!aSources.SetArgs(aName, String("typ=ODBC;dsn=") + aName + String(";"))) return String();
    }
    aSources.SetDefaultName(aName);
    return aName;
}

String KovChooseDataSource(Window* pParent, const String& rPreselect) {
    KovSourceDialog aDialog(pParent, rPreselect);
    return aDialog.Execute() == 1 ? aDialog.TakeChoice() : String();
}

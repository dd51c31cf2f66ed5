// The window of a query document that the spreadsheet opened: its SQL text
// and direct-SQL flag, with the buttons to send the query back (Übernehmen),
// to check it, to save and load its query file and to close it. It stays
// open beside the table; the SQL text view of the front end takes its place.
#pragma once

#include <cstdint>
#include <memory>

#include "dbfront/KovDbStatus.h"
#include "dbfront/KovObject.h"
#include "plxcore/PlxBroadcaster.h"

class KovQueryDocSh;

constexpr uint16_t RID_KOV_SQL_WINDOW = 15513;

class KovSqlWindow : public KovModalDialog, public KovQueryView, public PlxListener {
public:
    KovSqlWindow(KovObject& rObject, uint32_t nId, KovQueryDocSh& rDoc);
    ~KovSqlWindow() override;

    // The edit field's text into the document, and checked.
    void CommitText();
    // The document's text into the edit field.
    void ShowText();

    MultiLineEdit& GetEdit() { return aEdit_; }
    CheckBox& GetDirect() { return aDirect_; }
    PushButton& GetSendButton() { return aSend_; }
    PushButton& GetCheckButton() { return aCheck_; }
    PushButton& GetCloseButton() { return aClose_; }
    // Shows the result in the data browser, which takes the window's place.
    PushButton& GetBrowseButton() { return aBrowse_; }
    Window* GetViewWindow() override { return this; }

    void Notify(PlxBroadcaster& rSource, const PlxHint& rHint) override;

private:
    KovObject& rObject_;
    uint32_t nId_;
    KovQueryDocSh& rDoc_;
    FixedText aLabel_;
    MultiLineEdit aEdit_;
    CheckBox aDirect_;
    PushButton aSend_;
    PushButton aCheck_;
    PushButton aSave_;
    PushButton aLoad_;
    PushButton aClose_;
    PushButton aBrowse_;
};

/*
 * Edits the SQL text and direct flag of one query document and passes button presses on to the
 * document or the KovObject. Typed text stays in the edit field until CommitText copies it into
 * the document and has it checked; Send and Check both start with that step. In the other
 * direction the document broadcasts hints, on which the window reloads its controls or commits
 * what is still pending.
 */
#include "dbfront/KovSqlWindow.h"

#include "dbfront/KovQueryDocSh.h"
#include "dbfront/KovQuerySqlDesignViewSh.h"
#include "dbfront/KovResources.h"
#include "plxcore/PlxHint.h"

namespace {
// Texts of list 15513.
enum : uint16_t {
    TXT_LABEL = 1,
    TXT_DIRECT = 2,
    TXT_SEND = 3,
    TXT_CHECK = 4,
    TXT_SAVE = 5,
    TXT_LOAD = 6,
    TXT_CLOSE = 7,
    TXT_CHECKED = 8,
    TXT_BROWSE = 9,
};
}  // namespace

KovSqlWindow::KovSqlWindow(KovObject& rObject, uint32_t nId, KovQueryDocSh& rDoc)
    : KovModalDialog(nullptr, RID_KOV_SQL_WINDOW),
      rObject_(rObject),
      nId_(nId),
      rDoc_(rDoc),
      aLabel_(this, 1),
      aEdit_(this, 2),
      aDirect_(this, 3),
      aSend_(this, 4),
      aCheck_(this, 5),
      aSave_(this, 6),
      aLoad_(this, 7),
      aClose_(this, 8),
      aBrowse_(this, 9) {
    SetText(KovResString(RID_KOV_SQL_WINDOW) + String(": ") + rDoc.GetTitle());
    aLabel_.SetText(GetResText(TXT_LABEL));
    aDirect_.SetText(GetResText(TXT_DIRECT));
    aSend_.SetText(GetResText(TXT_SEND));
    aCheck_.SetText(GetResText(TXT_CHECK));
    aSave_.SetText(GetResText(TXT_SAVE));
    aLoad_.SetText(GetResText(TXT_LOAD));
    aClose_.SetText(GetResText(TXT_CLOSE));
    aBrowse_.SetText(GetResText(TXT_BROWSE));
    ShowText();
    aSend_.Enable((rDoc.GetSendPermissions() & 1) != 0);
    // The flag reaches the document on the click itself, while the text waits for a commit.
    aDirect_.SetClickHdl([this](CheckBox& r) { rDoc_.SetDirectSql(r.IsChecked()); });
    aSend_.SetClickHdl([this](PushButton&) {
        // Without the commit the document would send its previous text instead of what the field
        // shows.
        CommitText();
        rDoc_.SendCheckedQuery(false);
    });
    aCheck_.SetClickHdl([this](PushButton&) {
        CommitText();
        if (rDoc_.IsRunOk())
            InfoBox(this, GetResText(TXT_CHECKED)).Execute();
        else
            rDoc_.ShowStatus();
    });
    aSave_.SetClickHdl([this](PushButton&) { rDoc_.Execute(KOV_SID_SAVE_QUERY); });
    aLoad_.SetClickHdl([this](PushButton&) { rDoc_.Execute(KOV_SID_LOAD_QUERY); });
    aClose_.SetClickHdl([this](PushButton&) { rObject_.PostCloseQuerySh(nId_); });
    aBrowse_.SetClickHdl([this](PushButton&) { rObject_.PostShowQueryView(nId_, KOV_VIEWID_BROWSE); });
    StartListening(rDoc);
    SetLayout(LayoutBox()
                  .Add(aLabel_)
                  .Add(aEdit_)
                  .Add(aDirect_)
                  .Add(LayoutBox(LayoutBox::ROW).Add(aSend_).Add(aCheck_).Add(aSave_).Add(aLoad_).Add(aBrowse_).Add(aClose_)));
    aEdit_.GrabFocus();
}

KovSqlWindow::~KovSqlWindow() { EndListeningAll(); }

// Text and flag go in before RunQuery, which works on the document's state; the Check button reads
// the outcome afterwards through IsRunOk.
void KovSqlWindow::CommitText() {
    rDoc_.SetSql(aEdit_.GetText());
    rDoc_.SetDirectSql(aDirect_.IsChecked());
    rDoc_.RunQuery();
}

void KovSqlWindow::ShowText() {
    aEdit_.SetText(rDoc_.GetSql());
    aDirect_.Check(rDoc_.IsDirectSql());
}

void KovSqlWindow::Notify(PlxBroadcaster&, const PlxHint& rHint) {
    const auto* pHint = dynamic_cast<const PlxIdHint*>(&rHint);
    if (!pHint) return;
    // The ids are bits, so one hint can carry both. A changed document wins then: ShowText
    // overwrites the field first, and the comparison below finds nothing left to commit.
    if (pHint->GetId() & KOV_HINT_SQL_CHANGED) ShowText();
    // A text typed since the last check is checked now, so that what may
    // be sent is what was checked.
    if ((pHint->GetId() & KOV_HINT_COMMIT) &&
        (aEdit_.GetText() != rDoc_.GetSql() || aDirect_.IsChecked() != rDoc_.IsDirectSql()))
        CommitText();
}

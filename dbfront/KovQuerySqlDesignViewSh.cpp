/*
 * Shows the query document in modal dialogs: a common base with the view tabs, the close button
 * and the send permissions, and the view in which the SQL text is typed. Buttons and slots meet in
 * Execute, which changes the document or commits the typed text and has the document send it. The
 * document answers through hints, on which Notify reloads or commits the text. Switching and
 * closing are not done by the view itself but posted to the KovObject under the view's id. The
 * typed text reaches the document only through CommitText, so whatever needs it there must commit
 * first.
 */
#include "dbfront/KovQuerySqlDesignViewSh.h"

#include <algorithm>

#include "dbfront/KovBrowseWindow.h"
#include "dbfront/KovQueryDesignViewSh.h"
#include "dbfront/KovQueryDocSh.h"
#include "dbfront/KovResources.h"
#include "plxapp/PlxApplication.h"
#include "plxapp/PlxDispatcher.h"
#include "plxcore/PlxHint.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"

namespace {
// Texts of list 15515.
enum : uint16_t { TXT_DIRECT = 1, TXT_SEND = 2, TXT_ALTERNATIVE = 3, TXT_CLEAR = 4 };
}  // namespace

// ---- KovQueryViewSh

KovQueryViewSh::KovQueryViewSh(KovObject& rObject, uint32_t nId, KovQueryDocSh& rDoc, uint16_t nResId)
    : KovModalDialog(nullptr, nResId),
      rObject_(rObject),
      nId_(nId),
      rDoc_(rDoc),
      aTabBar_(this, 90),
      aPages_{TabPage(this), TabPage(this), TabPage(this), TabPage(this)},
      aClose_(this, 91) {
    SetText(KovResString(nResId) + String(": ") + rDoc.GetTitle());
    aClose_.SetText(KovResListString(RID_KOV_SQL_VIEW, 9));
    // The click handler runs inside a button this view owns, so the view is not destroyed here;
    // the request is posted with its id instead.
    aClose_.SetClickHdl([this](PushButton&) { rObject_.PostCloseQuerySh(nId_); });
    StartListening(rDoc);
}

KovQueryViewSh::~KovQueryViewSh() {
    // The pages go before the bar and move its current tab: no switch then.
    aTabBar_.SetActivatePageHdl({});
    EndListeningAll();
}

// Called by the view's constructor once the document has recorded the new view mode, because the
// current tab is read from the document. The label's string id is the mode's distance from 8: a
// mode of 10 takes STR_KOV_VIEW_FIRST + 2.
void KovQueryViewSh::FillViewTabBar() {
    // The views in the order of their slots: SQL, simple, graphic, data.
    static const uint16_t aModes[] = {KOV_VIEW_SQL, KOV_VIEW_SIMPLE, KOV_VIEW_GRAPHIC, KOV_VIEW_BROWSE};
    for (int i = 0; i < 4; ++i)
        aTabBar_.InsertPage(KovQueryDocSh::GetViewId(aModes[i]), KovResString(uint16_t(STR_KOV_VIEW_FIRST + aModes[i] - 8)),
                            aPages_[i]);
    // The current tab is set before the handler is installed, so filling the bar cannot request a
    // switch.
    aTabBar_.SetCurPageId(rDoc_.GetViewModeId());
    aTabBar_.SetActivatePageHdl([this](TabControl& r) { SwitchView(r.GetCurPageId()); });
}

// nTab counts from 1 while the bar's positions count from 0. A tab of 0, or a position for which
// the bar answers id 0, is ignored.
void KovQueryViewSh::SelectViewTab(uint16_t nTab) {
    const uint16_t nViewId = nTab >= 1 ? aTabBar_.GetPageId(uint16_t(nTab - 1)) : 0;
    if (nViewId) SwitchView(nViewId);
}

void KovQueryViewSh::SwitchView(uint16_t nViewId) {
    // The document's switch tells this view to commit its text (hint 8).
    if (nViewId != rDoc_.GetViewModeId()) rObject_.PostShowQueryView(nId_, nViewId);
}

void KovQueryViewSh::KeyInput(const KeyEvent& rEvt) {
    // The four view keys: Ctrl+1 .. Ctrl+4.
    const uint16_t nCode = rEvt.GetKeyCode();
    // The modifier must equal KEY_MOD1 exactly; other combinations go on to the dialog. Ctrl+3
    // gives tab 3, thus position 2, the graphic view.
    if (rEvt.GetModifier() == KEY_MOD1 && nCode >= KEY_0 + 1 && nCode <= KEY_0 + 4) {
        SelectViewTab(uint16_t(nCode - KEY_0));
        return;
    }
    KovModalDialog::KeyInput(rEvt);
}

// Grows the dialog to three quarters of the application frame but never shrinks it, each direction
// by itself: with a frame of 1200 x 800, a dialog of 1000 x 500 becomes 1000 x 600. Without a
// frame the size stays.
void KovQueryViewSh::SetDefaultSize() {
    PlxApplication* pApp = PlxApplication::Get();
    Window* pFrame = pApp ? pApp->GetFrame() : nullptr;
    if (!pFrame) return;
    const Size aFrame = pFrame->GetOutputSizePixel();
    const Size aOwn = GetSizePixel();
    SetSizePixel(Size(std::max(aOwn.width, int32_t(aFrame.width * 3 / 4)),
                      std::max(aOwn.height, int32_t(aFrame.height * 3 / 4))));
}

// Bit 1 permits the normal send and bit 2 the alternative, so a value of 2 permits only the
// alternative. Other slots answer true, which keeps GetState from disabling them.
bool KovQueryViewSh::MaySend(uint16_t nSlot) const {
    if (nSlot == KOV_SID_QRY_UPDATE) return (rDoc_.GetSendPermissions() & 1) != 0;
    if (nSlot == KOV_SID_QRY_ALTERNATIVE) return (rDoc_.GetSendPermissions() & 2) != 0;
    return true;
}

// ---- KovQuerySqlDesignViewSh

KovQuerySqlDesignViewSh::KovQuerySqlDesignViewSh(KovObject& rObject, uint32_t nId, KovQueryDocSh& rDoc)
    : KovQueryViewSh(rObject, nId, rDoc, RID_KOV_SQL_VIEW),
      aEdit_(this, 1),
      aDirect_(this, 2),
      aSend_(this, 3),
      aAlternative_(this, 4),
      aClear_(this, 5) {
    // Must precede FillViewTabBar, which would otherwise mark the tab of the view shown before.
    rDoc.SetViewMode(KOV_VIEW_SQL);
    aDirect_.SetText(GetResText(TXT_DIRECT));
    aSend_.SetText(GetResText(TXT_SEND));
    aAlternative_.SetText(GetResText(TXT_ALTERNATIVE));
    aClear_.SetText(GetResText(TXT_CLEAR));
    ShowText();
    FillViewTabBar();
    aDirect_.SetClickHdl([this](CheckBox&) { Execute(KOV_SID_DIRECT_SQL); });
    aSend_.SetClickHdl([this](PushButton&) { Execute(KOV_SID_QRY_UPDATE); });
    aAlternative_.SetClickHdl([this](PushButton&) { Execute(KOV_SID_QRY_ALTERNATIVE); });
    aClear_.SetClickHdl([this](PushButton&) { Execute(KOV_SID_CLEAR_SQL); });
    UpdateButtons();
    SetLayout(LayoutBox()
                  .Add(aEdit_)
                  .Add(LayoutBox(LayoutBox::ROW).Add(aDirect_).AddStretch().Add(aClear_).Add(aAlternative_).Add(aSend_).Add(aClose_))
                  .Add(aTabBar_));
    SetDefaultSize();
    aEdit_.GrabFocus();
}

KovQuerySqlDesignViewSh::~KovQuerySqlDesignViewSh() = default;

// The text is stored first because RunQuery checks the document's text, not the edit field. The
// outcome stays in the document, where SendCheckedQuery finds it.
void KovQuerySqlDesignViewSh::CommitText() {
    rDoc_.SetSql(aEdit_.GetText());
    rDoc_.RunQuery();
}

void KovQuerySqlDesignViewSh::ShowText() {
    aEdit_.SetText(rDoc_.GetSql());
    aDirect_.Check(rDoc_.IsDirectSql());
}

void KovQuerySqlDesignViewSh::Execute(uint16_t nSlot) {
    switch (nSlot) {
    // Empties the document's text and the field together, but leaves the direct flag as it is and
    // runs no check.
    case KOV_SID_CLEAR_SQL:
        rDoc_.SetSql(String());
        ShowText();
        return;
    case KOV_SID_DIRECT_SQL:
        // The document's flag is what counts: it is toggled here, and UpdateButtons then sets the
        // box from it, so box and flag agree even when the slot did not come from a click.
        rDoc_.SetDirectSql(!rDoc_.IsDirectSql());
        if (PlxApplication* pApp = PlxApplication::Get()) pApp->GetBindings().Invalidate(KOV_SID_DIRECT_SQL);
        UpdateButtons();
        return;
    case KOV_SID_QRY_UPDATE:
    case KOV_SID_QRY_ALTERNATIVE:
        // Asked again although the buttons are disabled, since Execute can be called with the slot
        // directly.
        if (!MaySend(nSlot)) return;
        CommitText();
        rDoc_.SendCheckedQuery(nSlot == KOV_SID_QRY_ALTERNATIVE);
        return;
    default:
        return;
    }
}

// Answers only for the ids the set asks about; an id of 0 ends the walk.
void KovQuerySqlDesignViewSh::GetState(PlxItemSet& rSet) const {
    PlxWhichIterator aIter(rSet);
    for (uint16_t n = aIter.FirstWhich(); n; n = aIter.NextWhich()) {
        if (n == KOV_SID_DIRECT_SQL)
            rSet.Put(PlxBoolItem(KOV_SID_DIRECT_SQL, rDoc_.IsDirectSql()));
        else if (!MaySend(n))
            rSet.DisableItem(n);
    }
}

void KovQuerySqlDesignViewSh::UpdateButtons() {
    aSend_.Enable(MaySend(KOV_SID_QRY_UPDATE));
    aAlternative_.Enable(MaySend(KOV_SID_QRY_ALTERNATIVE));
    aDirect_.Check(rDoc_.IsDirectSql());
}

// The hint id is tested bit by bit, so one hint may carry both requests. Reloading comes first:
// with 24 (16 + 8) the document's new text is shown and then committed, while the reverse order
// would overwrite it with the old contents of the field. Hints with neither bit, such as closing,
// do nothing here.
void KovQuerySqlDesignViewSh::Notify(PlxBroadcaster&, const PlxHint& rHint) {
    const auto* pHint = dynamic_cast<const PlxIdHint*>(&rHint);
    if (!pHint) return;
    if (pHint->GetId() & KOV_HINT_SQL_CHANGED) ShowText();
    if (pHint->GetId() & KOV_HINT_COMMIT) CommitText();
}

// Makes the view for a view id and hands its ownership to the caller. The simple and graphic views
// come from KovOpenDesignView; an id that matches none of the named ones gets the SQL view.
std::unique_ptr<KovQueryView> KovOpenQueryView(KovObject& rObject, uint32_t nId, KovQueryDocSh& rDoc,
                                               uint16_t nViewId) {
    if (nViewId == KOV_VIEWID_SIMPLE || nViewId == KOV_VIEWID_GRAPHIC) return KovOpenDesignView(rObject, nId, rDoc, nViewId);
    std::unique_ptr<KovQueryViewSh> pView;
    if (nViewId == KOV_VIEWID_BROWSE)
        pView = std::make_unique<KovQueryBrowseViewSh>(rObject, nId, rDoc);
    else
        pView = std::make_unique<KovQuerySqlDesignViewSh>(rObject, nId, rDoc);
    // Shown only after make_unique has returned, when the derived view is fully constructed.
    pView->Show();
    return pView;
}

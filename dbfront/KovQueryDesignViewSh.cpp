/*
 * Builds the graphic and the simple design window of a query document and carries the query
 * between design and document. Buttons run Execute, which empties the query or writes the design
 * back and sends it; the document answers through hints, where Notify reads the design again or
 * commits it. Both constructors record the view mode in the document before they make the design,
 * and KovOpenDesignView chooses between the two classes by view id.
 */
#include "dbfront/KovQueryDesignViewSh.h"

#include "dbfront/KovGraphicDesignWindow.h"
#include "dbfront/KovQueryDocSh.h"
#include "dbfront/KovSimpleForm.h"
#include "dbfront/KovSimpleSql.h"
#include "plxcore/PlxHint.h"
#include "plxcore/PlxItemSet.h"

namespace {

// Texts of lists 15516 and 15517.
enum : uint16_t { TXT_CLEAR = 1, TXT_ALTERNATIVE = 2, TXT_SEND = 3, TXT_ADD = 4 };

// The send slots as the caller allowed them; no direct SQL in a design.
void DesignState(const KovQueryViewSh& rView, PlxItemSet& rSet) {
    // Visits only the ids the set asks about; id 0 ends the walk. This governs the displayed
    // state, and Execute tests MaySend again before it sends.
    PlxWhichIterator aIter(rSet);
    for (uint16_t n = aIter.FirstWhich(); n; n = aIter.NextWhich())
        if (n == KOV_SID_DIRECT_SQL || !rView.MaySend(n)) rSet.DisableItem(n);
}

}  // namespace

// ---- the graphic design

KovQueryGraphicDesignViewSh::KovQueryGraphicDesignViewSh(KovObject& rObject, uint32_t nId, KovQueryDocSh& rDoc)
    : KovQueryViewSh(rObject, nId, rDoc, RID_KOV_GRAPHIC_VIEW),
      aAdd_(this, 1),
      aClear_(this, 2),
      aAlternative_(this, 3),
      aSend_(this, 4) {
    // Does nothing when the document is already in this mode, as after a switch through KovObject.
    // Coming from the browser, it also frees the result cursor.
    rDoc.SetViewMode(KOV_VIEW_GRAPHIC);
    pWindow_ = std::make_unique<KovGraphicDesignWindow>(this, rDoc);
    pWindow_->SetMinSizePixel(Size(760, 480));
    aAdd_.SetText(GetResText(TXT_ADD));
    aClear_.SetText(GetResText(TXT_CLEAR));
    aAlternative_.SetText(GetResText(TXT_ALTERNATIVE));
    aSend_.SetText(GetResText(TXT_SEND));
    // The buttons go through Execute, so a click and a direct call with the slot take the same
    // path.
    aAdd_.SetClickHdl([this](PushButton&) { Execute(KOV_SID_ADD_TABLES); });
    aClear_.SetClickHdl([this](PushButton&) { Execute(KOV_SID_CLEAR_SQL); });
    aAlternative_.SetClickHdl([this](PushButton&) { Execute(KOV_SID_QRY_ALTERNATIVE); });
    aSend_.SetClickHdl([this](PushButton&) { Execute(KOV_SID_QRY_UPDATE); });
    // Read once, so the permissions must be set on the document before the view is made, as
    // CreateQuerySh does. A later change would not reach the buttons.
    aSend_.Enable(MaySend(KOV_SID_QRY_UPDATE));
    aAlternative_.Enable(MaySend(KOV_SID_QRY_ALTERNATIVE));
    FillViewTabBar();
    SetLayout(LayoutBox()
                  .Add(*pWindow_)
                  .Add(LayoutBox(LayoutBox::ROW).Add(aAdd_).Add(aClear_).AddStretch().Add(aAlternative_).Add(aSend_))
                  .Add(GetViewTabBar()));
    SetDefaultSize();
    pWindow_->Show();
}

// Defined here because the header only declares the design window's class, and unique_ptr needs
// the complete type to delete it.
KovQueryGraphicDesignViewSh::~KovQueryGraphicDesignViewSh() = default;

void KovQueryGraphicDesignViewSh::Commit() { pWindow_->Commit(); }

void KovQueryGraphicDesignViewSh::Execute(uint16_t nSlot) {
    switch (nSlot) {
    case KOV_SID_ADD_TABLES:
        pWindow_->AddTables();
        return;
    case KOV_SID_CLEAR_SQL:
        // The order matters: the design, the text and the table layouts are emptied first, then
        // RunQuery fails on the empty text and so drops the old parse tree. Read therefore comes
        // last, when nothing of the old query is left to fill the design from. Sending stays
        // blocked until a later check succeeds.
        pWindow_->ResetGraphicDesign(true);
        GetDocSh().SetSql(String());
        GetDocSh().ClearTableLayouts();
        GetDocSh().RunQuery();
        pWindow_->Read();
        return;
    case KOV_SID_QRY_UPDATE:
    case KOV_SID_QRY_ALTERNATIVE:
        // Committed first, so that what is sent is what the design shows. A slot that is not
        // allowed still writes the design back; it only does not send.
        Commit();
        if (MaySend(nSlot)) GetDocSh().SendCheckedQuery(nSlot == KOV_SID_QRY_ALTERNATIVE);
        return;
    default:
        return;
    }
}

void KovQueryGraphicDesignViewSh::GetState(PlxItemSet& rSet) const { DesignState(*this, rSet); }

void KovQueryGraphicDesignViewSh::Notify(PlxBroadcaster&, const PlxHint& rHint) {
    const auto* pHint = dynamic_cast<const PlxIdHint*>(&rHint);
    if (!pHint) return;
    // Hint ids are tested as bits, so one hint may carry several. The document sends 16 after
    // loading a query, and 8 before it saves, switches the view or closes. Hints of other types
    // are ignored.
    if (pHint->GetId() & KOV_HINT_SQL_CHANGED) pWindow_->Read();
    if (pHint->GetId() & KOV_HINT_COMMIT) Commit();
}

// ---- the simple design

KovQuerySimpleDesignViewSh::KovQuerySimpleDesignViewSh(KovObject& rObject, uint32_t nId, KovQueryDocSh& rDoc)
    : KovQueryViewSh(rObject, nId, rDoc, RID_KOV_SIMPLE_VIEW),
      aClear_(this, 1),
      aAlternative_(this, 2),
      aSend_(this, 3) {
    rDoc.SetViewMode(KOV_VIEW_SIMPLE);
    pForm_ = std::make_unique<KovSimpleForm>(this, rDoc);
    pForm_->SetMinSizePixel(Size(620, 400));
    aClear_.SetText(GetResText(TXT_CLEAR));
    aAlternative_.SetText(GetResText(TXT_ALTERNATIVE));
    aSend_.SetText(GetResText(TXT_SEND));
    aClear_.SetClickHdl([this](PushButton&) { Execute(KOV_SID_CLEAR_SQL); });
    aAlternative_.SetClickHdl([this](PushButton&) { Execute(KOV_SID_QRY_ALTERNATIVE); });
    aSend_.SetClickHdl([this](PushButton&) { Execute(KOV_SID_QRY_UPDATE); });
    aSend_.Enable(MaySend(KOV_SID_QRY_UPDATE));
    aAlternative_.Enable(MaySend(KOV_SID_QRY_ALTERNATIVE));
    FillViewTabBar();
    SetLayout(LayoutBox()
                  .Add(*pForm_)
                  .Add(LayoutBox(LayoutBox::ROW).Add(aClear_).AddStretch().Add(aAlternative_).Add(aSend_))
                  .Add(GetViewTabBar()));
    SetDefaultSize();
    pForm_->Show();
    LoadSimpleForm(*pForm_, false);
}

// Out of line for the same reason as in the graphic view: KovSimpleForm is incomplete in the
// header.
KovQuerySimpleDesignViewSh::~KovQuerySimpleDesignViewSh() = default;

void KovQuerySimpleDesignViewSh::Commit() { CommitSimpleForm(*pForm_); }

void KovQuerySimpleDesignViewSh::Execute(uint16_t nSlot) {
    switch (nSlot) {
    case KOV_SID_CLEAR_SQL:
        // Empty means empty: the form does not refill from the last check.
        GetDocSh().SetSql(String());
        // The check of the empty text fails and drops the parse tree, and it has to do so before
        // the form is loaded again.
        GetDocSh().RunQuery();
        LoadSimpleForm(*pForm_, true);
        return;
    case KOV_SID_QRY_UPDATE:
    case KOV_SID_QRY_ALTERNATIVE:
        // The form is written into the document before the send, which uses the document's text
        // and the result of its last check and does not read the form.
        Commit();
        if (MaySend(nSlot)) GetDocSh().SendCheckedQuery(nSlot == KOV_SID_QRY_ALTERNATIVE);
        return;
    default:
        return;
    }
}

void KovQuerySimpleDesignViewSh::GetState(PlxItemSet& rSet) const { DesignState(*this, rSet); }

void KovQuerySimpleDesignViewSh::Notify(PlxBroadcaster&, const PlxHint& rHint) {
    const auto* pHint = dynamic_cast<const PlxIdHint*>(&rHint);
    if (!pHint) return;
    // The read comes before the commit: a hint with both bits would first load the document's text
    // into the form and then write the form back.
    if (pHint->GetId() & KOV_HINT_SQL_CHANGED) LoadSimpleForm(*pForm_, true);
    if (pHint->GetId() & KOV_HINT_COMMIT) Commit();
}

std::unique_ptr<KovQueryView> KovOpenDesignView(KovObject& rObject, uint32_t nId, KovQueryDocSh& rDoc,
                                                uint16_t nViewId) {
    // Any other id, such as 118 for the SQL text, leaves this null and nothing is shown. The
    // caller owns the view and must release it before the document, to which the view keeps a
    // reference.
    std::unique_ptr<KovQueryViewSh> pView;
    if (nViewId == KOV_VIEWID_GRAPHIC)
        pView = std::make_unique<KovQueryGraphicDesignViewSh>(rObject, nId, rDoc);
    else if (nViewId == KOV_VIEWID_SIMPLE)
        pView = std::make_unique<KovQuerySimpleDesignViewSh>(rObject, nId, rDoc);
    if (pView) pView->Show();
    return pView;
}

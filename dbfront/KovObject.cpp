/*
 * Keeps the table of query documents and their windows, and opens the connections the spreadsheet
 * asks for by name. CreateQuerySh appends an entry and has an opener make its window,
 * ShowQueryView replaces that window with one for another view, and Close vacates the entry for
 * both the asking and the silent way out. The posted forms run later from the message loop, so
 * that a window is not destroyed inside its own handler; the shared flag pAlive_ turns them into
 * nothing once this object is going.
 */
#include "dbfront/KovObject.h"

#include <algorithm>

#include "dbfront/KovDatabaseList.h"
#include "dbfront/KovDbStatus.h"
#include "dbfront/KovQueryDocSh.h"
#include "dbfront/KovQuerySqlDesignViewSh.h"
#include "dbfront/KovResources.h"
#include "dbfront/KovConnectionDialog.h"
#include "dbfront/KovSqlWindow.h"
#include "obgui/Application.h"
#include "obgui/MessageBox.h"
#include "plxapp/PlxApplication.h"
#include "vrnconn/VrnConnection.h"

namespace {
Window* AppWindow() {
    PlxApplication* p = PlxApplication::Get();
    return p ? p->GetFrame() : nullptr;
}
}  // namespace

// Both registrations return at once when the application already has them, so making a second
// object does no harm. Without an application they are skipped.
KovObject::KovObject() {
    if (PlxApplication* pApp = PlxApplication::Get()) {
        KovQueryDocSh::RegisterFactory(*pApp);
        KovQueryDocSh::RegisterInterface(*pApp);
    }
    fnOpenView_ = [](KovObject& rObject, uint32_t nId, KovQueryDocSh& rDoc, uint16_t) {
        auto pWindow = std::make_unique<KovSqlWindow>(rObject, nId, rDoc);
        pWindow->Show();
        // At the frame's lower right, so that the cells that receive the
        // result stay in sight.
        if (Window* pFrame = AppWindow()) {
            const Point aFrame = pFrame->GetPosPixel();
            const Size aOuter = pFrame->GetSizePixel(), aInner = pWindow->GetSizePixel();
            // A frame at x 100 and 1000 wide with a window 600 wide gives 100 + (1000 - 600 - 16)
            // = 484. When the window is larger than the frame, the max with 0 puts it at the
            // frame's left or top edge instead of outside.
            pWindow->SetPosPixel(Point(aFrame.x + std::max(0, aOuter.width - aInner.width - 16),
                                       aFrame.y + std::max(0, aOuter.height - aInner.height - 40)));
        }
        return std::unique_ptr<KovQueryView>(std::move(pWindow));
    };
    fnChooseSource_ = KovChooseConnection;
    fnSwitchView_ = KovOpenQueryView;
}

KovObject::~KovObject() {
    // Documents still open go with the front end, their callers forgotten
    // first: nothing is sent into a program that is ending.
    *pAlive_ = false;
    // Close vacates entries but does not shrink the table, so the bound holds through the loop,
    // and ids already vacant return at once.
    for (uint32_t nId = 1; nId <= aShells_.size(); ++nId) DestroyQuerySh(nId);
    FreeKovResManager();
}

uint32_t KovObject::CreateQuerySh(VrnConnection* pConnection, PlxDispatcher* pCaller, const String& rName,
                                  uint16_t nViewMode, uint8_t nValue, const char* pSql, uint8_t nDirectSql,
                                  uint32_t nOptions) {
    // Taken before the entry is appended: an empty table gives id 1, and a table of two gives 3
    // even when the first is vacant.
    const uint32_t nId = uint32_t(aShells_.size() + 1);
    auto pDoc = std::make_unique<KovQueryDocSh>(nId, pConnection, pCaller, rName, nViewMode, nValue,
                                                String(pSql), nDirectSql != 0);
    // The two low bits are the send permissions: options 5 give permission 1 and the row
    // selection. They are set before the window is made, because the design views enable their
    // send buttons in their constructors.
    pDoc->SetSendPermissions(uint16_t(nOptions & 3));
    pDoc->SetRowSelection((nOptions & KOV_OPTION_ROW_SELECTION) != 0);
    KovQueryDocSh& rDoc = *pDoc;
    aShells_.push_back({nullptr, std::move(pDoc)});
    uint16_t nViewId = KovQueryDocSh::GetViewId(nViewMode);
    // Mode 9 gives view 118; a mode outside 8..11 gives 0 and falls back to view 117.
    if (nViewId == 0) nViewId = KovQueryDocSh::GetViewId(KOV_VIEW_SIMPLE);
    // The entry is already in the table here, so GetQuerySh finds the document while its window is
    // being built.
    if (fnOpenView_) aShells_.back().pView = fnOpenView_(*this, nId, rDoc, nViewId);
    return nId;
}

KovQueryDocSh* KovObject::GetQuerySh(uint32_t nId) const {
    // The first test keeps id 0 from wrapping in the subtraction. A vacant entry holds a null
    // document, so the callers need only this one null check.
    return nId >= 1 && nId <= aShells_.size() ? aShells_[nId - 1].pDoc.get() : nullptr;
}

void KovObject::Close(uint32_t nId, bool bAsk) {
    KovQueryDocSh* pDoc = GetQuerySh(nId);
    if (!pDoc) return;
    // The caller that closes it is told nothing more.
    if (!bAsk) pDoc->ForgetCaller();
    // The window must still exist here: the document asks it to write its text back before the
    // send question. With the caller forgotten, that question is not put.
    pDoc->PrepareClose();
    pDoc->Close();
    // The entry is vacant before the window and the document go, so that
    // nothing reached from their destruction finds them; the window first.
    Entry aGone = std::move(aShells_[nId - 1]);
    aShells_[nId - 1] = Entry();
    // Members are destroyed in reverse order of declaration, so without this reset the document
    // would go before the window that refers to it. The document follows when aGone leaves scope.
    aGone.pView.reset();
}

void KovObject::DestroyQuerySh(uint32_t nId) { Close(nId, false); }

void KovObject::CloseQuerySh(uint32_t nId) { Close(nId, true); }

void KovObject::PostCloseQuerySh(uint32_t nId) {
    std::weak_ptr<bool> pAlive = pAlive_;
    // The event holds only a weak reference, so it neither keeps the flag alive nor touches this
    // object after its end. Because ids are not reused, a second event for the same query finds a
    // vacant entry and does nothing.
    Application::PostUserEvent([this, pAlive, nId] {
        if (auto p = pAlive.lock(); p && *p) CloseQuerySh(nId);
    });
}

void KovObject::ShowQueryView(uint32_t nId, uint16_t nViewId) {
    KovQueryDocSh* pDoc = GetQuerySh(nId);
    if (!pDoc || nViewId < KOV_VIEWID_SIMPLE || nViewId > KOV_VIEWID_BROWSE) return;
    // In the order of the view ids, not of the slots: view 119 takes index 119 - 117 = 2, the
    // graphic slot.
    static const uint16_t aSlots[] = {KOV_SID_VIEW_SIMPLE, KOV_SID_VIEW_SQL, KOV_SID_VIEW_GRAPHIC, KOV_SID_VIEW_BROWSE};
    Entry& rEntry = aShells_[nId - 1];
    Point aPos;
    Window* pOld = rEntry.pView ? rEntry.pView->GetViewWindow() : nullptr;
    if (pOld) aPos = pOld->GetPosPixel();
    // Done while the old window still listens, since the document first has it write back its
    // text. The new mode is then set before the new window is made.
    pDoc->Execute(aSlots[nViewId - KOV_VIEWID_SIMPLE]);
    // The old window goes before the new one listens to the document.
    rEntry.pView.reset();
    if (fnSwitchView_) rEntry.pView = fnSwitchView_(*this, nId, *pDoc, nViewId);
    // In the old window's place, as far as the new one fits inside the frame.
    if (Window* pNew = pOld && rEntry.pView ? rEntry.pView->GetViewWindow() : nullptr) {
        Point aNewPos = aPos;
        if (Window* pFrame = AppWindow()) {
            const Point aFrame = pFrame->GetPosPixel();
            const Size aOuter = pFrame->GetSizePixel(), aInner = pNew->GetSizePixel();
            // With the frame at x 100 and 1000 wide and a window 600 wide, an old x of 700 becomes
            // 484 and an old x of 50 becomes 100. The outer max wins when the window does not fit,
            // so its upper left corner stays in the frame.
            aNewPos.x = std::max(aFrame.x, std::min(aPos.x, aFrame.x + aOuter.width - aInner.width - 16));
            aNewPos.y = std::max(aFrame.y, std::min(aPos.y, aFrame.y + aOuter.height - aInner.height - 40));
        }
        pNew->SetPosPixel(aNewPos);
    }
}

void KovObject::PostShowQueryView(uint32_t nId, uint16_t nViewId) {
    std::weak_ptr<bool> pAlive = pAlive_;
    Application::PostUserEvent([this, pAlive, nId, nViewId] {
        if (auto p = pAlive.lock(); p && *p) ShowQueryView(nId, nViewId);
    });
}

uint32_t KovObject::CreateTableSh(VrnConnection*, PlxDispatcher*, const String&, uint16_t, uint8_t) {
    // Table documents are not made; the id answered names nothing.
    return uint32_t(aShells_.size() + 1);
}

void KovObject::SetQueryOption(uint32_t, KovQueryOptionType, const String&) {}

String KovObject::GetQueryOption(uint32_t, KovQueryOptionType) const { return String(); }

String KovObject::GetConnectionKey(const String& rKey) {
    return fnChooseSource_ ? fnChooseSource_(AppWindow(), rKey) : String();
}

String KovObject::GetConnectionArgs(const String& rName) const {
    return KovDatabaseList().GetArgsWithoutPassword(rName);
}

std::unique_ptr<VrnConnection> KovObject::OpenConnection(const String& rName) const {
    // This string carries the password, so it goes to the connection manager and is not handed to
    // the caller.
    const String aArgs = KovDatabaseList().GetArgs(rName);
    if (aArgs.IsEmpty()) return nullptr;
    return GetConnectionManager().OpenConnection(aArgs, VrnOrigin::UserSettings);
}

// The connection is made once and stays owned by this object; the pointer holds until
// DestroyAdrConnection or the end of the front end. A failed attempt stores nothing, so the next
// call tries again.
VrnConnection* KovObject::CreateAdrConnection() {
    if (pAdrConnection_) return pAdrConnection_.get();
    const String aName = KovResString(STR_KOV_ADDRESS_SOURCE);
    // Asked beforehand because OpenConnection answers null both for a missing entry and for an
    // unknown kind, and the two get different messages.
    if (KovDatabaseList().GetArgs(aName).IsEmpty()) {
        ErrorBox(AppWindow(), WB_OK, KovResString(STR_KOV_NO_ADDRESS_SOURCE)).Execute();
        return nullptr;
    }
    std::unique_ptr<VrnConnection> pConnection = OpenConnection(aName);
    if (!pConnection) {
        ErrorBox(AppWindow(), WB_OK, KovResString(STR_KOV_NO_ADDRESS_CONNECTION)).Execute();
        return nullptr;
    }
    // OpenConnection answers an unconnected object. One whose status is already an error is not
    // activated, and its own status is shown below.
    if (pConnection->GetStatus().IsSuccess()) pConnection->Activate();
    if (!pConnection->IsOpen()) {
        ShowDbStatus(pConnection->GetStatus());
        return nullptr;
    }
    pAdrConnection_ = std::move(pConnection);
    return pAdrConnection_.get();
}

void KovObject::DestroyAdrConnection() { pAdrConnection_.reset(); }

void KovObject::ShowDbStatus(const VrnStatus& rStatus) {
    if (rStatus.IsSuccess()) return;
    KovDbStatus aStatus;
    aStatus.SetMessage(KOV_STATUS_ERROR, rStatus, STR_KOV_DB_FAILED);
    KovDbStatusDialog(AppWindow(), aStatus).Execute();
}

/*
 * Shows the texts of the one marked form control in a small window and writes edited texts back.
 * Update and Apply both find the control anew through the active view shell and its drawing view,
 * so a changed marking leaves no old pointer behind. The application's functions at the end
 * create, refresh and destroy the browser; whether pBrowser_ is set is the whole on/off state.
 */
#include "app/TxControlBrowser.h"

#include <algorithm>

#include "app/TxApplication.h"
#include "app/TxTabViewShell.h"
#include "drawmodel/DrawObject.h"
#include "obgui/Controls.h"
#include "obgui/FrameWindow.h"
#include "obgui/Window.h"
#include "plxapp/PlxShell.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "rtools/ResourceManager.h"
#include "view/draw/TxDrawView.h"

namespace {

// Title, labels and button (resource strings).
enum : uint16_t {
    STR_BROWSER_TITLE = 26740,
    STR_BROWSER_NAME,
    STR_BROWSER_LABEL,
    STR_BROWSER_MACRO,
    STR_BROWSER_APPLY,
};

String BrowserString(uint16_t nId) {
    static const ResourceManager aRes(String("tabrix3"));
    return aRes.GetString(nId);
}

constexpr int32_t kWidth = 300;
constexpr int32_t kHeight = 128;
constexpr int32_t kMargin = 20;

}  // namespace

TxControlBrowser::TxControlBrowser() : pWindow_(std::make_unique<Window>(nullptr)) {
    pWindow_->SetText(BrowserString(STR_BROWSER_TITLE));
    pWindow_->SetSizePixel(Size(kWidth, kHeight));
    int32_t y = 8;
    // Takes y by reference and moves it on, so the order of the calls is the layout: the fields
    // stand at 8, 38 and 68, and the button at 98 ends at 124 of 128.
    auto Row = [&](std::unique_ptr<FixedText>& rText, std::unique_ptr<Edit>& rEdit, uint16_t nId, uint16_t nLabel) {
        rText = std::make_unique<FixedText>(pWindow_.get(), nId);
        rText->SetText(BrowserString(nLabel));
        rText->SetPosSizePixel(Point(8, y + 3), Size(90, 20));
        rText->Show();
        rEdit = std::make_unique<Edit>(pWindow_.get(), nId);
        rEdit->SetMaxTextLen(255);
        rEdit->SetPosSizePixel(Point(100, y), Size(kWidth - 108, 24));
        rEdit->Show();
        y += 30;
    };
    Row(pNameText_, pName_, 1, STR_BROWSER_NAME);
    Row(pLabelText_, pLabel_, 2, STR_BROWSER_LABEL);
    Row(pMacroText_, pMacro_, 3, STR_BROWSER_MACRO);
    pApply_ = std::make_unique<PushButton>(pWindow_.get(), 4);
    pApply_->SetText(BrowserString(STR_BROWSER_APPLY));
    pApply_->SetPosSizePixel(Point(kWidth - 108, y), Size(100, 26));
    pApply_->SetClickHdl([this](PushButton&) { Apply(); });
    pApply_->Show();
    // Must come last, as it writes to the three fields and the button.
    Update();
}

// Defaulted here because the header only forward-declares the control types, which unique_ptr must
// see whole to delete. The children, declared after pWindow_, are destroyed before it.
TxControlBrowser::~TxControlBrowser() = default;

void TxControlBrowser::Place(const Point& rAppPos, const Size& rAppSize) {
    const Size aSize = pWindow_->GetSizePixel();
    // An application window at x = 100, 800 wide, puts a browser 300 wide at 100 + 800 - 300 - 20
    // = 580.
    const int32_t x = std::max(kMargin, rAppPos.x + rAppSize.width - aSize.width - kMargin);
    const int32_t y = std::max(kMargin, rAppPos.y + rAppSize.height / 2 - aSize.height / 2);
    pWindow_->SetPosSizePixel(Point(x, y), aSize);
    pWindow_->Show();
}

TxDrawView* TxControlBrowser::CurrentView() const {
    TxTabViewShell* pShell = TxTabViewShell::GetActiveViewShell();
    return pShell ? pShell->GetView().GetDrawView() : nullptr;
}

DrawObject* TxControlBrowser::GetControl() const {
    const TxDrawView* pView = CurrentView();
    // Several marked objects count like none.
    if (!pView || pView->GetMarkList().size() != 1) return nullptr;
    DrawObject* p = pView->GetMarkList()[0];
    return p->IsFormControl() ? p : nullptr;
}

void TxControlBrowser::Update() {
    const DrawObject* p = GetControl();
    pName_->SetText(p ? p->GetName() : String());
    pLabel_->SetText(p ? p->GetLabel() : String());
    pMacro_->SetText(p ? p->GetMacro() : String());
    for (Window* w : {static_cast<Window*>(pName_.get()), static_cast<Window*>(pLabel_.get()),
                      static_cast<Window*>(pMacro_.get()), static_cast<Window*>(pApply_.get())})
        w->Enable(p != nullptr);
}

void TxControlBrowser::Apply() {
    TxDrawView* pView = CurrentView();
    // A control found means CurrentView was not null, since GetControl asks it as well, so pView
    // needs no test.
    if (DrawObject* p = GetControl())
        pView->SetControlTexts(p, pName_->GetText(), pLabel_->GetText(), pMacro_->GetText());
}

// ---------------------------------------------------------------------------
// The application's command

void TxApplication::ExecShowBrowser(PlxRequest& rRequest) {
    // Without an argument the command toggles; with one, its value decides. Hiding a browser that
    // is not there leaves the request not done.
    bool bShow = !pBrowser_;
    if (const auto* p = rRequest.GetArgOf<PlxBoolItem>(SID_SHOW_BROWSER)) bShow = p->GetValue();
    if (!bShow) {
        if (!pBrowser_) return;
        DeleteBrowser();
        rRequest.Done();
        return;
    }
    // Placed only when made: a later request to show it refreshes the fields and leaves the window
    // where it stands.
    if (!pBrowser_) {
        pBrowser_ = std::make_unique<TxControlBrowser>();
        Point aPos;
        Size aSize(640, 480);
        if (const FrameWindow* pFrame = GetFrame()) {
            aPos = pFrame->GetPosPixel();
            aSize = pFrame->GetSizePixel();
        }
        pBrowser_->Place(aPos, aSize);
    }
    // It follows the marking of the current document window.
    pBrowser_->Update();
    rRequest.Done();
}

void TxApplication::StateShowBrowser(PlxItemSet& rSet) {
    if (rSet.IsInRange(SID_SHOW_BROWSER)) rSet.Put(PlxUInt16Item(SID_SHOW_BROWSER, pBrowser_ ? 1 : 0));
}

void TxApplication::DeleteBrowser() { pBrowser_.reset(); }

/*
 * Binds a popup window to the state of one slot from its construction to its destruction, and
 * gives tool box controls a default of no popup.
 */
#include "plxapp/PlxToolBoxControl.h"

#include "plxapp/PlxApplication.h"

PlxPopupWindow::PlxPopupWindow(uint16_t nSlot, Window* pParent) : PopupWindow(pParent), nSlot_(nSlot) {
    if (PlxApplication* pApp = PlxApplication::Get()) pApp->GetBindings().Bind(nSlot_, *this);
}

PlxPopupWindow::~PlxPopupWindow() {
    // The bindings keep a raw pointer to this window, so it must be taken out before the window is
    // gone.
    if (PlxApplication* pApp = PlxApplication::Get()) pApp->GetBindings().Unbind(*this);
}

void PlxPopupWindow::StateChanged(uint16_t, const PlxStateAnswer&) {}

void PlxPopupWindow::UpdateState() {
    PlxApplication* pApp = PlxApplication::Get();
    if (!pApp) return;
    pApp->GetBindings().Invalidate(nSlot_);
    pApp->GetBindings().Update(nSlot_);
}

PlxToolBoxControl::~PlxToolBoxControl() = default;

std::unique_ptr<PlxPopupWindow> PlxToolBoxControl::CreatePopupWindow(const PlxToolBoxItem&) { return nullptr; }

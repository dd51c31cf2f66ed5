/*
 * Turns a menu resource into a tree of items, refreshes the items' states, shows them as a popup
 * and answers the chosen slot, or 0 for none. Loading, updating and executing share one request,
 * so Load comes first, then UpdateStates, then Execute; without loaded items Execute answers 0 at
 * once. Execute leaves the showing to the dialog handler, while RunToolkitPopup shows a request as
 * a Qt menu built afresh for each call.
 */
#include "obgui/PopupMenu.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>

#include "obgui/Application.h"
#include "obgui/DialogSeam.h"
#include "obgui/WindowImpl.h"
#include "rtools/ResourceManager.h"

namespace {

// Sub-menus deeper than this are taken as a loop in the resource file.
constexpr int MAX_DEPTH = 8;

// A sub-menu entry's id is the resource id of its own menu, read by recursion. Load starts at
// depth 1, so eight nested levels load and a ninth fails. One failing sub-menu fails the whole
// tree and can leave rOut partly filled.
bool Fill(std::vector<PopupItem>& rOut, const ResourceManager& rManager, uint16_t nResId, int nDepth) {
    std::vector<MenuEntry> aEntries;
    if (nDepth > MAX_DEPTH || !ReadMenuResource(rManager, nResId, aEntries)) return false;
    for (const MenuEntry& e : aEntries) {
        PopupItem a;
        a.eKind = e.eKind;
        a.nId = e.eKind == MENU_SEPARATOR ? 0 : e.nId;
        a.aText = e.aText;
        if (e.eKind == MENU_SUBMENU && !Fill(a.aSub, rManager, e.nId, nDepth + 1)) return false;
        rOut.push_back(std::move(a));
    }
    return true;
}

// Answers whether the list has an enabled command afterwards.
bool Update(std::vector<PopupItem>& rItems, const PopupStateFunc& fnState) {
    bool bAny = false;
    for (PopupItem& r : rItems) {
        if (r.eKind == MENU_COMMAND) {
            PopupSlotState a = fnState ? fnState(r.nId) : PopupSlotState();
            r.bEnabled = a.bEnabled;
            r.bCheckable = a.bCheckable;
            r.bChecked = a.bCheckable && a.bChecked;
            // An empty text keeps the current one, which may come from an earlier update rather
            // than the resource.
            if (!a.aText.IsEmpty()) r.aText = a.aText;
        } else if (r.eKind == MENU_SUBMENU) {
            // A sub-menu without an enabled command, an empty one included, is disabled itself.
            r.bEnabled = Update(r.aSub, fnState);
        }
        bAny = bAny || (r.eKind != MENU_SEPARATOR && r.bEnabled);
    }
    return bAny;
}

// Searches depth first and answers the first match. With bChoosable set, disabled commands are
// passed over and disabled sub-menus are not entered.
const PopupItem* Find(const std::vector<PopupItem>& rItems, uint16_t nSlot, bool bChoosable) {
    for (const PopupItem& r : rItems) {
        if (r.eKind == MENU_COMMAND && r.nId == nSlot && (!bChoosable || r.bEnabled)) return &r;
        if (r.eKind == MENU_SUBMENU && (!bChoosable || r.bEnabled))
            if (const PopupItem* p = Find(r.aSub, nSlot, bChoosable)) return p;
    }
    return nullptr;
}

QString MenuText(const String& r) {
    QString a = QString::fromStdString(r.ToUtf8());
    // Literal ampersands are doubled before the tildes become Qt's mnemonic marks; the other order
    // would double those marks too. "~Cut & Paste" becomes "&Cut && Paste".
    a.replace('&', "&&");
    a.replace('~', '&');
    return a;
}

void Build(QMenu& rMenu, const std::vector<PopupItem>& rItems) {
    for (const PopupItem& r : rItems) {
        switch (r.eKind) {
        case MENU_SEPARATOR:
            rMenu.addSeparator();
            break;
        case MENU_SUBMENU: {
            QMenu* pSub = rMenu.addMenu(MenuText(r.aText));
            pSub->setEnabled(r.bEnabled);
            Build(*pSub, r.aSub);
            break;
        }
        case MENU_COMMAND: {
            QAction* p = rMenu.addAction(MenuText(r.aText));
            p->setData(int(r.nId));
            p->setEnabled(r.bEnabled);
            if (r.bCheckable) {
                p->setCheckable(true);
                p->setChecked(r.bChecked);
            }
            break;
        }
        }
    }
}

}  // namespace

const PopupItem* PopupRequest::FindSlot(uint16_t nSlot) const { return Find(aItems, nSlot, false); }

bool PopupRequest::IsChoosable(uint16_t nSlot) const { return nSlot && Find(aItems, nSlot, true); }

std::vector<String> PopupRequest::GetTexts() const {
    std::vector<String> a;
    for (const PopupItem& r : aItems) a.push_back(r.eKind == MENU_SEPARATOR ? String("-") : r.aText);
    return a;
}

bool PopupMenu::Load(const ResourceManager& rManager, uint16_t nResId) {
    // Cleared first, so a failed load leaves an empty menu, not the previous one.
    aRequest_ = PopupRequest();
    std::vector<PopupItem> aItems;
    if (!Fill(aItems, rManager, nResId, 1)) return false;
    aRequest_.nResId = nResId;
    aRequest_.aItems = std::move(aItems);
    return true;
}

void PopupMenu::UpdateStates(const PopupStateFunc& fnState) { Update(aRequest_.aItems, fnState); }

uint16_t PopupMenu::Execute(Window* pWindow, const Point& rPos) {
    if (aRequest_.aItems.empty()) return 0;
    uint16_t nSlot = 0;
    {
        const Application::ModalRun aRun;
        nSlot = GetDialogHandler().RunPopup(aRequest_, pWindow, rPos);
    }
    // The handler's answer is checked against the items: an unknown or disabled slot counts as no
    // choice.
    return aRequest_.IsChoosable(nSlot) ? nSlot : 0;
}

uint16_t RunToolkitPopup(const PopupRequest& rRequest, Window* pWindow, const Point& rPos) {
    QWidget* pWidget = WindowImpl::WidgetOf(pWindow ? pWindow : Application::GetAppWindow());
    QMenu aMenu(pWidget);
    Build(aMenu, rRequest.aItems);
    const QPoint aAt(rPos.x, rPos.y);
    // The position is relative to the widget; without one it is taken as a screen position.
    QAction* p = aMenu.exec(pWidget ? pWidget->mapToGlobal(aAt) : aAt);
    // exec gives null when the menu is dismissed without a choice.
    return p ? uint16_t(p->data().toInt()) : 0;
}

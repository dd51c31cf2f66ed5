/*
 * Builds the main window on a QMainWindow: menus, tool boxes and shortcuts are read from resources
 * and tied to slot numbers, and what the user chooses goes to the FrameClient. Controls keeps the
 * slot states and the actions that show them, so one SetSlotEnabled or SetSlotChecked reaches menu
 * entries and buttons alike. A slot counts as disabled until SetSlotEnabled or an accelerator
 * names it. Call SetAccelerators before SetMenuBar, because entries take their shortcut text while
 * the menus are built. The client's UpdateSlots runs before a menu shows or a shortcut acts.
 */
#include "obgui/FrameWindow.h"

#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtGui/QCursor>
#include <QtGui/QKeySequence>
#include <QtGui/QShortcut>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>

#include "obgui/GuiApplication.h"
#include "obgui/Resource.h"
#include "obgui/WindowImpl.h"
#include "rtools/ResourceManager.h"

namespace {

QString ToQ(const String& r) { return QString::fromStdString(r.ToUtf8()); }

// "~Datei" -> "&Datei" (and a literal "&" doubled).
QString MenuText(const String& r) {
    QString a = ToQ(r);
    // The literal & is doubled before ~ becomes &, or the mnemonic would be doubled too: "~A&B"
    // gives "&A&&B".
    a.replace('&', "&&");
    a.replace('~', '&');
    return a;
}

// Translates a key code with its modifier bits into Qt's combined value. Letters, digits and
// function keys are mapped by their distance from the first of their run, so both sides must be
// consecutive. 0 means no counterpart, and SetAccelerators skips such an entry.
int ToQtKey(uint16_t nCode) {
    const uint16_t n = nCode & KEY_CODE;
    int nKey = 0;
    if (n >= KEY_A && n <= KEY_Z)
        nKey = Qt::Key_A + (n - KEY_A);
    else if (n >= KEY_0 && n <= KEY_9)
        nKey = Qt::Key_0 + (n - KEY_0);
    else if (n >= KEY_F1 && n <= KEY_F12)
        nKey = Qt::Key_F1 + (n - KEY_F1);
    else {
        switch (n) {
        case KEY_DELETE:
            nKey = Qt::Key_Delete;
            break;
        case KEY_INSERT:
            nKey = Qt::Key_Insert;
            break;
        case KEY_HOME:
            nKey = Qt::Key_Home;
            break;
        case KEY_END:
            nKey = Qt::Key_End;
            break;
        case KEY_PAGEUP:
            nKey = Qt::Key_PageUp;
            break;
        case KEY_PAGEDOWN:
            nKey = Qt::Key_PageDown;
            break;
        case KEY_RETURN:
            nKey = Qt::Key_Return;
            break;
        default:
            return 0;
        }
    }
    if (nCode & KEY_SHIFT) nKey |= Qt::SHIFT;
    if (nCode & KEY_MOD1) nKey |= Qt::CTRL;
    if (nCode & KEY_MOD2) nKey |= Qt::ALT;
    return nKey;
}

class FrameWidget final : public QMainWindow {
public:
    explicit FrameWidget(FrameClient* pClient) : pClient_(pClient) {}
    // Set by FrameWindow::Close once the client has agreed, so that closeEvent does not ask a
    // second time. A close from the window system finds it false and asks.
    bool bClosing = false;

protected:
    void closeEvent(QCloseEvent* pEvt) override {
        if (bClosing || !pClient_ || pClient_->QueryClose())
            pEvt->accept();
        else
            pEvt->ignore();
    }

private:
    FrameClient* pClient_;
};

std::unique_ptr<WindowImpl> MakeFrameImpl(FrameClient* pClient) {
    EnsureGuiApplication();
    NoteWindowMade();
    auto pImpl = std::make_unique<WindowImpl>(nullptr);
    pImpl->pWidget = new FrameWidget(pClient);
    return pImpl;
}

}  // namespace

// The toolkit side of a frame: the actions, boxes and shortcuts of the slots and the slots'
// states. The actions, menus and boxes are not owned here; their Qt parents delete them.
struct FrameWindow::Controls {
    FrameWidget* pFrame = nullptr;
    std::multimap<uint16_t, QAction*> aActions;  // slot -> entries and buttons
    std::map<uint16_t, bool> aEnabled;
    std::map<uint16_t, bool> aChecked;
    std::vector<QToolBar*> aToolBars;
    std::multimap<uint16_t, QAction*> aToolBarActions;  // slot -> tool-box buttons
    std::vector<QShortcut*> aShortcuts;
    std::map<uint16_t, String> aKeyTexts;  // slot -> shortcut text of its menu entries
    std::vector<QMenu*> aSubMenus;         // parents before their children
    // The menu entries whose text a state changed, with their own text.
    std::map<QAction*, QString> aResourceTexts;

    // A sub-menu whose entries are all disabled is disabled itself.
    void RefreshSubMenus() {
        // Backwards, so that children come first: a parent counts a sub-menu's menuAction as an
        // entry and must see its new state. A sub-menu holding only a disabled sub-menu is thereby
        // disabled in the same pass.
        for (auto it = aSubMenus.rbegin(); it != aSubMenus.rend(); ++it) {
            bool bAny = false;
            for (QAction* p : (*it)->actions())
                if (!p->isSeparator() && p->isEnabled()) bAny = true;
            (*it)->menuAction()->setEnabled(bAny);
        }
    }

    // Makes the entry or button of a slot and enters it in aActions, where later state changes
    // find it. pOwner becomes its parent, by which SetSlotText tells menu entries from buttons.
    QAction* MakeAction(QObject* pOwner, FrameWindow& rFrame, FrameClient* pClient, uint16_t nSlot,
                        const QString& rText) {
        auto* pAction = new QAction(rText, pOwner);
        QObject::connect(pAction, &QAction::triggered, [pClient, nSlot, &rFrame] {
            if (pClient && rFrame.IsSlotEnabled(nSlot)) pClient->ExecuteSlot(nSlot);
        });
        pAction->setEnabled(rFrame.IsSlotEnabled(nSlot));
        aActions.emplace(nSlot, pAction);
        return pAction;
    }

    // Fills pMenu from the resource and descends into sub-menus, whose entry id names the next
    // resource. An unreadable resource or a depth beyond 8 ends the whole build with false; the
    // limit also stops resources that refer to each other in a circle.
    bool FillMenu(QMenu* pMenu, const ResourceManager& rManager, uint16_t nResId, FrameWindow& rFrame,
                  FrameClient* pClient, int nDepth) {
        std::vector<MenuEntry> aEntries;
        if (nDepth > 8 || !ReadMenuResource(rManager, nResId, aEntries)) return false;
        for (const MenuEntry& e : aEntries) {
            switch (e.eKind) {
            case MENU_SEPARATOR:
                pMenu->addSeparator();
                break;
            case MENU_SUBMENU: {
                QMenu* pSub = pMenu->addMenu(MenuText(e.aText));
                // Entered before the descent, which gives the order RefreshSubMenus relies on.
                aSubMenus.push_back(pSub);
                if (!FillMenu(pSub, rManager, e.nId, rFrame, pClient, nDepth + 1)) return false;
                break;
            }
            case MENU_COMMAND: {
                QString aText = MenuText(e.aText);
                // Qt shows what follows a tab in the shortcut column without binding a key;
                // SetAccelerators binds it. A text with its own tab part keeps that.
                if (!aText.contains('\t') && aKeyTexts.count(e.nId)) aText += '\t' + ToQ(aKeyTexts[e.nId]);
                pMenu->addAction(MakeAction(pMenu, rFrame, pClient, e.nId, aText));
                break;
            }
            }
        }
        QObject::connect(pMenu, &QMenu::aboutToShow, [pClient] {
            if (pClient) pClient->UpdateSlots();
        });
        return true;
    }
};

FrameWindow::FrameWindow(FrameClient* pClient)
    : Window(nullptr, 0, MakeFrameImpl(pClient)), pClient_(pClient), pControls_(std::make_unique<Controls>()) {
    pControls_->pFrame = static_cast<FrameWidget*>(GetImpl()->pWidget.data());
    pControls_->pFrame->resize(800, 600);
    // The program's context menus are its windows' own; the toolkit's menu
    // of tool bars (an entry without a text) must not show over the frame.
    pControls_->pFrame->setContextMenuPolicy(Qt::PreventContextMenu);
}

FrameWindow::~FrameWindow() {
    // The client window is not owned: take it out before the frame dies.
    if (pControls_->pFrame) {
        if (QWidget* p = pControls_->pFrame->centralWidget()) {
            pControls_->pFrame->takeCentralWidget();
            p->setParent(nullptr);
        }
    }
}

// The sub-menu entries of the top resource become the titles; other kinds are skipped and do not
// count as positions for GetMenuEntryTexts. The bar is handed to the frame only after every menu
// could be read.
bool FrameWindow::SetMenuBar(const ResourceManager& rManager, uint16_t nResId) {
    std::vector<MenuEntry> aTop;
    if (!ReadMenuResource(rManager, nResId, aTop)) return false;
    auto* pBar = new QMenuBar();
    for (const MenuEntry& e : aTop) {
        if (e.eKind != MENU_SUBMENU) continue;
        QMenu* pMenu = pBar->addMenu(MenuText(e.aText));
        if (!pControls_->FillMenu(pMenu, rManager, e.nId, *this, pClient_, 1)) {
            delete pBar;
            return false;
        }
    }
    pControls_->pFrame->setMenuBar(pBar);
    return true;
}

// Builds a box of text buttons from a menu resource; sub-menu entries get no button. The object
// name made from nResId is the key by which nBeside, HasToolBox, ShowToolBox and IsToolBoxShown
// find the box. If nBeside is 0 or names no box, nPosition decides.
bool FrameWindow::AddToolBox(const ResourceManager& rManager, uint16_t nResId, uint16_t nPosition, uint16_t nBeside) {
    std::vector<MenuEntry> aEntries;
    if (!ReadMenuResource(rManager, nResId, aEntries)) return false;
    auto* pBar = new QToolBar(pControls_->pFrame);
    pBar->setObjectName(QString("toolbox%1").arg(nResId));
    pBar->setMovable(false);
    pBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const MenuEntry& e : aEntries) {
        if (e.eKind == MENU_SEPARATOR)
            pBar->addSeparator();
        else if (e.eKind == MENU_COMMAND && pClient_ && pClient_->HasSlotPopup(e.nId)) {
            // Such a button opens the client's popup instead of executing the slot, so it bypasses
            // MakeAction and has to be entered in aActions here to follow the slot's state.
            auto* p = new QAction(ToQ(e.aText).remove('~') + QString::fromUtf8(" \u25BE"), pBar);
            const uint16_t nSlot = e.nId;
            const bool bBottom = nPosition == 2;
            QObject::connect(p, &QAction::triggered, [this, pBar, p, nSlot, bBottom] {
                if (!pClient_ || !IsSlotEnabled(nSlot)) return;
                // Below a button of a row at the top, above one at the bottom.
                QWidget* pButton = pBar->widgetForAction(p);
                const QPoint aCorner = bBottom ? QPoint(0, 0) : QPoint(0, pButton ? pButton->height() : 0);
                const QPoint a = pButton ? pButton->mapToGlobal(aCorner) : QCursor::pos();
                pClient_->OpenSlotPopup(nSlot, Point(a.x(), a.y()), bBottom ? 3 : 1);
            });
            p->setEnabled(IsSlotEnabled(nSlot));
            pControls_->aActions.emplace(nSlot, p);
            pControls_->aToolBarActions.emplace(nSlot, p);
            pBar->addAction(p);
        } else if (e.eKind == MENU_COMMAND) {
            QAction* p = pControls_->MakeAction(pBar, *this, pClient_, e.nId, ToQ(e.aText).remove('~'));
            pControls_->aToolBarActions.emplace(e.nId, p);
            pBar->addAction(p);
        }
    }
    // Beside another tool box: in its row (which keeps its height when one
    // of the two hides).
    for (QToolBar* pOther : pControls_->aToolBars)
        if (nBeside && pOther->objectName() == QString("toolbox%1").arg(nBeside)) {
            pBar->setOrientation(pOther->orientation());
            // insertToolBar puts the new box in front of pOther, not behind it.
            pControls_->pFrame->insertToolBar(pOther, pBar);
            pControls_->aToolBars.push_back(pBar);
            return true;
        }
    // Position 0 is the first row, position 1 the row below it, position 2
    // a row at the bottom.
    if (nPosition == 2) {
        pControls_->pFrame->addToolBar(Qt::BottomToolBarArea, pBar);
    } else {
        if (nPosition > 0 && !pControls_->aToolBars.empty()) pControls_->pFrame->addToolBarBreak();
        pControls_->pFrame->addToolBar(Qt::TopToolBarArea, pBar);
    }
    pControls_->aToolBars.push_back(pBar);
    return true;
}

// Binds each key to its slot and notes its text for menu entries built later. With two keys for
// one slot both work, and the later one's text is kept.
bool FrameWindow::SetAccelerators(const ResourceManager& rManager, uint16_t nResId) {
    std::vector<AcceleratorEntry> aKeys;
    if (!ReadAcceleratorResource(rManager, nResId, aKeys)) return false;
    for (const AcceleratorEntry& e : aKeys) {
        const int nKey = ToQtKey(e.nKeyCode);
        if (!nKey) continue;
        auto* p = new QShortcut(QKeySequence(nKey), pControls_->pFrame);
        const uint16_t nSlot = e.nSlot;
        QObject::connect(p, &QShortcut::activated, [this, nSlot] {
            // No menu need have opened before the key, so the states may be stale; ChooseSlot then
            // refuses a slot that is now disabled.
            if (pClient_) pClient_->UpdateSlots();
            ChooseSlot(nSlot);
        });
        pControls_->aShortcuts.push_back(p);
        pControls_->aKeyTexts[e.nSlot] = e.aKeyText;
        // emplace leaves a state already set untouched; only a slot without one starts out
        // enabled.
        pControls_->aEnabled.emplace(nSlot, true);
    }
    return true;
}

// setCentralWidget would delete the widget it replaces, and the client window is not owned, so the
// old one is taken out first. Without a new widget the middle stays empty.
void FrameWindow::SetClientWindow(Window* pWindow) {
    if (QWidget* pOld = pControls_->pFrame->centralWidget()) {
        pControls_->pFrame->takeCentralWidget();
        pOld->setParent(nullptr);
    }
    if (QWidget* p = WindowImpl::WidgetOf(pWindow)) pControls_->pFrame->setCentralWidget(p);
}

void FrameWindow::SetSlotEnabled(uint16_t nSlot, bool bEnabled) {
    pControls_->aEnabled[nSlot] = bEnabled;
    auto [it, end] = pControls_->aActions.equal_range(nSlot);
    for (; it != end; ++it) it->second->setEnabled(bEnabled);
    pControls_->RefreshSubMenus();
}

void FrameWindow::SetSlotChecked(uint16_t nSlot, bool bChecked) {
    pControls_->aChecked[nSlot] = bChecked;
    auto [it, end] = pControls_->aActions.equal_range(nSlot);
    for (; it != end; ++it) {
        // From here on Qt flips the mark itself at a click without touching aChecked, so the
        // client has to set the state again. setChecked does not raise triggered, so no slot is
        // executed.
        it->second->setCheckable(true);
        it->second->setChecked(bChecked);
    }
}

// Replaces the text of a slot's menu entries; an empty text brings back their own. If an entry
// reads "&Undo", a tab and "Ctrl+Z", the text "Undo Typing" begins with the plain form "Undo", so
// the result is "&Undo Typing" with the old tab part.
void FrameWindow::SetSlotText(uint16_t nSlot, const String& rText) {
    auto [it, end] = pControls_->aActions.equal_range(nSlot);
    for (; it != end; ++it) {
        QAction* p = it->second;
        if (!qobject_cast<QMenu*>(p->parent())) continue;  // a button keeps its text
        auto itOld = pControls_->aResourceTexts.find(p);
        if (rText.IsEmpty()) {
            if (itOld == pControls_->aResourceTexts.end()) continue;
            p->setText(itOld->second);
            pControls_->aResourceTexts.erase(itOld);
            continue;
        }
        // Saved at the first change only, so that later changes start from the entry's own text
        // and not from a changed one.
        if (itOld == pControls_->aResourceTexts.end()) itOld = pControls_->aResourceTexts.emplace(p, p->text()).first;
        QString aText = MenuText(rText);
        const int nTab = itOld->second.indexOf('\t');
        // A text that begins with the entry's own keeps its mnemonic.
        const QString aOwn = nTab >= 0 ? itOld->second.left(nTab) : itOld->second;
        QString aPlain;
        for (qsizetype i = 0; i < aOwn.size(); ++i) {
            if (aOwn[i] == '&' && ++i >= aOwn.size()) break;  // "&x" shows x, "&&" shows &
            aPlain += aOwn[i];
        }
        if (!aPlain.isEmpty() && aText.startsWith(aPlain)) aText = aOwn + aText.mid(aPlain.size());
        if (nTab >= 0) aText += itOld->second.mid(nTab);
        p->setText(aText);
    }
}

bool FrameWindow::IsSlotEnabled(uint16_t nSlot) const {
    auto it = pControls_->aEnabled.find(nSlot);
    return it != pControls_->aEnabled.end() && it->second;
}

bool FrameWindow::IsSlotChecked(uint16_t nSlot) const {
    auto it = pControls_->aChecked.find(nSlot);
    return it != pControls_->aChecked.end() && it->second;
}

std::vector<uint16_t> FrameWindow::GetBoundSlots() const {
    std::vector<uint16_t> a;
    // aActions is ordered by slot, so repeats are adjacent and comparing with the last one is
    // enough. Slots that have only a key are appended afterwards, which is why the sort follows.
    for (const auto& [n, p] : pControls_->aActions)
        if (a.empty() || a.back() != n) a.push_back(n);
    for (const auto& [n, t] : pControls_->aKeyTexts)
        if (std::find(a.begin(), a.end(), n) == a.end()) a.push_back(n);
    std::sort(a.begin(), a.end());
    return a;
}

std::vector<String> FrameWindow::GetMenuBarTitles() const {
    std::vector<String> a;
    if (QMenuBar* pBar = pControls_->pFrame->menuBar())
        for (QAction* p : pBar->actions()) a.push_back(String::FromUtf8(p->text().replace('&', '~').toStdString()));
    return a;
}

std::vector<String> FrameWindow::GetMenuEntryTexts(uint16_t nMenuPos) const {
    std::vector<String> a;
    QMenuBar* pBar = pControls_->pFrame->menuBar();
    if (!pBar || nMenuPos >= pBar->actions().size()) return a;
    QMenu* pMenu = pBar->actions()[nMenuPos]->menu();
    if (!pMenu) return a;
    for (QAction* p : pMenu->actions())
        a.push_back(p->isSeparator() ? String("-") : String::FromUtf8(p->text().replace('&', '~').toStdString()));
    return a;
}

uint16_t FrameWindow::GetToolBoxCount() const { return uint16_t(pControls_->aToolBars.size()); }

bool FrameWindow::HasToolBox(uint16_t nResId) const {
    const QString aName = QString("toolbox%1").arg(nResId);
    for (const QToolBar* p : pControls_->aToolBars)
        if (p->objectName() == aName) return true;
    return false;
}

void FrameWindow::ShowToolBox(uint16_t nResId, bool bShow) {
    const QString aName = QString("toolbox%1").arg(nResId);
    for (QToolBar* p : pControls_->aToolBars)
        if (p->objectName() == aName) p->setVisible(bShow);
}

bool FrameWindow::IsToolBoxShown(uint16_t nResId) const {
    const QString aName = QString("toolbox%1").arg(nResId);
    // isHidden looks at the box's own state, so a box can count as shown while the frame itself is
    // not visible.
    for (const QToolBar* p : pControls_->aToolBars)
        if (p->objectName() == aName) return !p->isHidden();
    return false;
}

// True says that the slot was handed to the client, not what came of it.
bool FrameWindow::ChooseSlot(uint16_t nSlot) {
    if (!IsSlotEnabled(nSlot) || !pClient_) return false;
    pClient_->ExecuteSlot(nSlot);
    return true;
}

bool FrameWindow::ClickToolBoxButton(uint16_t nSlot) {
    if (!IsSlotEnabled(nSlot)) return false;
    const auto it = pControls_->aToolBarActions.find(nSlot);
    if (it == pControls_->aToolBarActions.end()) return false;
    // Takes the way of a click, so a popup button opens its popup here, where ChooseSlot would
    // execute the slot.
    it->second->trigger();
    return true;
}

void FrameWindow::Maximize() {
    if (pControls_->pFrame) pControls_->pFrame->showMaximized();
}

bool FrameWindow::Close() {
    if (!pControls_->pFrame) return true;
    if (pClient_ && !pClient_->QueryClose()) return false;
    // Must be set before close(), whose closeEvent would otherwise put the question to the client
    // again.
    pControls_->pFrame->bClosing = true;
    pControls_->pFrame->close();
    return true;
}

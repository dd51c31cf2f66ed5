/*
 * Keeps the items in a vector and rebuilds a Qt tool bar from it whenever items are added or
 * cleared. The vector is the authority: the check marks on the buttons are copied from it, and
 * queries are answered from it. A user's click and a script's Click take the same path to the
 * select handler.
 */
#include "obgui/ToolBox.h"

#include <QtGui/QAction>
#include <QtWidgets/QToolBar>

#include "obgui/GuiApplication.h"
#include "obgui/Resource.h"
#include "obgui/WindowImpl.h"

namespace {

std::unique_ptr<WindowImpl> MakeToolBoxImpl(Window* pParent) {
    EnsureGuiApplication();
    NoteWindowMade();
    auto pImpl = std::make_unique<WindowImpl>(nullptr);
    auto* pBar = new QToolBar(WindowImpl::WidgetOf(pParent));
    pBar->setMovable(false);
    pBar->setFloatable(false);
    pBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    pImpl->pWidget = pBar;
    return pImpl;
}

QToolBar* BarOf(const Window& r) { return qobject_cast<QToolBar*>(WindowImpl::WidgetOf(&r)); }

}  // namespace

ToolBox::ToolBox(Window* pParent) : Window(pParent, 0, MakeToolBoxImpl(pParent)) {}

ToolBox::~ToolBox() = default;

bool ToolBox::Load(const ResourceManager& rManager, uint16_t nResId) {
    std::vector<MenuEntry> aEntries;
    // The entries are read into a local list first, so a failed read leaves the box as it was. A
    // successful one adds to the items already there.
    if (!ReadMenuResource(rManager, nResId, aEntries)) return false;
    for (const MenuEntry& e : aEntries) {
        if (e.eKind == MENU_SEPARATOR)
            aItems_.push_back({0, String(), false});
        else if (e.eKind == MENU_COMMAND)
            aItems_.push_back({e.nId, e.aText, false});
    }
    ShowItems();
    return true;
}

void ToolBox::InsertItem(uint16_t nId, const String& rText) {
    aItems_.push_back({nId, rText, false});
    ShowItems();
}

void ToolBox::InsertSeparator() {
    aItems_.push_back({0, String(), false});
    ShowItems();
}

void ToolBox::Clear() {
    aItems_.clear();
    ShowItems();
}

String ToolBox::GetItemText(uint16_t nId) const {
    // Id 0 marks separators, so asking for it finds nothing.
    for (const Item& r : aItems_)
        if (r.nId == nId && nId) return r.aText;
    return String();
}

void ToolBox::CheckItem(uint16_t nId, bool bCheck) {
    bool bChanged = false;
    for (Item& r : aItems_)
        if (r.nId == nId && nId && r.bChecked != bCheck) {
            r.bChecked = bCheck;
            bChanged = true;
        }
    if (!bChanged) return;
    // Sets the existing buttons instead of rebuilding the bar. In Qt, setChecked does not emit
    // triggered, so checking an item from the program does not run the select handler.
    if (QToolBar* pBar = BarOf(*this))
        for (QAction* p : pBar->actions())
            if (p->data().toUInt() == nId) p->setChecked(bCheck);
}

bool ToolBox::IsItemChecked(uint16_t nId) const {
    for (const Item& r : aItems_)
        if (r.nId == nId && nId) return r.bChecked;
    return false;
}

void ToolBox::SetAlign(uint16_t nAlign) {
    nAlign_ = nAlign;
    if (QToolBar* pBar = BarOf(*this))
        pBar->setOrientation(nAlign == 0 || nAlign == 2 ? Qt::Vertical : Qt::Horizontal);
}

Size ToolBox::CalcWindowSizePixel() const {
    QToolBar* pBar = BarOf(*this);
    if (!pBar) return Size();
    // The bar is laid out afresh first, so that the hint fits the present items and orientation.
    pBar->adjustSize();
    const QSize a = pBar->sizeHint();
    return Size(a.width(), a.height());
}

void ToolBox::Click(uint16_t nId) {
    if (!nId || !IsEnabled()) return;
    bool bKnown = false;
    for (const Item& r : aItems_)
        if (r.nId == nId) bKnown = true;
    if (!bKnown) return;
    // The id is valid just while the handler runs; it goes back to 0 afterwards.
    nCurItem_ = nId;
    if (fnSelect_) fnSelect_(*this);
    nCurItem_ = 0;
}

void ToolBox::ShowItems() {
    QToolBar* pBar = BarOf(*this);
    if (!pBar) return;
    pBar->clear();
    for (const Item& r : aItems_) {
        if (!r.nId) {
            pBar->addSeparator();
            continue;
        }
        // The tilde is removed from the caption but stays in the stored text: "~Bold" shows as
        // "Bold", while GetItemText returns "~Bold".
        QAction* p = pBar->addAction(QString::fromStdString(r.aText.ToUtf8()).remove(QLatin1Char('~')));
        p->setData(uint(r.nId));
        p->setCheckable(true);
        p->setChecked(r.bChecked);
        const uint16_t nId = r.nId;
        // Qt has already toggled the checkable button when this runs, so the stored state is put
        // back before the handler is called. The id is captured by value because the loop's item
        // may be gone by then.
        QObject::connect(p, &QAction::triggered, [this, nId, p] {
            // The check follows the state the box is told, not the click.
            p->setChecked(IsItemChecked(nId));
            Click(nId);
        });
    }
}

/*
 * Shows the scenarios of a table in a pop-up and applies the one double-clicked. The slot's state
 * comes in through StateChanged: a list of texts fills the list box, a single text selects the
 * entry of that name. Selecting an entry puts its comment into the text field of the window, while
 * a double click sends the name back through the dispatcher. The list box reaches the text field
 * through its reference to the window, so it must not be filled before the window's members are
 * constructed.
 */
#include "app/TxScenarioWindow.h"

#include <algorithm>

#include "app/TxTableCommands.h"
#include "obgui/Application.h"
#include "plxapp/PlxApplication.h"
#include "plxapp/PlxSlotItems.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxStringItem.h"
#include "rtools/ResourceManager.h"

namespace {

// Pixels: the list's margin, the window's output size (100 x 140 dialog
// units at the program's font).
constexpr int32_t kMargin = 4;
// At this size the list covers 4 to 144, the label starts at 148 and the comment at 166, which
// leaves the comment 80 pixels above the lower margin.
constexpr int32_t kWidth = 210;
constexpr int32_t kHeight = 250;
constexpr int32_t kListHeight = 140;
constexpr int32_t kLabelHeight = 18;
constexpr uint16_t STR_COMMENT = 1;

// 0 asks for the title of the window resource itself, another number for an entry of its string
// list.
String WindowText(uint16_t nId) {
    const ResourceManager aRes(Application::GetAppName());
    return nId ? aRes.GetListString(RID_TX_SCENARIO_WINDOW, nId) : aRes.GetString(RID_TX_SCENARIO_WINDOW);
}

}  // namespace

TxScenarioListBox::TxScenarioListBox(TxScenarioWindow& rWindow, Window* pParent)
    : ListBox(pParent, 1), rWindow_(rWindow) {
    SetSelectHdl([this](ListBox&) { ShowSelected(); });
    SetDoubleClickHdl([this](ListBox&) { Apply(); });
}

void TxScenarioListBox::FillList(const std::vector<String>& rList) {
    Clear();
    aCopy_.clear();
    // Two or more texts are pairs, so the names sit at the even positions; a lone text is the
    // comment of a scenario table and adds no entry.
    if (rList.size() >= 2) {
        aCopy_ = rList;
        for (size_t i = 0; i < aCopy_.size(); i += 2) InsertEntry(aCopy_[i]);
        rWindow_.GetTextField().SetText(String());
    } else if (rList.size() == 1) {
        rWindow_.GetTextField().SetText(rList[0]);
    }
    // Taken after the filling, as Escape compares with the selection of the new list.
    RememberSelection();
}

void TxScenarioListBox::ShowSelected() {
    const uint16_t nPos = GetSelectEntryPos();
    if (nPos == LISTBOX_ENTRY_NOTFOUND) return;
    // Entry 0 has its comment at 1, entry 2 at 5. If the list ends in a name without a comment,
    // the index lies past the end and the field is emptied.
    const size_t nComment = 2 * size_t(nPos) + 1;
    rWindow_.GetTextField().SetText(nComment < aCopy_.size() ? aCopy_[nComment] : String());
}

// Nothing is sent without a selected name or a pool for the arguments. The command runs before
// Execute returns, so the invalidation that follows makes the controls ask for the state after the
// change.
void TxScenarioListBox::Apply() {
    const String aName = GetSelectEntry();
    PlxApplication* pApp = PlxApplication::Get();
    if (aName.IsEmpty() || !pApp || !pApp->GetPool()) return;
    PlxItemSet aArgs(*pApp->GetPool(), TX_SID_SELECT_SCENARIO, TX_SID_SELECT_SCENARIO);
    aArgs.Put(PlxStringItem(TX_SID_SELECT_SCENARIO, aName));
    pApp->GetDispatcher().Execute(TX_SID_SELECT_SCENARIO, PLX_CALL_SYNCHRON, &aArgs);
    pApp->GetBindings().InvalidateAll();
}

// The list is given the window while the label and the comment are not yet constructed; it may
// just store the reference there. UpdateState comes last, when the controls that a state writes to
// exist and have their places.
TxScenarioWindow::TxScenarioWindow(uint16_t nSlot, Window* pParent)
    : PlxPopupWindow(nSlot, pParent), aList_(*this, this), aLabel_(this, 1), aComment_(this, 1, WB_READONLY) {
    SetText(WindowText(0));
    aLabel_.SetText(WindowText(STR_COMMENT));
    aList_.Show();
    aLabel_.Show();
    aComment_.Show();
    SetSizePixel(Size(kWidth, kHeight));
    Resize();
    UpdateState();
}

TxScenarioWindow::~TxScenarioWindow() = default;

void TxScenarioWindow::Resize() {
    const Size aSize = GetOutputSizePixel();
    // The limit at 0 here and for the comment's height keeps a very small window from producing
    // negative sizes. List and label have fixed heights; the comment takes what remains.
    const int32_t nWidth = std::max<int32_t>(aSize.width - 2 * kMargin, 0);
    aList_.SetPosSizePixel(Point(kMargin, kMargin), Size(nWidth, kListHeight));
    const int32_t nLabelTop = kMargin + kListHeight + kMargin;
    aLabel_.SetPosSizePixel(Point(kMargin, nLabelTop), Size(nWidth, kLabelHeight));
    const int32_t nTop = nLabelTop + kLabelHeight;
    aComment_.SetPosSizePixel(Point(kMargin, nTop), Size(nWidth, std::max<int32_t>(aSize.height - nTop - kMargin, 0)));
}

void TxScenarioWindow::StateChanged(uint16_t, const PlxStateAnswer& rState) {
    const PlxPoolItem* pItem = rState.IsEnabled() ? rState.pItem.get() : nullptr;
    if (!pItem) {
        // Passing false takes the selection away from the entry, so a disabled list shows none.
        aList_.SelectEntryPos(aList_.GetSelectEntryPos(), false);
        aList_.Enable(false);
        return;
    }
    aList_.Enable(true);
    if (pItem->IsA(PlxStringListItem::StaticType())) {
        aList_.FillList(static_cast<const PlxStringListItem*>(pItem)->GetList());
    } else if (pItem->IsA(PlxStringItem::StaticType())) {
        const String& rName = static_cast<const PlxStringItem*>(pItem)->GetValue();
        const uint16_t nPos = rName.IsEmpty() ? LISTBOX_ENTRY_NOTFOUND : aList_.GetEntryPos(rName);
        // An empty name means that no scenario is active; it is treated like a name missing from
        // the list, and the selection goes.
        if (nPos == LISTBOX_ENTRY_NOTFOUND)
            aList_.SelectEntryPos(aList_.GetSelectEntryPos(), false);
        else
            aList_.SelectEntryPos(nPos);
    }
}

void TxScenarioWindow::KeyInput(const KeyEvent& rEvt) {
    switch (rEvt.GetKeyCode()) {
    case KEY_RETURN:
        aList_.ShowSelected();
        break;
    case KEY_ESCAPE:
        // With the selection unchanged Escape closes the window; otherwise it first goes back to
        // the remembered entry, and a second Escape then closes.
        if (aList_.GetSelectEntry() == aList_.GetRemembered()) {
            EndPopupMode();
            break;
        }
        if (aList_.GetRemembered().IsEmpty()) {
            aList_.SelectEntryPos(aList_.GetSelectEntryPos(), false);
            // Emptied by hand, because ShowSelected returns early without a selection and would
            // leave the old comment standing.
            aComment_.SetText(String());
        } else
            aList_.SelectEntryPos(aList_.GetEntryPos(aList_.GetRemembered()));
        aList_.ShowSelected();
        break;
    default:
        PlxPopupWindow::KeyInput(rEvt);
    }
}

/*
 * Runs tab dialogs over a set of cell attributes. Pages are filled from the input set as they are
 * added, and OK goes through two passes: first the dialog's own check and that of each page, then
 * the writing, so a refusal leaves nothing changed. Derived classes hook in with CheckOwn and
 * FillOwn; the style dialog uses them for name and parent, which go straight into the style
 * instead of the output set.
 */
#include "dialogs/TxCellAttrDialog.h"

#include <iterator>

#include "core/TxAttrItems.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxStyleSheet.h"

namespace {

// Strings of the style dialog's list.
constexpr uint16_t STR_STYLE_NAME_EMPTY = 1;
constexpr uint16_t STR_STYLE_NAME_TAKEN = 2;
constexpr uint16_t STR_NO_PARENT = 3;
constexpr uint16_t STR_MANAGE_TAB = 4;
// The tab texts of the cell pages in the cell attribute dialog's list.
constexpr uint16_t STR_TAB_FIRST = 1020;

}  // namespace

TxAttrTabDialog::TxAttrTabDialog(Window* pParent, uint16_t nResId, const PlxItemSet& rSet)
    : TxModalDialog(pParent, nResId), rSet_(rSet), aTabs_(this, 1) {
    aOk_.SetClickHdl([this](PushButton&) { Ok(); });
}

TxAttrTabDialog::~TxAttrTabDialog() = default;

void TxAttrTabDialog::AddPage(uint16_t nId, const String& rText, std::unique_ptr<TxAttrPage> pPage) {
    pPage->Reset(rSet_);
    aTabs_.InsertPage(nId, rText, pPage->GetPage());
    aPages_.emplace_back(nId, std::move(pPage));
}

void TxAttrTabDialog::AddCellPages(uint16_t nFirst, TxNumberFormatInfo& rInfo) {
    // The order fixes ids and tab texts alike: the alignment page, at index 2, gets id nFirst + 2
    // and text 1022.
    std::unique_ptr<TxAttrPage> apPages[] = {
        std::make_unique<TxNumberFormatPage>(this, rInfo), std::make_unique<TxFontPage>(this),
        std::make_unique<TxAlignmentPage>(this),           std::make_unique<TxBorderPage>(this),
        std::make_unique<TxBackgroundPage>(this),          std::make_unique<TxProtectionPage>(this)};
    for (uint16_t i = 0; i < std::size(apPages); ++i)
        AddPage(uint16_t(nFirst + i), TxAttrPage::Text(uint16_t(STR_TAB_FIRST + i)), std::move(apPages[i]));
}

void TxAttrTabDialog::Finish() {
    Arrange(LayoutBox().Add(aTabs_));
}

void TxAttrTabDialog::Ok() {
    if (!CheckOwn()) return;
    // Checks run in the order the pages were added and stop at the first refusal, whose page comes
    // to the front.
    for (auto& [nId, pPage] : aPages_)
        if (!pPage->Check()) {
            aTabs_.SetCurPageId(nId);
            return;
        }
    // The set starts empty, so it holds just what the pages put in.
    pOut_ = std::make_unique<PlxItemSet>(*rSet_.GetPool(), ATTR_PATTERN_START, ATTR_PATTERN_END);
    for (auto& [nId, pPage] : aPages_) pPage->FillItemSet(*pOut_);
    FillOwn();
    EndDialog(RET_OK);
}

TxCellAttrDialog::TxCellAttrDialog(Window* pParent, const PlxItemSet& rSet, TxNumberFormatInfo& rInfo)
    : TxAttrTabDialog(pParent, RID_TX_CELLATTR_DIALOG, rSet) {
    AddCellPages(TX_CELLATTR_PAGE_NUMBER, rInfo);
    Finish();
}

TxStyleDialog::TxStyleDialog(Window* pParent, uint16_t nResId, PlxStyleSheet& rStyle, TxNumberFormatInfo& rInfo)
    : TxAttrTabDialog(pParent, nResId, rStyle.GetItemSet()), rStyle_(rStyle), aManage_(this), aNameLabel_(&aManage_, 200),
      aName_(&aManage_, 201), aParentLabel_(&aManage_, 202), aParent_(&aManage_, 203) {
    aName_.SetText(rStyle.GetName());
    // The standard styles keep their names: the document finds them by name.
    constexpr uint16_t STYLE_MASK_USER = 0x8000;
    aName_.Enable((rStyle.GetMask() & STYLE_MASK_USER) != 0);
    aParent_.InsertEntry(GetDialogString(STR_NO_PARENT));
    PlxStyleSheetPool& rPool = rStyle.GetPool();
    // Parents come from the same family, and the style itself is left out so that it cannot be
    // picked as its own parent.
    for (uint16_t i = 0; i < rPool.Count(); ++i) {
        PlxStyleSheet* p = rPool.GetSheet(i);
        if (p && p != &rStyle && p->GetFamily() == rStyle.GetFamily()) aParent_.InsertEntry(p->GetName());
    }
    // Position 0 is the entry for no parent; it also stands in when the parent's name is not in
    // the list.
    const uint16_t nParent = rStyle.GetParent().IsEmpty() ? 0 : aParent_.GetEntryPos(rStyle.GetParent());
    aParent_.SelectEntryPos(nParent == LISTBOX_ENTRY_NOTFOUND ? 0 : nParent);
    LayoutBox aForm(LayoutBox::FORM);
    aForm.Add(aNameLabel_).Add(aName_).Add(aParentLabel_).Add(aParent_);
    aManage_.SetLayout(std::move(aForm));
    aTabs_.InsertPage(TX_STYLE_PAGE_MANAGE, GetDialogString(STR_MANAGE_TAB), aManage_);
    if (nResId == RID_TX_CELL_STYLE_DIALOG) AddCellPages(2, rInfo);
    Finish();
}

bool TxStyleDialog::CheckOwn() {
    String aName = aName_.GetText();
    // Blanks around the name do not count, so a name of blanks is empty. Finding the style itself
    // is no clash, which lets an unchanged name pass.
    aName.EraseLeadingChars(' ').EraseTrailingChars(' ');
    uint16_t nMessage = 0;
    if (aName.IsEmpty())
        nMessage = STR_STYLE_NAME_EMPTY;
    else if (PlxStyleSheet* p = rStyle_.GetPool().Find(aName, rStyle_.GetFamily()); p && p != &rStyle_)
        nMessage = STR_STYLE_NAME_TAKEN;
    if (!nMessage) return true;
    ShowError(GetDialogString(nMessage));
    aTabs_.SetCurPageId(TX_STYLE_PAGE_MANAGE);
    aName_.GrabFocus();
    return false;
}

void TxStyleDialog::FillOwn() {
    String aName = aName_.GetText();
    // Trimmed as in CheckOwn, so the name written is the one that was checked. The setters run for
    // real changes alone.
    aName.EraseLeadingChars(' ').EraseTrailingChars(' ');
    if (aName != rStyle_.GetName()) rStyle_.SetName(aName);
    const uint16_t n = aParent_.GetSelectEntryPos();
    // The text at position 0 is a label and must not end up as a parent's name.
    const String aParent = n == 0 || n == LISTBOX_ENTRY_NOTFOUND ? String() : aParent_.GetEntry(n);
    if (aParent != rStyle_.GetParent()) rStyle_.SetParent(aParent);
}

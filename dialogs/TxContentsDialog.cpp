/*
 * Lets the user tick kinds of cell contents and turns the ticks into a flag word. The base class
 * does the work for both dialogs; each passes its control ids and a reference to its own kept
 * choice, which fills the boxes at the start and is overwritten on OK.
 */
#include "dialogs/TxContentsDialog.h"

namespace {

// The flag of each of the six boxes, in the order of the ids after "all".
constexpr std::array<uint16_t, 6> aFlagOf = {TX_CONTENTS_STRINGS,  TX_CONTENTS_NUMBERS, TX_CONTENTS_DATETIME,
                                             TX_CONTENTS_FORMULAS, TX_CONTENTS_NOTES,   TX_CONTENTS_FORMATS};

constexpr TxContentsChoice aPasteStart{false, 0x3E};
constexpr TxContentsChoice aDeleteStart{false, 0x1F};
TxContentsChoice aPasteKept = aPasteStart;
TxContentsChoice aDeleteKept = aDeleteStart;

}  // namespace

TxContentsDialogBase::TxContentsDialogBase(Window* pParent, uint16_t nResId, const std::array<uint16_t, 7>& rIds,
                                           TxContentsChoice& rKept, uint16_t nFlags, bool bArrange)
    : TxModalDialog(pParent, nResId), rKept_(rKept), aFrame_(this, 111),
      aAll_(this, rIds[0]), aFlags_{CheckBox(this, rIds[1]), CheckBox(this, rIds[2]), CheckBox(this, rIds[3]),
                                    CheckBox(this, rIds[4]), CheckBox(this, rIds[5]), CheckBox(this, rIds[6])} {
    // Zero means that no flags were given, and the kept choice stands. Other flags are stored at
    // once, so they stay kept even when the dialog is cancelled.
    if (nFlags) rKept_ = TxContentsChoice{false, nFlags};
    aAll_.Check(rKept_.bAll);
    for (size_t i = 0; i < aFlags_.size(); ++i) aFlags_[i].Check((rKept_.nFlags & aFlagOf[i]) != 0);
    EnableFlags();
    aAll_.SetClickHdl([this](CheckBox&) { EnableFlags(); });
    aOk_.SetClickHdl([this](PushButton&) {
        // The single boxes are kept as ticked even under "all contents", so they show the same
        // ticks when it is unchecked later.
        rKept_ = TxContentsChoice{aAll_.IsChecked(), GetCheckedFlags()};
        KeepChoice();
        EndDialog(RET_OK);
    });
    if (bArrange) Arrange(ContentsLayout());
}

LayoutBox TxContentsDialogBase::ContentsLayout() {
    LayoutBox aBoxes;
    aBoxes.Add(aAll_);
    for (CheckBox& r : aFlags_) aBoxes.Add(r);
    return LayoutBox().Add(aFrame_, std::move(aBoxes));
}

void TxContentsDialogBase::EnableFlags() {
    for (CheckBox& r : aFlags_) r.Enable(!aAll_.IsChecked());
}

// Box i stands for aFlagOf[i], so texts and formulas ticked give 0x04 | 0x10 = 0x14.
uint16_t TxContentsDialogBase::GetCheckedFlags() const {
    uint16_t n = 0;
    for (size_t i = 0; i < aFlags_.size(); ++i)
        if (aFlags_[i].IsChecked()) n |= aFlagOf[i];
    return n;
}

uint16_t TxContentsDialogBase::GetContentFlags() const {
    return aAll_.IsChecked() ? TX_CONTENTS_ALL : GetCheckedFlags();
}

// The ids follow the order of aFlagOf after the first, not their numbers: 26 is the notes box and
// 25 the formats box. Sorting them would swap these two flags.
TxContentsDialog::TxContentsDialog(Window* pParent, uint16_t nFlags)
    : TxContentsDialogBase(pParent, RID_TX_CONTENTS_DIALOG, {20, 21, 22, 23, 24, 26, 25}, aPasteKept, nFlags) {}

void TxContentsDialog::ResetKeptChoice() { aPasteKept = aPasteStart; }

TxDeleteContentsDialog::TxDeleteContentsDialog(Window* pParent, uint16_t nFlags)
    : TxContentsDialogBase(pParent, RID_TX_DELETE_CONTENTS_DIALOG, {10, 11, 12, 13, 14, 16, 15}, aDeleteKept, nFlags) {}

void TxDeleteContentsDialog::ResetKeptChoice() { aDeleteKept = aDeleteStart; }

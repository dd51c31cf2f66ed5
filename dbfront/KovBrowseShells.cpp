/*
 * Routes the slots of the browser's sub-shells and edits a column's font, number format and
 * alignment. The dialog reads the given set once into its controls and remembers the values. On
 * OK, TakeValues compares the controls with them and puts the differences into pOutput_, which the
 * caller reads through GetOutputSet after the dialog has closed.
 */
#include "dbfront/KovBrowseShells.h"

#include "dbfront/KovBrowseWindow.h"
#include "dbfront/KovDbDocShell.h"
#include "numfmt/NumberFormatter.h"
#include "obitems/FontItem.h"
#include "obitems/JustifyItem.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"

namespace {
// Texts of list 15506.
enum : uint16_t {
    TXT_FONT = 1,
    TXT_NUMBER = 2,
    TXT_ALIGN = 4,
    TXT_BOLD = 5,
    TXT_ITALIC = 6,
    TXT_FORMAT = 7,
    TXT_HOR = 8,
    TXT_VER = 9,
    TXT_HOR_VALUES = 10,  // ";"-list in the order of HorJustify 0..3
    TXT_VER_VALUES = 11,  // ";"-list in the order of VerJustify 0..3
    TXT_BAD_FORMAT = 12,
};
constexpr uint16_t WHICH_POSTURE = 239;
constexpr uint16_t WHICH_HOR = 261;
constexpr uint16_t WHICH_VER = 262;
}  // namespace

KovBrowseSubShell::KovBrowseSubShell(KovBrowseWindow& rWindow, uint16_t nInterfaceId)
    : rWindow_(rWindow), nInterfaceId_(nInterfaceId) {}

bool KovBrowseSubShell::HasSlot(uint16_t nSlot) const {
    return nSlot == KOV_SID_BROWSE_NOTHING || (nSlot == KOV_SID_COLUMN_DIALOG && nInterfaceId_ == 123);
}

// Slot 12101 does nothing but still counts as run, so the result is true; false is left for slots
// outside the shell's table.
bool KovBrowseSubShell::Execute(uint16_t nSlot) {
    if (!HasSlot(nSlot)) return false;
    if (nSlot == KOV_SID_COLUMN_DIALOG) rWindow_.OpenColumnDialog();
    return true;
}

// Members are built in the order of their declaration: the tab control before its pages and the
// pages before their controls, because each is the parent of the next. The formatter is kept by
// reference and has to outlive the dialog.
KovColumnAttrDialog::KovColumnAttrDialog(Window* pParent, const PlxItemSet& rSet, uint16_t nPages,
                                         NumberFormatter& rFormatter)
    : KovModalDialog(pParent, RID_KOV_COLUMN_DIALOG),
      nPages_(nPages),
      rFormatter_(rFormatter),
      aTabs_(this, 1),
      aFontPage_(&aTabs_),
      aNumberPage_(&aTabs_),
      aAlignPage_(&aTabs_),
      aFormatLabel_(&aNumberPage_, 7),
      aHorLabel_(&aAlignPage_, 8),
      aVerLabel_(&aAlignPage_, 9),
      aBold_(&aFontPage_, 5),
      aItalic_(&aFontPage_, 6),
      aFormat_(&aNumberPage_, 7),
      aHor_(&aAlignPage_, 8, WB_DROPDOWN),
      aVer_(&aAlignPage_, 9, WB_DROPDOWN),
      aOk_(this),
      aCancel_(this),
      pOutput_(std::make_unique<PlxItemSet>(*rSet.GetPool(), KOV_TABLE_WHICH_FIRST, KOV_TABLE_WHICH_LAST)) {
    aBold_.SetText(GetResText(TXT_BOLD));
    aItalic_.SetText(GetResText(TXT_ITALIC));
    aFormatLabel_.SetText(GetResText(TXT_FORMAT));
    aHorLabel_.SetText(GetResText(TXT_HOR));
    aVerLabel_.SetText(GetResText(TXT_VER));
    const String aHorValues = GetResText(TXT_HOR_VALUES), aVerValues = GetResText(TXT_VER_VALUES);
    // The list position doubles as the enum value: entry 2 is selected for value 2 and later
    // stored as 2. The order of the tokens in the resource must therefore match the enums.
    for (uint16_t i = 0; i < aHorValues.GetTokenCount(';'); ++i) aHor_.InsertEntry(aHorValues.GetToken(i, ';'));
    for (uint16_t i = 0; i < aVerValues.GetTokenCount(';'); ++i) aVer_.InsertEntry(aVerValues.GetToken(i, ';'));

    bBold_ = static_cast<const WeightItem&>(rSet.Get(KOV_WHICH_WEIGHT)).IsBold();
    bItalic_ = static_cast<const PlxEnumItem&>(rSet.Get(WHICH_POSTURE)).GetValue() != ITALIC_NONE;
    aBold_.Check(bBold_);
    aItalic_.Check(bItalic_);
    const uint32_t nKey = static_cast<const PlxUInt32Item&>(rSet.Get(KOV_WHICH_NUMFORMAT)).GetValue();
    // A key the formatter has no entry for leaves the shown text empty.
    if (const NumberFormatEntry* pEntry = rFormatter_.GetEntry(nKey)) aFormatShown_ = pEntry->GetFormatCode();
    aFormat_.SetText(aFormatShown_);
    nHor_ = static_cast<const PlxEnumItem&>(rSet.Get(WHICH_HOR)).GetValue();
    nVer_ = static_cast<const PlxEnumItem&>(rSet.Get(WHICH_VER)).GetValue();
    aHor_.SelectEntryPos(nHor_ <= HOR_JUSTIFY_RIGHT ? nHor_ : 0);
    aVer_.SelectEntryPos(nVer_ <= VER_JUSTIFY_BOTTOM ? nVer_ : 0);

    aFontPage_.SetLayout(LayoutBox().Add(aBold_).Add(aItalic_));
    aNumberPage_.SetLayout(LayoutBox(LayoutBox::FORM).Add(aFormatLabel_).Add(aFormat_));
    aAlignPage_.SetLayout(LayoutBox(LayoutBox::FORM).Add(aHorLabel_).Add(aHor_).Add(aVerLabel_).Add(aVer_));
    // The controls of a page that is not inserted still exist and hold values; TakeValues tests
    // the same bits again to keep them out of the result.
    if (nPages & PAGE_FONT) aTabs_.InsertPage(10003, GetResText(TXT_FONT), aFontPage_);
    if (nPages & PAGE_NUMBER) aTabs_.InsertPage(10041, GetResText(TXT_NUMBER), aNumberPage_);
    if (nPages & PAGE_ALIGN) aTabs_.InsertPage(10090, GetResText(TXT_ALIGN), aAlignPage_);
    // A refused number format leaves the dialog open for another try.
    aOk_.SetClickHdl([this](PushButton&) {
        if (TakeValues()) EndDialog(1);
    });
    SetLayout(LayoutBox().Add(aTabs_));
}

// Defined here because pOutput_ points to a type the header merely declares, and deleting it needs
// the full definition.
KovColumnAttrDialog::~KovColumnAttrDialog() = default;

bool KovColumnAttrDialog::TakeValues() {
    // Each OK starts from an empty set, so items of an earlier run do not linger.
    pOutput_->ClearItem();
    // Text equal to what was shown at the start counts as untouched. An emptied field stores key
    // 0; other text is entered in the formatter, which supplies the key. This page comes first, so
    // a refused code returns before any item is put.
    if ((nPages_ & PAGE_NUMBER) && aFormat_.GetText() != aFormatShown_) {
        uint32_t nKey = 0;
        uint16_t nPos = 0, nType = 0;
        if (!aFormat_.GetText().IsEmpty() &&
            !rFormatter_.PutEntry(aFormat_.GetText(), nPos, nType, nKey, 0, 0)) {
            ErrorBox(this, WB_OK, GetResText(TXT_BAD_FORMAT)).Execute();
            aFormat_.GrabFocus();
            return false;
        }
        pOutput_->Put(PlxUInt32Item(KOV_WHICH_NUMFORMAT, nKey));
    }
    if (nPages_ & PAGE_FONT) {
        // Compared with the state at opening: ticking bold and unticking it again yields no item.
        if (aBold_.IsChecked() != bBold_)
            pOutput_->Put(WeightItem(KOV_WHICH_WEIGHT, aBold_.IsChecked() ? WEIGHT_BOLD : WEIGHT_NORMAL));
        if (aItalic_.IsChecked() != bItalic_)
            pOutput_->Put(PostureItem(WHICH_POSTURE, aItalic_.IsChecked() ? ITALIC_NORMAL : ITALIC_NONE));
    }
    if (nPages_ & PAGE_ALIGN) {
        // A list without a selection yields no item.
        if (aHor_.GetSelectEntryPos() != LISTBOX_ENTRY_NOTFOUND && aHor_.GetSelectEntryPos() != nHor_)
            pOutput_->Put(HorJustifyItem(WHICH_HOR, aHor_.GetSelectEntryPos()));
        if (aVer_.GetSelectEntryPos() != LISTBOX_ENTRY_NOTFOUND && aVer_.GetSelectEntryPos() != nVer_)
            pOutput_->Put(VerJustifyItem(WHICH_VER, aVer_.GetSelectEntryPos()));
    }
    return true;
}

/*
 * Lets the user edit a page style's item set on five tabs and hands back only the changes. The
 * dialog calls Reset on each page, which loads the controls from the set and remembers a starting
 * state. OK then runs Check on the pages in tab order, and only when all of them pass does
 * FillItemSet put the differing items into a fresh output set. The pages share no state with each
 * other, but the header and footer pages both rely on the static record of the last focused text
 * area.
 */
#include "dialogs/TxPageStyleDialog.h"

#include <cmath>
#include <cstring>

#include "core/TxAddress.h"
#include "core/TxAttrItems.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxPageItems.h"
#include "dialogs/TxCellAttrDialog.h"
#include "dialogs/TxCellAttrPages.h"
#include "obitems/FontItem.h"
#include "obitems/LRSpaceItem.h"
#include "obitems/PageItem.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxSetItem.h"
#include "rtools/ResourceManager.h"
#include "textengine/EditEngine.h"
#include "textengine/EditTextObject.h"

namespace {

// Messages of the dialog's list.
constexpr uint16_t STR_BAD_SCALE = 1001;
constexpr uint16_t STR_BAD_PAGES = 1002;
constexpr uint16_t STR_BAD_MARGINS = 1003;
constexpr uint16_t STR_BAD_AREA = 1004;
// Ids of the tab captions. They are numbered in a different order from the tabs, so the dialog's
// constructor pairs them with the pages by hand.
constexpr uint16_t STR_TAB_FORMAT = 1010;
constexpr uint16_t STR_TAB_TABLE = 1011;
constexpr uint16_t STR_TAB_AREAS = 1012;
constexpr uint16_t STR_TAB_HEADER = 1013;
constexpr uint16_t STR_TAB_FOOTER = 1014;
// Texts of the header/footer page's list that differ for the footer.
constexpr uint16_t STR_FOOTER_ON = 1001;

// The manager is built on the first call and lives until the program ends, so callers may keep the
// reference.
const ResourceManager& Resources() {
    static const ResourceManager aManager(String("tabrix3"));
    return aManager;
}

String PageText(uint16_t nResId, uint16_t nId) { return Resources().GetListString(nResId, nId); }

// A control's id is also the id of its text in the page's resource list. Renumbering a control
// therefore means renumbering its text as well.
void TakeTexts(uint16_t nResId, std::initializer_list<Control*> aControls) {
    for (Control* p : aControls) p->SetText(PageText(nResId, p->GetId()));
}

// Returns the item under nWhich as a T, or null when the item found there has another type, which
// keeps the static_cast valid. It does not tell whether the item was set in rSet itself; callers
// for which that matters ask GetItemState first.
template <class T>
const T* ItemOf(const PlxItemSet& rSet, uint16_t nWhich) {
    const PlxPoolItem& r = rSet.Get(nWhich);
    return r.IsA(T::StaticType()) ? static_cast<const T*>(&r) : nullptr;
}

// Twips and millimetres (1 mm = 1440 / 25.4 twips).
int64_t ToMM(int32_t nTwips) { return std::lround(nTwips * 25.4 / 1440.0); }
// Both directions round to the nearest whole unit, so a round trip can move a value: 11900 twips
// are 209.9 mm, shown as 210, and 210 mm give back 11906 twips. FillItemSet therefore converts
// back only what was changed.
int32_t ToTwips(int64_t nMM) { return int32_t(std::lround(double(nMM) * 1440.0 / 25.4)); }

}  // namespace

TxPageDialogPage::~TxPageDialogPage() = default;

// ---- the paper

TxPageFormatPage::TxPageFormatPage(Window* pParent)
    : TxPageDialogPage(pParent),
      aLabels_{FixedText(&aPage_, 1), FixedText(&aPage_, 2), FixedText(&aPage_, 3), FixedText(&aPage_, 4),
               FixedText(&aPage_, 5), FixedText(&aPage_, 6)},
      aWidth_(&aPage_, 10), aHeight_(&aPage_, 11), aPortrait_(&aPage_, 12, WB_GROUP), aLandscape_(&aPage_, 13),
      aMarginLabels_{FixedText(&aPage_, 7), FixedText(&aPage_, 8), FixedText(&aPage_, 9), FixedText(&aPage_, 18)},
      aMargins_{NumericField(&aPage_, 14), NumericField(&aPage_, 15), NumericField(&aPage_, 16),
                NumericField(&aPage_, 17)},
      aPaperFrame_(&aPage_, 19), aMarginFrame_(&aPage_, 20) {
    // The two frames and all labels take their texts by id. Labels 3 to 6 are left out here and
    // are not added to the layout either.
    TakeTexts(RID_TX_PAGE_FORMAT_PAGE, {&aLabels_[0], &aLabels_[1], &aPortrait_, &aLandscape_, &aMarginLabels_[0],
                                        &aMarginLabels_[1], &aMarginLabels_[2], &aMarginLabels_[3], &aPaperFrame_,
                                        &aMarginFrame_});
    // The fields work in whole millimetres. Margins that are too large for the paper are not
    // limited here but refused in Check, because the limit depends on two other fields.
    for (NumericField* p : {&aWidth_, &aHeight_, &aMargins_[0], &aMargins_[1], &aMargins_[2], &aMargins_[3]}) {
        p->SetMin(0);
        p->SetMax(9999);
        p->SetUnitText(String("mm"));
    }
    // The paper turns with the orientation.
    auto turn = [this](bool bLandscape) {
        // Swaps width and height only if the paper does not already lie the wanted way. With 210 x
        // 297, choosing landscape gives 297 x 210, and choosing it again changes nothing because
        // 297 > 210 already holds.
        const int64_t w = aWidth_.GetValue(), h = aHeight_.GetValue();
        if ((w > h) != bLandscape) {
            aWidth_.SetValue(h);
            aHeight_.SetValue(w);
        }
    };
    // The handlers copy the small lambda, which holds only the page pointer, so they stay valid
    // after the constructor's local variable is gone.
    aPortrait_.SetClickHdl([turn](RadioButton&) { turn(false); });
    aLandscape_.SetClickHdl([turn](RadioButton&) { turn(true); });
    LayoutBox aPaper(LayoutBox::FORM);
    aPaper.Add(aLabels_[0]).Add(aWidth_).Add(aLabels_[1]).Add(aHeight_);
    LayoutBox aTurn;
    aTurn.Add(aPortrait_).Add(aLandscape_);
    LayoutBox aMargins(LayoutBox::FORM);
    for (int i = 0; i < 4; ++i) aMargins.Add(aMarginLabels_[i]).Add(aMargins_[i]);
    aPage_.SetLayout(LayoutBox()
                         .Add(aPaperFrame_, LayoutBox().Add(std::move(aPaper)).Add(std::move(aTurn)))
                         .Add(aMarginFrame_, std::move(aMargins)));
}

// Loads size, margins and orientation, using 210 x 297 mm portrait with zero margins where the set
// gives no item of the expected type. The orientation comes from the page item alone and is not
// derived from width and height.
void TxPageFormatPage::Reset(const PlxItemSet& rSet) {
    Size aPaper(11906, 16838);
    if (const auto* p = ItemOf<SizeItem>(rSet, ATTR_PAGE_SIZE)) aPaper = Size(p->GetWidth(), p->GetHeight());
    int32_t aM[4] = {0, 0, 0, 0};
    if (const auto* p = ItemOf<LRSpaceItem>(rSet, ATTR_LRSPACE)) {
        aM[0] = p->GetLeft();
        aM[1] = p->GetRight();
    }
    if (const auto* p = ItemOf<ULSpaceItem>(rSet, ATTR_ULSPACE)) {
        aM[2] = p->GetUpper();
        aM[3] = p->GetLower();
    }
    const auto* pPage = ItemOf<PageItem>(rSet, ATTR_PAGE);
    bSavedLandscape_ = pPage && pPage->IsLandscape();
    aWidth_.SetValue(ToMM(aPaper.width));
    aHeight_.SetValue(ToMM(aPaper.height));
    for (int i = 0; i < 4; ++i) aMargins_[i].SetValue(ToMM(aM[i]));
    (bSavedLandscape_ ? aLandscape_ : aPortrait_).Check();
    // The starting values are read back from the fields, not taken from the items. Paper of 11900
    // twips is thus remembered as 210, and an untouched field compares equal although 210 mm would
    // convert to 11906.
    aSaved_[0] = aWidth_.GetValue();
    aSaved_[1] = aHeight_.GetValue();
    for (int i = 0; i < 4; ++i) aSaved_[2 + i] = aMargins_[i].GetValue();
}

// The margins must leave at least 1 mm of paper in both directions. On a width of 210, margins of
// 100 and 110 are refused, while 100 and 109 pass. The focus goes to the first margin field
// whichever direction failed.
bool TxPageFormatPage::Check(TxModalDialog& rDialog) {
    if (aMargins_[0].GetValue() + aMargins_[1].GetValue() >= aWidth_.GetValue() ||
        aMargins_[2].GetValue() + aMargins_[3].GetValue() >= aHeight_.GetValue()) {
        MessBox(&rDialog, BOX_ERROR, WB_OK, PageText(RID_TX_PAGE_DIALOG, STR_BAD_MARGINS)).Execute();
        aMargins_[0].GrabFocus();
        return false;
    }
    return true;
}

// Compares size, horizontal margins, vertical margins and orientation separately and puts an item
// only for a group that changed, so the others keep their exact twips. If one value of a pair
// changes, both are written, since they share an item. Returns whether anything was put.
bool TxPageFormatPage::FillItemSet(PlxItemSet& rOut) {
    bool bPut = false;
    if (aWidth_.GetValue() != aSaved_[0] || aHeight_.GetValue() != aSaved_[1]) {
        rOut.Put(SizeItem(ATTR_PAGE_SIZE, ToTwips(aWidth_.GetValue()), ToTwips(aHeight_.GetValue())));
        bPut = true;
    }
    if (aMargins_[0].GetValue() != aSaved_[2] || aMargins_[1].GetValue() != aSaved_[3]) {
        rOut.Put(LRSpaceItem(ATTR_LRSPACE, uint16_t(ToTwips(aMargins_[0].GetValue())),
                             uint16_t(ToTwips(aMargins_[1].GetValue())), uint16_t(ToTwips(aMargins_[0].GetValue())),
                             0));
        bPut = true;
    }
    if (aMargins_[2].GetValue() != aSaved_[4] || aMargins_[3].GetValue() != aSaved_[5]) {
        rOut.Put(ULSpaceItem(ATTR_ULSPACE, uint16_t(ToTwips(aMargins_[2].GetValue())),
                             uint16_t(ToTwips(aMargins_[3].GetValue()))));
        bPut = true;
    }
    if (aLandscape_.IsChecked() != bSavedLandscape_) {
        rOut.Put(PageItem(ATTR_PAGE, aLandscape_.IsChecked()));
        bPut = true;
    }
    return bPut;
}

// ---- header and footer

TxHeaderFooterPage::TxHeaderFooterPage(Window* pParent, bool bHeader, PlxItemPool* pCellPool)
    : TxPageDialogPage(pParent), bHeader_(bHeader), pCellPool_(pCellPool), aOn_(&aPage_, 1), aShared_(&aPage_, 2),
      aRightPages_(&aPage_, 6, WB_GROUP),
      aLeftPages_(&aPage_, 7), aAreaLabels_{FixedText(&aPage_, 3), FixedText(&aPage_, 4), FixedText(&aPage_, 5)},
      aAreas_{TxHeaderFooterArea(&aPage_, EE_ADJUST_LEFT), TxHeaderFooterArea(&aPage_, EE_ADJUST_CENTER),
              TxHeaderFooterArea(&aPage_, EE_ADJUST_RIGHT)},
      aCharacter_(&aPage_, 21), aFields_{PushButton(&aPage_, 22), PushButton(&aPage_, 23), PushButton(&aPage_, 24),
                                         PushButton(&aPage_, 25), PushButton(&aPage_, 26), PushButton(&aPage_, 27)},
      aAreaFrame_(&aPage_, 29) {
    TakeTexts(RID_TX_HEADER_FOOTER_PAGE, {&aOn_, &aShared_, &aRightPages_, &aLeftPages_, &aAreaLabels_[0],
                                          &aAreaLabels_[1], &aAreaLabels_[2], &aCharacter_, &aFields_[0], &aFields_[1],
                                          &aFields_[2], &aFields_[3], &aFields_[4], &aFields_[5], &aAreaFrame_});
    aCharacter_.SetClickHdl([this](PushButton&) { EditCharacters(); });
    // This must follow TakeTexts, which has just given the check box the header's wording.
    if (!bHeader_) aOn_.SetText(PageText(RID_TX_HEADER_FOOTER_PAGE, STR_FOOTER_ON));
    aOn_.SetClickHdl([this](CheckBox&) { EnableRule(); });
    // The right pages' side is brought back before EnableRule disables the two radio buttons.
    // Otherwise the left pages' text would stay on display with no way to switch back.
    aShared_.SetClickHdl([this](CheckBox&) {
        if (aShared_.IsChecked()) ShowSide(0);
        EnableRule();
    });
    aRightPages_.SetClickHdl([this](RadioButton&) { ShowSide(0); });
    aLeftPages_.SetClickHdl([this](RadioButton&) { ShowSide(1); });
    // The field markers: delimiter, field name, delimiter; a button puts
    // its field at the caret of the area of this page that last had the
    // focus, and nothing before any had it.
    const ResourceManager& rRes = Resources();
    // The six field names must have consecutive ids from STR_FIELD_PAGE on, in the order of the
    // buttons 22 to 27, since the loop adds the button's index to the first id.
    const String aDelim = rRes.GetListString(RID_PROGRAM_STRINGS, STR_FIELD_DELIMITER);
    for (int i = 0; i < 6; ++i) {
        const String aField = aDelim + rRes.GetListString(RID_PROGRAM_STRINGS, uint16_t(STR_FIELD_PAGE + i)) + aDelim;
        // The marker text is captured by value because aField ends with each round of the loop,
        // while the handler runs later.
        aFields_[i].SetClickHdl([this, aField](PushButton&) {
            // The last focused area is recorded for all areas together, so it may belong to the
            // other header/footer page. Comparing addresses keeps a button from writing into a
            // page that is not its own.
            TxHeaderFooterArea* pArea = TxHeaderFooterArea::GetLastFocused();
            if (pArea != &aAreas_[0] && pArea != &aAreas_[1] && pArea != &aAreas_[2]) return;
            pArea->InsertText(aField);
            pArea->GrabFocus();
        });
    }
    LayoutBox aSides(LayoutBox::ROW);
    aSides.Add(aRightPages_).Add(aLeftPages_).AddStretch();
    LayoutBox aAreas(LayoutBox::ROW);
    for (int i = 0; i < 3; ++i) aAreas.Add(LayoutBox().Add(aAreaLabels_[i]).Add(aAreas_[i]));
    LayoutBox aButtons(LayoutBox::ROW);
    aButtons.Add(aCharacter_);
    for (PushButton& r : aFields_) aButtons.Add(r);
    aPage_.SetLayout(LayoutBox()
                         .Add(aOn_)
                         .Add(aShared_)
                         .Add(std::move(aSides))
                         .Add(aAreaFrame_, LayoutBox().Add(std::move(aAreas)).Add(std::move(aButtons))));
}

TxHeaderFooterPage::~TxHeaderFooterPage() = default;

namespace {

// The cell's font items and the text engine's, which the same items carry.
constexpr uint16_t aFontWhich[][2] = {
    {ATTR_FONT, EE_CHAR_FONT},
    {ATTR_FONT_HEIGHT, EE_CHAR_FONTHEIGHT},
    {ATTR_FONT_WEIGHT, EE_CHAR_WEIGHT},
    {ATTR_FONT_POSTURE, EE_CHAR_ITALIC},
    {ATTR_FONT_UNDERLINE, EE_CHAR_UNDERLINE},
    {ATTR_FONT_CROSSEDOUT, EE_CHAR_STRIKEOUT},
    {ATTR_FONT_CONTOUR, EE_CHAR_OUTLINE},
    {ATTR_FONT_SHADOWED, EE_CHAR_SHADOW},
    {ATTR_FONT_COLOR, EE_CHAR_COLOR},
};

// Copies the items set in rFrom into rTo under the other which-ids (column
// 0 or 1 of the table is the source).
void CopyFontItems(const PlxItemSet& rFrom, PlxItemSet& rTo, int nFrom) {
    // With nFrom 1 an item under EE_CHAR_FONT is put under ATTR_FONT, with nFrom 0 the other way
    // round, as 1 - nFrom picks the other column. Attributes for which the source returns no item
    // are skipped, so they stay unset in rTo. The source item is const, hence the clone that takes
    // the new id.
    for (const auto& a : aFontWhich) {
        const PlxPoolItem* p = rFrom.GetItem(a[nFrom]);
        if (!p) continue;
        std::unique_ptr<PlxPoolItem> pCopy(p->Clone());
        pCopy->SetWhich(a[1 - nFrom]);
        rTo.Put(*pCopy);
    }
}

// The cell dialog's font page alone.
class TxCharacterDialog : public TxAttrTabDialog {
public:
    // The page has to be added before Finish is called.
    TxCharacterDialog(Window* pParent, const PlxItemSet& rSet)
        : TxAttrTabDialog(pParent, RID_TX_CHARACTER_DIALOG, rSet) {
        AddPage(1, TxAttrPage::Text(STR_TAB_FONT), std::make_unique<TxFontPage>(this));
        Finish();
    }

private:
    static constexpr uint16_t STR_TAB_FONT = 1021;  // the cell dialog's tab text
};

}  // namespace

// Lends the cell dialog's font page to a text area: the area's attributes are translated to cell
// ids, edited, and the dialog's output is translated back and applied. Without a cell pool, or
// when the last focused area is not on this page, nothing happens.
void TxHeaderFooterPage::EditCharacters() {
    TxHeaderFooterArea* pArea = TxHeaderFooterArea::GetLastFocused();
    if (!pCellPool_ || (pArea != &aAreas_[0] && pArea != &aAreas_[1] && pArea != &aAreas_[2])) return;
    PlxItemSet aText(pArea->GetEmptyItemSet());
    pArea->GetAttributes(aText);
    // The range from ATTR_FONT to ATTR_FONT_COLOR has to cover every cell id in aFontWhich. An
    // attribute added to that table outside the range would need a wider set here.
    PlxItemSet aCell(*pCellPool_, ATTR_FONT, ATTR_FONT_COLOR);
    CopyFontItems(aText, aCell, 1);
    TxCharacterDialog aDialog(&aPage_, aCell);
    // Cancelling, or confirming without a change, leaves the text's attributes alone. Otherwise
    // only the items in the output set are applied, not everything the font page showed.
    if (aDialog.Execute() == RET_OK && aDialog.GetOutputSet() && aDialog.GetOutputSet()->Count()) {
        PlxItemSet aChange(pArea->GetEmptyItemSet());
        CopyFontItems(*aDialog.GetOutputSet(), aChange, 0);
        pArea->ApplyAttributes(aChange);
    }
    // The dialog took the focus, so it goes back to the area after OK and after cancel alike.
    pArea->GrabFocus();
}

// The three areas serve both sides, and aContents_ holds the text of the side not on display. The
// areas are stored under the old nSide_ before it changes; in the reverse order the visible text
// would overwrite the other side's. Calling it with the current side is harmless, as the text is
// stored and shown again.
void TxHeaderFooterPage::ShowSide(int nSide) {
    for (int i = 0; i < 3; ++i) aContents_[nSide_][i] = aAreas_[i].CreateTextObject();
    nSide_ = nSide;
    for (int i = 0; i < 3; ++i) aAreas_[i].SetTextObject(aContents_[nSide_][i].get());
    (nSide_ ? aLeftPages_ : aRightPages_).Check();
}

// Derives the enabled state from the two check boxes alone, so it can be called after any change
// to them. The side buttons need the header or footer to be on and the content not to be shared.
void TxHeaderFooterPage::EnableRule() {
    const bool bOn = aOn_.IsChecked();
    aShared_.Enable(bOn);
    aRightPages_.Enable(bOn && !aShared_.IsChecked());
    aLeftPages_.Enable(bOn && !aShared_.IsChecked());
    for (TxHeaderFooterArea& r : aAreas_) {
        r.Enable(bOn);
        r.Invalidate();
    }
    for (PushButton& r : aFields_) r.Enable(bOn);
}

void TxHeaderFooterPage::Reset(const PlxItemSet& rSet) {
    const uint16_t nSetWhich = bHeader_ ? ATTR_PAGE_HEADERSET : ATTR_PAGE_FOOTERSET;
    // The set is kept by address, because FillItemSet needs the old nested set again. It must
    // therefore outlive the page's use.
    pResetSet_ = &rSet;
    // A style without a nested set counts as having the header or footer switched off and its
    // content shared.
    bSavedOn_ = false;
    bSavedShared_ = true;
    if (const auto* p = ItemOf<PlxSetItem>(rSet, nSetWhich)) {
        if (const auto* q = ItemOf<PlxBoolItem>(p->GetItemSet(), ATTR_PAGE_ON)) bSavedOn_ = q->GetValue();
        if (const auto* q = ItemOf<PlxBoolItem>(p->GetItemSet(), ATTR_PAGE_SHARED)) bSavedShared_ = q->GetValue();
    }
    aOn_.Check(bSavedOn_);
    aShared_.Check(bSavedShared_);
    const uint16_t aWhich[2] = {bHeader_ ? ATTR_PAGE_HEADERRIGHT : ATTR_PAGE_FOOTERRIGHT,
                                bHeader_ ? ATTR_PAGE_HEADERLEFT : ATTR_PAGE_FOOTERLEFT};
    // The right pages have to be handled first, since left pages without their own item copy
    // aContents_[0].
    for (int nSide = 0; nSide < 2; ++nSide) {
        // Only an item set in rSet itself counts as content. A default found elsewhere would
        // otherwise make bHadLeft_ true for a style that has no left pages of its own.
        const auto* pContent =
            rSet.GetItemState(aWhich[nSide]) == PLX_ITEM_SET ? ItemOf<TxPageHFItem>(rSet, aWhich[nSide]) : nullptr;
        if (nSide == 1) bHadLeft_ = pContent != nullptr;
        const EditTextObject* apParts[3] = {pContent ? pContent->GetLeftArea() : nullptr,
                                            pContent ? pContent->GetCenterArea() : nullptr,
                                            pContent ? pContent->GetRightArea() : nullptr};
        for (int i = 0; i < 3; ++i) {
            // Left pages without content of their own start from the right pages'.
            const EditTextObject* pFrom = nSide == 1 && !pContent ? aContents_[0][i].get() : apParts[i];
            aContents_[nSide][i] = std::make_unique<EditTextObject>(pFrom ? *pFrom : EditTextObject());
            // The saved text is a separate copy, because ShowSide and FillItemSet replace the
            // objects in aContents_.
            aSaved_[nSide][i] = std::make_unique<EditTextObject>(*aContents_[nSide][i]);
        }
    }
    // The side is set directly instead of through ShowSide, which would first store whatever the
    // areas still hold over the content just loaded.
    nSide_ = 0;
    for (int i = 0; i < 3; ++i) aAreas_[i].SetTextObject(aContents_[0][i].get());
    aRightPages_.Check();
    EnableRule();
}

// Writes up to three items: the nested set with the two switches, the right pages' content and the
// left pages' content, each only when needed. Returns whether any was put.
bool TxHeaderFooterPage::FillItemSet(PlxItemSet& rOut) {
    bool bPut = false;
    const uint16_t nSetWhich = bHeader_ ? ATTR_PAGE_HEADERSET : ATTR_PAGE_FOOTERSET;
    if (aOn_.IsChecked() != bSavedOn_ || aShared_.IsChecked() != bSavedShared_) {
        // The switches live inside a nested set, so both are put into a clone of the old one, and
        // the clone is handed over to the new item with release(). If Reset was never called, the
        // old set is looked up in rOut.
        const PlxPoolItem& rOld = (pResetSet_ ? *pResetSet_ : rOut).Get(nSetWhich);
        if (rOld.IsA(PlxSetItem::StaticType())) {
            std::unique_ptr<PlxItemSet> pSet(static_cast<const PlxSetItem&>(rOld).GetItemSet().Clone(true));
            pSet->Put(PlxBoolItem(ATTR_PAGE_ON, aOn_.IsChecked()));
            pSet->Put(PlxBoolItem(ATTR_PAGE_SHARED, aShared_.IsChecked()));
            rOut.Put(PlxSetItem(nSetWhich, pSet.release()));
            bPut = true;
        }
    }
    // The visible side exists only in the areas until now, so it has to be fetched before the
    // comparison. The hidden side was stored by the last ShowSide.
    for (int i = 0; i < 3; ++i) aContents_[nSide_][i] = aAreas_[i].CreateTextObject();
    for (int nSide = 0; nSide < 2; ++nSide) {
        bool bChanged = false;
        // One changed area is enough to write all three, since they share an item. The left side
        // is compared even while the content is shared, so edits made before sharing was switched
        // on are still written. A left side that began as a copy holds the right pages' text as of
        // Reset, not later edits to it.
        for (int i = 0; i < 3; ++i) bChanged = bChanged || !(*aContents_[nSide][i] == *aSaved_[nSide][i]);
        // Left pages of their own need their content even when unchanged.
        if (nSide == 1 && !aShared_.IsChecked() && !bHadLeft_) bChanged = true;
        if (!bChanged) continue;
        TxPageHFItem aItem(nSide == 0 ? (bHeader_ ? ATTR_PAGE_HEADERRIGHT : ATTR_PAGE_FOOTERRIGHT)
                                      : (bHeader_ ? ATTR_PAGE_HEADERLEFT : ATTR_PAGE_FOOTERLEFT));
        aItem.SetLeftArea(aContents_[nSide][0].get());
        aItem.SetCenterArea(aContents_[nSide][1].get());
        aItem.SetRightArea(aContents_[nSide][2].get());
        rOut.Put(aItem);
        bPut = true;
    }
    return bPut;
}

// ---- what to print and at which scale

TxPageTablePage::TxPageTablePage(Window* pParent)
    : TxPageDialogPage(pParent),
      aBoxes_{CheckBox(&aPage_, 10), CheckBox(&aPage_, 11), CheckBox(&aPage_, 12), CheckBox(&aPage_, 13),
              CheckBox(&aPage_, 14)},
      aPrintFrame_(&aPage_, 19), aDownFirst_(&aPage_, 20, WB_GROUP), aAcrossFirst_(&aPage_, 21),
      aOrderFrame_(&aPage_, 29), aNoScale_(&aPage_, 30, WB_GROUP), aPercent_(&aPage_, 31), aFit_(&aPage_, 33),
      aScale_(&aPage_, 32), aPages_(&aPage_, 34), aScaleFrame_(&aPage_, 39) {
    TakeTexts(RID_TX_PAGE_TABLE_PAGE, {&aBoxes_[0], &aBoxes_[1], &aBoxes_[2], &aBoxes_[3], &aBoxes_[4], &aPrintFrame_,
                                       &aDownFirst_, &aAcrossFirst_, &aOrderFrame_, &aNoScale_, &aPercent_, &aFit_,
                                       &aScaleFrame_});
    // Wide limits: a value outside 10..400 is told, not silently clamped.
    aScale_.SetMin(0);
    aScale_.SetMax(9999);
    aScale_.SetUnitText(String("%"));
    aPages_.SetMin(0);
    aPages_.SetMax(9999);
    // The handlers run on a click; Reset, which checks the buttons itself, calls ScalingRule on
    // its own.
    for (RadioButton* p : {&aNoScale_, &aPercent_, &aFit_}) p->SetClickHdl([this](RadioButton&) { ScalingRule(); });
    LayoutBox aPrint;
    for (CheckBox& r : aBoxes_) aPrint.Add(r);
    LayoutBox aOrder;
    aOrder.Add(aDownFirst_).Add(aAcrossFirst_);
    LayoutBox aScale(LayoutBox::FORM);
    // The first choice has no value field, so the stretch takes the field's place in the form and
    // keeps the later pairs of button and field together.
    aScale.Add(aNoScale_).AddStretch().Add(aPercent_).Add(aScale_).Add(aFit_).Add(aPages_);
    aPage_.SetLayout(LayoutBox()
                         .Add(aPrintFrame_, std::move(aPrint))
                         .Add(aOrderFrame_, std::move(aOrder))
                         .Add(aScaleFrame_, std::move(aScale)));
}

// Always yields a button: 33 and any id not listed, such as 32, give the fit-to-pages button.
RadioButton& TxPageTablePage::GetRadio(uint16_t nId) {
    switch (nId) {
    case 20:
        return aDownFirst_;
    case 21:
        return aAcrossFirst_;
    case 30:
        return aNoScale_;
    case 31:
        return aPercent_;
    default:
        return aFit_;
    }
}

// At most one of the two fields is enabled, and neither when no scaling is chosen. The disabled
// field keeps its value, which FillItemSet still reads.
void TxPageTablePage::ScalingRule() {
    aScale_.Enable(aPercent_.IsChecked());
    aPages_.Enable(aFit_.IsChecked());
}

namespace {
// The option byte of each check box 10..14.
constexpr uint16_t aBoxOption[5] = {PAGEOPT_GRID, PAGEOPT_HEADERS, PAGEOPT_NOTES, PAGEOPT_CHARTS, PAGEOPT_OBJECTS};
}  // namespace

void TxPageTablePage::Reset(const PlxItemSet& rSet) {
    TxPageTableParam aParam;
    const bool bSet = rSet.GetItemState(ATTR_PAGE_TABLE) == PLX_ITEM_SET;
    if (const auto* p = ItemOf<TxPageTableItem>(rSet, ATTR_PAGE_TABLE); p && bSet) aParam = p->GetParam();
    // Without an item set in rSet itself, the page starts with all options off except the two
    // standing for down-first order and no scaling, and with a scale of 100.
    if (!bSet) {
        std::memset(aParam.aOptions, 0, sizeof aParam.aOptions);
        aParam.aOptions[PAGEOPT_5] = 1;
        aParam.aOptions[PAGEOPT_7] = 1;
        aParam.nScale = 100;
        aParam.nPages = 0;
    }
    for (int i = 0; i < 5; ++i) aBoxes_[i].Check(aParam.aOptions[aBoxOption[i]] != 0);
    (aParam.aOptions[PAGEOPT_6] && !aParam.aOptions[PAGEOPT_5] ? aAcrossFirst_ : aDownFirst_).Check();
    // Exactly one button has to be checked even if the stored options contradict each other:
    // fitting to pages wins over the percentage, and no scaling is what remains.
    if (aParam.aOptions[PAGEOPT_FITTOPAGES])
        aFit_.Check();
    else if (aParam.aOptions[PAGEOPT_USESCALE])
        aPercent_.Check();
    else
        aNoScale_.Check();
    aScale_.SetValue(aParam.nScale);
    aPages_.SetValue(aParam.nPages);
    ScalingRule();
    // The starting state is the option bytes followed by scale and page count, low byte first: a
    // scale of 400 becomes 144 and 1. FillItemSet builds its bytes in the same order, so the two
    // must be changed together.
    aSaved_.assign(aParam.aOptions, aParam.aOptions + PAGEOPT_COUNT);
    aSaved_.push_back(uint8_t(aParam.nScale & 0xFF));
    aSaved_.push_back(uint8_t(aParam.nScale >> 8));
    aSaved_.push_back(uint8_t(aParam.nPages & 0xFF));
    aSaved_.push_back(uint8_t(aParam.nPages >> 8));
}

// Only the value belonging to the chosen button is tested. A scale of 10 or 400 passes, 9 and 401
// are refused, and a page count of 0 is refused only when fitting to pages.
bool TxPageTablePage::Check(TxModalDialog& rDialog) {
    if (aPercent_.IsChecked() && (aScale_.GetValue() < 10 || aScale_.GetValue() > 400)) {
        MessBox(&rDialog, BOX_ERROR, WB_OK, PageText(RID_TX_PAGE_DIALOG, STR_BAD_SCALE)).Execute();
        aScale_.GrabFocus();
        return false;
    }
    if (aFit_.IsChecked() && aPages_.GetValue() < 1) {
        MessBox(&rDialog, BOX_ERROR, WB_OK, PageText(RID_TX_PAGE_DIALOG, STR_BAD_PAGES)).Execute();
        aPages_.GrabFocus();
        return false;
    }
    return true;
}

// Rebuilds the whole parameter from the controls and puts it only if its bytes differ from those
// of Reset. A scale or page count counts as a change even when its button is not the chosen one.
bool TxPageTablePage::FillItemSet(PlxItemSet& rOut) {
    TxPageTableParam aParam;
    for (int i = 0; i < 5; ++i) aParam.aOptions[aBoxOption[i]] = aBoxes_[i].IsChecked() ? 1 : 0;
    aParam.aOptions[PAGEOPT_5] = aDownFirst_.IsChecked() ? 1 : 0;
    aParam.aOptions[PAGEOPT_6] = aAcrossFirst_.IsChecked() ? 1 : 0;
    aParam.aOptions[PAGEOPT_7] = aNoScale_.IsChecked() ? 1 : 0;
    aParam.aOptions[PAGEOPT_USESCALE] = aPercent_.IsChecked() ? 1 : 0;
    aParam.aOptions[PAGEOPT_FITTOPAGES] = aFit_.IsChecked() ? 1 : 0;
    aParam.nScale = uint16_t(aScale_.GetValue());
    aParam.nPages = uint16_t(aPages_.GetValue());
    std::vector<uint8_t> aNow(aParam.aOptions, aParam.aOptions + PAGEOPT_COUNT);
    aNow.push_back(uint8_t(aParam.nScale & 0xFF));
    aNow.push_back(uint8_t(aParam.nScale >> 8));
    aNow.push_back(uint8_t(aParam.nPages & 0xFF));
    aNow.push_back(uint8_t(aParam.nPages >> 8));
    if (aNow == aSaved_) return false;
    rOut.Put(TxPageTableItem(ATTR_PAGE_TABLE, &aParam));
    return true;
}

// ---- print range, repeated rows and columns, tables

TxPrintAreasPage::TxPrintAreasPage(Window* pParent, TxDocument& rDoc, uint16_t nTab)
    : TxPageDialogPage(pParent), rDoc_(rDoc), nTab_(nTab), aRangeLabel_(&aPage_, 10), aRange_(&aPage_, 12),
      aRowsLabel_(&aPage_, 13), aRows_(&aPage_, 15), aColsLabel_(&aPage_, 16), aCols_(&aPage_, 18),
      aAll_(&aPage_, 20, WB_GROUP), aSelected_(&aPage_, 21), aTables_(&aPage_, 22, WB_CHECKLIST),
      aTablesFrame_(&aPage_, 29) {
    TakeTexts(RID_TX_PRINT_AREAS_PAGE,
              {&aRangeLabel_, &aRowsLabel_, &aColsLabel_, &aAll_, &aSelected_, &aTablesFrame_});
    // The list is filled from table 0 without gaps and stops at the first missing table, so an
    // entry's position is its table number. Reset and FillItemSet use the two interchangeably.
    for (uint16_t t = 0; t < rDoc_.GetTableCount() && rDoc_.HasTable(t); ++t) {
        String aName;
        rDoc_.GetTableName(t, aName);
        aTables_.InsertEntry(aName);
    }
    aAll_.SetClickHdl([this](RadioButton&) { aTables_.Enable(false); });
    aSelected_.SetClickHdl([this](RadioButton&) { aTables_.Enable(true); });
    LayoutBox aAreas(LayoutBox::FORM);
    aAreas.Add(aRangeLabel_).Add(aRange_).Add(aRowsLabel_).Add(aRows_).Add(aColsLabel_).Add(aCols_);
    LayoutBox aTabs;
    aTabs.Add(aAll_).Add(aSelected_).Add(aTables_);
    aPage_.SetLayout(LayoutBox().Add(std::move(aAreas)).Add(aTablesFrame_, std::move(aTabs)));
}

namespace {

// Flattens the parameter for comparison field by field, so padding inside the structures plays no
// part. Three flags, three areas of five 16-bit numbers and the table count make 35 bytes,
// followed by the listed tables. Numbers go low byte first: column 300 becomes 44 and 1.
std::vector<uint8_t> Bytes(const TxPageAreaParam& r) {
    std::vector<uint8_t> a = {r.bPrintArea, r.bRepeatRows, r.bRepeatCols};
    for (const TxArea* p : {&r.aPrintArea, &r.aRepeatRows, &r.aRepeatCols})
        for (uint16_t n : {p->nTab, p->nCol1, p->nRow1, p->nCol2, p->nRow2}) {
            a.push_back(uint8_t(n));
            a.push_back(uint8_t(n >> 8));
        }
    a.push_back(uint8_t(r.nTableCount));
    a.push_back(uint8_t(r.nTableCount >> 8));
    for (uint16_t i = 0; i < r.nTableCount && i < TxPageAreaParam::MAX_TABLES; ++i) a.push_back(uint8_t(r.aTables[i]));
    return a;
}

}  // namespace

void TxPrintAreasPage::Reset(const PlxItemSet& rSet) {
    // Texts and check marks are cleared first, because the code below only fills in what is set
    // and would leave the remains of an earlier Reset standing.
    aRange_.SetText(String());
    aRows_.SetText(String());
    aCols_.SetText(String());
    for (uint16_t i = 0; i < aTables_.GetEntryCount(); ++i) aTables_.SetCheck(i, false);
    TxPageAreaParam aParam;
    // Unless an item is set in rSet itself, all tables are printed.
    aParam.nTableCount = TxPageAreaParam::ALL_TABLES;
    if (rSet.GetItemState(ATTR_PAGE_AREA) == PLX_ITEM_SET)
        if (const auto* p = ItemOf<TxPageAreaItem>(rSet, ATTR_PAGE_AREA)) aParam = p->GetParam();
    auto show = [&](bool bSet, const TxArea& rArea, Edit& rEdit) {
        if (!bSet) return;
        String aText;
        FormatAreaText(rArea, aText, &rDoc_, false);
        rEdit.SetText(aText);
    };
    show(aParam.bPrintArea, aParam.aPrintArea, aRange_);
    show(aParam.bRepeatRows, aParam.aRepeatRows, aRows_);
    show(aParam.bRepeatCols, aParam.aRepeatCols, aCols_);
    const bool bAll = aParam.nTableCount == TxPageAreaParam::ALL_TABLES;
    (bAll ? aAll_ : aSelected_).Check();
    // The table list follows the button here as well, because this code checks the buttons itself
    // instead of relying on their click handlers.
    aTables_.Enable(!bAll);
    // Only an explicit selection carries table numbers to mark. With all tables chosen the count
    // is a special value, not a length.
    if (!bAll)
        for (uint16_t i = 0; i < aParam.nTableCount && i < TxPageAreaParam::MAX_TABLES; ++i)
            aTables_.SetCheck(aParam.aTables[i], true);
    aSaved_ = Bytes(aParam);
}

// Stops at the first text that cannot be read, tells the user and puts the focus there. Empty
// fields are valid and mean that the range is not set. Fields before the failing one have already
// been rewritten in their normalised form.
bool TxPrintAreasPage::Check(TxModalDialog& rDialog) {
    // A print range is two references; rows and columns to repeat may also
    // be one. Valid texts are shown in their absolute form.
    struct Entry {
        Edit* pEdit;
        bool bOneRef;
    } aEntries[] = {{&aRange_, false}, {&aRows_, true}, {&aCols_, true}};
    for (const Entry& r : aEntries) {
        const String aText = r.pEdit->GetText();
        if (aText.IsEmpty()) continue;
        String aNormal;
        // The range form is tried first, and the single reference only where the entry allows it.
        // A lone cell is thus accepted for repeated rows or columns but refused as a print range.
        if (ParseRefRangeText(aText, &rDoc_, nTab_, &aNormal) ||
            (r.bOneRef && ParseRefText(aText, &rDoc_, nTab_, &aNormal))) {
            r.pEdit->SetText(aNormal);
            continue;
        }
        MessBox(&rDialog, BOX_ERROR, WB_OK, PageText(RID_TX_PAGE_DIALOG, STR_BAD_AREA)).Execute();
        r.pEdit->GrabFocus();
        return false;
    }
    return true;
}

bool TxPrintAreasPage::FillItemSet(PlxItemSet& rOut) {
    TxPageAreaParam aParam;
    // Returns 1 and fills rArea if the text can be read, otherwise 0, which becomes the flag
    // saying whether the area is set. A single reference becomes an area of one cell: column 1,
    // row 2 gives 1, 2 to 1, 2.
    auto parse = [&](Edit& rEdit, TxArea& rArea) -> uint8_t {
        const String aText = rEdit.GetText();
        if (aText.IsEmpty()) return 0;
        if (ParseRangeText(aText, rArea, &rDoc_, nTab_)) return 1;
        TxRefAddress aRef;
        if (!ParseRefText(aText, &rDoc_, nTab_, nullptr, &aRef)) return 0;
        rArea = TxArea(aRef.GetTab(), aRef.GetCol(), aRef.GetRow(), aRef.GetCol(), aRef.GetRow());
        return 1;
    };
    aParam.bPrintArea = parse(aRange_, aParam.aPrintArea);
    aParam.bRepeatRows = parse(aRows_, aParam.aRepeatRows);
    aParam.bRepeatCols = parse(aCols_, aParam.aRepeatCols);
    if (aAll_.IsChecked()) {
        aParam.nTableCount = TxPageAreaParam::ALL_TABLES;
    } else {
        // Choosing selected tables without marking any gives a count of 0, which is distinct from
        // ALL_TABLES. The numbers are collected in ascending order, the order in which they are
        // also compared.
        aParam.nTableCount = 0;
        for (uint16_t i = 0; i < aTables_.GetEntryCount(); ++i)
            if (aTables_.IsChecked(i)) aParam.aTables[aParam.nTableCount++] = i;
    }
    if (Bytes(aParam) == aSaved_) return false;
    rOut.Put(TxPageAreaItem(ATTR_PAGE_AREA, &aParam));
    return true;
}

// ---- the dialog

TxPageStyleDialog::TxPageStyleDialog(Window* pParent, const PlxItemSet& rSet, TxDocument& rDoc, uint16_t nTab,
                                     const String& rStyleName)
    : TxModalDialog(pParent, RID_TX_PAGE_DIALOG), rSet_(rSet), aTabs_(this, 1) {
    // The style's name is appended to the title from the resource; an empty name leaves that title
    // as it is.
    if (!rStyleName.IsEmpty()) SetText(GetText() + " (" + rStyleName + ")");
    // OK gets its own handler so that the dialog closes only after every page has passed its
    // check.
    aOk_.SetClickHdl([this](PushButton&) { Ok(); });
    // This order is both the order of the tabs and the order in which Ok checks the pages and
    // collects their items.
    std::pair<uint16_t, std::unique_ptr<TxPageDialogPage>> aNew[] = {
        {TX_PAGEDLG_FORMAT, std::make_unique<TxPageFormatPage>(this)},
        {TX_PAGEDLG_HEADER, std::make_unique<TxHeaderFooterPage>(this, true, rDoc.GetPool())},
        {TX_PAGEDLG_FOOTER, std::make_unique<TxHeaderFooterPage>(this, false, rDoc.GetPool())},
        {TX_PAGEDLG_TABLE, std::make_unique<TxPageTablePage>(this)},
        {TX_PAGEDLG_AREAS, std::make_unique<TxPrintAreasPage>(this, rDoc, nTab)}};
    // Runs parallel to aNew, so a page added or moved there needs its caption at the same position
    // here.
    const uint16_t aTabTexts[] = {STR_TAB_FORMAT, STR_TAB_HEADER, STR_TAB_FOOTER, STR_TAB_TABLE, STR_TAB_AREAS};
    for (size_t i = 0; i < std::size(aNew); ++i) {
        // Each page is loaded before its tab is inserted, so its remembered state exists before OK
        // can be pressed. Ownership then passes to aPages_, after which the entry in aNew is
        // empty.
        aNew[i].second->Reset(rSet_);
        aTabs_.InsertPage(aNew[i].first, GetDialogString(uint16_t(aTabTexts[i] - TX_DIALOG_STRING_BASE)),
                          aNew[i].second->GetPage());
        aPages_.push_back(std::move(aNew[i]));
    }
    Arrange(LayoutBox().Add(aTabs_));
}

TxPageStyleDialog::~TxPageStyleDialog() = default;

// Searches by tab id and returns null for an unknown one. The dialog keeps ownership of the page.
TxPageDialogPage* TxPageStyleDialog::GetTabPage(uint16_t nId) const {
    for (const auto& [n, p] : aPages_)
        if (n == nId) return p.get();
    return nullptr;
}

// Checks all pages before creating any output, so a refused page leaves no half-filled set behind.
// The failing page's tab is brought to the front and the dialog stays open.
void TxPageStyleDialog::Ok() {
    for (auto& [nId, pPage] : aPages_)
        if (!pPage->Check(*this)) {
            aTabs_.SetCurPageId(nId);
            return;
        }
    pOut_.reset(rSet_.Clone(false));
    // This comes after the checks because the area page reads back the texts that its Check has
    // normalised. The return values are not needed: a page without changes simply adds nothing to
    // the set.
    for (auto& [nId, pPage] : aPages_) pPage->FillItemSet(*pOut_);
    EndDialog(RET_OK);
}

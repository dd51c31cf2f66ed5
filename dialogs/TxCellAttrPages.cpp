/*
 * Fills the cell attribute pages of a dialog (number format, font, alignment, borders, background,
 * protection) from an item set and turns the user's changes back into items. Reset loads the
 * controls and keeps the state it found, with a special value where the marked cells differ.
 * FillItemSet later compares the controls with that state, puts items for what changed and returns
 * whether it put anything. The number format and font pages also have a Check that refuses bad
 * input with a message; it has to pass before FillItemSet, which does not report errors itself.
 * Control texts and list entries come from string resources, and list positions double as indexes
 * into the tables below.
 */
#include "dialogs/TxCellAttrPages.h"

#include <algorithm>
#include <cmath>

#include "core/TxAttrItems.h"
#include "numfmt/NumFormat.h"
#include "numfmt/NumberFormatter.h"
#include "obgui/Color.h"
#include "obgui/Font.h"
#include "obgui/FontList.h"
#include "obgui/MessageBox.h"
#include "obgui/Pen.h"
#include "obitems/BoxItem.h"
#include "obitems/BrushItem.h"
#include "obitems/ColorItem.h"
#include "obitems/FontItem.h"
#include "obitems/JustifyItem.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "rtools/ResourceManager.h"

namespace {

// The page strings of the list of resource 25600.
constexpr uint16_t STR_FORMAT_REFUSED = 1001;  // %1: the position of the fault
constexpr uint16_t STR_FONT_SIZE_RANGE = 1002;
// The names must stand in the same order as aCategoryType, since the selected position is used
// directly as an index into that table.
constexpr uint16_t STR_CATEGORIES = 1003;  // ';'-list of the category names
constexpr uint16_t STR_FONT_STYLES = 1004;
// The position of a name is the ColorName value it stands for, so the order of this text matters
// as much as its wording.
constexpr uint16_t STR_COLORS = 1005;
// Must not hold more entries than aLineStyles has rows: the border page indexes the table with the
// selected position and tests just for "nothing selected".
constexpr uint16_t STR_LINE_STYLES = 1006;
constexpr uint16_t STR_PATTERNS = 1007;
constexpr uint16_t STR_NO_FILL = 1008;
constexpr uint16_t STR_LANGUAGE = 1009;
constexpr uint16_t STR_NO_SAMPLE = 1010;

constexpr uint16_t MIN_FONT_POINTS = 2;
// In twips the range is 40 to 19980 (999 * 20), which fits the 16 bits of the font height item.
constexpr uint16_t MAX_FONT_POINTS = 999;
// The sample shown when the cursor cell has no value.
constexpr double DEFAULT_SAMPLE = -1234.56789;

// The manager is built at the first call and then shared by the pages, so no resource is opened
// while static objects are still being set up.
const ResourceManager& Resources() {
    static const ResourceManager aManager(String("tabrix3"));
    return aManager;
}

void ShowStop(Window* pParent, const String& rText) {
    MessBox(pParent, BOX_ERROR, WB_OK, rText, String("Tabrix 3.0")).Execute();
}

// Splits at ';' and keeps empty parts, so that positions stay in step with the tables: "a;;b"
// gives "a", "" and "b". The loop runs one step past the last character to close the final part,
// which means an empty text gives one empty entry, not none.
std::vector<String> Tokens(const String& r) {
    std::vector<String> a;
    uint16_t nStart = 0;
    for (uint16_t i = 0; i <= r.Len(); ++i)
        if (i == r.Len() || r[i] == ';') {
            a.push_back(r.Copy(nStart, uint16_t(i - nStart)));
            nStart = uint16_t(i + 1);
        }
    return a;
}

// The state of a which-id in the set: the item (itself or through the
// style), or null when the marked cells differ.
const PlxPoolItem* ItemOf(const PlxItemSet& rSet, uint16_t nWhich) {
    // This test has to come before Get, which returns a reference and so has no way to say that
    // the cells differ. Callers take null as "show no choice".
    if (rSet.GetItemState(nWhich, true) == PLX_ITEM_DONTCARE) return nullptr;
    return &rSet.Get(nWhich, true);
}

// The category masks in the order of the list (0: all, 1: the user's own).
constexpr uint16_t aCategoryType[] = {
    NUMBERFORMAT_ALL,      NUMBERFORMAT_DEFINED,  NUMBERFORMAT_NUMBER,     NUMBERFORMAT_PERCENT,
    NUMBERFORMAT_CURRENCY, NUMBERFORMAT_DATE,     NUMBERFORMAT_TIME,       NUMBERFORMAT_SCIENTIFIC,
    NUMBERFORMAT_FRACTION, NUMBERFORMAT_LOGICAL,  NUMBERFORMAT_TEXT,
};
constexpr uint16_t CATEGORY_COUNT = uint16_t(std::size(aCategoryType));

// Gives the list position for a format type. The search starts at 2 because "all" and "the user's
// own" are not kinds of format. The first matching bit wins, so a type with both the date and the
// time bit gives 5, the date entry; a type that matches nothing gives 0, the full list.
uint16_t CategoryOf(uint16_t nType) {
    for (uint16_t i = 2; i < CATEGORY_COUNT; ++i)
        if (nType & aCategoryType[i]) return i;
    return 0;
}

// The brush styles the pattern list offers (0 none, 1 solid, then patterns).
constexpr uint16_t PATTERN_COUNT = 8;

// Line styles: outer width, inner width, distance (twips); 0 no line.
struct LineStyle {
    uint16_t nOut, nIn, nDist;
};
// Positions 1 to 4 are single lines of growing width and 5 is the double line. LineStyleOf relies
// on the double line being the last row and on row 2 being the usual single line.
constexpr LineStyle aLineStyles[] = {{0, 0, 0}, {1, 0, 0}, {20, 0, 0}, {50, 0, 0}, {80, 0, 0}, {20, 20, 20}};
constexpr uint16_t LINE_STYLE_COUNT = uint16_t(std::size(aLineStyles));

// Finds the list position for an existing line by its two widths; the distance is not compared.
// Widths outside the table get the nearest kind: with an inner width it is 5, the double line,
// otherwise 2. A line of 35/0 therefore shows as position 2. Position 0 is not returned, since a
// line that exists is not "no line".
uint16_t LineStyleOf(const BorderLine& r) {
    for (uint16_t i = 1; i < LINE_STYLE_COUNT; ++i)
        if (aLineStyles[i].nOut == r.GetOutWidth() && aLineStyles[i].nIn == r.GetInWidth()) return i;
    return r.GetInWidth() ? uint16_t(LINE_STYLE_COUNT - 1) : uint16_t(2);
}

// Maps a colour to its position in a list filled by FillColors. A colour without a name, or with
// one beyond the first sixteen, gives LISTBOX_ENTRY_NOTFOUND, so the list shows no selection
// instead of a wrong colour.
uint16_t ColorIndex(const Color& c) {
    ColorName e = COL_BLACK;
    if (c.GetColorName(e) && e < 16) return uint16_t(e);
    return LISTBOX_ENTRY_NOTFOUND;
}

// Inserts the names in the order of the ColorName values, which lets the pages cast a position
// straight to a ColorName. The background page puts one entry in front and has to shift by one.
void FillColors(ListBox& r) {
    for (uint16_t i = 0; i < TxColorCount(); ++i) r.InsertEntry(TxColorName(i));
}

}  // namespace

// Must agree with the limit of 16 in ColorIndex and in the border page, and with the number of
// names in the colour text.
uint16_t TxColorCount() { return 16; }

// Splits the resource text anew on each call. A position beyond the names in the resource gives an
// empty string, so a short resource leaves blank entries but does not shift the others.
String TxColorName(uint16_t n) {
    const std::vector<String> a = Tokens(TxAttrPage::Text(STR_COLORS));
    return n < a.size() ? a[n] : String();
}

TxAttrPage::~TxAttrPage() = default;

String TxAttrPage::Text(uint16_t nId) { return Resources().GetListString(RID_TX_CELLATTR_DIALOG, nId); }

// The id of a control is also the id of its string in the dialog's list, so a new control id must
// not collide with the ids of the page strings from 1001 on. A control without a text in the
// resource keeps the one it has.
void TxAttrPage::TakeTexts(std::initializer_list<Control*> aControls) {
    for (Control* p : aControls) {
        const String a = Text(p->GetId());
        if (!a.IsEmpty()) p->SetText(a);
    }
}

// ---------------------------------------------------------------------------
// Number format

TxNumberFormatPage::TxNumberFormatPage(Window* pParent, TxNumberFormatInfo& rInfo)
    : TxAttrPage(pParent), rInfo_(rInfo), aCategoryLabel_(&aPage_, 10), aCategories_(&aPage_, 11),
      aFormats_(&aPage_, 12), aCodeLabel_(&aPage_, 13), aCode_(&aPage_, 14), aPreviewLabel_(&aPage_, 15),
      aPreview_(&aPage_, 16), aLanguageLabel_(&aPage_, 17), aLanguage_(&aPage_, 18), aDelete_(&aPage_, 19) {
    TakeTexts({&aCategoryLabel_, &aCodeLabel_, &aPreviewLabel_, &aLanguageLabel_, &aDelete_});
    for (const String& r : Tokens(Text(STR_CATEGORIES))) aCategories_.InsertEntry(r);
    aLanguage_.InsertEntry(Text(STR_LANGUAGE));
    aLanguage_.SelectEntryPos(0);
    aLanguage_.SetMinSizePixel(Size(200, 40));
    aCategories_.SetSelectHdl([this](ListBox&) { FillFormats(); });
    // Choosing a format copies its code into the edit field, and it is the field, not the list,
    // that Check and FillItemSet read. The test against aListed_ also covers the case that no
    // entry is selected. Delete is offered just for keys from NF_KEY_FIRST_USER on, as built-in
    // formats cannot be removed.
    aFormats_.SetSelectHdl([this](ListBox& r) {
        const uint16_t n = r.GetSelectEntryPos();
        if (n < aListed_.size()) {
            aCode_.SetText(r.GetSelectEntry());
            aDelete_.Enable(aListed_[n] >= NF_KEY_FIRST_USER);
        }
        ShowPreview();
    });
    aCode_.SetModifyHdl([this](Edit&) { ShowPreview(); });
    aDelete_.SetClickHdl([this](PushButton&) { DeleteFormat(); });
    LayoutBox aLists(LayoutBox::ROW);
    aLists.Add(LayoutBox().Add(aCategoryLabel_).Add(aCategories_)).Add(LayoutBox().Add(aFormats_).Add(aDelete_));
    LayoutBox aForm(LayoutBox::FORM);
    aForm.Add(aCodeLabel_).Add(aCode_).Add(aPreviewLabel_).Add(aPreview_).Add(aLanguageLabel_).Add(aLanguage_);
    aPage_.SetLayout(LayoutBox().Add(std::move(aLists)).Add(std::move(aForm)));
}

// The list of deleted keys belongs to rInfo_, which the page holds by reference, so the owner of
// the info sees the deletions too.
bool TxNumberFormatPage::IsDeleted(uint32_t nKey) const {
    return std::find(rInfo_.aDeletedKeys.begin(), rInfo_.aDeletedKeys.end(), nKey) != rInfo_.aDeletedKeys.end();
}

// Loads the format of the marked cells. A missing formatter is treated like cells that differ:
// bMixed_ is set and the start code stays empty, which Check and FillItemSet read as "leave the
// cells alone". The category has to be selected before FillFormats, which filters by it, and the
// list has to be filled before the start code can be looked up in it.
void TxNumberFormatPage::Reset(const PlxItemSet& rSet) {
    NumberFormatter* p = rInfo_.pFormatter;
    const PlxPoolItem* pItem = ItemOf(rSet, ATTR_VALUE_FORMAT);
    bMixed_ = !pItem || !p;
    uint32_t nKey = NF_KEY_STANDARD;
    if (pItem) nKey = static_cast<const PlxUInt32Item*>(pItem)->GetValue();
    const NumberFormatEntry* pEntry = p ? p->GetEntry(nKey) : nullptr;
    // A key the formatter does not know is shown with the code of the standard format.
    if (!pEntry && p) pEntry = p->GetEntry(NF_KEY_STANDARD);
    aStartCode_ = bMixed_ || !pEntry ? String() : pEntry->GetFormatCode();
    aCategories_.SelectEntryPos(bMixed_ || !p ? 0 : CategoryOf(p->GetFormatType(nKey)));
    FillFormats();
    aCode_.SetText(aStartCode_);
    const uint16_t nPos = aFormats_.GetEntryPos(aStartCode_);
    if (!aStartCode_.IsEmpty() && nPos != LISTBOX_ENTRY_NOTFOUND) aFormats_.SelectEntryPos(nPos);
    ShowPreview();
}

// Rebuilds the list for the selected category. aFormats_ and aListed_ are filled in step, so that
// position n in the list box belongs to key aListed_[n]; an entry must not be added to one without
// the other.
void TxNumberFormatPage::FillFormats() {
    aFormats_.Clear();
    aListed_.clear();
    NumberFormatter* p = rInfo_.pFormatter;
    if (!p) return;
    const uint16_t nCategory = aCategories_.GetSelectEntryPos();
    const uint16_t nMask = nCategory < CATEGORY_COUNT ? aCategoryType[nCategory] : NUMBERFORMAT_ALL;
    std::vector<uint32_t> aKeys;
    // The built-in keys lie below NF_KEY_FIRST_USER and may have gaps, hence the test for an
    // entry. For the user's own category the scan is skipped, since none of them would pass the
    // filter below.
    if (nMask != NUMBERFORMAT_DEFINED)
        for (uint32_t k = 0; k < NF_KEY_FIRST_USER; ++k)
            if (p->GetEntry(k)) aKeys.push_back(k);
    for (uint32_t k : p->GetUserKeys()) aKeys.push_back(k);
    for (uint32_t k : aKeys) {
        // Deleting a format here does not remove it from the formatter, so its key still turns up
        // and has to be left out by hand.
        if (IsDeleted(k)) continue;
        const NumberFormatEntry* pEntry = p->GetEntry(k);
        const bool bUser = k >= NF_KEY_FIRST_USER;
        // Three cases in one test: the user's own category keeps the user keys whatever their
        // type, "all" keeps everything, and any other category keeps the formats that share a type
        // bit with its mask.
        if (nMask == NUMBERFORMAT_DEFINED ? !bUser : nMask != NUMBERFORMAT_ALL && !(pEntry->GetType() & nMask))
            continue;
        aFormats_.InsertEntry(pEntry->GetFormatCode());
        aListed_.push_back(k);
    }
    // The refilled list has no selection yet, so there is nothing to delete until the select
    // handler runs.
    aDelete_.Enable(false);
}

// Formats a sample with the code in the edit field. It runs on every change of the field, so
// half-typed codes are normal here: a refused code empties the preview and shows no message, which
// is left to Check.
void TxNumberFormatPage::ShowPreview() {
    NumberFormatter* p = rInfo_.pFormatter;
    if (!p) return;
    const String aCode = aCode_.GetText();
    // A scratch formatter, so that the table gets no entry for codes merely tried.
    NumberFormatter aScratch(p->GetLanguage(), p->GetCountry());
    // The null date decides which day a number stands for, so without this a date format would
    // show another day than the cell does.
    aScratch.SetNullDate(p->GetNullDate());
    uint16_t nCheck = 0, nType = 0;
    uint32_t nKey = 0;
    if (!aScratch.PutEntry(aCode, nCheck, nType, nKey, 0, 0)) {
        aPreview_.SetText(String());
        return;
    }
    String aOut;
    FormatColor aColor{};
    // The value of the cursor cell goes first, then its text, and the fixed sample is used when it
    // has neither.
    if (rInfo_.bHasValue)
        aScratch.FormatNumber(rInfo_.fValue, nKey, aOut, aColor);
    else if (rInfo_.bHasText)
        aScratch.FormatString(rInfo_.aText, nKey, aOut, aColor);
    else
        aScratch.FormatNumber(DEFAULT_SAMPLE, nKey, aOut, aColor);
    // A format can leave nothing of a text. A notice is shown then, so that the empty preview is
    // not taken for a refused code. An empty result for a number stays empty.
    aPreview_.SetText(aOut.IsEmpty() && !rInfo_.bHasValue && rInfo_.bHasText ? Text(STR_NO_SAMPLE) : aOut);
}

// Notes the key as deleted and refills the list; the formatter itself is left as it is. The code
// field is emptied if it still shows the deleted code, and this comparison must come before
// FillFormats, because afterwards position n belongs to another format.
void TxNumberFormatPage::DeleteFormat() {
    const uint16_t n = aFormats_.GetSelectEntryPos();
    if (n >= aListed_.size() || aListed_[n] < NF_KEY_FIRST_USER) return;
    rInfo_.aDeletedKeys.push_back(aListed_[n]);
    if (aCode_.GetText() == aFormats_.GetEntry(n)) aCode_.SetText(String());
    FillFormats();
    ShowPreview();
}

// Tries the code on a scratch formatter, so a failed or repeated check leaves no entry in the real
// one. For cells with differing formats an empty field means that the user chose nothing, and it
// passes.
bool TxNumberFormatPage::Check() {
    NumberFormatter* p = rInfo_.pFormatter;
    if (!p) return true;
    const String aCode = aCode_.GetText();
    if (bMixed_ && aCode.IsEmpty()) return true;
    NumberFormatter aScratch(p->GetLanguage(), p->GetCountry());
    uint16_t nCheck = 0, nType = 0;
    uint32_t nKey = 0;
    if (aScratch.PutEntry(aCode, nCheck, nType, nKey, 0, 0)) return true;
    String aText = Text(STR_FORMAT_REFUSED);
    // nCheck counts from zero and the user from one: a fault at nCheck 4 is reported as position
    // 5.
    aText.SearchAndReplaceAll(String("%1"), String(uint32_t(nCheck + 1)));
    ShowStop(aCode_.GetDialog(), aText);
    aCode_.GrabFocus();
    return false;
}

// Unlike the preview and Check, this puts the code into the real formatter, because the item
// carries a key that must exist there.
bool TxNumberFormatPage::FillItemSet(PlxItemSet& rOut) {
    NumberFormatter* p = rInfo_.pFormatter;
    if (!p) return false;
    const String aCode = aCode_.GetText();
    if (bMixed_ && aCode.IsEmpty()) return false;
    // A deleted format that the cells had goes back to the standard format.
    if (aCode == aStartCode_ && !IsDeleted(p->GetEntryKey(aCode, p->GetLanguage(), p->GetCountry()))) return false;
    uint16_t nCheck = 0, nType = 0;
    uint32_t nKey = 0;
    if (!p->PutEntry(aCode, nCheck, nType, nKey, 0, 0)) return false;
    // The user can type the code of a format deleted a moment ago. The cells then get the standard
    // format, so they do not refer to a key that is marked for deletion.
    if (IsDeleted(nKey)) nKey = NF_KEY_STANDARD;
    rOut.Put(TxNumberFormatItem(nKey));
    return true;
}

// ---------------------------------------------------------------------------
// Font

TxFontPage::TxFontPage(Window* pParent)
    : TxAttrPage(pParent), aFamilyLabel_(&aPage_, 30), aFamilies_(&aPage_, 31), aStyleLabel_(&aPage_, 32),
      aStyles_(&aPage_, 33), aSizeLabel_(&aPage_, 34), aSize_(&aPage_, 35), aEffectsFrame_(&aPage_, 40),
      aUnderline_(&aPage_, 36), aStrikeout_(&aPage_, 37), aOutline_(&aPage_, 38), aShadow_(&aPage_, 39),
      aColorLabel_(&aPage_, 42), aColors_(&aPage_, 41) {
    TakeTexts({&aFamilyLabel_, &aStyleLabel_, &aSizeLabel_, &aEffectsFrame_, &aUnderline_, &aStrikeout_, &aOutline_,
               &aShadow_, &aColorLabel_});
    for (const String& r : GetFontNames()) aFamilies_.InsertEntry(r);
    for (const String& r : Tokens(Text(STR_FONT_STYLES))) aStyles_.InsertEntry(r);
    FillColors(aColors_);
    // Six characters are enough for the largest size with its decimal, "999,9".
    aSize_.SetMaxTextLen(6);
    aStyles_.SetMinSizePixel(Size(140, 120));
    LayoutBox aTop(LayoutBox::ROW);
    aTop.Add(LayoutBox().Add(aFamilyLabel_).Add(aFamilies_))
        .Add(LayoutBox().Add(aStyleLabel_).Add(aStyles_).Add(aSizeLabel_).Add(aSize_));
    LayoutBox aEffects;
    aEffects.Add(aUnderline_).Add(aStrikeout_).Add(aOutline_).Add(aShadow_);
    LayoutBox aBottom(LayoutBox::ROW);
    aBottom.Add(aEffectsFrame_, std::move(aEffects)).Add(LayoutBox().Add(aColorLabel_).Add(aColors_));
    aPage_.SetLayout(LayoutBox().Add(std::move(aTop)).Add(std::move(aBottom)));
}

namespace {
// Style list: 0 normal, 1 italic, 2 bold, 3 bold italic.
uint16_t StyleIndex(bool bBold, bool bItalic) { return uint16_t((bBold ? 2 : 0) + (bItalic ? 1 : 0)); }

// Points with a decimal comma: 240 twips "12", 210 "10,5".
String PointsText(uint16_t nTwips) {
    const uint32_t nTenths = (uint32_t(nTwips) + 1) / 2;  // twentieths of a point to tenths
    String a(nTenths / 10);
    if (nTenths % 10) a.Append(',').Append(String(nTenths % 10));
    return a;
}

// A points text ("12", "10,5", "11 pt") as twips; false when it is none.
bool ParsePoints(const String& rText, uint32_t& rTwips) {
    String a = rText;
    a.EraseLeadingChars(' ').EraseTrailingChars(' ');
    // The length test leaves a bare "pt" as it is, and the loop below then refuses it for its
    // letters.
    if (a.Len() > 2 && a.Copy(a.Len() - 2).EqualsIgnoreCase(String("pt"))) {
        a.Erase(uint16_t(a.Len() - 2));
        a.EraseTrailingChars(' ');
    }
    uint32_t nWhole = 0, nTenths = 0;
    bool bDigits = false, bComma = false;
    uint16_t nFraction = 0;
    for (uint16_t i = 0; i < a.Len(); ++i) {
        const char c = a[i];
        if (c >= '0' && c <= '9') {
            bDigits = true;
            if (bComma) {
                // The first decimal counts and further ones are read but dropped: "10,57" gives 10
                // * 20 + 5 * 2 = 210 twips, the same as "10,5".
                if (nFraction++ == 0) nTenths = uint32_t(c - '0');
            } else if ((nWhole = nWhole * 10 + uint32_t(c - '0')) > 100000) {
                return false;
            }
        } else if (c == ',' && !bComma) {
            bComma = true;
        } else {
            return false;
        }
    }
    if (!bDigits) return false;
    rTwips = nWhole * 20 + nTenths * 2;
    return true;
}
}  // namespace

// Loads the font attributes one by one, since the marked cells may agree in the family and differ
// in the size. Whatever differs stays at LISTBOX_ENTRY_NOTFOUND, an empty size text or the third
// state. These start values are kept for FillItemSet to compare with.
void TxFontPage::Reset(const PlxItemSet& rSet) {
    nFamily0_ = nStyle0_ = nColor0_ = LISTBOX_ENTRY_NOTFOUND;
    if (const auto* p = static_cast<const FontItem*>(ItemOf(rSet, ATTR_FONT))) {
        nFamily0_ = aFamilies_.GetEntryPos(p->GetFamilyName());
        if (nFamily0_ == LISTBOX_ENTRY_NOTFOUND && !p->GetFamilyName().IsEmpty())
            nFamily0_ = aFamilies_.InsertEntry(p->GetFamilyName(), 0);
    }
    const auto* pWeight = static_cast<const WeightItem*>(ItemOf(rSet, ATTR_FONT_WEIGHT));
    const auto* pPosture = static_cast<const PostureItem*>(ItemOf(rSet, ATTR_FONT_POSTURE));
    // One list shows weight and posture together, so it can name a style just when the cells agree
    // in both. Weights from WEIGHT_BOLD up count as bold.
    if (pWeight && pPosture)
        nStyle0_ = StyleIndex(pWeight->GetWeight() >= WEIGHT_BOLD, pPosture->GetPosture() != ITALIC_NONE);
    aSize0_ = String();
    if (const auto* p = static_cast<const FontHeightItem*>(ItemOf(rSet, ATTR_FONT_HEIGHT)))
        aSize0_ = PointsText(p->GetHeight());
    const PlxPoolItem* apEffects[4] = {ItemOf(rSet, ATTR_FONT_UNDERLINE), ItemOf(rSet, ATTR_FONT_CROSSEDOUT),
                                       ItemOf(rSet, ATTR_FONT_CONTOUR), ItemOf(rSet, ATTR_FONT_SHADOWED)};
    CheckBox* apBoxes[4] = {&aUnderline_, &aStrikeout_, &aOutline_, &aShadow_};
    for (int i = 0; i < 4; ++i) {
        TriState e = STATE_DONTKNOW;
        if (const PlxPoolItem* p = apEffects[i]) {
            // Underline and strikeout are enumerations with several kinds of line, outline and
            // shadow are plain flags. Any kind other than 0 shows as checked, and as an untouched
            // box writes nothing, a special underline survives.
            const bool bOn = i < 2 ? static_cast<const PlxEnumItem*>(p)->GetValue() != 0
                                   : static_cast<const PlxBoolItem*>(p)->GetValue();
            e = bOn ? STATE_CHECK : STATE_NOCHECK;
        }
        // The third state is open to the user just where the cells differ, so that he can go back
        // to "leave as it is".
        apBoxes[i]->EnableTriState(e == STATE_DONTKNOW);
        apBoxes[i]->SetState(e);
        aEffects0_[i] = e;
    }
    if (const auto* p = static_cast<const ColorItem*>(ItemOf(rSet, ATTR_FONT_COLOR))) nColor0_ = ColorIndex(p->GetValue());
    aFamilies_.SelectEntryPos(nFamily0_);
    aStyles_.SelectEntryPos(nStyle0_);
    aSize_.SetText(aSize0_);
    aColors_.SelectEntryPos(nColor0_);
}

bool TxFontPage::Check() {
    // An untouched size passes without parsing. That covers the empty field of cells with
    // different sizes, and sizes outside the range that the document already has.
    if (aSize_.GetText() == aSize0_) return true;
    uint32_t nTwips = 0;
    if (ParsePoints(aSize_.GetText(), nTwips) && nTwips >= MIN_FONT_POINTS * 20u && nTwips <= MAX_FONT_POINTS * 20u)
        return true;
    ShowStop(aSize_.GetDialog(), Text(STR_FONT_SIZE_RANGE));
    aSize_.GrabFocus();
    return false;
}

// Puts an item for each attribute whose control differs from the state at Reset. A control without
// a choice puts nothing, so cells that differ in an attribute keep their own values.
bool TxFontPage::FillItemSet(PlxItemSet& rOut) {
    bool bPut = false;
    const uint16_t nFamily = aFamilies_.GetSelectEntryPos();
    if (nFamily != nFamily0_ && nFamily != LISTBOX_ENTRY_NOTFOUND) {
        rOut.Put(FontItem(ATTR_FONT, FAMILY_DONTKNOW, aFamilies_.GetEntry(nFamily)));
        bPut = true;
    }
    const uint16_t nStyle = aStyles_.GetSelectEntryPos();
    if (nStyle != nStyle0_ && nStyle != LISTBOX_ENTRY_NOTFOUND) {
        // The chosen style sets both attributes by the order of the style list: positions 2 and 3
        // are bold, odd positions are italic. Choosing 1 for a bold cell therefore also takes the
        // bold away.
        rOut.Put(WeightItem(ATTR_FONT_WEIGHT, nStyle >= 2 ? WEIGHT_BOLD : WEIGHT_NORMAL));
        rOut.Put(PostureItem(ATTR_FONT_POSTURE, nStyle % 2 ? ITALIC_NORMAL : ITALIC_NONE));
        bPut = true;
    }
    uint32_t nTwips = 0;
    if (aSize_.GetText() != aSize0_ && ParsePoints(aSize_.GetText(), nTwips)) {
        // The cast to 16 bits relies on Check, which limits the size to 19980 twips; the parser
        // alone would let much larger numbers through.
        rOut.Put(FontHeightItem(ATTR_FONT_HEIGHT, uint16_t(nTwips)));
        bPut = true;
    }
    CheckBox* apBoxes[4] = {&aUnderline_, &aStrikeout_, &aOutline_, &aShadow_};
    for (int i = 0; i < 4; ++i) {
        const TriState e = apBoxes[i]->GetState();
        // Skips boxes that were not changed and boxes that stand on the third state.
        if (e == aEffects0_[i] || e == STATE_DONTKNOW) continue;
        const bool bOn = e == STATE_CHECK;
        switch (i) {
        case 0:
            rOut.Put(UnderlineItem(ATTR_FONT_UNDERLINE, bOn ? UNDERLINE_SINGLE : UNDERLINE_NONE));
            break;
        case 1:
            rOut.Put(CrossedOutItem(ATTR_FONT_CROSSEDOUT, bOn ? STRIKEOUT_SINGLE : STRIKEOUT_NONE));
            break;
        case 2:
            rOut.Put(FontEffectItemA(ATTR_FONT_CONTOUR, bOn));
            break;
        default:
            rOut.Put(FontEffectItemB(ATTR_FONT_SHADOWED, bOn));
            break;
        }
        bPut = true;
    }
    const uint16_t nColor = aColors_.GetSelectEntryPos();
    if (nColor != nColor0_ && nColor != LISTBOX_ENTRY_NOTFOUND) {
        rOut.Put(ColorItem(ATTR_FONT_COLOR, Color(ColorName(nColor))));
        bPut = true;
    }
    return bPut;
}

// ---------------------------------------------------------------------------
// Alignment

namespace {
// Gives the index of the checked button, which is also the value stored in the item. The result is
// -1 when none is checked, as for cells that differ.
int CheckedOf(const RadioButton* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i].IsChecked()) return i;
    return -1;
}
}  // namespace

TxAlignmentPage::TxAlignmentPage(Window* pParent)
    : TxAttrPage(pParent), aHorFrame_(&aPage_, 50),
      aHor_{RadioButton(&aPage_, 51, WB_GROUP), RadioButton(&aPage_, 52), RadioButton(&aPage_, 53),
            RadioButton(&aPage_, 54), RadioButton(&aPage_, 55)},
      aVerFrame_(&aPage_, 56), aVer_{RadioButton(&aPage_, 57, WB_GROUP), RadioButton(&aPage_, 58),
                                     RadioButton(&aPage_, 59), RadioButton(&aPage_, 60)},
      aOrientFrame_(&aPage_, 61), aOrient_{RadioButton(&aPage_, 62, WB_GROUP), RadioButton(&aPage_, 63)},
      aWrap_(&aPage_, 65) {
    TakeTexts({&aHorFrame_, &aHor_[0], &aHor_[1], &aHor_[2], &aHor_[3], &aHor_[4], &aVerFrame_, &aVer_[0], &aVer_[1],
               &aVer_[2], &aVer_[3], &aOrientFrame_, &aOrient_[0], &aOrient_[1], &aWrap_});
    LayoutBox aHor, aVer, aOrient;
    for (RadioButton& r : aHor_) aHor.Add(r);
    for (RadioButton& r : aVer_) aVer.Add(r);
    for (RadioButton& r : aOrient_) aOrient.Add(r);
    LayoutBox aRow(LayoutBox::ROW);
    aRow.Add(aHorFrame_, std::move(aHor)).Add(aVerFrame_, std::move(aVer));
    LayoutBox aRow2(LayoutBox::ROW);
    aRow2.Add(aOrientFrame_, std::move(aOrient)).Add(aWrap_);
    aPage_.SetLayout(LayoutBox().Add(std::move(aRow)).Add(std::move(aRow2)));
}

// An index of -1 means that the cells differ; no button of that group is checked then. A value
// beyond the known ones is shown as the first button, and since that index is also kept as the
// start value, FillItemSet does not overwrite it unless the user picks another button.
void TxAlignmentPage::Reset(const PlxItemSet& rSet) {
    // The buttons in the order of the values: standard, left, centre, right, block.
    nHor0_ = nVer0_ = nOrient0_ = -1;
    if (const auto* p = static_cast<const PlxEnumItem*>(ItemOf(rSet, ATTR_HOR_JUSTIFY)))
        nHor0_ = p->GetValue() <= HOR_JUSTIFY_BLOCK ? p->GetValue() : 0;
    if (const auto* p = static_cast<const PlxEnumItem*>(ItemOf(rSet, ATTR_VER_JUSTIFY)))
        nVer0_ = p->GetValue() <= VER_JUSTIFY_BOTTOM ? p->GetValue() : 0;
    if (const auto* p = static_cast<const PlxEnumItem*>(ItemOf(rSet, ATTR_ORIENTATION))) nOrient0_ = p->GetValue() ? 1 : 0;
    for (int i = 0; i < 5; ++i) aHor_[i].Check(i == nHor0_);
    for (int i = 0; i < 4; ++i) aVer_[i].Check(i == nVer0_);
    for (int i = 0; i < 2; ++i) aOrient_[i].Check(i == nOrient0_);
    eWrap0_ = STATE_DONTKNOW;
    if (const auto* p = static_cast<const PlxBoolItem*>(ItemOf(rSet, ATTR_LINEBREAK)))
        eWrap0_ = p->GetValue() ? STATE_CHECK : STATE_NOCHECK;
    aWrap_.EnableTriState(eWrap0_ == STATE_DONTKNOW);
    aWrap_.SetState(eWrap0_);
}

// The same pattern for the three groups: an item is put when a button is checked and is not the
// one from Reset. For differing cells the start is -1, so any choice counts as a change, including
// the first button.
bool TxAlignmentPage::FillItemSet(PlxItemSet& rOut) {
    bool bPut = false;
    if (const int n = CheckedOf(aHor_, 5); n >= 0 && n != nHor0_) {
        rOut.Put(HorJustifyItem(ATTR_HOR_JUSTIFY, uint16_t(n)));
        bPut = true;
    }
    if (const int n = CheckedOf(aVer_, 4); n >= 0 && n != nVer0_) {
        rOut.Put(VerJustifyItem(ATTR_VER_JUSTIFY, uint16_t(n)));
        bPut = true;
    }
    if (const int n = CheckedOf(aOrient_, 2); n >= 0 && n != nOrient0_) {
        rOut.Put(PlxEnumItem(ATTR_ORIENTATION, uint16_t(n)));
        bPut = true;
    }
    if (const TriState e = aWrap_.GetState(); e != eWrap0_ && e != STATE_DONTKNOW) {
        rOut.Put(PlxBoolItem(ATTR_LINEBREAK, e == STATE_CHECK));
        bPut = true;
    }
    return bPut;
}

// ---------------------------------------------------------------------------
// Borders

// The picture of the lines chosen: a frame of two by two cells (one cell
// when the mark has no inner lines), each line drawn where its box is
// checked, thicker for the heavier styles.
class TxBorderPage::Preview : public Window {
public:
    // The constructor just keeps the reference, because the page is still being built at this
    // point. Paint reads the page's controls each time, so the page has to call Invalidate after a
    // change.
    explicit Preview(Window* pParent, TxBorderPage& rPage) : Window(pParent), rPage_(rPage) {
        SetMinSizePixel(Size(140, 110));
    }
    void Paint(const Rectangle&) override {
        const Size s = GetSizePixel();
        SetPen(Pen(Color(COL_WHITE)));
        SetFillInBrush(Brush(Color(COL_WHITE)));
        DrawRect(Rectangle(Point(0, 0), s));
        // At the minimum size of 140 by 110 the frame runs from 15,15 to 124,94 with its middle at
        // 69,54.
        const int32_t x1 = 15, y1 = 15, x2 = s.width - 16, y2 = s.height - 16;
        const int32_t xm = (x1 + x2) / 2, ym = (y1 + y2) / 2;
        // The corners of the cells, as light marks.
        SetPen(Pen(Color(COL_LIGHTGRAY)));
        for (int32_t x : {x1, xm, x2})
            for (int32_t y : {y1, ym, y2}) {
                if (!rPage_.bInner_ && (x == xm || y == ym)) continue;
                DrawLine(Point(x - 4, y), Point(x + 4, y));
                DrawLine(Point(x, y - 4), Point(x, y + 4));
            }
        const uint16_t nStyle = rPage_.aStyles_.GetSelectEntryPos();
        // Without a line style just the corner marks are drawn, even if boxes are checked, which
        // agrees with FillItemSet, where style 0 sets no lines.
        if (nStyle == 0 || nStyle == LISTBOX_ENTRY_NOTFOUND) return;
        const uint16_t nColor = rPage_.aColors_.GetSelectEntryPos();
        const Color c = nColor < 16 ? Color(ColorName(nColor)) : Color(COL_BLACK);
        // One pixel for 20 twips, but at least one: the widths 1, 20, 50 and 80 give 1, 1, 2 and 4
        // pixels.
        const int nWidth = std::max(1, aLineStyles[nStyle].nOut / 20);
        const bool bDouble = aLineStyles[nStyle].nIn != 0;
        auto Line = [&](Point a, Point b) {
            SetPen(Pen(c));
            const bool bHor = a.y == b.y;
            for (int i = 0; i < nWidth; ++i) {
                // Spreads the strokes around the true position: for 4 pixels the offsets are -2,
                // -1, 0 and 1. A double line gets its second stroke 3 pixels below or to the
                // right.
                const int d = i - nWidth / 2;
                DrawLine(bHor ? Point(a.x, a.y + d) : Point(a.x + d, a.y), bHor ? Point(b.x, b.y + d) : Point(b.x + d, b.y));
            }
            if (bDouble)
                DrawLine(bHor ? Point(a.x, a.y + 3) : Point(a.x + 3, a.y), bHor ? Point(b.x, b.y + 3) : Point(b.x + 3, b.y));
        };
        // The order of the boxes is top, bottom, left, right, inner horizontal, inner vertical.
        // Reset and FillItemSet use the same order for their tables, so these must change
        // together.
        const CheckBox* p = rPage_.aLines_;
        if (p[0].GetState() == STATE_CHECK) Line(Point(x1, y1), Point(x2, y1));
        if (p[1].GetState() == STATE_CHECK) Line(Point(x1, y2), Point(x2, y2));
        if (p[2].GetState() == STATE_CHECK) Line(Point(x1, y1), Point(x1, y2));
        if (p[3].GetState() == STATE_CHECK) Line(Point(x2, y1), Point(x2, y2));
        if (rPage_.bInner_ && p[4].GetState() == STATE_CHECK) Line(Point(x1, ym), Point(x2, ym));
        if (rPage_.bInner_ && p[5].GetState() == STATE_CHECK) Line(Point(xm, y1), Point(xm, y2));
    }

private:
    TxBorderPage& rPage_;
};

TxBorderPage::TxBorderPage(Window* pParent)
    : TxAttrPage(pParent), aPresetFrame_(&aPage_, 70),
      aPresets_{PushButton(&aPage_, 71), PushButton(&aPage_, 72), PushButton(&aPage_, 73)}, aLinesFrame_(&aPage_, 74),
      aLines_{CheckBox(&aPage_, 75), CheckBox(&aPage_, 76), CheckBox(&aPage_, 77), CheckBox(&aPage_, 78),
              CheckBox(&aPage_, 79), CheckBox(&aPage_, 80)},
      aStyleLabel_(&aPage_, 81), aStyles_(&aPage_, 82), aColorLabel_(&aPage_, 83), aColors_(&aPage_, 84),
      pPreview_(std::make_unique<Preview>(&aPage_, *this)) {
    TakeTexts({&aPresetFrame_, &aPresets_[0], &aPresets_[1], &aPresets_[2], &aLinesFrame_, &aLines_[0], &aLines_[1],
               &aLines_[2], &aLines_[3], &aLines_[4], &aLines_[5], &aStyleLabel_, &aColorLabel_});
    for (const String& r : Tokens(Text(STR_LINE_STYLES))) aStyles_.InsertEntry(r);
    FillColors(aColors_);
    aStyles_.SetMinSizePixel(Size(150, 110));
    aColors_.SetMinSizePixel(Size(150, 110));
    for (int i = 0; i < 3; ++i) aPresets_[i].SetClickHdl([this, i](PushButton&) { Preset(i); });
    for (CheckBox& r : aLines_) r.SetClickHdl([this](CheckBox&) { Changed(); });
    aStyles_.SetSelectHdl([this](ListBox&) { Changed(); });
    aColors_.SetSelectHdl([this](ListBox&) { Changed(); });
    LayoutBox aPresets(LayoutBox::ROW);
    for (PushButton& r : aPresets_) aPresets.Add(r);
    LayoutBox aLines;
    for (CheckBox& r : aLines_) aLines.Add(r);
    LayoutBox aLeft;
    aLeft.Add(aPresetFrame_, std::move(aPresets)).Add(aLinesFrame_, std::move(aLines));
    LayoutBox aRight;
    aRight.Add(aStyleLabel_).Add(aStyles_).Add(aColorLabel_).Add(aColors_);
    LayoutBox aRow(LayoutBox::ROW);
    aRow.Add(std::move(aLeft)).Add(*pPreview_).Add(std::move(aRight));
    aPage_.SetLayout(std::move(aRow));
}

// Defined here and not in the header because the unique_ptr to Preview needs the complete class to
// delete it.
TxBorderPage::~TxBorderPage() = default;

// Reads both border items with Get even when the cells differ, since the inner item says line by
// line, in its valid flags, what they share. Cells without inner lines, as told by IsTable, get
// the last two boxes and the third preset disabled.
void TxBorderPage::Reset(const PlxItemSet& rSet) {
    const auto& rOuter = static_cast<const BoxItem&>(rSet.Get(ATTR_BORDER, true));
    const auto& rInner = static_cast<const BoxInfoItem&>(rSet.Get(ATTR_BORDER_INNER, true));
    bInner_ = rInner.IsTable();
    const BorderLine* apLines[6] = {rOuter.GetTop(), rOuter.GetBottom(), rOuter.GetLeft(),
                                    rOuter.GetRight(), rInner.GetHori(), rInner.GetVert()};
    const uint16_t aValid[6] = {BOXINFO_VALID_TOP,   BOXINFO_VALID_BOTTOM, BOXINFO_VALID_LEFT,
                                BOXINFO_VALID_RIGHT, BOXINFO_VALID_HORI,   BOXINFO_VALID_VERT};
    const BorderLine* pFirst = nullptr;
    for (int i = 0; i < 6; ++i) {
        // A line the marked cells do not share shows the third state.
        const bool bKnown = rInner.IsValid(aValid[i]) || (rInner.GetFlags() & BOXINFO_VALID_ALL) == 0;
        aLines_[i].EnableTriState(!bKnown);
        aLines_[i].SetState(!bKnown ? STATE_DONTKNOW : apLines[i] ? STATE_CHECK : STATE_NOCHECK);
        aLines_[i].Enable(i < 4 || bInner_);
        if (!pFirst && apLines[i]) pFirst = apLines[i];
    }
    aPresets_[2].Enable(bInner_);
    // The page has one style and one colour for its lines, so the first line found, in the order
    // of the boxes, sets both. Without any line the choice is the ordinary single line in black,
    // ready for use.
    aStyles_.SelectEntryPos(pFirst ? LineStyleOf(*pFirst) : 2);
    aColors_.SelectEntryPos(pFirst ? ColorIndex(pFirst->GetColor()) : uint16_t(COL_BLACK));
    bModified_ = false;
    pPreview_->Invalidate();
}

// n is 0 for no lines, 1 for the outer frame and 2 for the frame with the inner lines if there are
// any. The third state is switched off, because a preset decides every line, including those in
// which the cells differed.
void TxBorderPage::Preset(int n) {
    for (int i = 0; i < 6; ++i) {
        const bool bOn = n == 2 ? (i < 4 || bInner_) : n == 1 && i < 4;
        aLines_[i].EnableTriState(false);
        aLines_[i].Check(bOn);
    }
    // With the style "no line" the preset would check boxes and still draw nothing, so an ordinary
    // line is chosen.
    if (n > 0 && aStyles_.GetSelectEntryPos() == 0) aStyles_.SelectEntryPos(2);
    Changed();
}

void TxBorderPage::Changed() {
    bModified_ = true;
    pPreview_->Invalidate();
}

// Once anything on the page was touched, both border items are rebuilt from the controls, and the
// checked lines share the one chosen style and colour. Lines are not compared singly with their
// state at Reset; bModified_ stands for the whole page.
bool TxBorderPage::FillItemSet(PlxItemSet& rOut) {
    if (!bModified_) return false;
    const uint16_t nStyle = aStyles_.GetSelectEntryPos();
    const uint16_t nColor = aColors_.GetSelectEntryPos();
    // Stays null for the style "no line" or no choice, and checked lines are then set to null just
    // like unchecked ones.
    std::unique_ptr<BorderLine> pLine;
    if (nStyle != LISTBOX_ENTRY_NOTFOUND && nStyle > 0)
        pLine = std::make_unique<BorderLine>(nColor < 16 ? Color(ColorName(nColor)) : Color(COL_BLACK),
                                             aLineStyles[nStyle].nOut, aLineStyles[nStyle].nIn,
                                             aLineStyles[nStyle].nDist);
    BoxItem aOuter(ATTR_BORDER);
    BoxInfoItem aInner(ATTR_BORDER_INNER);
    aInner.SetTable(bInner_);
    const uint16_t aValid[6] = {BOXINFO_VALID_TOP,   BOXINFO_VALID_BOTTOM, BOXINFO_VALID_LEFT,
                                BOXINFO_VALID_RIGHT, BOXINFO_VALID_HORI,   BOXINFO_VALID_VERT};
    const BoxLine aSides[4] = {BOX_LINE_TOP, BOX_LINE_BOTTOM, BOX_LINE_LEFT, BOX_LINE_RIGHT};
    for (int i = 0; i < 6; ++i) {
        const TriState e = aLines_[i].GetState();
        // A line left on the third state gets no valid flag, which marks it as not decided. An
        // unchecked box does get the flag together with a null line, and so stands for "remove
        // this line".
        if (e == STATE_DONTKNOW) continue;
        aInner.SetValid(aValid[i]);
        const BorderLine* p = e == STATE_CHECK ? pLine.get() : nullptr;
        if (i < 4)
            aOuter.SetLine(p, aSides[i]);
        else
            aInner.SetLine(p, i == 4 ? BOXINFO_LINE_HORI : BOXINFO_LINE_VERT);
    }
    rOut.Put(aOuter);
    rOut.Put(aInner);
    return true;
}

// ---------------------------------------------------------------------------
// Background

TxBackgroundPage::TxBackgroundPage(Window* pParent)
    : TxAttrPage(pParent), aColorLabel_(&aPage_, 110), aColors_(&aPage_, 111), aPatternLabel_(&aPage_, 112),
      aPatterns_(&aPage_, 113) {
    TakeTexts({&aColorLabel_, &aPatternLabel_});
    // This entry comes before the colours and moves them by one: position 0 is no fill and
    // position n is colour n - 1.
    aColors_.InsertEntry(Text(STR_NO_FILL));
    FillColors(aColors_);
    for (const String& r : Tokens(Text(STR_PATTERNS))) aPatterns_.InsertEntry(r);
    LayoutBox aRow(LayoutBox::ROW);
    aRow.Add(LayoutBox().Add(aColorLabel_).Add(aColors_)).Add(LayoutBox().Add(aPatternLabel_).Add(aPatterns_));
    aPage_.SetLayout(std::move(aRow));
}

// The two lists split one brush. Style 1 is solid and shows its own colour with pattern 0. From
// style 2 on the pattern is the style less one, and the colour shown is the one behind the
// pattern: style 3 gives pattern 2. Styles past the end of the list show as the last pattern, 7. A
// colour that is not in the list leaves its list without a selection.
void TxBackgroundPage::Reset(const PlxItemSet& rSet) {
    nColor0_ = nPattern0_ = LISTBOX_ENTRY_NOTFOUND;
    if (const auto* p = static_cast<const BrushItem*>(ItemOf(rSet, ATTR_BACKGROUND))) {
        if (p->GetStyle() == 0 || p->IsTransparent()) {
            nColor0_ = 0;
            nPattern0_ = 0;
        } else {
            const uint16_t n = ColorIndex(p->GetStyle() == 1 ? p->GetColor() : p->GetFillColor());
            nColor0_ = n == LISTBOX_ENTRY_NOTFOUND ? n : uint16_t(n + 1);
            nPattern0_ = p->GetStyle() == 1 ? 0 : uint16_t(std::min<uint16_t>(p->GetStyle() - 1, PATTERN_COUNT - 1));
        }
    }
    aColors_.SelectEntryPos(nColor0_);
    aPatterns_.SelectEntryPos(nPattern0_);
}

// A brush needs a colour, so without a selected one nothing is put, even if the pattern was
// changed. With "no fill" the pattern is ignored and the default brush is put.
bool TxBackgroundPage::FillItemSet(PlxItemSet& rOut) {
    const uint16_t nColor = aColors_.GetSelectEntryPos(), nPattern = aPatterns_.GetSelectEntryPos();
    if (nColor == nColor0_ && nPattern == nPattern0_) return false;
    if (nColor == LISTBOX_ENTRY_NOTFOUND) return false;
    if (nColor == 0) {
        rOut.Put(BrushItem(ATTR_BACKGROUND));
        return true;
    }
    const Color c(ColorName(nColor - 1));
    // Undoes the shift made in Reset: no pattern or pattern 0 is the solid style 1, pattern 2 is
    // style 3.
    const uint16_t nStyle = nPattern == LISTBOX_ENTRY_NOTFOUND || nPattern == 0 ? 1 : uint16_t(nPattern + 1);
    // A pattern draws black over the chosen colour.
    if (nStyle == 1)
        rOut.Put(BrushItem(ATTR_BACKGROUND, c, c, 1, false));
    else
        rOut.Put(BrushItem(ATTR_BACKGROUND, Color(COL_BLACK), c, nStyle, false));
    return true;
}

// ---------------------------------------------------------------------------
// Cell protection

TxProtectionPage::TxProtectionPage(Window* pParent)
    : TxAttrPage(pParent), aProtect_(&aPage_, 1), aHideFormula_(&aPage_, 2), aHideCell_(&aPage_, 3),
      aProtectText_(&aPage_, 4), aProtectFrame_(&aPage_, 5), aHidePrint_(&aPage_, 6), aPrintText_(&aPage_, 7),
      aPrintFrame_(&aPage_, 8) {
    // This page has a string list of its own, with the control ids 1 to 8 as string ids, so
    // TakeTexts, which reads the dialog's list, cannot be used.
    const ResourceManager& r = Resources();
    for (Control* p : std::initializer_list<Control*>{&aProtect_, &aHideFormula_, &aHideCell_, &aProtectText_,
                                                      &aProtectFrame_, &aHidePrint_, &aPrintText_, &aPrintFrame_})
        p->SetText(r.GetListString(RID_TX_PROTECTION_PAGE, p->GetId()));
    for (CheckBox* p : {&aProtect_, &aHideFormula_, &aHideCell_, &aHidePrint_})
        p->SetClickHdl([this](CheckBox& rBox) { Clicked(rBox); });
    LayoutBox aProtect;
    aProtect.Add(aProtect_).Add(aHideFormula_).Add(aHideCell_).Add(aProtectText_);
    LayoutBox aPrint;
    aPrint.Add(aHidePrint_).Add(aPrintText_);
    aPage_.SetLayout(LayoutBox().Add(aProtectFrame_, std::move(aProtect)).Add(aPrintFrame_, std::move(aPrint)));
}

void TxProtectionPage::Reset(const PlxItemSet& rSet) {
    const PlxPoolItem* p = nullptr;
    const PlxItemState e = rSet.GetItemState(ATTR_PROTECTION, true, &p);
    pItem_.reset();
    // Keeps a copy of the item, which FillItemSet changes and puts, so that flags the user did not
    // touch keep their values. If the set gives no item of its own, the one from Get is copied.
    // pItem_ stays empty when the cells differ.
    if (e != PLX_ITEM_DONTCARE) pItem_.reset((p ? p : &rSet.Get(ATTR_PROTECTION, true))->Clone());
    // The order is protect, hide cell, hide formula, hide print, not that of the controls on the
    // page. aSaved_ is indexed by it, so Clicked and FillItemSet have to build the same table.
    CheckBox* apBoxes[4] = {&aProtect_, &aHideCell_, &aHideFormula_, &aHidePrint_};
    if (!pItem_) {
        for (CheckBox* q : apBoxes) {
            q->EnableTriState(true);
            q->SetState(STATE_DONTKNOW);
        }
        aHideFormula_.Enable(true);
        aHidePrint_.Enable(true);
    } else {
        const auto& r = static_cast<const TxProtectionItem&>(*pItem_);
        const bool aOn[4] = {r.GetProtect(), r.GetHideCell(), r.GetHideFormula(), r.GetHidePrint()};
        for (int i = 0; i < 4; ++i) {
            apBoxes[i]->EnableTriState(false);
            apBoxes[i]->Check(aOn[i]);
        }
        const bool bHideCell = aHideCell_.IsChecked();
        aHideFormula_.Enable(!bHideCell);
        aHidePrint_.Enable(!bHideCell);
    }
    // Read back from the boxes after they were set, so that later comparisons use the same states
    // the controls report.
    for (int i = 0; i < 4; ++i) aSaved_[i] = apBoxes[i]->GetState();
    bModified_ = false;
}

void TxProtectionPage::Clicked(CheckBox& rBox) {
    if (&rBox == &aHideCell_) {
        const bool bHidden = aHideCell_.IsChecked();
        aProtect_.Enable(!bHidden);
        aHideFormula_.Enable(!bHidden);
    }
    CheckBox* apBoxes[4] = {&aProtect_, &aHideCell_, &aHideFormula_, &aHidePrint_};
    for (int i = 0; i < 4; ++i)
        if (apBoxes[i] == &rBox && rBox.GetState() != aSaved_[i]) bModified_ = true;
}

// A box that was changed and changed back, or that stands on the third state, is skipped. If
// nothing remains, no item is put. The modified flag is cleared in either case, so a second call
// without a further click returns false.
bool TxProtectionPage::FillItemSet(PlxItemSet& rOut) {
    if (!bModified_) return false;
    TxProtectionItem aItem = pItem_ ? static_cast<const TxProtectionItem&>(*pItem_) : TxProtectionItem();
    CheckBox* apBoxes[4] = {&aProtect_, &aHideCell_, &aHideFormula_, &aHidePrint_};
    bool bChanged = false;
    for (int i = 0; i < 4; ++i) {
        if (apBoxes[i]->GetState() == aSaved_[i] || apBoxes[i]->GetState() == STATE_DONTKNOW) continue;
        const bool b = apBoxes[i]->IsChecked();
        switch (i) {
        case 0:
            aItem.SetProtection(b);
            break;
        case 1:
            aItem.SetHideCell(b);
            break;
        case 2:
            aItem.SetHideFormula(b);
            break;
        default:
            aItem.SetHidePrint(b);
            break;
        }
        bChanged = true;
    }
    bModified_ = false;
    if (!bChanged) return false;
    rOut.Put(aItem);
    return true;
}

// The pages of the cell attribute dialog and of the cell style dialog: number
// format, font, alignment, borders, background and cell protection. Each page
// shows the attributes of an item set (which-ids 100..122; the mark's common
// attributes, where a value the marked cells do not share is "don't care")
// and writes back only what the user changed, so that OK without a change
// writes nothing and a mark of differing cells keeps its differences.
//
// Reset shows a set; Check answers false (after its message, with the page's
// field at fault focused) when the page's input cannot be taken; FillItemSet
// puts the changed items into the out set and answers whether it put any.
// The texts of all pages live in the list of the cell attribute dialog
// (resource 25600) by control id, the same in every dialog that shows them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "obgui/Controls.h"
#include "rtools/String.h"

class NumberFormatter;
class PlxItemSet;
class PlxPoolItem;

// Ids of the pages in the cell attribute dialog.
enum TxCellAttrPageId : uint16_t {
    TX_CELLATTR_PAGE_NUMBER = 1,
    TX_CELLATTR_PAGE_FONT = 2,
    TX_CELLATTR_PAGE_ALIGN = 3,
    TX_CELLATTR_PAGE_BORDER = 4,
    TX_CELLATTR_PAGE_BACKGROUND = 5,
    TX_CELLATTR_PAGE_PROTECTION = 6,
};

constexpr uint16_t RID_TX_CELLATTR_DIALOG = 25600;
constexpr uint16_t RID_TX_PROTECTION_PAGE = 25603;

// What the number format page needs of the document and the cursor cell:
// the formatter, the cell's value or text as the preview's sample, and (out)
// the keys of the formats the user deleted on the page.
struct TxNumberFormatInfo {
    NumberFormatter* pFormatter = nullptr;
    bool bHasValue = false;
    double fValue = 0;
    bool bHasText = false;
    String aText;
    std::vector<uint32_t> aDeletedKeys;
};

class TxAttrPage {
public:
    explicit TxAttrPage(Window* pParent) : aPage_(pParent) {}
    virtual ~TxAttrPage();
    TxAttrPage(const TxAttrPage&) = delete;
    TxAttrPage& operator=(const TxAttrPage&) = delete;

    TabPage& GetPage() { return aPage_; }
    virtual void Reset(const PlxItemSet& rSet) = 0;
    virtual bool Check() { return true; }
    virtual bool FillItemSet(PlxItemSet& rOut) = 0;
    // A page text of the cell attribute dialog's list.
    static String Text(uint16_t nId);

protected:
    // Gives the labelled controls made on this page their texts.
    void TakeTexts(std::initializer_list<Control*> aControls);
    TabPage aPage_;
};

// Number format: category list 11, format list 12 (codes), the code edit 14,
// the preview 16, the language list 18, the delete button 19.
class TxNumberFormatPage : public TxAttrPage {
public:
    TxNumberFormatPage(Window* pParent, TxNumberFormatInfo& rInfo);
    void Reset(const PlxItemSet& rSet) override;
    bool Check() override;
    bool FillItemSet(PlxItemSet& rOut) override;
    // The preview's text for the code in the edit.
    String GetPreview() const { return aPreview_.GetText(); }

private:
    void FillFormats();
    void ShowPreview();
    void DeleteFormat();
    bool IsDeleted(uint32_t nKey) const;

    TxNumberFormatInfo& rInfo_;
    FixedText aCategoryLabel_;
    ListBox aCategories_;
    ListBox aFormats_;
    FixedText aCodeLabel_;
    Edit aCode_;
    FixedText aPreviewLabel_;
    FixedText aPreview_;
    FixedText aLanguageLabel_;
    ListBox aLanguage_;
    PushButton aDelete_;
    std::vector<uint32_t> aListed_;  // the key of each entry of the format list
    String aStartCode_;              // empty when the mark's formats differ
    bool bMixed_ = false;
};

// Font: family list 31, style list 33, size field 35 (points), effects
// 36..39 (underline, strikeout, outline, shadow), colour list 41.
class TxFontPage : public TxAttrPage {
public:
    explicit TxFontPage(Window* pParent);
    void Reset(const PlxItemSet& rSet) override;
    bool Check() override;
    bool FillItemSet(PlxItemSet& rOut) override;

private:
    FixedText aFamilyLabel_;
    ListBox aFamilies_;
    FixedText aStyleLabel_;
    ListBox aStyles_;
    FixedText aSizeLabel_;
    Edit aSize_;
    GroupBox aEffectsFrame_;
    CheckBox aUnderline_, aStrikeout_, aOutline_, aShadow_;
    FixedText aColorLabel_;
    ListBox aColors_;
    // What Reset showed: LISTBOX_ENTRY_NOTFOUND or an empty size for "differs".
    uint16_t nFamily0_ = 0, nStyle0_ = 0, nColor0_ = 0;
    String aSize0_;
    TriState aEffects0_[4] = {};
};

// Alignment: horizontal 51..55, vertical 57..60, orientation 62..63 (radio
// buttons), wrap 65.
class TxAlignmentPage : public TxAttrPage {
public:
    explicit TxAlignmentPage(Window* pParent);
    void Reset(const PlxItemSet& rSet) override;
    bool FillItemSet(PlxItemSet& rOut) override;

private:
    GroupBox aHorFrame_;
    RadioButton aHor_[5];
    GroupBox aVerFrame_;
    RadioButton aVer_[4];
    GroupBox aOrientFrame_;
    RadioButton aOrient_[2];
    CheckBox aWrap_;
    int nHor0_ = -1, nVer0_ = -1, nOrient0_ = -1;
    TriState eWrap0_ = STATE_NOCHECK;
};

// Borders: presets 71..73 (none, outside, outside and inside), the lines
// 75..80 (top, bottom, left, right, inner horizontal, inner vertical), line
// style list 82, colour list 84 and the preview.
class TxBorderPage : public TxAttrPage {
public:
    explicit TxBorderPage(Window* pParent);
    ~TxBorderPage() override;
    void Reset(const PlxItemSet& rSet) override;
    bool FillItemSet(PlxItemSet& rOut) override;

private:
    class Preview;
    void Preset(int n);
    void Changed();
    GroupBox aPresetFrame_;
    PushButton aPresets_[3];
    GroupBox aLinesFrame_;
    CheckBox aLines_[6];
    FixedText aStyleLabel_;
    ListBox aStyles_;
    FixedText aColorLabel_;
    ListBox aColors_;
    std::unique_ptr<Preview> pPreview_;
    bool bInner_ = false;  // the mark has inner lines to draw
    bool bModified_ = false;
};

// Background: colour list 111 ("no fill" first), pattern list 113.
class TxBackgroundPage : public TxAttrPage {
public:
    explicit TxBackgroundPage(Window* pParent);
    void Reset(const PlxItemSet& rSet) override;
    bool FillItemSet(PlxItemSet& rOut) override;

private:
    FixedText aColorLabel_;
    ListBox aColors_;
    FixedText aPatternLabel_;
    ListBox aPatterns_;
    uint16_t nColor0_ = 0, nPattern0_ = 0;
};

// Cell protection: tri-state boxes 1 protected, 3 hide the cell, 2 hide the
// formula, 6 hide when printing; texts 4 and 7, frames 5 and 8.
class TxProtectionPage : public TxAttrPage {
public:
    explicit TxProtectionPage(Window* pParent);
    void Reset(const PlxItemSet& rSet) override;
    bool FillItemSet(PlxItemSet& rOut) override;

private:
    void Clicked(CheckBox& rBox);
    CheckBox aProtect_, aHideFormula_, aHideCell_;
    FixedText aProtectText_;
    GroupBox aProtectFrame_;
    CheckBox aHidePrint_;
    FixedText aPrintText_;
    GroupBox aPrintFrame_;
    TriState aSaved_[4] = {};  // protect, hide cell, hide formula, hide print
    bool bModified_ = false;
    std::unique_ptr<PlxPoolItem> pItem_;  // the set's item, or null when it differs
};

// The sixteen colours the lists offer, in the GUI library's numbering.
uint16_t TxColorCount();
String TxColorName(uint16_t n);

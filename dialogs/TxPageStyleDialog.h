// Format > Seite...: the page style dialog over the item set of the
// document's page style. Pages: the paper (size, orientation, margins), the
// table page (what to print, page order, scaling) and the print areas page
// (print range, rows and columns to repeat, the tables to print). OK asks
// every page to check its input; a page that refuses becomes the current page
// with its message, and the dialog stays open. After OK the output set holds
// the items the user changed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dialogs/TxHeaderFooterArea.h"
#include "dialogs/TxModalDialog.h"

class EditTextObject;
class PlxItemPool;
class PlxItemSet;
class TxDocument;

constexpr uint16_t RID_TX_PAGE_DIALOG = 25642;
constexpr uint16_t RID_TX_PAGE_FORMAT_PAGE = 25643;
constexpr uint16_t RID_TX_PAGE_TABLE_PAGE = 25644;
constexpr uint16_t RID_TX_PRINT_AREAS_PAGE = 25645;
constexpr uint16_t RID_TX_HEADER_FOOTER_PAGE = 25649;
// The character attributes of a header's or footer's text.
constexpr uint16_t RID_TX_CHARACTER_DIALOG = 25656;

enum TxPageDialogPageId : uint16_t {
    TX_PAGEDLG_FORMAT = 1,
    TX_PAGEDLG_HEADER = 2,
    TX_PAGEDLG_FOOTER = 3,
    TX_PAGEDLG_TABLE = 4,
    TX_PAGEDLG_AREAS = 5,
};

class TxPageDialogPage;

class TxPageStyleDialog : public TxModalDialog {
public:
    // rDoc and nTab: the document and current table the areas are read in.
    TxPageStyleDialog(Window* pParent, const PlxItemSet& rSet, TxDocument& rDoc, uint16_t nTab,
                      const String& rStyleName);
    ~TxPageStyleDialog() override;

    TabControl& GetTabControl() { return aTabs_; }
    // After OK: the changed items (null before).
    const PlxItemSet* GetOutputSet() const { return pOut_.get(); }
    // The page of the id, or null.
    TxPageDialogPage* GetTabPage(uint16_t nId) const;

private:
    void Ok();
    const PlxItemSet& rSet_;
    TabControl aTabs_;
    std::vector<std::pair<uint16_t, std::unique_ptr<TxPageDialogPage>>> aPages_;
    std::unique_ptr<PlxItemSet> pOut_;
};

// A page of the dialog: Reset from the set, Check the input (false shows the
// message and keeps the dialog open), FillItemSet puts what changed.
class TxPageDialogPage {
public:
    explicit TxPageDialogPage(Window* pParent) : aPage_(pParent) {}
    virtual ~TxPageDialogPage();
    TxPageDialogPage(const TxPageDialogPage&) = delete;
    TxPageDialogPage& operator=(const TxPageDialogPage&) = delete;
    TabPage& GetPage() { return aPage_; }
    virtual void Reset(const PlxItemSet& rSet) = 0;
    virtual bool Check(TxModalDialog& rDialog) = 0;
    virtual bool FillItemSet(PlxItemSet& rOut) = 0;

protected:
    TabPage aPage_;
};

// Paper width 10 and height 11 in millimetres, portrait 12 and landscape 13,
// margins left 14, right 15, top 16, bottom 17 in millimetres.
class TxPageFormatPage : public TxPageDialogPage {
public:
    explicit TxPageFormatPage(Window* pParent);
    void Reset(const PlxItemSet& rSet) override;
    bool Check(TxModalDialog& rDialog) override;
    bool FillItemSet(PlxItemSet& rOut) override;

private:
    FixedText aLabels_[6];
    NumericField aWidth_, aHeight_;
    RadioButton aPortrait_, aLandscape_;
    FixedText aMarginLabels_[4];
    NumericField aMargins_[4];  // left, right, top, bottom
    GroupBox aPaperFrame_, aMarginFrame_;
    int64_t aSaved_[7] = {};
    bool bSavedLandscape_ = false;
};

// The header or the footer: switched on (check box 1), the same content on
// left and right pages (2), the three area editors (left, centre, right; the
// text with its attributes, standing as printed), button 21 for the
// character attributes of the selection and buttons 22..27 that put the
// fields page, pages, date, time, title and table at the caret of the area
// that last had the focus. The areas and buttons are enabled while it
// is on. Without the same content, radio buttons 6 (right pages, and every
// page when they share) and 7 (left pages) choose which content the areas
// show; left pages start from the right pages' texts.
class TxHeaderFooterPage : public TxPageDialogPage {
public:
    // pCellPool: the document's pool, whose font items the character
    // dialog edits (null: no character dialog).
    TxHeaderFooterPage(Window* pParent, bool bHeader, PlxItemPool* pCellPool = nullptr);
    ~TxHeaderFooterPage() override;
    void Reset(const PlxItemSet& rSet) override;
    bool Check(TxModalDialog&) override { return true; }
    bool FillItemSet(PlxItemSet& rOut) override;

    CheckBox& GetOn() { return aOn_; }
    CheckBox& GetShared() { return aShared_; }
    TxHeaderFooterArea& GetArea(int i) { return aAreas_[i]; }
    PushButton& GetFieldButton(int i) { return aFields_[i]; }
    PushButton& GetCharacterButton() { return aCharacter_; }
    RadioButton& GetRightPages() { return aRightPages_; }
    RadioButton& GetLeftPages() { return aLeftPages_; }

private:
    void EnableRule();
    // Keeps the areas' texts for the side shown and shows those of the other.
    void ShowSide(int nSide);
    // The character dialog over the attributes of the focused area's
    // selection, then applied to it.
    void EditCharacters();
    bool bHeader_;
    PlxItemPool* pCellPool_;
    CheckBox aOn_, aShared_;
    RadioButton aRightPages_, aLeftPages_;
    FixedText aAreaLabels_[3];
    TxHeaderFooterArea aAreas_[3];
    PushButton aCharacter_;
    PushButton aFields_[6];
    GroupBox aAreaFrame_;
    const PlxItemSet* pResetSet_ = nullptr;
    bool bSavedOn_ = false, bSavedShared_ = true;
    bool bHadLeft_ = false;  // the set held left pages' content
    int nSide_ = 0;          // 0 right pages, 1 left pages
    std::unique_ptr<EditTextObject> aContents_[2][3];
    std::unique_ptr<EditTextObject> aSaved_[2][3];
};

// Check boxes 10..14 (grid, headers, notes, charts, objects: bytes 1, 2, 0,
// 3, 4), page order radio buttons 20 (down, then across) and 21, scaling
// 30 (none), 31 (percent in field 32) and 33 (fit into the pages of field
// 34).
class TxPageTablePage : public TxPageDialogPage {
public:
    explicit TxPageTablePage(Window* pParent);
    void Reset(const PlxItemSet& rSet) override;
    bool Check(TxModalDialog& rDialog) override;
    bool FillItemSet(PlxItemSet& rOut) override;

    CheckBox& GetBox(uint16_t nId) { return aBoxes_[nId - 10]; }
    RadioButton& GetRadio(uint16_t nId);
    NumericField& GetScale() { return aScale_; }
    NumericField& GetPages() { return aPages_; }

private:
    void ScalingRule();
    CheckBox aBoxes_[5];
    GroupBox aPrintFrame_;
    RadioButton aDownFirst_, aAcrossFirst_;
    GroupBox aOrderFrame_;
    RadioButton aNoScale_, aPercent_, aFit_;
    NumericField aScale_, aPages_;
    GroupBox aScaleFrame_;
    std::vector<uint8_t> aSaved_;
};

// Print range edit 12, rows to repeat 15, columns to repeat 18, all tables
// 20 or the tables checked in list 22 (21).
class TxPrintAreasPage : public TxPageDialogPage {
public:
    TxPrintAreasPage(Window* pParent, TxDocument& rDoc, uint16_t nTab);
    void Reset(const PlxItemSet& rSet) override;
    bool Check(TxModalDialog& rDialog) override;
    bool FillItemSet(PlxItemSet& rOut) override;

    Edit& GetEdit(uint16_t nId) { return nId == 12 ? aRange_ : nId == 15 ? aRows_ : aCols_; }
    RadioButton& GetAll() { return aAll_; }
    RadioButton& GetSelected() { return aSelected_; }
    ListBox& GetTables() { return aTables_; }

private:
    TxDocument& rDoc_;
    uint16_t nTab_;
    FixedText aRangeLabel_;
    Edit aRange_;
    FixedText aRowsLabel_;
    Edit aRows_;
    FixedText aColsLabel_;
    Edit aCols_;
    RadioButton aAll_, aSelected_;
    ListBox aTables_;
    GroupBox aTablesFrame_;
    std::vector<uint8_t> aSaved_;
};

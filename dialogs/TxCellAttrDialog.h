// The tab dialogs over cell attributes: the cell attribute dialog of
// Format > Zellen... (resource 25600) and the style dialog of the cell and
// page styles (25646 cell styles, 25648 page styles).
//
// Both show the pages of dialogs/TxCellAttrPages.h over an item set of
// which-ids 100..122. OK asks every page to check its input first: a page
// that refuses becomes the current page with its field focused, and the
// dialog stays open; nothing is written half. After OK the output set holds
// the items the user changed, and only those.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dialogs/TxCellAttrPages.h"
#include "dialogs/TxModalDialog.h"

class PlxItemSet;
class PlxStyleSheet;

constexpr uint16_t RID_TX_CELL_STYLE_DIALOG = 25646;
constexpr uint16_t RID_TX_PAGE_STYLE_DIALOG = 25648;
// The style dialog's own page and its controls.
constexpr uint16_t TX_STYLE_PAGE_MANAGE = 1;

class TxAttrTabDialog : public TxModalDialog {
public:
    ~TxAttrTabDialog() override;
    TabControl& GetTabControl() { return aTabs_; }
    // After OK: the changed items (null before).
    const PlxItemSet* GetOutputSet() const { return pOut_.get(); }
    void SetCurPageId(uint16_t nId) { aTabs_.SetCurPageId(nId); }

protected:
    TxAttrTabDialog(Window* pParent, uint16_t nResId, const PlxItemSet& rSet);
    // The cell pages under ids nFirst.. (number, font, alignment, borders,
    // background, protection).
    void AddCellPages(uint16_t nFirst, TxNumberFormatInfo& rInfo);
    void AddPage(uint16_t nId, const String& rText, std::unique_ptr<TxAttrPage> pPage);
    void Finish();
    // The dialog's own checks before the pages' (the style's name); false
    // keeps it open.
    virtual bool CheckOwn() { return true; }
    virtual void FillOwn() {}
    const PlxItemSet& rSet_;
    TabControl aTabs_;

private:
    void Ok();
    std::vector<std::pair<uint16_t, std::unique_ptr<TxAttrPage>>> aPages_;
    std::unique_ptr<PlxItemSet> pOut_;
};

class TxCellAttrDialog : public TxAttrTabDialog {
public:
    // rInfo collects the number formats the user deletes on the number page.
    TxCellAttrDialog(Window* pParent, const PlxItemSet& rSet, TxNumberFormatInfo& rInfo);
};

// A style's name and its parent on page 1 (the edit 201 and the list 203,
// "- keine -" first), then the cell pages (ids 2..7) for a cell style; a
// page style has only page 1 here. A name that is empty or that another
// style of the family has keeps the dialog open; a standard style's name
// cannot be changed.
class TxStyleDialog : public TxAttrTabDialog {
public:
    TxStyleDialog(Window* pParent, uint16_t nResId, PlxStyleSheet& rStyle, TxNumberFormatInfo& rInfo);

private:
    bool CheckOwn() override;
    void FillOwn() override;
    PlxStyleSheet& rStyle_;
    TabPage aManage_;
    FixedText aNameLabel_;
    Edit aName_;
    FixedText aParentLabel_;
    ListBox aParent_;
};

// Format > AutoFormat...: the program-wide autoformats by name, a sample
// table of 5 x 5 cells in the chosen one's formats, the six groups it
// applies (number format, frame, font, background, justification, width and
// height), Add (the marked area's formats as a new autoformat, asked for a
// name) and Remove (asked first; "Standard" stays). The groups, Add and
// Remove change the list at once, so Cancel does not take them back: after
// the first such change the Cancel button says so ("Schließen").
//
// Control ids: list box 1; group boxes 10 and 29; push buttons 105 (Add)
// and 106 (Remove); check boxes 20 (number format), 21 (frame), 23 (font),
// 24 (background), 25 (justification), 26 (width and height).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "dialogs/TxModalDialog.h"
#include "rtools/Rectangle.h"

class TxAutoFormat;
class TxAutoFormatData;

constexpr uint16_t RID_TX_AUTOFORMAT_DIALOG = 25620;

// The sample table: its cells take the 16 fields of the autoformat as an
// area of 5 x 5 cells does (first, inner alternating and last rows and
// columns), with the labels, numbers and sums of a small account.
class TxAutoFormatPreview : public Window {
public:
    // The labels are the dialog's strings 121 to 127.
    explicit TxAutoFormatPreview(TxModalDialog* pParent);
    void ShowFormat(const TxAutoFormatData* pData);
    void Paint(const Rectangle& rRect) override;
    // Cell i (row i / 5, column i % 5) as laid out for the window's size.
    Rectangle GetCellRect(uint16_t i) const;
    // The text cell i shows.
    String GetCellText(uint16_t i) const;

private:
    void Layout();
    const TxAutoFormatData* pData_ = nullptr;
    bool bSizes_ = false;
    std::array<Rectangle, 25> aCells_;
    std::array<String, 7> aTexts_;
};

class TxAutoFormatDialog : public TxModalDialog {
public:
    // pMarked: the marked area's formats, or null (then Add and Remove are
    // off); not owned.
    TxAutoFormatDialog(Window* pParent, TxAutoFormat& rList, const TxAutoFormatData* pMarked);
    ~TxAutoFormatDialog() override;
    uint16_t GetIndex() const { return nIndex_; }
    const TxAutoFormatPreview& GetPreview() const { return *pPreview_; }

private:
    void Selected();
    void Include(uint16_t nFlag, bool bOn);
    void Add();
    void Remove();
    void Changed();

    TxAutoFormat& rList_;
    const TxAutoFormatData* pMarked_;
    uint16_t nIndex_ = 0;
    bool bChanged_ = false;
    bool bAdded_ = false;
    ListBox aNames_;
    std::unique_ptr<TxAutoFormatPreview> pPreview_;
    GroupBox aFormatFrame_, aIncludeFrame_;
    PushButton aAdd_, aRemove_;
    CheckBox aNumFormat_, aFrame_, aFont_, aBackground_, aJustify_, aSizes_;
};

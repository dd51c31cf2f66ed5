// Which contents a command takes: "InsertCellContents" and "FillTable"
// paste or fill them (TxContentsDialog), "Delete" deletes them
// (TxDeleteContentsDialog).
//
// Content flags: 0x01 numbers that are not dates or times, 0x02 dates and
// times, 0x04 texts, 0x08 notes, 0x10 formulas, 0x20 formats; 63 all. While
// "all contents" is checked the six boxes are disabled.
//
// Each of the two keeps its last choice for the rest of the program's run
// (not stored): the paste dialog starts with everything but plain numbers
// (0x3E), the delete dialog with everything but formats (0x1F), "all
// contents" unchecked. Flags given to the constructor replace the kept ones.
#pragma once

#include <array>
#include <cstdint>

#include "dialogs/TxModalDialog.h"

constexpr uint16_t RID_TX_DELETE_CONTENTS_DIALOG = 25613;
constexpr uint16_t RID_TX_CONTENTS_DIALOG = 25614;

constexpr uint16_t TX_CONTENTS_NUMBERS = 0x01;
constexpr uint16_t TX_CONTENTS_DATETIME = 0x02;
constexpr uint16_t TX_CONTENTS_STRINGS = 0x04;
constexpr uint16_t TX_CONTENTS_NOTES = 0x08;
constexpr uint16_t TX_CONTENTS_FORMULAS = 0x10;
constexpr uint16_t TX_CONTENTS_FORMATS = 0x20;
constexpr uint16_t TX_CONTENTS_ALL = 0x3F;

// A kept choice.
struct TxContentsChoice {
    bool bAll = false;
    uint16_t nFlags = 0;
};

class TxContentsDialogBase : public TxModalDialog {
public:
    // After OK: 63 when "all contents" is checked, else the flags checked.
    uint16_t GetContentFlags() const;

protected:
    // rIds: the check boxes for all contents, texts, numbers, dates and
    // times, formulas, notes and formats.
    // bArrange false: the derived dialog lays itself out (ContentsLayout).
    TxContentsDialogBase(Window* pParent, uint16_t nResId, const std::array<uint16_t, 7>& rIds, TxContentsChoice& rKept,
                         uint16_t nFlags, bool bArrange = true);

    // The contents frame with its boxes, for a dialog that adds more.
    LayoutBox ContentsLayout();
    // On OK, after the contents were kept: what a derived dialog keeps.
    virtual void KeepChoice() {}

private:
    void EnableFlags();
    uint16_t GetCheckedFlags() const;
    TxContentsChoice& rKept_;
    GroupBox aFrame_;
    CheckBox aAll_;
    std::array<CheckBox, 6> aFlags_;
};

class TxContentsDialog : public TxContentsDialogBase {
public:
    TxContentsDialog(Window* pParent, uint16_t nFlags);
    // Back to the program's start (a fresh run of the program).
    static void ResetKeptChoice();
};
using TxPasteContentsDialog = TxContentsDialog;

class TxDeleteContentsDialog : public TxContentsDialogBase {
public:
    TxDeleteContentsDialog(Window* pParent, uint16_t nFlags);
    static void ResetKeptChoice();
};

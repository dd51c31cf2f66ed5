// The three sub-shells of the data browser and the column attribute dialog.
//
// The browser puts one shell on top of its view, after what the user does:
// the column selection shell (interface 121) while columns are selected,
// the row selection shell (122) while rows are selected and at the start,
// the field editing shell (123, with the context menu 15503) while a field
// is edited. Slot 12101 completes the request in each and stays
// enabled; only the field editing shell has 12119, which opens the column
// attribute dialog of the edited field's column.
//
// KovColumnAttrDialog (15543) edits a column's format set: its pages by bits
// 1 the character (weight, posture, colour), 2 the number format (a format
// code of the number formatter, key 246), 4 the alignment (261, 262).
// Columns of type text, memo and binary (field types 0, 1 and 7) get pages
// 1 and 4; all others all three. What the dialog puts goes into its output
// set only when the user changed it.
#pragma once

#include <cstdint>
#include <memory>

#include "dbfront/KovDbStatus.h"

class KovBrowseWindow;
class NumberFormatter;
class PlxItemSet;

enum KovBrowseShellSlot : uint16_t { KOV_SID_BROWSE_NOTHING = 12101, KOV_SID_COLUMN_DIALOG = 12119 };
constexpr uint16_t RID_KOV_COLUMN_DIALOG = 15543;
constexpr uint16_t RID_KOV_FIELD_MENU = 15503;  // the field editing shell's context menu

class KovBrowseSubShell {
public:
    KovBrowseSubShell(KovBrowseWindow& rWindow, uint16_t nInterfaceId);
    uint16_t GetInterfaceId() const { return nInterfaceId_; }
    // The slots of the shell's table.
    bool HasSlot(uint16_t nSlot) const;
    // Runs a slot of the table; false for one it does not have.
    bool Execute(uint16_t nSlot);

private:
    KovBrowseWindow& rWindow_;
    uint16_t nInterfaceId_;
};

class KovColumnAttrDialog : public KovModalDialog {
public:
    enum : uint16_t { PAGE_FONT = 1, PAGE_NUMBER = 2, PAGE_ALIGN = 4 };
    // rSet: the column's set, read; nPages: the bits of the pages shown.
    KovColumnAttrDialog(Window* pParent, const PlxItemSet& rSet, uint16_t nPages, NumberFormatter& rFormatter);
    ~KovColumnAttrDialog() override;

    uint16_t GetPages() const { return nPages_; }
    TabControl& GetTabs() { return aTabs_; }
    CheckBox& GetBold() { return aBold_; }
    CheckBox& GetItalic() { return aItalic_; }
    Edit& GetFormatCode() { return aFormat_; }
    ListBox& GetHorJustify() { return aHor_; }
    ListBox& GetVerJustify() { return aVer_; }
    // After OK: the changed items (over the set's pool).
    const PlxItemSet& GetOutputSet() const { return *pOutput_; }

private:
    bool TakeValues();

    uint16_t nPages_;
    NumberFormatter& rFormatter_;
    TabControl aTabs_;
    TabPage aFontPage_, aNumberPage_, aAlignPage_;
    FixedText aFormatLabel_, aHorLabel_, aVerLabel_;
    CheckBox aBold_, aItalic_;
    Edit aFormat_;
    ListBox aHor_, aVer_;
    OKButton aOk_;
    CancelButton aCancel_;
    std::unique_ptr<PlxItemSet> pOutput_;
    bool bBold_ = false, bItalic_ = false;
    String aFormatShown_;
    uint16_t nHor_ = 0, nVer_ = 0;
};

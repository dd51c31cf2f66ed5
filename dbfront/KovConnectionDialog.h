// The connection dialogs: the choice and upkeep of the named data sources
// (KovConnectionDialog), the tab dialog of one data source's settings
// (KovConnectionOptionsDialog) and the pick list of data source names.
//
// KovConnectionDialog (15509) lists the named data sources (KovDatabaseList).
// Neu, Bearbeiten and Löschen write to the list at once; OK remembers the
// chosen name and answers it (GetKey); Testen connects to the chosen source
// and shows the outcome, the driver's message when it fails, and the dialog
// stays open. A new source starts as a copy of the settings of the source
// selected last.
//
// Passwords: the dialogs never show a stored password. The settings are read
// from the connection string without its password; the password field is
// empty and masked. A password typed replaces the stored one; a field left
// empty keeps the stored password of the source being edited (a new source
// starts without one). The password goes only into KovDatabaseList, which
// keeps it in the keyring or sealed.
//
// KovConnectionOptionsDialog (15505) edits a set of the connection settings
// (vrnconn/VrnConnectString.h): a general page (name, kind, data source,
// table) and a page per kind the connection layer has (ODBC, text files,
// dBase files, DB2, Watcom SQL). Each page puts into the output set only the
// items whose control the user changed from what it showed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dbfront/KovDatabaseList.h"
#include "dbfront/KovDbStatus.h"
#include "rtools/String.h"

class PlxItemSet;
class VrnConnectSettingsPool;

constexpr uint16_t RID_KOV_CONNECTION_DIALOG = 15509;
constexpr uint16_t RID_KOV_CONNECTION_OPTIONS = 15505;
constexpr uint16_t RID_KOV_PICK_LIST = 15502;
constexpr uint16_t STR_KOV_DELETE_SOURCE = 15503;

class KovConnectionDialog : public KovModalDialog {
public:
    KovConnectionDialog(Window* pParent, const String& rName, KovDatabaseList aList = KovDatabaseList());
    ~KovConnectionDialog() override;

    // The name of the selected entry.
    String GetKey() const { return aList_.GetSelectEntry(); }
    // The current connection string (without its password) into a fresh
    // set of the pool, and a set composed back.
    void KeyToItems(PlxItemSet& rSet) const;
    String ItemsToKey(const PlxItemSet& rSet) const;

    ListBox& GetList() { return aList_; }
    PushButton& GetNewButton() { return aNew_; }
    PushButton& GetEditButton() { return aEdit_; }
    PushButton& GetDeleteButton() { return aDelete_; }
    PushButton& GetTestButton() { return aTest_; }
    OKButton& GetOkButton() { return aOk_; }
    const String& GetCurrentArgs() const { return aCurrent_; }

private:
    void FillList(const String& rName);
    void SelectionChanged();
    void UpdateButtons();
    // Runs the options dialog over the current settings: nothing on cancel.
    void EditSource(bool bNew);
    void TestSource();

    GroupBox aFrame_;
    ListBox aList_;
    OKButton aOk_;
    CancelButton aCancel_;
    PushButton aNew_;
    PushButton aEdit_;
    PushButton aDelete_;
    PushButton aTest_;
    KovDatabaseList aSources_;
    String aCurrent_;  // the string of the entry selected last, without its password
    std::unique_ptr<VrnConnectSettingsPool> pPool_;
};

class KovConnectionPage;

// What a control of a page shows and puts.
enum KovConnFieldKind : uint8_t {
    KOV_FIELD_TEXT,       // a string item
    KOV_FIELD_SOURCE,     // the data source: cut before a "(" comment
    KOV_FIELD_PASSWORD,   // shown empty; put only when typed
    KOV_FIELD_FIELD_DEL,  // a character by its name (page string 10) or itself
    KOV_FIELD_TEXT_DEL,   // the same with page string 11
    KOV_FIELD_CHAR,       // a character itself
    KOV_FIELD_CHARSET,    // a character set key by its display name
    KOV_FIELD_FLAG,       // a Boolean item
    KOV_FIELD_DBASE4,     // the dBase IV radio button
    KOV_FIELD_KIND,       // the kind key by its display name
    KOV_FIELD_DATE_ORDER, // the date order text itself
};

class KovConnectionOptionsDialog : public KovModalDialog {
public:
    // rSet: the settings shown (read); the kinds are those of the
    // connection layer unless given (";"-separated keys).
    KovConnectionOptionsDialog(Window* pParent, const PlxItemSet& rSet, const String& rKinds = String());
    ~KovConnectionOptionsDialog() override;

    TabControl& GetTabs() { return aTabs_; }
    // The page of an id (15500 general, 15501 ODBC, 15502 text, 15503
    // dBase, 15504 Watcom SQL, 15505 DB2), or null when it is not shown.
    KovConnectionPage* GetPage(uint16_t nPageId) const;
    OKButton& GetOkButton() { return aOk_; }
    // After OK: the items the user changed.
    const PlxItemSet& GetOutputSet() const { return *pOutput_; }

    // The directory flag shared by the pages (item 16).
    bool IsDirectory() const { return bDirectory_; }
    void SetDirectory(bool b) { bDirectory_ = b; }
    const PlxItemSet& GetInputSet() const { return rSet_; }

    // Character sets: the display name of a key and the key of a name
    // (empty when unknown).
    String GetCharSetName(const String& rKey) const;
    String GetCharSetKey(const String& rName) const;

private:
    const PlxItemSet& rSet_;
    TabControl aTabs_;
    OKButton aOk_;
    CancelButton aCancel_;
    std::vector<std::unique_ptr<KovConnectionPage>> aPages_;
    std::unique_ptr<PlxItemSet> pOutput_;
    bool bDirectory_ = false;
};

// A page of the options dialog: its controls filled from the set, and what
// the user changed put into the output set.
class KovConnectionPage : public TabPage {
public:
    KovConnectionPage(KovConnectionOptionsDialog& rDialog, uint16_t nPageId);
    ~KovConnectionPage() override;
    uint16_t GetPageId() const { return nPageId_; }
    bool IsModified() const { return bModified_; }

    // The page's controls by kind and id, for scripts.
    Edit* GetEdit(uint16_t nId) const;
    ListBox* GetListBox(uint16_t nId) const;
    CheckBox* GetCheckBox(uint16_t nId) const;
    RadioButton* GetRadioButton(uint16_t nId) const;
    PushButton* GetPushButton(uint16_t nId) const;

    // Puts the changed items; answers whether the page was modified.
    bool FillItemSet(PlxItemSet& rOut);

private:
    friend class KovConnectionOptionsDialog;
    String Text(uint16_t n) const;
    Edit& AddEdit(uint16_t nLabel, uint16_t nId, uint16_t nItem, uint32_t nStyle = 0);
    ListBox& AddCharSet();
    // The empty label before a field without one.
    FixedText& AddSpacer();
    CheckBox& AddCheck(uint16_t nId, uint16_t nItem, uint16_t nText);
    void Fill();
    void Browse();

    struct Field {
        Control* pControl;
        uint16_t nItem;
        KovConnFieldKind eKind;
        String aShown;  // the value shown at fill time, as text
    };
    void SetKind(const Control* pControl, KovConnFieldKind eKind);
    String ValueOf(const Field& r) const;

    KovConnectionOptionsDialog& rDialog_;
    uint16_t nPageId_;
    std::vector<std::unique_ptr<Control>> aControls_;
    std::vector<Field> aFields_;
    LayoutBox aLayout_{LayoutBox::FORM};
    std::vector<String> aKindKeys_;  // general page: the keys of the kind list
    bool bModified_ = false;
};

// Runs the connection dialog: the chosen name, empty when cancelled.
String KovChooseConnection(Window* pParent, const String& rPreselect);

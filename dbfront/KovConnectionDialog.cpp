/*
 * Maintains named data sources in two stages. KovConnectionDialog turns the selected entry's
 * connection string, without its password, into an item set, runs KovConnectionOptionsDialog over
 * that set, merges the changed items back and stores the recomposed string in its KovDatabaseList.
 * The options dialog first builds its pages with their controls and field tables, then calls Fill
 * on each page, which records the text every field shows. On OK, FillItemSet compares each field
 * with that record and puts only the differences, so a field must be registered before Fill runs.
 * The pages share one directory flag, held by the options dialog, and translate between stored
 * keys and display names through resource texts.
 */
#include "dbfront/KovConnectionDialog.h"

#include <algorithm>

#include "dbfront/KovResources.h"
#include "obgui/DialogSeam.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxStringItem.h"
#include "rtools/FilePath.h"
#include "vrnconn/VrnConnectString.h"
#include "vrnconn/VrnConnection.h"

namespace {

// Texts of list 15509.
enum : uint16_t { TXT_FRAME = 1, TXT_NEW = 3, TXT_EDIT = 4, TXT_DELETE = 5, TXT_TEST = 6, TXT_NEW_NAME = 7, TXT_TEST_OK = 8 };

// Texts of list 15505: the page titles 1..6 (general, text files, dBase,
// ODBC, Watcom SQL, DB2), then the page strings and the labels.
enum : uint16_t {
    // Texts 7 and 8 are parallel lists, as are 48 and 47: the key and the name of one entry stand
    // at the same position, so both lists must be extended together. Texts 9, 10 and 11 instead
    // alternate within one list, a name followed by its file pattern or its character code.
    TXT_KIND_KEYS = 7,
    TXT_KIND_NAMES = 8,
    TXT_FILE_FILTERS = 9,
    TXT_KOV_FIELD_DELIMITERS = 10,
    TXT_TEXT_DELIMITERS = 11,
    TXT_NAME = 20,
    TXT_KIND = 21,
    TXT_SOURCE = 22,
    TXT_BROWSE = 23,
    TXT_TABLE = 24,
    TXT_USER = 25,
    TXT_PASSWORD = 26,
    TXT_OPTIONS = 27,
    TXT_CHARSET = 28,
    TXT_PWDSAVE = 29,
    TXT_FIX = 30,
    TXT_HDR = 31,
    TXT_KOV_FIELD_DEL = 32,
    TXT_TEXT_DEL = 33,
    TXT_DATE_ORDER = 34,
    TXT_DATE_SEP = 35,
    TXT_DATE_ZERO = 36,
    TXT_DATE_FOUR = 37,
    TXT_TIME_SEP = 38,
    TXT_DEC_SEP = 39,
    TXT_IS_DIR = 40,
    TXT_DBASE3 = 41,
    TXT_DBASE4 = 42,
    TXT_DELETED = 43,
    TXT_WSQL = 44,
    TXT_FETCHALL = 45,
    TXT_MAXROWS = 46,
    TXT_CHARSET_NAMES = 47,
    TXT_CHARSET_KEYS = 48,
    TXT_DATE_ORDERS = 49,
};

// Ids of the tab pages, used by GetPage, the tab control and the title table. Some share their
// number with a resource id of the header, for example PAGE_DB2 with RID_KOV_CONNECTION_OPTIONS,
// but they are never used to look up a text.
enum : uint16_t {
    PAGE_GENERAL = 15500,
    PAGE_ODBC = 15501,
    PAGE_TEXT = 15502,
    PAGE_DBASE = 15503,
    PAGE_WSQL = 15504,
    PAGE_DB2 = 15505,
};

String ListText(uint16_t nList, uint16_t n) { return KovResListString(nList, n); }

// The cast is unchecked: nItem must belong to a string item, otherwise the behaviour is undefined.
// FlagOf and CodeOf below rest on the same rule for Boolean and 16-bit items.
const String& StringOf(const PlxItemSet& rSet, uint16_t nItem) {
    return static_cast<const PlxStringItem&>(rSet.Get(nItem)).GetValue();
}
bool FlagOf(const PlxItemSet& rSet, uint16_t nItem) {
    return static_cast<const PlxBoolItem&>(rSet.Get(nItem)).GetValue();
}
uint16_t CodeOf(const PlxItemSet& rSet, uint16_t nItem) {
    return static_cast<const PlxUInt16Item&>(rSet.Get(nItem)).GetValue();
}

// The token of list b at the position of rWhat in list a (";"-separated).
String Counterpart(const String& rA, const String& rB, const String& rWhat, bool bIgnoreCase) {
    // The first match wins. With the lists "a;b;c" and "x;y;z", looking for "b" stops at i = 1 and
    // answers "y". The callers compare stored keys without regard to case, but display names
    // exactly, because those come from the same text that filled the list box.
    for (uint16_t i = 0; i < rA.GetTokenCount(';'); ++i) {
        const String aToken = rA.GetToken(i, ';');
        if (bIgnoreCase ? aToken.EqualsIgnoreCase(rWhat) : aToken == rWhat) return rB.GetToken(i, ';');
    }
    // No match gives an empty string, which Fill takes as "select nothing".
    return String();
}


}  // namespace

// ---- pages

KovConnectionPage::KovConnectionPage(KovConnectionOptionsDialog& rDialog, uint16_t nPageId)
    : TabPage(&rDialog.GetTabs()), rDialog_(rDialog), nPageId_(nPageId) {}

KovConnectionPage::~KovConnectionPage() = default;

// The Add helpers register a field before its special kind is known, so this corrects the entry
// afterwards. It must follow the registration: a control not yet in aFields_ is silently ignored.
void KovConnectionPage::SetKind(const Control* pControl, KovConnFieldKind eKind) {
    for (Field& r : aFields_)
        if (r.pControl == pControl) r.eKind = eKind;
}

String KovConnectionPage::Text(uint16_t n) const { return ListText(RID_KOV_CONNECTION_OPTIONS, n); }

// The form layout takes label and field in turn, so a check box or a button without a label needs
// this filler to land in the field column. The page owns it like its other controls.
FixedText& KovConnectionPage::AddSpacer() {
    aControls_.push_back(std::make_unique<FixedText>(this, 0));
    return static_cast<FixedText&>(*aControls_.back());
}

// The label gets the same id as the edit field; GetEdit still finds the right one because it also
// tests the class. The reference returned stays valid after the move into aControls_, since moving
// a unique_ptr leaves the object where it is.
Edit& KovConnectionPage::AddEdit(uint16_t nLabel, uint16_t nId, uint16_t nItem, uint32_t nStyle) {
    auto pLabel = std::make_unique<FixedText>(this, nId);
    pLabel->SetText(Text(nLabel));
    auto pEdit = std::make_unique<Edit>(this, nId, nStyle);
    Edit& r = *pEdit;
    aLayout_.Add(*pLabel).Add(r);
    aFields_.push_back({&r, nItem, KOV_FIELD_TEXT, String()});
    aControls_.push_back(std::move(pLabel));
    aControls_.push_back(std::move(pEdit));
    // The flag only says that something was touched. Whether the value really differs is decided
    // in FillItemSet.
    r.SetModifyHdl([this](Edit&) { bModified_ = true; });
    return r;
}

// The list shows display names while the item holds a key, so the field kind makes Fill and
// FillItemSet translate through the dialog. The ids are fixed, which leaves room for one such list
// per page.
ListBox& KovConnectionPage::AddCharSet() {
    auto pLabel = std::make_unique<FixedText>(this, 6);
    pLabel->SetText(Text(TXT_CHARSET));
    auto pList = std::make_unique<ListBox>(this, 2, WB_DROPDOWN);
    ListBox& r = *pList;
    const String aNames = Text(TXT_CHARSET_NAMES);
    for (uint16_t i = 0; i < aNames.GetTokenCount(';'); ++i) r.InsertEntry(aNames.GetToken(i, ';'));
    aLayout_.Add(*pLabel).Add(r);
    aFields_.push_back({&r, VRN_ITEM_CHARSET, KOV_FIELD_TEXT, String()});
    SetKind(&r, KOV_FIELD_CHARSET);
    r.SetSelectHdl([this](ListBox&) { bModified_ = true; });
    aControls_.push_back(std::move(pLabel));
    aControls_.push_back(std::move(pList));
    return r;
}

// The text number comes last here but first in AddEdit. All the parameters have the same type, so
// the compiler does not notice swapped arguments.
CheckBox& KovConnectionPage::AddCheck(uint16_t nId, uint16_t nItem, uint16_t nText) {
    auto pCheck = std::make_unique<CheckBox>(this, nId);
    CheckBox& r = *pCheck;
    r.SetText(Text(nText));
    aLayout_.Add(AddSpacer()).Add(r);
    aFields_.push_back({&r, nItem, KOV_FIELD_TEXT, String()});
    SetKind(&r, KOV_FIELD_FLAG);
    r.SetClickHdl([this](CheckBox&) { bModified_ = true; });
    aControls_.push_back(std::move(pCheck));
    return r;
}

// Ids are unique only within one class of control: the general page has an edit field, a list box
// and a push button that all have id 1. This lookup and the four below therefore test class and id
// together, and answer null when the page has no such control.
Edit* KovConnectionPage::GetEdit(uint16_t nId) const {
    for (const auto& p : aControls_)
        if (auto* q = dynamic_cast<Edit*>(p.get()); q && q->GetId() == nId) return q;
    return nullptr;
}
ListBox* KovConnectionPage::GetListBox(uint16_t nId) const {
    for (const auto& p : aControls_)
        if (auto* q = dynamic_cast<ListBox*>(p.get()); q && q->GetId() == nId) return q;
    return nullptr;
}
CheckBox* KovConnectionPage::GetCheckBox(uint16_t nId) const {
    for (const auto& p : aControls_)
        if (auto* q = dynamic_cast<CheckBox*>(p.get()); q && q->GetId() == nId) return q;
    return nullptr;
}
RadioButton* KovConnectionPage::GetRadioButton(uint16_t nId) const {
    for (const auto& p : aControls_)
        if (auto* q = dynamic_cast<RadioButton*>(p.get()); q && q->GetId() == nId) return q;
    return nullptr;
}
PushButton* KovConnectionPage::GetPushButton(uint16_t nId) const {
    for (const auto& p : aControls_)
        if (auto* q = dynamic_cast<PushButton*>(p.get()); q && q->GetId() == nId) return q;
    return nullptr;
}

// Reduces each kind of control to text, so that one string comparison against aShown can detect a
// change. Check boxes and radio buttons become "1" or "0", which FillItemSet turns back into a
// Boolean.
String KovConnectionPage::ValueOf(const Field& r) const {
    if (auto* p = dynamic_cast<const Edit*>(r.pControl)) return p->GetText();
    if (auto* p = dynamic_cast<const ListBox*>(r.pControl)) return p->GetSelectEntry();
    if (auto* p = dynamic_cast<const CheckBox*>(r.pControl)) return String(p->IsChecked() ? "1" : "0");
    if (auto* p = dynamic_cast<const RadioButton*>(r.pControl)) return String(p->IsChecked() ? "1" : "0");
    return String();
}

// Loads the controls from the dialog's input set according to their field kind and takes the
// snapshot that FillItemSet later compares with. The input set itself is not changed.
void KovConnectionPage::Fill() {
    const PlxItemSet& rSet = rDialog_.GetInputSet();
    for (Field& r : aFields_) {
        const KovConnFieldKind eKind = r.eKind;
        if (auto* p = dynamic_cast<Edit*>(r.pControl)) {
            switch (eKind) {
            case KOV_FIELD_PASSWORD:
                // A stored password is never shown: the field starts empty.
                p->SetText(String());
                break;
            case KOV_FIELD_FIELD_DEL:
            case KOV_FIELD_TEXT_DEL:
            case KOV_FIELD_CHAR: {
                // The item holds a character code, the field shows a name or the character. If the
                // text held the pair "Tab;9", code 9 would be shown as "Tab"; code 59 without a
                // pair is shown as ";", and code 0 without a pair as an empty field.
                const uint16_t nCode = CodeOf(rSet, r.nItem);
                String aCode;
                aCode.AppendNumber(uint32_t(nCode));
                String aName;
                if (eKind != KOV_FIELD_CHAR) {
                    const String aPairs = Text(eKind == KOV_FIELD_FIELD_DEL ? TXT_KOV_FIELD_DELIMITERS : TXT_TEXT_DELIMITERS);
                    // Steps over name and code pairs; the i + 1 bound skips a last name that has
                    // no code.
                    for (uint16_t i = 0; i + 1 < aPairs.GetTokenCount(';'); i += 2)
                        if (aPairs.GetToken(uint16_t(i + 1), ';') == aCode) aName = aPairs.GetToken(i, ';');
                }
                p->SetText(!aName.IsEmpty() ? aName : nCode ? String(char(nCode)) : String());
                break;
            }
            default:
                p->SetText(StringOf(rSet, r.nItem));
                break;
            }
        } else if (auto* p = dynamic_cast<ListBox*>(r.pControl)) {
            String aEntry;
            if (eKind == KOV_FIELD_CHARSET)
                aEntry = rDialog_.GetCharSetName(StringOf(rSet, r.nItem));
            else if (eKind == KOV_FIELD_KIND)
                aEntry = Counterpart(Text(TXT_KIND_KEYS), Text(TXT_KIND_NAMES), StringOf(rSet, r.nItem), true);
            else
                aEntry = StringOf(rSet, r.nItem);
            // An unknown or uninstalled entry clears the selection instead of leaving an earlier
            // one. The snapshot then records the list without a selection, so an untouched list
            // puts nothing and the value in the set survives.
            const uint16_t nPos = aEntry.IsEmpty() ? LISTBOX_ENTRY_NOTFOUND : p->GetEntryPos(aEntry);
            if (nPos != LISTBOX_ENTRY_NOTFOUND)
                p->SelectEntryPos(nPos);
            else if (p->GetSelectEntryPos() != LISTBOX_ENTRY_NOTFOUND)
                p->SelectEntryPos(p->GetSelectEntryPos(), false);
        } else if (auto* p = dynamic_cast<CheckBox*>(r.pControl)) {
            // The directory box can appear on the text page and on the dBase page, so it shows the
            // dialog's shared flag rather than the item.
            p->Check(r.nItem == VRN_ITEM_ISDIR ? rDialog_.IsDirectory() : FlagOf(rSet, r.nItem));
        } else if (auto* p = dynamic_cast<RadioButton*>(r.pControl)) {
            // Only the second radio button is a field. Button 1 gets the opposite state here, so
            // that one of the two is on from the start.
            p->Check(FlagOf(rSet, r.nItem));
            if (auto* pOther = GetRadioButton(1)) pOther->Check(!FlagOf(rSet, r.nItem));
        }
        // Read back from the control, not from the set: if a control cannot show a value exactly,
        // the difference does not count as a change by the user.
        r.aShown = ValueOf(r);
    }
    // The name can be edited only for a new source; EditSource keeps the old name for an existing
    // one.
    if (nPageId_ == PAGE_GENERAL)
        if (Edit* pName = GetEdit(6)) pName->Enable(FlagOf(rSet, VRN_ITEM_NEW));
    // Initial state of the row limit field. The click handler of the check box applies the same
    // rule later.
    if (nPageId_ == PAGE_DB2)
        if (Edit* pMax = GetEdit(7)) pMax->Enable(FlagOf(rSet, VRN_ITEM_FETCHALL));
    // Cleared last, so that a handler run by the assignments above does not mark the page as
    // modified.
    bModified_ = false;
}

// A true answer means the page was touched, not that an item was put: text typed and then restored
// gives true with nothing added. The flag is cleared on the way out, so a second call without a
// further edit puts nothing.
bool KovConnectionPage::FillItemSet(PlxItemSet& rOut) {
    if (!bModified_) return false;
    for (const Field& r : aFields_) {
        const String aValue = ValueOf(r);
        if (aValue == r.aShown) continue;
        const KovConnFieldKind eKind = r.eKind;
        switch (eKind) {
        case KOV_FIELD_SOURCE: {
            // A name picked with its comment, "Name (Kommentar)": the name.
            String aSource = aValue;
            // "Sales (EU)" has its parenthesis at position 6, so the copy is "Sales " and the loop
            // below then drops the trailing blank.
            const uint16_t nParen = aSource.Search('(');
            if (nParen != STRING_NOTFOUND) aSource = aSource.Copy(0, nParen);
            while (aSource.Len() && aSource[uint16_t(aSource.Len() - 1)] == ' ') aSource.Erase(uint16_t(aSource.Len() - 1));
            rOut.Put(PlxStringItem(r.nItem, aSource));
            break;
        }
        case KOV_FIELD_PASSWORD:
            // An untouched field equals its empty snapshot and never gets here. The output then
            // has no password item, which is how EditSource learns that the stored password is to
            // be kept.
            if (!aValue.IsEmpty()) rOut.Put(PlxStringItem(r.nItem, aValue));
            break;
        case KOV_FIELD_FIELD_DEL:
        case KOV_FIELD_TEXT_DEL:
        case KOV_FIELD_CHAR: {
            // The step through unsigned char keeps the code within 0 to 255. Where char is signed,
            // a byte 0xE4 would otherwise widen to 65508 instead of 228.
            uint16_t nCode = aValue.IsEmpty() ? 0 : uint16_t(static_cast<unsigned char>(aValue[0]));
            if (eKind != KOV_FIELD_CHAR) {
                const String aPairs = Text(eKind == KOV_FIELD_FIELD_DEL ? TXT_KOV_FIELD_DELIMITERS : TXT_TEXT_DELIMITERS);
                // The reverse of the lookup in Fill. A known name replaces the code of its first
                // letter: with a pair "Tab;9", the text "Tab" gives 9 and not 84 for "T". A text
                // without a matching name keeps the code of its first character.
                for (uint16_t i = 0; i + 1 < aPairs.GetTokenCount(';'); i += 2)
                    if (aPairs.GetToken(i, ';') == aValue) nCode = uint16_t(aPairs.GetToken(uint16_t(i + 1), ';').ToNumber());
            }
            rOut.Put(PlxUInt16Item(r.nItem, nCode));
            break;
        }
        case KOV_FIELD_CHARSET:
            rOut.Put(PlxStringItem(r.nItem, rDialog_.GetCharSetKey(aValue)));
            break;
        case KOV_FIELD_KIND:
            rOut.Put(PlxStringItem(r.nItem, Counterpart(Text(TXT_KIND_NAMES), Text(TXT_KIND_KEYS), aValue, false)));
            break;
        case KOV_FIELD_FLAG:
        case KOV_FIELD_DBASE4:
            rOut.Put(PlxBoolItem(r.nItem, aValue == String("1")));
            break;
        default:
            rOut.Put(PlxStringItem(r.nItem, aValue));
            break;
        }
    }
    bModified_ = false;
    return true;
}

// Works only on a page that has both list box 1 and edit field 1, which is the general page. The
// kind selected there decides the way: the connection layer answers "*" for a kind whose source is
// picked with the file dialog, otherwise a list of source names.
void KovConnectionPage::Browse() {
    ListBox* pKind = GetListBox(1);
    Edit* pSource = GetEdit(1);
    if (!pKind || !pSource) return;
    const String aKind = Counterpart(Text(TXT_KIND_NAMES), Text(TXT_KIND_KEYS), pKind->GetSelectEntry(), false);
    const String aSources = GetConnectionManager().GetDataSources(aKind);
    if (aSources == String("*")) {
        FileDialogRequest aRequest;
        aRequest.aTitle = Text(TXT_SOURCE);
        aRequest.aDirectory = pSource->GetText();
        // A folder: the folder of the file chosen in it (no filters).
        if (!rDialog_.IsDirectory()) {
            const String aFilters = Text(TXT_FILE_FILTERS);
            for (uint16_t i = 0; i + 1 < aFilters.GetTokenCount(';'); i += 2) {
                // A pair "Text files;*.txt" becomes a filter labelled "Text files (*.txt)" with
                // the pattern "*.txt".
                const String aName = aFilters.GetToken(i, ';'), aPattern = aFilters.GetToken(uint16_t(i + 1), ';');
                aRequest.aFilters.push_back({aName + String(" (") + aPattern + String(")"), aPattern});
            }
        }
        const FileDialogAnswer aAnswer = GetDialogHandler().RunFileDialog(aRequest, &rDialog_);
        if (!aAnswer.bOk) return;
        String aPath = aAnswer.aPath;
        if (rDialog_.IsDirectory()) aPath = FilePath(aPath).GetPath();
        pSource->Type(aPath);
        // Set explicitly, so that the new source is put on OK whether or not Type runs the modify
        // handler.
        bModified_ = true;
        return;
    }
    // No names to offer: the source field stays as it is and no empty list is opened.
    if (aSources.IsEmpty()) return;
    // The pick list of the data source names.
    KovModalDialog aPick(&rDialog_, RID_KOV_PICK_LIST);
    // Declared after aPick, so these controls are destroyed before the dialog that is their
    // parent.
    GroupBox aFrame(&aPick, 1);
    ListBox aList(&aPick, 3);
    OKButton aOk(&aPick, 2);
    CancelButton aCancel(&aPick, 3);
    aFrame.SetText(aPick.GetResText(1));
    for (uint16_t i = 0; i < aSources.GetTokenCount(';'); ++i)
        if (!aSources.GetToken(i, ';').IsEmpty()) aList.InsertEntry(aSources.GetToken(i, ';'));
    if (aList.GetEntryCount()) aList.SelectEntryPos(0);
    // A double click ends the dialog with 1, the result tested below. The position check ignores a
    // click while nothing is selected.
    aList.SetDoubleClickHdl([&aPick](ListBox& r) {
        if (r.GetSelectEntryPos() != LISTBOX_ENTRY_NOTFOUND) aPick.EndDialog(1);
    });
    aPick.SetLayout(LayoutBox().Add(aFrame, LayoutBox().Add(aList)));
    if (aPick.Execute() == 1 && aList.GetSelectEntryPos() != LISTBOX_ENTRY_NOTFOUND) {
        pSource->Type(aList.GetSelectEntry());
        bModified_ = true;
    }
}

// ---- the options dialog

KovConnectionOptionsDialog::KovConnectionOptionsDialog(Window* pParent, const PlxItemSet& rSet, const String& rKinds)
    : KovModalDialog(pParent, RID_KOV_CONNECTION_OPTIONS),
      rSet_(rSet),
      aTabs_(this, 1),
      aOk_(this),
      aCancel_(this),
      pOutput_(std::make_unique<PlxItemSet>(*rSet.GetPool(), VRN_ITEM_FIRST, VRN_ITEM_LAST)) {
    // The set is kept by reference and must outlive the dialog, because Fill reads it through
    // GetInputSet. A non-empty rKinds replaces the driver list of the connection manager and
    // decides both the pages and the entries of the kind list.
    const String aInstalled = rKinds.IsEmpty() ? GetConnectionManager().GetDriverList() : rKinds;
    auto IsInstalled = [&aInstalled](const String& rKey) {
        for (uint16_t i = 0; i < aInstalled.GetTokenCount(';'); ++i)
            if (aInstalled.GetToken(i, ';') == rKey) return true;
        return false;
    };
    // Must be set before the pages are filled: Fill takes the state of the directory boxes from
    // this flag.
    bDirectory_ = FlagOf(rSet, VRN_ITEM_ISDIR);

    // The general page.
    auto pGeneral = std::make_unique<KovConnectionPage>(*this, PAGE_GENERAL);
    // The handlers capture this reference. It remains valid when pGeneral is moved into aPages_,
    // because the page object itself does not move.
    KovConnectionPage& g = *pGeneral;
    Edit& rName = g.AddEdit(TXT_NAME, 6, VRN_ITEM_NAME);
    // Takes the place of the handler set by AddEdit, so it has to mark the page as modified
    // itself. It also blocks OK while the name is empty.
    rName.SetModifyHdl([this, &g](Edit& r) {
        g.bModified_ = true;
        aOk_.Enable(!r.GetText().IsEmpty());
    });
    {
        auto pLabel = std::make_unique<FixedText>(&g, 1);
        pLabel->SetText(g.Text(TXT_KIND));
        auto pList = std::make_unique<ListBox>(&g, 1, WB_DROPDOWN);
        const String aKeys = g.Text(TXT_KIND_KEYS), aNames = g.Text(TXT_KIND_NAMES);
        // Only installed kinds are listed, so a list position need not match a position in the key
        // text. With the keys "ODBC;TXT;DBF" and TXT not installed, the DBF name is entry 1 of the
        // list but token 2 of the text. Kinds are therefore translated by name, not by position.
        for (uint16_t i = 0; i < aKeys.GetTokenCount(';'); ++i)
            if (IsInstalled(aKeys.GetToken(i, ';'))) pList->InsertEntry(aNames.GetToken(i, ';'));
        pList->SetSelectHdl([&g](ListBox&) { g.bModified_ = true; });
        g.aLayout_.Add(*pLabel).Add(*pList);
        // The raw pointer is taken before the moves below, which leave pLabel and pList null.
        g.aFields_.push_back({pList.get(), VRN_ITEM_TYP, KOV_FIELD_TEXT, String()});
        g.SetKind(pList.get(), KOV_FIELD_KIND);
        g.aControls_.push_back(std::move(pLabel));
        g.aControls_.push_back(std::move(pList));
    }
    Edit& rSource = g.AddEdit(TXT_SOURCE, 1, VRN_ITEM_DSN);
    g.SetKind(&rSource, KOV_FIELD_SOURCE);
    {
        // The button holds no value, so it is owned and laid out but not registered as a field.
        auto pBrowse = std::make_unique<PushButton>(&g, 1);
        pBrowse->SetText(g.Text(TXT_BROWSE));
        pBrowse->SetClickHdl([&g](PushButton&) { g.Browse(); });
        g.aLayout_.Add(g.AddSpacer()).Add(*pBrowse);
        g.aControls_.push_back(std::move(pBrowse));
    }
    g.AddEdit(TXT_TABLE, 5, VRN_ITEM_TABLE);
    aPages_.push_back(std::move(pGeneral));

    // A page per kind the connection layer has.
    for (uint16_t k = 0; k < aInstalled.GetTokenCount(';'); ++k) {
        // A key that matches no branch leaves p null and adds no page. The pages follow the
        // general page in the order of the installed keys.
        const String aKey = aInstalled.GetToken(k, ';');
        std::unique_ptr<KovConnectionPage> p;
        if (aKey == String("ODBC")) {
            p = std::make_unique<KovConnectionPage>(*this, PAGE_ODBC);
            p->AddEdit(TXT_USER, 2, VRN_ITEM_UID);
            Edit& rPassword = p->AddEdit(TXT_PASSWORD, 3, VRN_ITEM_PWD, WB_PASSWORD);
            p->SetKind(&rPassword, KOV_FIELD_PASSWORD);
            p->AddEdit(TXT_OPTIONS, 4, VRN_ITEM_OPTIONS);
            p->AddCharSet();
            p->AddCheck(1, VRN_ITEM_PWDSAVE, TXT_PWDSAVE);
        } else if (aKey == String("TXT")) {
            p = std::make_unique<KovConnectionPage>(*this, PAGE_TEXT);
            p->AddCheck(4, VRN_ITEM_FIX, TXT_FIX);
            p->AddCheck(5, VRN_ITEM_HDR, TXT_HDR);
            // The inner call runs first, so the field is already registered when SetKind looks for
            // it.
            p->SetKind(&p->AddEdit(TXT_KOV_FIELD_DEL, 11, VRN_ITEM_DEL), KOV_FIELD_FIELD_DEL);
            p->SetKind(&p->AddEdit(TXT_TEXT_DEL, 12, VRN_ITEM_STR), KOV_FIELD_TEXT_DEL);
            p->AddCharSet();
            {
                auto pLabel = std::make_unique<FixedText>(p.get(), 13);
                pLabel->SetText(p->Text(TXT_DATE_ORDER));
                auto pList = std::make_unique<ListBox>(p.get(), 4, WB_DROPDOWN);
                const String aOrders = p->Text(TXT_DATE_ORDERS);
                for (uint16_t i = 0; i < aOrders.GetTokenCount(';'); ++i) pList->InsertEntry(aOrders.GetToken(i, ';'));
                KovConnectionPage* pPage = p.get();
                pList->SetSelectHdl([pPage](ListBox&) { pPage->bModified_ = true; });
                p->aLayout_.Add(*pLabel).Add(*pList);
                p->aFields_.push_back({pList.get(), VRN_ITEM_DATEDIR, KOV_FIELD_TEXT, String()});
                p->SetKind(pList.get(), KOV_FIELD_DATE_ORDER);
                p->aControls_.push_back(std::move(pLabel));
                p->aControls_.push_back(std::move(pList));
            }
            p->SetKind(&p->AddEdit(TXT_DATE_SEP, 13, VRN_ITEM_DATESEP), KOV_FIELD_CHAR);
            p->AddCheck(6, VRN_ITEM_DATEZERO, TXT_DATE_ZERO);
            p->AddCheck(7, VRN_ITEM_DATEFOUR, TXT_DATE_FOUR);
            p->SetKind(&p->AddEdit(TXT_TIME_SEP, 14, VRN_ITEM_TIMEDEL), KOV_FIELD_CHAR);
            p->SetKind(&p->AddEdit(TXT_DEC_SEP, 15, VRN_ITEM_DECDEL), KOV_FIELD_CHAR);
            CheckBox& rDir = p->AddCheck(3, VRN_ITEM_ISDIR, TXT_IS_DIR);
            KovConnectionPage* pPage = p.get();
            // The flag is written at once, not on OK, so that Browse on the general page follows
            // the box while the dialog is open. The handler captures the plain pointer because p
            // gives up ownership at the end of the loop body.
            rDir.SetClickHdl([this, pPage](CheckBox& r) {
                bDirectory_ = r.IsChecked();
                pPage->bModified_ = true;
            });
        } else if (aKey == String("DBF")) {
            p = std::make_unique<KovConnectionPage>(*this, PAGE_DBASE);
            // WB_GROUP starts the radio group with the first button. Only the second becomes a
            // field, as its state alone yields the flag, but a click on either marks the page as
            // modified.
            auto p3 = std::make_unique<RadioButton>(p.get(), 1, WB_GROUP);
            auto p4 = std::make_unique<RadioButton>(p.get(), 2);
            p3->SetText(p->Text(TXT_DBASE3));
            p4->SetText(p->Text(TXT_DBASE4));
            KovConnectionPage* pPage = p.get();
            p3->SetClickHdl([pPage](RadioButton&) { pPage->bModified_ = true; });
            p4->SetClickHdl([pPage](RadioButton&) { pPage->bModified_ = true; });
            p->aLayout_.Add(*p3).Add(*p4);
            p->aFields_.push_back({p4.get(), VRN_ITEM_DBASE4, KOV_FIELD_TEXT, String()});
            p->SetKind(p4.get(), KOV_FIELD_DBASE4);
            p->aControls_.push_back(std::move(p3));
            p->aControls_.push_back(std::move(p4));
            p->AddCheck(2, VRN_ITEM_DELETED, TXT_DELETED);
            p->AddCharSet();
            CheckBox& rDir = p->AddCheck(3, VRN_ITEM_ISDIR, TXT_IS_DIR);
            rDir.SetClickHdl([this, pPage](CheckBox& r) {
                bDirectory_ = r.IsChecked();
                pPage->bModified_ = true;
            });
        } else if (aKey == String("DB2")) {
            p = std::make_unique<KovConnectionPage>(*this, PAGE_DB2);
            CheckBox& rAll = p->AddCheck(8, VRN_ITEM_FETCHALL, TXT_FETCHALL);
            Edit& rMax = p->AddEdit(TXT_MAXROWS, 7, VRN_ITEM_MAXROWS);
            KovConnectionPage* pPage = p.get();
            // Set after both controls exist, because the handler needs the edit field. It takes
            // the place of the handler from AddCheck and so marks the page itself.
            rAll.SetClickHdl([pPage, &rMax](CheckBox& r) {
                pPage->bModified_ = true;
                rMax.Enable(r.IsChecked());
            });
            p->AddCharSet();
        } else if (aKey == String("WSQL")) {
            p = std::make_unique<KovConnectionPage>(*this, PAGE_WSQL);
            // This page has a text but no fields, so it is never marked as modified and
            // FillItemSet answers false for it.
            auto pText = std::make_unique<FixedText>(p.get(), 1);
            pText->SetText(p->Text(TXT_WSQL));
            p->aLayout_.Add(*pText);
            p->aControls_.push_back(std::move(pText));
        }
        if (p) aPages_.push_back(std::move(p));
    }
    // Maps a page id to its title text, since the two are numbered in different orders: the ODBC
    // page, 15501, has title 4, while the text page, 15502, has title 2.
    static const uint16_t aTitles[][2] = {{PAGE_GENERAL, 1}, {PAGE_ODBC, 4}, {PAGE_TEXT, 2},
                                          {PAGE_DBASE, 3},   {PAGE_WSQL, 5}, {PAGE_DB2, 6}};
    for (auto& p : aPages_) {
        p->SetLayout(p->aLayout_);
        for (const auto& t : aTitles)
            if (t[0] == p->GetPageId()) aTabs_.InsertPage(p->GetPageId(), GetResText(t[1]), *p);
        // Runs once the page's controls and fields are complete; a field added later would have no
        // snapshot.
        p->Fill();
    }
    // A new source needs a name before OK is possible; an existing one already has it.
    aOk_.Enable(!FlagOf(rSet, VRN_ITEM_NEW) || !StringOf(rSet, VRN_ITEM_NAME).IsEmpty());
    aOk_.SetClickHdl([this](PushButton&) {
        // Starts from an empty set, so that the output holds just what the pages put now.
        pOutput_->ClearItem();
        for (auto& p : aPages_) p->FillItemSet(*pOutput_);
        EndDialog(1);
    });
    SetLayout(LayoutBox().Add(aTabs_));
}

// Defined here because the header only forward-declares PlxItemSet, and the unique_ptr needs the
// complete type to delete it. Members are destroyed in reverse order of declaration, so the pages
// go before aTabs_, their parent.
KovConnectionOptionsDialog::~KovConnectionOptionsDialog() = default;

KovConnectionPage* KovConnectionOptionsDialog::GetPage(uint16_t nPageId) const {
    for (const auto& p : aPages_)
        if (p->GetPageId() == nPageId) return p.get();
    return nullptr;
}

String KovConnectionOptionsDialog::GetCharSetName(const String& rKey) const {
    return Counterpart(GetResText(TXT_CHARSET_KEYS), GetResText(TXT_CHARSET_NAMES), rKey, true);
}

String KovConnectionOptionsDialog::GetCharSetKey(const String& rName) const {
    return Counterpart(GetResText(TXT_CHARSET_NAMES), GetResText(TXT_CHARSET_KEYS), rName, false);
}

// ---- the connection dialog

KovConnectionDialog::KovConnectionDialog(Window* pParent, const String& rName, KovDatabaseList aList)
    : KovModalDialog(pParent, RID_KOV_CONNECTION_DIALOG),
      aFrame_(this, 1),
      aList_(this, 1),
      aOk_(this, 1),
      aCancel_(this, 2),
      aNew_(this, 3),
      aEdit_(this, 4),
      aDelete_(this, 5),
      aTest_(this, 6),
      aSources_(std::move(aList)),
      pPool_(std::make_unique<VrnConnectSettingsPool>()) {
    aFrame_.SetText(GetResText(TXT_FRAME));
    aNew_.SetText(GetResText(TXT_NEW));
    aEdit_.SetText(GetResText(TXT_EDIT));
    aDelete_.SetText(GetResText(TXT_DELETE));
    aTest_.SetText(GetResText(TXT_TEST));
    aEdit_.Enable(false);
    aOk_.Enable(false);
    aList_.SetSelectHdl([this](ListBox&) { SelectionChanged(); });
    aList_.SetDoubleClickHdl([this](ListBox&) {
        if (aList_.GetSelectEntryPos() != LISTBOX_ENTRY_NOTFOUND) Answer(1);
    });
    aNew_.SetClickHdl([this](PushButton&) { EditSource(true); });
    aEdit_.SetClickHdl([this](PushButton&) { EditSource(false); });
    aDelete_.SetClickHdl([this](PushButton&) {
        if (QueryBox(this, WB_YES_NO | WB_DEF_NO, KovResString(STR_KOV_DELETE_SOURCE)).Execute() != RET_YES) return;
        aSources_.Remove(aList_.GetSelectEntry());
        // The deleted name cannot be selected again, so the empty string makes FillList fall back
        // to the default name.
        FillList(String());
    });
    aTest_.SetClickHdl([this](PushButton&) { TestSource(); });
    aOk_.SetClickHdl([this](PushButton&) {
        aSources_.SetDefaultName(aList_.GetSelectEntry());
        EndDialog(1);
    });
    SetLayout(LayoutBox(LayoutBox::ROW)
                  .Add(aFrame_, LayoutBox().Add(aList_))
                  .Add(LayoutBox().Add(aNew_).Add(aEdit_).Add(aDelete_).Add(aTest_).AddStretch()));
    // Runs last, as it settles the state of the buttons, including the two disabled above.
    FillList(rName);
}

// Defined here for the sake of pPool_, whose type the header only forward-declares.
KovConnectionDialog::~KovConnectionDialog() = default;

// Rebuilds the list from aSources_ and selects rName, or the default name when rName is empty.
// SelectionChanged is called directly, so aCurrent_ does not depend on the list reporting a
// selection made by code. When no entry matches, aCurrent_ keeps its old value, from which a new
// source still starts.
void KovConnectionDialog::FillList(const String& rName) {
    aList_.Clear();
    for (uint16_t i = 0; i < aSources_.GetCount(); ++i) aList_.InsertEntry(aSources_.GetName(i));
    const String aName = rName.IsEmpty() ? aSources_.GetDefaultName() : rName;
    const uint16_t nPos = aList_.GetEntryPos(aName);
    if (nPos != LISTBOX_ENTRY_NOTFOUND) {
        aList_.SelectEntryPos(nPos);
        SelectionChanged();
    }
    UpdateButtons();
}

void KovConnectionDialog::SelectionChanged() {
    aCurrent_ = aSources_.GetArgsWithoutPassword(aList_.GetSelectEntry());
    UpdateButtons();
}

// aNew_ is left out on purpose: a source can be added while the list is empty or nothing is
// selected.
void KovConnectionDialog::UpdateButtons() {
    const bool bSelected = aList_.GetSelectEntryPos() != LISTBOX_ENTRY_NOTFOUND;
    aEdit_.Enable(bSelected);
    aDelete_.Enable(bSelected);
    aTest_.Enable(bSelected);
    aOk_.Enable(bSelected);
}

void KovConnectionDialog::KeyToItems(PlxItemSet& rSet) const { VrnConnectStringToItems(aCurrent_, rSet); }

String KovConnectionDialog::ItemsToKey(const PlxItemSet& rSet) const { return VrnItemsToConnectString(rSet); }

// Runs the options dialog over a fresh set made from aCurrent_. The name and the NEW flag are put
// after KeyToItems so that they override what the string supplied; the flag makes the name
// editable and ties OK to a non-empty name.
void KovConnectionDialog::EditSource(bool bNew) {
    std::unique_ptr<PlxItemSet> pSet = pPool_->MakeSet();
    KeyToItems(*pSet);
    const String aSelected = aList_.GetSelectEntry();
    pSet->Put(PlxStringItem(VRN_ITEM_NAME, bNew ? GetResText(TXT_NEW_NAME) : aSelected));
    pSet->Put(PlxBoolItem(VRN_ITEM_NEW, bNew));
    KovConnectionOptionsDialog aDialog(this, *pSet);
    if (aDialog.Execute() != 1) return;
    // The entry edited keeps its name whatever the output holds.
    String aName = bNew ? String() : aSelected;
    // The output holds only changed items, so it is laid over the full set and the untouched
    // settings survive. The name of a new source is read after this step: if the user accepts the
    // suggested name, the output has no name item and the set still supplies it.
    pSet->Put(aDialog.GetOutputSet());
    if (bNew) aName = StringOf(*pSet, VRN_ITEM_NAME);
    String aArgs = ItemsToKey(*pSet);
    // No password typed: the entry edited keeps the one it has.
    String aTyped;
    KovDatabaseList::SplitPassword(aArgs, aTyped);
    if (aTyped.IsEmpty() && !bNew) {
        String aStored;
        KovDatabaseList::SplitPassword(aSources_.GetArgs(aName), aStored);
        // The stored password is added back only if the kind now chosen has a password key. After
        // a change to a kind without one, it is not carried over.
        if (!aStored.IsEmpty() && IsKeyOfKind(GetConnectionKind(StringOf(*pSet, VRN_ITEM_TYP)), VRN_ITEM_PWD))
            aArgs += String("pwd=") + aStored + String(";");
    }
    aSources_.SetArgs(aName, aArgs);
    FillList(String());
}

void KovConnectionDialog::TestSource() {
    // Reads the full string from the list rather than aCurrent_, which has no password and could
    // not log on where one is required.
    const String aArgs = aSources_.GetArgs(aList_.GetSelectEntry());
    std::unique_ptr<VrnConnection> pConnection = GetConnectionManager().OpenConnection(aArgs, VrnOrigin::UserSettings);
    KovDbStatus aStatus;
    // Without a connection object the reason comes from the manager, otherwise from the connection
    // itself. An aStatus left untouched counts as success.
    if (!pConnection) {
        aStatus.SetMessage(KOV_STATUS_ERROR, GetConnectionManager().GetStatus(), STR_KOV_DB_FAILED);
    } else {
        // Activated only if creating it succeeded. The IsOpen test then covers both a failed
        // creation and a failed activation. The connection is closed with its unique_ptr when the
        // method ends.
        if (pConnection->GetStatus().IsSuccess()) pConnection->Activate();
        if (!pConnection->IsOpen()) aStatus.SetMessage(KOV_STATUS_ERROR, pConnection->GetStatus(), STR_KOV_DB_FAILED);
    }
    if (aStatus.IsError())
        KovShowDbStatus(this, aStatus);
    else
        InfoBox(this, GetResText(TXT_TEST_OK)).Execute();
}

// An empty rPreselect selects the default source. The name is read while the dialog still exists,
// because GetKey asks its list box.
String KovChooseConnection(Window* pParent, const String& rPreselect) {
    KovConnectionDialog aDialog(pParent, rPreselect);
    return aDialog.Execute() == 1 ? aDialog.GetKey() : String();
}

/*
 * Holds one query with its SQL text, the result of its last check, its view mode and, while
 * browsing, the cursor on its result. RunQuery only checks the text, and its flag bRunOk_ decides
 * whether the query may go to the caller; OpenResultCursor is what really executes it. Slots
 * arrive in Execute, from the registered interface or from KovObject, to save, load or switch the
 * view. Saving, switching and closing first broadcast the commit hint, because the open view may
 * hold newer text than the document.
 */
#include "dbfront/KovQueryDocSh.h"

#include <cctype>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "dbfront/KovItems.h"
#include "dbfront/KovResources.h"
#include "obgui/Controls.h"
#include "obgui/MessageBox.h"
#include "plxapp/PlxApplication.h"
#include "plxapp/PlxDispatcher.h"
#include "plxcore/PlxHint.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxStringItem.h"
#include "rtools/FilePath.h"
#include "rtools/ObStream.h"
#include "vrnconn/VrnConnection.h"
#include "vrnconn/VrnCursor.h"
#include "vrnconn/VrnParseNode.h"

namespace {

Window* AppWindow() {
    PlxApplication* p = PlxApplication::Get();
    return p ? p->GetFrame() : nullptr;
}

// Texts of the query file commands (list 15535).
enum : uint16_t { TXT_FILE_TYPE = 1, TXT_SAVE_FAILED = 2, TXT_LOAD_FAILED = 3, TXT_SAVE_TITLE = 4, TXT_LOAD_TITLE = 5 };

// The resource text carries the place for the error number as %1, which is filled in decimal.
String FileMessage(uint16_t nText, uint32_t nError) {
    String aText = KovResListString(RID_KOV_QUERY_FILE, nText);
    String aNumber;
    aNumber.AppendNumber(nError);
    aText.SearchAndReplaceAll(String("%1"), aNumber);
    return aText;
}

// The send question when a query closes: button 1 sends with slot 12207
// (answer 100), button 2 with slot 12201 (101), button 3 sends nothing (0).
// Bits: 1 allows button 1, 2 allows button 2.
class KovSendQueryDialog : public KovModalDialog {
public:
    KovSendQueryDialog(Window* pParent, uint16_t nBits)
        : KovModalDialog(pParent, RID_KOV_SEND_QUERY),
          aText_(this, 4),
          aAlternative_(this, 1),
          aSend_(this, 2),
          aNone_(this, 3) {
        aText_.SetText(GetResText(4));
        PushButton* aButtons[] = {&aAlternative_, &aSend_, &aNone_};
        // Runs parallel to aButtons: entry i belongs to the button with text i + 1. PrepareClose
        // compares the dialog's answer with these codes, so the two change together.
        const int16_t aCodes[] = {100, 101, 0};
        for (int i = 0; i < 3; ++i) {
            aButtons[i]->SetText(GetResText(uint16_t(i + 1)));
            // Copied for the handler, since the array is local to the constructor and gone by the
            // time a button is clicked.
            const int16_t nCode = aCodes[i];
            aButtons[i]->SetClickHdl([this, nCode](PushButton&) { EndDialog(nCode); });
        }
        aAlternative_.Enable((nBits & 1) != 0);
        aSend_.Enable((nBits & 2) != 0);
        SetLayout(LayoutBox().Add(aText_).Add(LayoutBox(LayoutBox::ROW).Add(aSend_).Add(aAlternative_).Add(aNone_)));
    }

private:
    FixedText aText_;
    PushButton aAlternative_;
    PushButton aSend_;
    PushButton aNone_;
};

// ---- interface 116 "KovQueryDocSh"
void ExecQuery(PlxRequest& rRequest, PlxShell& rShell) {
    static_cast<KovQueryDocSh&>(rShell).Execute(rRequest.GetSlot());
}
void StateQuery(PlxItemSet& rSet, PlxShell& rShell) { static_cast<KovQueryDocSh&>(rShell).GetState(rSet); }

// The slots of interface 116, all in group 0x7FBF with flags 0 and no
// arguments; they live as long as the interface.
const std::vector<PlxSlot>& QuerySlots() {
    // Built once on first use and left unchanged after that: RegisterInterface hands the interface
    // a bare pointer into this vector, which growing it could invalidate.
    static const std::vector<PlxSlot> aSlots = [] {
        std::vector<PlxSlot> a;
        for (uint16_t nSlot : {KOV_SID_NOTHING, KOV_SID_LOAD_QUERY, KOV_SID_SAVE_QUERY, KOV_SID_VIEW_SQL,
                               KOV_SID_VIEW_SIMPLE, KOV_SID_VIEW_GRAPHIC, KOV_SID_VIEW_BROWSE}) {
            PlxSlot r;
            r.nSlotId = nSlot;
            r.nGroupId = 0x7FBF;
            r.fnExec = ExecQuery;
            r.fnState = StateQuery;
            r.pType = PlxVoidItem::StaticType();
            a.push_back(r);
        }
        return a;
    }();
    return aSlots;
}

// The statement's first word, upper case, after blanks and opening
// parentheses.
String FirstWord(const String& rSql) {
    // A text such as "\n ((select a" gives SELECT, and so does "SELECT*", since the word ends at
    // the first character that is no letter. An empty text, or one that begins with another sign,
    // gives an empty word.
    uint16_t i = 0;
    const uint16_t n = rSql.Len();
    while (i < n && (rSql[i] == ' ' || rSql[i] == '\t' || rSql[i] == '\r' ||
                     rSql[i] == '\n' || rSql[i] == '('))
        ++i;
    String aWord;
    while (i < n && std::isalpha(static_cast<unsigned char>(rSql[i]))) aWord += char(std::toupper(rSql[i++]));
    return aWord;
}

// True when a ';' outside quotes is followed by more than blanks.
bool HasSecondStatement(const String& rSql) {
    // Holds the quote sign that is open, or 0. A doubled quote inside a literal closes and reopens
    // it at once, so it needs no case of its own.
    char cQuote = 0;
    bool bAfterEnd = false;
    for (uint16_t i = 0; i < rSql.Len(); ++i) {
        const char c = rSql[i];
        // Tested before the quotes, so anything but blanks after the end counts. "SELECT ';' ; "
        // gives false, because the first semicolon is quoted and only a blank follows the second.
        // "SELECT 1; DELETE" gives true at the D, and so does a second semicolon.
        if (bAfterEnd && c != ' ' && c != '\t' && c != '\r' && c != '\n') return true;
        if (cQuote) {
            if (c == cQuote) cQuote = 0;
        } else if (c == '\'' || c == '"' || c == '`') {
            cQuote = c;
        } else if (c == ';') {
            bAfterEnd = true;
        }
    }
    return false;
}

}  // namespace

bool KovIsQueryText(const String& rSql) {
    // A text that parses counts as a query. The fallback lets through SELECT statements whose
    // syntax the parser does not know, provided they are single statements.
    if (GetConnectionManager().ParseSql(rSql)) return true;
    return FirstWord(rSql) == String("SELECT") && !HasSecondStatement(rSql);
}

bool KovConfirmStatement(const String& rSql, Window* pParent) {
    if (KovIsQueryText(rSql)) return true;
    // No is the default button, and only an explicit Yes lets the statement run. A text recognised
    // as a query is not asked about.
    return QueryBox(pParent, WB_YES_NO | WB_DEF_NO, KovResString(STR_KOV_NOT_A_QUERY)).Execute() == RET_YES;
}

PLX_IMPL_TYPEINFO(KovQueryDocSh, KovDbDocShell)

KovQueryDocSh::KovQueryDocSh(uint32_t nQueryId, VrnConnection* pConnection, PlxDispatcher* pCaller,
                             const String& rName, uint16_t nViewMode, uint8_t nValue, const String& rSql,
                             bool bDirectSql)
    : KovDbDocShell(nQueryId, pConnection, pCaller, rName, nValue) {
    // Set ahead of the check below, which parses the text only when it is not direct SQL.
    SetDirectSql(bDirectSql);
    if (!rSql.IsEmpty()) {
        SetSql(rSql);
    } else if (pConnection && !pConnection->GetTableName().IsEmpty()) {
        // The table of the connection, its name quoted by the driver. The
        // connection's qualifier is its data source (a name or a folder),
        // not a schema of the database: put before the table it would name
        // none.
        SetSql(String("SELECT * FROM ") + pConnection->QuoteIdentifier(pConnection->GetTableName()));
    }
    // With neither a text nor a table to start from, no check is made and no error status arises
    // for a query still to be written.
    if (!GetSql().IsEmpty()) RunQuery();
    SetTitle(rName);
    // Last, because the browse mode opens the cursor right here and needs the text and connection
    // in place. It may also ask the user about a statement that is no query.
    SetViewMode(nViewMode);
}

// For documents made by the factory: they have no connection, so RunQuery reports an error, and no
// caller, so closing does not ask about sending.
KovQueryDocSh::KovQueryDocSh() : KovDbDocShell(0, nullptr, nullptr, String("0"), 0) {}

KovQueryDocSh::~KovQueryDocSh() = default;

const PlxInterface* KovQueryDocSh::GetInterface() const {
    PlxApplication* p = PlxApplication::Get();
    // Before the registration, or without an application, the base class's interface serves, so
    // the answer does not depend on the order of startup.
    const PlxInterface* pInterface = p ? p->GetInterfaceById(KOV_IF_QUERYDOCSH) : nullptr;
    return pInterface ? pInterface : KovDocShell::GetInterface();
}

void KovQueryDocSh::RegisterInterface(PlxApplication& rApp) {
    if (rApp.GetInterfaceById(KOV_IF_QUERYDOCSH)) return;
    auto pInterface = std::make_unique<PlxInterface>("KovQueryDocSh", 15514, KOV_IF_QUERYDOCSH,
                                                     &PlxApplication::GetObjectShellInterface(), nullptr,
                                                     QuerySlots().data(), uint16_t(QuerySlots().size()));
    // The reference is taken before the pointer is moved into the application, because Init runs
    // only after the registration, when pInterface is null.
    PlxInterface& r = *pInterface;
    rApp.RegisterInterface(std::move(pInterface));
    r.Init();
}

namespace {
constexpr const char* KOV_FACTORY_NAME = "DORVANE3";
}  // namespace

void KovQueryDocSh::RegisterFactory(PlxApplication& rApp) {
    // One factory for each name: further calls leave the registered one in place.
    if (rApp.GetFactory(String(KOV_FACTORY_NAME))) return;
    auto pFactory = std::make_unique<PlxObjectFactory>(String(KOV_FACTORY_NAME),
                                                       [] { return std::make_unique<KovQueryDocSh>(); });
    PlxFilter aFilter;
    aFilter.aFilterName = String("Anfrage");
    aFilter.aUIName = String("Anfrage");
    aFilter.aWildcard = String(KOV_QUERY_PATTERN);
    pFactory->RegisterFilter(aFilter);
    rApp.RegisterFactory(std::move(pFactory));
}

const PlxObjectFactory* KovQueryDocSh::GetFactory() {
    PlxApplication* p = PlxApplication::Get();
    return p ? p->GetFactory(String(KOV_FACTORY_NAME)) : nullptr;
}

void KovQueryDocSh::RunQuery() {
    // The old result is dropped before anything can fail, so each early return leaves the query
    // without a parse tree and not sendable.
    pParseTree_.reset();
    bRunOk_ = false;
    if (!pConnection_) {
        aStatus_.SetMessage(KOV_STATUS_ERROR, VrnStatus::Error(VrnText("Die Abfrage hat keine Verbindung.")),
                            STR_KOV_DB_FAILED);
        return;
    }
    std::unique_ptr<VrnParseNode> pTree;
    // Direct SQL is left to the driver unparsed. Its tree stays null even when the check succeeds,
    // so users of the tree must expect that.
    if (!IsDirectSql()) pTree = GetConnectionManager().ParseSql(GetSql());
    // Ends the check for text that does not parse and, for direct SQL, only for an empty text. The
    // empty text gets its own message; otherwise the connection manager's status tells what the
    // parser found.
    if (!pTree && (!IsDirectSql() || GetSql().IsEmpty())) {
        const VrnStatus aStatus = GetSql().IsEmpty() ? VrnStatus::Error(VrnText("Die Abfrage ist leer."))
                                                     : GetConnectionManager().GetStatus();
        aStatus_.SetMessage(KOV_STATUS_ERROR, aStatus, STR_KOV_DB_FAILED);
        return;
    }
    // A check, not a run: the statement is prepared and thrown away.
    std::unique_ptr<VrnStatement> pStatement = pConnection_->Prepare(GetSql());
    if (pStatement && pStatement->GetStatus().IsSuccess()) {
        aStatus_.Set(KOV_STATUS_OK);
        pParseTree_ = std::move(pTree);
        bRunOk_ = true;
    } else {
        // Without a statement there is nothing to ask for the reason, so the connection's status
        // is shown instead.
        aStatus_.SetMessage(KOV_STATUS_ERROR, pStatement ? pStatement->GetStatus() : pConnection_->GetStatus(),
                            STR_KOV_DB_FAILED);
    }
    if (pStatement) pStatement->Close();
}

void KovQueryDocSh::SendQueryToCaller(bool bAlternative) {
    // Nothing is sent unless the last check succeeded and a caller is known; the refusal is
    // silent, and SendCheckedQuery is the form that shows the status.
    if (!bRunOk_ || !pCaller_) return;
    // The set's range runs from the first to the last of these ids and has to cover each item put
    // below. The same items go with either slot; only the slot number differs.
    PlxItemSet aArgs(GetTablePool(), KOV_SID_QRY_UPDATE, KOV_SID_QRY_COLUMNS);
    aArgs.Put(PlxInt32Item(KOV_SID_QRY_ID, int32_t(nQueryId_)));
    aArgs.Put(PlxStringItem(KOV_SID_QRY_SQL, GetSql()));
    aArgs.Put(PlxEnumItem(KOV_SID_QRY_DIRECT, IsDirectSql() ? 1 : 0));
    // The items share the document's lists and do not copy them. A receiver that keeps such a
    // reference sees later changes, such as the clearing in SendCheckedQuery, and must copy the
    // positions to preserve them.
    aArgs.Put(KovSelectionItem(KOV_SID_QRY_ROWS, aRowSelection_));
    aArgs.Put(KovSelectionItem(KOV_SID_QRY_COLUMNS, aColumnSelection_));
    aArgs.Put(PlxUInt32Item(KOV_SID_QRY_CURRENT, nCurrentRow_));
    // The call is synchronous, so the argument set on the stack outlives its use.
    pCaller_->Execute(bAlternative ? KOV_SID_QRY_ALTERNATIVE : KOV_SID_QRY_UPDATE, PLX_CALL_SYNCHRON, &aArgs);
}

void KovQueryDocSh::SendCheckedQuery(bool bAlternative) {
    // A send from a design carries no rows, so positions left over from an earlier browse are
    // removed, even when the check has failed and nothing goes out.
    GetRowSelection()->clear();
    if (!bRunOk_) {
        ShowStatus();
        return;
    }
    SendQueryToCaller(bAlternative);
}

uint16_t KovQueryDocSh::GetViewId(uint16_t nMode) {
    // Modes 8 to 11 become view ids 117 to 120; 7 or 12 gives 0, which CreateQuerySh takes as
    // unknown.
    return nMode >= KOV_VIEW_SIMPLE && nMode <= KOV_VIEW_BROWSE ? uint16_t(nMode + 109) : 0;
}

bool KovQueryDocSh::SetViewMode(uint16_t nMode) {
    if (nMode == nViewMode_) return false;
    // The result cursor lives only as long as the browse mode, and the current row goes back to 0
    // because it counted in the old result.
    if (nViewMode_ == KOV_VIEW_BROWSE) pCursor_.reset();
    nViewMode_ = nMode;
    nCurrentRow_ = 0;
    // Called after nViewMode_ is set, since OpenResultCursor returns at once in any other mode.
    if (nMode == KOV_VIEW_BROWSE) OpenResultCursor();
    return false;
}

void KovQueryDocSh::OpenResultCursor() {
    if (nViewMode_ != KOV_VIEW_BROWSE) return;
    pCursor_.reset();
    if (!pConnection_) return;
    // Cleared before the question, so that a user who declines the statement is left with no
    // cursor and no error.
    aStatus_.Set(KOV_STATUS_OK);
    if (!KovConfirmStatement(GetSql(), AppWindow())) return;
    pCursor_ = pConnection_->CreateCursor(120);
    // Here the statement takes effect, unlike in RunQuery; hence the question above for anything
    // that is no plain query.
    pCursor_->Execute(String(), GetSql(), IsDirectSql());
    SetStatus(pCursor_->GetStatus());
    KovColumnSets aNew, aMerged;
    BuildColumnSets(aNew);
    // Merges the present column sets with those built for the new result. It goes through a third
    // set because the present ones are still read here and may be cleared only afterwards.
    MergeColumnFormats(GetColumnSets(), aNew, aMerged);
    ClearColumnSets(GetColumnSets());
    CopyColumnSets(aMerged, GetColumnSets());
}

std::unique_ptr<VrnParseNode> KovQueryDocSh::GetParseTreeCopy() const {
    // The caller owns the copy, which stays valid when the next check drops the original. Null
    // after a failed check, after loading, and for direct SQL.
    return pParseTree_ ? pParseTree_->Clone() : nullptr;
}

const KovTableLayout* KovQueryDocSh::GetTableLayout(uint32_t n) const {
    // Points into the document's own list, so the pointer must not be kept across a change of the
    // layouts.
    return n < aData_.GetTableLayouts().size() ? &aData_.GetTableLayouts()[n] : nullptr;
}

uint32_t KovQueryDocSh::SaveQuery(const String& rPath) {
    // The view writes its text into the document first; without this the file would get the state
    // of the last commit.
    Broadcast(PlxIdHint(KOV_HINT_COMMIT));
    return aData_.Save(rPath);
}

uint32_t KovQueryDocSh::LoadQuery(const String& rPath) {
    const uint32_t nError = aData_.Load(rPath);
    // On failure the views get no hint and the result of the last check stays.
    if (nError != ERRCODE_NONE) return nError;
    // A loaded query is shown, not run: the old check no longer holds.
    pParseTree_.reset();
    bRunOk_ = false;
    // The pool belongs to the query data, so the shell is pointed at it again before the views are
    // told to read.
    SetPool(&aData_.GetPool());
    Broadcast(PlxIdHint(KOV_HINT_SQL_CHANGED));
    return ERRCODE_NONE;
}

String KovQueryDocSh::DefaultQueryFolder() const {
    const char* pHome = std::getenv("HOME");
    // Without HOME the folder is empty and the file dialog gets no starting place from here.
    return pHome ? String::FromUtf8(pHome) : String();
}

void KovQueryDocSh::Execute(uint16_t nSlot) {
    switch (nSlot) {
    case KOV_SID_SAVE_QUERY:
    case KOV_SID_LOAD_QUERY: {
        const bool bSave = nSlot == KOV_SID_SAVE_QUERY;
        FileDialogRequest aRequest;
        aRequest.bSave = bSave;
        aRequest.aTitle = KovResListString(RID_KOV_QUERY_FILE, bSave ? TXT_SAVE_TITLE : TXT_LOAD_TITLE);
        aRequest.aDirectory = DefaultQueryFolder();
        aRequest.aFilters.push_back({KovResListString(RID_KOV_QUERY_FILE, TXT_FILE_TYPE), String(KOV_QUERY_PATTERN)});
        const FileDialogAnswer aAnswer = GetDialogHandler().RunFileDialog(aRequest, AppWindow());
        // Cancelling leaves before the busy state is set, so there is nothing to undo.
        if (!aAnswer.bOk) return;
        if (PlxApplication* pApp = PlxApplication::Get()) pApp->SetBusy(true);
        // Typing orders saves orders.kvq, while orders.txt stays as typed. A path to load is taken
        // unchanged.
        String aPath = aAnswer.aPath;
        // A name typed without an extension gets the query files' one.
        if (bSave && FilePath(aPath).GetExtension().IsEmpty()) aPath += ".kvq";
        const uint32_t nError = bSave ? SaveQuery(aPath) : LoadQuery(aPath);
        // Ended before the error box, so that the application is not marked busy while it waits
        // for the user.
        if (PlxApplication* pApp = PlxApplication::Get()) pApp->SetBusy(false);
        if (nError != ERRCODE_NONE)
            ErrorBox(AppWindow(), WB_OK, FileMessage(bSave ? TXT_SAVE_FAILED : TXT_LOAD_FAILED, nError)).Execute();
        return;
    }
    case KOV_SID_VIEW_SQL:
    case KOV_SID_VIEW_SIMPLE:
    case KOV_SID_VIEW_GRAPHIC:
    case KOV_SID_VIEW_BROWSE:
        SwitchView(nSlot);
        return;
    default:
        return;
    }
}

void KovQueryDocSh::SwitchView(uint16_t nSlot) {
    // In the order of the slot numbers, beginning with the SQL view, which the subtraction below
    // relies on. Execute passes only these four slots, and no other value may come here.
    static const uint16_t aModes[] = {KOV_VIEW_SQL, KOV_VIEW_SIMPLE, KOV_VIEW_GRAPHIC, KOV_VIEW_BROWSE};
    // Before the mode changes, because the browse mode executes the document's text at once and
    // would otherwise run the text from before the last edits.
    Broadcast(PlxIdHint(KOV_HINT_COMMIT));
    SetViewMode(aModes[nSlot - KOV_SID_VIEW_SQL]);
}

void KovQueryDocSh::GetState(PlxItemSet& rSet) const {
    PlxWhichIterator aIter(rSet);
    for (uint16_t n = aIter.FirstWhich(); n; n = aIter.NextWhich())
        if (n == KOV_SID_NOTHING) rSet.DisableItem(n);
}

bool KovQueryDocSh::PrepareClose() {
    // Comes first, so that the test and the send below work with the text the view last showed.
    Broadcast(PlxIdHint(KOV_HINT_COMMIT));
    if (bRunOk_ && pCaller_) {
        // The dialog numbers its buttons the other way round than the permissions: permission 1
        // (slot 12201) becomes bit 2 and permission 2 (slot 12207) becomes bit 1, while 3 stays 3.
        // With 0 the dialog still appears, but only the button that sends nothing is enabled.
        const uint16_t nBits = uint16_t(((nSendPermissions_ & 2) ? 1 : 0) | ((nSendPermissions_ & 1) ? 2 : 0));
        const int16_t nAnswer = KovSendQueryDialog(AppWindow(), nBits).Execute();
        if (nAnswer == 100) SendQueryToCaller(true);
        if (nAnswer == 101) SendQueryToCaller(false);
    }
    // Sent after the question, so the listeners hear of the closing only once the query has gone
    // to the caller or been kept back.
    Broadcast(PlxIdHint(KOV_HINT_CLOSING));
    return true;
}

bool KovQueryDocSh::Close() {
    KovDbDocShell::Close();
    return true;
}

// The document of one database query: its SQL text and direct-SQL flag, the
// connection it runs on, the outcome of its last check, the table layouts of
// the graphic design, the column formats of its result, and the caller that
// wants the result back (the back channel, below).
//
// Running a query only checks it: the statement is prepared on the
// connection, never executed, so a check repeated at every view switch, send
// or load changes nothing in the database. A statement is executed only to
// fill a cursor (the data browser here, the spreadsheet's import there), and
// a statement that is not a query (KovIsQueryText) runs only after the user
// confirmed it. Loading a query file shows its SQL; it is not run.
//
// The back channel: SendQueryToCaller executes slot 12201 ("KovQryUpdate";
// 12207 for the alternative) on the dispatcher the caller gave, with six
// argument items in this order:
//   12202 PlxInt32Item   the query id KovObject::CreateQuerySh answered
//   12203 PlxStringItem  the SQL text
//   12204 PlxEnumItem    the direct-SQL flag, 0 or 1
//   12205 KovSelectionItem  rows selected in the data browser, 1-based
//   12208 KovSelectionItem  columns selected there, positions 1..n-1
//   12206 PlxUInt32Item  the browser's current row + 1; 0 for none
// It sends only after a successful check.
//
// Hints to the views (PlxIdHint): 8 write your design into the SQL text now;
// 16 the SQL text changed, read it again; 0x10000 the document closes.
#pragma once

#include <cstdint>
#include <memory>

#include "dbfront/KovDbDocShell.h"
#include "rtools/String.h"

class PlxApplication;
class PlxObjectFactory;
class PlxInterface;
class Window;
class PlxItemSet;
class VrnParseNode;

// Slots of the query document and of the back channel.
enum KovQuerySlot : uint16_t {
    KOV_SID_NOTHING = 5620,
    KOV_SID_VIEW_SQL = 12131,
    KOV_SID_VIEW_SIMPLE = 12132,
    KOV_SID_VIEW_GRAPHIC = 12133,
    KOV_SID_VIEW_BROWSE = 12134,
    KOV_SID_LOAD_QUERY = 12139,
    KOV_SID_SAVE_QUERY = 12140,
    KOV_SID_QRY_UPDATE = 12201,
    KOV_SID_QRY_ID = 12202,
    KOV_SID_QRY_SQL = 12203,
    KOV_SID_QRY_DIRECT = 12204,
    KOV_SID_QRY_ROWS = 12205,
    KOV_SID_QRY_CURRENT = 12206,
    KOV_SID_QRY_ALTERNATIVE = 12207,
    KOV_SID_QRY_COLUMNS = 12208,
};

enum KovQueryHint : uint32_t {
    KOV_HINT_COMMIT = 8,
    KOV_HINT_SQL_CHANGED = 16,
    KOV_HINT_CLOSING = 0x10000,
};

constexpr uint16_t KOV_IF_QUERYDOCSH = 116;

// True when the text is one query (SELECT): the front end's parser takes it,
// or it begins with SELECT and holds no second statement. Anything else may
// change data and is run only after the user confirmed it.
bool KovIsQueryText(const String& rSql);
// Asks the user before a statement that is not a query runs (query box,
// string 15534); true for a query or a yes.
bool KovConfirmStatement(const String& rSql, Window* pParent);

class KovQueryDocSh : public KovDbDocShell {
    PLX_TYPEINFO()
public:
    // The document of the spreadsheet's query: checks a non-empty SQL text
    // (or, without one, the SELECT of the connection's table) at once.
    KovQueryDocSh(uint32_t nQueryId, VrnConnection* pConnection, PlxDispatcher* pCaller, const String& rName,
                  uint16_t nViewMode, uint8_t nValue, const String& rSql, bool bDirectSql);
    // An unconnected document (the factories).
    KovQueryDocSh();
    ~KovQueryDocSh() override;

    const PlxInterface* GetInterface() const override;
    static void RegisterInterface(PlxApplication& rApp);
    // The query documents' factory "DORVANE3" with its filter "Anfrage"
    // (*.kvq); it makes unconnected documents. Registered once.
    static void RegisterFactory(PlxApplication& rApp);
    static const PlxObjectFactory* GetFactory();

    const String& GetSql() const { return aData_.GetSql(); }
    void SetSql(const String& rSql) { aData_.SetSql(rSql); }
    bool IsDirectSql() const { return aData_.IsDirectSql(); }
    void SetDirectSql(bool b) { aData_.SetDirectSql(b); }
    // The last check succeeded.
    bool IsRunOk() const { return bRunOk_; }

    // Checks the SQL text (parsed unless direct, then prepared); the outcome
    // is the success flag and the status. Without a connection: status 23.
    void RunQuery();
    // The back channel (above); nothing without a successful check or a caller.
    void SendQueryToCaller(bool bAlternative);
    // What a view's send button does after committing its text: the query
    // without selected rows to the caller, or, when its check failed, the
    // status shown and nothing sent.
    void SendCheckedQuery(bool bAlternative);

    static uint16_t GetViewId(uint16_t nMode);
    uint16_t GetViewModeId() const { return GetViewId(nViewMode_); }
    // Records the view now shown; leaving the data browser drops its cursor,
    // entering it opens the cursor. Always false.
    bool SetViewMode(uint16_t nMode);
    // (Re)opens the result cursor while the data browser shows the result:
    // executes the SQL text (after the user's yes for a statement that is
    // not a query) and rebuilds the column format sets.
    void OpenResultCursor();

    // A deep copy of the tree of the last parsed check, or null.
    std::unique_ptr<VrnParseNode> GetParseTreeCopy() const;
    uint32_t GetTableLayoutCount() const { return uint32_t(aData_.GetTableLayouts().size()); }
    const KovTableLayout* GetTableLayout(uint32_t n) const;
    void AddTableLayout(const KovTableLayout& rLayout) { aData_.AddTableLayout(rLayout); }
    void ClearTableLayouts() { aData_.ClearTableLayouts(); }

    // The query file: 0 or the error code. Saving commits the views' design
    // first (hint 8); a failed save leaves the old file. Loading takes the
    // file only when it is whole, then tells the views (hint 16); it does
    // not run the query.
    uint32_t SaveQuery(const String& rPath);
    uint32_t LoadQuery(const String& rPath);

    // The slots of the document's interface (5620, 12131..12134, 12139,
    // 12140); the file dialogs and messages go through the dialog seam.
    void Execute(uint16_t nSlot);
    void GetState(PlxItemSet& rSet) const;

    // Hint 8, the send question after a successful check (dialog 15510),
    // hint 0x10000; always true.
    bool PrepareClose();
    bool Close() override;

private:
    void SwitchView(uint16_t nSlot);
    String DefaultQueryFolder() const;

    std::unique_ptr<VrnParseNode> pParseTree_;
    bool bRunOk_ = false;
};

// The database front end's entry object; tabrix3 makes one while its
// application starts and deletes it at exit.
//
// It opens query documents for the spreadsheet and answers a query id by
// which the spreadsheet refers to them later: id k + 1 names entry k of the
// shell table, entries are only appended, so an id is never used twice, and
// id 0 names nothing. The front end owns its query documents; closing one
// (DestroyQuerySh, or the user closing its window) leaves its entry vacant.
//
// Connections: the spreadsheet names a data source (GetConnectionKey) and
// opens it through OpenConnection; the stored connection string with its
// password stays inside the front end. GetConnectionArgs answers the string
// without the password.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "rtools/String.h"

class KovQueryDocSh;
class PlxDispatcher;
class VrnConnection;
class VrnStatus;
class Window;

// Option bits of CreateQuerySh.
enum KovQueryOption : uint32_t {
    KOV_OPTION_SEND = 1,              // the user may send with slot 12201
    KOV_OPTION_SEND_ALTERNATIVE = 2,  // ... with slot 12207
    KOV_OPTION_ROW_SELECTION = 4,     // the browser's selected rows travel along
};

enum KovQueryOptionType : uint16_t { KOV_QUERY_OPTION_NONE = 0 };

// A window that shows a query document; it goes before its document.
class KovQueryView {
public:
    virtual ~KovQueryView() = default;
    // The window, whose place a view switched to takes; null for none.
    virtual Window* GetViewWindow() { return nullptr; }
};

class KovObject {
public:
    // Makes the window that shows a query document in the view of the id
    // (118 the SQL text for the spreadsheet); null for none. The default
    // makes the query window (KovSqlWindow) and shows it.
    using ViewOpener = std::function<std::unique_ptr<KovQueryView>(KovObject& rObject, uint32_t nId,
                                                                   KovQueryDocSh& rDoc, uint16_t nViewId)>;
    // Runs the choice of a data source: the name chosen, empty when
    // cancelled; rPreselect is the name to offer first.
    using SourceChooser = std::function<String(Window* pParent, const String& rPreselect)>;

    KovObject();
    ~KovObject();
    KovObject(const KovObject&) = delete;
    KovObject& operator=(const KovObject&) = delete;

    // A query document on the connection for the caller's dispatcher, shown
    // in the view of nViewMode (8..11; others the simple form); its SQL text
    // (null: none) is checked at once. Answers its id.
    uint32_t CreateQuerySh(VrnConnection* pConnection, PlxDispatcher* pCaller, const String& rName,
                           uint16_t nViewMode, uint8_t nValue, const char* pSql, uint8_t nDirectSql,
                           uint32_t nOptions);
    // Closes the document of the id at once, without the send question: the
    // caller and the connection are forgotten first. Unknown and vacant ids
    // do nothing.
    void DestroyQuerySh(uint32_t nId);
    // The user closes the query: the send question, then the document goes.
    void CloseQuerySh(uint32_t nId);
    // The same from the message loop (for the query's own window).
    void PostCloseQuerySh(uint32_t nId);
    // The live document of an id this object issued, else null.
    KovQueryDocSh* GetQuerySh(uint32_t nId) const;
    uint32_t GetQueryShCount() const { return uint32_t(aShells_.size()); }

    uint32_t CreateTableSh(VrnConnection* pConnection, PlxDispatcher* pCaller, const String& rName,
                           uint16_t nMode, uint8_t nValue);
    void DestroyTableSh(uint32_t nId) { DestroyQuerySh(nId); }
    void SetQueryOption(uint32_t nId, KovQueryOptionType eType, const String& rValue);
    String GetQueryOption(uint32_t nId, KovQueryOptionType eType) const;

    // The name of the data source the user chooses; empty when cancelled.
    String GetConnectionKey(const String& rKey);
    // The stored connection string of the name without its password; empty
    // when nothing is stored.
    String GetConnectionArgs(const String& rName) const;
    // A connection to the named data source (its password restored from
    // where it is kept), not yet connected; null when nothing is stored
    // under the name or its kind is unknown.
    std::unique_ptr<VrnConnection> OpenConnection(const String& rName) const;

    VrnConnection* CreateAdrConnection();
    void DestroyAdrConnection();
    bool StartAdrPi() { return false; }
    void CloseAdrPi() {}
    // The status dialog for a status that is no success.
    void ShowDbStatus(const VrnStatus& rStatus);

    void SetViewOpener(ViewOpener fn) { fnOpenView_ = std::move(fn); }
    // The document of the id switches to the view nViewId (117..120): it
    // commits the old view's text and records the mode; the new view's
    // window (KovOpenQueryView, or the switch opener set) takes the old
    // one's place. The posted form runs from the message loop, for the view
    // that asks for its own replacement.
    void ShowQueryView(uint32_t nId, uint16_t nViewId);
    void PostShowQueryView(uint32_t nId, uint16_t nViewId);
    void SetViewSwitcher(ViewOpener fn) { fnSwitchView_ = std::move(fn); }
    void SetSourceChooser(SourceChooser fn) { fnChooseSource_ = std::move(fn); }

private:
    struct Entry {
        std::unique_ptr<KovQueryView> pView;  // goes first
        std::unique_ptr<KovQueryDocSh> pDoc;  // null: vacant
    };
    void Close(uint32_t nId, bool bAsk);

    std::vector<Entry> aShells_;
    std::shared_ptr<bool> pAlive_ = std::make_shared<bool>(true);
    std::unique_ptr<VrnConnection> pAdrConnection_;
    ViewOpener fnOpenView_;
    ViewOpener fnSwitchView_;
    SourceChooser fnChooseSource_;
};

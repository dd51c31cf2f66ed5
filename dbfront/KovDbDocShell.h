// The bases of the front end's documents.
//
// KovDocShell: a framework document with its caller (query id, connection,
// dispatcher, name), its view mode, and its stored data (KovQueryFile): the
// "Table" item pool, the column format sets, the SQL text, its direct-SQL
// flag and the table layouts of the graphic design.
//
// KovDbDocShell: a document with a result: the result cursor (only while the
// data browser shows it), the selections and send permissions of the back
// channel, the status of the last operation.
//
// A column format set is an item set over the "Table" pool describing one
// result column (position k is result column k + 1): its name (231), type
// (232, 255..258), flags (248, 250) and its display attributes (the 22
// which-ids of KOV_DISPLAY_WHICHES). The sets are built anew from the
// cursor's columns at every opening of the result; display attributes of a
// column whose name stays survive (MergeColumnFormats), and they are stored
// in the query file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dbfront/KovDbStatus.h"
#include "dbfront/KovItems.h"
#include "dbfront/KovQueryFile.h"
#include "plxapp/PlxObjectShell.h"
#include "plxcore/PlxItemPool.h"
#include "rtools/String.h"

class PlxDispatcher;
class PlxItemSet;
class VrnConnection;
class VrnColumnList;
class VrnCursor;
class VrnRow;
struct VrnColumn;

// Which-ids of the "Table" pool used by name.
enum KovTableWhich : uint16_t {
    KOV_WHICH_COLNAME = 231,
    KOV_WHICH_COLTEXT = 233,
    KOV_WHICH_FONT = 235,
    KOV_WHICH_FONTHEIGHT = 236,
    KOV_WHICH_COLOR = 237,
    KOV_WHICH_WEIGHT = 238,
    KOV_WHICH_NUMFORMAT = 246,
    KOV_WHICH_NULLABLE = 248,
    KOV_WHICH_KEY = 250,
    KOV_WHICH_LENGTH = 255,
    KOV_WHICH_PRECISION = 257,
    KOV_WHICH_SCALE = 258,
    KOV_WHICH_COLWIDTH = 260,
};

// The 22 display which-ids of a column format set.
extern const uint16_t KOV_DISPLAY_WHICHES[22];

// A new "Table" pool (230..265) with its defaults.
std::unique_ptr<PlxItemPool> KovCreateTablePool();

using KovColumnSets = std::vector<std::unique_ptr<PlxItemSet>>;

// View modes of a query document.
enum KovViewMode : uint16_t {
    KOV_VIEW_SIMPLE = 8,
    KOV_VIEW_SQL = 9,
    KOV_VIEW_GRAPHIC = 10,
    KOV_VIEW_BROWSE = 11,
    KOV_VIEW_NONE = 0xFFFF,  // before the first view
};

class KovDocShell : public PlxObjectShell {
    PLX_TYPEINFO()
public:
    KovDocShell(uint32_t nQueryId, VrnConnection* pConnection, PlxDispatcher* pCaller, const String& rName,
                uint8_t nValue);
    ~KovDocShell() override;

    const PlxInterface* GetInterface() const override;

    uint32_t GetQueryId() const { return nQueryId_; }
    VrnConnection* GetConnection() const { return pConnection_; }
    PlxDispatcher* GetCaller() const { return pCaller_; }
    // The caller and the connection are forgotten before they go (the
    // spreadsheet closes its queries before it releases them).
    void ForgetCaller() {
        pCaller_ = nullptr;
        pConnection_ = nullptr;
    }
    uint16_t GetViewMode() const { return nViewMode_; }

    PlxItemPool& GetTablePool() const { return aData_.GetPool(); }
    KovQueryFile& GetData() { return aData_; }
    const KovQueryFile& GetData() const { return aData_; }
    KovColumnSets& GetColumnSets() { return aData_.GetColumnFormatList(); }

protected:
    KovQueryFile aData_;
    VrnConnection* pConnection_;
    PlxDispatcher* pCaller_;
    uint32_t nQueryId_;
    uint8_t nValue_;  // kept, not read
    uint16_t nViewMode_ = KOV_VIEW_NONE;
};

class KovDbDocShell : public KovDocShell {
    PLX_TYPEINFO()
public:
    KovDbDocShell(uint32_t nQueryId, VrnConnection* pConnection, PlxDispatcher* pCaller, const String& rName,
                  uint8_t nValue);
    ~KovDbDocShell() override;

    // ---- column format sets
    static void ClearColumnSets(KovColumnSets& rList);
    void CopyColumnSets(const KovColumnSets& rFrom, KovColumnSets& rTo) const;
    // The first set whose column name is exactly rName, or null.
    static PlxItemSet* FindColumnSet(const KovColumnSets& rList, const String& rName);
    // The 22 display items of rFrom into rTo.
    static void CopyColumnFormat(PlxItemSet& rTo, const PlxItemSet& rFrom);
    // The display items: the font (Arial, 10 pt), colour 0, weight 5 and the
    // pool's defaults for the others.
    static void InitColumnSet(PlxItemSet& rSet);
    // Name, type and flags of a result column; false (and a message) for a
    // type code this system does not know.
    bool ConvertColumn(const VrnColumn& rColumn, PlxItemSet& rSet);
    // New sets from the result's columns (none without a result).
    void BuildColumnSets(KovColumnSets& rList);
    // Copies of the new sets, each with the display items (but 259) of the
    // old set of the same column name.
    void MergeColumnFormats(const KovColumnSets& rOld, const KovColumnSets& rNew, KovColumnSets& rResult) const;
    // Column n (from 1) while the data browser shows the result, else null.
    PlxItemSet* GetColumnSet(uint16_t nColumn);
    uint16_t GetColumnCount() const;
    PlxItemSet& AddColumnSet();
    void GetColumnItems(PlxItemSet& rSet, uint16_t nColumn);
    void PutColumnItems(const PlxItemSet& rSet, uint16_t nColumn);
    // The result cursor's columns while the browser shows the result.
    const VrnColumnList* GetResultColumns() const;

    // ---- the result cursor (null, 0 or true without one)
    VrnCursor* GetCursor() const { return pCursor_.get(); }
    const VrnRow* GetCurrentRow() const;
    const VrnRow* MoveCursor(int32_t nDelta, int32_t& rMoved, uint32_t nValue);
    const VrnRow* MoveCursorTo(uint32_t nPosition, uint32_t nValue);
    uint32_t GetRowCount() const;
    bool IsBeforeFirst() const;
    bool IsAfterLast() const;
    bool IsOffRows() const { return IsBeforeFirst() || IsAfterLast(); }

    // ---- tables of the connection (all owners)
    bool NextTableName(String& rName, bool bFirst);
    bool HasTable(const String& rName);

    // ---- status
    const KovDbStatus& GetStatus() const { return aStatus_; }
    // 20, and 23 with the layer's status when it is no success.
    void SetStatus(const VrnStatus& rStatus);
    // The status dialog unless the code is 20 or 21.
    void ShowStatus() const;

    // ---- back channel
    uint16_t GetSendPermissions() const { return nSendPermissions_; }
    void SetSendPermissions(uint16_t n) { nSendPermissions_ = n & 3; }
    bool IsRowSelection() const { return nRowSelection_ != 0; }
    void SetRowSelection(bool b) { nRowSelection_ = b ? 1 : 0; }
    uint32_t GetCurrentRowMember() const { return nCurrentRow_; }
    void SetCurrentRowMember(uint32_t n) { nCurrentRow_ = n; }
    KovSelectionListRef& GetRowSelection() { return aRowSelection_; }
    KovSelectionListRef& GetColumnSelection() { return aColumnSelection_; }

    // Destroys the cursor while the connection is still there.
    virtual bool Close();

protected:
    std::unique_ptr<VrnCursor> pCursor_;
    KovDbStatus aStatus_;
    KovSelectionListRef aRowSelection_;
    KovSelectionListRef aColumnSelection_;
    uint32_t nCurrentRow_ = 0;  // the browser's current row + 1; 0 none
    uint16_t nSendPermissions_ = 0;
    uint8_t nRowSelection_ = 0;
};

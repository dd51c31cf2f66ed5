// The model of the graphic query design: the table area with one table
// window per table of the FROM list and the joins between their fields, and
// the design grid with one column per selected, sorted or restricted field.
// The composer and the reader (KovGraphicSql.h) and the design's panes work
// on it; a pane repaints through the change callbacks.
//
// A field travels between the parts as a KovTabDragInfo. Dragged between
// windows it is written as a record of 140 bytes whose texts are bounded and
// zero-terminated and whose window is a number of the area, never an
// address: a record read back is checked whole and its window looked up, so
// a drag from elsewhere or from a window closed meanwhile is refused.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "rtools/Rectangle.h"
#include "rtools/String.h"

class VrnConnection;
class KovTableWindow;

// The drag format of a field.
inline constexpr const char* KOV_TAB_DRAG_FORMAT = "KovTabDragInfo";

// What a field entry of a table window carries besides its name.
struct KovFieldEntryData {
    uint16_t nKeyFlag = 0;    // 1: the field is part of the primary key
    uint16_t nFieldType = 0;  // the connection layer's data type code
};

struct KovFieldEntry {
    String aName;
    KovFieldEntryData aData;
};

// The description of one field.
struct KovTabDragInfo {
    static constexpr size_t RECORD_SIZE = 140;
    static constexpr uint16_t MAX_TEXT = 31;  // characters of each text in the record

    String aTable;
    String aAlias;
    String aField;
    String aOwner;
    KovTableWindow* pWindow = nullptr;
    int32_t nPosition = -1;  // position in the window's field list
    uint16_t nKeyFlag = 0;
    uint16_t nFieldType = 0;

    // The 140-byte record of a drag: false when a text is longer than 31
    // characters (such a field is not dragged).
    bool ToRecord(std::array<uint8_t, RECORD_SIZE>& rRecord, uint32_t nWindowId) const;
};

// One grid column.
struct KovDesignColumn {
    String aTable;
    String aAlias;
    String aField;  // empty: an empty column; "*": all fields of the window
    String aOwner;
    uint8_t nVisible = 0;
    KovTableWindow* pWindow = nullptr;  // not owned
    std::array<String, 3> aCriteria;
    uint16_t nFieldType = 0;
    uint16_t nSort = 0;  // 0 none, 1 ascending, 2 descending
    // Why a criterion cannot be used (shown in its cell); empty when it can.
    std::array<String, 3> aCriterionError;
};

// One join between fields of two table windows.
struct KovJoin {
    KovTableWindow* pWindow0 = nullptr;
    KovTableWindow* pWindow1 = nullptr;
    int32_t nPosition0 = -1;
    int32_t nPosition1 = -1;
    String aField1;
    String aField0;
    bool IsEqual(const KovJoin& r) const {
        return pWindow0 == r.pWindow0 && pWindow1 == r.pWindow1 && nPosition0 == r.nPosition0 &&
               nPosition1 == r.nPosition1;
    }
};

class KovTableArea;

// One table of the FROM list with its fields: "*" first, then the table's
// columns in the connection's order.
class KovTableWindow {
public:
    KovTableWindow(KovTableArea& rArea, uint32_t nId, const String& rOwner, const String& rTable, const String& rAlias,
                   uint16_t nAliasNumber);

    uint32_t GetId() const { return nId_; }
    const String& GetOwner() const { return aOwner_; }
    const String& GetTableName() const { return aTable_; }
    const String& GetAlias() const { return aAlias_; }
    uint16_t GetAliasNumber() const { return nAliasNumber_; }
    const std::vector<KovFieldEntry>& GetFields() const { return aFields_; }
    void AppendField(const KovFieldEntry& r) { aFields_.push_back(r); }
    bool IsActive() const { return bActive_; }
    void SetActive(bool b) { bActive_ = b; }
    // The window's place in the area (pixels); width or height 0 = not placed.
    const Point& GetPos() const { return aPos_; }
    const Size& GetSize() const { return aSize_; }
    void SetPosSize(const Point& rPos, const Size& rSize) { aPos_ = rPos; aSize_ = rSize; }

    // The first field named so (without regard to case); fills the description.
    bool FindField(const String& rName, KovTabDragInfo& rInfo) const;
    // The description of the field at a position of the list.
    bool GetFieldInfo(int32_t nPos, KovTabDragInfo& rInfo) const;
    // «alias.field» of every field after "*", separated by ",".
    String GetStarExpansion() const;
    // Windows of the area on the table (case-sensitive); rNumber becomes 1 +
    // the highest alias number among them (0 when there is none).
    uint16_t CountSameTable(const String& rTable, uint16_t& rNumber) const;

private:
    KovTableArea& rArea_;
    uint32_t nId_;
    String aOwner_, aTable_, aAlias_;
    uint16_t nAliasNumber_;
    std::vector<KovFieldEntry> aFields_;
    bool bActive_ = false;
    Point aPos_;
    Size aSize_;
};

class KovTableArea {
public:
    KovTableArea() = default;
    KovTableArea(const KovTableArea&) = delete;
    KovTableArea& operator=(const KovTableArea&) = delete;

    // The connection whose tables the windows show (not owned; may be null).
    void SetConnection(VrnConnection* p) { pConnection_ = p; }
    VrnConnection* GetConnection() const { return pConnection_; }

    // A window for the table, with its columns read from the connection,
    // made the active one. Without an alias the window is named after the
    // table, a second or later window of the same table «table_n».
    KovTableWindow* AddTableWindow(const String& rOwner, const String& rTable, const String& rAlias);
    // Removes the window and its joins.
    void RemoveTableWindow(KovTableWindow* pWindow);
    void Clear();

    const std::vector<std::unique_ptr<KovTableWindow>>& GetWindows() const { return aWindows_; }
    KovTableWindow* FindWindowByAlias(const String& rAlias) const;
    KovTableWindow* FindWindowById(uint32_t nId) const;
    bool FindUniqueField(const String& rName, KovTabDragInfo& rInfo) const;
    // Makes the window the only active one (null: none).
    void ActivateWindow(KovTableWindow* pWindow);

    const std::vector<KovJoin>& GetJoins() const { return aJoins_; }
    // Adds a copy unless an equal join is there; false when it was.
    bool AddJoin(const KovJoin& rJoin);
    void RemoveJoin(size_t n);
    // A join from the fields of two descriptions; false when either lacks a
    // window or a field, or both are of the same window.
    bool AddJoin(const KovTabDragInfo& r0, const KovTabDragInfo& r1);

    // A drag record read back: true when it is whole, its texts terminated
    // and its window one of this area's, with the field at its position.
    bool FromRecord(const uint8_t* pData, size_t nLen, KovTabDragInfo& rInfo) const;

    // Called after every change of windows or joins.
    std::function<void()> fnChanged;

private:
    void Changed() { if (fnChanged) fnChanged(); }

    VrnConnection* pConnection_ = nullptr;
    std::vector<std::unique_ptr<KovTableWindow>> aWindows_;
    std::vector<KovJoin> aJoins_;
    uint32_t nNextId_ = 1;
};

class KovDesignGrid {
public:
    KovDesignGrid() = default;
    KovDesignGrid(const KovDesignGrid&) = delete;
    KovDesignGrid& operator=(const KovDesignGrid&) = delete;

    size_t GetColumnCount() const { return aColumns_.size(); }
    KovDesignColumn* GetColumn(size_t n) const { return n < aColumns_.size() ? aColumns_[n].get() : nullptr; }
    const std::vector<std::unique_ptr<KovDesignColumn>>& GetColumns() const { return aColumns_; }

    // Appends n empty columns; the first of them.
    KovDesignColumn* AppendColumns(size_t n);
    // The first column without a field, or null; rPos its position.
    KovDesignColumn* FirstEmptyColumn(size_t* pPos = nullptr) const;
    // Puts the field into the column at nPos (-1: the first empty one); the
    // grid then always ends with an empty column.
    KovDesignColumn* AddColumn(uint8_t nVisible, int32_t nPos, const KovTabDragInfo& rInfo);
    void SetSort(const KovTabDragInfo& rInfo, uint16_t nSort);
    void PutCriterion(const KovTabDragInfo& rInfo, const String& rPrefix, const String& rValue, uint16_t nRow);
    // The same with the whole criterion as given («IS NULL», «IN (1,2)»).
    void PutCriterionText(const KovTabDragInfo& rInfo, const String& rText, uint16_t nRow);
    // Empties the columns of the alias (case-sensitive) in their places.
    void RemoveTableColumns(const String& rAlias);
    void ClearColumns();

    // Called with the position of a changed column, or -1 for all.
    std::function<void(int32_t)> fnChanged;

private:
    void Changed(int32_t n) { if (fnChanged) fnChanged(n); }
    KovDesignColumn* FindMatch(const KovTabDragInfo& rInfo, int16_t nFreeRow) const;

    std::vector<std::unique_ptr<KovDesignColumn>> aColumns_;
};

// The whole graphic design.
struct KovGraphicDesign {
    KovTableArea aArea;
    KovDesignGrid aGrid;
    void Clear() {
        aGrid.ClearColumns();
        aArea.Clear();
    }
    // Removes a table window with its joins and empties its grid columns.
    void RemoveTable(KovTableWindow* pWindow);
};

// The window of the graphic query design: the table area above (one framed
// table window per table with its title, close button and field list, and
// the join lines between fields), the design grid below, a splitter between
// them and the area's scroll bars.
//
// Mouse on the table area: the title moves a window, its 3-pixel frame
// sizes it, the close button removes it after a question, a double click on
// a field puts it into the grid, and a field dragged onto a field of another
// window makes a join (dragged onto the grid: into the column under the
// pointer). A drag carries the field's 140-byte record (KovTabDragInfo),
// checked against the area's windows when it is dropped. A double click on
// the end of a join line tells what it joins.
//
// Mouse on the grid: row "Sortierung" cycles none, ASC, DESC; row
// "Anzeigen" toggles the field's visibility; the three criteria rows are
// edited in place (Down/Up move between the rows, Tab/Shift+Tab between the
// columns, Return ends the edit); the right button empties a column after a
// question.
//
// The design is read from the document when the window opens (Read) and
// written back on Commit: only when it showed the whole query or the user
// changed it, so that SQL the design cannot show stays as it was.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dbfront/KovGraphicDesign.h"
#include "obgui/ScrollBar.h"
#include "obgui/Window.h"

class KovQueryDocSh;

// The questions before a table window or a column goes (entries 1, 2) and
// the row titles of the grid.
constexpr uint16_t RID_KOV_DESIGN_TEXTS = 15540;
constexpr uint16_t STR_KOV_GRID_ROWS = 15541;

class KovTableAreaView : public Window {
public:
    static constexpr int32_t TITLE_HEIGHT_EXTRA = 4;
    static constexpr int32_t FRAME = 3;

    KovTableAreaView(Window* pParent, KovGraphicDesign& rDesign);
    ~KovTableAreaView() override;

    // A window for the table from the add-table dialog: right of the others.
    KovTableWindow* AddTableWindow(const String& rOwner, const String& rTable);
    // Asks (query box) and removes the window with its joins and columns.
    bool RemoveTableWindow(KovTableWindow* pWindow);
    // Moves every window by -nDelta along x or y.
    void ScrollWindows(int32_t nDelta, bool bHorizontal);
    // Windows read from SQL without a layout get the places of new windows.
    void PlaceUnplaced();

    // Geometry, in area pixels.
    int32_t GetTitleHeight() const;
    int32_t GetRowHeight() const;
    Rectangle GetWindowRect(const KovTableWindow& r) const;
    Rectangle GetCloseRect(const KovTableWindow& r) const;
    Rectangle GetTitleRect(const KovTableWindow& r) const;
    Rectangle GetListRect(const KovTableWindow& r) const;
    // The y of a field's row (clamped to the list), 0 for no such field.
    int32_t GetFieldRowY(const KovTableWindow& r, int32_t nPos) const;
    // The field row under a point of the window's list, -1 for none.
    int32_t FieldAt(const KovTableWindow& r, const Point& rPos) const;
    std::array<Point, 4> GetJoinPolyline(const KovJoin& rJoin) const;
    // The topmost window under the point.
    KovTableWindow* WindowAt(const Point& rPos) const;
    // The text of the join whose end lies near the point; empty for none.
    String JoinInfoAt(const Point& rPos) const;

    void Draw(OutputDevice& rDev);
    void Paint(const Rectangle& rRect) override;
    void MouseButtonDown(const MouseEvent& rEvt) override;
    void MouseMove(const MouseEvent& rEvt) override;
    void MouseButtonUp(const MouseEvent& rEvt) override;
    // The wheel over a field list scrolls it.
    void Command(const CommandEvent& rEvt) override;
    // The first field row a window's list shows.
    int32_t GetTopRow(const KovTableWindow& r) const;
    void ScrollFieldList(const KovTableWindow& r, int32_t nLines);

    // A field dragged out of the area and released at a point of the area
    // (its coordinates may lie outside it).
    std::function<void(const std::array<uint8_t, KovTabDragInfo::RECORD_SIZE>&, const Point&)> fnDropOutside;
    // The user changed the design here.
    std::function<void()> fnModified;

private:
    void BringToTop(KovTableWindow* p);
    void Modified() { if (fnModified) fnModified(); }

    KovGraphicDesign& rDesign_;
    std::vector<uint32_t> aZOrder_;  // window ids, topmost last
    std::vector<std::pair<uint32_t, int32_t>> aTopRows_;  // window id, first row shown
    enum class Track { NONE, MOVE, SIZE, FIELD } eTrack_ = Track::NONE;
    KovTableWindow* pTracked_ = nullptr;
    uint16_t nEdges_ = 0;  // 1 top, 2 bottom, 4 left, 8 right
    Rectangle aTrackRect_;
    Point aLastPos_;
    KovTabDragInfo aDragged_;
};

class KovDesignGridView : public Window {
public:
    static constexpr int32_t HANDLE_WIDTH = 70;
    static constexpr uint16_t ROWS = 7;

    KovDesignGridView(Window* pParent, KovGraphicDesign& rDesign);
    ~KovDesignGridView() override;

    int32_t GetRowHeight() const;
    int32_t GetColumnWidth() const;
    // The cell of a point: row 0..6 and column id (0 = handle column); false
    // outside the rows.
    bool CellAt(const Point& rPos, uint16_t& rRow, uint32_t& rColumn) const;
    Rectangle GetCellRect(uint16_t nRow, uint32_t nColumn) const;
    // The first data column shown (horizontal scrolling).
    void SetFirstColumn(uint32_t n);
    uint32_t GetFirstColumn() const { return nFirst_; }

    // In-place editing of the criteria rows 4..6.
    void StartEdit(uint16_t nRow, uint32_t nColumn);
    void EndEdit();
    bool IsEditing() const { return nEditColumn_ != 0; }
    uint32_t GetEditColumn() const { return nEditColumn_; }
    uint16_t GetEditRow() const { return nEditRow_; }
    const String& GetEditText() const { return aEditText_; }
    // Asks (query box) and empties the column.
    void DeleteColumn(uint32_t nColumn);
    // A field's record dropped at a point: into the column under it.
    bool DropRecord(const std::array<uint8_t, KovTabDragInfo::RECORD_SIZE>& rRecord, const Point& rPos);

    void Draw(OutputDevice& rDev);
    void Paint(const Rectangle& rRect) override;
    void MouseButtonDown(const MouseEvent& rEvt) override;
    void KeyInput(const KeyEvent& rEvt) override;
    // The wheel scrolls the columns.
    void Command(const CommandEvent& rEvt) override;

    std::function<void()> fnModified;

private:
    void Modified() { if (fnModified) fnModified(); }

    KovGraphicDesign& rDesign_;
    uint32_t nFirst_ = 1;
    uint32_t nEditColumn_ = 0;  // 0: no edit
    uint16_t nEditRow_ = 0;
    String aEditText_;
};

class KovGraphicDesignWindow : public Window {
public:
    KovGraphicDesignWindow(Window* pParent, KovQueryDocSh& rDoc);
    ~KovGraphicDesignWindow() override;

    KovGraphicDesign& GetDesign() { return aDesign_; }
    KovTableAreaView& GetTableArea() { return *pArea_; }
    KovDesignGridView& GetGrid() { return *pGrid_; }
    ScrollBar& GetHScroll() { return *pHScroll_; }
    ScrollBar& GetVScroll() { return *pVScroll_; }
    KovQueryDocSh& GetDocument() const { return rDoc_; }

    // Empties the design (with five new columns when asked).
    void ResetGraphicDesign(bool bAddColumns);
    // The design from the document's SQL and layouts.
    void Read();
    // The design into the document (ends a grid edit first), unless it
    // could not show the SQL and the user left it as it was; true when it
    // wrote.
    bool Commit();
    bool IsReadComplete() const { return bReadComplete_; }
    bool IsModified() const { return bModified_; }
    // Slot 12138: the add-table dialog.
    void AddTables();

    int32_t GetSplitPos() const { return nSplit_; }
    void SetSplitPos(int32_t n);
    void Resize() override;
    void MouseButtonDown(const MouseEvent& rEvt) override;
    void MouseMove(const MouseEvent& rEvt) override;
    void MouseButtonUp(const MouseEvent& rEvt) override;

private:
    KovQueryDocSh& rDoc_;
    KovGraphicDesign aDesign_;
    std::unique_ptr<KovTableAreaView> pArea_;
    std::unique_ptr<KovDesignGridView> pGrid_;
    std::unique_ptr<ScrollBar> pHScroll_, pVScroll_;
    int32_t nSplit_ = -1;
    bool bSplitting_ = false;
    bool bReadComplete_ = true;
    bool bModified_ = false;
};

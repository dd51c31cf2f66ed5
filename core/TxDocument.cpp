/*
 * Holds a spreadsheet document's tables in fixed slots and keeps whatever names a table by its
 * index in step when slots are filled, emptied or moved. Structural changes share one path: the
 * tables and the lists first adjust their references, then the slots rotate, then formulas are
 * recompiled and marked dirty. The item pool, style pool and number formatter sit in one shared
 * block that a clip document borrows and may inherit; the plain pointers and the formula context
 * are copies that must be renewed whenever the block or the named ranges change. Many allocations
 * may yield null, so lists and drawing layer are tested before use.
 */
#include "core/TxDocument.h"

#include <algorithm>
#include <new>
#include <utility>

#include "core/TxAreaUpdate.h"
#include "core/TxCollection.h"
#include "core/TxDataList.h"
#include "core/TxDatabaseRange.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocumentPool.h"
#include "core/TxDrawLayer.h"
#include "core/TxGlobal.h"
#include "core/TxNamedRange.h"
#include "core/TxPivotCollection.h"
#include "core/TxTable.h"
#include "numfmt/NumberFormatter.h"
#include "rtools/LocaleSettings.h"
#include "rtools/ResourceManager.h"

namespace {

// Program-wide and read at each call: hooks registered later do not replace the lists of documents
// already made, but their look-ups apply to those lists at once.
TxDataListHooks listHooks;

// The program's scenario-copy area.
struct ScenarioArea {
    // Tells an area that was never filled from one that covers just cell 0, 0, since the corners
    // are zero in both cases.
    bool set = false;
    uint16_t col1 = 0, row1 = 0, col2 = 0, row2 = 0;
} scenarioArea;

constexpr uint16_t kPageStyleString = 364;  // the standard page style's name
constexpr uint16_t kListLimit = 4;
constexpr uint16_t kListDelta = 4;

// The caller owns the result, which may be null when memory runs out.
TxCollection* MakeList(TxCollection* (*maker)()) {
    if (maker) return maker();
    return new (std::nothrow) TxCollection(kListLimit, kListDelta);
}

// NumberedName("Tabelle", 5) gives "Tabelle5"; callers pass the slot index plus one.
String NumberedName(const char* prefix, uint16_t number) {
    String name(prefix);
    name.AppendNumber(uint32_t(number));
    return name;
}

}  // namespace

void SetDataListHooks(const TxDataListHooks& hooks) { listHooks = hooks; }
const TxDataListHooks& GetDataListHooks() { return listHooks; }

void AddScenarioArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2) {
    if (col1 > col2) std::swap(col1, col2);
    if (row1 > row2) std::swap(row1, row2);
    ScenarioArea& a = scenarioArea;
    if (!a.set) {
        a = {true, col1, row1, col2, row2};
        return;
    }
    // The area becomes the smallest rectangle around the old and the new one, gaps included:
    // columns 1-2, rows 1-3 joined with column 5, rows 0-1 give columns 1-5, rows 0-3.
    a.col1 = std::min(a.col1, col1);
    a.row1 = std::min(a.row1, row1);
    a.col2 = std::max(a.col2, col2);
    a.row2 = std::max(a.row2, row2);
}

void GetScenarioArea(uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2, bool& set) {
    col1 = scenarioArea.col1;
    row1 = scenarioArea.row1;
    col2 = scenarioArea.col2;
    row2 = scenarioArea.row2;
    set = scenarioArea.set;
}

// The style pool's user. It goes with the pools: when a dying document hands
// them to the clip document, the styles ask the clip document from then on.
class TxDocument::StyleUserRelay : public TxStyleUser {
public:
    // The style pool receives this object's address once, at construction. Changing doc_ later
    // redirects its questions without touching the pool.
    explicit StyleUserRelay(const TxDocument* doc) : doc_(doc) {}
    bool IsStyleUsed(const TxStyleSheet& sheet) const override { return doc_ && doc_->IsStyleUsed(sheet); }
    void SetDocument(const TxDocument* doc) { doc_ = doc; }

private:
    // Not owned. It must be redirected before the document it points to is gone; null makes every
    // style count as unused.
    const TxDocument* doc_;
};

// Documents hold this block through shared pointers, so its lifetime follows the last holder.
// Holding it does not make a document its owner: owner alone decides which dying document has to
// drop the block or pass it on.
struct TxDocument::Pools {
    explicit Pools(TxDocument* doc)
        : owner(doc), relay(std::make_unique<StyleUserRelay>(doc)),
          formatter(std::make_unique<NumberFormatter>(GetFormatterLanguage(), GetFormatterCountry())),
          pool(std::make_unique<TxDocumentPool>()), stylePool(std::make_unique<TxStyleSheetPool>(*pool, relay.get())) {}

    // The document that answers for them: the one that made them, then the
    // clip document when that one still borrows them as their maker dies.
    const TxDocument* owner;
    // Declared so that the style pool goes first and the relay last.
    std::unique_ptr<StyleUserRelay> relay;
    std::unique_ptr<NumberFormatter> formatter;
    std::unique_ptr<TxDocumentPool> pool;
    // Built from *pool and relay, so both must be declared above it: members are initialised in
    // the order of their declaration.
    std::unique_ptr<TxStyleSheetPool> stylePool;
};

// ---------------------------------------------------------------------------
// Construction and destruction

TxDocument::TxDocument(uint16_t mode, uint32_t formatterKey, TxDocShellInterface* shell)
    : mode_(mode), shell_(shell), formatterKey_(formatterKey) {
    clip_ = mode == TXDOC_CLIP;
    undo_ = mode == TXDOC_UNDO;
    pageStyle_ = ResourceManager(String("tabrix3")).GetString(kPageStyleString);
    // Clip and undo documents skip this block and keep null pool pointers until they borrow.
    if (mode == TXDOC_NORMAL) {
        drawLayer_.reset(new (std::nothrow) TxDrawLayer(this, shell ? shell->GetTitle() : String()));
        pools_ = std::make_shared<Pools>(this);
        pool_ = pools_->pool.get();
        styleRelay_ = pools_->relay.get();
        stylePool_ = pools_->stylePool.get();
        formatter_ = pools_->formatter.get();
    }
    // The list gets the address of context_ before its fields are filled; RefreshContext at the
    // end of the constructor completes them, once the formatter and the list exist.
    rangeNames_.reset(new (std::nothrow) TxNamedRangeList(kListLimit, kListDelta, &context_));
    dbList_.reset(new (std::nothrow) TxDatabaseRangeList(this));
    if (TxPivotListFactory* pivots = TxGetPivotListFactory())
        pivotList_.reset(pivots->MakePivotList(*this));
    else
        pivotList_.reset(MakeList(listHooks.makePivotCollection));
    chartList_.reset(MakeList(listHooks.makeChartCollection));
    RefreshContext();
}

TxDocument::~TxDocument() {
    // Tables, lists and drawing layer are deleted here, while the pools still exist. Left to the
    // order of the members, the drawing layer, declared before pools_, would be destroyed after
    // this document had released its share.
    DeleteAllTables();
    rangeNames_.reset();
    dbList_.reset();
    pivotList_.reset();
    selectionPattern_.reset();
    chartList_.reset();
    drawLayer_.reset();
    formatConv_.reset();
    // A borrowing clip document stops here and merely gives up its share when its members are
    // destroyed. An undo document has no block at all.
    if (!OwnsPools()) return;
    // The clip document is never made here: one that does not exist borrows
    // nothing.
    TxDocument* clipDoc = GetExistingClipDocument();
    // The block is dropped in three cases: the dying document is the clip document that inherited
    // it, no clip document exists, or the clip document holds another block or none.
    if (clipDoc == this || !clipDoc || clipDoc->pools_ != pools_) {
        DropPools();
        return;
    }
    // The clip document keeps them: it answers for them and their styles
    // ask it from now on; this document's share goes with it.
    pools_->owner = clipDoc;
    // Must happen before this destructor ends, as the relay would otherwise keep pointing to a
    // dead document. The clip document's own pointers stay valid because the block itself does not
    // move.
    pools_->relay->SetDocument(clipDoc);
}

bool TxDocument::OwnsPools() const { return pools_ && pools_->owner == this; }

// Frees the block only if this was the last holder. The plain pointers are cleared either way, and
// the context is refreshed because it carries its own copy of the formatter pointer.
void TxDocument::DropPools() {
    pools_.reset();
    stylePool_ = nullptr;
    pool_ = nullptr;
    formatter_ = nullptr;
    styleRelay_ = nullptr;
    RefreshContext();
}

// Adds a holder but leaves the owner unchanged, so source still answers for the styles. The caller
// drops its old pools first.
void TxDocument::BorrowPools(const TxDocument& source) {
    pools_ = source.pools_;
    pool_ = source.pool_;
    stylePool_ = source.stylePool_;
    styleRelay_ = source.styleRelay_;
    formatter_ = source.formatter_;
    RefreshContext();
}

// The context stores copies, so this has to run after each change of rangeNames_ or formatter_;
// otherwise formulas would compile against a deleted list or formatter.
void TxDocument::RefreshContext() {
    context_.doc = this;
    context_.namedRanges = rangeNames_.get();
    context_.formatter = formatter_;
}

void TxDocument::DeleteAllTables() {
    // Empties the slots but keeps the lists, so named and database ranges still carry their table
    // indexes.
    for (auto& table : tables_) table.reset();
    CountTables();
}

// ---------------------------------------------------------------------------
// Accessors

void TxDocument::ClearDrawCache() {
    if (drawLayer_) drawLayer_->ResetHeld();
}

bool TxDocument::IsChartObject(const DrawObject* object) const {
    if (!object || object->GetKind() != DRAWOBJ_OLE || !object->HasEmbeddedObject() || !chartList_) return false;
    // Without a registered hook no object counts as a chart.
    return listHooks.chartListHasName && listHooks.chartListHasName(*chartList_, object->GetPersistName());
}

std::unique_ptr<TxFormatConvTable> TxDocument::MakeFormatConvTable(const TxDocument& source) const {
    if (!formatter_ || !source.formatter_ || formatter_ == source.formatter_) return nullptr;
    std::unique_ptr<NumberFormatConvTable> merged = formatter_->MergeFormatter(*source.formatter_);
    auto table = std::make_unique<TxFormatConvTable>();
    // A failed merge yields an empty table, not null, and a key the merge did not map gets no
    // entry. Null is kept for the case where no translation applies.
    if (merged) {
        for (uint32_t key : source.formatter_->GetUserKeys()) {
            uint32_t mapped;
            if (merged->Find(key, mapped)) (*table)[key] = mapped;
        }
    }
    return table;
}

void TxDocument::SetRangeName(TxNamedRangeList* list) {
    rangeNames_.reset(list);
    // The list is tied to this document's context, and the refresh below then replaces the pointer
    // to the deleted list in that context.
    if (list) list->SetDocument(&context_);
    RefreshContext();
}

void TxDocument::SetDBCollection(TxDatabaseRangeList* list) {
    dbList_.reset(list);
    if (list) list->SetDocument(this);
}
void TxDocument::SetPivotCollection(TxCollection* list) { pivotList_.reset(list); }
void TxDocument::SetChartCollection(TxCollection* list) { chartList_.reset(list); }

TxDatabaseRange* TxDocument::GetDBAtCursor(uint16_t col, uint16_t row, uint16_t tab) const {
    return dbList_ ? dbList_->GetDBAtCursor(col, row, tab) : nullptr;
}

TxDatabaseRange* TxDocument::GetDBAtArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2,
                                         uint16_t tab) const {
    return dbList_ ? dbList_->GetDBAtArea(tab, col1, row1, col2, row2) : nullptr;
}

TxDataObject* TxDocument::GetPivotAtCursor(uint16_t col, uint16_t row, uint16_t tab) const {
    if (!pivotList_) return nullptr;
    // A registered hook takes precedence even if the list is a TxPivotCollection; without one, a
    // list of another class answers null.
    if (listHooks.getPivotAtCursor) return listHooks.getPivotAtCursor(*pivotList_, col, row, tab);
    const TxPivotCollection* pivots = TxAsPivotCollection(pivotList_.get());
    return pivots ? pivots->GetPivotAtCursor(col, row, tab) : nullptr;
}

uint32_t TxDocument::GetCellCount() const {
    uint32_t count = 0;
    for (const auto& table : tables_)
        if (table) count += table->GetCellCount();
    return count;
}

// ---------------------------------------------------------------------------
// Table slots

TxTable* TxDocument::NewTable(uint16_t tab, const String& name, bool withColData, bool withRowData) {
    if (tab > TX_MAXTAB) return nullptr;
    // The slot is emptied before the name is checked, so that the name of the table being replaced
    // does not count as taken.
    tables_[tab].reset();
    CountTables();
    // Two tables of one name could not be saved and loaded again.
    // (Undo documents' tables have no names.)
    String unique = name;
    const String base = unique;
    uint16_t other;
    // With "Sum" and "Sum_2" taken, a new "Sum" becomes "Sum_3". The suffix is always added to
    // base, so suffixes do not pile up. An empty name skips the loop, which lets the tables of an
    // undo document all stay nameless.
    for (uint16_t n = 2; !name.IsEmpty() && GetTableIndex(unique, other) && n <= TX_MAXTAB + 2; ++n) {
        unique = base + "_";
        unique.AppendNumber(uint32_t(n));
    }
    tables_[tab].reset(new (std::nothrow) TxTable(this, tab, unique, withColData, withRowData, drawLayer_.get()));
    CountTables();
    return tables_[tab].get();
}

// An undo document ignores the selection flags, so operations on the selected tables reach each
// table it holds.
TxTable* TxDocument::GetActiveTable(uint16_t tab) const {
    TxTable* table = GetTable(tab);
    return table && (undo_ || table->IsSelected()) ? table : nullptr;
}

// InsertTable calls this while the slots still have their old order; position tab is the one about
// to be opened.
void TxDocument::UpdateNamesInsertTab(uint16_t tab) {
    if (rangeNames_) rangeNames_->UpdateInsertTab(tab);
    if (dbList_) dbList_->UpdateInsertTab(tab);
    if (TxPivotCollection* pivots = TxAsPivotCollection(pivotList_.get())) pivots->UpdateInsertTab(tab);
    // The cast gives null for a plain collection, as made without a chart hook, and the step is
    // skipped.
    if (auto* charts = dynamic_cast<TxDataList*>(chartList_.get())) charts->UpdateInsertTab(tab);
}

void TxDocument::UpdateNamesDeleteTab(uint16_t tab, uint16_t tableCount) {
    if (rangeNames_) rangeNames_->UpdateDeleteTab(tab, tableCount);
    if (dbList_) dbList_->UpdateDeleteTab(tab);
    if (TxPivotCollection* pivots = TxAsPivotCollection(pivotList_.get())) pivots->UpdateDeleteTab(tab);
    if (auto* charts = dynamic_cast<TxDataList*>(chartList_.get())) charts->UpdateDeleteTab(tab);
}

void TxDocument::UpdateNamesMoveTab(uint16_t from, uint16_t to) {
    // Names follow the moved table as the formula cells' references do; a
    // database range lies on its table and goes with it.
    if (rangeNames_) rangeNames_->UpdateMoveTab(from, to);
    if (TxPivotCollection* pivots = TxAsPivotCollection(pivotList_.get())) pivots->UpdateMoveTab(from, to);
    if (auto* charts = dynamic_cast<TxDataList*>(chartList_.get())) charts->UpdateMoveTab(from, to);
    if (!dbList_) return;
    for (uint16_t i = 0; i < dbList_->GetCount(); ++i) {
        TxDatabaseRange* range = dbList_->GetRange(i);
        if (!range) continue;
        uint16_t t = range->GetTab();
        if (t == from) {
            t = to;
        } else {
            // First closes the gap the table leaves, then opens one where it lands. Moving 1 to 3
            // turns 2 into 1 and 3 into 2; moving 3 to 1 leaves 0 alone and turns 1 into 2 and 2
            // into 3.
            if (t > from) --t;
            if (t >= to) ++t;
        }
        range->MoveToTable(t);
    }
}

// Slots A B C D with from 1 and to 3 become A C D B; from 3 to 1 they become A D B C. An empty
// slot moves like a filled one, which insertion and deletion rely on. The tables' own numbers are
// not changed here.
void TxDocument::RotateSlots(uint16_t from, uint16_t to) {
    if (from == to || from > TX_MAXTAB || to > TX_MAXTAB) return;
    if (from < to)
        std::rotate(tables_ + from, tables_ + from + 1, tables_ + to + 1);
    else
        std::rotate(tables_ + to, tables_ + from, tables_ + from + 1);
    CountTables();
    if (drawLayer_) drawLayer_->MovePage(from, to);
}

void TxDocument::MakeTable(uint16_t tab) {
    // An occupied slot is left as it is. Slot 0 gets "Tabelle1", or a suffixed form if another
    // table has that name.
    if (tab <= TX_MAXTAB && !tables_[tab]) NewTable(tab, NumberedName("Tabelle", uint16_t(tab + 1)), true, true);
}

uint16_t TxDocument::GetTableCount() const { return tableCount_; }

// Gaps count: with tables in slots 0 and 4 only, the count is 5. It is thus the first slot behind
// the last table, not the number of tables.
void TxDocument::CountTables() {
    tableCount_ = 0;
    for (int t = TX_MAXTAB; t >= 0; --t)
        if (tables_[t]) {
            tableCount_ = uint16_t(t + 1);
            return;
        }
}

bool TxDocument::GetTableName(uint16_t tab, String& name) const {
    if (const TxTable* table = GetTable(tab)) {
        name = table->GetName();
        return true;
    }
    name = String();
    return false;
}

bool TxDocument::GetTableIndex(const String& name, uint16_t& tab) const {
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t) {
        // The lowest slot wins if several tables match.
        if (tables_[t] && tables_[t]->GetName().EqualsIgnoreCase(name)) {
            tab = t;
            return true;
        }
    }
    // 0 is also a valid index, so callers must go by the return value.
    tab = 0;
    return false;
}

bool TxDocument::IsValidTableName(const String& name) const {
    if (name.IsEmpty()) return false;
    const LocaleSettings& locale = GetGlobalLocaleSettings();
    const uint16_t len = name.Len();
    for (uint16_t i = 0; i < len; ++i) {
        const char c = name[i];
        if (c == ' ') return false;
        // An underscore skips both class tests and is therefore accepted as the first character
        // too.
        if (c == '_') continue;
        const String one(c);
        if (i == 0 && !locale.TestFirstChar(one, TXTABNAME_CHARCLASS)) return false;
        if (!locale.TestChars(one, TXTABNAME_CHARCLASS)) return false;
    }
    return true;
}

bool TxDocument::IsNewTableName(const String& name) const {
    if (!IsValidTableName(name)) return false;
    uint16_t tab;
    return !GetTableIndex(name, tab);
}

// The suffix cannot repair an invalid name: one with a blank in it fails for each candidate and
// ends with "_256", which InsertTable then refuses.
void TxDocument::MakeUniqueTableName(String& name) const {
    if (IsNewTableName(name)) return;
    String candidate;
    for (uint16_t n = 2; n <= 256; ++n) {
        candidate = name + "_";
        candidate.AppendNumber(uint32_t(n));
        if (IsNewTableName(candidate)) break;
    }
    name = candidate;
}

bool TxDocument::InsertTable(uint16_t position, const String& name) {
    const uint16_t n = GetTableCount();
    // n is the last used slot plus one, so a table in slot 255 blocks insertion even when lower
    // slots are empty.
    if (!IsNewTableName(name) || n > TX_MAXTAB) return false;
    if (position == TXTAB_APPEND || position == n) {
        NewTable(n, name, true, true);
        return true;
    }
    if (position > n) return false;
    for (auto& table : tables_)
        if (table) table->UpdateInsertTab(position);
    UpdateNamesInsertTab(position);
    // Brings the empty slot n to position. With three tables and position 1, A B C and the empty
    // slot become A, empty, B, C, and NewTable fills the gap.
    RotateSlots(n, position);
    NewTable(position, name, true, true);
    UpdateCompile();
    SetDirty();
    return true;
}

bool TxDocument::DeleteTable(uint16_t tab) {
    if (!HasTable(tab)) return false;
    // A document keeps at least one table, whatever gaps its slots have.
    uint16_t existing = 0;
    for (const auto& table : tables_)
        if (table) ++existing;
    if (existing < 2) return false;
    // Taken before the slot is emptied, because CountTables may lower the count while the lists
    // and the rotation need the old one.
    const uint16_t n = GetTableCount();
    for (auto& table : tables_)
        if (table) table->UpdateDeleteTab(tab);
    UpdateNamesDeleteTab(tab, n);
    tables_[tab].reset();
    // Needed for the last table: RotateSlots returns at once when both positions are equal and
    // would not count.
    CountTables();
    // The emptied slot travels to the end: A, empty, C, D become A, C, D, empty, so deletion
    // leaves no new gap.
    RotateSlots(tab, uint16_t(n - 1));
    UpdateCompile();
    SetDirty();
    return true;
}

bool TxDocument::RenameTable(uint16_t tab, const String& name, bool update) {
    TxTable* table = GetTable(tab);
    if (!table || !IsValidTableName(name)) return false;
    // IsNewTableName would not do here, as it also finds the table itself; skipping tab allows a
    // change of case alone, such as "sum" to "Sum".
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t)
        if (t != tab && tables_[t] && tables_[t]->GetName().EqualsIgnoreCase(name)) return false;
    table->SetName(name);
    if (drawLayer_) drawLayer_->SetTablePageName(tab, name);
    if (update) {
        UpdateCompile();
        SetDirty();
    }
    return true;
}

bool TxDocument::MoveTable(uint16_t oldPos, uint16_t newPos) {
    const uint16_t n = GetTableCount();
    if (newPos == oldPos || !HasTable(oldPos) || n < 2) return false;
    // A target past the last table would leave a gap behind the moved one.
    if (newPos != TXTAB_APPEND && newPos >= n) return false;
    // Every reference to a table follows it to its new position: the moved
    // table lands at dest, the tables between step by one.
    const uint16_t last = uint16_t(n - 1);
    const uint16_t dest = newPos == TXTAB_APPEND ? last : newPos;
    // References and names are adjusted while the tables still stand in their old slots; the
    // rotation follows.
    for (auto& table : tables_)
        if (table) table->UpdateMoveTab(oldPos, dest);
    UpdateNamesMoveTab(oldPos, dest);
    RotateSlots(oldPos, dest);
    // Not null: HasTable confirmed the slot at oldPos, and the rotation brought that table to
    // dest.
    TxTable* moved = tables_[dest].get();
    moved->SetTableNumber(dest);
    moved->CompileAll();
    UpdateCompile();
    SetDirty();
    return true;
}

bool TxDocument::CopyTableFrom(const TxDocument& source, uint16_t oldPos, uint16_t newPos, bool updateRefs) {
    const TxTable* sourceTable = source.GetTable(oldPos);
    if (!sourceTable) return false;
    String name = sourceTable->GetName();
    MakeUniqueTableName(name);
    if (!InsertTable(newPos, name)) return false;
    const uint16_t n = GetTableCount();
    // Turns TXTAB_APPEND into the real index. With three tables before the insertion, n is now 4
    // and the copy stands at 3.
    if (newPos >= n - 1) newPos = uint16_t(n - 1);
    // An insertion at or before the original pushes it up by one: copying table 2 to position 1
    // puts the copy at 1 and the original at 3.
    if (&source == this && newPos <= oldPos) ++oldPos;
    TxTable* dest = GetTable(newPos);
    sourceTable = source.GetTable(oldPos);
    if (!dest || !sourceTable) return true;  // the new table could not be made
    // Lives just for the copy below, so that cells put later are not translated. It is null when
    // both documents share one formatter.
    if (&source != this) formatConv_ = MakeFormatConvTable(source);
    sourceTable->CopyToDocument(0, 0, TX_MAXCOL, TX_MAXROW, IDF_ALL, false, *dest);
    formatConv_.reset();
    dest->SetTableNumber(newPos);
    // Shifts by the distance from the original's present slot to the copy: original at 3 and copy
    // at 1 give -2. TransferTable leaves this out, since its original stands in another document.
    if (updateRefs)
        UpdateReference(TX_UPDATE_COPY, 0, 0, newPos, TX_MAXCOL, TX_MAXROW, newPos, 0, 0,
                        int16_t(int32_t(newPos) - int32_t(oldPos)));
    dest->CompileAll();
    SetDirty();
    return true;
}

bool TxDocument::CopyTable(uint16_t oldPos, uint16_t newPos) {
    if (newPos == oldPos) return false;
    return CopyTableFrom(*this, oldPos, newPos, true);
}

bool TxDocument::TransferTable(TxDocument& source, uint16_t oldPos, uint16_t newPos) {
    if (&source == this) return CopyTable(oldPos, newPos);
    return CopyTableFrom(source, oldPos, newPos, false);
}

void TxDocument::SetTableSelected(uint16_t tab, bool selected) {
    if (TxTable* table = GetTable(tab)) table->SetSelected(selected);
}

bool TxDocument::IsTableSelected(uint16_t tab) const {
    const TxTable* table = GetTable(tab);
    return table && table->IsSelected();
}

uint16_t TxDocument::GetSelectedTableCount() const {
    uint16_t count = 0;
    for (const auto& table : tables_)
        if (table && table->IsSelected()) ++count;
    return count;
}

void TxDocument::SetTableVisible(uint16_t tab, bool visible) {
    if (TxTable* table = GetTable(tab)) table->SetVisible(visible);
}

bool TxDocument::IsTableVisible(uint16_t tab) const {
    const TxTable* table = GetTable(tab);
    return table && table->IsVisible();
}

void TxDocument::SetTabProtection(uint16_t tab, bool protect, const String& password) {
    if (TxTable* table = GetTable(tab)) table->SetProtection(protect, password);
}

bool TxDocument::IsTabProtected(uint16_t tab) const {
    const TxTable* table = GetTable(tab);
    return table && table->IsProtected();
}

void TxDocument::GetTabPassword(uint16_t tab, String& password) const {
    const TxTable* table = GetTable(tab);
    password = table ? table->GetPassword() : password_;
}

void TxDocument::SetScenario(uint16_t tab, bool scenario) {
    if (TxTable* table = GetTable(tab)) table->SetScenario(scenario);
}

bool TxDocument::IsScenario(uint16_t tab) const {
    const TxTable* table = GetTable(tab);
    return table && table->IsScenario();
}

void TxDocument::SetScenarioComment(uint16_t tab, const String& comment) {
    TxTable* table = GetTable(tab);
    if (table && table->IsScenario()) table->SetScenarioComment(comment);
}

void TxDocument::GetScenarioComment(uint16_t tab, String& comment) const {
    const TxTable* table = GetTable(tab);
    if (table && table->IsScenario()) table->GetScenarioComment(comment);
}

TxOutlineTable* TxDocument::GetOutlineTable(uint16_t tab, bool create) {
    TxTable* table = GetTable(tab);
    if (!table) return nullptr;
    TxOutlineTable* outline = table->GetOutlineTable();
    return outline || !create ? outline : table->MakeOutlineTable();
}

bool TxDocument::SetOutlineTable(uint16_t tab, const TxOutlineTable* outline) {
    TxTable* table = GetTable(tab);
    return table && table->SetOutlineTable(outline);
}

bool TxDocument::GetTableArea(uint16_t tab, uint16_t& col, uint16_t& row) const {
    col = row = 0;
    const TxTable* table = GetTable(tab);
    return table && table->GetTableArea(col, row);
}

bool TxDocument::GetPrintArea(uint16_t tab, uint16_t& col, uint16_t& row) const {
    col = row = 0;
    const TxTable* table = GetTable(tab);
    if (!table) return false;
    bool found = table->GetTableArea(col, row);
    uint16_t drawCol, drawRow;
    // Drawings can enlarge either direction on their own: cells up to column 3, row 10 and objects
    // up to column 5, row 4 give column 5, row 10. Objects on a table without cells are enough for
    // a print area.
    if (drawLayer_ && drawLayer_->GetObjectExtent(tab, drawCol, drawRow)) {
        col = std::max(col, drawCol);
        row = std::max(row, drawRow);
        found = true;
    }
    return found;
}

void TxDocument::GetDataArea(uint16_t tab, uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2,
                             bool keepEdges) const {
    // For a missing table the caller's corners keep the values they came with.
    if (const TxTable* table = GetTable(tab)) table->GetDataArea(col1, row1, col2, row2, keepEdges);
}

void TxDocument::ShrinkToDataArea(uint16_t tab, uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2) const {
    if (const TxTable* table = GetTable(tab)) table->ShrinkToData(col1, row1, col2, row2);
}

// ---------------------------------------------------------------------------
// Clip and undo documents

void TxDocument::ResetClip(const TxDocument& source) {
    // Resetting from itself would drop the very pools that are to be borrowed.
    if (!clip_ || &source == this) return;
    // The order matters: old tables go while their pools exist, then the pools are exchanged, then
    // new tables are made over the borrowed ones. A block inherited from a dead document is freed
    // in between, if no one else holds it.
    DeleteAllTables();
    DropPools();
    BorrowPools(source);
    // Tables keep the slot index they have in source, so the clip document may have gaps: tables 1
    // and 4 selected give "Tabelle2" and "Tabelle5" in slots 1 and 4.
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t)
        if (source.IsTableSelected(t)) NewTable(t, NumberedName("Tabelle", uint16_t(t + 1)), true, true);
}

void TxDocument::ResetClipTab(const TxDocument& source, uint16_t tab) {
    if (!clip_ || &source == this) return;
    DeleteAllTables();
    DropPools();
    BorrowPools(source);
    NewTable(tab, String("baeh"), true, true);
}

void TxDocument::InitUndo(PlxItemPool* sourcePool, uint16_t tab1, uint16_t tab2, bool withColData, bool withRowData) {
    if (!undo_) return;
    DeleteAllTables();
    pools_.reset();
    // A plain pointer that keeps nothing alive: the source's pool has to outlast the tables made
    // here. The formatter and style pool are not borrowed.
    pool_ = sourcePool;
    AddUndoTab(tab1, tab2, withColData, withRowData);
}

void TxDocument::AddUndoTab(uint16_t tab1, uint16_t tab2, bool withColData, bool withRowData) {
    if (!undo_) return;
    if (tab1 > tab2) std::swap(tab1, tab2);
    // Existing tables keep their contents. The upper end is cut at the last slot, so 250 to 300
    // makes 250 to 255, and a start above 255 makes none.
    for (uint32_t t = tab1; t <= std::min<uint16_t>(tab2, TX_MAXTAB); ++t)
        if (!tables_[t]) NewTable(uint16_t(t), String(), withColData, withRowData);
}

void TxDocument::GetClipSize(uint16_t& width, uint16_t& height) const {
    if (!clip_) return;
    // The distance between the corners, not the number of columns: columns 2 to 4 give 2, a single
    // column 0.
    width = uint16_t(clipEnd_.GetCol() - clipStart_.GetCol());
    height = uint16_t(clipEnd_.GetRow() - clipStart_.GetRow());
}

void TxDocument::GetClipStart(uint16_t& col, uint16_t& row) const {
    if (!clip_) return;
    col = clipStart_.GetCol();
    row = clipStart_.GetRow();
}

// ---------------------------------------------------------------------------
// Reference update

namespace {
// One for the whole program and not owned; the document passed along tells it whose cells moved.
TxReferenceListener* gReferenceListener = nullptr;
}  // namespace

void TxDocument::UpdateReference(uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2,
                                 uint16_t row2, uint16_t tab2, int16_t dx, int16_t dy, int16_t dz,
                                 TxDocument* undoDoc) {
    if (col1 > col2) std::swap(col1, col2);
    if (row1 > row2) std::swap(row1, row2);
    if (tab1 > tab2) std::swap(tab1, tab2);
    // Checked after the swap, so tab2 is the larger index. An area beyond the last slot changes
    // nothing and is not reported to the listener.
    if (tab2 > TX_MAXTAB) return;
    if (dbList_) dbList_->UpdateReference(mode, col1, row1, tab1, col2, row2, tab2, dx, dy, dz);
    if (TxPivotCollection* pivots = TxAsPivotCollection(pivotList_.get()))
        pivots->UpdateReference(mode, col1, row1, tab1, col2, row2, tab2, dx, dy, dz);
    if (rangeNames_) rangeNames_->UpdateReference(mode, col1, row1, tab1, col2, row2, tab2, dx, dy, dz);
    for (auto& table : tables_)
        if (table) table->UpdateReference(mode, col1, row1, tab1, col2, row2, tab2, dx, dy, dz, undoDoc);
    if (auto* charts = dynamic_cast<TxDataList*>(chartList_.get()))
        charts->UpdateReference(mode, col1, row1, tab1, col2, row2, tab2, dx, dy, dz);
    if (embedded_) {
        // Works on copies of the corners, which are stored back only if the update reports a
        // change.
        uint16_t c1 = embedStart_.GetCol(), r1 = embedStart_.GetRow(), t1 = embedStart_.GetTab();
        uint16_t c2 = embedEnd_.GetCol(), r2 = embedEnd_.GetRow(), t2 = embedEnd_.GetTab();
        if (UpdateAreaReference(this, mode, col1, row1, tab1, col2, row2, tab2, dx, dy, dz, c1, r1, t1, c2, r2, t2)) {
            embedStart_ = TxAddress(c1, r1, t1);
            embedEnd_ = TxAddress(c2, r2, t2);
        }
    }
    // Called last, when the document's own lists, tables and embedding area have been updated. It
    // receives the corners in order, even if the caller passed them swapped.
    if (gReferenceListener) gReferenceListener->ReferenceUpdated(*this, mode, col1, row1, tab1, col2, row2, tab2, dx, dy, dz);
}

void TxSetReferenceListener(TxReferenceListener* listener) { gReferenceListener = listener; }

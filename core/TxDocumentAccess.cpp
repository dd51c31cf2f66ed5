// The document's cell, attribute and table-operation forwarders, and the
// marks of the selection.
#include <algorithm>
#include <memory>
#include <utility>

#include "core/TxAttrItems.h"
#include "core/TxAttrRuns.h"
#include "core/TxDatabaseRange.h"
#include "core/TxDocument.h"
#include "core/TxDocumentPool.h"
#include "core/TxGlobal.h"
#include "core/TxStreamProgress.h"
#include "core/TxStyleSheet.h"
#include "core/TxTable.h"
#include "obitems/BoxItem.h"
#include "obitems/SearchItem.h"
#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxItemPoolCache.h"
#include "plxcore/PlxItemSet.h"

namespace {

// Puts two bounds in ascending order in place, so 5 and 2 become 2 and 5, while equal values stay
// put. Callers here pass their own by-value parameters, so the swap never reaches the code that
// called them.
template <typename T>
void Order(T& a, T& b) {
    if (a > b) std::swap(a, b);
}

// The Which() test must come before the cast: it proves that the item really is a merge-flag item.
// A null item or one of another kind counts as having no flags, so callers can test bits on the
// result without a check of their own.
uint16_t MergeFlagsOf(const PlxPoolItem* item) {
    return item && item->Which() == ATTR_MERGE_FLAG ? static_cast<const TxMergeFlagItem*>(item)->GetFlags() : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Cell content

void TxDocument::PutCell(uint16_t col, uint16_t row, uint16_t tab, TxCell* cell, bool makeTable) {
    PutCellWithFormat(col, row, tab, cell, 0, makeTable);
}

void TxDocument::PutCell(uint16_t col, uint16_t row, uint16_t tab, TxCell* cell) {
    PutCell(col, row, tab, cell, false);
}

// Common end of all the PutCell variants. The caller gives up the cell in every case: it either
// goes to a table or is deleted here, so the pointer must not be deleted by the caller afterwards.
void TxDocument::PutCellWithFormat(uint16_t col, uint16_t row, uint16_t tab, TxCell* cell, uint32_t formatKey,
                                   bool makeTable) {
    TxTable* table = GetTable(tab);
    // A table is created only on request and only for an index up to TX_MAXTAB. An undo document
    // passes false for both trailing flags of NewTable, a normal one passes true.
    if (!table && makeTable && tab <= TX_MAXTAB) table = NewTable(tab, String("temp"), !undo_, !undo_);
    if (!table) {
        // The cell was handed over; with nowhere to go it must not leak.
        DeleteCell(cell);
        return;
    }
    // Key 0 selects the plain put, so a caller cannot use this path to force format 0 onto the
    // cell.
    if (formatKey)
        table->PutCellWithFormat(col, row, cell, formatKey);
    else
        table->PutCell(col, row, cell);
}

// Like the other setters below, this silently does nothing when the table does not exist. Unlike
// PutCell with makeTable, it never creates one.
void TxDocument::SetString(uint16_t col, uint16_t row, uint16_t tab, const String& text) {
    if (TxTable* table = GetTable(tab)) table->SetString(col, row, text);
}

void TxDocument::SetValue(uint16_t col, uint16_t row, uint16_t tab, double value) {
    if (TxTable* table = GetTable(tab)) table->SetValue(col, row, value);
}

void TxDocument::SetNote(uint16_t col, uint16_t row, uint16_t tab, const TxNote& note) {
    if (TxTable* table = GetTable(tab)) table->SetNote(col, row, note);
}

// The out parameter is overwritten even when there is no table, so text left from an earlier call
// cannot be mistaken for the content of this cell. The other getters with an out parameter follow
// the same rule.
void TxDocument::GetString(uint16_t col, uint16_t row, uint16_t tab, String& out) const {
    if (const TxTable* table = GetTable(tab))
        table->GetString(col, row, out);
    else
        out = String();
}

void TxDocument::GetInputString(uint16_t col, uint16_t row, uint16_t tab, String& out) const {
    if (const TxTable* table = GetTable(tab))
        table->GetInputString(col, row, out);
    else
        out = String();
}

void TxDocument::GetValue(uint16_t col, uint16_t row, uint16_t tab, double& out) const {
    if (const TxTable* table = GetTable(tab))
        table->GetValue(col, row, out);
    else
        out = 0.0;
}

// The local can start uninitialised because the overload above writes 0.0 itself when there is no
// table and otherwise hands the variable to the table to fill.
double TxDocument::GetValue(uint16_t col, uint16_t row, uint16_t tab) const {
    double value;
    GetValue(col, row, tab, value);
    return value;
}

void TxDocument::GetFormula(uint16_t col, uint16_t row, uint16_t tab, String& out) const {
    if (const TxTable* table = GetTable(tab))
        table->GetFormula(col, row, out);
    else
        out = String();
}

// With no table the note is cleared as well as false returned, so a caller that ignores the result
// still sees an empty note.
bool TxDocument::GetNote(uint16_t col, uint16_t row, uint16_t tab, TxNote& out) const {
    if (const TxTable* table = GetTable(tab)) return table->GetNote(col, row, out);
    out.Clear();
    return false;
}

// A missing table reports CELLTYPE_NONE, so callers can't tell "no table" from a cell that reports
// that type. Use HasTable where the difference matters.
void TxDocument::GetCellType(uint16_t col, uint16_t row, uint16_t tab, uint16_t& kind) const {
    const TxTable* table = GetTable(tab);
    kind = table ? table->GetCellType(col, row) : uint16_t(CELLTYPE_NONE);
}

uint16_t TxDocument::GetCellType(uint16_t col, uint16_t row, uint16_t tab) const {
    uint16_t kind;
    GetCellType(col, row, tab, kind);
    return kind;
}

void TxDocument::GetCell(uint16_t col, uint16_t row, uint16_t tab, TxCell*& cell) const {
    cell = GetCell(col, row, tab);
}

// Returns the table's own cell pointer, or null without a table. The document hands over no
// ownership here, in contrast to PutCell, which takes it.
TxCell* TxDocument::GetCell(uint16_t col, uint16_t row, uint16_t tab) const {
    const TxTable* table = GetTable(tab);
    return table ? table->GetCell(col, row) : nullptr;
}

bool TxDocument::HasStringData(uint16_t col, uint16_t row, uint16_t tab) const {
    const TxTable* table = GetTable(tab);
    return table && table->HasStringData(col, row);
}

bool TxDocument::HasValueData(uint16_t col, uint16_t row, uint16_t tab) const {
    const TxTable* table = GetTable(tab);
    return table && table->HasValueData(col, row);
}

// Error code 0 is what a missing table yields, so such a reference reads as free of errors.
void TxDocument::GetErrCode(uint16_t col, uint16_t row, uint16_t tab, uint16_t& code) const {
    if (const TxTable* table = GetTable(tab))
        table->GetErrCode(col, row, code);
    else
        code = 0;
}

// Goes through GetAttr, so a cell in a missing table still gets the pool's default number format.
// Key 0 results only when no item is found or the item is of another kind.
void TxDocument::GetNumberFormat(uint16_t col, uint16_t row, uint16_t tab, uint32_t& key) const {
    const PlxPoolItem* item = GetAttr(col, row, tab, ATTR_VALUE_FORMAT);
    key = item && item->Which() == ATTR_VALUE_FORMAT ? static_cast<const TxNumberFormatItem*>(item)->GetValue() : 0;
}

uint32_t TxDocument::GetNumberFormat(uint16_t col, uint16_t row, uint16_t tab) const {
    uint32_t key;
    GetNumberFormat(col, row, tab, key);
    return key;
}

// Marks the formulas of all tables and computes nothing. Sort and Query call it after they change
// a table, and CalcAll calls it before it computes.
void TxDocument::SetDirty() {
    for (auto& table : tables_)
        if (table) table->SetDirty();
}

void TxDocument::CalcAll() {
    // Every formula is marked first and then runs once: a cell that another
    // formula computed on the way is not run again, so that all readers of
    // a volatile result (a random number) see the value the cell keeps.
    SetDirty();
    // A second loop is needed: if each table were marked and computed in turn, a cell computed
    // early for another table's formula would be marked again when its own table came up.
    for (auto& table : tables_)
        if (table) table->CalcAll();
}

void TxDocument::CompileAll() {
    for (auto& table : tables_)
        if (table) table->CompileAll();
}

void TxDocument::UpdateCompile() {
    for (auto& table : tables_)
        if (table) table->UpdateCompile();
}

// ---------------------------------------------------------------------------
// Sizes, flags and page setup

void TxDocument::SetColWidth(uint16_t col, uint16_t tab, uint16_t width) {
    if (TxTable* table = GetTable(tab)) table->SetColWidth(col, width);
}

void TxDocument::SetRowHeight(uint16_t row, uint16_t tab, uint16_t height) {
    if (TxTable* table = GetTable(tab)) table->SetRowHeight(row, height);
}

void TxDocument::SetRowHeightRange(uint16_t start, uint16_t end, uint16_t tab, uint16_t height) {
    if (TxTable* table = GetTable(tab)) table->SetRowHeightRange(start, end, height);
}

void TxDocument::SetManualHeight(uint16_t start, uint16_t end, uint16_t tab, bool manual) {
    if (TxTable* table = GetTable(tab)) table->SetManualHeight(start, end, manual);
}

// The size and flag getters answer 0 for a missing table, the same value that a column with width
// 0 or without flags could give.
uint16_t TxDocument::GetColWidth(uint16_t col, uint16_t tab) const {
    const TxTable* table = GetTable(tab);
    return table ? table->GetColWidth(col) : 0;
}

uint16_t TxDocument::GetRowHeight(uint16_t row, uint16_t tab) const {
    const TxTable* table = GetTable(tab);
    return table ? table->GetRowHeight(row) : 0;
}

uint16_t TxDocument::GetOptimalColWidth(uint16_t col, uint16_t tab, TxColumnMeasure& measure, bool allowSmaller) const {
    const TxTable* table = GetTable(tab);
    return table ? table->GetOptimalColWidth(col, measure, allowSmaller) : 0;
}

int32_t TxDocument::GetNeededSize(uint16_t col, uint16_t row, uint16_t tab, TxColumnMeasure& measure,
                                  bool width) const {
    const TxTable* table = GetTable(tab);
    return table ? table->GetNeededSize(col, row, measure, width) : 0;
}

// The simple mark is turned into the multi-mark first, even when the table turns out not to exist,
// so the call can change the mark state of the document. The result is false without a table,
// otherwise what the table reports.
bool TxDocument::SetOptimalHeight(uint16_t start, uint16_t end, uint16_t tab, uint16_t extra, TxColumnMeasure& measure,
                                  bool force) {
    MarkToMulti();
    TxTable* table = GetTable(tab);
    return table && table->SetOptimalHeight(start, end, extra, measure, force);
}

void TxDocument::ShowColumn(uint16_t col, uint16_t tab, bool show) {
    if (TxTable* table = GetTable(tab)) table->ShowColumn(col, show);
}

void TxDocument::ShowRow(uint16_t row, uint16_t tab, bool show) {
    if (TxTable* table = GetTable(tab)) table->ShowRow(row, show);
}

void TxDocument::SetColFlags(uint16_t col, uint16_t tab, uint8_t flags) {
    if (TxTable* table = GetTable(tab)) table->SetColFlags(col, flags);
}

void TxDocument::SetRowFlags(uint16_t row, uint16_t tab, uint8_t flags) {
    if (TxTable* table = GetTable(tab)) table->SetRowFlags(row, flags);
}

uint8_t TxDocument::GetColFlags(uint16_t col, uint16_t tab) const {
    const TxTable* table = GetTable(tab);
    return table ? table->GetColFlags(col) : 0;
}

uint8_t TxDocument::GetRowFlags(uint16_t row, uint16_t tab) const {
    const TxTable* table = GetTable(tab);
    return table ? table->GetRowFlags(row) : 0;
}

bool TxDocument::IsFiltered(uint16_t row, uint16_t tab) const {
    const TxTable* table = GetTable(tab);
    return table && table->IsFiltered(row);
}

// The four coordinates are in-out parameters: the table adjusts them, and without a table they
// keep the caller's values. ExtendHidden works the same way.
void TxDocument::StripHidden(uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2, uint16_t tab) const {
    if (const TxTable* table = GetTable(tab)) table->StripHidden(col1, row1, col2, row2);
}

void TxDocument::ExtendHidden(uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2, uint16_t tab) const {
    if (const TxTable* table = GetTable(tab)) table->ExtendHidden(col1, row1, col2, row2);
}

bool TxDocument::UpdateOutlineCol(uint16_t start, uint16_t end, uint16_t tab, bool shown) {
    TxTable* table = GetTable(tab);
    return table && table->UpdateOutlineCol(start, end, shown);
}

bool TxDocument::UpdateOutlineRow(uint16_t start, uint16_t end, uint16_t tab, bool shown) {
    TxTable* table = GetTable(tab);
    return table && table->UpdateOutlineRow(start, end, shown);
}

// Does nothing until SetPageSize has stored a size with both sides non-zero, since breaks can't be
// placed without a page. The page size, repeat area and start position are document-wide, so each
// table gets the same values.
void TxDocument::UpdatePageBreaks(uint16_t tab) {
    TxTable* table = GetTable(tab);
    if (!table || !pageSizeSet_) return;
    // The table reads -1 as "no repeated columns (rows)".
    auto repeat = [](uint16_t v) { return v == TXREPEAT_NONE ? int32_t(-1) : int32_t(v); };
    table->UpdatePageBreaks(pageSize_.width, pageSize_.height, repeat(repeatCol1_), repeat(repeatCol2_),
                            repeat(repeatRow1_), repeat(repeatRow2_), pageStartCol_, pageStartRow_);
}

// Can visit every index without checks, because UpdatePageBreaks returns at once for a table that
// does not exist.
void TxDocument::UpdateAllPageBreaks() {
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t) UpdatePageBreaks(t);
}

// Setting a size with a zero side, such as 0 by 500, stores it but switches page breaks off again.
// Existing breaks are not recomputed here; call UpdatePageBreaks or UpdateAllPageBreaks
// afterwards.
void TxDocument::SetPageSize(const Size& size) {
    pageSize_ = size;
    pageSizeSet_ = size.width != 0 && size.height != 0;
}

// Only stores the bounds, without ordering or checking them. Pass TXREPEAT_NONE for a direction
// with no repeated part; the new values take effect at the next page break update.
void TxDocument::SetRepeatArea(uint16_t col1, uint16_t col2, uint16_t row1, uint16_t row2) {
    repeatCol1_ = col1;
    repeatCol2_ = col2;
    repeatRow1_ = row1;
    repeatRow2_ = row2;
}

// ---------------------------------------------------------------------------
// Attributes, patterns and styles

const PlxPoolItem* TxDocument::GetAttr(uint16_t col, uint16_t row, uint16_t tab, uint16_t which) const {
    if (const TxTable* table = GetTable(tab))
        if (const PlxPoolItem* item = table->GetAttr(col, row, which)) return item;
    return pool_ ? pool_->GetDefaultItemPtr(which) : nullptr;
}

// Has no fallback to the default, unlike GetAttr: a missing table gives null. Callers that need a
// pattern in any case can use GetDefPattern.
const TxCellPattern* TxDocument::GetPattern(uint16_t col, uint16_t row, uint16_t tab) const {
    const TxTable* table = GetTable(tab);
    return table ? table->GetPattern(col, row) : nullptr;
}

// The cast relies on the pool keeping a TxCellPattern as the default under ATTR_PATTERN. A null
// item passes through the cast as null.
const TxCellPattern* TxDocument::GetDefPattern() const {
    const PlxPoolItem* item = pool_ ? pool_->GetDefaultItemPtr(ATTR_PATTERN) : nullptr;
    return static_cast<const TxCellPattern*>(item);
}

void TxDocument::SetPattern(uint16_t col, uint16_t row, uint16_t tab, const TxCellPattern* pattern, bool put) {
    if (TxTable* table = GetTable(tab)) table->SetPattern(col, row, pattern, put);
}

void TxDocument::ApplyAttr(uint16_t col, uint16_t row, uint16_t tab, const PlxPoolItem& item) {
    if (TxTable* table = GetTable(tab)) table->ApplyAttr(col, row, item);
}

void TxDocument::ApplyPattern(uint16_t col, uint16_t row, uint16_t tab, const TxCellPattern& pattern) {
    if (TxTable* table = GetTable(tab)) table->ApplyPattern(col, row, pattern);
}

void TxDocument::ApplyPatternArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t tab,
                                  const TxCellPattern& pattern) {
    if (TxTable* table = GetTable(tab)) table->ApplyPatternArea(col1, row1, col2, row2, pattern);
}

// Applies the same rectangle to every table that GetActiveTable returns, so it works from the
// given coordinates and not from the document's marks.
void TxDocument::ApplyPatternAreaSelected(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2,
                                          const TxCellPattern& pattern) {
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t)
        if (TxTable* table = GetActiveTable(t)) table->ApplyPatternArea(col1, row1, col2, row2, pattern);
}

// Passes no coordinates: each active table works from the marks it holds itself. A simple mark
// lives only in the document, so it has to be moved into the tables with MarkToMulti before it can
// count here.
void TxDocument::ApplySelectionPattern(const TxCellPattern& pattern) {
    if (!pool_) return;
    // One cache for the whole pass: a pattern met in several tables is
    // looked up once.
    PlxItemPoolCache cache(pool_, &pattern.GetItemSet());
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t)
        if (TxTable* table = GetActiveTable(t)) table->ApplySelectionPattern(cache);
}

// Works on the simple mark's rectangle and does nothing without one, so a pure multi-mark gets no
// frame. The mark gives the columns and rows, but the tables come from GetActiveTable and not from
// the mark's own table range.
void TxDocument::ApplySelectionFrame(const BoxItem& outer, const BoxInfoItem& inner) {
    if (!marked_) return;
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t)
        if (TxTable* table = GetActiveTable(t))
            table->ApplyFrameArea(markStart_.GetCol(), markStart_.GetRow(), markEnd_.GetCol(), markEnd_.GetRow(), outer,
                                  inner);
}

// Both items are reset before the mark is tested, so without a simple mark the caller gets an
// empty frame and not leftovers. The tables in the marked range then add what they find to the
// same two items.
void TxDocument::GetSelectionFrame(BoxItem& outer, BoxInfoItem& inner) const {
    for (BoxLine side : {BOX_LINE_TOP, BOX_LINE_BOTTOM, BOX_LINE_LEFT, BOX_LINE_RIGHT}) outer.SetLine(nullptr, side);
    outer.SetDistance(0);
    inner.SetLine(nullptr, BOXINFO_LINE_HORI);
    inner.SetLine(nullptr, BOXINFO_LINE_VERT);
    // Sets the table flag and clears the two distance flags, leaving the other bits of the
    // caller's item as they were.
    inner.SetFlags(uint16_t((inner.GetFlags() | BOXINFO_TABLE) & ~(BOXINFO_DIST | BOXINFO_MINDIST)));
    if (!marked_) return;
    // Starts zeroed and is handed from table to table, so a later table can tell what earlier ones
    // have already recorded. Resetting it inside the loop would make each table look like the
    // first.
    uint8_t seen[6] = {};
    // Clamping the end to TX_MAXTAB keeps the loop inside the table range even if the stored mark
    // reaches further. The same clamp is used wherever a mark or tab range is walked.
    for (uint32_t t = markStart_.GetTab(); t <= std::min<uint16_t>(markEnd_.GetTab(), TX_MAXTAB); ++t)
        if (const TxTable* table = GetTable(uint16_t(t)))
            table->GetBlockFrameArea(markStart_.GetCol(), markStart_.GetRow(), markEnd_.GetCol(), markEnd_.GetRow(),
                                     outer, inner, seen);
}

void TxDocument::ApplyStyle(uint16_t col, uint16_t row, uint16_t tab, TxStyleSheet* style) {
    if (TxTable* table = GetTable(tab)) table->ApplyStyle(col, row, style);
}

void TxDocument::ApplyStyleArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t tab,
                                TxStyleSheet* style) {
    if (TxTable* table = GetTable(tab)) table->ApplyStyleArea(col1, row1, col2, row2, style);
}

void TxDocument::ApplyStyleAreaSelected(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2,
                                        TxStyleSheet* style) {
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t)
        if (TxTable* table = GetActiveTable(t)) table->ApplyStyleArea(col1, row1, col2, row2, style);
}

void TxDocument::ApplySelectionStyle(TxStyleSheet* style) {
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t)
        if (TxTable* table = GetActiveTable(t)) table->ApplySelectionStyle(style);
}

TxStyleSheet* TxDocument::GetStyle(uint16_t col, uint16_t row, uint16_t tab) const {
    const TxTable* table = GetTable(tab);
    return table ? table->GetStyle(col, row) : nullptr;
}

// Returns the one style shared by the whole selection. Null has several meanings: nothing was
// found, the styles differ, or the cells found have no style. When a multi-mark exists it alone is
// examined, even if a simple mark is set too.
TxStyleSheet* TxDocument::GetSelectionStyle() const {
    TxStyleSheet* result = nullptr;
    bool same = true;
    bool any = false;
    // The any flag, and not a null test on result, tells the first find from later ones, because a
    // table can report found with a null style. With styles A and then null both found, same
    // becomes false; testing result alone would not catch null followed by A.
    auto take = [&](TxStyleSheet* style, bool found) {
        if (!found) return;
        if (any && style != result) same = false;
        if (!any) result = style;
        any = true;
    };
    if (multiMarked_) {
        for (const auto& table : tables_) {
            if (!table) continue;
            // Must be reset for each table, or a hit in one table would make the next table's
            // style count although it has no selected cells.
            bool found = false;
            TxStyleSheet* style = table->GetSelectionStyle(found);
            take(style, found);
        }
    } else if (marked_) {
        for (uint32_t t = markStart_.GetTab(); t <= std::min<uint16_t>(markEnd_.GetTab(), TX_MAXTAB); ++t) {
            const TxTable* table = GetTable(uint16_t(t));
            if (!table) continue;
            bool found = false;
            TxStyleSheet* style = table->GetAreaStyle(markStart_.GetCol(), markStart_.GetRow(), markEnd_.GetCol(),
                                                      markEnd_.GetRow(), found);
            take(style, found);
        }
    }
    return same ? result : nullptr;
}

// Stops at the first table that uses the style, so a true answer is usually cheaper than a false
// one, which needs all tables.
bool TxDocument::IsStyleUsed(const TxStyleSheet& style) const {
    for (const auto& table : tables_)
        if (table && table->IsStyleUsed(&style)) return true;
    return false;
}

void TxDocument::StyleSheetChanged(const TxStyleSheet* style, TxColumnMeasure& measure) {
    for (auto& table : tables_)
        if (table) table->StyleSheetChanged(style, measure);
}

// Gathers the attributes of the selected cells into one set and wraps it in a pattern that the
// document owns. The pointer returned stays valid only until the next call, which destroys that
// pattern first. Null is returned only without a pool.
const TxCellPattern* TxDocument::GetSelectionPattern() {
    selectionPattern_.reset();
    if (!pool_) return nullptr;
    // Starts null and is passed by reference, so the tables can create the set on first need and
    // later ones add to it. If none does, the set stays null and the plain pattern below is used.
    std::unique_ptr<PlxItemSet> set;
    if (multiMarked_) {
        for (const auto& table : tables_)
            if (table) table->CollectPatterns(set);
    } else if (marked_) {
        for (uint32_t t = markStart_.GetTab(); t <= std::min<uint16_t>(markEnd_.GetTab(), TX_MAXTAB); ++t)
            if (const TxTable* table = GetTable(uint16_t(t)))
                table->CollectPatterns(markStart_.GetCol(), markStart_.GetRow(), markEnd_.GetCol(), markEnd_.GetRow(),
                                       set);
    }
    // release() gives the set up to the new pattern, so the unique_ptr must not be used after
    // this. An absent or empty set leads to a pattern built straight from the pool.
    if (set && set->Count())
        selectionPattern_ = std::make_unique<TxCellPattern>(set.release(), nullptr);
    else
        selectionPattern_ = std::make_unique<TxCellPattern>(pool_);
    return selectionPattern_.get();
}

// Finds the sheet by the name in the string resource, so the style pool must have been filled with
// that same name. The type is checked before the cast, and a sheet of another class gives null.
TxStyleSheet* TxDocument::GetStandardCellStyle() const {
    if (!stylePool_) return nullptr;
    PlxStyleSheet* sheet = stylePool_->Find(GetStringResource(STR_STYLE_STANDARD), TX_STYLE_CELL);
    return sheet && sheet->IsA(TxStyleSheet::StaticType()) ? static_cast<TxStyleSheet*>(sheet) : nullptr;
}

// Maps a style, possibly from another document, to one in this document's pool. A sheet of the
// same name and family is used as it stands, without comparing contents: a bold "Total" from
// elsewhere maps to a plain "Total" that already exists here. Only a missing sheet is created, as
// a copy.
TxStyleSheet* TxDocument::GetCellStyleLike(const TxStyleSheet& source) {
    if (!stylePool_) return nullptr;
    // A style already in this pool is returned itself, so changes through the result reach the
    // caller's sheet despite the const parameter.
    if (&source.GetPool() == stylePool_) return const_cast<TxStyleSheet*>(&source);
    PlxStyleSheet* sheet = stylePool_->Find(source.GetName(), source.GetFamily());
    if (!sheet) {
        PlxStyleSheet& made = stylePool_->Make(source.GetName(), source.GetFamily(), source.GetMask());
        made.GetItemSet().Put(const_cast<TxStyleSheet&>(source).GetItemSet());
        // The parent is linked only if this pool already has a sheet of that name and family.
        // Parents are not copied along, so a style whose parent is unknown here keeps only its own
        // items.
        if (!source.GetParent().IsEmpty() && stylePool_->Find(source.GetParent(), source.GetFamily()))
            made.SetParent(source.GetParent());
        sheet = &made;
    }
    return sheet->IsA(TxStyleSheet::StaticType()) ? static_cast<TxStyleSheet*>(sheet) : nullptr;
}

// ---------------------------------------------------------------------------
// Merging, overlap and editing rights

bool TxDocument::ApplyMergeFlags(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t tab,
                                 uint16_t bits) {
    TxTable* table = GetTable(tab);
    return table && table->ApplyMergeFlags(col1, row1, col2, row2, bits);
}

bool TxDocument::RemoveMergeFlags(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t tab,
                                  uint16_t bits) {
    TxTable* table = GetTable(tab);
    return table && table->RemoveMergeFlags(col1, row1, col2, row2, bits);
}

// The |= operator does not short-circuit, so every active table is processed even after one has
// reported a change. Writing it as changed || ... would skip the rest.
bool TxDocument::ApplyMergeFlagsSelected(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t bits) {
    bool changed = false;
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t)
        if (TxTable* table = GetActiveTable(t)) changed |= table->ApplyMergeFlags(col1, row1, col2, row2, bits);
    return changed;
}

bool TxDocument::RemoveMergeFlagsSelected(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t bits) {
    bool changed = false;
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t)
        if (TxTable* table = GetActiveTable(t)) changed |= table->RemoveMergeFlags(col1, row1, col2, row2, bits);
    return changed;
}

// Only the tab bounds are ordered here; columns and rows go to the tables as given. True as soon
// as one existing table in the range has something in the mask, and missing tables are passed
// over.
bool TxDocument::HasAttrib(uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2, uint16_t tab2,
                           uint16_t mask) const {
    Order(tab1, tab2);
    for (uint32_t t = tab1; t <= std::min<uint16_t>(tab2, TX_MAXTAB); ++t)
        if (const TxTable* table = GetTable(uint16_t(t)))
            if (table->HasAttrib(col1, row1, col2, row2, mask)) return true;
    return false;
}

bool TxDocument::HasLines(uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2,
                          uint16_t tab2) const {
    return HasAttrib(col1, row1, tab1, col2, row2, tab2, HASATTR_LINES);
}

bool TxDocument::HasOverlapped(uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2,
                               uint16_t tab2) const {
    return HasAttrib(col1, row1, tab1, col2, row2, tab2, HASATTR_OVERLAPPED);
}

// A missing table counts as not editable. The two selection checks below differ: they skip missing
// tables and answer true when no active table objects.
bool TxDocument::IsBlockEditable(uint16_t tab, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2) const {
    const TxTable* table = GetTable(tab);
    return table && table->IsBlockEditable(col1, row1, col2, row2);
}

bool TxDocument::IsSelectedBlockEditable(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2) const {
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t)
        if (const TxTable* table = GetActiveTable(t))
            if (!table->IsBlockEditable(col1, row1, col2, row2)) return false;
    return true;
}

// The simple mark takes precedence: if it is set, its rectangle is tested in each active table and
// the multi-mark is not looked at. With only a multi-mark each table tests its own marked cells,
// and with no mark at all the answer is true.
bool TxDocument::IsSelectionEditable() const {
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t) {
        const TxTable* table = GetActiveTable(t);
        if (!table) continue;
        if (marked_) {
            if (!table->IsBlockEditable(markStart_.GetCol(), markStart_.GetRow(), markEnd_.GetCol(), markEnd_.GetRow()))
                return false;
        } else if (multiMarked_ && !table->IsMarkEditable()) {
            return false;
        }
    }
    return true;
}

// The second corner is in-out: the table may move it to take in merged cells. Both corners are
// checked first, so an invalid one returns false with col2 and row2 unchanged.
bool TxDocument::ExtendMerge(uint16_t col1, uint16_t row1, uint16_t& col2, uint16_t& row2, uint16_t tab, bool refresh) {
    TxTable* table = GetTable(tab);
    if (!table || !ValidColRow(col1, row1) || !ValidColRow(col2, row2)) return false;
    return table->ExtendMerge(col1, row1, col2, row2, refresh);
}

// Moves the top left corner up and left until it no longer lies on cells covered by a merge. Rows
// are handled first, then columns. The corner stays as it is if the table is missing or a
// coordinate is invalid.
void TxDocument::ExtendOverlapped(uint16_t& col1, uint16_t& row1, uint16_t col2, uint16_t row2, uint16_t tab) const {
    const TxTable* table = GetTable(tab);
    if (!table || !ValidColRow(col1, row1) || !ValidColRow(col2, row2)) return;
    // Kept because the next loop may lower row1, while the later search for attribute runs has to
    // begin at the row the caller asked for.
    const uint16_t startRow = row1;
    for (uint32_t i = col1; i <= col2; ++i) {
        if (!IsVerOverlapped(uint16_t(i), row1, tab)) continue;
        while (row1 > 0 && IsVerOverlapped(uint16_t(i), row1, tab)) --row1;
    }
    // The runs are taken from the column the caller passed, before the loop below moves col1 to
    // the left. Without a column or runs there is nothing to extend sideways.
    const TxColumn* column = table->GetColumn(col1);
    const TxAttrRuns* runs = column ? column->GetAttrRuns() : nullptr;
    if (!runs || runs->GetRunCount() == 0) return;
    // The two searches give the indexes of the runs that hold the first and last row, so the loop
    // visits one entry per run of equal attributes and not one per row.
    uint16_t first = 0, last = 0;
    runs->Search(startRow, first);
    runs->Search(row2, last);
    for (uint16_t i = first; i <= last && i < runs->GetRunCount(); ++i) {
        const TxAttrRun& run = runs->GetRuns()[i];
        if (!run.pattern || !(MergeFlagsOf(&run.pattern->GetItem(ATTR_MERGE_FLAG)) & MF_HOR)) continue;
        // Ends on the first column of that row that is not covered: the
        // merge's origin.
        while (col1 > 0 && IsHorOverlapped(col1, run.lastRow, tab)) --col1;
    }
}

// The HasTable test is needed because GetAttr answers with the pool default for a missing table;
// without it that default would be read as the cell's flags. The two variants below test one
// direction each.
bool TxDocument::IsOverlapped(uint16_t col, uint16_t row, uint16_t tab) const {
    return HasTable(tab) && (MergeFlagsOf(GetAttr(col, row, tab, ATTR_MERGE_FLAG)) & (MF_HOR | MF_VER));
}

bool TxDocument::IsHorOverlapped(uint16_t col, uint16_t row, uint16_t tab) const {
    return HasTable(tab) && (MergeFlagsOf(GetAttr(col, row, tab, ATTR_MERGE_FLAG)) & MF_HOR);
}

bool TxDocument::IsVerOverlapped(uint16_t col, uint16_t row, uint16_t tab) const {
    return HasTable(tab) && (MergeFlagsOf(GetAttr(col, row, tab, ATTR_MERGE_FLAG)) & MF_VER);
}

// Goes to every table and not just the active ones. No coordinates are passed, so each table
// relies on the marks it holds itself, and a simple mark must have been converted beforehand.
void TxDocument::DeleteSelection(uint16_t flags) {
    for (auto& table : tables_)
        if (table) table->DeleteSelection(flags);
}

// ---------------------------------------------------------------------------
// Table operations

void TxDocument::Sort(uint16_t tab, const TxSortParams& params, bool moveRowFlags) {
    TxTable* table = GetTable(tab);
    if (!table) return;
    table->Sort(params, moveRowFlags);
    SetDirty();
}

// The count comes from the table and is saved before the document is marked dirty. A missing table
// gives 0 and leaves the formulas unmarked, so 0 can also mean that no query ran.
uint16_t TxDocument::Query(uint16_t tab, TxQueryParams& params, bool keepSubTotals, TxQueryError* error) {
    TxTable* table = GetTable(tab);
    if (!table) return 0;
    const uint16_t count = table->Query(params, keepSubTotals, error);
    SetDirty();
    return count;
}

bool TxDocument::CreateQueryParam(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t tab,
                                  TxQueryParams& params) const {
    const TxTable* table = GetTable(tab);
    return table && table->CreateQueryParam(TxArea(tab, col1, row1, col2, row2), params);
}

// Note the changed order of arguments: the table expects both columns and then the row. Only the
// first row matters for a column header, so the last row is ignored.
bool TxDocument::HasColHeader(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t /*row2*/, uint16_t tab) const {
    const TxTable* table = GetTable(tab);
    return table && table->HasColHeader(col1, col2, row1);
}

bool TxDocument::HasRowHeader(uint16_t col1, uint16_t row1, uint16_t /*col2*/, uint16_t row2, uint16_t tab) const {
    const TxTable* table = GetTable(tab);
    return table && table->HasRowHeader(col1, row1, row2);
}

// Collects the entries of one column within the database range at the cell. The result tells
// whether such a range exists, not whether entries were found: a range of just a header row
// returns true and adds nothing.
bool TxDocument::GetFilterEntries(uint16_t col, uint16_t row, uint16_t tab, TxStrCollection& entries) const {
    const TxTable* table = GetTable(tab);
    const TxDatabaseRange* range = table ? GetDBAtCursor(col, row, tab) : nullptr;
    if (!range) return false;
    uint16_t rangeTab, col1, row1, col2, row2;
    range->GetArea(rangeTab, col1, row1, col2, row2);
    // Skips the header so that its text doesn't appear among the entries. For a range of rows 4 to
    // 4 with a header, row1 becomes 5 and the following test prevents a reversed span.
    if (range->HasHeader()) ++row1;
    if (row1 <= row2) table->GetFilterEntries(col, row1, row2, entries);
    return true;
}

// Runs over the active tables twice: once to count them, so the progress gets its total up front,
// and once to fill. With three active tables it starts with 3 and then reports 1, 2 and 3. The
// progress pointer may be null.
void TxDocument::Fill(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t direction, uint16_t count,
                      uint16_t command, uint16_t dateUnit, double step, double endValue, TxStreamProgress* progress) {
    constexpr uint16_t kStrFilling = 109;
    uint32_t tables = 0;
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t) tables += GetActiveTable(t) != nullptr;
    if (progress) progress->Start(GetStringResource(kStrFilling), tables);
    uint32_t done = 0;
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t) {
        if (TxTable* table = GetActiveTable(t)) {
            table->Fill(col1, row1, col2, row2, direction, count, command, dateUnit, step, endValue);
            if (progress) progress->SetState(++done);
        }
    }
    if (progress) progress->Stop();
}

// Works in two modes. The "all" commands visit every active table and leave their result as the
// multi-mark, while single steps go from the given position to the next hit. col, row and tab are
// written only when a single step succeeds.
bool TxDocument::SearchAndReplace(const SearchItem& item, uint16_t& col, uint16_t& row, uint16_t& tab,
                                  String& foundText, TxDocument* undoDoc) {
    // Any simple mark goes into the tables first, so that they hold the selection themselves. This
    // happens even if the call then fails on an invalid tab.
    MarkToMulti();
    if (tab > TX_MAXTAB) return false;
    const uint16_t command = item.GetCommand();
    if (command == SEARCH_CMD_FIND_ALL || command == SEARCH_CMD_REPLACE_ALL) {
        bool found = false;
        for (uint16_t t = 0; t <= TX_MAXTAB; ++t) {
            TxTable* table = GetActiveTable(t);
            if (!table) continue;
            // Fresh copies for each table, so that one table's progress does not shift the start
            // of the next and the caller's position stays unchanged.
            uint16_t c = col, r = row;
            found |= table->SearchAndReplace(item, c, r, foundText, undoDoc);
        }
        // The found cells are the multi-mark; its bounds end at the last
        // existing table.
        multiMarked_ = found;
        // With no tables the count is 0, and subtracting 1 would wrap the unsigned index, so the
        // end tab falls back to 0.
        const uint16_t count = GetTableCount();
        multiStart_ = TxAddress(0, 0, 0);
        multiEnd_ = TxAddress(TX_MAXCOL, TX_MAXROW, count ? uint16_t(count - 1) : 0);
        return found;
    }
    const bool backward = item.IsBackward();
    uint16_t c = col, r = row;
    // The signed counter lets a backward search step from 0 to -1 and end there; an unsigned one
    // would wrap. The search stops at the first or last index and doesn't start over from the
    // other end.
    for (int32_t t = tab; t >= 0 && t <= TX_MAXTAB; t += backward ? -1 : 1) {
        if (TxTable* table = GetActiveTable(uint16_t(t))) {
            if (table->SearchAndReplace(item, c, r, foundText, undoDoc)) {
                col = c;
                row = r;
                tab = uint16_t(t);
                return true;
            }
        }
        // Only the first table starts at the caller's position. Later ones start at their edge:
        // going forward from tab 2 at column 4, tab 3 begins at column 0 and row 0, while a
        // backward search enters tab 1 at the last column and row.
        c = backward ? TX_MAXCOL : 0;
        r = backward ? TX_MAXROW : 0;
    }
    return false;
}

// Copying a table onto itself is ruled out, as it would read and write the same data.
// TestCopyScenario has no such exclusion and needs only both tables to exist.
void TxDocument::CopyScenario(uint16_t sourceTab, uint16_t targetTab) {
    TxTable* source = GetTable(sourceTab);
    TxTable* target = GetTable(targetTab);
    if (source && target && source != target) target->CopyScenarioFrom(*source);
}

bool TxDocument::TestCopyScenario(uint16_t sourceTab, uint16_t targetTab) const {
    const TxTable* source = GetTable(sourceTab);
    const TxTable* target = GetTable(targetTab);
    return source && target && target->TestScenarioProtection(*source);
}

// The corners may come in any order: they are sorted before the table sees them, so direction
// alone decides which way is counted.
uint16_t TxDocument::GetEmptyLinesInBlock(uint16_t col1, uint16_t row1, uint16_t tab, uint16_t col2, uint16_t row2,
                                          uint16_t direction) const {
    const TxTable* table = GetTable(tab);
    if (!table) return 0;
    Order(col1, col2);
    Order(row1, row2);
    return table->GetEmptyLinesInBlock(col1, row1, col2, row2, direction);
}

void TxDocument::GetNextDataPos(uint16_t tab, uint16_t& col, uint16_t& row, int16_t colStep, int16_t rowStep) const {
    if (const TxTable* table = GetTable(tab)) table->GetNextDataPos(col, row, colStep, rowStep);
}

// Adds the single-column strip from row1 to row2 to the scenario area. The tab plays no part in
// it.
void TxDocument::ExtendPendingChange(uint16_t col, uint16_t row1, uint16_t row2, uint16_t /*tab*/) {
    AddScenarioArea(col, row1, col, row2);
}

// ---------------------------------------------------------------------------
// Marks

void TxDocument::SetMarkArea(uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2, uint16_t tab2) {
    Order(col1, col2);
    Order(row1, row2);
    Order(tab1, tab2);
    markStart_ = TxAddress(col1, row1, tab1);
    markEnd_ = TxAddress(col2, row2, tab2);
    marked_ = true;
}

// Copies the stored corners whether or not a mark is set, so the values mean something only while
// marked_ is true. GetMultiMarkArea depends on multiMarked_ in the same way.
void TxDocument::GetMarkArea(uint16_t& col1, uint16_t& row1, uint16_t& tab1, uint16_t& col2, uint16_t& row2,
                             uint16_t& tab2) const {
    col1 = markStart_.GetCol(), row1 = markStart_.GetRow(), tab1 = markStart_.GetTab();
    col2 = markEnd_.GetCol(), row2 = markEnd_.GetRow(), tab2 = markEnd_.GetTab();
}

void TxDocument::GetMultiMarkArea(uint16_t& col1, uint16_t& row1, uint16_t& tab1, uint16_t& col2, uint16_t& row2,
                                  uint16_t& tab2) const {
    col1 = multiStart_.GetCol(), row1 = multiStart_.GetRow(), tab1 = multiStart_.GetTab();
    col2 = multiEnd_.GetCol(), row2 = multiEnd_.GetRow(), tab2 = multiEnd_.GetTab();
}

// The tables are visited only if a multi-mark exists, since a simple mark leaves no trace in them.
// Code that marks cells in the tables must therefore set multiMarked_, or those marks would
// survive this call.
void TxDocument::ResetMark() {
    if (multiMarked_) {
        for (auto& table : tables_)
            if (table) table->ResetMark();
        multiMarked_ = false;
    }
    marked_ = false;
}

// Moves the simple mark into the active tables, where it joins any cells marked before. A fixed
// mark stays simple, so callers can't assume that marked_ is false afterwards.
void TxDocument::MarkToMulti() {
    if (!marked_ || markFixed_) return;
    MarkMultiArea(markStart_.GetCol(), markStart_.GetRow(), markEnd_.GetCol(), markEnd_.GetRow(), true);
    marked_ = false;
}

// Marks or unmarks a rectangle in each active table and keeps the enclosing bounds up to date. The
// bounds only ever grow here: unmarking leaves them, and multiMarked_, as they were, so they may
// enclose more than is marked.
void TxDocument::MarkMultiArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, bool mark) {
    Order(col1, col2);
    Order(row1, row2);
    // The value -1 means that no active table has been seen yet. The loop runs upwards, so the
    // first hit is the lowest index and the last one the highest.
    int32_t lowest = -1, highest = -1;
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t) {
        TxTable* table = GetActiveTable(t);
        if (!table) continue;
        table->SetMarkArea(col1, row1, col2, row2, mark);
        if (lowest < 0) lowest = t;
        highest = t;
    }
    if (!mark) return;
    if (multiMarked_) {
        // The bounds become the smallest rectangle around old and new areas. With columns 1 to 2
        // and rows 1 to 2 marked, adding columns 4 to 5 and rows 0 to 1 gives columns 1 to 5 and
        // rows 0 to 2, although cells in between are unmarked.
        multiStart_ =
            TxAddress(std::min(multiStart_.GetCol(), col1), std::min(multiStart_.GetRow(), row1), multiStart_.GetTab());
        multiEnd_ =
            TxAddress(std::max(multiEnd_.GetCol(), col2), std::max(multiEnd_.GetRow(), row2), multiEnd_.GetTab());
        return;
    }
    // If no table was active, the tab falls back to 0 so that -1 is not turned into a huge
    // unsigned index.
    multiStart_ = TxAddress(col1, row1, uint16_t(lowest < 0 ? 0 : lowest));
    multiEnd_ = TxAddress(col2, row2, uint16_t(highest < 0 ? 0 : highest));
    multiMarked_ = true;
}

// Turns the multi-mark back into a simple one if the marked cells fill their bounding rectangle
// completely. Otherwise the multi-mark stays, so callers must check marked_ to learn whether it
// worked.
void TxDocument::MarkToSimple() {
    if (!multiMarked_ || markFixed_) return;
    // A simple mark set alongside is merged in first, which widens the bounds read next. Reading
    // them earlier would lose that part of the selection.
    if (marked_) MarkToMulti();
    // The corners are overwritten before it is known whether the conversion succeeds. That does
    // not show up as a mark, because marked_ is false at this point.
    markStart_ = multiStart_;
    markEnd_ = multiEnd_;
    bool whole = true;
    for (uint32_t t = multiStart_.GetTab(); t <= std::min<uint16_t>(multiEnd_.GetTab(), TX_MAXTAB); ++t) {
        const TxTable* table = GetTable(uint16_t(t));
        // Missing tables within the range don't prevent the conversion; a single existing one with
        // a gap does. The bounds alone prove nothing, since separate areas share one rectangle.
        if (table &&
            !table->IsAreaMarked(markStart_.GetCol(), markStart_.GetRow(), markEnd_.GetCol(), markEnd_.GetRow())) {
            whole = false;
            break;
        }
    }
    if (!whole) return;
    // Clears the marks in the tables and both flags but leaves markStart_ and markEnd_ alone.
    // marked_ must therefore be set after this call, not before.
    ResetMark();
    marked_ = true;
}

// A cell counts as marked if either kind of mark covers it. With ignoreSimple only the marks held
// in the columns count. A cell in a missing table is never marked, even when the simple mark's
// range includes it.
bool TxDocument::IsCellMarked(uint16_t col, uint16_t row, uint16_t tab, bool ignoreSimple) const {
    const TxTable* table = GetTable(tab);
    if (!table) return false;
    if (marked_ && !ignoreSimple) {
        if (col >= markStart_.GetCol() && col <= markEnd_.GetCol() && row >= markStart_.GetRow() &&
            row <= markEnd_.GetRow() && tab >= markStart_.GetTab() && tab <= markEnd_.GetTab())
            return true;
    }
    if (!multiMarked_) return false;
    const TxColumn* column = table->GetColumn(col);
    // The column is asked about a span of one row. The row limit is tested first, so a row beyond
    // TX_MAXROW never reaches the column.
    return column && row <= TX_MAXROW && column->IsMarkedArea(row, row);
}

/*
 * Keeps the cells of one table column as two parallel arrays, cell handles and their rows, sorted
 * by strictly ascending row, with attribute runs and row marks beside them. Most operations turn a
 * row into an index by binary search, then read, insert, remove or walk entries from there. The
 * column owns its cells: put calls take ownership, take calls give it back, and removing an entry
 * does not by itself destroy the cell. Cached run ends depend on entry order and values, so code
 * that moves entries drops them. Init must run before attributes are used, because it creates the
 * runs.
 */
#include "core/TxColumn.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/TxAttrItems.h"
#include "core/TxAttrRuns.h"
#include "core/TxCellDocument.h"
#include "core/TxCellPattern.h"
#include "core/TxCellText.h"
#include "core/TxCollection.h"
#include "core/TxFormulaCell.h"
#include "core/TxFormulaEngine.h"
#include "numfmt/NumberFormatter.h"
#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxItemPoolCache.h"
#include "rtools/Memory.h"

namespace {

constexpr uint32_t kMaxEntries = 0xFFFC;  // the largest multiple of 4 a 16-bit count reaches
// Rows count from 0, so a full column has one more row than the highest row number.
constexpr uint32_t kRows = TX_MAXROW + 1;

// Adds 3 and clears the two low bits: 5 becomes 8, while 8 stays 8.
uint32_t RoundUp4(uint32_t n) { return (n + 3) & ~uint32_t(3); }

// Gives null both for a missing cell and for one of another type, so callers can test and cast in
// a single if.
TxFormulaCell* AsFormula(TxCell* cell) {
    return cell && cell->GetCellType() == CELLTYPE_FORMULA ? static_cast<TxFormulaCell*>(cell) : nullptr;
}

}  // namespace

TxColumn::TxColumn() = default;

TxColumn::~TxColumn() {
    // Cells and attribute runs are owned separately; FreeAll leaves the runs alone, so both calls
    // are needed.
    FreeAll();
    DestroyAttrRuns();
}

void TxColumn::Init(uint16_t col, uint16_t tab, TxCellDocument* doc) {
    col_ = col;
    tab_ = tab;
    doc_ = doc;
    // The runs are built from col_, tab_ and doc_, so these three must be set first.
    CreateAttrRuns();
}

// ---------------------------------------------------------------------------
// The entry array

bool TxColumn::SearchEntries(uint16_t row, uint16_t& index) const {
    // Returns true with the entry's index, or false with the index where the row would have to be
    // inserted. Callers rely on the second case to insert in order or to start a walk at the first
    // entry from a row on. An empty column gives 0.
    if (count_ == 0) {
        index = 0;
        return false;
    }
    // Rows ascend strictly from 0 up, so a row's entry never lies past index
    // row: a column filled from its top without gaps answers at once.
    const uint16_t probe = row < count_ ? row : uint16_t(count_ - 1);
    const uint16_t atProbe = rows_[probe];
    if (atProbe == row) {
        index = probe;
        return true;
    }
    // Entry k has a row of at least k, so for a row below count_ the probe can't lie under it.
    // Only the clamped probe can, and then the row belongs behind the last entry.
    if (atProbe < row) {  // only when probe is the last entry
        index = count_;
        return false;
    }
    // The probe itself is already ruled out, so the search ends just before it. With rows 2, 5, 9
    // and row 7 the probe is 9, low runs 0, 1, 2 and the insertion index is 2. The bounds are
    // signed because high reaches -1 when the row lies before the first entry.
    int32_t low = 0;
    int32_t high = int32_t(probe) - 1;
    while (high >= low) {
        int32_t middle = (low + high) / 2;
        uint16_t r = rows_[middle];
        if (r < row) {
            low = middle + 1;
        } else if (row < r) {
            high = middle - 1;
        } else {
            index = uint16_t(middle);
            return true;
        }
    }
    index = uint16_t(low);
    return false;
}

bool TxColumn::GetCellPtr(uint16_t row, TxCell*& cell) const {
    // On a miss the cell is set to null as well, so the caller need not initialise it.
    uint16_t i;
    if (Search(row, i)) {
        cell = CellAt(i);
        return true;
    }
    cell = nullptr;
    return false;
}

bool TxColumn::HasCell(uint16_t row) const {
    uint16_t i;
    return Search(row, i);
}

bool TxColumn::Grow(uint32_t needed) {
    // Makes room for at least needed entries by doubling, which keeps repeated insertion cheap. It
    // returns false beyond kMaxEntries or when memory runs out, and the array is then unchanged.
    if (needed <= limit_) return true;
    if (needed > kMaxEntries) return false;
    uint32_t target = limit_ ? uint32_t(limit_) * 2 : 4;
    // Doubling stops at a full column's rows; past them only what is asked.
    if (target > kRows && needed <= kRows) target = kRows;
    // The larger of doubling and demand wins: with limit_ 8 a need of 9 gives 16, while an empty
    // column asked for 1000 gets 1000 at once. The cap keeps the result within the 16-bit limit_.
    target = RoundUp4(std::min<uint32_t>(std::max(target, needed), kMaxEntries));
    return Resize(uint16_t(target));
}

bool TxColumn::Resize(uint16_t n) {
    // A request below count_ is raised to it, so shrinking never drops entries: n = 5 with 9
    // entries gives 12.
    uint32_t limit = RoundUp4(std::max<uint32_t>(n, count_));
    // Rounding 65535 up gives 65536, which would become 0 in the 16-bit limit_.
    if (limit > kMaxEntries) limit = kMaxEntries;
    if (limit == limit_) return true;
    // Reached only when both the request and count_ are 0, so no cell is lost with the block.
    if (limit == 0) {
        ObFree(cells_);
        cells_ = nullptr;
        rows_ = nullptr;
        limit_ = 0;
        return true;
    }
    // Handles and rows share one block, handles first and the rows right behind the last handle
    // slot. That is why only cells_ is ever freed and why rows_ must be reset together with it.
    auto* block = static_cast<TxCellHandle*>(ObAlloc(limit * (sizeof(TxCellHandle) + sizeof(uint16_t))));
    if (!block) return false;
    auto* rows = reinterpret_cast<uint16_t*>(block + limit);
    if (count_) {
        std::memcpy(block, cells_, count_ * sizeof(TxCellHandle));
        std::memcpy(rows, rows_, count_ * sizeof(uint16_t));
    }
    // The old block goes only after the new one is filled; a failed allocation above therefore
    // leaves the column as it was.
    ObFree(cells_);
    cells_ = block;
    rows_ = rows;
    limit_ = uint16_t(limit);
    return true;
}

bool TxColumn::InsertAt(uint16_t index, uint16_t row, TxCellPtr& cell) {
    // The cell comes in by reference and is released only once there is room. When growing fails,
    // the caller's pointer still owns it. The index must be the insertion index for the row, or
    // the ascending order breaks.
    if (!Grow(uint32_t(count_) + 1)) return false;
    if (index < count_) {
        // Both arrays shift by the same step, since entry i is the pair cells_[i] and rows_[i].
        // The regions overlap, hence memmove.
        std::memmove(cells_ + index + 1, cells_ + index, (count_ - index) * sizeof(TxCellHandle));
        std::memmove(rows_ + index + 1, rows_ + index, (count_ - index) * sizeof(uint16_t));
    }
    cells_[index] = TxCellToHandle(cell.release());
    rows_[index] = row;
    ++count_;
    NoteCell(CellAt(index));
    return true;
}

void TxColumn::RemoveAt(uint16_t index) {
    // Takes the entry out without destroying its cell, so the caller must fetch the pointer
    // beforehand. The run ends are dropped because later entries change their index.
    runEnds_.clear();
    --count_;
    if (index < count_) {
        std::memmove(cells_ + index, cells_ + index + 1, (count_ - index) * sizeof(TxCellHandle));
        std::memmove(rows_ + index, rows_ + index + 1, (count_ - index) * sizeof(uint16_t));
    }
    // The slot that fell free at the end is cleared, so no second handle to a moved or removed
    // cell remains.
    cells_[count_] = 0;
    rows_[count_] = 0;
}

bool TxColumn::PutCell(uint16_t row, TxCellPtr cell) {
    // Takes ownership and replaces a cell already at the row. A null cell, as a failed allocation
    // delivers it, is refused and the old content stays.
    if (!cell) return false;
    // A row behind the last entry needs no search, which makes filling from top to bottom cheap.
    if (count_ == 0 || rows_[count_ - 1] < row) return InsertAt(count_, row, cell);
    uint16_t i;
    if (Search(row, i)) {
        // Putting the very cell that is already there must not delete it, or the entry would point
        // to freed memory.
        if (CellAt(i) != cell.get()) {
            ::DeleteCell(CellAt(i));
            cells_[i] = TxCellToHandle(cell.release());
            NoteCell(CellAt(i));
        } else {
            (void)cell.release();  // the cell the column holds already
        }
        return true;
    }
    return InsertAt(i, row, cell);
}

bool TxColumn::Append(uint16_t row, TxCellPtr cell) {
    if (!cell) return false;
    // A row that isn't behind the last entry goes through PutCell, so callers may append in any
    // order without harming the sort.
    if (count_ && rows_[count_ - 1] >= row) return PutCell(row, std::move(cell));
    return InsertAt(count_, row, cell);
}

void TxColumn::DeleteCell(uint16_t row) {
    uint16_t i;
    if (Search(row, i)) {
        TxCell* cell = CellAt(i);
        // The entry leaves the array before the cell is destroyed, so the array does not point at
        // a dead cell during the deletion.
        RemoveAt(i);
        ::DeleteCell(cell);
    }
}

TxCell* TxColumn::TakeCell(uint16_t row) {
    // Ownership passes to the caller, who has to put the cell elsewhere or delete it; null means
    // that the row had none.
    uint16_t i;
    if (!Search(row, i)) return nullptr;
    TxCell* cell = CellAt(i);
    RemoveAt(i);
    return cell;
}

void TxColumn::ReplaceCellAt(uint16_t index, TxCell* cell) {
    ::DeleteCell(CellAt(index));
    // The previous cell is gone by now, so a caller that needs its note or result must have copied
    // it before the call. Count and row stay the same.
    cells_[index] = TxCellToHandle(cell);
    NoteCell(cell);
}

void TxColumn::FreeAll() {
    // Destroys the cells and their array but leaves attributes and marks as they are. The column
    // can be filled again afterwards, starting from no capacity.
    for (uint16_t i = 0; i < count_; ++i) ::DeleteCell(CellAt(i));
    ObFree(cells_);
    cells_ = nullptr;
    rows_ = nullptr;
    count_ = 0;
    limit_ = 0;
    mayHoldFormulas_ = false;
    runEnds_.clear();
}

bool TxColumn::PutCellWithFormat(uint16_t row, TxCellPtr cell, uint32_t formatKey) {
    if (!PutCell(row, std::move(cell))) return false;
    // The row keeps its present format when that is of a compatible type; only otherwise does the
    // key given here take over.
    if (!IsFormatCompatible(row, formatKey)) ApplyNumberFormat(row, formatKey);
    return true;
}

// ---------------------------------------------------------------------------
// Putting content

void TxColumn::SetString(uint16_t row, const String& text) {
    if (row > TX_MAXROW) return;
    // A null newCell stands for empty text from here on, which means that the row's content is to
    // be cleared.
    TxCell* newCell = nullptr;
    if (!text.IsEmpty()) {
        // The parser receives the row's own key in recognised and may change it. The original is
        // kept to tell whether the text brought a format of its own.
        uint32_t key = GetNumberFormatKey(row);
        uint32_t recognised = key;
        double value = 0.0;
        // The number parser is asked first, then a leading equals sign is tried, and the rest
        // becomes a string. A lone "=" is too short for a formula and stays text, as does "=A1" in
        // a row whose format type is text, provided the parser does not accept it.
        if (ParseNumber(text, recognised, value)) {
            newCell = ObNew<TxValueCell>(value);
            if (!newCell) return;
            if (recognised != key) ApplyNumberFormat(row, recognised);
        } else if (text[0] == '=' && text.Len() >= 2 && GetFormatType(row) != NUMBERFORMAT_TEXT) {
            newCell = ObNew<TxFormulaCell>(doc_, col_, row, tab_, text, key, uint8_t(MM_NONE));
        } else {
            newCell = ObNew<TxStringCell>(text);
        }
        // Without memory for the new cell the old one stays as it was.
        if (!newCell) return;
    }

    // From here i is either the row's entry or its insertion index; no entry has changed since the
    // search, so it can be used directly for both.
    uint16_t i;
    if (!Search(row, i)) {
        if (newCell) {
            // The smart pointer holds the cell in case InsertAt fails, since ownership moves only
            // on success.
            TxCellPtr cell(newCell);
            InsertAt(i, row, cell);
        }
        return;
    }
    TxCell* old = CellAt(i);
    // A note outlives a change of text. It is copied to the new cell, or to a pure note cell when
    // the text was cleared, and this must happen before ReplaceCellAt destroys the old cell.
    if (old->GetNote()) {
        if (newCell) {
            newCell->SetNote(*old->GetNote());
        } else {
            newCell = ObNew<TxNoteCell>(*old->GetNote());
            if (!newCell) return;
        }
        ReplaceCellAt(i, newCell);
    } else if (newCell) {
        ReplaceCellAt(i, newCell);
    } else {
        RemoveAt(i);
        ::DeleteCell(old);
    }
}

void TxColumn::SetValue(uint16_t row, double value) {
    if (row > TX_MAXROW) return;
    // If the new cell can't be allocated, PutCell receives null and the old content remains.
    PutCell(row, TxCellPtr(ObNew<TxValueCell>(value)));
}

void TxColumn::SetNote(uint16_t row, const TxNote& note) {
    // An existing cell takes the note whatever its type. A note cell is created only for a note
    // with text, so an empty one leaves an empty row empty.
    TxCell* cell = GetCell(row);
    if (cell)
        cell->SetNote(note);
    else if (!note.GetText().IsEmpty())
        PutCell(row, TxCellPtr(ObNew<TxNoteCell>(note)));
}

// ---------------------------------------------------------------------------
// The number formatter

NumberFormatter* TxColumn::GetFormatter() const { return doc_ ? doc_->GetFormatter() : nullptr; }

uint16_t TxColumn::GetFormatType(uint16_t row) const {
    // The type comes from the format key in the row's attributes, not from its cell. Without a
    // formatter it is 0.
    NumberFormatter* formatter = GetFormatter();
    return formatter ? formatter->GetFormatType(GetNumberFormatKey(row)) : 0;
}

bool TxColumn::IsDateTimeRow(uint16_t row) const {
    uint16_t type = GetFormatType(row);
    return type == NUMBERFORMAT_DATE || type == NUMBERFORMAT_TIME || type == NUMBERFORMAT_DATETIME;
}

bool TxColumn::ParseNumber(const String& text, uint32_t& key, double& value) const {
    NumberFormatter* formatter = GetFormatter();
    return formatter && formatter->ParseNumber(text, key, value);
}

bool TxColumn::IsFormatCompatible(uint16_t row, uint32_t key) const {
    NumberFormatter* formatter = GetFormatter();
    // Without a formatter the types can't be compared; answering true makes PutCellWithFormat
    // leave the row's format alone.
    if (!formatter) return true;
    return NumberFormatter::IsCompatibleType(formatter->GetFormatType(GetNumberFormatKey(row)),
                                             formatter->GetFormatType(key));
}

// ---------------------------------------------------------------------------
// Reading content

void TxColumn::GetString(uint16_t row, String& out) const {
    TxCell* cell = GetCell(row);
    // A dirty formula computes before its format is read: its result may
    // set the format it is shown in.
    if (TxFormulaCell* f = AsFormula(cell)) f->GetErrCode();
    FormatColor color;
    GetCellOutputString(cell, GetNumberFormatKey(row), out, color, GetFormatter());
}

void TxColumn::GetInputString(uint16_t row, String& out) const {
    TxCell* cell = GetCell(row);
    // Called for its effect, as in GetString: the result must be computed before the format key is
    // read in the next call.
    if (TxFormulaCell* f = AsFormula(cell)) f->GetErrCode();
    GetCellInputString(cell, GetNumberFormatKey(row), out, GetFormatter());
}

void TxColumn::GetValue(uint16_t row, double& out) const {
    // Rows without a number give 0.0: empty rows, strings, notes and formulas whose result is not
    // a value. Use HasValueData to tell these from a real zero.
    out = 0.0;
    TxCell* cell = GetCell(row);
    if (!cell) return;
    if (cell->GetCellType() == CELLTYPE_VALUE) {
        out = static_cast<TxValueCell*>(cell)->GetValue();
    } else if (TxFormulaCell* f = AsFormula(cell)) {
        if (f->IsValue()) f->GetValue(out);
    }
}

double TxColumn::GetValue(uint16_t row) const {
    double v;
    GetValue(row, v);
    return v;
}

void TxColumn::GetFormula(uint16_t row, String& out, bool ownText) const {
    if (TxFormulaCell* f = AsFormula(GetCell(row)))
        f->GetFormula(out, ownText);
    else
        out = String();
}

bool TxColumn::GetNote(uint16_t row, TxNote& out) const {
    TxCell* cell = GetCell(row);
    if (cell) return cell->GetNoteCopy(out);
    out.Clear();
    return false;
}

void TxColumn::GetCellType(uint16_t row, uint16_t& kind) const { kind = GetCellType(row); }

uint16_t TxColumn::GetCellType(uint16_t row) const {
    TxCell* cell = GetCell(row);
    return cell ? cell->GetCellType() : uint16_t(CELLTYPE_NONE);
}

void TxColumn::GetErrCode(uint16_t row, uint16_t& code) const {
    code = 0;
    if (TxFormulaCell* f = AsFormula(GetCell(row))) f->GetErrCode(code);
}

bool TxColumn::HasStringData(uint16_t row) const {
    TxCell* cell = GetCell(row);
    if (!cell) return false;
    // A formula is judged by its result, so it counts as string data here exactly when
    // HasValueData does not count it as a value.
    switch (cell->GetCellType()) {
    case CELLTYPE_STRING:
    case CELLTYPE_EDIT:
        return true;
    case CELLTYPE_FORMULA:
        return !static_cast<TxFormulaCell*>(cell)->IsValue();
    default:
        return false;
    }
}

bool TxColumn::HasValueData(uint16_t row) const {
    TxCell* cell = GetCell(row);
    if (!cell) return false;
    switch (cell->GetCellType()) {
    case CELLTYPE_VALUE:
        return true;
    case CELLTYPE_FORMULA:
        return static_cast<TxFormulaCell*>(cell)->IsValue();
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Moving cells

void TxColumn::MovedFormula(TxFormulaCell& cell, uint16_t oldRow) {
    // Describes the move as a one-row strip across the columns, at the row the cell has now.
    // SetRow must therefore come first. A cell moved from row 4 to row 9 passes row 9 with a row
    // shift of 5.
    cell.UpdateReference(2, 0, cell.GetRow(), tab_, TX_MAXCOL, cell.GetRow(), tab_, 0,
                         int16_t(int32_t(cell.GetRow()) - int32_t(oldRow)), 0, nullptr);
}

uint16_t TxColumn::GetRunEnd(std::vector<uint16_t>& ends, bool ascending, uint16_t i) const {
    // The size is the only sign that the cache is current. A change that keeps count_, such as
    // swapping two cells, must clear runEnds_, or old ends would be returned.
    if (ends.size() != count_) {
        ends.assign(count_, 0);
        // From the last entry up: a value cell continues the run of the next
        // entry when that is a value cell not below it (not above it for a
        // descending run).
        for (uint32_t k = count_; k-- > 0;) {
            const TxCell* cell = CellAt(k);
            if (!cell || cell->GetCellType() != CELLTYPE_VALUE) {
                // Any other kind of cell yields its own index, an empty run, so a caller sees that
                // no run starts here.
                ends[k] = uint16_t(k);
                continue;
            }
            const double v = static_cast<const TxValueCell*>(cell)->GetValue();
            const TxCell* next = k + 1 < count_ ? CellAt(k + 1) : nullptr;
            bool continues = next && next->GetCellType() == CELLTYPE_VALUE;
            if (continues) {
                const double w = static_cast<const TxValueCell*>(next)->GetValue();
                continues = ascending ? w >= v : w <= v;
            }
            // Ends are exclusive and taken over from the entry behind. For the values 1, 3, 2 the
            // ascending ends are 2, 2, 3: the first two form a run and the last stands alone. One
            // backward pass thus serves all later queries.
            ends[k] = continues ? ends[k + 1] : uint16_t(k + 1);
        }
    }
    return ends[i];
}

uint16_t TxColumn::GetAscendingEnd(uint16_t i) const { return GetRunEnd(runEnds_.ascending, true, i); }

uint16_t TxColumn::GetDescendingEnd(uint16_t i) const { return GetRunEnd(runEnds_.descending, false, i); }

void TxColumn::MoveCell(uint16_t fromRow, uint16_t toRow) {
    // Moving a row onto itself has to stop here; otherwise the formula adjustment would run for
    // nothing.
    if (fromRow == toRow) return;
    TxCell* cell = TakeCell(fromRow);
    if (!cell) return;
    // The column owns the cell again after this call, so the raw pointer stays usable below. A
    // cell already at toRow is destroyed. On failure the pointer must not be touched any more.
    if (!PutCell(toRow, TxCellPtr(cell))) return;
    if (TxFormulaCell* f = AsFormula(cell)) {
        f->SetRow(toRow);
        MovedFormula(*f, fromRow);
    }
}

void TxColumn::SwapCellRows(uint16_t row1, uint16_t row2) {
    if (count_ == 0) return;
    uint16_t last = rows_[count_ - 1];
    // Both rows lie behind the last cell, so there is nothing to exchange.
    if (last < row1 && last < row2) return;
    uint16_t i1, i2;
    bool has1 = Search(row1, i1);
    bool has2 = Search(row2, i2);
    if (has1 && has2) {
        // Equal indexes mean equal rows.
        if (i1 == i2) return;
        runEnds_.clear();
        // Only the handles change places; the rows stay, so the order holds. Each formula then
        // learns its new row, and its references are adjusted from the other one.
        std::swap(cells_[i1], cells_[i2]);
        if (TxFormulaCell* f = AsFormula(CellAt(i1))) {
            f->SetRow(row1);
            MovedFormula(*f, row2);
        }
        if (TxFormulaCell* f = AsFormula(CellAt(i2))) {
            f->SetRow(row2);
            MovedFormula(*f, row1);
        }
    } else if (has1) {
        // With a cell on one side only, the swap is a move, and the target row is known to be
        // empty.
        MoveCell(row1, row2);
    } else if (has2) {
        MoveCell(row2, row1);
    }
}

void TxColumn::PermuteRows(uint16_t first, const std::vector<uint16_t>& order, std::vector<TxCellHandle>& byRow) {
    // Row first + i receives what was at first + order[i], so order must hold each offset from 0
    // to n - 1 once. Cells A, B, C with order 2, 0, 1 become C, A, B. byRow is scratch space that
    // the caller can reuse between calls.
    const size_t n = order.size();
    if (count_ == 0 || n == 0) return;
    runEnds_.clear();
    const uint32_t last = uint32_t(first) + uint32_t(n) - 1;
    uint16_t lo = 0;
    Search(first, lo);
    uint16_t hi = lo;
    // Rows ascend strictly, so n entries that start at first and end at last leave no gap. The
    // first test keeps the index of the last one inside the array.
    if (uint32_t(lo) + n <= count_ && rows_[lo] == first && rows_[lo + n - 1] == last) {
        // Every row of the block holds a cell: the rows stay as they are.
        byRow.assign(cells_ + lo, cells_ + lo + n);
        for (size_t i = 0; i < n; ++i) cells_[lo + i] = byRow[order[i]];
        return;
    }
    while (hi < count_ && rows_[hi] <= last) ++hi;
    if (hi == lo) return;
    // With gaps, the block is first spread out with one slot per row, where 0 marks an empty row.
    byRow.assign(n, 0);
    for (uint16_t i = lo; i < hi; ++i) byRow[size_t(rows_[i] - first)] = cells_[i];
    uint16_t k = lo;
    for (size_t i = 0; i < n; ++i) {
        const TxCellHandle cell = byRow[order[i]];
        if (!cell) continue;
        // Writing back in row order keeps the entries sorted. As order is a permutation, exactly
        // as many cells return as were taken, so the slots from lo to hi are filled again. Cells
        // A, none, C with order 2, 0, 1 give C in the first row and A in the second.
        cells_[k] = cell;
        rows_[k] = uint16_t(first + i);
        ++k;
    }
}

void TxColumn::SwapCellWith(uint16_t row, TxColumn& other) {
    if (&other == this) return;
    uint16_t i1, i2;
    bool has1 = Search(row, i1);
    bool has2 = other.Search(row, i2);
    TxFormulaCell* toOther = nullptr;
    TxFormulaCell* toThis = nullptr;
    if (has1 && has2) {
        // Both columns keep their count and rows here; NoteCell is then called on each side for
        // the cell that came in.
        std::swap(cells_[i1], other.cells_[i2]);
        toThis = AsFormula(CellAt(i1));
        toOther = AsFormula(other.CellAt(i2));
        NoteCell(CellAt(i1));
        other.NoteCell(other.CellAt(i2));
    } else if (has1) {
        TxCell* cell = CellAt(i1);
        // The entry leaves its old column before the other takes the cell, so the two never own it
        // together.
        RemoveAt(i1);
        if (!other.PutCell(row, TxCellPtr(cell))) return;
        toOther = AsFormula(cell);
    } else if (has2) {
        TxCell* cell = other.CellAt(i2);
        other.RemoveAt(i2);
        if (!PutCell(row, TxCellPtr(cell))) return;
        toThis = AsFormula(cell);
    }
    // The shift as seen by a cell going to the other column; one coming back gets the negative.
    // Between columns 2 and 5 these are 3 and -3.
    int16_t dCol = int16_t(int32_t(other.col_) - int32_t(col_));
    if (toOther) {
        toOther->SetCol(other.col_);
        toOther->UpdateReference(2, other.col_, 0, other.tab_, other.col_, TX_MAXROW, other.tab_, dCol, 0, 0, nullptr);
    }
    if (toThis) {
        toThis->SetCol(col_);
        toThis->UpdateReference(2, col_, 0, other.tab_, col_, TX_MAXROW, other.tab_, int16_t(-dCol), 0, 0, nullptr);
    }
}

void TxColumn::Swap(TxColumn& other) {
    if (&other == this) return;
    // Exchanges content, marks and attributes, while col_, tab_ and doc_ stay with their column.
    // Only pointers and counts move, so no cell is copied.
    marks_.Swap(other.marks_);
    std::swap(count_, other.count_);
    std::swap(limit_, other.limit_);
    std::swap(cells_, other.cells_);
    std::swap(rows_, other.rows_);
    std::swap(attr_, other.attr_);
    std::swap(mayHoldFormulas_, other.mayHoldFormulas_);
    runEnds_.clear();
    other.runEnds_.clear();
    // A formula cell's column names the column that holds it.
    for (uint16_t i = 0; i < count_; ++i)
        if (TxFormulaCell* f = AsFormula(CellAt(i))) f->SetCol(col_);
    for (uint16_t i = 0; i < other.count_; ++i)
        if (TxFormulaCell* f = AsFormula(other.CellAt(i))) f->SetCol(other.col_);
}

void TxColumn::MoveRowsFrom(uint16_t row1, uint16_t row2, TxColumn& source) {
    // Moves the block's attributes, marks and cells over; cells of this column in rows without a
    // source cell stay.
    if (&source == this) return;
    if (row1 > row2) std::swap(row1, row2);
    if (attr_ && source.attr_) attr_->MoveFrom(row1, row2, *source.attr_);
    source.marks_.MoveTo(row1, row2, marks_);
    uint16_t first, last;
    source.Search(row1, first);
    if (!source.Search(row2, last)) {
        // On a miss, last is an insertion index, and the block's final entry lies one before it.
        // If it is 0, the source has no cell up to row2 and there is nothing to step back to.
        if (last == 0) return;
        --last;
    }
    // An empty stretch shows as crossed indexes: with cells in rows 2 and 8 and the block 3 to 5,
    // first is 1 and last is 0.
    if (first > last || first >= source.count_) return;
    source.runEnds_.clear();
    // The cells themselves are handed over, not copies. The source's entries stay in place during
    // the loop so that its indexes hold, and are cut out in one go below.
    for (uint16_t i = first; i <= last; ++i) PutCell(source.rows_[i], TxCellPtr(source.CellAt(i)));
    uint16_t n = uint16_t(last - first + 1);
    uint16_t tail = uint16_t(source.count_ - last - 1);
    std::memmove(source.cells_ + first, source.cells_ + last + 1, tail * sizeof(TxCellHandle));
    std::memmove(source.rows_ + first, source.rows_ + last + 1, tail * sizeof(uint16_t));
    source.count_ = uint16_t(source.count_ - n);
    for (uint16_t i = source.count_; i < source.count_ + n; ++i) {
        source.cells_[i] = 0;
        source.rows_[i] = 0;
    }
}

// ---------------------------------------------------------------------------
// Deleting by content flags

void TxColumn::DeleteRange(uint16_t firstIndex, uint16_t lastIndex, uint16_t flags) {
    // Both bounds are entry indexes, not rows; the last one is inclusive and is cut to the final
    // entry.
    if (count_ == 0 || firstIndex >= count_) return;
    if (lastIndex >= count_) lastIndex = uint16_t(count_ - 1);
    if (firstIndex > lastIndex) return;
    runEnds_.clear();
    // With the full set of content flags nothing has to be examined, so the entries go as a block
    // with one shift instead of one shift each.
    if ((flags & IDF_CONTENTS) == IDF_CONTENTS) {
        for (uint16_t i = firstIndex; i <= lastIndex; ++i) ::DeleteCell(CellAt(i));
        uint16_t n = uint16_t(lastIndex - firstIndex + 1);
        uint16_t tail = uint16_t(count_ - lastIndex - 1);
        std::memmove(cells_ + firstIndex, cells_ + lastIndex + 1, tail * sizeof(TxCellHandle));
        std::memmove(rows_ + firstIndex, rows_ + lastIndex + 1, tail * sizeof(uint16_t));
        count_ = uint16_t(count_ - n);
        for (uint16_t i = count_; i < count_ + n; ++i) {
            cells_[i] = 0;
            rows_[i] = 0;
        }
        return;
    }
    // i moves on only past entries that stay, because a removal brings the following one to the
    // same index. remaining counts the entries still to look at, so the loop ends after the
    // original range however many were removed.
    uint16_t i = firstIndex;
    uint16_t remaining = uint16_t(lastIndex - firstIndex + 1);
    for (; remaining > 0; --remaining) {
        TxCell* cell = CellAt(i);
        bool selected = false;
        switch (cell->GetCellType()) {
        case CELLTYPE_VALUE:
            // Dates and times are plain value cells; only the format of the row tells them from
            // other numbers.
            selected = (flags & (IsDateTimeRow(rows_[i]) ? IDF_DATETIME : IDF_VALUE)) != 0;
            break;
        case CELLTYPE_STRING:
        case CELLTYPE_EDIT:
            selected = (flags & IDF_STRING) != 0;
            break;
        case CELLTYPE_FORMULA:
            selected = (flags & IDF_FORMULA) != 0;
            break;
        case CELLTYPE_NOTE:
            selected = (flags & IDF_NOTE) != 0;
            break;
        default:
            break;
        }
        if (!selected) {
            ++i;
            continue;
        }
        // Content goes but its note was not selected, so a note cell takes over the entry. If that
        // can't be allocated, the entry is removed together with its note.
        if (!(flags & IDF_NOTE) && cell->GetCellType() != CELLTYPE_NOTE && cell->GetNote()) {
            TxCell* noteCell = ObNew<TxNoteCell>(*cell->GetNote());
            if (noteCell) {
                ReplaceCellAt(i, noteCell);
                ++i;
                continue;
            }
        }
        RemoveAt(i);
        ::DeleteCell(cell);
    }
}

void TxColumn::DeleteArea(uint16_t row1, uint16_t row2, uint16_t flags) {
    if (row1 > row2) std::swap(row1, row2);
    // Attributes go first, since both the whole-column shortcut and the content test below return
    // early.
    if ((flags & IDF_ATTRIB) && attr_) attr_->DeleteAreaAttr(row1, row2);
    // A complete wipe can drop the whole array instead of emptying it entry by entry.
    if (row1 == 0 && row2 >= TX_MAXROW && (flags & IDF_ALL) == IDF_ALL) {
        FreeAll();
        return;
    }
    if (!(flags & IDF_CONTENTS)) return;
    uint16_t first, last;
    Search(row1, first);
    if (!Search(row2, last)) {
        // No cell lies at or before row2, so there is nothing to delete, and stepping back from 0
        // would wrap.
        if (last == 0) return;
        --last;
    }
    if (first <= last && first < count_) DeleteRange(first, last, flags & IDF_CONTENTS);
}

void TxColumn::DeleteMarked(uint16_t flags) {
    // The marks are not changed by DeleteArea, so the iterator stays valid while cells vanish.
    TxMarkRunIterator it(marks_);
    uint16_t first, last;
    while (it.Next(first, last)) DeleteArea(first, last, flags);
}

// ---------------------------------------------------------------------------
// Copying

void TxColumn::CopyToColumn(uint16_t row1, uint16_t row2, TxColumn& target) const {
    if (row1 > row2) std::swap(row1, row2);
    if (attr_ && target.attr_) attr_->CopyTo(row1, row2, 0, *target.attr_, true);
    uint16_t i;
    Search(row1, i);
    // Each cell is cloned for the target's document. Append is quick when the target has nothing
    // behind these rows and otherwise replaces what it finds.
    for (; i < count_ && rows_[i] <= row2; ++i) target.Append(rows_[i], TxCellPtr(CloneCell(target.doc_, *CellAt(i))));
}

void TxColumn::CopyToColumnFlags(uint16_t row1, uint16_t row2, uint16_t flags, TxColumn& target) const {
    if (row1 > row2) std::swap(row1, row2);
    if ((flags & IDF_ATTRIB) && attr_ && target.attr_) attr_->CopyTo(row1, row2, 0, *target.attr_, false);
    // The content flags act only as a switch here: any of them copies the cells in the range
    // whatever their kind. CopyFromColumn is the method that picks by kind.
    if (!(flags & IDF_CONTENTS)) return;
    uint16_t i;
    Search(row1, i);
    for (; i < count_ && rows_[i] <= row2; ++i) target.PutCell(rows_[i], TxCellPtr(CloneCell(target.doc_, *CellAt(i))));
}

void TxColumn::CopyToColumnWithNeighbours(uint16_t row1, uint16_t row2, uint16_t flags, TxColumn& target) const {
    if (row1 > row2) std::swap(row1, row2);
    CopyToColumnFlags(row1, row2, flags, target);
    // When formulas alone are asked for, the rows before and after the block are copied too, so
    // the whole column is covered.
    if (flags == IDF_FORMULA) {
        // At row 0 the subtraction would wrap to 65535; the next line guards the other end in the
        // same way.
        if (row1 > 0) CopyToColumnFlags(0, uint16_t(row1 - 1), flags, target);
        if (row2 < TX_MAXROW) CopyToColumnFlags(uint16_t(row2 + 1), TX_MAXROW, flags, target);
    }
}

void TxColumn::CopyFromColumn(uint16_t row1, uint16_t row2, int16_t rowDelta, uint16_t flags, const TxColumn& source) {
    if (row1 > row2) std::swap(row1, row2);
    if ((flags & IDF_ATTRIB) && attr_ && source.attr_) attr_->CopyFrom(row1, row2, rowDelta, *source.attr_);
    // Within one column only attributes are copied, because PutCell would shift or replace the
    // entries this loop is walking.
    if (!(flags & IDF_CONTENTS) || &source == this) return;
    // The source rows of the block: row1 - delta .. row2 - delta.
    int32_t srcFirst = std::max<int32_t>(0, int32_t(row1) - rowDelta);
    // The delta is target row minus source row. Target rows 10 to 12 with a delta of 7 read source
    // rows 3 to 5, and source row 4 lands in row 11. The 32-bit type lets this go negative, which
    // means that the block lies wholly before the source's first row.
    int32_t srcLast = int32_t(row2) - rowDelta;
    if (srcLast < 0 || srcFirst > TX_MAXROW) return;
    uint16_t i;
    source.Search(uint16_t(srcFirst), i);
    for (; i < source.count_ && int32_t(source.rows_[i]) <= srcLast; ++i) {
        int32_t row = int32_t(source.rows_[i]) + rowDelta;
        if (row > TX_MAXROW || row < 0) continue;
        TxCell* cell = source.CellAt(i);
        TxCell* copy = nullptr;
        switch (cell->GetCellType()) {
        case CELLTYPE_VALUE:
            // The source's own format decides between date and number, as the target row may
            // already have another one.
            if (flags & (source.IsDateTimeRow(source.rows_[i]) ? IDF_DATETIME : IDF_VALUE))
                copy = CloneCell(doc_, *cell);
            break;
        case CELLTYPE_STRING:
        case CELLTYPE_EDIT:
            if (flags & IDF_STRING) copy = CloneCell(doc_, *cell);
            break;
        case CELLTYPE_NOTE:
            if (flags & IDF_NOTE) copy = CloneCell(doc_, *cell);
            break;
        case CELLTYPE_FORMULA:
            // A formula is cloned for the position it will have here, whereas the other kinds
            // carry no position.
            if (flags & IDF_FORMULA)
                copy =
                    TxFormulaCell::CloneAt(doc_, col_, uint16_t(row), tab_, *static_cast<const TxFormulaCell*>(cell));
            break;
        default:
            break;
        }
        if (copy) PutCell(uint16_t(row), TxCellPtr(copy));
    }
}

// ---------------------------------------------------------------------------
// Rows

void TxColumn::InsertRows(uint16_t row, uint16_t count) {
    if (row > TX_MAXROW || count == 0) return;
    // Limits the insertion to the rows from here to the end, which also keeps the sums below
    // within range.
    count = uint16_t(std::min<uint32_t>(count, kRows - row));
    if (attr_) attr_->InsertRows(row, count);
    uint16_t i;
    Search(row, i);
    // Cells pushed past the last row fall off the table.
    while (count_ > i && uint32_t(rows_[count_ - 1]) + count > TX_MAXROW) {
        // Taking entries from the end leaves i valid, and it avoids any shifting.
        TxCell* cell = CellAt(count_ - 1);
        RemoveAt(uint16_t(count_ - 1));
        ::DeleteCell(cell);
    }
    runEnds_.clear();
    // Adding the same amount to all rows from i on keeps them ascending, and the loop above has
    // already dropped those that would pass the last row.
    for (; i < count_; ++i) rows_[i] = uint16_t(rows_[i] + count);
}

void TxColumn::DeleteRows(uint16_t row, uint16_t count) {
    if (row > TX_MAXROW || count == 0) return;
    count = uint16_t(std::min<uint32_t>(count, kRows - row));
    if (attr_) attr_->DeleteRows(row, count);
    // The deleted rows must be empty before the rest moves up, or two entries could end with the
    // same row.
    DeleteArea(row, uint16_t(row + count - 1), IDF_CONTENTS);
    uint16_t i;
    Search(row, i);
    runEnds_.clear();
    // The remaining entries from i on lie at row + count or later, so the subtraction can't go
    // below row.
    for (; i < count_; ++i) rows_[i] = uint16_t(rows_[i] - count);
}

bool TxColumn::TestInsertRows(uint16_t count) const {
    // Checks that no cell would be pushed out: with the last cell two rows before the end, 2
    // passes and 3 does not. The signed type allows for a count larger than the table.
    return count_ == 0 || int32_t(rows_[count_ - 1]) <= int32_t(TX_MAXROW) - int32_t(count);
}

bool TxColumn::TestInsertCol(uint16_t row1, uint16_t row2) const {
    // A column without cells or attributes passes whatever the block; otherwise only cells inside
    // the given rows stand in the way.
    if (IsEmpty() && IsAttrDefault()) return true;
    return IsBlockEmpty(row1, row2);
}

// ---------------------------------------------------------------------------
// Data area queries

bool TxColumn::IsBlockEmpty(uint16_t row1, uint16_t row2) const {
    if (row1 > row2) std::swap(row1, row2);
    uint16_t i;
    Search(row1, i);
    // The search gives the first entry from row1 on; if that is missing or lies past row2, the
    // block holds no cell.
    return i >= count_ || rows_[i] > row2;
}

uint16_t TxColumn::GetEmptyLinesInBlock(uint16_t row1, uint16_t row2, uint16_t direction) const {
    // The result is a distance between rows, so a column without cells gives row2 - row1, one less
    // than the number of rows in the block.
    uint16_t whole = uint16_t(row2 - row1);
    if (count_ == 0) return whole;
    if (direction == DIR_BOTTOM) {
        // Walks up from the last entry to the nearest cell at or before row2: with row2 = 9 and
        // that cell in row 6 the answer is 3. The index is signed so that the loop can end below
        // 0.
        for (int32_t i = int32_t(count_) - 1; i >= 0; --i)
            if (rows_[i] <= row2) return uint16_t(row2 - rows_[i]);
        return whole;
    }
    if (direction == DIR_TOP) {
        for (uint16_t i = 0; i < count_; ++i)
            if (rows_[i] >= row1) return uint16_t(rows_[i] - row1);
        return whole;
    }
    return 0;
}

// An empty column also answers 0 here and in GetLastRow, so ask IsEmpty where that differs from a
// cell in row 0.
uint16_t TxColumn::GetFirstRow() const { return count_ ? rows_[0] : 0; }
uint16_t TxColumn::GetLastRow() const { return count_ ? rows_[count_ - 1] : 0; }

bool TxColumn::GetPrevDataRow(uint16_t& row) const {
    uint16_t i;
    Search(row, i);
    // Hit or miss, the entry before i is the nearest one above the row. On false the caller's row
    // is left unchanged.
    if (i == 0) return false;
    row = rows_[i - 1];
    return true;
}

bool TxColumn::GetNextDataRow(uint16_t& row) const {
    uint16_t i;
    // On a hit i is the row's own entry and must be skipped; on a miss it already points to the
    // next one.
    if (Search(row, i)) ++i;
    if (i >= count_) return false;
    row = rows_[i];
    return true;
}

void TxColumn::FindDataAreaEdge(uint16_t& row, int16_t direction) const {
    if (direction == 0) return;
    uint16_t i;
    // Jumps to the end of a gapless block, or over a gap to the next cell. With cells in rows 2,
    // 3, 4 and 9, going down leads from 2 to 4, then to 9, then to the last row.
    if (Search(row, i)) {
        uint16_t j = i;
        if (direction > 0) {
            while (j + 1 < count_ && rows_[j + 1] == rows_[j] + 1) ++j;
        } else {
            while (j > 0 && rows_[j - 1] + 1 == rows_[j]) --j;
        }
        // A cell already at the edge of its block has not moved, so the search goes on across the
        // gap.
        if (j != i) {
            row = rows_[j];
            return;
        }
    }
    if (direction > 0) {
        uint16_t r = row;
        row = GetNextDataRow(r) ? r : TX_MAXROW;
    } else {
        uint16_t r = row;
        row = GetPrevDataRow(r) ? r : 0;
    }
}

void TxColumn::MarkCellRows(uint16_t row1, uint16_t row2, uint8_t* rowFlags) const {
    uint16_t i;
    Search(row1, i);
    // Flags are only set, never cleared, so several columns can be gathered in one array. Slot 0
    // belongs to row1, and the array must reach as far as row2.
    for (; i < count_ && rows_[i] <= row2; ++i) rowFlags[rows_[i] - row1] = 1;
}

bool TxColumn::FindEditCell(uint16_t row1, uint16_t row2, uint16_t& row) const {
    uint16_t i;
    Search(row1, i);
    for (; i < count_ && rows_[i] <= row2; ++i) {
        if (CellAt(i)->GetCellType() == CELLTYPE_EDIT) {
            row = rows_[i];
            return true;
        }
    }
    return false;
}

void TxColumn::CollectStrings(uint16_t row1, uint16_t row2, TxStrCollection& strings) const {
    uint16_t i;
    Search(row1, i);
    for (; i < count_ && rows_[i] <= row2; ++i) {
        String text;
        GetString(rows_[i], text);
        TxStringData* data = ObNew<TxStringData>(text);
        // An entry the collection does not accept remains ours and has to be deleted here.
        if (data && !strings.Insert(data)) delete data;
    }
}

// ---------------------------------------------------------------------------
// Formula cells

void TxColumn::SetDirtyAll() {
    // A column that never held a formula (most of a loaded table) is not
    // walked: it has none to mark.
    if (!mayHoldFormulas_) return;
    for (uint16_t i = 0; i < count_; ++i)
        if (TxFormulaCell* f = AsFormula(CellAt(i))) f->SetDirty();
}

void TxColumn::InterpretAll() {
    // Cells that a formula read before computed then. The pass is begun
    // at the first dirty formula: a column without one costs nothing more.
    std::optional<TxFormulaCell::Pass> pass;
    for (uint16_t i = 0; i < count_; ++i)
        if (TxFormulaCell* f = AsFormula(CellAt(i)))
            if (f->GetDirty()) {
                if (!pass) pass.emplace(doc_);
                pass->Run(*f);
            }
}

void TxColumn::CompileAll() {
    if (!mayHoldFormulas_) return;
    for (uint16_t i = 0; i < count_; ++i)
        if (TxFormulaCell* f = AsFormula(CellAt(i))) f->CompileRPN();
}

void TxColumn::RecompileIfChangedAll() {
    // Unlike SetDirtyAll and CompileAll, this walks the entries without asking mayHoldFormulas_
    // first.
    for (uint16_t i = 0; i < count_; ++i)
        if (TxFormulaCell* f = AsFormula(CellAt(i))) f->RecompileIfChanged();
}

void TxColumn::UpdateReference(uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2,
                               uint16_t tab2, int16_t dCol, int16_t dRow, int16_t dTab, TxCellDocument* undoDoc) {
    for (uint16_t i = 0; i < count_; ++i)
        if (TxFormulaCell* f = AsFormula(CellAt(i)))
            f->UpdateReference(mode, col1, row1, tab1, col2, row2, tab2, dCol, dRow, dTab, undoDoc);
}

void TxColumn::UpdateInsertTab(uint16_t tab) {
    // A table inserted at 2 turns tables 2 and 3 into 3 and 4. The formula cells get the same
    // message, since they keep positions of their own.
    if (tab_ >= tab) ++tab_;
    for (uint16_t i = 0; i < count_; ++i)
        if (TxFormulaCell* f = AsFormula(CellAt(i))) f->UpdateInsertTab(tab);
}

void TxColumn::UpdateDeleteTab(uint16_t tab) {
    // Only tables behind the deleted one move down; a column on the deleted table itself keeps its
    // number.
    if (tab_ > tab) --tab_;
    for (uint16_t i = 0; i < count_; ++i)
        if (TxFormulaCell* f = AsFormula(CellAt(i))) f->UpdateDeleteTab(tab);
}

void TxColumn::UpdateMoveTab(uint16_t from, uint16_t to) {
    tab_ = TxMovedTab(tab_, from, to);
    for (uint16_t i = 0; i < count_; ++i)
        if (TxFormulaCell* f = AsFormula(CellAt(i))) f->UpdateMoveTab(from, to);
}

void TxColumn::SetTab(uint16_t tab) {
    tab_ = tab;
    for (uint16_t i = 0; i < count_; ++i)
        if (TxFormulaCell* f = AsFormula(CellAt(i))) f->SetTab(tab);
}

bool TxColumn::UsesName(uint16_t row1, uint16_t row2, uint16_t nameIndex) const {
    uint16_t i;
    Search(row1, i);
    for (; i < count_ && rows_[i] <= row2; ++i)
        if (TxFormulaCell* f = AsFormula(CellAt(i)))
            if (f->UsesName(nameIndex)) return true;
    return false;
}

void TxColumn::ReplaceNameIndex(uint16_t row1, uint16_t row2, uint16_t oldIndex, uint16_t newIndex) {
    uint16_t i;
    Search(row1, i);
    for (; i < count_ && rows_[i] <= row2; ++i)
        if (TxFormulaCell* f = AsFormula(CellAt(i))) f->ReplaceNameIndex(oldIndex, newIndex);
}

// ---------------------------------------------------------------------------
// Marks

void TxColumn::ResetMarks() { marks_.Reset(0); }
void TxColumn::SetMarkArea(uint16_t row1, uint16_t row2, bool mark) { marks_.SetMarkArea(row1, row2, mark ? 1 : 0); }
bool TxColumn::IsMarkedArea(uint16_t row1, uint16_t row2) const { return marks_.IsMarkedArea(row1, row2); }
bool TxColumn::HasMarks() const { return marks_.HasMarks(); }
void TxColumn::CopyMarksTo(TxColumn& other) const {
    if (&other != this) other.marks_.CopyFrom(marks_);
}

void TxColumn::FillTest() {
    FreeAll();
    // Reserving first spares the appends below from growing the array again and again.
    Resize(1000);
    for (uint16_t row = 0; row < 1000; ++row) Append(row, TxCellPtr(ObNew<TxValueCell>(1.0)));
}

// ---------------------------------------------------------------------------
// Iterators

TxColumnIterator::TxColumnIterator(const TxColumn& column, uint16_t row1, uint16_t row2)
    : column_(&column), last_(row2) {
    // The start index is found once and then only counted up, so entries must not be inserted or
    // removed while the iterator is in use.
    column.Search(row1, index_);
}

bool TxColumnIterator::Next(uint16_t& row, TxCell*& cell) {
    if (index_ < column_->count_ && column_->rows_[index_] <= last_) {
        row = column_->rows_[index_];
        cell = column_->CellAt(index_);
        ++index_;
        return true;
    }
    row = 0;
    cell = nullptr;
    return false;
}

TxMarkedCellIterator::TxMarkedCellIterator(const TxColumn& column, bool wholeColumn)
    : column_(&column), runs_(column.marks_), whole_(wholeColumn && !column.marks_.HasMarks()) {}

bool TxMarkedCellIterator::Next(uint16_t& index) {
    while (!done_) {
        if (!inRange_) {
            // The full range is offered once and the switch is then cleared. The next round asks
            // the mark runs, which have none, and so ends the iteration.
            if (whole_) {
                first_ = 0;
                last_ = TX_MAXROW;
                whole_ = false;
                done_ = false;
            } else if (!runs_.Next(first_, last_)) {
                done_ = true;
                return false;
            }
            column_->Search(first_, index_);
            inRange_ = true;
        }
        if (index_ < column_->count_ && column_->rows_[index_] <= last_) {
            // Hands out entry indexes, not rows, so they are valid only until the column's entries
            // change.
            index = index_++;
            return true;
        }
        inRange_ = false;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Attributes

void TxColumn::CreateAttrRuns() {
    // Any earlier runs are destroyed first, so repeated calls don't leak. The allocation can leave
    // attr_ null, which is why the methods below test it.
    DestroyAttrRuns();
    attr_ = ObNew<TxAttrRuns>(col_, tab_, static_cast<TxAttrDocument*>(doc_));
}

void TxColumn::DestroyAttrRuns() {
    delete attr_;
    attr_ = nullptr;
}

bool TxColumn::IsAttrDefault() const { return !attr_ || attr_->GetRunCount() == 0 || attr_->IsDefault(); }

uint16_t TxColumn::GetLastAttrRow() const { return IsAttrDefault() ? 0 : attr_->GetLastNonDefaultRow(true); }

uint16_t TxColumn::GetFirstUsedRow() const {
    bool attrUsed = !IsAttrDefault();
    // Without cells GetFirstRow gives 0, which would always win the minimum and hide the first
    // formatted row.
    if (IsEmpty()) return attrUsed ? attr_->GetFirstNonDefaultRow() : 0;
    return attrUsed ? std::min(GetFirstRow(), attr_->GetFirstNonDefaultRow()) : GetFirstRow();
}

uint16_t TxColumn::GetLastUsedRow() const { return std::max(GetLastRow(), GetLastAttrRow()); }

bool TxColumn::IsAttrEqual(const TxColumn& other) const {
    bool has = attr_ && attr_->GetRunCount();
    bool otherHas = other.attr_ && other.attr_->GetRunCount();
    // Columns without runs equal each other but not one that has runs.
    if (!has || !otherHas) return has == otherHas;
    return attr_->IsEqual(*other.attr_);
}

uint32_t TxColumn::GetNumberFormatKey(uint16_t row) const {
    // Falls back to key 0 when the column has no runs or these have no pool.
    const PlxPoolItem* item = GetPatternItem(row, ATTR_VALUE_FORMAT);
    return item ? static_cast<const TxNumberFormatItem*>(item)->GetValue() : 0;
}

const TxCellPattern* TxColumn::GetPattern(uint16_t row) const { return attr_ ? attr_->GetPattern(row) : nullptr; }

const PlxPoolItem* TxColumn::GetPatternItem(uint16_t row, uint16_t which) const {
    if (!attr_ || !attr_->GetPool()) return nullptr;
    return &attr_->GetItem(row, which);
}

void TxColumn::SetPattern(uint16_t row, const TxCellPattern* pattern, bool put) {
    if (attr_) attr_->SetPattern(row, pattern, put);
}

void TxColumn::SetPatternArea(uint16_t row1, uint16_t row2, const TxCellPattern* pattern, bool put) {
    if (attr_) attr_->SetPatternArea(row1, row2, pattern, put);
}

namespace {

// The cache's result for one row: set without put (the cache gave one
// reference for it) when it differs, else that reference goes back.
void ApplyCacheToRow(TxAttrRuns& runs, uint16_t row, PlxItemPoolCache& cache) {
    const TxCellPattern* old = runs.GetPattern(row);
    if (!old) return;
    const auto* result = static_cast<const TxCellPattern*>(&cache.ApplyTo(*old));
    if (result != old)
        runs.SetPattern(row, result, false);
    else
        runs.GetPool()->Remove(*result);
}

}  // namespace

void TxColumn::ApplyPatternItem(uint16_t row, const PlxPoolItem& item) {
    if (!attr_ || !attr_->GetPool()) return;
    PlxItemPoolCache cache(attr_->GetPool(), &item);
    ApplyCacheToRow(*attr_, row, cache);
}

void TxColumn::ApplyPatternToRow(uint16_t row, const TxCellPattern& pattern) {
    if (!attr_ || !attr_->GetPool()) return;
    PlxItemPoolCache cache(attr_->GetPool(), &pattern.GetItemSet());
    ApplyCacheToRow(*attr_, row, cache);
}

void TxColumn::ApplyPatternArea(uint16_t row1, uint16_t row2, const TxCellPattern& pattern) {
    if (!attr_ || !attr_->GetPool()) return;
    PlxItemPoolCache cache(attr_->GetPool(), &pattern.GetItemSet());
    // A single cache serves the whole area, so the merge of the pattern's items is prepared only
    // once.
    attr_->ApplyCacheArea(row1, row2, cache);
}

int32_t TxColumn::ApplyCacheToMarked(PlxItemPoolCache& cache) {
    TxMarkRunIterator it(marks_);
    uint16_t first, last;
    // Gives -1 when nothing is marked, 0 when the last run is the whole column, otherwise the last
    // marked row: the runs 2 to 4 and 8 to 9 give 9. A mark on row 0 alone gives 0 too.
    int32_t result = -1;
    while (it.Next(first, last)) {
        if (attr_) attr_->ApplyCacheArea(first, last, cache);
        result = (first == 0 && last == TX_MAXROW) ? 0 : last;
    }
    return result;
}

void TxColumn::ApplyStyleToRow(uint16_t row, TxStyleSheet* sheet) {
    const TxCellPattern* old = GetPattern(row);
    // This also covers a column without runs, so attr_ can be used below without a further test.
    if (!old) return;
    TxCellPattern copy(*old);
    copy.SetStyleSheet(sheet);
    // The pattern is a local variable, so it is put into the pool; the runs must not keep its
    // address.
    attr_->SetPattern(row, &copy, true);
}

void TxColumn::ApplyStyleArea(uint16_t row1, uint16_t row2, TxStyleSheet* sheet) {
    if (attr_) attr_->ApplyStyleArea(row1, row2, sheet);
}

void TxColumn::ApplyStyleMarked(TxStyleSheet* sheet) {
    if (!attr_) return;
    TxMarkRunIterator it(marks_);
    uint16_t first, last;
    while (it.Next(first, last)) attr_->ApplyStyleArea(first, last, sheet);
}

void TxColumn::ApplyLineStyleMarked(const BorderLine* line, bool replace) {
    // A replacement needs a line to replace with; without replace a null line is passed on.
    if (!attr_ || (replace && !line)) return;
    TxMarkRunIterator it(marks_);
    uint16_t first, last;
    while (it.Next(first, last)) attr_->ApplyLineStyleArea(first, last, line, replace);
}

TxStyleSheet* TxColumn::GetStyle(uint16_t row) const {
    const TxCellPattern* p = GetPattern(row);
    return p ? p->GetStyleSheet() : nullptr;
}

namespace {

// Folds the styles of the runs over the rows into style: the one they share,
// or null once two differ or one has none.
void CollectStyle(const TxAttrRuns& runs, uint16_t row1, uint16_t row2, TxStyleSheet*& style, bool& found,
                  bool& mixed) {
    // The style, found and mixed are carried from call to call, so GetSelectionStyle can fold
    // several marked blocks as if they were one.
    TxAttrRunIterator it(runs, row1, row2);
    uint16_t first, last;
    while (const TxCellPattern* p = it.Next(first, last)) {
        TxStyleSheet* s = p->GetStyleSheet();
        if (!found) {
            found = true;
            style = s;
        } else if (s != style) {
            mixed = true;
        }
        // A run without a style settles the result even when it comes first, so the walk can stop.
        if (!s) mixed = true;
        if (mixed) {
            style = nullptr;
            return;
        }
    }
}

}  // namespace

TxStyleSheet* TxColumn::GetSelectionStyle(bool& found) const {
    // found tells the two kinds of null apart: false when no pattern was looked at, true when the
    // styles differ or one is missing.
    found = false;
    if (!attr_) return nullptr;
    TxStyleSheet* style = nullptr;
    bool mixed = false;
    TxMarkRunIterator it(marks_);
    uint16_t first, last;
    while (!mixed && it.Next(first, last)) CollectStyle(*attr_, first, last, style, found, mixed);
    return mixed ? nullptr : style;
}

TxStyleSheet* TxColumn::GetAreaStyle(uint16_t row1, uint16_t row2, bool& found) const {
    found = false;
    if (!attr_) return nullptr;
    TxStyleSheet* style = nullptr;
    bool mixed = false;
    CollectStyle(*attr_, row1, row2, style, found, mixed);
    return mixed ? nullptr : style;
}

void TxColumn::FindStyleUsage(const TxStyleSheet* sheet, uint8_t* rows, bool reset) {
    if (attr_) attr_->FindStyleUsage(sheet, rows, reset);
}

bool TxColumn::IsStyleUsed(const TxStyleSheet* sheet) const { return attr_ && attr_->IsStyleUsed(sheet); }

void TxColumn::MergePatternArea(uint16_t row1, uint16_t row2, std::unique_ptr<PlxItemSet>& set) const {
    if (attr_) attr_->MergePatternArea(row1, row2, set);
}

void TxColumn::MergeSelectionPattern(std::unique_ptr<PlxItemSet>& set) const {
    if (!attr_) return;
    // The same set goes through all marked blocks, so each merges into what the earlier ones
    // gathered.
    TxMarkRunIterator it(marks_);
    uint16_t first, last;
    while (it.Next(first, last)) attr_->MergePatternArea(first, last, set);
}

bool TxColumn::HasAttrib(uint16_t row1, uint16_t row2, uint16_t flags) const {
    return attr_ && attr_->HasAttrib(row1, row2, flags);
}

bool TxColumn::HasAttribMarked(uint16_t flags) const {
    if (!attr_) return false;
    TxMarkRunIterator it(marks_);
    uint16_t first, last;
    while (it.Next(first, last))
        if (attr_->HasAttrib(first, last, flags)) return true;
    return false;
}

bool TxColumn::ExtendMerge(uint16_t /*col*/, uint16_t row1, uint16_t row2, uint16_t& lastCol, uint16_t& lastRow,
                           bool refresh) {
    // The runs know their own column.
    return attr_ && attr_->ExtendMerge(row1, row2, lastCol, lastRow, refresh);
}

void TxColumn::GetBlockFrame(BoxItem& frame, BoxInfoItem& info, uint8_t seen[6], uint16_t row1, uint16_t row2,
                             bool leftEdge, bool rightEdge) const {
    if (attr_) attr_->GetBlockFrame(frame, info, seen, row1, row2, leftEdge, rightEdge);
}

bool TxColumn::ApplyBlockFrame(const BoxItem& frame, const BoxInfoItem& info, uint16_t row1, uint16_t row2,
                               bool leftEdge, bool rightEdge) {
    return attr_ && attr_->ApplyBlockFrame(frame, info, row1, row2, leftEdge, rightEdge);
}

bool TxColumn::ApplyMergeFlags(uint16_t row1, uint16_t row2, uint16_t bits) {
    return attr_ && attr_->ApplyMergeFlags(row1, row2, bits);
}

bool TxColumn::RemoveMergeFlags(uint16_t row1, uint16_t row2, uint16_t bits) {
    return attr_ && attr_->RemoveMergeFlags(row1, row2, bits);
}

void TxColumn::ApplyNumberFormat(uint16_t row, uint32_t key) { ApplyPatternItem(row, TxNumberFormatItem(key)); }

// ---------------------------------------------------------------------------
// Protected content and ranges copied between tables

void TxColumn::RemoveHiddenContent(uint16_t row1, uint16_t row2) {
    if (!attr_ || !attr_->GetPool()) return;
    TxAttrRunIterator it(*attr_, row1, row2);
    uint16_t first, last;
    while (const TxCellPattern* p = it.Next(first, last)) {
        const auto& prot = static_cast<const TxProtectionItem&>(p->GetItem(ATTR_PROTECTION));
        // Hiding the cell outranks hiding the formula, because then nothing of the content may
        // stay. Only contents are deleted, so the runs being iterated do not change.
        if (prot.GetHideCell()) {
            DeleteArea(first, last, IDF_CONTENTS);
        } else if (prot.GetHideFormula()) {
            uint16_t i;
            Search(first, i);
            for (; i < count_ && rows_[i] <= last; ++i) {
                TxFormulaCell* f = AsFormula(CellAt(i));
                if (!f) continue;
                TxCell* replacement;
                // The formula gives way to its present result, so what is displayed survives
                // without the expression. The result must be read before ReplaceCellAt destroys
                // the formula.
                if (f->IsValue()) {
                    replacement = ObNew<TxValueCell>(f->GetValue());
                } else {
                    String text;
                    f->GetString(text);
                    replacement = ObNew<TxStringCell>(text);
                }
                // Without memory the formula goes all the same: it must not
                // leave the protected document.
                if (replacement) {
                    ReplaceCellAt(i, replacement);
                } else {
                    RemoveAt(i);
                    ::DeleteCell(f);
                    // The next entry has moved to i, so the loop must visit this index again. At 0
                    // the step wraps to 65535, and the increment of the loop returns it to 0.
                    --i;
                }
            }
        }
    }
}

namespace {

bool IsFlaggedForCopy(const TxCellPattern& p) {
    // A range is copied when this one bit is set, whatever other merge flags the pattern has.
    return (static_cast<const TxMergeFlagItem&>(p.GetItem(ATTR_MERGE_FLAG)).GetFlags() & MF_SCENARIO) != 0;
}

}  // namespace

void TxColumn::CopyFlaggedRanges(TxColumn& source) {
    if (&source == this || !source.attr_ || !source.attr_->GetPool()) return;
    TxAttrRunIterator it(*source.attr_, 0, TX_MAXROW);
    uint16_t first, last;
    // The distance from the source's table to this one: from table 1 to table 3 it is 2.
    int16_t dTab = int16_t(int32_t(tab_) - int32_t(source.tab_));
    while (const TxCellPattern* p = it.Next(first, last)) {
        if (!IsFlaggedForCopy(*p)) continue;
        // Clearing first makes rows that are empty in the source empty here as well, instead of
        // keeping their old cells.
        DeleteArea(first, last, IDF_CONTENTS);
        source.CopyToColumnFlags(first, last, IDF_CONTENTS, *this);
        if (doc_) doc_->ExtendPendingChange(col_, first, last, tab_);
        uint16_t i;
        Search(first, i);
        for (; i < count_ && rows_[i] <= last; ++i)
            if (TxFormulaCell* f = AsFormula(CellAt(i))) f->SetTab(tab_);
        // Comes after SetTab, so the copied formulas already name this table when their references
        // are shifted by dTab.
        UpdateReference(1, col_, first, tab_, col_, last, tab_, 0, 0, dTab, nullptr);
    }
    // Compiling waits until all ranges are in place, so it is done once and not after each range.
    CompileAll();
}

bool TxColumn::TestCopyFlaggedRanges(const TxColumn& source) const {
    // A source without attributes has no flagged ranges, so nothing could be overwritten.
    // Otherwise one flagged range that meets a protected row of this column is enough to refuse.
    if (!source.attr_ || !source.attr_->GetPool()) return true;
    TxAttrRunIterator it(*source.attr_, 0, TX_MAXROW);
    uint16_t first, last;
    while (const TxCellPattern* p = it.Next(first, last))
        if (IsFlaggedForCopy(*p) && HasAttrib(first, last, HASATTR_PROTECTED)) return false;
    return true;
}

// The document's operations over areas of several tables: inserting and
// deleting rows and columns with the reference update, copies into other
// documents (undo documents among them), the clip document (copy, cut and
// paste with tiling), the marks that work on whole columns and rows, and the
// embedding area.
#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "core/TxAreaUpdate.h"
#include "core/TxCell.h"
#include "core/TxColumn.h"
#include "core/TxDocument.h"
#include "core/TxFormulaCell.h"
#include "core/TxGlobal.h"
#include "core/TxNamedRange.h"
#include "core/TxTable.h"

namespace {

// Edits that span several tables are done by settling the range and then calling the matching
// method of the tables concerned. Inserting and deleting call UpdateReference first and move the
// cells afterwards; a paste puts the cells in first and updates references after. A copy leaves in
// the clip document an area, the names its formulas use and a cut flag, and a paste reads these
// back and lays the area as tiles over the marked range. Marks have a simple and a multi form, and
// copying or listing them goes through the multi form.
template <typename T>
void Order(T& a, T& b) {
    if (a > b) std::swap(a, b);
}

// Twips to 1/100 mm and back, for the embedding rectangle.
constexpr double kTwipsToHmm = 1.7572990175729903;
// The factors are reciprocals, but both conversions cut off the fraction, so a trip there and back
// can lose one: 1000 twips become 1757, and 1757 becomes 999. SetEmbedded allows for this.
constexpr double kHmmToTwips = 0.5690551181102362;

// Whether a formula cell of the area uses the named range of that index.
bool AreaUsesName(const TxTable& table, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2,
                  uint16_t nameIndex) {
    // The counter is wider than the column numbers, so the loop still ends when col2 is the
    // largest 16-bit value.
    for (uint32_t c = col1; c <= col2; ++c)
        if (table.GetColumn(uint16_t(c))->UsesName(row1, row2, nameIndex)) return true;
    return false;
}

// Only the index numbers in the formulas change here. The run code still holds the old expansion
// until AreaCompileFormulas has gone over the same area.
void AreaReplaceName(TxTable& table, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t oldIndex,
                     uint16_t newIndex) {
    for (uint32_t c = col1; c <= col2; ++c)
        table.GetColumn(uint16_t(c))->ReplaceNameIndex(row1, row2, oldIndex, newIndex);
}

// The run code of the area's formulas is made again (it holds the expanded
// names).
void AreaCompileFormulas(TxTable& table, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2) {
    for (uint32_t c = col1; c <= col2; ++c) {
        TxColumn* column = table.GetColumn(uint16_t(c));
        uint16_t i;
        // The loop needs i at the first entry from row1 on. Entries lie in ascending rows, so it
        // can stop at the first one past row2 without looking at the rest of the column.
        column->Search(row1, i);
        for (; i < column->GetCount() && column->GetEntryRow(i) <= row2; ++i) {
            TxCell* cell = column->GetEntryCell(i);
            if (cell && cell->GetCellType() == CELLTYPE_FORMULA) static_cast<TxFormulaCell*>(cell)->CompileRPN();
        }
    }
}

// One renumbering of named-range references in pasted formulas.
struct NameRenumber {
    // The number the clip uses for the name, and below it the number the same name has in the
    // target document.
    uint16_t from;
    uint16_t to;
};

// The highest index number either list has handed out or holds.
uint32_t HighestNameIndex(const TxNamedRangeList& a, const TxNamedRangeList& b) {
    // The result has 32 bits so that the caller can add to 0xFFFF and see that the sum no longer
    // fits an index number.
    uint32_t high = std::max<uint32_t>(a.GetNextIndex(), b.GetNextIndex());
    for (const TxNamedRangeList* list : {&a, &b})
        for (uint16_t i = 0; i < list->GetCount(); ++i) high = std::max<uint32_t>(high, list->GetRange(i)->GetIndex());
    return high;
}

// The clip's named-range list becomes copies of the doc's names that formulas
// of the area use (on table tab only when oneTable is set).
void CopyNamesToClip(const TxDocument& doc, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, bool oneTable,
                     uint16_t tab, TxDocument& clip) {
    TxNamedRangeList* clipNames = clip.GetRangeName();
    if (!clipNames) return;
    // Names of an earlier copy must not travel with this one.
    clipNames->FreeAll();
    const TxNamedRangeList* names = doc.GetRangeName();
    if (!names) return;
    for (uint16_t i = 0; i < names->GetCount(); ++i) {
        const TxNamedRange* range = names->GetRange(i);
        bool used = false;
        // One table with a use is enough, so the walk ends at the first hit. Tables are searched
        // whether they are selected or not.
        for (uint16_t t = 0; t <= TX_MAXTAB && !used; ++t) {
            if (oneTable && t != tab) continue;
            if (const TxTable* table = doc.GetTable(t))
                used = AreaUsesName(*table, col1, row1, col2, row2, range->GetIndex());
        }
        if (!used) continue;
        // When memory runs out the name is left out and the copy goes on with the others.
        TxNamedRange* copy = new (std::nothrow) TxNamedRange(*range);
        if (!copy) continue;
        // The copy is bound to the clip's context, so that it does not go on working with the
        // source document.
        copy->SetDocument(clip.GetFormulaContext());
        // A successful Insert hands the copy to the list. After a refusal it still belongs to this
        // function and is deleted here.
        if (!clipNames->Insert(copy)) delete copy;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Rows and columns

bool TxDocument::InsertRow(uint16_t col1, uint16_t tab1, uint16_t col2, uint16_t tab2, uint16_t row, uint16_t count) {
    Order(col1, col2);
    Order(tab1, tab2);
    // A range reaching past the last table would insert without updating the
    // references (the update refuses such a range).
    tab2 = std::min<uint16_t>(tab2, TX_MAXTAB);
    if (row > TX_MAXROW || col2 > TX_MAXCOL || tab1 > tab2) return false;
    // Rows past the end are cut from the count: at row TX_MAXROW at most one row can be inserted.
    // The sum is done in 32 bits before it is narrowed again.
    count = uint16_t(std::min<uint32_t>(count, TX_ROWCOUNT - row));
    if (count == 0) return true;
    // Every table is asked before anything changes. One refusal therefore leaves the references
    // and cells of all tables as they were, and the caller gets false.
    for (uint32_t t = tab1; t <= tab2; ++t)
        if (const TxTable* table = GetTable(uint16_t(t)))
            if (!table->TestInsertRow(col1, col2, count)) return false;
    // The moving area is given by its old position: everything from row to the last row goes down
    // by count. For row 5 and count 3, old row 5 becomes row 8.
    UpdateReference(TX_UPDATE_INSDEL, col1, row, tab1, col2, TX_MAXROW, tab2, 0, int16_t(count), 0, nullptr);
    for (uint32_t t = tab1; t <= tab2; ++t)
        if (TxTable* table = GetTable(uint16_t(t))) table->InsertRow(col1, col2, row, count);
    return true;
}

// Takes out the rows in each table of the range and lets what lies below move up. Out-of-range
// input returns without a change, and undoDoc is handed on to the reference update only.
void TxDocument::DeleteRow(uint16_t col1, uint16_t tab1, uint16_t col2, uint16_t tab2, uint16_t row, uint16_t count,
                           TxDocument* undoDoc, bool* outlineChanged) {
    // Set before the early returns, so the caller reads false when nothing was deleted. The tables
    // then get the pointer one after another.
    if (outlineChanged) *outlineChanged = false;
    Order(col1, col2);
    Order(tab1, tab2);
    tab2 = std::min<uint16_t>(tab2, TX_MAXTAB);
    if (row > TX_MAXROW || col2 > TX_MAXCOL || tab1 > tab2) return;
    // After this the deletion ends at the last row at the latest, so row + count is at most one
    // past it.
    count = uint16_t(std::min<uint32_t>(count, TX_ROWCOUNT - row));
    if (count == 0) return;
    // A deletion through the last row updates too: the changed area then
    // starts one past the last row.
    UpdateReference(TX_UPDATE_INSDEL, col1, uint16_t(row + count), tab1, col2,
                    uint16_t(std::max<uint32_t>(TX_MAXROW, row + count)), tab2, 0, int16_t(-int32_t(count)), 0,
                    undoDoc);
    for (uint32_t t = tab1; t <= tab2; ++t)
        if (TxTable* table = GetTable(uint16_t(t))) table->DeleteRow(col1, col2, row, count, outlineChanged);
}

// The counterpart of InsertRow with the axes exchanged: rows row1 to row2 move right from col on.
// It returns true for a count of zero and false when a table refuses, in which case nothing has
// changed.
bool TxDocument::InsertCol(uint16_t row1, uint16_t tab1, uint16_t row2, uint16_t tab2, uint16_t col, uint16_t count) {
    Order(row1, row2);
    Order(tab1, tab2);
    tab2 = std::min<uint16_t>(tab2, TX_MAXTAB);
    if (col > TX_MAXCOL || row2 > TX_MAXROW || tab1 > tab2) return false;
    count = uint16_t(std::min<uint32_t>(count, TX_COLCOUNT - col));
    if (count == 0) return true;
    // As with rows, all tables must agree before the first reference is touched.
    for (uint32_t t = tab1; t <= tab2; ++t)
        if (const TxTable* table = GetTable(uint16_t(t)))
            if (!table->TestInsertCol(row1, row2, count)) return false;
    // The area from col to the last column moves right by count, only within the given rows. The
    // row and table offsets stay 0.
    UpdateReference(TX_UPDATE_INSDEL, col, row1, tab1, TX_MAXCOL, row2, tab2, int16_t(count), 0, 0, nullptr);
    for (uint32_t t = tab1; t <= tab2; ++t)
        if (TxTable* table = GetTable(uint16_t(t))) table->InsertCol(col, row1, row2, count);
    return true;
}

// Deletes columns within rows row1 to row2 of each table. The order is that of DeleteRow: limit
// the count, update the references, then remove the cells.
void TxDocument::DeleteCol(uint16_t row1, uint16_t tab1, uint16_t row2, uint16_t tab2, uint16_t col, uint16_t count,
                           TxDocument* undoDoc, bool* outlineChanged) {
    if (outlineChanged) *outlineChanged = false;
    Order(row1, row2);
    Order(tab1, tab2);
    tab2 = std::min<uint16_t>(tab2, TX_MAXTAB);
    if (col > TX_MAXCOL || row2 > TX_MAXROW || tab1 > tab2) return;
    count = uint16_t(std::min<uint32_t>(count, TX_COLCOUNT - col));
    if (count == 0) return;
    // The area behind the gap moves left. Deleting 2 columns at column 4 moves the area that
    // starts at column 6 by -2, so old column 6 lands on 4. The max keeps the end from falling
    // before the start when the deletion runs through the last column.
    UpdateReference(TX_UPDATE_INSDEL, uint16_t(col + count), row1, tab1,
                    uint16_t(std::max<uint32_t>(TX_MAXCOL, col + count)), row2, tab2, int16_t(-int32_t(count)), 0, 0,
                    undoDoc);
    for (uint32_t t = tab1; t <= tab2; ++t)
        if (TxTable* table = GetTable(uint16_t(t))) table->DeleteCol(row1, row2, col, count, outlineChanged);
}

// Works on the tables GetActiveTable yields, the same choice CopyBlockFromClip makes. A paste thus
// clears just the tables it is about to fill.
void TxDocument::DeleteArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t flags) {
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t)
        if (TxTable* table = GetActiveTable(t)) table->DeleteArea(col1, row1, col2, row2, flags);
}

// Goes to the one table named, whatever GetActiveTable would say about it. A table that does not
// exist is passed over.
void TxDocument::DeleteAreaTab(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t tab,
                               uint16_t flags) {
    if (TxTable* table = GetTable(tab)) table->DeleteArea(col1, row1, col2, row2, flags);
}

// ---------------------------------------------------------------------------
// Copies to other documents

void TxDocument::CopyToDocument(uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2,
                                uint16_t tab2, uint16_t flags, bool flag, TxDocument& dest) const {
    // Both table numbers are tested before they are put in order, so either may be the larger one.
    // A copy onto the document itself is refused.
    if (&dest == this || tab1 > TX_MAXTAB || tab2 > TX_MAXTAB) return;
    Order(tab1, tab2);
    for (uint32_t t = tab1; t <= tab2; ++t) {
        const TxTable* source = GetTable(uint16_t(t));
        TxTable* target = dest.GetTable(uint16_t(t));
        // A table goes to the table of the same number in dest. Where either side has none,
        // nothing is copied and nothing is created.
        if (source && target) source->CopyToDocument(col1, row1, col2, row2, flags, flag, *target);
    }
}

// Fills dest in three parts: the formulas of all tables before the range, those of all tables
// after it, and the tables of the range by their own undo copy. For tables 2 to 3 the first part
// is 0 to 1 and the second starts at 4.
void TxDocument::UndoToDocument(uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2,
                                uint16_t tab2, uint16_t flags, bool flag, TxDocument& dest) const {
    if (&dest == this || tab1 > TX_MAXTAB || tab2 > TX_MAXTAB) return;
    Order(tab1, tab2);
    // The formulas of the tables before and after the range may have had
    // their references changed too: they come back whole.
    if (tab1 > 0) CopyToDocument(0, 0, 0, TX_MAXCOL, TX_MAXROW, uint16_t(tab1 - 1), IDF_FORMULA, false, dest);
    // The test keeps tab2 + 1 within the tables. The test on tab1 above likewise keeps 0 - 1 from
    // wrapping to 65535.
    if (tab2 < TX_MAXTAB) CopyToDocument(0, 0, uint16_t(tab2 + 1), TX_MAXCOL, TX_MAXROW, TX_MAXTAB, IDF_FORMULA, false, dest);
    for (uint32_t t = tab1; t <= tab2; ++t) {
        const TxTable* source = GetTable(uint16_t(t));
        TxTable* target = dest.GetTable(uint16_t(t));
        if (source && target) source->UndoToDocument(col1, row1, col2, row2, flags, flag, *target);
    }
}

// ---------------------------------------------------------------------------
// The clip document

void TxDocument::CopyToClip(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, bool cut, TxDocument* clip) {
    // A clip document is not itself a source for copying.
    if (clip_) return;
    TxDocument* clipDoc = clip ? clip : GetClipDocument();
    // A document handed in by the caller must be a clip document too, otherwise nothing is done to
    // it.
    if (!clipDoc || clipDoc == this || !clipDoc->clip_) return;
    Order(col1, col2);
    Order(row1, row2);
    col2 = std::min<uint16_t>(col2, TX_MAXCOL);
    row2 = std::min<uint16_t>(row2, TX_MAXROW);
    // Only columns and rows count in the clip's corners, so the table is 0 here. Which tables the
    // clip holds is asked with HasTable when pasting.
    clipDoc->clipStart_ = TxAddress(col1, row1, 0);
    clipDoc->clipEnd_ = TxAddress(col2, row2, 0);
    clipDoc->ResetClip(*this);
    CopyNamesToClip(*this, col1, row1, col2, row2, false, 0, *clipDoc);
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t) {
        const TxTable* table = GetTable(t);
        TxTable* target = clipDoc->GetTable(t);
        // Tables that are not selected give no cells, though a name used only there still enters
        // the clip's list.
        if (table && target && table->IsSelected()) table->CopyToTable(col1, row1, col2, row2, *target);
    }
    // Nothing is removed from the source here. The flag decides whether a later paste updates
    // references as a move or as a copy.
    clipDoc->cut_ = cut;
}

// Copies the area of a single table into the clip document, whether or not the table is selected,
// and never as a cut.
void TxDocument::CopyTabToClip(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t tab) {
    if (clip_) return;
    TxDocument* clipDoc = GetClipDocument();
    if (!clipDoc || clipDoc == this) return;
    Order(col1, col2);
    Order(row1, row2);
    col2 = std::min<uint16_t>(col2, TX_MAXCOL);
    row2 = std::min<uint16_t>(row2, TX_MAXROW);
    clipDoc->clipStart_ = TxAddress(col1, row1, 0);
    clipDoc->clipEnd_ = TxAddress(col2, row2, 0);
    // The table keeps its number in the clip. After a copy of table 3 the clip's first table may
    // be 3, which is why pasting looks for the first one that exists.
    clipDoc->ResetClipTab(*this, tab);
    CopyNamesToClip(*this, col1, row1, col2, row2, true, tab, *clipDoc);
    const TxTable* table = GetTable(tab);
    TxTable* target = clipDoc->GetTable(tab);
    if (table && target) table->CopyToTable(col1, row1, col2, row2, *target);
    // Clears what an earlier cut may have left, or the next paste would update references as a
    // move.
    clipDoc->cut_ = false;
}

// Pastes one tile: first the cells into all target tables, then the reference update for each. The
// pairs of tables are kept in between because the table offset differs from pair to pair.
void TxDocument::CopyBlockFromClip(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, int16_t colOffset,
                                   int16_t rowOffset, uint16_t flags, TxDocument* undoDoc, const TxDocument& clip) {
    // Each target table takes the next clip table in turn; when the clip has
    // fewer tables the walk wraps around to its first.
    std::vector<std::pair<uint16_t, uint16_t>> pasted;  // (table here, clip table)
    // With clip tables 0 and 1, targets 0, 1 and 2 take 0, 1 and 0. The wrap by mask needs
    // TX_MAXTAB to be one less than a power of two, and the search for the next table ends only if
    // the clip has at least one. CopyFromClip makes sure of that.
    uint16_t clipTab = 0;
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t) {
        TxTable* table = GetActiveTable(t);
        if (!table) continue;
        while (!clip.HasTable(clipTab)) clipTab = uint16_t((clipTab + 1) & TX_MAXTAB);
        table->CopyFromClip(col1, row1, col2, row2, colOffset, flags, rowOffset, *clip.GetTable(clipTab));
        pasted.emplace_back(t, clipTab);
        clipTab = uint16_t((clipTab + 1) & TX_MAXTAB);
    }
    // Without contents no formulas were pasted, so there are no references to update.
    if (!(flags & IDF_CONTENTS)) return;
    const uint16_t mode = clip.cut_ ? TX_UPDATE_MOVE : TX_UPDATE_COPY;
    // The table offset is target minus clip table: clip table 0 pasted into table 2 gives +2.
    for (const auto& [t, l] : pasted)
        UpdateReference(mode, col1, row1, t, col2, row2, t, colOffset, rowOffset, int16_t(int32_t(t) - int32_t(l)),
                        undoDoc);
}

// Pastes the clip over the marked range, repeating it as often as it fits and cutting the last
// tiles at the edge. The steps depend on their order: names, clearing, tiles with their
// references, then renumbering and compiling.
void TxDocument::CopyFromClip(uint16_t flags, TxDocument* undoDoc, TxDocument* clip, bool clearCut) {
    if (clip_) return;
    TxDocument* clipDoc = clip ? clip : GetClipDocument();
    if (!clipDoc || clipDoc == this || !clipDoc->clip_ || clipDoc->GetTableCount() == 0) return;

    // The conversion table exists only while the tiles are pasted and is dropped right after them.
    formatConv_ = MakeFormatConvTable(*clipDoc);
    // The target is read from the simple mark, so the caller must have set that mark before.
    const uint16_t col1 = markStart_.GetCol(), row1 = markStart_.GetRow();
    const uint16_t col2 = std::min<uint16_t>(markEnd_.GetCol(), TX_MAXCOL);
    const uint16_t row2 = std::min<uint16_t>(markEnd_.GetRow(), TX_MAXROW);

    const uint16_t clipCol = clipDoc->clipStart_.GetCol(), clipRow = clipDoc->clipStart_.GetRow();
    uint16_t endCol = clipDoc->clipEnd_.GetCol(), endRow = clipDoc->clipEnd_.GetRow();
    // Merged cells reaching out of the copied area widen the block. The
    // first clip table stands for all (a copy from later tables has no
    // table 0).
    uint16_t firstClipTab = 0;
    while (!clipDoc->HasTable(firstClipTab)) ++firstClipTab;
    clipDoc->ExtendMerge(clipCol, clipRow, endCol, endRow, firstClipTab, false);
    // w and h are one less than the width and height, so a block of two columns has w = 1. A
    // single cell gives 0 and the step w + 1 is still at least 1, which keeps the tiling moving.
    const uint32_t w = endCol >= clipCol ? endCol - clipCol : 0;
    const uint32_t h = endRow >= clipRow ? endRow - clipRow : 0;

    // The clip's names join this document's list before the formulas are
    // pasted: a formula compiled here finds its names, and its references
    // move with it. Pasted formulas that use a name under another index
    // number here follow it afterwards.
    std::vector<NameRenumber> renumber;
    bool namesAdded = false;
    if (clipDoc->rangeNames_ && rangeNames_) {
        const TxNamedRangeList& clipNames = *clipDoc->rangeNames_;
        for (uint16_t i = 0; i < clipNames.GetCount(); ++i) {
            const TxNamedRange* clipRange = clipNames.GetRange(i);
            uint16_t pos;
            uint16_t index;
            // A name this document already has keeps its own definition. The clip's definition is
            // dropped and the pasted formulas are pointed at the number used here.
            if (rangeNames_->SearchName(clipRange->GetName(), pos)) {
                index = rangeNames_->GetRange(pos)->GetIndex();
            } else {
                TxNamedRange* copy = new (std::nothrow) TxNamedRange(*clipRange);
                if (!copy) continue;
                copy->SetDocument(&context_);
                // The clip's index number is kept only when this list has not
                // given it to another name and will not give it later.
                if (rangeNames_->FindIndex(copy->GetIndex()) || copy->GetIndex() >= rangeNames_->GetNextIndex())
                    copy->SetIndex(0);
                if (!rangeNames_->Insert(copy)) {
                    delete copy;
                    continue;
                }
                // Read only after Insert, because a copy that went in with 0 has no final number
                // before that.
                index = copy->GetIndex();
                namesAdded = true;
            }
            // Names with the same number on both sides need no work in the formulas.
            if (index != clipRange->GetIndex()) renumber.push_back({clipRange->GetIndex(), index});
        }
    }

    // The whole target is cleared once, before the first tile, so no tile can wipe out one already
    // pasted.
    DeleteArea(col1, row1, col2, row2, flags);
    // Target columns 1 to 5 with w = 1 get tiles at 1 and 3 and a last one at 5, cut to one
    // column. The offsets run from the clip's corner: a clip from column 2 pasted at 5 moves by
    // +3. The 32-bit counters can step past the edge without wrapping.
    for (uint32_t r = row1; r <= row2; r += h + 1)
        for (uint32_t c = col1; c <= col2; c += w + 1)
            CopyBlockFromClip(uint16_t(c), uint16_t(r), uint16_t(std::min<uint32_t>(c + w, col2)),
                              uint16_t(std::min<uint32_t>(r + h, row2)), int16_t(int32_t(c) - clipCol),
                              int16_t(int32_t(r) - clipRow), flags, undoDoc, *clipDoc);
    formatConv_.reset();

    if (clipDoc->rangeNames_ && rangeNames_) {
        const TxNamedRangeList& clipNames = *clipDoc->rangeNames_;
        // Only pasted formulas carry the clip's numbers; formulas that stayed
        // in the target keep this document's. The pasted formulas were
        // compiled before their names were here: they compile again.
        if ((namesAdded || !renumber.empty()) && (flags & IDF_FORMULA)) {
            // Two steps over numbers no list uses, so that one renumbering
            // never catches references another has just made.
            const uint32_t temp = HighestNameIndex(clipNames, *rangeNames_) + 1;
            // With 1 to 2 and 2 to 1 and temp 10, references go 1 to 10, 2 to 11, then 10 to 2 and
            // 11 to 1. Done directly, both would end as 1. If the temporary numbers do not fit 16
            // bits, the replacement is made directly in list order.
            const bool viaTemp = temp + renumber.size() <= 0xFFFF;
            for (uint16_t t = 0; t <= TX_MAXTAB; ++t) {
                TxTable* table = GetActiveTable(t);
                if (!table) continue;
                for (size_t k = 0; k < renumber.size(); ++k)
                    AreaReplaceName(*table, col1, row1, col2, row2, renumber[k].from,
                                    viaTemp ? uint16_t(temp + k) : renumber[k].to);
                if (viaTemp)
                    for (size_t k = 0; k < renumber.size(); ++k)
                        AreaReplaceName(*table, col1, row1, col2, row2, uint16_t(temp + k), renumber[k].to);
                // Has to come after the last replacement, since compiling reads the final index
                // numbers. It also runs when names were only added and no number changed.
                AreaCompileFormulas(*table, col1, row1, col2, row2);
            }
        }
    }
    // From here on the same clip pastes as a copy. A caller that still has pasting to do as a move
    // passes false.
    if (clearCut) clipDoc->cut_ = false;
}

// ---------------------------------------------------------------------------
// Marks

bool TxDocument::IsColumnMarked(uint16_t col, uint16_t tab) const {
    // A simple mark decides alone: it must run from the first to the last row and contain the
    // column and table. The column flags are asked only when there is no simple mark.
    if (marked_)
        return markStart_.GetRow() == 0 && markEnd_.GetRow() == TX_MAXROW && col >= markStart_.GetCol() &&
               col <= markEnd_.GetCol() && tab >= markStart_.GetTab() && tab <= markEnd_.GetTab();
    return multiMarked_ && (GetColFlags(col, tab) & CR_MARKED) != 0;
}

// Same rule as for columns, with a simple mark that must reach from the first to the last column.
bool TxDocument::IsRowMarked(uint16_t row, uint16_t tab) const {
    if (marked_)
        return markStart_.GetCol() == 0 && markEnd_.GetCol() == TX_MAXCOL && row >= markStart_.GetRow() &&
               row <= markEnd_.GetRow() && tab >= markStart_.GetTab() && tab <= markEnd_.GetTab();
    return multiMarked_ && (GetRowFlags(row, tab) & CR_MARKED) != 0;
}

// Replaces the marks of dest with those of this document. The copy is made from the marks in the
// tables, so a simple mark is turned into the multi form first and turned back at the end.
void TxDocument::CopyMarksTo(TxDocument& dest) {
    if (&dest == this) return;
    dest.ResetMark();
    MarkToMulti();
    // Without a mark here, dest is left with none, as it has been reset already.
    if (!multiMarked_) return;
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t) {
        const TxTable* table = GetTable(t);
        TxTable* target = dest.GetTable(t);
        if (table && target) table->CopyMarksTo(*target);
    }
    dest.multiStart_ = multiStart_;
    dest.multiEnd_ = multiEnd_;
    MarkToSimple();
    // Set explicitly, since MarkToSimple above may have changed the flag here. It must stand
    // before dest tries to simplify its own marks.
    dest.multiMarked_ = true;
    dest.MarkToSimple();
}

// Spreads the marks of one table to the other selected ones. Only marks held in the tables are
// copied; the document's own corners and flags stay as they are.
void TxDocument::CopyMarksToSelectedTables(uint16_t tab) {
    const TxTable* source = GetTable(tab);
    if (!source) return;
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t) {
        TxTable* table = GetTable(t);
        if (table && t != tab && table->IsSelected()) source->CopyMarksTo(*table);
    }
}

// The caller owns the iterator and must delete it. Null means that the table does not exist or
// that memory ran out.
TxMarkRunIterator* TxDocument::CreateMarkIterator(uint16_t col, uint16_t tab) const {
    const TxTable* table = GetTable(tab);
    const TxColumn* column = table ? table->GetColumn(col) : nullptr;
    return column ? new (std::nothrow) TxMarkRunIterator(column->GetMarks()) : nullptr;
}

// Answers for the first table of the multi mark only. The mark stays in the multi form afterwards,
// so this changes the document's state although it only asks.
uint16_t TxDocument::GetMarkedColumnRanges(std::vector<TxMarkRange>& ranges) {
    ranges.clear();
    MarkToMulti();
    if (!multiMarked_) return 0;
    const TxTable* table = GetTable(multiStart_.GetTab());
    return table ? table->GetMarkedColumnRanges(ranges) : 0;
}

// As for the columns: the list is emptied first, and without a mark or a table it stays empty and
// the result is 0.
uint16_t TxDocument::GetMarkedRowRanges(std::vector<TxMarkRange>& ranges) {
    ranges.clear();
    MarkToMulti();
    if (!multiMarked_) return 0;
    const TxTable* table = GetTable(multiStart_.GetTab());
    return table ? table->GetMarkedRowRanges(ranges) : 0;
}

// ---------------------------------------------------------------------------
// The embedding area

Rectangle TxDocument::GetEmbeddedRect() const {
    const TxTable* table = GetTable(embedStart_.GetTab());
    // Without a table the result is a rectangle whose right and bottom lie before its left and
    // top.
    if (!table) return Rectangle(0, 0, -32767, -32767);
    const uint16_t col1 = embedStart_.GetCol(), row1 = embedStart_.GetRow();
    const uint16_t col2 = std::min<uint16_t>(embedEnd_.GetCol(), TX_MAXCOL);
    const uint16_t row2 = std::min<uint16_t>(embedEnd_.GetRow(), TX_MAXROW);
    int32_t left = 0, top = 0, width = 0, height = 0;
    // The sum covers the columns before the area and gives its left edge. The second test stops it
    // at the sheet's edge if the start lies beyond.
    for (uint32_t c = 0; c < col1 && c <= TX_MAXCOL; ++c) left += table->GetColWidth(uint16_t(c));
    for (uint32_t c = col1; c <= col2; ++c) width += table->GetColWidth(uint16_t(c));
    for (uint32_t r = 0; r < row1 && r <= TX_MAXROW; ++r) top += table->GetRowHeight(uint16_t(r));
    for (uint32_t r = row1; r <= row2; ++r) height += table->GetRowHeight(uint16_t(r));
    // Widths are added in twips and converted once, so the fractions cut off do not pile up from
    // column to column.
    auto hmm = [](int32_t twips) { return int32_t(twips * kTwipsToHmm); };
    return Rectangle(hmm(left), hmm(top), hmm(left + width), hmm(top + height));
}

// Finds the cells under a rectangle in table 0, the reverse of GetEmbeddedRect. The edges are
// turned into twips and the columns and rows are then added up until each edge is reached.
void TxDocument::SetEmbedded(const Rectangle& rect) {
    const TxTable* table = GetTable(0);
    if (!table) return;
    auto twips = [](int32_t hmm) { return int32_t(hmm * kHmmToTwips); };
    const int32_t left = twips(rect.Left()), top = twips(rect.Top());
    const int32_t right = twips(rect.Right()), bottom = twips(rect.Bottom());

    int32_t sum = 0;
    // The + 1 makes up for the lost fraction. With columns 1000 twips wide, a left edge of 1757
    // gives 999, and column 0 is still passed because 1000 is within 999 + 1. The start is column
    // 1.
    uint16_t col = 0;
    while (col < TX_MAXCOL && sum + table->GetColWidth(col) <= left + 1) sum += table->GetColWidth(col++);
    // The walk goes on from the start column, so the end never lies before it. A right edge of
    // 3514 gives 1999, which column 1 reaches with its end at 2000, so the area ends there as
    // well.
    const uint16_t col1 = col;
    while (col < TX_MAXCOL && sum + table->GetColWidth(col) < right) sum += table->GetColWidth(col++);
    const uint16_t col2 = col;

    sum = 0;
    // Rows follow the same two walks, and both stop at TX_MAXROW if the rectangle reaches further.
    uint16_t row = 0;
    while (row < TX_MAXROW && sum + table->GetRowHeight(row) <= top + 1) sum += table->GetRowHeight(row++);
    const uint16_t row1 = row;
    while (row < TX_MAXROW && sum + table->GetRowHeight(row) < bottom) sum += table->GetRowHeight(row++);
    const uint16_t row2 = row;

    SetEmbeddedArea(TxAddress(col1, row1, 0), TxAddress(col2, row2, 0));
}

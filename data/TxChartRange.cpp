/*
 * Keeps the cell areas that charts draw from, together with a copy of their values and generated
 * names, and moves the areas along when cells or sheets change. A range reads its values from the
 * document when it is built and again after each change of place; the chart then reads that copy,
 * not the cells. A range whose cells or sheet are deleted becomes invalid: it stays in the list
 * but has no data and is not written. After loading, UpdateAfterLoad must run once the drawing
 * layer exists, since it ties ranges to embedded objects by name and drops those without one.
 */
#include "data/TxChartRange.h"

#include <algorithm>
#include <utility>

#include "core/TxAddress.h"
#include "core/TxAreaUpdate.h"
#include "core/TxDocument.h"
#include "core/TxDrawLayer.h"
#include "rtools/ObStream.h"

namespace {

// The smallest record: five numbers and an empty name's length.
constexpr uint32_t kMinRecordSize = 12;

bool StreamOk(const ObStream& stream) { return stream.GetError() == ERRCODE_NONE; }

String NumberedName(const char* prefix, uint32_t number) {
    String s(prefix);
    s.AppendNumber(number);
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// TxChartRange

TxChartRange::TxChartRange(TxDocument* doc, uint16_t tab, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2,
                           const String& name)
    : doc_(doc), tab_(std::min(tab, TX_MAXTAB)), name_(name) {
    // The corners may come in any order. They are sorted first and limited afterwards, which keeps
    // them sorted, so the counts in BuildChartData cannot wrap.
    if (col1 > col2) std::swap(col1, col2);
    if (row1 > row2) std::swap(row1, row2);
    col1_ = std::min(col1, TX_MAXCOL);
    col2_ = std::min(col2, TX_MAXCOL);
    row1_ = std::min(row1, TX_MAXROW);
    row2_ = std::min(row2, TX_MAXROW);
    BuildChartData();
}

TxChartRange::TxChartRange(const TxChartRange& other)
    : TxChartData(), doc_(other.doc_), tab_(other.tab_), col1_(other.col1_), row1_(other.row1_), col2_(other.col2_),
      row2_(other.row2_), name_(other.name_), valid_(other.valid_) {
    // The values are read anew instead of copied, so the copy shows the cells as they are now,
    // which may differ from what the source range holds.
    BuildChartData();
}

TxChartRange::TxChartRange(TxDocument* doc, ObStream& stream) : doc_(doc) {
    stream >> tab_ >> col1_ >> row1_ >> col2_ >> row2_ >> name_;
    // A wrapped or outside area is a damaged record, not a chart to draw.
    if (StreamOk(stream) &&
        (tab_ > TX_MAXTAB || col1_ > col2_ || row1_ > row2_ || col2_ > TX_MAXCOL || row2_ > TX_MAXROW))
        stream.SetError(ERRCODE_IO_WRONGFORMAT);
    // After a failed read the corners may be unset or reversed. With valid_ false, BuildChartData
    // returns before it computes sizes from them.
    valid_ = StreamOk(stream);
    BuildChartData();
}

TxChartRange::~TxChartRange() { ClearChartData(); }

bool TxChartRange::Store(ObStream& stream) const {
    stream << tab_ << col1_ << row1_ << col2_ << row2_ << name_;
    return StreamOk(stream);
}

void TxChartRange::BuildChartData() {
    ClearChartData();
    if (!valid_) return;
    // Both corners belong to the area: columns 2 to 4 give 4 - 2 + 1 = 3.
    colCount_ = uint16_t(col2_ - col1_ + 1);
    rowCount_ = uint16_t(row2_ - row1_ + 1);
    // Held column by column, values_[col][row], with indices counted from the area's corner.
    // Without a document the values stay 0.0, but the sizes and names are still set.
    values_.assign(colCount_, std::vector<double>(rowCount_, 0.0));
    if (doc_) {
        for (uint16_t c = 0; c < colCount_; ++c)
            for (uint16_t r = 0; r < rowCount_; ++r)
                values_[c][r] = doc_->GetValue(uint16_t(col1_ + c), uint16_t(row1_ + r), tab_);
    }
    colNames_.reserve(colCount_);
    // Numbered by the position in the sheet, from 1: an area that starts at column index 2 begins
    // with "Spalte 3".
    for (uint16_t c = 0; c < colCount_; ++c) colNames_.push_back(NumberedName("Spalte ", uint32_t(col1_) + c + 1));
    rowNames_.reserve(rowCount_);
    for (uint16_t r = 0; r < rowCount_; ++r) rowNames_.push_back(NumberedName("Zeile ", uint32_t(row1_) + r + 1));
    titles_[0] = String("Titel");
    titles_[1] = String("Untertitel");
    titles_[2] = String("X-Achse");
    titles_[3] = String("Y-Achse");
    titles_[4] = String("Z-Achse");
}

// The counts go to 0 together with the vectors, because GetValue checks its indices against the
// counts alone. The titles stay as they are.
void TxChartRange::ClearChartData() {
    values_.clear();
    colNames_.clear();
    rowNames_.clear();
    colCount_ = 0;
    rowCount_ = 0;
}

void TxChartRange::UpdateChartData() {
    ClearChartData();
    BuildChartData();
}

bool TxChartRange::IsAtCursor(uint16_t col, uint16_t row, uint16_t tab) const {
    return valid_ && tab == tab_ && col >= col1_ && col <= col2_ && row >= row1_ && row <= row2_;
}

// The index counts from the area's first column. The pointer leads into colNames_ and is good only
// until the data is next cleared or rebuilt.
const String* TxChartRange::GetColumnName(uint16_t col) const {
    return col < colNames_.size() ? &colNames_[col] : nullptr;
}

const String* TxChartRange::GetRowName(uint16_t row) const {
    return row < rowNames_.size() ? &rowNames_[row] : nullptr;
}

double TxChartRange::GetValue(uint16_t col, uint16_t row) const {
    return col < colCount_ && row < rowCount_ ? values_[col][row] : 0.0;
}

void TxChartRange::UpdateReference(uint16_t mode, uint16_t cCol1, uint16_t cRow1, uint16_t cTab1, uint16_t cCol2,
                                   uint16_t cRow2, uint16_t cTab2, int16_t dx, int16_t dy, int16_t dz) {
    if (!valid_) return;
    // The adjustment works on copies, so the old area is still there to compare with. An area lies
    // on one sheet, hence both sheet numbers start as tab_.
    uint16_t col1 = col1_, row1 = row1_, tab1 = tab_, col2 = col2_, row2 = row2_, tab2 = tab_;
    bool allDeleted = false;
    if (!UpdateAreaReference(doc_, mode, cCol1, cRow1, cTab1, cCol2, cRow2, cTab2, dx, dy, dz, col1, row1, tab1, col2,
                             row2, tab2, &allDeleted))
        return;
    if (allDeleted) {
        // Nothing is left to draw, but the range is not removed here: the list may be in the
        // middle of its loop over the entries.
        valid_ = false;
        ClearChartData();
        return;
    }
    // An area that kept its place is not read again, which saves a pass over all its cells.
    if (col1 == col1_ && row1 == row1_ && col2 == col2_ && row2 == row2_ && tab1 == tab_) return;
    tab_ = tab1;
    col1_ = col1;
    row1_ = row1;
    col2_ = col2;
    row2_ = row2;
    UpdateChartData();
}

// Does nothing for an invalid range or a sheet number past TX_MAXTAB; otherwise the values are
// read from the new sheet at once.
void TxChartRange::MoveToTable(uint16_t tab) {
    if (!valid_ || tab == tab_ || tab > TX_MAXTAB) return;
    tab_ = tab;
    UpdateChartData();
}

void TxChartRange::Invalidate() {
    valid_ = false;
    ClearChartData();
}

// ---------------------------------------------------------------------------
// TxChartList

bool TxChartList::InsertRange(TxChartRange* range) {
    // The list takes over range in any case. When there is no memory for the entry, range is
    // deleted here, so the caller must not use or delete it after false.
    auto* entry = new (std::nothrow) TxChartListEntry(range);
    if (!entry) {
        delete range;
        return false;
    }
    if (!Insert(entry)) {
        delete entry;
        return false;
    }
    return true;
}

TxChartRange* TxChartList::GetRange(uint16_t i) const {
    const auto* entry = static_cast<const TxChartListEntry*>(At(i));
    return entry ? entry->GetRange() : nullptr;
}

// Where areas overlap, the first in list order wins.
TxChartRange* TxChartList::GetChartAtCursor(uint16_t col, uint16_t row, uint16_t tab) const {
    for (uint16_t i = 0; i < GetCount(); ++i)
        if (TxChartRange* range = GetRange(i); range && range->IsAtCursor(col, row, tab)) return range;
    return nullptr;
}

// Unlike the search by cell, this finds invalid ranges too, so their names still count as taken.
TxChartRange* TxChartList::FindName(const String& name) const {
    for (uint16_t i = 0; i < GetCount(); ++i)
        if (TxChartRange* range = GetRange(i); range && range->GetName() == name) return range;
    return nullptr;
}

bool TxChartList::Load(TxDocument& doc, ObStream& stream) {
    FreeAll();
    uint16_t count = 0;
    stream >> count;
    if (!StreamOk(stream)) return false;
    // A count the rest of the stream cannot hold is a damaged list.
    const uint32_t pos = stream.Tell();
    const uint32_t size = stream.GetStreamSize();
    // Each record needs at least 12 bytes, so a count of 10 with fewer than 120 bytes left is
    // refused before any range is made.
    if (count > TXCOLL_MAXCOUNT || (size >= pos && uint32_t(count) * kMinRecordSize > size - pos)) {
        stream.SetError(ERRCODE_IO_WRONGFORMAT);
        return false;
    }
    bool ok = true;
    for (uint16_t i = 0; ok && i < count; ++i) {
        auto* range = new (std::nothrow) TxChartRange(&doc, stream);
        if (!range) {
            stream.SetError(ERRCODE_IO_OUTOFMEMORY);
            ok = false;
        } else if (!StreamOk(stream)) {
            delete range;
            ok = false;
        } else {
            ok = InsertRange(range);
        }
    }
    // The list is loaded whole or not at all. A failed insert leaves the stream without an error,
    // so one is set here for callers who check only the stream.
    if (!ok) {
        FreeAll();
        if (StreamOk(stream)) stream.SetError(ERRCODE_IO_WRONGFORMAT);
    }
    return ok;
}

bool TxChartList::Store(ObStream& stream) const {
    // The count stands before the records, so the valid ranges are counted in a pass of their own.
    // Both loops must use the same test: of three ranges with one invalid, 2 is written and two
    // records follow.
    uint16_t valid = 0;
    for (uint16_t i = 0; i < GetCount(); ++i)
        if (const TxChartRange* range = GetRange(i); range && range->IsValid()) ++valid;
    stream << valid;
    if (!StreamOk(stream)) return false;
    for (uint16_t i = 0; i < GetCount(); ++i) {
        const TxChartRange* range = GetRange(i);
        if (range && range->IsValid() && !range->Store(stream)) return false;
    }
    return true;
}

void TxChartList::UpdateReference(uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2,
                                  uint16_t row2, uint16_t tab2, int16_t dx, int16_t dy, int16_t dz) {
    for (uint16_t i = 0; i < GetCount(); ++i)
        if (TxChartRange* range = GetRange(i))
            range->UpdateReference(mode, col1, row1, tab1, col2, row2, tab2, dx, dy, dz);
}

// With a sheet inserted at 2, charts on 2 and 3 go to 3 and 4, and those on 1 stay. The move reads
// values at the new number at once, so the document must already have its new sheet order; the
// same holds for deleting and moving sheets.
void TxChartList::UpdateInsertTab(uint16_t tab) {
    for (uint16_t i = 0; i < GetCount(); ++i)
        if (TxChartRange* range = GetRange(i); range && range->GetTab() >= tab)
            range->MoveToTable(uint16_t(range->GetTab() + 1));
}

void TxChartList::UpdateDeleteTab(uint16_t tab) {
    for (uint16_t i = 0; i < GetCount(); ++i) {
        TxChartRange* range = GetRange(i);
        if (!range) continue;
        // With sheet 1 deleted, its charts become invalid, those on 2 go to 1 and those on 0 stay.
        if (range->GetTab() == tab)
            range->Invalidate();
        else if (range->GetTab() > tab)
            range->MoveToTable(uint16_t(range->GetTab() - 1));
    }
}

void TxChartList::UpdateMoveTab(uint16_t from, uint16_t to) {
    for (uint16_t i = 0; i < GetCount(); ++i) {
        TxChartRange* range = GetRange(i);
        if (!range) continue;
        uint16_t t = range->GetTab();
        if (t == from) {
            t = to;
        } else {
            // First closes the gap at from, then opens one at to, so to is the place after the
            // sheet was taken out. Moving 1 to 3 turns 2 into 1 and 3 into 2, while 4 becomes 3
            // and then 4 again.
            if (t > from) --t;
            if (t >= to) ++t;
        }
        range->MoveToTable(t);
    }
}

void TxChartList::UpdateAll() {
    for (uint16_t i = 0; i < GetCount(); ++i)
        if (TxChartRange* range = GetRange(i)) range->UpdateChartData();
}

void TxChartList::UpdateAfterLoad(TxDocument& doc) {
    // One mark per list index. Nothing is removed during the search, so the marks and the list
    // stay in step.
    std::vector<bool> matched(GetCount(), false);
    if (const TxDrawLayer* layer = doc.GetDrawLayer()) {
        for (uint16_t tab = 0; tab < layer->GetPageCount(); ++tab) {
            const TxDrawPage* page = layer->GetPage(tab);
            if (!page) continue;
            for (uint16_t o = 0; o < page->GetObjectCount(); ++o) {
                const DrawObject* object = page->GetObject(o);
                if (object->GetKind() != DRAWOBJ_OLE || !object->HasEmbeddedObject()) continue;
                for (uint16_t i = 0; i < GetCount(); ++i) {
                    TxChartRange* range = GetRange(i);
                    // The loop does not stop at a match, so ranges that share a name are all kept
                    // by one object. A marked range is not read a second time.
                    if (!range || matched[i] || range->GetName() != object->GetPersistName()) continue;
                    matched[i] = true;
                    // The document is set first because the rebuild reads the cells through it.
                    range->SetDocument(&doc);
                    range->UpdateChartData();
                }
            }
        }
    }
    // Runs from the end, so a removal does not shift the entries still to be tested. Without a
    // drawing layer nothing is marked and the list ends up empty.
    for (uint16_t i = GetCount(); i-- > 0;)
        if (!matched[i]) AtFree(i);
}

// ---------------------------------------------------------------------------

void TxInstallChartList() {
    // The present hooks are fetched and only two replaced, so that SetDataListHooks leaves the
    // others as they were.
    TxDataListHooks hooks = GetDataListHooks();
    hooks.makeChartCollection = []() -> TxCollection* { return new (std::nothrow) TxChartList(4, 4); };
    hooks.chartListHasName = [](const TxCollection& list, const String& name) {
        // A collection of another class gives null here and the answer false.
        const auto* charts = dynamic_cast<const TxChartList*>(&list);
        return charts && charts->FindName(name) != nullptr;
    };
    SetDataListHooks(hooks);
}

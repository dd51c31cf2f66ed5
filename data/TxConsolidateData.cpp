/*
 * Gathers the cells of several source areas into a grid of result cells and writes the grid at a
 * destination, either as computed values or as formulas over inserted detail rows. With a label
 * option, a first pass over the areas collects the labels that fix the grid's size. Allocate then
 * makes the arrays, and a second pass maps source columns and rows to grid positions. The size
 * must stay the same from Allocate to Write: both gathering and writing pass over an array that
 * does not have cols_ x rows_ entries. A separate function keeps a stored parameter record in step
 * with cell changes.
 */
#include "data/TxConsolidateData.h"

#include <algorithm>
#include <new>

#include "core/TxAreaUpdate.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxOutline.h"
#include "core/TxParams.h"
#include "core/TxTable.h"

namespace {

constexpr uint16_t kStrError = 118;  // a result without a valid value

// The pivot mask bit that answers a function code; consolidation takes only
// numbers, so both counts count numbers.
uint16_t MaskOf(uint16_t function) {
    // An unlisted code gives 0, for which Write puts 0.0 into the used cells without asking the
    // accumulator.
    switch (function) {
    case TX_SUBTOTAL_AVERAGE:
        return TX_PIVOT_FUNC_AVERAGE;
    case TX_SUBTOTAL_COUNT:
    case TX_SUBTOTAL_COUNTA:
        return TX_PIVOT_FUNC_COUNTNUM;
    case TX_SUBTOTAL_MAX:
        return TX_PIVOT_FUNC_MAX;
    case TX_SUBTOTAL_MIN:
        return TX_PIVOT_FUNC_MIN;
    case TX_SUBTOTAL_PRODUCT:
        return TX_PIVOT_FUNC_PRODUCT;
    case TX_SUBTOTAL_STDDEV:
        return TX_PIVOT_FUNC_STDDEV;
    case TX_SUBTOTAL_STDDEVP:
        return TX_PIVOT_FUNC_STDDEVP;
    case TX_SUBTOTAL_SUM:
        return TX_PIVOT_FUNC_SUM;
    case TX_SUBTOTAL_VAR:
        return TX_PIVOT_FUNC_VAR;
    case TX_SUBTOTAL_VARP:
        return TX_PIVOT_FUNC_VARP;
    default:
        return 0;
    }
}

void Order(uint16_t& a, uint16_t& b) {
    if (a > b) std::swap(a, b);
}

// The key holds the label's exact bytes, so labels that differ only in case or in a trailing space
// are different labels.
std::string Key(const String& text) { return std::string(text.GetStr(), text.Len()); }

}  // namespace

// Answers -1 for an empty or unknown label; AddArea leaves out source columns and rows mapped to
// -1.
int32_t TxConsolidateData::Find(const std::unordered_map<std::string, int32_t>& index, const String& text) {
    if (text.IsEmpty()) return -1;
    const auto it = index.find(Key(text));
    return it == index.end() ? -1 : it->second;
}

void TxConsolidateData::AddLabel(std::vector<String>& labels, std::unordered_map<std::string, int32_t>& index,
                                 const String& text, size_t limit) {
    if (text.IsEmpty() || labels.size() >= limit) return;
    // The index stored for a label is its position in labels, so both must grow together. A
    // duplicate makes emplace fail and is not pushed: "A", "B", "A" gives the labels A and B with
    // the indices 0 and 1, and both "A" columns later add to result column 0.
    if (index.emplace(Key(text), int32_t(labels.size())).second) labels.push_back(text);
}

void TxConsolidateData::Clear() {
    used_.clear();
    values_.clear();
    links_.clear();
    colLabels_.clear();
    rowLabels_.clear();
    colIndex_.clear();
    rowIndex_.clear();
    areaTexts_.clear();
    linkRows_.clear();
    areaCount_ = 0;
    // A count that comes from labels goes back to 0 with them; a count set by position survives,
    // as do the function code and the options.
    if (labelsTop_) cols_ = 0;
    if (labelsLeft_) rows_ = 0;
    cornerSeen_ = false;
    corner_ = String();
}

void TxConsolidateData::SetSize(uint16_t cols, uint16_t rows) {
    Clear();
    cols_ = cols;
    rows_ = rows;
}

void TxConsolidateData::GetSize(uint16_t& cols, uint16_t& rows) const {
    cols = cols_;
    rows = rows_;
}

void TxConsolidateData::SetOptions(uint16_t function, bool labelsTop, bool labelsLeft, bool link) {
    // Clear still sees the previous options here, so the counts of the newly chosen label
    // directions are zeroed again below.
    Clear();
    function_ = function;
    labelsTop_ = labelsTop;
    labelsLeft_ = labelsLeft;
    link_ = link;
    if (labelsTop_) cols_ = 0;
    if (labelsLeft_) rows_ = 0;
}

void TxConsolidateData::CollectLabels(const TxDocument& doc, uint16_t tab, uint16_t col1, uint16_t row1, uint16_t col2,
                                      uint16_t row2) {
    Order(col1, col2);
    Order(row1, row2);
    ++areaCount_;
    // More labels than the table has columns or rows could not be written.
    if (labelsTop_) {
        // With row labels on, the first column holds those labels and its top cell is the corner,
        // so neither is a column label: for columns 2 to 5 the labels come from 3 to 5. The 32-bit
        // counter can pass col2 even when that is the largest 16-bit value.
        for (uint32_t c = uint32_t(col1) + (labelsLeft_ ? 1 : 0); c <= col2; ++c) {
            String text;
            doc.GetString(uint16_t(c), row1, tab, text);
            AddLabel(colLabels_, colIndex_, text, size_t(TX_MAXCOL) + 1);
        }
        // The count covers all areas seen so far and is final only after the last one, which is
        // why Allocate has to wait for the whole label pass.
        cols_ = uint16_t(colLabels_.size());
    }
    if (labelsLeft_) {
        for (uint32_t r = uint32_t(row1) + (labelsTop_ ? 1 : 0); r <= row2; ++r) {
            String text;
            doc.GetString(col1, uint16_t(r), tab, text);
            AddLabel(rowLabels_, rowIndex_, text, size_t(TX_MAXROW) + 1);
        }
        rows_ = uint16_t(rowLabels_.size());
    }
}

// Only the array of the chosen mode is made. An array that already has the right size keeps its
// contents; it is Clear that empties them. Cells lie column by column: with 10 rows, column 2, row
// 3 is entry 23.
void TxConsolidateData::Allocate() {
    const size_t cells = size_t(cols_) * rows_;
    if (link_) {
        if (links_.size() != cells) links_.assign(cells, {});
        if (linkRows_.size() != rows_) linkRows_.assign(rows_, {});
    } else if (values_.size() != cells) {
        values_.assign(cells, TxPivotAccumulator());
    }
    if (used_.size() != cells) used_.assign(cells, 0);
    areaCount_ = 0;
}

void TxConsolidateData::AddArea(const TxDocument& doc, uint16_t tab, uint16_t col1, uint16_t row1, uint16_t col2,
                                uint16_t row2) {
    Order(col1, col2);
    Order(row1, row2);
    ++areaCount_;
    if (labelsTop_ && labelsLeft_) {
        String text;
        doc.GetString(col1, row1, tab, text);
        // The corner text survives only if it is the same in every area. After a mismatch it is
        // empty and stays so, because a later non-empty text differs from it too. cornerSeen_
        // tells the first area from one whose corner is really empty.
        if (!cornerSeen_)
            corner_ = text;
        else if (!corner_.Equals(text))
            corner_ = String();
        cornerSeen_ = true;
    }
    const uint32_t firstCol = uint32_t(col1) + (labelsLeft_ ? 1 : 0);
    const uint32_t firstRow = uint32_t(row1) + (labelsTop_ ? 1 : 0);
    // For each source column and row past the labels, the maps hold the result index or -1.
    // Looking the labels up once here spares a search for every cell.
    std::vector<int32_t> colMap, rowMap;
    for (uint32_t c = firstCol; c <= col2; ++c) {
        if (labelsTop_) {
            String text;
            doc.GetString(uint16_t(c), row1, tab, text);
            colMap.push_back(Find(colIndex_, text));
        } else {
            // By position, the distance from the first data column is the result column: with
            // firstCol 3, source column 5 goes to 2. Columns beyond the result's width are left
            // out.
            colMap.push_back(c - firstCol < cols_ ? int32_t(c - firstCol) : -1);
        }
    }
    for (uint32_t r = firstRow; r <= row2; ++r) {
        if (labelsLeft_) {
            String text;
            doc.GetString(col1, uint16_t(r), tab, text);
            rowMap.push_back(Find(rowIndex_, text));
        } else {
            rowMap.push_back(r - firstRow < rows_ ? int32_t(r - firstRow) : -1);
        }
    }
    const size_t cells = size_t(cols_) * rows_;
    // Without a matching Allocate there is no room for the cells, so nothing is gathered.
    if (link_ ? links_.size() != cells : values_.size() != cells) return;
    for (size_t i = 0; i < colMap.size(); ++i) {
        if (colMap[i] < 0) continue;
        const uint16_t c = uint16_t(firstCol + i);
        for (size_t j = 0; j < rowMap.size(); ++j) {
            if (rowMap[j] < 0) continue;
            const uint16_t r = uint16_t(firstRow + j);
            // A cell without value data adds nothing, so it does not raise a count, and a result
            // cell that gets no values at all stays unused.
            if (!doc.HasValueData(c, r, tab)) continue;
            const size_t cell = Cell(uint16_t(colMap[i]), uint16_t(rowMap[j]));
            if (link_) {
                // Several cells of one area can land in the same result cell when a label repeats;
                // each gets its own entry and later its own detail row.
                links_[cell].push_back(TxAddress(c, r, tab));
            } else {
                values_[cell].Add(doc.GetValue(c, r, tab));
                used_[cell] = 1;
            }
        }
    }
}

// Must run once after each AddArea, since whatever was appended since the last call is taken as
// one area. Without link mode it does nothing, so the caller need not ask.
void TxConsolidateData::FinishLinkArea(const String& areaText) {
    if (!link_ || links_.size() != size_t(cols_) * rows_) return;
    areaTexts_.push_back(areaText);
    for (uint16_t r = 0; r < rows_; ++r) {
        // Every cell of the row is padded to the same length, so that the
        // next area's detail rows start on the same row in every column.
        size_t base = 0;
        // Earlier calls left every list of the row exactly base entries long, so anything beyond
        // base is from the current area, and the subtraction below cannot go under zero. Example
        // with two columns: a first area giving 2 and 1 cells has height 2 and pads the second
        // list with one hole; a second area giving 0 and 1 has height 1, and both lists end at 3.
        for (uint16_t h : linkRows_[r]) base += h;
        size_t height = 0;
        for (uint16_t c = 0; c < cols_; ++c) height = std::max(height, links_[Cell(c, r)].size() - base);
        for (uint16_t c = 0; c < cols_; ++c) {
            std::vector<TxAddress>& list = links_[Cell(c, r)];
            if (list.size() > base) used_[Cell(c, r)] = 1;
            list.resize(base + height, TxAddress(kHole, kHole, kHole));
        }
        // A height of 0 is recorded as well, so that entry a of the row always belongs to
        // areaTexts_[a].
        linkRows_[r].push_back(uint16_t(height));
    }
}

TxConsolidateError TxConsolidateData::Write(TxDocument& doc, uint16_t col, uint16_t row, uint16_t tab) {
    if (!doc.GetTable(tab)) return TX_CONSOLIDATE_NO_TABLE;
    // All limits are tested before the first cell is written. The sums are 32-bit so that they
    // cannot wrap back into the table, and an empty direction skips its test because 0 + 0 - 1
    // would wrap to a huge number. Rows inserted in link mode are not counted here but tested one
    // result row at a time.
    const uint32_t firstCol = uint32_t(col) + (labelsLeft_ ? 1 : 0);
    const uint32_t firstRow = uint32_t(row) + (labelsTop_ ? 1 : 0);
    if (cols_ > 0 && firstCol + cols_ - 1 > TX_MAXCOL) return TX_CONSOLIDATE_TOO_LARGE;
    if (rows_ > 0 && firstRow + rows_ - 1 > TX_MAXROW) return TX_CONSOLIDATE_TOO_LARGE;
    if (firstCol > TX_MAXCOL || firstRow > TX_MAXROW) return TX_CONSOLIDATE_TOO_LARGE;

    // An empty corner is not written, so the destination cell keeps what it holds.
    if (labelsTop_ && labelsLeft_ && !corner_.IsEmpty()) doc.SetString(col, row, tab, corner_);
    if (labelsTop_)
        for (size_t i = 0; i < colLabels_.size(); ++i) doc.SetString(uint16_t(firstCol + i), row, tab, colLabels_[i]);
    if (labelsLeft_)
        for (size_t i = 0; i < rowLabels_.size(); ++i) doc.SetString(col, uint16_t(firstRow + i), tab, rowLabels_[i]);

    const size_t cells = size_t(cols_) * rows_;
    if (!link_) {
        if (values_.size() != cells) return TX_CONSOLIDATE_OK;
        const uint16_t mask = MaskOf(function_);
        for (uint16_t c = 0; c < cols_; ++c)
            for (uint16_t r = 0; r < rows_; ++r) {
                // A result cell without any source value leaves the destination cell as it is,
                // rather than writing 0.
                if (!used_[Cell(c, r)]) continue;
                const TxPivotAccumulator& acc = values_[Cell(c, r)];
                const uint16_t dc = uint16_t(firstCol + c), dr = uint16_t(firstRow + r);
                // Only state 1 stands for a usable result; any other state puts the error text in
                // the cell.
                if (mask != 0 && acc.GetState(mask) != 1)
                    doc.SetString(dc, dr, tab, GetStringResource(kStrError));
                else
                    doc.SetValue(dc, dr, tab, mask ? acc.GetResult(mask) : 0.0);
            }
        return TX_CONSOLIDATE_OK;
    }

    if (links_.size() != cells) return TX_CONSOLIDATE_OK;
    const String& name = GetStringResource(GetSubTotalFuncNameId(function_));
    // pos is the current row in the table, which runs ahead of r as rows are inserted. With
    // firstRow 5 and heights 2, 0 and 3, the details are in 5 to 6 with the summary in 7, row 8
    // has no sources, and the next details are in 9 to 11 with the summary in 12. The row labels
    // written above move down with the insertions and end up beside their summaries.
    uint32_t pos = firstRow;
    for (uint16_t r = 0; r < rows_; ++r, ++pos) {
        size_t height = 0;
        for (uint16_t c = 0; c < cols_; ++c) height = std::max(height, links_[Cell(c, r)].size());
        if (height == 0) continue;
        const TxTable* table = doc.GetTable(tab);
        // The summary goes to pos + height, so that row must still exist, not just the last detail
        // row. Result rows finished before a failure stay in the table.
        if (pos + height > TX_MAXROW || !table->TestInsertRow(0, TX_MAXCOL, uint16_t(height)) ||
            !doc.InsertRow(0, tab, TX_MAXCOL, tab, uint16_t(pos), uint16_t(height)))
            return TX_CONSOLIDATE_TABLE_FULL;
        // Source cells below the inserted rows of the destination table moved
        // with them; the links not yet written follow.
        for (std::vector<TxAddress>& list : links_)
            for (TxAddress& a : list)
                if (a.GetTab() == tab && a.GetRow() != kHole && a.GetRow() >= pos)
                    a.SetRow(uint16_t(a.GetRow() + height));
        for (uint16_t c = 0; c < cols_; ++c) {
            const std::vector<TxAddress>& list = links_[Cell(c, r)];
            const uint16_t dc = uint16_t(firstCol + c);
            bool any = false;
            for (size_t i = 0; i < list.size(); ++i) {
                // A hole keeps its row empty in this column, so that entry i is on row pos + i in
                // every column.
                if (list[i].GetCol() == kHole) continue;
                any = true;
                String text("=");
                String ref;
                MakeRefText(ref, &doc, tab,
                            TxRefAddress(list[i].GetCol(), list[i].GetRow(), list[i].GetTab(), false, false, false));
                text += ref;
                doc.SetString(dc, uint16_t(pos + i), tab, text);
            }
            // A column without a source cell in this result row gets no summary formula either.
            if (!any) continue;
            // The formula spans all detail rows, holes included: with pos 5 and height 2 it covers
            // rows 5 and 6 and is placed in row 7.
            String formula("=");
            formula += name;
            formula += "(";
            String ref;
            MakeCellRefText(ref, false, dc, uint16_t(pos));
            formula += ref;
            formula += ":";
            MakeCellRefText(ref, false, dc, uint16_t(pos + height - 1));
            formula += ref;
            formula += ")";
            doc.SetString(dc, uint16_t(pos + height), tab, formula);
        }
        if (labelsLeft_ && r < rowLabels_.size() && col < firstCol) {
            // Each area's name goes on the first of its detail rows, and areas without rows are
            // passed over. With pos 5 and heights 2, 0 and 1, the first area is named in row 5 and
            // the third in row 7, while the summary in row 8 keeps the plain label.
            uint32_t detail = pos;
            for (size_t a = 0; a < linkRows_[r].size() && a < areaTexts_.size(); ++a) {
                if (linkRows_[r][a] > 0) {
                    String text = rowLabels_[r];
                    text += " / ";
                    text += areaTexts_[a];
                    doc.SetString(col, uint16_t(detail), tab, text);
                }
                detail += linkRows_[r][a];
            }
        }
        // The group ends one row above the summary, which therefore stays visible when the details
        // are hidden.
        const uint16_t last = uint16_t(pos + height - 1);
        if (TxOutlineTable* outline = doc.GetOutlineTable(tab, true)) {
            bool depthChanged = false;
            outline->GetRowArray().Insert(uint16_t(pos), last, depthChanged);
        }
        for (uint32_t h = pos; h <= last; ++h) doc.ShowRow(uint16_t(h), tab, false);
        doc.UpdateOutlineRow(uint16_t(pos), last, tab, false);
        // Now pos is on the summary row; the loop's own step moves it to the next result row.
        pos += uint32_t(height);
    }
    return TX_CONSOLIDATE_OK;
}

namespace {

TxConsolidateError Run(TxDocument& doc, const TxConsolidateParams& params) {
    uint16_t width = 0, height = 0;
    for (const TxArea& a : params.GetAreas()) {
        // Corners may come in either order, and both ends count: columns 5 and 2 give a width of
        // 4.
        width = std::max<uint16_t>(width, uint16_t(std::max(a.nCol1, a.nCol2) - std::min(a.nCol1, a.nCol2) + 1));
        height = std::max<uint16_t>(height, uint16_t(std::max(a.nRow1, a.nRow2) - std::min(a.nRow1, a.nRow2) + 1));
    }
    TxConsolidateData data;
    data.SetSize(width, height);
    data.SetOptions(params.eFunction, params.bByCol, params.bByRow, params.bReferenceData);
    // All labels must be known before any cell is added, because a label from the last area still
    // enlarges the grid; hence two passes over the areas.
    if (params.bByCol || params.bByRow)
        for (const TxArea& a : params.GetAreas())
            if (doc.GetTable(a.nTab)) data.CollectLabels(doc, a.nTab, a.nCol1, a.nRow1, a.nCol2, a.nRow2);
    data.Allocate();
    for (const TxArea& a : params.GetAreas()) {
        if (!doc.GetTable(a.nTab)) continue;
        data.AddArea(doc, a.nTab, a.nCol1, a.nRow1, a.nCol2, a.nRow2);
        String text;
        FormatAreaText(a, text, &doc, false);
        data.FinishLinkArea(text);
    }
    return data.Write(doc, params.nCol, params.nRow, params.nTab);
}

}  // namespace

TxConsolidateError TxConsolidate(TxDocument& doc, const TxConsolidateParams& params) {
    // The working arrays grow with the areas: without memory nothing more is
    // written.
    try {
        // Only a failed allocation becomes an error code; other exceptions go on to the caller.
        // Cells written before it stay in the document.
        return Run(doc, params);
    } catch (const std::bad_alloc&) {
        return TX_CONSOLIDATE_NO_MEMORY;
    }
}

void TxUpdateConsolidateReference(TxConsolidateParams& params, const TxDocument* doc, uint16_t mode, uint16_t col1,
                                  uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2, uint16_t tab2, int16_t dx,
                                  int16_t dy, int16_t dz) {
    std::vector<TxArea> areas;
    // Works on a copy of each area, and the record gets the new list only after the loop. An area
    // that the change does not touch goes back exactly as it was, even with its corners out of
    // order.
    for (TxArea a : params.GetAreas()) {
        uint16_t c1 = std::min(a.nCol1, a.nCol2), c2 = std::max(a.nCol1, a.nCol2);
        uint16_t r1 = std::min(a.nRow1, a.nRow2), r2 = std::max(a.nRow1, a.nRow2);
        uint16_t t1 = a.nTab, t2 = a.nTab;
        bool gone = false;
        if (UpdateAreaReference(doc, mode, col1, row1, tab1, col2, row2, tab2, dx, dy, dz, c1, r1, t1, c2, r2, t2,
                                &gone)) {
            if (gone) continue;
            a = TxArea(t1, c1, r1, c2, r2);
        }
        areas.push_back(a);
    }
    params.SetAreas(areas);
    // The destination is followed as an area of one cell. Only a changed and still existing cell
    // is written back, so a deleted one keeps its old position.
    uint16_t c = params.nCol, r = params.nRow, t = params.nTab, c2 = c, r2 = r, t2 = t;
    bool gone = false;
    if (UpdateAreaReference(doc, mode, col1, row1, tab1, col2, row2, tab2, dx, dy, dz, c, r, t, c2, r2, t2, &gone) &&
        !gone) {
        params.nCol = c;
        params.nRow = r;
        params.nTab = t;
    }
}

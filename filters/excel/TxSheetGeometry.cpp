/*
 * Buffers the layout of one sheet in arrays indexed by column and row, then hands it to the
 * document in as few calls as the data allows. Each class follows the same path: setters store
 * values and note what was touched, and Flush walks the touched part and merges neighbours into
 * groups or runs. Flushing the outline buffer also empties it, while the geometry and the XF runs
 * keep their contents until Reset, which therefore has to come between two sheets. The XF runs
 * fetch their patterns from the XF table during Flush.
 */
#include "filters/excel/TxSheetGeometry.h"

#include <algorithm>

#include "core/TxDocument.h"
#include "core/TxOutline.h"
#include "core/TxTable.h"
#include "filters/excel/TxExcelXfTable.h"

namespace {
// Also sizes the arrays in TxOutlineBuffer::Flush, which are indexed by level; SetLevel clamps to
// it so that those indexes stay in range.
constexpr uint8_t kMaxOutlineDepth = 7;
}

// ---- outline buffer

TxOutlineBuffer::TxOutlineBuffer(uint16_t size) : levels_(size, 0), collapsed_(size, 0) {}

void TxOutlineBuffer::SetLevel(uint16_t index, uint8_t level, bool collapsed) {
    if (index >= levels_.size()) return;
    levels_[index] = std::min(level, kMaxOutlineDepth);
    collapsed_[index] = collapsed ? 1 : 0;
    highest_ = std::max<int32_t>(highest_, index);
}

void TxOutlineBuffer::SetLevels(uint16_t first, uint16_t last, uint8_t level, bool collapsed) {
    for (uint32_t i = first; i <= last && i < levels_.size(); ++i) SetLevel(static_cast<uint16_t>(i), level, collapsed);
}

void TxOutlineBuffer::Clear() {
    std::fill(levels_.begin(), levels_.end(), 0);
    std::fill(collapsed_.begin(), collapsed_.end(), 0);
    highest_ = -1;
}

// A rise in level opens groups and a fall closes them, deepest first. Levels 0, 1, 2, 2, 1 at
// indexes 0..4 open level 1 at 1 and level 2 at 2; index 4 then inserts 2..3, and the extra step
// at 5 inserts 1..4. An empty buffer makes one pass and inserts nothing.
void TxOutlineBuffer::Flush(TxOutlineArray& array) {
    bool open[kMaxOutlineDepth + 1] = {};
    uint16_t start[kMaxOutlineDepth + 1] = {};
    uint8_t depth = 0;
    bool changed = false;
    // One step past the last index closes what is still open there.
    for (int32_t i = 0; i <= highest_ + 1; ++i) {
        const uint8_t level = i <= highest_ ? levels_[static_cast<size_t>(i)] : 0;
        if (level > depth) {
            for (uint8_t d = depth + 1; d <= level; ++d) {
                open[d] = true;
                start[d] = static_cast<uint16_t>(i);
            }
            depth = level;
        } else if (level < depth) {
            for (uint8_t d = depth; d > level; --d) {
                if (!open[d]) continue;
                open[d] = false;
                array.Insert(start[d], static_cast<uint16_t>(i - 1), changed);
            }
            depth = level;
        }
    }
    Clear();
}

// ---- geometry

TxSheetGeometry::TxSheetGeometry(TxDocument& doc, uint16_t defaultColWidth, uint16_t defaultRowHeight)
    : doc_(doc), colWidths_(kCols, -1), rowHeights_(kRows, -1), colUsed_(kCols, 0), rowHidden_(kRows, 0),
      colHidden_(kCols, 0), rowUsed_(kRows, 0), defaultColWidth_(defaultColWidth), defaultRowHeight_(defaultRowHeight) {
}

// The default width and height are left alone and carry over to the next sheet until their setters
// are called.
void TxSheetGeometry::Reset(uint16_t tab) {
    if (tab < 256) tab_ = tab;
    std::fill(colWidths_.begin(), colWidths_.end(), -1);
    std::fill(rowHeights_.begin(), rowHeights_.end(), -1);
    std::fill(colUsed_.begin(), colUsed_.end(), 0);
    std::fill(rowHidden_.begin(), rowHidden_.end(), 0);
    std::fill(colHidden_.begin(), colHidden_.end(), 0);
    std::fill(rowUsed_.begin(), rowUsed_.end(), 0);
}

void TxSheetGeometry::SetColWidths(uint16_t first, uint16_t last, int32_t width) {
    for (uint32_t c = first; c <= last && c < kCols; ++c) {
        colWidths_[c] = width;
        colUsed_[c] = 1;
    }
}

// Marks the columns as used because Flush skips the others, hidden or not. The width is untouched,
// so widths and hiding can arrive in either order.
void TxSheetGeometry::HideCols(uint16_t first, uint16_t last) {
    for (uint32_t c = first; c <= last && c < kCols; ++c) {
        colUsed_[c] = 1;
        colHidden_[c] = 1;
    }
}

void TxSheetGeometry::SetRowHeight(uint16_t row, int32_t height) {
    if (row >= kRows) return;
    rowHeights_[row] = height;
    rowUsed_[row] = 1;
}

void TxSheetGeometry::HideRow(uint16_t row) {
    if (row >= kRows) return;
    rowUsed_[row] = 1;
    rowHidden_[row] = 1;
}

void TxSheetGeometry::Flush() {
    for (uint16_t c = 0; c < kCols; ++c) {
        if (!colUsed_[c]) continue;
        const int32_t w = colWidths_[c] < 0 ? defaultColWidth_ : colWidths_[c];
        // Sizes are stored in 32 bits but passed on in 16, so 70000 is capped at 65535 instead of
        // wrapping round.
        doc_.SetColWidth(c, tab_, static_cast<uint16_t>(std::min<int32_t>(w, 0xFFFF)));
        if (colHidden_[c]) doc_.SetColFlags(c, tab_, doc_.GetColFlags(c, tab_) | CR_HIDDEN);
    }
    // Rows go by runs of equal height: each height change moves the drawing
    // objects below it, so row by row would cost the rows squared.
    auto height = [this](uint32_t r) {
        const int32_t h = rowHeights_[r] < 0 ? defaultRowHeight_ : rowHeights_[r];
        return static_cast<uint16_t>(std::min<int32_t>(h, 0xFFFF));
    };
    for (uint32_t r = 0; r < kRows;) {
        if (!rowUsed_[r]) {
            ++r;
            continue;
        }
        // Heights are compared after the default is filled in: with a default of 255, used rows
        // holding -1, 255 and -1 form one run. An unused row ends the run and keeps the height it
        // has in the document.
        uint32_t end = r;
        while (end + 1 < kRows && rowUsed_[end + 1] && height(end + 1) == height(r)) ++end;
        doc_.SetRowHeightRange(static_cast<uint16_t>(r), static_cast<uint16_t>(end), tab_, height(r));
        r = end + 1;
    }
    // The hidden bit is added to the flags read back, so a row's other flags survive.
    for (uint16_t r = 0; r < kRows; ++r)
        if (rowUsed_[r] && rowHidden_[r]) doc_.SetRowFlags(r, tab_, doc_.GetRowFlags(r, tab_) | CR_HIDDEN);
}

// ---- XF runs

TxXfRuns::TxXfRuns(TxDocument& doc, TxExcelXfTable& xfTable) : doc_(doc), xfTable_(xfTable) {}

// A second call for the same cell replaces the first. A column gets its array on first use, so
// untouched columns cost only a null pointer.
void TxXfRuns::Set(uint16_t col, uint16_t row, uint16_t xf) {
    if (col > 255 || row >= TxSheetGeometry::kRows) return;
    auto& column = cols_[col];
    if (!column) {
        column = std::make_unique<Column>();
        column->xf.assign(128, kNoXf);
    }
    auto& v = column->xf;
    if (row >= v.size()) {
        size_t size;
        if (row >= 7371) {
            size = TxSheetGeometry::kRows;
        } else {
            // Doubling keeps repeated growth cheap, and the second value covers a jump: with 128
            // entries, row 128 gives 256 and row 1000 gives 1006. The result is at least row + 5,
            // so the write below fits. From row 7371 on, the full column is allocated at once.
            size = std::max<size_t>(v.size() * 2, (static_cast<size_t>(row) + 6) & ~size_t{1});
            size = std::min<size_t>(size, TxSheetGeometry::kRows);
        }
        v.resize(size, kNoXf);
    }
    v[row] = xf;
    column->highest = std::max<int32_t>(column->highest, row);
    highestCol_ = std::max<int32_t>(highestCol_, col);
}

void TxXfRuns::Reset(uint16_t tab) {
    for (auto& column : cols_) {
        if (!column) continue;
        std::fill(column->xf.begin(), column->xf.end(), kNoXf);
        column->highest = -1;
    }
    highestCol_ = -1;
    tab_ = tab;
}

// Reports the array's current length, not how many rows were set; one low row already gives 128.
uint32_t TxXfRuns::GetCapacity(uint16_t col) const {
    return col < 256 && cols_[col] ? static_cast<uint32_t>(cols_[col]->xf.size()) : 0;
}

// Rows holding 5, 5, kNoXf, 7, 7 become two areas, 0..1 and 3..4; the gap forms a run of its own
// that is skipped. A run is also skipped when the XF table returns no pattern.
void TxXfRuns::Flush() {
    for (int32_t c = 0; c <= highestCol_; ++c) {
        const Column* column = cols_[c].get();
        if (!column) continue;
        int32_t r = 0;
        while (r <= column->highest) {
            const uint16_t xf = column->xf[static_cast<size_t>(r)];
            int32_t end = r;
            while (end + 1 <= column->highest && column->xf[static_cast<size_t>(end + 1)] == xf) ++end;
            if (xf != kNoXf) {
                if (const TxCellPattern* pattern = xfTable_.GetPattern(xf))
                    doc_.ApplyPatternArea(static_cast<uint16_t>(c), static_cast<uint16_t>(r), static_cast<uint16_t>(c),
                                          static_cast<uint16_t>(end), tab_, *pattern);
            }
            r = end + 1;
        }
    }
}

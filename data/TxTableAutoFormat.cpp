/*
 * Lays the 16 fields of an autoformat entry over a cell area, and reads them back out of one.
 * Applying splits the area into corners, edges and interior; each piece goes through
 * ApplyAutoFormatField, which turns one field into a cell pattern. Capturing samples four rows and
 * four columns, taking number format and items first and the frame after. Both directions number
 * the fields as four rows of four: 0, 3, 12 and 15 are the corners, 5, 6, 9 and 10 the interior.
 */
#include "data/TxTableAutoFormat.h"

#include <algorithm>
#include <utility>

#include "core/TxAddress.h"
#include "core/TxAttrItems.h"
#include "core/TxCellPattern.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxTable.h"
#include "data/TxAutoFormat.h"
#include "numfmt/NumberFormatter.h"
#include "obitems/BoxItem.h"
#include "plxcore/PlxItemSet.h"

namespace {

void Order(uint16_t& a, uint16_t& b) {
    if (a > b) std::swap(a, b);
}

}  // namespace

void TxTableAutoFormat::AutoFormat(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t index) {
    const TxAutoFormat* list = GetAutoFormat();
    const TxAutoFormatData* data = list ? list->GetData(index) : nullptr;
    if (data) AutoFormat(col1, row1, col2, row2, *data);
}

void TxTableAutoFormat::AutoFormat(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2,
                                   const TxAutoFormatData& data) {
    // The corners may come in any order. They are sorted right after this check, and the
    // arithmetic below relies on col1 <= col2 and row1 <= row2.
    if (!ValidColRow(col1, row1) || !ValidColRow(col2, row2) || !doc_.GetTable(tab_)) return;
    Order(col1, col2);
    Order(row1, row2);
    auto apply = [&](uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2, uint16_t field) {
        ApplyAutoFormatField(c1, r1, c2, r2, field, data);
    };
    // A column's inner rows: one block when its two fields agree, else
    // alternating row by row.
    auto innerRows = [&](uint16_t col, uint16_t first, uint16_t second) {
        // Fewer than three rows leave nothing between the corners; rows 4 and 5 would otherwise
        // give a block from 5 to 4.
        if (row2 - row1 < 2) return;
        if (data.IsEqual(first, second)) {
            apply(col, uint16_t(row1 + 1), col, uint16_t(row2 - 1), first);
            return;
        }
        // For rows 2 to 5, row 3 (distance 1) takes the first field and row 4 (distance 2) the
        // second.
        for (uint16_t r = uint16_t(row1 + 1); r < row2; ++r) apply(col, r, col, r, (r - row1) % 2 ? first : second);
    };
    auto innerCols = [&](uint16_t row, uint16_t first, uint16_t second) {
        for (uint32_t c = col1 + 1u; c < col2; ++c)
            apply(uint16_t(c), row, uint16_t(c), row, (c - col1) % 2 ? first : second);
    };

    // In an area of one row or column, corners fall on the same cell, and the later call is
    // applied on top: with one row, 12 follows 0 and 15 follows 3.
    apply(col1, row1, col1, row1, 0);
    innerRows(col1, 4, 8);
    apply(col1, row2, col1, row2, 12);
    apply(col2, row1, col2, row1, 3);
    innerRows(col2, 7, 11);
    apply(col2, row2, col2, row2, 15);
    innerCols(row1, 1, 2);
    innerCols(row2, 13, 14);

    if (col2 - col1 < 2 || row2 - row1 < 2) return;
    const uint16_t ic1 = uint16_t(col1 + 1), ic2 = uint16_t(col2 - 1);
    const uint16_t ir1 = uint16_t(row1 + 1), ir2 = uint16_t(row2 - 1);
    // Looks for the fewest calls. Four equal fields make one block; when 5 equals 9 and 6 equals
    // 10 the rows do not differ, so one strip per column will do; anything else goes cell by cell.
    const bool e56 = data.IsEqual(5, 6), e910 = data.IsEqual(9, 10), e59 = data.IsEqual(5, 9);
    if (e56 && e910 && e59) {
        apply(ic1, ir1, ic2, ir2, 5);
    } else if (e59 && data.IsEqual(6, 10)) {
        for (uint32_t c = ic1; c <= ic2; ++c) apply(uint16_t(c), ir1, uint16_t(c), ir2, (c - ic1) % 2 ? 6 : 5);
    } else {
        for (uint32_t c = ic1; c <= ic2; ++c) {
            const bool odd = (c - ic1) % 2 == 1;
            for (uint32_t r = ir1; r <= ir2; ++r) {
                const bool oddRow = (r - ir1) % 2 == 1;
                // The interior fields repeat as a 2 by 2 tile. With ic1 = ir1 = 1, column 2 of row
                // 1 takes 6, column 1 of row 2 takes 9, column 2 of row 2 takes 10, and column 3
                // of row 3 is back at 5.
                const uint16_t field = odd ? (oddRow ? 10 : 6) : (oddRow ? 9 : 5);
                apply(uint16_t(c), uint16_t(r), uint16_t(c), uint16_t(r), field);
            }
        }
    }
}

// Collects the field's items in one pattern and applies it in a single call. The corners are
// passed on as they are, so sorting them is the caller's job.
void TxTableAutoFormat::ApplyAutoFormatField(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t field,
                                             const TxAutoFormatData& data) {
    PlxItemPool* pool = doc_.GetPool();
    if (!pool || field >= TXAF_FIELDCOUNT) return;
    TxCellPattern pattern(pool);
    PlxItemSet& set = pattern.GetItemSet();
    auto putKinds = [&](uint16_t first, uint16_t last) {
        // Needs the kinds of a group to be numbered consecutively from first to last.
        for (uint16_t k = first; k <= last; ++k) set.Put(*data.GetItem(field, k));
    };
    if (data.GetFlag(TXAF_FLAG_NUMFORMAT)) {
        if (NumberFormatter* formatter = doc_.GetFormatTable()) {
            TxNumFormatCode code;
            data.GetNumFormat(field, code);
            // The entry holds a format code, and the key is looked up in the formatter of the
            // document being formatted.
            set.Put(TxNumberFormatItem(code.GetKey(*formatter)));
        }
    }
    if (data.GetFlag(TXAF_FLAG_FONT)) putKinds(TXAF_FONT, TXAF_COLOR);
    if (data.GetFlag(TXAF_FLAG_JUSTIFY)) putKinds(TXAF_HORJUSTIFY, TXAF_MARGIN);
    if (data.GetFlag(TXAF_FLAG_FRAME)) putKinds(TXAF_BOX, TXAF_BOX);
    if (data.GetFlag(TXAF_FLAG_BACKGROUND)) putKinds(TXAF_BACKGROUND, TXAF_BACKGROUND);
    doc_.ApplyPatternArea(col1, row1, col2, row2, tab_, pattern);
}

void TxTableAutoFormat::GetAutoFormatData(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2,
                                          TxAutoFormatData& data) {
    if (!ValidColRow(col1, row1) || !ValidColRow(col2, row2) || !doc_.GetTable(tab_)) return;
    Order(col1, col2);
    Order(row1, row2);
    if (col2 - col1 < 3 || row2 - row1 < 3) return;
    // With exactly four rows the second inner row touches the last row, so its bottom line is an
    // outer edge and not one between inner rows: for rows 3 to 6 it is row 5, next to 6. Its frame
    // is then replaced by that of the first inner row. Columns work the same way.
    const bool fourRows = row2 - row1 == 3, fourCols = col2 - col1 == 3;
    // Inner samples leave out the side facing the previous sample, whose own bottom or right line
    // already covers that edge.
    constexpr uint16_t kLRB = TXFRAME_LEFT | TXFRAME_RIGHT | TXFRAME_BOTTOM;
    constexpr uint16_t kTRB = TXFRAME_TOP | TXFRAME_RIGHT | TXFRAME_BOTTOM;
    constexpr uint16_t kRB = TXFRAME_RIGHT | TXFRAME_BOTTOM;
    auto take = [&](uint16_t col, uint16_t row, uint16_t field, uint16_t sides) {
        GetAutoFormatField(col, row, field, data);
        GetAutoFormatFrame(col, row, sides, field, data);
    };
    auto copyFrame = [&](uint16_t from, uint16_t to) {
        BoxItem box(ATTR_BORDER);
        data.GetBox(from, box);
        data.PutBox(to, box);
    };
    const uint16_t c1 = col1, c2 = col2, r1 = row1, r2 = row2;
    take(c1, r1, 0, TXFRAME_ALL);
    take(c1, uint16_t(r1 + 1), 4, kLRB);
    take(c1, uint16_t(r1 + 2), 8, kLRB);
    // Has to follow the take of field 8, since both write that field's frame.
    if (fourRows) copyFrame(4, 8);
    take(c1, r2, 12, TXFRAME_ALL);
    take(c2, r1, 3, TXFRAME_ALL);
    take(c2, uint16_t(r1 + 1), 7, kLRB);
    take(c2, uint16_t(r1 + 2), 11, kLRB);
    if (fourRows) copyFrame(7, 11);
    take(c2, r2, 15, TXFRAME_ALL);
    take(uint16_t(c1 + 1), r1, 1, kTRB);
    take(uint16_t(c1 + 2), r1, 2, kTRB);
    if (fourCols) copyFrame(1, 2);
    take(uint16_t(c1 + 1), r2, 13, kTRB);
    take(uint16_t(c1 + 2), r2, 14, kTRB);
    if (fourCols) copyFrame(13, 14);
    take(uint16_t(c1 + 1), uint16_t(r1 + 1), 5, kRB);
    take(uint16_t(c1 + 2), uint16_t(r1 + 1), 6, kRB);
    take(uint16_t(c1 + 1), uint16_t(r1 + 2), 9, kRB);
    take(uint16_t(c1 + 2), uint16_t(r1 + 2), 10, kRB);
    // One short direction already puts an outer edge into some interior sample. Field 5 has inner
    // cells to its right and below in an area of any accepted size, so its frame serves all four.
    if (fourRows || fourCols) {
        copyFrame(5, 6);
        copyFrame(5, 9);
        copyFrame(5, 10);
    }
}

void TxTableAutoFormat::GetAutoFormatField(uint16_t col, uint16_t row, uint16_t field, TxAutoFormatData& data) {
    if (field >= TXAF_FIELDCOUNT) return;
    if (const NumberFormatter* formatter = doc_.GetFormatTable()) {
        const auto* key = dynamic_cast<const TxNumberFormatItem*>(doc_.GetAttr(col, row, tab_, ATTR_VALUE_FORMAT));
        TxNumFormatCode code;
        // Key 0 is used for a cell without a number format item.
        code.SetFromKey(key ? key->GetValue() : 0, *formatter);
        data.PutNumFormat(field, code);
    }
    for (uint16_t k = 0; k < TXAF_ITEMCOUNT; ++k) {
        // The box is left to GetAutoFormatFrame, which also looks at the adjoining cells.
        if (k == TXAF_BOX) continue;
        if (const PlxPoolItem* item = doc_.GetAttr(col, row, tab_, TxAutoFormatWhich(k))) data.PutItem(field, k, *item);
    }
}

void TxTableAutoFormat::GetAutoFormatFrame(uint16_t col, uint16_t row, uint16_t sides, uint16_t field,
                                           TxAutoFormatData& data) {
    const auto* own = dynamic_cast<const BoxItem*>(doc_.GetAttr(col, row, tab_, ATTR_BORDER));
    // Positions are signed because column or row 0 asks for -1. The neighbour may lie outside the
    // captured area, so lines of surrounding cells count at its edge.
    auto neighbour = [&](int32_t c, int32_t r) -> const BoxItem* {
        if (c < 0 || r < 0 || c > TX_MAXCOL || r > TX_MAXROW) return nullptr;
        return dynamic_cast<const BoxItem*>(doc_.GetAttr(uint16_t(c), uint16_t(r), tab_, ATTR_BORDER));
    };
    BoxItem box(ATTR_BORDER);
    struct Side {
        uint16_t bit;
        BoxLine ownLine;
        int32_t dc, dr;
        BoxLine otherLine;
    };
    const Side kSides[] = {
        {TXFRAME_LEFT, BOX_LINE_LEFT, -1, 0, BOX_LINE_RIGHT},
        {TXFRAME_TOP, BOX_LINE_TOP, 0, -1, BOX_LINE_BOTTOM},
        {TXFRAME_RIGHT, BOX_LINE_RIGHT, 1, 0, BOX_LINE_LEFT},
        {TXFRAME_BOTTOM, BOX_LINE_BOTTOM, 0, 1, BOX_LINE_TOP},
    };
    // The right side of column 2, for example, is weighed against the left line of column 3.
    // Without a neighbour's box the cell's own line stands.
    for (const Side& side : kSides) {
        if (!(sides & side.bit)) continue;
        const BorderLine* line = own ? own->GetLine(side.ownLine) : nullptr;
        if (const BoxItem* other = neighbour(int32_t(col) + side.dc, int32_t(row) + side.dr)) {
            const BorderLine* otherLine = other->GetLine(side.otherLine);
            if (!HasBorderLinePriority(line, otherLine)) line = otherLine;
        }
        box.SetLine(line, side.ownLine);
    }
    data.PutBox(field, box);
}

void TxDocAutoFormat(TxDocument& doc, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t index) {
    // Table numbers without a table are skipped, so a gap does not end the loop.
    for (uint16_t tab = 0; tab <= TX_MAXTAB; ++tab) {
        const TxTable* table = doc.GetTable(tab);
        if (table && (doc.IsUndo() || table->IsSelected()))
            TxTableAutoFormat(doc, tab).AutoFormat(col1, row1, col2, row2, index);
    }
}

void TxDocGetAutoFormatData(TxDocument& doc, uint16_t tab, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2,
                            TxAutoFormatData& data) {
    if (tab <= TX_MAXTAB && doc.GetTable(tab))
        TxTableAutoFormat(doc, tab).GetAutoFormatData(col1, row1, col2, row2, data);
}

// Subtotal rows of a database area: inserted below every group of equal keys,
// nested up to three groups deep, with a grand-total row; and removed again.

#include <algorithm>
#include <vector>

#include "core/TxAreaUpdate.h"
#include "core/TxCell.h"
#include "core/TxCellDocument.h"
#include "core/TxDocument.h"
#include "core/TxFormulaCell.h"
#include "core/TxGlobal.h"
#include "core/TxParams.h"
#include "core/TxStyleSheet.h"
#include "core/TxTable.h"
#include "rtools/LocaleSettings.h"

namespace {

// Entries of the program's string list.
enum TxSubTotalStringId : uint16_t {
    STR_SUBTOTAL_GRAND = 64,    // label of the grand-total row
    STR_SUBTOTAL_RESULT = 65,   // label of a group with several subtotal columns
    STR_SUBTOTAL_FORMULA = 66,  // the subtotal function's name and "("
    STR_SUBTOTAL_SUM = 124,
    STR_SUBTOTAL_COUNT = 125,
    STR_SUBTOTAL_AVERAGE = 126,
    STR_SUBTOTAL_MAX = 127,
    STR_SUBTOTAL_MIN = 128,
    STR_SUBTOTAL_PRODUCT = 129,
    STR_SUBTOTAL_STDDEV = 130,
    STR_SUBTOTAL_VAR = 131,
    STR_SUBTOTAL_STYLE = 133,  // name of the cell style of subtotal rows
};

// The label of a group's rows: by the function when the group has exactly
// one subtotal column.
uint16_t GetLabelId(uint16_t columnCount, uint16_t func) {
    if (columnCount != 1) return STR_SUBTOTAL_RESULT;
    switch (func) {
    case TX_SUBTOTAL_AVERAGE:
        return STR_SUBTOTAL_AVERAGE;
    case TX_SUBTOTAL_COUNT:
    case TX_SUBTOTAL_COUNTA:
        return STR_SUBTOTAL_COUNT;
    case TX_SUBTOTAL_MAX:
        return STR_SUBTOTAL_MAX;
    case TX_SUBTOTAL_MIN:
        return STR_SUBTOTAL_MIN;
    case TX_SUBTOTAL_PRODUCT:
        return STR_SUBTOTAL_PRODUCT;
    case TX_SUBTOTAL_STDDEV:
    case TX_SUBTOTAL_STDDEVP:
        return STR_SUBTOTAL_STDDEV;
    case TX_SUBTOTAL_SUM:
        return STR_SUBTOTAL_SUM;
    case TX_SUBTOTAL_VAR:
    case TX_SUBTOTAL_VARP:
        return STR_SUBTOTAL_VAR;
    default:
        return STR_SUBTOTAL_RESULT;
    }
}

bool IsSubTotalCell(const TxCell* cell) {
    return cell && cell->GetCellType() == CELLTYPE_FORMULA && static_cast<const TxFormulaCell*>(cell)->GetSubTotal();
}

// One whole row inserted at row through the document, so that the references
// of all its tables and its named and database ranges follow. A table of
// another cell document does the same steps for itself: the references first,
// then the rows. False when a cell or an outline group would be pushed past
// the last row.
bool InsertWholeRow(TxTable& table, uint16_t row) {
    const uint16_t tab = table.GetTableNumber();
    if (auto* doc = dynamic_cast<TxDocument*>(table.GetDocument()))
        return doc->GetTable(tab) == &table && doc->InsertRow(0, tab, TX_MAXCOL, tab, row, 1);
    if (row > TX_MAXROW || !table.TestInsertRow(0, TX_MAXCOL, 1)) return false;
    table.UpdateReference(TX_UPDATE_INSDEL, 0, row, tab, TX_MAXCOL, TX_MAXROW, tab, 0, 1, 0, nullptr);
    table.InsertRow(0, TX_MAXCOL, row, 1);
    return true;
}

void DeleteWholeRow(TxTable& table, uint16_t row) {
    const uint16_t tab = table.GetTableNumber();
    if (auto* doc = dynamic_cast<TxDocument*>(table.GetDocument())) {
        if (doc->GetTable(tab) == &table) doc->DeleteRow(0, tab, TX_MAXCOL, tab, row, 1);
        return;
    }
    if (row < TX_MAXROW)
        table.UpdateReference(TX_UPDATE_INSDEL, 0, uint16_t(row + 1), tab, TX_MAXCOL, TX_MAXROW, tab, 0, -1, 0,
                              nullptr);
    table.DeleteRow(0, TX_MAXCOL, row, 1);
}

TxStyleSheet* FindSubTotalStyle(const TxTable& table) {
    auto* doc = dynamic_cast<TxDocument*>(table.GetDocument());
    if (!doc || !doc->GetStyleSheetPool()) return nullptr;
    PlxStyleSheet* sheet = doc->GetStyleSheetPool()->Find(GetStringResource(STR_SUBTOTAL_STYLE), TX_STYLE_CELL);
    return sheet && sheet->IsA(TxStyleSheet::StaticType()) ? static_cast<TxStyleSheet*>(sheet) : nullptr;
}

}  // namespace

bool TxTable::DoSubTotals(TxSubTotalParams& params) {
    uint16_t groups = 0;
    while (groups < TX_MAXSUBTOTAL && params.bGroupActive[groups]) ++groups;
    if (groups == 0) return true;
    if (params.nCol1 > params.nCol2) std::swap(params.nCol1, params.nCol2);
    if (params.nRow1 > params.nRow2) std::swap(params.nRow1, params.nRow2);
    if (params.nCol2 > TX_MAXCOL || params.nRow2 > TX_MAXROW) return false;
    for (uint16_t g = 0; g < groups; ++g)
        if (params.nField[g] > TX_MAXCOL) return false;
    // Without data rows there is no group to total (the formula ranges would
    // run upwards).
    if (params.nRow2 <= params.nRow1) return true;

    TxStyleSheet* style = FindSubTotalStyle(*this);
    const String& formulaStart = GetStringResource(STR_SUBTOTAL_FORMULA);
    const uint16_t firstData = uint16_t(params.nRow1 + 1);
    LocaleSettings& locale = GetGlobalLocaleSettings();

    // Passes: groups - 1 down to 0, then the grand total (pass -1).
    for (int32_t pass = int32_t(groups) - 1; pass >= -1; --pass) {
        const bool grand = pass < 0;
        const uint16_t g = grand ? 0 : uint16_t(pass);
        const uint16_t labelCol = params.nField[g];
        const uint16_t count = params.GetColumnCount(g);
        const uint16_t* columns = params.GetColumns(g);
        const uint16_t* functions = params.GetFunctions(g);
        const String& label = GetStringResource(grand ? uint16_t(STR_SUBTOTAL_GRAND)
                                                      : GetLabelId(count, functions && count ? functions[0] : 0));

        std::vector<String> key(size_t(g) + 1);
        auto readKey = [&](uint16_t row, std::vector<String>& out) {
            for (uint16_t i = 0; i <= g; ++i) {
                GetString(params.nField[i], row, out[i]);
                locale.NormalizeString(out[i], LOCALE_CAPITALS);
            }
        };
        uint16_t groupFirst = firstData;
        if (!grand) readKey(groupFirst, key);
        bool anyShown = false;
        std::vector<String> texts(size_t(g) + 1);

        for (uint32_t row = firstData; row <= uint32_t(params.nRow2) + 1;) {
            const bool pastEnd = row > params.nRow2;
            bool ends = pastEnd;
            if (!ends && !grand) {
                readKey(uint16_t(row), texts);
                for (uint16_t i = 0; i <= g && !ends; ++i) ends = !texts[i].IsEmpty() && !(texts[i] == key[i]);
            }
            if (!ends) {
                if (!IsFiltered(uint16_t(row))) anyShown = true;
                ++row;
                continue;
            }

            const uint16_t k = uint16_t(row);
            if (params.bPagebreak && pass == int32_t(groups) - 1 && groupFirst != firstData && groupFirst < TX_MAXROW)
                SetRowFlags(groupFirst, uint8_t(GetRowFlags(groupFirst) | CR_MANUALBREAK));
            String keyText;
            if (!grand) GetString(labelCol, groupFirst, keyText);
            if (!InsertWholeRow(*this, k)) return false;
            ++params.nRow2;
            SetRowFiltered(k, anyShown);

            // The label is a text whatever it looks like: a key such as
            // "1.2" or "=x" must not become a date or a formula.
            String text = grand ? String(label) : keyText + String(" ") + label;
            PutCell(labelCol, k, ObNew<TxStringCell>(text));
            if (style) ApplyStyle(labelCol, k, style);

            for (uint16_t i = 0; columns && functions && i < count; ++i) {
                const uint16_t col = columns[i];
                if (col > TX_MAXCOL) continue;
                String first, last;
                MakeCellRefText(first, false, col, groupFirst);
                MakeCellRefText(last, false, col, uint16_t(k - 1));
                String formula = String("=") + formulaStart + String(functions[i]) + String(";") + first + String(":") +
                                 last + String(")");
                PutCell(col, k,
                        ObNew<TxFormulaCell>(doc_, col, k, tab_, formula, columns_[col].GetNumberFormatKey(k),
                                             uint8_t(MM_NONE)));
                if (style && col != labelCol) ApplyStyle(col, k, style);
            }

            if (pastEnd) break;
            // The next group starts below the new row.
            row = uint32_t(k) + 1;
            groupFirst = uint16_t(row);
            anyShown = false;
            readKey(groupFirst, key);
        }
    }

    AutoOutline(params.nCol1, firstData, params.nCol2, params.nRow2);
    return true;
}

void TxTable::RemoveSubTotals(TxSubTotalParams& params) {
    if (params.nCol1 > params.nCol2) std::swap(params.nCol1, params.nCol2);
    if (params.nRow1 > params.nRow2) std::swap(params.nRow1, params.nRow2);
    if (params.nCol2 > TX_MAXCOL || params.nRow2 > TX_MAXROW) return;
    for (uint16_t col = params.nCol1; col <= params.nCol2; ++col) {
        uint32_t row = uint32_t(params.nRow1) + 1;
        while (row <= params.nRow2) {
            if (!IsSubTotalCell(GetCell(col, uint16_t(row)))) {
                ++row;
                continue;
            }
            if (row < TX_MAXROW)
                SetRowFlags(uint16_t(row + 1), uint8_t(GetRowFlags(uint16_t(row + 1)) & ~CR_MANUALBREAK));
            DeleteWholeRow(*this, uint16_t(row));
            --params.nRow2;
        }
    }
}

bool TxTable::HasSubTotalsOutside(const TxArea& area) const {
    uint16_t col1 = std::min(area.nCol1, area.nCol2), col2 = std::max(area.nCol1, area.nCol2);
    uint16_t row1 = std::min(area.nRow1, area.nRow2), row2 = std::max(area.nRow1, area.nRow2);
    if (col2 > TX_MAXCOL || row2 > TX_MAXROW || row1 == row2) return false;
    std::vector<uint8_t> subTotalRows(size_t(row2) - row1, 0);  // rows row1 + 1 .. row2
    bool any = false;
    for (uint16_t col = col1; col <= col2; ++col) {
        TxColumnIterator it(columns_[col], uint16_t(row1 + 1), row2);
        uint16_t row;
        TxCell* cell;
        while (it.Next(row, cell))
            if (IsSubTotalCell(cell)) subTotalRows[row - row1 - 1] = 1, any = true;
    }
    if (!any) return false;
    for (uint16_t col = 0; col <= TX_MAXCOL; ++col) {
        if (col >= col1 && col <= col2) continue;
        TxColumnIterator it(columns_[col], uint16_t(row1 + 1), row2);
        uint16_t row;
        TxCell* cell;
        while (it.Next(row, cell))
            if (subTotalRows[row - row1 - 1]) return true;
    }
    return false;
}

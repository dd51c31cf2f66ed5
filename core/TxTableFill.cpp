// Filling: the contents of a block extended into the neighbouring cells as
// copies, number or date series, user-list series or a repeated block.
#include "core/TxTableFill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/TxAreaUpdate.h"
#include "core/TxCell.h"
#include "core/TxCellDocument.h"
#include "core/TxCellPattern.h"
#include "core/TxColumn.h"
#include "core/TxFormulaCell.h"
#include "core/TxGlobal.h"
#include "core/TxTable.h"
#include "core/TxUserList.h"
#include "numfmt/NumberFormatter.h"
#include "rtools/Date.h"

namespace {

// A block seen along its fill direction: "lines" run across the direction
// (the columns when filling down or up), "positions" along it (the rows).
struct FillGeometry {
    bool vertical;  // down or up
    bool forward;   // down or right: away from the block means higher numbers

    uint16_t Col(uint16_t line, int32_t pos) const { return vertical ? line : uint16_t(pos); }
    uint16_t Row(uint16_t line, int32_t pos) const { return vertical ? uint16_t(pos) : line; }
};

FillGeometry MakeGeometry(uint16_t direction) {
    return {direction == TX_FILL_DOWN || direction == TX_FILL_UP,
            direction == TX_FILL_DOWN || direction == TX_FILL_RIGHT};
}

bool OrderCorners(uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2) {
    if (!ValidColRow(col1, row1) || !ValidColRow(col2, row2)) return false;
    if (col1 > col2) std::swap(col1, col2);
    if (row1 > row2) std::swap(row1, row2);
    return true;
}

// The text a string or edit cell shows; false for any other cell.
bool GetCellText(const TxTable& table, uint16_t col, uint16_t row, String& text) {
    const TxCell* cell = table.GetCell(col, row);
    if (!cell) return false;
    if (cell->GetCellType() == CELLTYPE_STRING) {
        text = static_cast<const TxStringCell*>(cell)->GetString();
        return true;
    }
    if (cell->GetCellType() == CELLTYPE_EDIT) {
        table.GetString(col, row, text);
        return true;
    }
    return false;
}

// The step of a date series as a whole number of units.
int32_t WholeDateStep(double step) {
    if (!(step == step)) return 0;  // NaN
    const double t = std::trunc(step);
    return int32_t(std::clamp(t, -32768.0, 32767.0));
}

Date ClampedDate(int32_t year, int32_t month, uint16_t day) {
    year = std::clamp(year, 1, 9999);
    const uint16_t last = Date::GetDaysInMonth(uint16_t(month), uint16_t(year));
    // A day the month lacks (31 February) becomes the month's last day.
    return Date(std::min(day, last), uint16_t(month), uint16_t(year));
}

}  // namespace

void TxTable::AddDateStep(double& serial, double step, uint16_t unit) const {
    const NumberFormatter* formatter = doc_ ? doc_->GetFormatter() : nullptr;
    const Date nullDate = formatter ? formatter->GetNullDate() : Date(30, 12, 1899);
    if (!(serial == serial)) return;
    // Serials beyond the calendar stay where the calendar ends.
    const double whole = std::floor(std::clamp(serial, -4.0e6, 4.0e6));
    const double fraction = serial - whole;
    const int32_t n = WholeDateStep(step);
    Date date = nullDate + int32_t(whole);
    switch (unit) {
    case TX_FILL_DAY:
        date += n;
        break;
    case TX_FILL_WEEKDAY: {
        date += n;
        const uint16_t weekday = date.GetDayOfWeek();  // 5 Saturday, 6 Sunday
        if (n >= 0) {
            if (weekday == 5)
                date += 2;
            else if (weekday == 6)
                date += 1;
        } else {
            if (weekday == 5)
                date -= 1;
            else if (weekday == 6)
                date -= 2;
        }
        break;
    }
    case TX_FILL_MONTH: {
        const int32_t months = int32_t(date.GetYear()) * 12 + (date.GetMonth() - 1) + n;
        date = ClampedDate(months / 12, months % 12 + 1, date.GetDay());
        break;
    }
    case TX_FILL_YEAR:
        date = ClampedDate(int32_t(date.GetYear()) + n, date.GetMonth(), date.GetDay());
        break;
    default:
        return;
    }
    serial = double(date - nullDate) + fraction;
}

namespace {

// The recognition step over the cells at positions pos1..pos2 of one line
// (a column when geo.vertical, a row otherwise).
bool AnalyseFillLine(const TxTable& table, FillGeometry geo, uint16_t line, uint16_t pos1, uint16_t pos2,
                     bool& numberSeries, bool& listSeries, double& step, const TxUserList*& list, uint16_t& listIndex) {
    numberSeries = listSeries = false;
    step = 0.0;
    list = nullptr;
    listIndex = 0;
    if (!ValidColRow(geo.Col(line, pos1), geo.Row(line, pos1)) ||
        !ValidColRow(geo.Col(line, pos2), geo.Row(line, pos2)))
        return false;
    if (pos1 > pos2) std::swap(pos1, pos2);

    const TxCell* first = table.GetCell(geo.Col(line, pos1), geo.Row(line, pos1));
    if (!first) return false;
    if (first->GetCellType() == CELLTYPE_VALUE) {
        double previous = static_cast<const TxValueCell*>(first)->GetValue();
        double firstStep = 0.0;
        for (uint32_t p = pos1 + 1u; p <= pos2; ++p) {
            const TxCell* cell = table.GetCell(geo.Col(line, int32_t(p)), geo.Row(line, int32_t(p)));
            if (!cell || cell->GetCellType() != CELLTYPE_VALUE) return false;
            const double value = static_cast<const TxValueCell*>(cell)->GetValue();
            if (p == pos1 + 1u)
                firstStep = value - previous;
            else if (std::fabs((value - previous) - firstStep) > TX_FILL_EPSILON)
                return false;
            previous = value;
        }
        step = firstStep;
        numberSeries = true;
        return true;
    }

    // The first user list that holds every cell of the source ("Mai, Juni"
    // is in the months, not in the abbreviated months, which also hold
    // "Mai"); the series goes on from the last cell.
    std::vector<String> texts;
    for (uint32_t p = pos1; p <= pos2; ++p) {
        String text;
        if (!GetCellText(table, geo.Col(line, int32_t(p)), geo.Row(line, int32_t(p)), text)) return false;
        texts.push_back(text);
    }
    const TxUserListSet* lists = GetUserListSet();
    for (uint16_t i = 0; lists && i < lists->GetCount(); ++i) {
        const TxUserList* candidate = lists->GetList(i);
        uint16_t index = 0;
        bool all = candidate != nullptr;
        for (size_t k = 0; all && k < texts.size(); ++k) all = candidate->GetIndex(texts[k], index);
        if (!all) continue;
        list = candidate;
        listIndex = index;
        listSeries = true;
        return true;
    }
    return false;
}

}  // namespace

bool TxTable::AnalyseFillColumn(uint16_t col, uint16_t row1, uint16_t row2, bool& numberSeries, bool& listSeries,
                                double& step, const TxUserList*& list, uint16_t& listIndex) const {
    return AnalyseFillLine(*this, MakeGeometry(TX_FILL_DOWN), col, row1, row2, numberSeries, listSeries, step, list,
                           listIndex);
}

bool TxTable::AnalyseFillRow(uint16_t row, uint16_t col1, uint16_t col2, bool& numberSeries, bool& listSeries,
                             double& step, const TxUserList*& list, uint16_t& listIndex) const {
    return AnalyseFillLine(*this, MakeGeometry(TX_FILL_RIGHT), row, col1, col2, numberSeries, listSeries, step, list,
                           listIndex);
}

namespace {

// A copy of the source cell for the target: formulas moved there with their
// relative references following the distance; nothing for a note-only cell.
TxCell* CopyForTarget(TxCellDocument* doc, uint16_t tab, const TxCell& source, uint16_t srcCol, uint16_t srcRow,
                      uint16_t col, uint16_t row) {
    switch (source.GetCellType()) {
    case CELLTYPE_NOTE:
        return nullptr;
    case CELLTYPE_FORMULA: {
        TxFormulaCell* f = TxFormulaCell::CloneAt(doc, col, row, tab, static_cast<const TxFormulaCell&>(source));
        if (f)
            f->UpdateReference(TX_UPDATE_COPY, col, row, tab, col, row, tab, int16_t(int32_t(col) - srcCol),
                               int16_t(int32_t(row) - srcRow), 0, nullptr);
        return f;
    }
    default:
        return CloneCell(doc, source);
    }
}

}  // namespace

void TxTable::Fill(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t direction, uint16_t count,
                   uint16_t command, uint16_t dateUnit, double step, double endValue) {
    if (command == TX_FILL_AUTO) {
        FillAuto(col1, row1, col2, row2, count, direction);
        return;
    }
    if (direction > TX_FILL_LEFT || command > TX_FILL_DATE) return;
    if (!OrderCorners(col1, row1, col2, row2)) return;
    const FillGeometry g = MakeGeometry(direction);

    // Lines across the direction, positions along it.
    const uint16_t line1 = g.vertical ? col1 : row1;
    const uint16_t line2 = g.vertical ? col2 : row2;
    const int32_t maxPos = g.vertical ? TX_MAXROW : TX_MAXCOL;
    const int32_t lo = g.vertical ? row1 : col1;
    const int32_t hi = g.vertical ? row2 : col2;
    // The source position and the far end of the targets, clipped to the
    // table.
    const int32_t source = g.forward ? lo : hi;
    const int32_t far = g.forward ? std::min<int32_t>(hi + count, maxPos) : std::max<int32_t>(lo - count, 0);
    if (far == source) return;
    const int32_t dir = g.forward ? 1 : -1;
    const int32_t near = source + dir;
    const int32_t tFirst = std::min(near, far);
    const int32_t tLast = std::max(near, far);

    if (g.vertical)
        DeleteArea(col1, uint16_t(tFirst), col2, uint16_t(tLast), IDF_ALL);
    else
        DeleteArea(uint16_t(tFirst), row1, uint16_t(tLast), row2, IDF_ALL);

    for (uint32_t line = line1; line <= line2; ++line) {
        const uint16_t ln = uint16_t(line);
        const uint16_t srcCol = g.Col(ln, source);
        const uint16_t srcRow = g.Row(ln, source);
        if (const TxCellPattern* pattern = GetPattern(srcCol, srcRow)) {
            if (g.vertical)
                columns_[srcCol].SetPatternArea(uint16_t(tFirst), uint16_t(tLast), pattern, true);
            else
                for (int32_t pos = tFirst; pos <= tLast; ++pos) columns_[pos].SetPattern(srcRow, pattern, true);
        }
        const TxCell* cell = GetCell(srcCol, srcRow);
        if (!cell) continue;

        if (command == TX_FILL_COPY) {
            for (int32_t pos = near; pos != far + dir; pos += dir) {
                const uint16_t c = g.Col(ln, pos), r = g.Row(ln, pos);
                PutCell(c, r, CopyForTarget(doc_, tab_, *cell, srcCol, srcRow, c, r));
            }
            continue;
        }
        // Series start only from numbers (a formula by its result).
        const uint16_t kind = cell->GetCellType();
        if (kind != CELLTYPE_VALUE && kind != CELLTYPE_FORMULA) continue;
        const double start = GetValue(srcCol, srcRow);
        double value = start;
        // Months and years step from the start value (k times the step for
        // the k-th cell), so that a month's end does not drift: 31.01. gives
        // 29.02., 31.03., 30.04.
        const bool fromStart = command == TX_FILL_DATE && (dateUnit == TX_FILL_MONTH || dateUnit == TX_FILL_YEAR);
        double k = 0;
        for (int32_t pos = near; pos != far + dir; pos += dir) {
            k += 1;
            switch (command) {
            case TX_FILL_LINEAR:
                value += step;
                break;
            case TX_FILL_GROWTH:
                value *= step;
                break;
            default:
                if (fromStart) {
                    value = start;
                    AddDateStep(value, k * std::trunc(step), dateUnit);
                } else {
                    AddDateStep(value, step, dateUnit);
                }
                break;
            }
            // The series never passes the end value; the cells after it get
            // the end value.
            if (step < 0.0) {
                if (value < endValue) value = endValue;
            } else if (value > endValue) {
                value = endValue;
            }
            PutCell(g.Col(ln, pos), g.Row(ln, pos), ObNew<TxValueCell>(value));
        }
    }
}

void TxTable::FillAuto(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t count, uint16_t direction) {
    if (count == 0 || direction > TX_FILL_LEFT) return;
    if (!OrderCorners(col1, row1, col2, row2)) return;
    const FillGeometry g = MakeGeometry(direction);

    const uint16_t line1 = g.vertical ? col1 : row1;
    const uint16_t line2 = g.vertical ? col2 : row2;
    const int32_t maxPos = g.vertical ? TX_MAXROW : TX_MAXCOL;
    const int32_t lo = g.vertical ? row1 : col1;
    const int32_t hi = g.vertical ? row2 : col2;
    // The targets stay inside the table.
    const int32_t room = g.forward ? maxPos - hi : lo;
    const int32_t n = std::min<int32_t>(count, room);
    if (n <= 0) return;
    const int32_t dir = g.forward ? 1 : -1;
    const int32_t near = g.forward ? hi + 1 : lo - 1;
    const int32_t far = near + dir * (n - 1);
    const int32_t tFirst = std::min(near, far);
    const int32_t tLast = std::max(near, far);
    if (g.vertical)
        DeleteArea(col1, uint16_t(tFirst), col2, uint16_t(tLast), IDF_ALL);
    else
        DeleteArea(uint16_t(tFirst), row1, uint16_t(tLast), row2, IDF_ALL);

    const int32_t blockLen = hi - lo + 1;
    for (uint32_t line = line1; line <= line2; ++line) {
        const uint16_t ln = uint16_t(line);
        // Target j (0 next to the block) repeats the source at this position:
        // from the block's start going forward, from its end going back.
        const auto sourcePos = [&](int32_t j) { return g.forward ? lo + j % blockLen : hi - j % blockLen; };

        for (int32_t j = 0; j < n; ++j) {
            const int32_t s = sourcePos(j);
            const int32_t pos = near + dir * j;
            if (const TxCellPattern* pattern = GetPattern(g.Col(ln, s), g.Row(ln, s)))
                columns_[g.Col(ln, pos)].SetPattern(g.Row(ln, pos), pattern, true);
        }

        bool numberSeries = false, listSeries = false;
        double step = 0.0;
        const TxUserList* list = nullptr;
        uint16_t listIndex = 0;
        if (g.vertical)
            AnalyseFillColumn(ln, uint16_t(lo), uint16_t(hi), numberSeries, listSeries, step, list, listIndex);
        else
            AnalyseFillRow(ln, uint16_t(lo), uint16_t(hi), numberSeries, listSeries, step, list, listIndex);

        if (listSeries && list && list->GetCount() > 0) {
            const int32_t entries = list->GetCount();
            int32_t index = listIndex;
            if (!g.forward) {
                // Backwards from the block's first entry.
                String text;
                uint16_t firstIndex = 0;
                if (GetCellText(*this, g.Col(ln, lo), g.Row(ln, lo), text)) list->GetIndex(text, firstIndex);
                index = firstIndex;
            }
            for (int32_t j = 0; j < n; ++j) {
                index = ((index + dir) % entries + entries) % entries;
                const int32_t pos = near + dir * j;
                PutCell(g.Col(ln, pos), g.Row(ln, pos), ObNew<TxStringCell>(list->GetSubStr(uint16_t(index))));
            }
            continue;
        }
        if (numberSeries) {
            double value = GetValue(g.Col(ln, g.forward ? hi : lo), g.Row(ln, g.forward ? hi : lo));
            for (int32_t j = 0; j < n; ++j) {
                value += dir * step;
                const int32_t pos = near + dir * j;
                PutCell(g.Col(ln, pos), g.Row(ln, pos), ObNew<TxValueCell>(value));
            }
            continue;
        }
        // The block repeated; numbers rise (fall) by one with each round.
        for (int32_t j = 0; j < n; ++j) {
            const int32_t s = sourcePos(j);
            const uint16_t sc = g.Col(ln, s), sr = g.Row(ln, s);
            const TxCell* cell = GetCell(sc, sr);
            if (!cell) continue;
            const int32_t pos = near + dir * j;
            const uint16_t c = g.Col(ln, pos), r = g.Row(ln, pos);
            if (cell->GetCellType() == CELLTYPE_VALUE) {
                const double k = double(j / blockLen + 1);
                PutCell(c, r, ObNew<TxValueCell>(static_cast<const TxValueCell*>(cell)->GetValue() + dir * k));
            } else {
                PutCell(c, r, CopyForTarget(doc_, tab_, *cell, sc, sr, c, r));
            }
        }
    }
}

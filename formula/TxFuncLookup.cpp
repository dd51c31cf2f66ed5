// Lookup and reference functions: INDIREKT, ADRESSE, VERGLEICH,
// ANZAHLLEEREZELLEN, ZÄHLENWENN, SUMMEWENN, VERWEIS, VVERWEIS, HVERWEIS,
// VERSCHIEBUNG and INDEX.
//
// The criterion functions and the lookups do not compare cells themselves:
// they put one criterion into a query record and test the cells with the
// table filter's matcher, so a lookup compares exactly as the filter does:
// numbers with a small tolerance, texts without regard to case, and a text
// looked up with "=" as a regular expression found anywhere in the cell's
// text. Empty cells never match. A criterion pattern that does not compile,
// or a search that gives up at the search's work limit, is error 504.
//
// Sorted lookups down a column search by halving: the column's cells are
// taken to be in ascending order, as a sorted lookup asks of the user.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>

#include "core/TxAddress.h"
#include "core/TxCell.h"
#include "core/TxCellDocument.h"
#include "core/TxColumn.h"
#include "core/TxDocumentIterator.h"
#include "core/TxParams.h"
#include "core/TxTable.h"
#include "core/TxTableQuery.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxFuncFamilies.h"
#include "formula/TxMatrix.h"
#include "numfmt/NumberFormatter.h"
#include "rtools/String.h"

namespace {

void Indirect(TxFormulaInterpreter& in);
void Address(TxFormulaInterpreter& in);
void Match(TxFormulaInterpreter& in);
void CountBlank(TxFormulaInterpreter& in);
void CountIf(TxFormulaInterpreter& in);
void SumIf(TxFormulaInterpreter& in);
void Lookup(TxFormulaInterpreter& in);
void VLookup(TxFormulaInterpreter& in);
void HLookup(TxFormulaInterpreter& in);
void Offset(TxFormulaInterpreter& in);
void Index(TxFormulaInterpreter& in);

constexpr TxHandlerEntry kHandlers[] = {
    {TXOP_INDIRECT, &Indirect}, {TXOP_ADDRESS, &Address}, {TXOP_MATCH, &Match},   {TXOP_COUNTBLANK, &CountBlank},
    {TXOP_COUNTIF, &CountIf},   {TXOP_SUMIF, &SumIf},     {TXOP_LOOKUP, &Lookup}, {TXOP_VLOOKUP, &VLookup},
    {TXOP_HLOOKUP, &HLookup},   {TXOP_OFFSET, &Offset},   {TXOP_INDEX, &Index},
};

struct Area {
    uint16_t c1 = 0, r1 = 0, t1 = 0, c2 = 0, r2 = 0, t2 = 0;
    uint16_t Cols() const { return uint16_t(c2 - c1 + 1); }
    uint16_t Rows() const { return uint16_t(r2 - r1 + 1); }
};

// A double reference with its corners in order; false (nothing set) when it
// spans several tables.
bool PopArea(TxFormulaInterpreter& in, Area& a) {
    in.PopDoubleRef(a.c1, a.r1, a.t1, a.c2, a.r2, a.t2);
    if (a.c1 > a.c2) std::swap(a.c1, a.c2);
    if (a.r1 > a.r2) std::swap(a.r1, a.r2);
    if (a.t1 > a.t2) std::swap(a.t1, a.t2);
    return !in.HasError() && a.t1 == a.t2;
}

// The cell's content as a result: its number, else its display text.
void PushCell(TxFormulaInterpreter& in, uint16_t col, uint16_t row, uint16_t tab) {
    if (in.HasCellNumber(col, row, tab)) {
        in.PushDouble(in.GetCellValue(col, row, tab));
        return;
    }
    uint16_t len = 0;
    const char* s = in.GetCellText(col, row, tab, &len);
    in.PushString(s, len);
}

// The one-criterion query of the lookups over one table's area.
TxQueryParams MakeQuery(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2, uint16_t field) {
    TxQueryParams q;
    q.nCol1 = c1;
    q.nRow1 = r1;
    q.nCol2 = c2;
    q.nRow2 = r2;
    q.bHasHeader = false;
    q.bInplace = true;
    q.bCaseSens = false;
    q.bRegExp = true;
    q.bDuplicate = false;
    q.aEntry[0].bDoQuery = true;
    q.aEntry[0].nField = field;
    q.aEntry[0].nOp = TX_QUERY_EQUAL;
    return q;
}

void SetNumber(TxQueryEntry& e, double v) {
    e.fVal = v;
    e.bQueryByString = false;
}

void SetText(TxQueryEntry& e, const String& s) {
    e.aStr = s;
    e.bQueryByString = true;
}

// The lookup value of VERGLEICH, VERWEIS, VVERWEIS and HVERWEIS: a number, a
// text, or a cell's number or text.
void PopLookupValue(TxFormulaInterpreter& in, TxQueryEntry& e) {
    switch (in.GetTopType()) {
    case TXSTACK_NUMBER:
        SetNumber(e, in.PopDouble());
        return;
    case TXSTACK_STRING:
        SetText(e, in.PopTextString());
        return;
    case TXSTACK_SINGLEREF: {
        uint16_t c, r, t;
        in.PopSingleRef(c, r, t);
        if (in.HasCellNumber(c, r, t)) {
            SetNumber(e, in.GetCellValue(c, r, t));
        } else {
            uint16_t len = 0;
            const char* s = in.GetCellText(c, r, t, &len);
            SetText(e, String(s, len));
        }
        return;
    }
    case TXSTACK_NONE:
        return;
    default:
        in.SetError(TXERR_BADARG);
        return;
    }
}

// The criterion of ZÄHLENWENN and SUMMEWENN: a text may begin with an
// operator ("<>", "<=", ">=", "<", ">", "="); what follows compares as a
// number when the number formatter reads it as one.
void PopCriterion(TxFormulaInterpreter& in, TxQueryParams& q) {
    TxQueryEntry& e = q.aEntry[0];
    auto fromText = [&](const String& text) {
        q.SetEntryText(text, 0);
        e.bDoQuery = true;
        e.bQueryByString = true;
        NumberFormatter* f = in.GetFormatter();
        uint32_t key = 0;
        double v = 0.0;
        int savedErrno = errno;
        if (f && !e.aStr.IsEmpty() && f->ParseNumber(e.aStr, key, v)) SetNumber(e, v);
        errno = savedErrno;
    };
    switch (in.GetTopType()) {
    case TXSTACK_NUMBER:
        SetNumber(e, in.PopDouble());
        return;
    case TXSTACK_STRING:
        fromText(in.PopTextString());
        return;
    case TXSTACK_SINGLEREF: {
        uint16_t c, r, t;
        in.PopSingleRef(c, r, t);
        uint16_t type = in.GetCellType(c, r, t);
        if (in.HasCellNumber(c, r, t)) {
            SetNumber(e, in.GetCellValue(c, r, t));
        } else if (type == CELLTYPE_NONE || type == CELLTYPE_NOTE) {
            SetNumber(e, 0.0);
        } else {
            uint16_t len = 0;
            const char* s = in.GetCellText(c, r, t, &len);
            fromText(String(s, len));
        }
        return;
    }
    case TXSTACK_NONE:
        return;
    default:
        in.SetError(TXERR_BADARG);
        return;
    }
}

const TxTable* TableOf(TxFormulaInterpreter& in, uint16_t tab) {
    return in.GetDocument() ? in.GetDocument()->GetTable(tab) : nullptr;
}

// Result of a search: the row or column found, or the error to push.
struct Found {
    uint16_t pos = 0;
    uint16_t error = 0;
};

// Down one column (q's field) of q's rows: the first matching cell (exact),
// or for a sorted search the last matching cell when the first row matches.
// unique: a second exact match is error 502.
Found SearchColumn(TxFormulaInterpreter& in, uint16_t tab, const TxQueryParams& q, bool sorted, bool unique) {
    Found f;
    const TxTable* table = TableOf(in, tab);
    if (!table) {
        f.error = TXERR_BADVALUE;
        return f;
    }
    if (!sorted) {
        TxQueryCellIterator it(in.GetDocument(), tab, q, false);
        TxCell* cell = it.GetFirst();
        if (cell) {
            f.pos = it.GetRow();
            if (unique && it.GetNext()) f.error = TXERR_BADVALUE;
        } else {
            f.error = TXERR_BADVALUE;
        }
        if (it.HasPatternFault()) f.error = TXERR_BADARG;
        return f;
    }
    // Sorted: the first cell must match, and the answer is the last
    // matching cell of the column, so that unsorted data gives a row that
    // can be told in advance. Over sorted data that is the end of the run of
    // matches from the first row, which halving finds.
    const uint16_t col = q.aEntry[0].nField;
    const TxColumn* column = table->GetColumn(col);
    TxQueryMatcher matcher(*table, q);
    uint16_t first = 0;
    bool atFirstRow = column && column->Search(q.nRow1, first);
    if (!atFirstRow || !matcher.Match(q.nRow1)) {
        f.error = matcher.HasPatternFault() ? TXERR_BADARG : TXERR_BADVALUE;
        return f;
    }
    // The entries of the column in q's rows are first .. end - 1.
    uint16_t end = first;
    {
        uint16_t lo = first, hi = column->GetCount();
        while (lo < hi) {
            uint16_t mid = uint16_t(lo + (hi - lo) / 2);
            if (column->GetEntryRow(mid) <= q.nRow2)
                lo = uint16_t(mid + 1);
            else
                hi = mid;
        }
        end = lo;
    }
    // A matching entry lo with no match right after it, by halving.
    uint16_t lo = first, hi = end;
    while (hi - lo > 1) {
        uint16_t mid = uint16_t(lo + (hi - lo) / 2);
        if (matcher.Match(column->GetEntryRow(mid)))
            lo = mid;
        else
            hi = mid;
    }
    f.pos = column->GetEntryRow(lo);
    // A later match can only lie past entry hi, which does not match. Numbers
    // ordered in the search's direction from there on match no more: that
    // is told from the numbers alone, without the criterion. The column
    // keeps its ascending and its descending runs, so the usual sorted case
    // reads no cell past the hit.
    const uint16_t op = q.aEntry[0].nOp;
    bool ordered = !q.aEntry[0].bQueryByString && (op == TX_QUERY_LESS_EQUAL || op == TX_QUERY_GREATER_EQUAL);
    if (ordered && hi < end)
        ordered = (op == TX_QUERY_LESS_EQUAL ? column->GetAscendingEnd(hi) : column->GetDescendingEnd(hi)) >= end;
    if (!ordered)
        for (uint16_t i = uint16_t(hi + 1); i < end; ++i)
            if (matcher.Match(column->GetEntryRow(i))) f.pos = column->GetEntryRow(i);
    if (matcher.HasPatternFault()) f.error = TXERR_BADARG;
    return f;
}

// Across one row (q's first row) from q's first column: the first column
// whose cell matches (exact), or the last of the run of matching columns
// that starts at the first column (sorted).
Found SearchRow(TxFormulaInterpreter& in, uint16_t tab, TxQueryParams q, bool sorted) {
    Found f;
    const TxTable* table = TableOf(in, tab);
    if (!table) {
        f.error = TXERR_BADVALUE;
        return f;
    }
    const uint16_t row = q.nRow1, c1 = q.nCol1, c2 = q.nCol2;
    bool any = false;
    for (uint32_t c = c1; c <= c2; ++c) {
        q.nCol1 = q.nCol2 = uint16_t(c);
        q.nRow2 = row;
        q.aEntry[0].nField = uint16_t(c);
        TxQueryMatcher matcher(*table, q);
        bool match = table->GetCell(uint16_t(c), row) && matcher.Match(row);
        if (matcher.HasPatternFault()) {
            f.error = TXERR_BADARG;
            return f;
        }
        if (match) {
            f.pos = uint16_t(c);
            any = true;
            if (!sorted) break;
        } else if (sorted) {
            break;
        }
    }
    if (!any) f.error = TXERR_BADVALUE;
    return f;
}

// --- INDIREKT, ADRESSE

void Indirect(TxFormulaInterpreter& in) {
    if (in.PopCount() != 1) {
        in.PushError(TXERR_BADARG);
        return;
    }
    String text = in.PopTextString();
    if (in.HasError()) return;
    TxRefAddress ref;
    if (!ParseCellRefText(in.GetDocument(), text, in.GetTab(), ref) || !TableOf(in, ref.GetTab())) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    PushCell(in, ref.GetCol(), ref.GetRow(), ref.GetTab());
}

// ADRESSE (row; column [; kind [; table]]): kind 1 $B$3, 2 B$3, 3 $B3,
// 4 B3.
void Address(TxFormulaInterpreter& in) {
    uint8_t count = in.PopCount();
    if (count < 2 || count > 4) {
        in.PushError(TXERR_BADARG);
        return;
    }
    String table;
    if (count == 4) table = in.PopTextString();
    double kind = 1;
    if (count >= 3) kind = std::floor(in.PopNumber());
    double col = std::floor(in.PopNumber());
    double row = std::floor(in.PopNumber());
    if (in.HasError()) return;
    if (!(col >= 1 && col <= TX_COLCOUNT && row >= 1 && row <= TX_MAXROW + 1)) {
        in.PushError(TXERR_BADARG);
        return;
    }
    String text;
    if (kind != 4) {
        MakeCellRefText(text, true, uint16_t(col - 1), uint16_t(row - 1));
        if (kind == 2) {
            text.EraseLeadingChars('$');
        } else if (kind == 3) {
            uint16_t pos = text.Search('$', 1);
            if (pos != STRING_NOTFOUND) text.Erase(pos, 1);
        }
    } else {
        MakeCellRefText(text, false, uint16_t(col - 1), uint16_t(row - 1));
    }
    if (count == 4) {
        text.Insert('.', 0);
        text.Insert(table, 0);
    }
    if (text.Len() > TXINTERP_MAXTEXT) {
        in.SetError(TXERR_TEXTTOOLONG);
        return;
    }
    in.PushString(text);
}

// --- VERGLEICH, VERWEIS, VVERWEIS, HVERWEIS

// VERGLEICH (value; range [; type]): type 1 the last of an ascending run of
// values <= value, -1 of values >= value, 0 the one equal value.
void Match(TxFormulaInterpreter& in) {
    in.SetPlainNumberResult();
    uint8_t count = in.PopCount();
    if (count < 2 || count > 3) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double type = 1;
    if (count == 3) type = in.PopNumber();
    if (in.HasError()) return;
    Area a;
    if (in.GetTopType() != TXSTACK_DOUBLEREF || !PopArea(in, a) || (a.c1 != a.c2 && a.r1 != a.r2)) {
        in.PushError(TXERR_BADARG);
        return;
    }
    bool column = a.c1 == a.c2;
    TxQueryParams q = MakeQuery(a.c1, a.r1, a.c2, column ? a.r2 : a.r1, a.c1);
    q.aEntry[0].nOp = type < 0 ? TX_QUERY_GREATER_EQUAL : type > 0 ? TX_QUERY_LESS_EQUAL : TX_QUERY_EQUAL;
    PopLookupValue(in, q.aEntry[0]);
    if (in.HasError()) return;
    Found f = column ? SearchColumn(in, a.t1, q, type != 0, type == 0) : SearchRow(in, a.t1, q, type != 0);
    if (f.error) {
        in.PushError(f.error);
        return;
    }
    in.PushDouble(double(f.pos) - (column ? a.r1 : a.c1) + 1);
}

// VERWEIS (value; lookup vector; result vector): sorted search in the lookup
// vector, the cell at the same position of the result vector.
void Lookup(TxFormulaInterpreter& in) {
    in.SetPlainNumberResult();
    if (in.PopCount() != 3) {
        in.PushError(TXERR_BADARG);
        return;
    }
    Area result, look;
    bool ok = in.GetTopType() == TXSTACK_DOUBLEREF && PopArea(in, result);
    ok = ok && in.GetTopType() == TXSTACK_DOUBLEREF && PopArea(in, look);
    auto isVector = [](const Area& x) { return x.c1 == x.c2 || x.r1 == x.r2; };
    auto length = [](const Area& x) { return x.c1 == x.c2 ? x.Rows() : x.Cols(); };
    if (!ok || in.HasError() || !isVector(result) || !isVector(look) || length(result) != length(look)) {
        in.PushError(TXERR_BADARG);
        return;
    }
    bool column = look.c1 == look.c2;
    TxQueryParams q = MakeQuery(look.c1, look.r1, look.c2, column ? look.r2 : look.r1, look.c1);
    q.aEntry[0].nOp = TX_QUERY_LESS_EQUAL;
    PopLookupValue(in, q.aEntry[0]);
    if (in.HasError()) return;
    Found f = column ? SearchColumn(in, look.t1, q, true, false) : SearchRow(in, look.t1, q, true);
    if (f.error) {
        in.PushError(f.error);
        return;
    }
    uint16_t offset = uint16_t(f.pos - (column ? look.r1 : look.c1));
    if (result.c1 == result.c2 && result.r1 != result.r2)
        PushCell(in, result.c1, uint16_t(result.r1 + offset), result.t1);
    else if (result.c1 == result.c2)
        PushCell(in, result.c1, result.r1, result.t1);
    else
        PushCell(in, uint16_t(result.c1 + offset), result.r1, result.t1);
}

// VVERWEIS (by rows) and HVERWEIS (by columns): (value; table; index
// [; sorted]).
void TableLookup(TxFormulaInterpreter& in, bool byRows) {
    in.SetPlainNumberResult();
    uint8_t count = in.PopCount();
    if (count < 3 || count > 4) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double sorted = 1;
    if (count == 4) sorted = in.PopNumber();
    double index = std::floor(in.PopNumber()) - 1;
    if (in.HasError()) return;
    Area a;
    if (in.GetTopType() != TXSTACK_DOUBLEREF || !PopArea(in, a) || !(index >= 0) ||
        index > double(byRows ? a.c2 - a.c1 : a.r2 - a.r1)) {
        in.PushError(TXERR_BADARG);
        return;
    }
    TxQueryParams q = MakeQuery(a.c1, a.r1, byRows ? a.c1 : a.c2, byRows ? a.r2 : a.r1, a.c1);
    q.aEntry[0].nOp = sorted != 0 ? TX_QUERY_LESS_EQUAL : TX_QUERY_EQUAL;
    PopLookupValue(in, q.aEntry[0]);
    if (in.HasError()) return;
    Found f = byRows ? SearchColumn(in, a.t1, q, sorted != 0, false) : SearchRow(in, a.t1, q, sorted != 0);
    if (f.error) {
        in.PushError(f.error);
        return;
    }
    if (byRows)
        PushCell(in, uint16_t(a.c1 + index), f.pos, a.t1);
    else
        PushCell(in, f.pos, uint16_t(a.r1 + index), a.t1);
}

void VLookup(TxFormulaInterpreter& in) { TableLookup(in, true); }
void HLookup(TxFormulaInterpreter& in) { TableLookup(in, false); }

// --- ANZAHLLEEREZELLEN, ZÄHLENWENN, SUMMEWENN

// Cells that are empty or hold only a note. Counted in 32 bits and more: a
// range reaches 256 x 8192 cells on each of 256 tables.
void CountBlank(TxFormulaInterpreter& in) {
    in.SetPlainNumberResult();
    if (in.PopCount() != 1) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double total = 0, filled = 0;
    switch (in.GetTopType()) {
    case TXSTACK_SINGLEREF: {
        uint16_t c, r, t;
        in.PopSingleRef(c, r, t);
        uint16_t type = in.GetCellType(c, r, t);
        total = 1;
        filled = type != CELLTYPE_NONE && type != CELLTYPE_NOTE ? 1 : 0;
        break;
    }
    case TXSTACK_DOUBLEREF: {
        Area a;
        in.PopDoubleRef(a.c1, a.r1, a.t1, a.c2, a.r2, a.t2);
        if (a.c1 > a.c2) std::swap(a.c1, a.c2);
        if (a.r1 > a.r2) std::swap(a.r1, a.r2);
        if (a.t1 > a.t2) std::swap(a.t1, a.t2);
        total = double(a.Rows()) * a.Cols() * (a.t2 - a.t1 + 1);
        TxCellIterator it(in.GetDocument(), a.c1, a.r1, a.t1, a.c2, a.r2, a.t2, in.GetSubTotal());
        for (TxCell* cell = it.GetFirst(); cell; cell = it.GetNext())
            if (cell->GetCellType() != CELLTYPE_NOTE) filled += 1;
        break;
    }
    default:
        in.PushError(TXERR_BADARG);
        return;
    }
    if (!in.HasError()) in.PushDouble(total - filled);
}

// Visits the matching cells of each column of the criteria area; false
// (with the error set) when the criterion's pattern failed.
template <class Visit>
bool ForEachMatch(TxFormulaInterpreter& in, const Area& a, TxQueryParams q, Visit visit) {
    for (uint32_t c = a.c1; c <= a.c2; ++c) {
        q.nCol1 = q.nCol2 = uint16_t(c);
        q.nRow1 = a.r1;
        q.nRow2 = a.r2;
        q.aEntry[0].nField = uint16_t(c);
        TxQueryCellIterator it(in.GetDocument(), a.t1, q, false);
        for (TxCell* cell = it.GetFirst(); cell; cell = it.GetNext()) visit(uint16_t(c), it.GetRow());
        if (it.HasPatternFault()) {
            in.SetError(TXERR_BADARG);
            return false;
        }
    }
    return true;
}

// ZÄHLENWENN (range; criterion).
void CountIf(TxFormulaInterpreter& in) {
    in.SetPlainNumberResult();
    if (in.PopCount() != 2) {
        in.PushError(TXERR_BADARG);
        return;
    }
    TxQueryParams q = MakeQuery(0, 0, 0, 0, 0);
    PopCriterion(in, q);
    Area a;
    if (in.HasError() || in.GetTopType() != TXSTACK_DOUBLEREF || !PopArea(in, a)) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double n = 0;
    if (!ForEachMatch(in, a, q, [&](uint16_t, uint16_t) { n += 1; })) return;
    in.PushDouble(n);
}

// SUMMEWENN (range; criterion [; sum range]): the sum range has the size of
// the criteria range.
void SumIf(TxFormulaInterpreter& in) {
    uint8_t count = in.PopCount();
    if (count < 2 || count > 3) {
        in.PushError(TXERR_BADARG);
        return;
    }
    Area sum;
    if (count == 3 && (in.GetTopType() != TXSTACK_DOUBLEREF || !PopArea(in, sum))) {
        in.PushError(TXERR_BADARG);
        return;
    }
    TxQueryParams q = MakeQuery(0, 0, 0, 0, 0);
    PopCriterion(in, q);
    Area crit;
    if (in.HasError() || in.GetTopType() != TXSTACK_DOUBLEREF || !PopArea(in, crit)) {
        in.PushError(TXERR_BADARG);
        return;
    }
    if (count == 2)
        sum = crit;
    else if (sum.Cols() != crit.Cols() || sum.Rows() != crit.Rows()) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double total = 0;
    bool ok = ForEachMatch(in, crit, q, [&](uint16_t c, uint16_t r) {
        uint16_t sc = uint16_t(c + sum.c1 - crit.c1), sr = uint16_t(r + sum.r1 - crit.r1);
        if (in.HasCellNumber(sc, sr, sum.t1)) total += in.GetCellValue(sc, sr, sum.t1);
    });
    if (ok && !in.HasError()) in.PushDouble(total);
}

// --- VERSCHIEBUNG, INDEX

// VERSCHIEBUNG (reference; rows; columns [; height [; width]]).
void Offset(TxFormulaInterpreter& in) {
    uint8_t count = in.PopCount();
    if (count < 3 || count > 5) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double width = 0, height = 0;
    if (count == 5) width = std::floor(in.PopNumber());
    if (count >= 4) height = std::floor(in.PopNumber());
    double cols = std::floor(in.PopNumber());
    double rows = std::floor(in.PopNumber());
    if (in.HasError()) return;
    if ((count >= 4 && !(height >= 1)) || (count == 5 && !(width >= 1))) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double c1, r1, h, w;
    uint16_t tab;
    bool single = false;
    switch (in.GetTopType()) {
    case TXSTACK_SINGLEREF: {
        uint16_t c, r;
        in.PopSingleRef(c, r, tab);
        c1 = c + cols;
        r1 = r + rows;
        single = count == 3;
        h = count >= 4 ? height : 1;
        w = count == 5 ? width : 1;
        break;
    }
    case TXSTACK_DOUBLEREF: {
        Area a;
        if (!PopArea(in, a)) {
            in.PushError(TXERR_BADARG);
            return;
        }
        tab = a.t1;
        c1 = a.c1 + cols;
        r1 = a.r1 + rows;
        h = count >= 4 ? height : a.Rows();
        w = count == 5 ? width : a.Cols();
        break;
    }
    default:
        in.PushError(TXERR_BADARG);
        return;
    }
    double c2 = c1 + w - 1, r2 = r1 + h - 1;
    if (!(c1 >= 0 && r1 >= 0 && c2 <= TX_MAXCOL && r2 <= TX_MAXROW)) {
        in.PushError(TXERR_BADARG);
        return;
    }
    if (single)
        in.PushSingleRef(uint16_t(c1), uint16_t(r1), tab);
    else
        in.PushDoubleRef(uint16_t(c1), uint16_t(r1), tab, uint16_t(c2), uint16_t(r2), tab);
}

// A one-cell result of INDEX is a single reference, so that it gives the
// cell's content rather than a range's first cell.
void PushArea(TxFormulaInterpreter& in, uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2, uint16_t tab) {
    if (c1 == c2 && r1 == r2)
        in.PushSingleRef(c1, r1, tab);
    else
        in.PushDoubleRef(c1, r1, tab, c2, r2, tab);
}

// INDEX over a matrix. A matrix of the run's temporary table stays there and
// is freed with the run.
void IndexMatrix(TxFormulaInterpreter& in, double row, double col) {
    TxMatrix* m = in.PopMatrix();
    if (!m) return;
    uint16_t rows = m->GetRows(), cols = m->GetCols();
    if (rows == 0 || cols == 0 || row > rows || col > cols) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    if (row == 0 && col == 0) {
        in.PushMatrix(m);
        return;
    }
    if (row > 0 && col > 0) {
        uint16_t r = uint16_t(row - 1), c = uint16_t(col - 1);
        if (m->IsString(r, c))
            in.PushString(m->GetString(r, c));
        else
            in.PushDouble(m->GetValue(r, c));
        return;
    }
    uint16_t slot;
    bool oneRow = row > 0;
    TxMatrix* out = in.NewTempMatrix(oneRow ? 1 : rows, oneRow ? cols : 1, slot);
    if (!out) {
        in.SetError(TXERR_CODETOOLONG);
        return;
    }
    uint16_t n = oneRow ? cols : rows;
    for (uint16_t i = 0; i < n; ++i) {
        uint16_t r = oneRow ? uint16_t(row - 1) : i, c = oneRow ? i : uint16_t(col - 1);
        uint16_t orow = oneRow ? 0 : i, ocol = oneRow ? i : 0;
        if (m->IsString(r, c))
            out->SetString(m->GetString(r, c), orow, ocol);
        else
            out->SetValue(m->GetValue(r, c), orow, ocol);
    }
    in.PushMatrix(out);
}

// INDEX (reference or matrix [; row [; column [; area]]]).
void Index(TxFormulaInterpreter& in) {
    in.SetPlainNumberResult();
    uint8_t count = in.PopCount();
    if (count < 1 || count > 4) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double area = 1, col = 0, row = 0;
    if (count == 4) area = std::floor(in.PopNumber());
    if (count >= 3) col = std::floor(in.PopNumber());
    if (count >= 2) row = std::floor(in.PopNumber());
    if (in.HasError()) return;
    if (!(row >= 0 && col >= 0 && row <= 65535 && col <= 65535)) {
        in.PushError(TXERR_BADARG);
        return;
    }
    uint16_t n = 1;
    if (in.GetTopType() == TXSTACK_BYTE) n = in.PopCount();
    if (!(area >= 1 && area <= n)) {
        in.PushError(TXERR_BADARG);
        return;
    }
    if (in.GetTopType() == TXSTACK_MATRIX) {
        if (area != 1 || n != 1) {
            in.PushError(TXERR_BADARG);
            return;
        }
        IndexMatrix(in, row, col);
        return;
    }
    // The references of a group are counted from the top of the stack.
    bool found = false;
    uint8_t kind = TXSTACK_NONE;
    Area chosen;
    for (uint16_t i = 1; i <= n && !in.HasError(); ++i) {
        Area a;
        uint8_t k = in.GetTopType();
        if (k == TXSTACK_SINGLEREF)
            in.PopSingleRef(a.c1, a.r1, a.t1);
        else if (k == TXSTACK_DOUBLEREF)
            in.PopDoubleRef(a.c1, a.r1, a.t1, a.c2, a.r2, a.t2);
        else
            break;
        if (i == uint16_t(area)) {
            found = true;
            kind = k;
            chosen = a;
        }
    }
    if (in.HasError()) return;
    if (!found) {
        in.PushError(TXERR_BADARG);
        return;
    }
    if (kind == TXSTACK_SINGLEREF) {
        if (row > 1 || col > 1) {
            in.PushError(TXERR_BADARG);
            return;
        }
        in.PushSingleRef(chosen.c1, chosen.r1, chosen.t1);
        return;
    }
    Area& a = chosen;
    if (a.c1 > a.c2) std::swap(a.c1, a.c2);
    if (a.r1 > a.r2) std::swap(a.r1, a.r2);
    if (a.t1 != a.t2 || row > a.Rows() || col > a.Cols()) {
        in.PushError(TXERR_BADARG);
        return;
    }
    // Row or column 0 means the whole row range or column range.
    uint16_t r = row > 0 ? uint16_t(a.r1 + row - 1) : a.r1;
    uint16_t c = col > 0 ? uint16_t(a.c1 + col - 1) : a.c1;
    if (row == 0 && col == 0)
        in.PushDoubleRef(a.c1, a.r1, a.t1, a.c2, a.r2, a.t1);
    else if (row > 0 && col > 0)
        in.PushSingleRef(c, r, a.t1);
    else if (row > 0)
        PushArea(in, a.c1, r, a.c2, r, a.t1);
    else
        PushArea(in, c, a.r1, c, a.r2, a.t1);
}

}  // namespace

void TxRegisterFunctionsLookup(TxOpHandlerTable& table) { TxRegisterHandlers(table, kHandlers); }

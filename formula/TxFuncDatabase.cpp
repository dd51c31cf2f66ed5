// Database functions: DBSUMME, DBANZAHL, DBANZAHL2, DBMITTELWERT, DBAUSZUG,
// DBMAX, DBMIN, DBPRODUKT, DBSTDABW, DBSTDABWN, DBVARIANZ, DBVARIANZEN.
//
// Each takes (database range; field; criteria range). The first row of the
// database range names the fields and is never tested; the criteria range
// holds criteria in one of the two layouts the table filter reads, and the
// matching rows are those the filter would show. The field is a column
// number counted from 1 within the database range, or a field name (compared
// without regard to case).
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/TxCell.h"
#include "core/TxCellDocument.h"
#include "core/TxDocumentIterator.h"
#include "core/TxFormulaCell.h"
#include "core/TxParams.h"
#include "core/TxTable.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxFuncArgs.h"
#include "formula/TxFuncFamilies.h"
#include "rtools/LocaleSettings.h"
#include "rtools/String.h"

namespace {

void DSum(TxFormulaInterpreter& in);
void DCount(TxFormulaInterpreter& in);
void DCountA(TxFormulaInterpreter& in);
void DAverage(TxFormulaInterpreter& in);
void DGet(TxFormulaInterpreter& in);
void DMax(TxFormulaInterpreter& in);
void DMin(TxFormulaInterpreter& in);
void DProduct(TxFormulaInterpreter& in);
void DStDev(TxFormulaInterpreter& in);
void DStDevP(TxFormulaInterpreter& in);
void DVar(TxFormulaInterpreter& in);
void DVarP(TxFormulaInterpreter& in);

constexpr TxHandlerEntry kHandlers[] = {
    {TXOP_DSUM, &DSum},     {TXOP_DCOUNT, &DCount},   {TXOP_DCOUNTA, &DCountA}, {TXOP_DAVERAGE, &DAverage},
    {TXOP_DGET, &DGet},     {TXOP_DMAX, &DMax},       {TXOP_DMIN, &DMin},       {TXOP_DPRODUCT, &DProduct},
    {TXOP_DSTDEV, &DStDev}, {TXOP_DSTDEVP, &DStDevP}, {TXOP_DVAR, &DVar},       {TXOP_DVARP, &DVarP},
};

// The arguments made into a query over the field's column of the database
// range: false when the function must push 504.
bool Prepare(TxFormulaInterpreter& in, TxQueryParams& q, uint16_t& tab) {
    if (in.PopCount() != 3) return false;
    uint16_t k1, kr1, kt1, k2, kr2, kt2;
    if (in.GetTopType() != TXSTACK_DOUBLEREF) return false;
    in.PopDoubleRef(k1, kr1, kt1, k2, kr2, kt2);

    bool byName = false;
    double number = 0;
    String name;
    switch (in.GetTopType()) {
    case TXSTACK_NUMBER:
        number = in.PopDouble();
        break;
    case TXSTACK_STRING:
        name = in.PopTextString();
        byName = true;
        break;
    case TXSTACK_SINGLEREF: {
        uint16_t c, r, t;
        in.PopSingleRef(c, r, t);
        if (in.HasCellNumber(c, r, t)) {
            number = in.GetCellValue(c, r, t);
        } else {
            uint16_t len = 0;
            const char* s = in.GetCellText(c, r, t, &len);
            name = String(s, len);
            byName = true;
        }
        break;
    }
    default:
        return false;
    }

    if (in.GetTopType() != TXSTACK_DOUBLEREF) return false;
    uint16_t c1, r1, t1, c2, r2, t2;
    in.PopDoubleRef(c1, r1, t1, c2, r2, t2);
    if (in.HasError() || t1 != t2 || kt1 != kt2) return false;
    if (c1 > c2) std::swap(c1, c2);
    if (r1 > r2) std::swap(r1, r2);
    const TxCellDocument* doc = in.GetDocument();
    const TxTable* criteriaTable = doc ? doc->GetTable(kt1) : nullptr;
    if (!criteriaTable || !doc->GetTable(t1)) return false;

    // A field number outside the range is refused, not moved onto the
    // range's edge or the column left of it.
    uint16_t field = 0;
    if (!byName) {
        double k = std::floor(number + 0.5);
        if (!(k >= 1 && k <= double(c2 - c1 + 1))) return false;
        field = uint16_t(c1 + k - 1);
    } else {
        const LocaleSettings& locale = GetGlobalLocaleSettings();
        locale.NormalizeString(name, LOCALE_CAPITALS);
        bool found = false;
        for (uint32_t c = c1; c <= c2 && !found; ++c) {
            String header;
            in.GetCellString(uint16_t(c), r1, t1, header);
            locale.NormalizeString(header, LOCALE_CAPITALS);
            if (locale.Compare(header, name, LOCALE_CAPITALS) == LOCALE_COMPARE_EQUAL) {
                field = uint16_t(c);
                found = true;
            }
        }
        if (!found || in.HasError()) return false;
    }

    q = TxQueryParams();
    q.nCol1 = c1;
    q.nRow1 = r1;
    q.nCol2 = c2;
    q.nRow2 = r2;
    q.bHasHeader = true;
    q.bByRow = true;
    q.bInplace = true;
    q.bCaseSens = false;
    q.bRegExp = false;
    q.bDuplicate = true;
    if (!criteriaTable->CreateQueryParam(TxArea(kt1, k1, kr1, k2, kr2), q, nullptr, doc->GetTable(t1))) return false;
    q.nCol1 = q.nCol2 = field;
    tab = t1;
    return true;
}

// Feeds the field's numbers in matching rows to acc.Add until a value
// carries an error code, which becomes the run's error. False when the
// arguments were refused (504 pushed).
template <class Acc>
bool Walk(TxFormulaInterpreter& in, Acc& acc) {
    TxQueryParams q;
    uint16_t tab = 0;
    if (!Prepare(in, q, tab)) {
        in.PushError(TXERR_BADARG);
        return false;
    }
    TxQueryValueIterator it(in.GetDocument(), tab, q);
    double v;
    uint16_t error;
    for (bool more = it.GetFirst(v, error); more; more = it.GetNext(v, error)) {
        acc.Add(v);
        if (error != 0) {
            in.SetError(error);
            break;
        }
    }
    return !in.HasError();
}

struct SumAcc {
    double sum = 0;
    double n = 0;
    void Add(double x) {
        sum += x;
        n += 1;
    }
};

struct ProductAcc {
    double product = 1;
    bool seen = false;
    void Add(double x) {
        product *= x;
        seen = true;
    }
};

struct ExtremeAcc {
    bool max;
    double value = 0;
    bool seen = false;
    void Add(double x) {
        if (!seen || (max ? x > value : x < value)) value = x;
        seen = true;
    }
};

// The values, for the variance in two passes (TxSumSquaredDeviations).
struct VarianceAcc {
    std::vector<double> values;
    double n = 0;
    void Add(double x) {
        values.push_back(x);
        n += 1;
    }
};

void DSum(TxFormulaInterpreter& in) {
    SumAcc acc;
    if (Walk(in, acc)) in.PushDouble(acc.sum);
}

void DCount(TxFormulaInterpreter& in) {
    in.SetPlainNumberResult();
    SumAcc acc;
    if (Walk(in, acc)) in.PushDouble(acc.n);
}

// Dividing by no values is the floating-point fault it always was: 503.
void DAverage(TxFormulaInterpreter& in) {
    SumAcc acc;
    if (!Walk(in, acc)) return;
    if (acc.n == 0) {
        in.SetError(TXERR_FLOATINGPOINT);
        return;
    }
    in.PushDouble(acc.sum / acc.n);
}

void Extreme(TxFormulaInterpreter& in, bool max) {
    ExtremeAcc acc{max};
    if (!Walk(in, acc)) return;
    if (!acc.seen) {
        in.PushError(TXERR_NORESULT);
        return;
    }
    in.PushDouble(acc.value);
}

void DMax(TxFormulaInterpreter& in) { Extreme(in, true); }
void DMin(TxFormulaInterpreter& in) { Extreme(in, false); }

void DProduct(TxFormulaInterpreter& in) {
    ProductAcc acc;
    if (Walk(in, acc)) in.PushDouble(acc.seen ? acc.product : 0.0);
}

// The deviations give 0 without values; otherwise, and for the variances,
// too few values divide by zero: 503.
void Variance(TxFormulaInterpreter& in, bool sample, bool root) {
    VarianceAcc acc;
    if (!Walk(in, acc)) return;
    if (root && acc.n == 0) {
        in.PushDouble(0.0);
        return;
    }
    double divisor = sample ? acc.n - 1 : acc.n;
    if (divisor <= 0) {
        in.SetError(TXERR_FLOATINGPOINT);
        return;
    }
    double mean = 0;
    double v = TxSumSquaredDeviations(acc.values, mean) / divisor;
    in.PushDouble(root ? std::sqrt(v) : v);
}

void DStDev(TxFormulaInterpreter& in) { Variance(in, true, true); }
void DStDevP(TxFormulaInterpreter& in) { Variance(in, false, true); }
void DVar(TxFormulaInterpreter& in) { Variance(in, true, false); }
void DVarP(TxFormulaInterpreter& in) { Variance(in, false, false); }

// DBANZAHL2: the field's cells in matching rows that hold anything but a note.
void DCountA(TxFormulaInterpreter& in) {
    in.SetPlainNumberResult();
    TxQueryParams q;
    uint16_t tab = 0;
    if (!Prepare(in, q, tab)) {
        in.PushError(TXERR_BADARG);
        return;
    }
    TxQueryCellIterator it(in.GetDocument(), tab, q, true);
    double n = 0;
    for (TxCell* cell = it.GetFirst(); cell; cell = it.GetNext())
        if (cell->GetCellType() != CELLTYPE_NOTE) n += 1;
    in.PushDouble(n);
}

// DBAUSZUG: the content of the one matching cell of the field; none is 504,
// more than one 502.
void DGet(TxFormulaInterpreter& in) {
    TxQueryParams q;
    uint16_t tab = 0;
    if (!Prepare(in, q, tab)) {
        in.PushError(TXERR_BADARG);
        return;
    }
    TxQueryCellIterator it(in.GetDocument(), tab, q, true);
    TxCell* cell = it.GetFirst();
    if (!cell) {
        in.PushError(TXERR_BADARG);
        return;
    }
    uint16_t col = q.nCol1, row = it.GetRow();
    if (it.GetNext()) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    switch (cell->GetCellType()) {
    case CELLTYPE_VALUE:
        in.PushDouble(static_cast<TxValueCell*>(cell)->GetValue());
        return;
    case CELLTYPE_STRING:
    case CELLTYPE_EDIT: {
        String s;
        in.GetCellString(col, row, tab, s);
        if (s.Len() > TXINTERP_MAXTEXT) {
            in.SetError(TXERR_TEXTTOOLONG);
            return;
        }
        in.PushString(s);
        return;
    }
    case CELLTYPE_FORMULA: {
        TxFormulaCell* f = static_cast<TxFormulaCell*>(cell);
        bool number = TxFormulaHoldsNumber(*f);
        uint16_t error = f->GetErrCode();
        if (error != 0) {
            in.PushError(error);
            return;
        }
        if (number) {
            in.PushDouble(f->GetValue());
        } else {
            String s;
            f->GetString(s);
            if (s.Len() > TXINTERP_MAXTEXT) {
                in.SetError(TXERR_TEXTTOOLONG);
                return;
            }
            in.PushString(s);
        }
        return;
    }
    default:
        in.PushError(TXERR_BADVALUE);
        return;
    }
}

}  // namespace

void TxRegisterFunctionsDatabase(TxOpHandlerTable& table) { TxRegisterHandlers(table, kHandlers); }

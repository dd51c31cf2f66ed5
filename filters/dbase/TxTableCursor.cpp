/*
 * Moves one current row over the rows that a derived class supplies through GetBaseRowCount and
 * ReadBaseRow. First, Last, Next, Previous, GoTo and the selected-row moves go through MoveTo,
 * which translates the row with BaseRowOf and fills record_. ApplyFilter reads every base row once
 * and keeps the numbers of the matching ones in filterRows_, so row numbers mean something else
 * after the filter changes. currentValid_ tells whether record_ and currentRow_ can be used, and
 * moved_ whether a move was tried yet.
 */
#include "filters/dbase/TxTableCursor.h"

#include <cstdlib>
#include <cstring>

#include "rtools/LocaleSettings.h"

// Only stores the conditions. Applying them needs the pure virtual row functions, which cannot be
// reached while the base is being built, so the derived class has to start that.
TxTableCursor::TxTableCursor(const TxTableDef& def) : def_(def), conditions_(def.GetConditions()) {}

TxTableCursor::~TxTableCursor() = default;

String TxTableCursor::GetFieldText(const TxFieldList& list, uint16_t index) {
    if (index >= list.size()) return String();
    return list[index].Copy(1);
}

char TxTableCursor::GetFieldType(const TxFieldList& list, uint16_t index) {
    if (index >= list.size() || list[index].IsEmpty()) return 0;
    return list[index][0];
}

// With duplicate names the first one wins. The bound 0x7FFF keeps the index within int16_t, so
// that a found index cannot be mistaken for -1.
int16_t TxTableCursor::GetFieldIndex(const TxFieldList& list, const String& name) {
    for (size_t i = 0; i < list.size() && i < 0x7FFF; ++i)
        if (list[i].Copy(1) == name) return int16_t(i);
    return -1;
}

uint32_t TxTableCursor::GetRowCount() { return filtered_ ? uint32_t(filterRows_.size()) : GetBaseRowCount(); }

int32_t TxTableCursor::GetCurrentRow() { return currentValid_ ? int32_t(currentRow_) : -1; }

// A failed read also leaves no current row, although currentRow_ already holds the new number.
// Next and Previous then answer null until First, Last or GoTo sets a valid row again.
const TxFieldList* TxTableCursor::MoveTo(uint32_t row) {
    moved_ = true;
    if (row >= GetRowCount()) {
        currentValid_ = false;
        return nullptr;
    }
    currentRow_ = row;
    currentValid_ = ReadBaseRow(BaseRowOf(row));
    return currentValid_ ? &record_ : nullptr;
}

const TxFieldList* TxTableCursor::First() { return MoveTo(0); }

const TxFieldList* TxTableCursor::Last() {
    // An empty table is caught here because n - 1 would wrap round to the largest uint32_t.
    uint32_t n = GetRowCount();
    if (n == 0) {
        currentValid_ = false;
        return nullptr;
    }
    return MoveTo(n - 1);
}

const TxFieldList* TxTableCursor::Next() {
    // Before the first move GetCurrent still shows the names, so the first Next goes to row 0 and
    // not to row 1.
    if (!moved_) return First();
    if (!currentValid_) return nullptr;
    return MoveTo(currentRow_ + 1);
}

const TxFieldList* TxTableCursor::Previous() {
    if (!currentValid_ || currentRow_ == 0) {
        currentValid_ = false;
        return nullptr;
    }
    return MoveTo(currentRow_ - 1);
}

const TxFieldList* TxTableCursor::GoTo(uint32_t row) { return MoveTo(row); }

bool TxTableCursor::SetFilter(const TxTableConditions& conditions) {
    // ApplyFilter works from conditions_; the copy in def_ keeps GetDef in step with it.
    conditions_ = conditions;
    def_.SetConditions(conditions);
    ApplyFilter();
    return First() != nullptr;
}

namespace {

// A number of a field or a condition value: the decimal point or comma.
bool ReadNumber(const String& text, double& out) {
    // Works on a copy in which commas become points: "1,5" gives 1.5. A grouped number such as
    // "1.234,5" becomes "1.234.5", where strtod stops at the second point, and the rest makes the
    // answer false.
    std::string s(text.GetStr(), text.Len());
    for (char& c : s)
        if (c == ',') c = '.';
    const char* p = s.c_str();
    while (*p == ' ') ++p;
    char* end = nullptr;
    out = std::strtod(p, &end);
    // strtod consumed nothing, as with an empty text, so this is no number rather than 0.
    if (end == p) return false;
    while (*end == ' ') ++end;
    return *end == 0;
}

// dd.mm.yyyy as one comparable number.
bool ReadDate(const String& text, long& out) {
    if (text.Len() != 10 || text[2] != '.' || text[5] != '.') return false;
    for (uint16_t i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    auto num = [&](uint16_t from, uint16_t len) {
        long v = 0;
        for (uint16_t i = from; i < from + len; ++i) v = v * 10 + (text[i] - '0');
        return v;
    };
    // The year weighs most and the day least, so comparing the numbers compares the dates:
    // 24.12.1999 becomes 19991224, which is less than 20000101 for 01.01.2000.
    out = num(6, 4) * 10000 + num(3, 2) * 100 + num(0, 2);
    return true;
}

// '*' any run, '?' one character; both texts already in capitals.
bool WildcardMatch(const char* text, const char* pattern) {
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*text) {
        if (*pattern == '?' || *pattern == *text) {
            ++text;
            ++pattern;
        } else if (*pattern == '*') {
            // The star first stands for an empty run. On a later mismatch the scan returns to just
            // behind the star and lets it take one character more. For "MAIER" and "M*ER" the star
            // grows over "A" and "AI", then "ER" fits.
            star = pattern++;
            resume = text;
        } else if (star) {
            pattern = star + 1;
            text = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == 0;
}

// -1, 0, 1 for less, equal, greater.
template <class T>
int Order(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Turns a three-way order into the answer for one operator. TXTABLEOP_UNKNOWN falls to the
// default, so a condition whose operator was not recognized matches no record.
bool Test(int16_t op, int order) {
    switch (op) {
    case TXTABLEOP_EQUAL:
        return order == 0;
    case TXTABLEOP_GREATEREQUAL:
        return order >= 0;
    case TXTABLEOP_LESSEQUAL:
        return order <= 0;
    case TXTABLEOP_GREATER:
        return order > 0;
    case TXTABLEOP_LESS:
        return order < 0;
    case TXTABLEOP_NOTEQUAL:
        return order != 0;
    default:
        return false;
    }
}

}  // namespace

// The type comes from the record and not from names_, whose entries carry 'X'. A condition on a
// field that is not among the names fails, whatever its operator.
bool TxTableCursor::Matches(const TxTableCondition& c) {
    int16_t index = GetFieldIndex(names_, c.field);
    if (index < 0) return false;
    char type = GetFieldType(record_, uint16_t(index));
    String text = GetFieldText(record_, uint16_t(index));
    if (type == 'N') {
        double a, b;
        // Both sides must be readable as numbers. If one is not, the condition fails even for
        // "<>"; the dates below follow the same rule.
        if (ReadNumber(text, a) && ReadNumber(c.value, b)) return Test(c.op, Order(a, b));
        return false;
    }
    if (type == 'D') {
        long a, b;
        if (ReadDate(text, a) && ReadDate(c.value, b)) return Test(c.op, Order(a, b));
        return false;
    }
    const LocaleSettings& locale = GetGlobalLocaleSettings();
    if (c.op == TXTABLEOP_EQUAL || c.op == TXTABLEOP_NOTEQUAL) {
        bool equal;
        // Wildcards count only with "=". With "<>" the value goes to the locale comparison as it
        // stands.
        if (c.op == TXTABLEOP_EQUAL &&
            (c.value.Search('*') != STRING_NOTFOUND || c.value.Search('?') != STRING_NOTFOUND)) {
            // Copies are taken because NormalizeString changes its argument, and the stored
            // condition is needed again for the next record.
            String t = text, p = c.value;
            locale.NormalizeString(t);
            locale.NormalizeString(p);
            return WildcardMatch(t.GetStr(), p.GetStr());
        }
        equal = locale.Compare(text, c.value) == LOCALE_COMPARE_EQUAL;
        return c.op == TXTABLEOP_EQUAL ? equal : !equal;
    }
    LocaleCompare r = locale.Compare(text, c.value);
    int order = r == LOCALE_COMPARE_EQUAL ? 0 : (r == LOCALE_COMPARE_FIRST ? -1 : 1);
    return Test(c.op, order);
}

// Unfiltered state comes first, since GetFieldNames may itself call this function. Without
// conditions it stays that way and all base rows are handed out. A row that cannot be read is left
// out of the filtered list.
void TxTableCursor::ApplyFilter() {
    filtered_ = false;
    filterRows_.clear();
    if (conditions_.empty()) return;
    if (names_.empty()) GetFieldNames();
    uint32_t n = GetBaseRowCount();
    for (uint32_t row = 0; row < n; ++row) {
        if (!ReadBaseRow(row)) continue;
        // Terms joined by OR, each a run of conditions joined by AND.
        bool any = false;
        bool term = true;
        bool skipNext = false;
        for (const TxTableCondition& c : conditions_) {
            if (skipNext) {
                skipNext = false;
                continue;
            }
            // Once a condition of the term has failed, the following ones are no longer evaluated.
            term = term && Matches(c);
            if (c.conjunction == TXTABLECONJ_AND) continue;
            // The condition after a comma or an unknown conjunction is skipped together with its
            // own conjunction. From "c1 , c2 OR c3" remains c1 OR c3.
            if (c.conjunction != TXTABLECONJ_OR) skipNext = true;
            any = any || term;
            term = true;
        }
        if (any) filterRows_.push_back(row);
    }
    filtered_ = true;
    // The old current row was counted over the former list, so a new move is needed.
    currentValid_ = false;
}

void TxTableCursor::FillFromConditions(TxFieldList& record, const TxTableConditions& conditions) {
    if (names_.empty()) GetFieldNames();
    for (const TxTableCondition& c : conditions) {
        int16_t index = GetFieldIndex(names_, c.field);
        if (index < 0) continue;
        // Gaps are filled with empty text fields: index 2 on an empty record gives "S", "S" and
        // then the value. If two conditions name the same field, the later value stays; operators
        // play no part.
        if (record.size() <= size_t(index)) record.resize(size_t(index) + 1, String("S"));
        record[size_t(index)] = String("S") + c.value;
    }
}

// --- Selection

void TxTableCursor::SelectAll(bool all) {
    // While this flag is set, it overrides both the single rows and the inversion.
    allSelected_ = all;
    selection_.clear();
}

// selection_ lists the selected rows or, when inverted, the rows that are not selected. Toggling
// an entry therefore flips the row in both modes.
bool TxTableCursor::IsSelected(uint32_t row) const {
    if (allSelected_) return true;
    bool listed = selection_.count(row) != 0;
    return inverted_ ? !listed : listed;
}

void TxTableCursor::ToggleCurrentSelection() {
    if (!currentValid_) return;
    if (!selection_.erase(currentRow_)) selection_.insert(currentRow_);
}

bool TxTableCursor::IsCurrentSelected() { return currentValid_ && IsSelected(currentRow_); }

const TxFieldList* TxTableCursor::FirstSelected() {
    uint32_t n = GetRowCount();
    // IsSelected needs only the row number, so rows that are passed over are not read.
    for (uint32_t row = 0; row < n; ++row)
        if (IsSelected(row)) return MoveTo(row);
    currentValid_ = false;
    return nullptr;
}

const TxFieldList* TxTableCursor::LastSelected() {
    // The test comes before the decrement, so the body sees n - 1 down to 0, and an unsigned row
    // ends the loop correctly even for an empty table.
    for (uint32_t row = GetRowCount(); row-- > 0;)
        if (IsSelected(row)) return MoveTo(row);
    currentValid_ = false;
    return nullptr;
}

const TxFieldList* TxTableCursor::NextSelected() {
    // Unlike Next, this does not start at the first row when nothing is current; FirstSelected has
    // to come before it.
    if (!currentValid_) return nullptr;
    uint32_t n = GetRowCount();
    for (uint32_t row = currentRow_ + 1; row < n; ++row)
        if (IsSelected(row)) return MoveTo(row);
    currentValid_ = false;
    return nullptr;
}

const TxFieldList* TxTableCursor::PreviousSelected() {
    if (!currentValid_) return nullptr;
    for (uint32_t row = currentRow_; row-- > 0;)
        if (IsSelected(row)) return MoveTo(row);
    currentValid_ = false;
    return nullptr;
}

uint32_t TxTableCursor::GetSelectedCount() {
    uint32_t n = GetRowCount();
    if (allSelected_) return n;
    uint32_t listed = 0;
    // Listed rows may lie past the end after a filter has shortened the table, so they are not
    // counted. With 10 rows and 2, 5 and 12 listed, the result is 2, or 8 when inverted.
    for (uint32_t row : selection_)
        if (row < n) ++listed;
    return inverted_ ? n - listed : listed;
}

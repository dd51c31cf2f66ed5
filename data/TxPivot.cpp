// Pivot tables: collecting the items, planning the output, accumulating and
// writing.
//
// CollectData plans the whole output before anything is written: the column
// side and the row side each become a list of lines (normal lines, one per
// combination of items, and subtotal and grand-total lines), with the title
// cells and the framed blocks they bring. The plan gives the exact extent of
// the output, which is checked against the table's bounds in 32 bits before a
// cell is touched, and WriteOutput then only walks the plan.
//
// Accumulators are kept sparsely: one per combination that received a value,
// found through an index of column combinations x row combinations.
#include "data/TxPivot.h"

#include <algorithm>
#include <new>

#include "core/TxAreaUpdate.h"
#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxCellPattern.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxTable.h"
#include "core/TxTableQuery.h"
#include "core/TxUserList.h"
#include "numfmt/NumberFormatter.h"
#include "obgui/Font.h"
#include "obitems/BoxItem.h"
#include "obitems/FontItem.h"
#include "obitems/JustifyItem.h"
#include "plxcore/PlxItemSet.h"
#include "rtools/LocaleSettings.h"
#include "rtools/ObStream.h"

namespace {

// Strings of the program's string list.
constexpr uint16_t kStrResultTitle = 133;  // "Ergebnis": the default subtotal
constexpr uint16_t kStrGrandTotal = 95;
constexpr uint16_t kStrDataField = 96;  // the data pseudo-field's name
constexpr uint16_t kStrColumn = 99;     // a data field without a header text
constexpr uint16_t kStrError = 118;     // a result that overflowed
constexpr uint16_t kStrEmptyItem = 141;
constexpr const char* kFilterText = "Filter";

// Counts functions and not columns: SetDataFields makes an entry of each chosen function, so one
// column with three functions takes three of the seven.
constexpr uint16_t kMaxDataFields = 7;
// The last column and row an output may reach.
constexpr uint32_t kMaxEndCol = 254;
constexpr uint32_t kMaxEndRow = 8190;
constexpr uint16_t kItemFrame = 20;
constexpr uint16_t kTableFrame = 40;
constexpr uint16_t kJustifyLeft = 1;
// The mask bits in their order, the default subtotal last.
constexpr uint16_t kMaskBits[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, TX_PIVOT_FUNC_AUTO};

// " " + the function's name, for the mask bits and the default subtotal.
String FuncTitle(uint16_t bit) {
    String title(" ");
    const uint16_t id = bit == TX_PIVOT_FUNC_AUTO ? kStrResultTitle : GetPivotFuncNameId(bit);
    title += GetStringResource(id);
    return title;
}

// Set from outside and not owned: the object must live as long as it is set. While this is null,
// WriteCells refuses an output that would cover foreign content.
TxPivotOverwriteQuery* gOverwriteQuery = nullptr;

bool IsDataField(const TxPivotField& f) { return f.nCol == TX_PIVOT_DATAFIELD; }

int FindData(const TxPivotField* fields, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i)
        if (IsDataField(fields[i])) return i;
    return -1;
}

// The pseudo-field alone gives no categories to sum over, so such a side gets no grand total.
bool HasCategory(const TxPivotField* fields, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i)
        if (!IsDataField(fields[i])) return true;
    return false;
}

void Frame(TxTable& table, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t width, bool inner) {
    const BorderLine line(Color(0, 0, 0), width);
    BoxItem box(ATTR_BORDER);
    for (BoxLine side : {BOX_LINE_TOP, BOX_LINE_BOTTOM, BOX_LINE_LEFT, BOX_LINE_RIGHT}) box.SetLine(&line, side);
    BoxInfoItem info(ATTR_BORDER_INNER);
    info.SetTable(true);
    info.SetValid(BOXINFO_VALID_TOP | BOXINFO_VALID_BOTTOM | BOXINFO_VALID_LEFT | BOXINFO_VALID_RIGHT);
    if (inner) {
        info.SetLine(&line, BOXINFO_LINE_HORI);
        info.SetLine(&line, BOXINFO_LINE_VERT);
        info.SetValid(BOXINFO_VALID_HORI | BOXINFO_VALID_VERT);
    }
    table.ApplyFrameArea(col1, row1, col2, row2, box, info);
}

void Bold(TxDocument& doc, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t tab) {
    TxCellPattern pattern(doc.GetPool());
    pattern.GetItemSet().Put(WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
    doc.ApplyPatternArea(col1, row1, col2, row2, tab, pattern);
}

// Both ranges include their ends, so 2 to 5 and 5 to 8 overlap.
bool Overlaps(uint16_t a1, uint16_t a2, uint16_t b1, uint16_t b2) { return a1 <= b2 && b1 <= a2; }

}  // namespace

void TxSetPivotOverwriteQuery(TxPivotOverwriteQuery* query) { gOverwriteQuery = query; }

// ---------------------------------------------------------------------------
// Item lists

TxPivotItemList* TxPivotItemList::Clone() const { return new (std::nothrow) TxPivotItemList(*this); }

// The comparison's 0, 1 or other value is mapped to the list's 0, -1 and 1. Case is disregarded on
// both paths, so texts that differ in case alone are one item, shown in the spelling that was
// inserted first.
int TxPivotItemList::Compare(const TxDataObject* element, const TxDataObject* key) const {
    const String& a = static_cast<const TxStringData*>(element)->GetString();
    const String& b = static_cast<const TxStringData*>(key)->GetString();
    uint16_t order = 0;
    if (userList_) {
        order = userList_->CompareCaseInsensitive(a, b);
    } else {
        const LocaleSettings& locale = GetGlobalLocaleSettings();
        String upperA(a), upperB(b);
        locale.NormalizeString(upperA, LOCALE_CAPITALS);
        locale.NormalizeString(upperB, LOCALE_CAPITALS);
        order = locale.Compare(upperA, upperB, LOCALE_CAPITALS);
    }
    return order == 0 ? 0 : order == 1 ? -1 : 1;
}

// A text that is not in the list gives 0, the same as the first item. Accumulate looks up texts
// that CollectItems has put in, so it does not meet that case.
uint16_t TxPivotItemList::GetIndex(const String& text) const {
    const TxStringData key(text);
    uint16_t pos = 0;
    return Search(&key, pos) ? pos : 0;
}

const String& TxPivotItemList::GetText(uint16_t index) const {
    const auto* data = static_cast<const TxStringData*>(At(index));
    return data ? data->GetString() : GetEmptyString();
}

// ---------------------------------------------------------------------------
// Construction and settings

TxPivot::TxPivot(TxDocument* doc) : doc_(doc) {}

// Takes settings and not state: the output area shrinks to its first cell, and field lists, plan
// and accumulators are left out. CopyLayout brings the field lists.
TxPivot::TxPivot(const TxPivot& other)
    : TxDataObject(other), doc_(other.doc_), query_(other.query_), hasHeader_(other.hasHeader_),
      ignoreEmpty_(other.ignoreEmpty_), repeatItems_(other.repeatItems_), srcCol1_(other.srcCol1_),
      srcRow1_(other.srcRow1_), srcCol2_(other.srcCol2_), srcRow2_(other.srcRow2_), srcTab_(other.srcTab_),
      outCol_(other.outCol_), outRow_(other.outRow_), outEndCol_(other.outCol_), outEndRow_(other.outRow_),
      outTab_(other.outTab_) {}

TxPivot::~TxPivot() = default;

TxPivot* TxPivot::Clone() const { return new (std::nothrow) TxPivot(*this); }

void TxPivot::SetQueryParam(const TxQueryParams& params) {
    Invalidate();
    query_ = params;
    NumberFormatter* formatter = doc_ ? doc_->GetFormatTable() : nullptr;
    // Whether an entry compares numbers or text is decided here from its text, so the flag the
    // caller set in an active entry is overwritten. Without a formatter the active entries compare
    // as text.
    for (TxQueryEntry& entry : query_.aEntry) {
        if (!entry.bDoQuery) continue;
        uint32_t key = 0;
        double value = 0.0;
        if (formatter && formatter->ParseNumber(entry.aStr, key, value)) {
            entry.fVal = value;
            entry.bQueryByString = false;
        } else {
            entry.bQueryByString = true;
        }
    }
}

void TxPivot::SetHasHeader(bool on) {
    Invalidate();
    hasHeader_ = on;
}
void TxPivot::SetIgnoreEmptyRows(bool on) {
    Invalidate();
    ignoreEmpty_ = on;
}
void TxPivot::SetRepeatItems(bool on) {
    Invalidate();
    repeatItems_ = on;
}

// The corners may come in any order: (5, 20) and (2, 10) give columns 2 to 5 and rows 10 to 20.
void TxPivot::SetSourceArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t tab) {
    Invalidate();
    srcCol1_ = std::min(col1, col2);
    srcCol2_ = std::min<uint16_t>(std::max(col1, col2), TX_MAXCOL);
    srcRow1_ = std::min(row1, row2);
    srcRow2_ = std::min<uint16_t>(std::max(row1, row2), TX_MAXROW);
    srcTab_ = tab;
}

void TxPivot::GetSourceArea(uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2, uint16_t& tab) const {
    col1 = srcCol1_;
    row1 = srcRow1_;
    col2 = srcCol2_;
    row2 = srcRow2_;
    tab = srcTab_;
}

void TxPivot::SetDestination(uint16_t col, uint16_t row, uint16_t tab) {
    Invalidate();
    outCol_ = outEndCol_ = col;
    outRow_ = outEndRow_ = row;
    outTab_ = tab;
}

// Before a successful CollectData the area is the first cell alone, since the size is not known
// until the plan exists.
void TxPivot::GetDestArea(uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2, uint16_t& tab) const {
    col1 = outCol_;
    row1 = outRow_;
    col2 = valid_ ? outEndCol_ : outCol_;
    row2 = valid_ ? outEndRow_ : outRow_;
    tab = outTab_;
}

// Takes at most TX_PIVOT_MAXFIELD fields, none for a null pointer, and resets the unused places.
// The pseudo-field loses its functions, so that PlanSide plans no subtotals for it, and its side
// is noted in dataInRows_.
void TxPivot::SetFieldList(TxPivotField* list, uint16_t& count, const TxPivotField* fields, uint16_t n, bool rows) {
    Invalidate();
    count = fields ? std::min(n, TX_PIVOT_MAXFIELD) : 0;
    for (uint16_t i = 0; i < count; ++i) {
        list[i] = fields[i];
        if (IsDataField(list[i])) {
            list[i].nFuncMask = 0;
            list[i].nFuncCount = 0;
            dataInRows_ = rows;
        } else {
            list[i].nFuncCount = CountPivotFuncs(uint16_t(list[i].nFuncMask & 0x17FF));
        }
    }
    for (uint16_t i = count; i < TX_PIVOT_MAXFIELD; ++i) list[i] = TxPivotField();
}

void TxPivot::SetRowFields(const TxPivotField* fields, uint16_t count) {
    SetFieldList(rowFields_, rowCount_, fields, count, true);
}

void TxPivot::SetColFields(const TxPivotField* fields, uint16_t count) {
    SetFieldList(colFields_, colCount_, fields, count, false);
}

// Settles where the data stands, so the row and column fields must be set before. The source area
// must be set too, since MakeDataTitles reads the titles from its first row.
void TxPivot::SetDataFields(const TxPivotField* fields, uint16_t count) {
    Invalidate();
    count = fields ? std::min(count, TX_PIVOT_MAXFIELD) : 0;
    uint32_t bits = 0;
    // 0x07FF is the sum of the bits 1 to 1024 in kMaskBits, the same bits the loop below turns
    // into entries.
    for (uint16_t i = 0; i < count; ++i) bits += CountPivotFuncs(uint16_t(fields[i].nFuncMask & 0x07FF));
    const uint16_t n = uint16_t(std::min<uint32_t>(bits, kMaxDataFields));

    auto moveToEnd = [](TxPivotField* list, uint16_t listCount, int at) {
        std::rotate(list + at, list + at + 1, list + listCount);
    };
    // With a single data field the pseudo-field moves off a side it has for itself: a column list
    // of just the pseudo-field becomes empty and the row list gets it at the end, or the other way
    // round. A full target list leaves it where it is.
    if (n == 1 && colCount_ == 1 && IsDataField(colFields_[0]) && rowCount_ < TX_PIVOT_MAXFIELD) {
        rowFields_[rowCount_++] = colFields_[0];
        colFields_[0] = TxPivotField();
        colCount_ = 0;
        dataInRows_ = true;
    } else if (n == 1 && rowCount_ == 1 && IsDataField(rowFields_[0]) && colCount_ < TX_PIVOT_MAXFIELD) {
        colFields_[colCount_++] = rowFields_[0];
        rowFields_[0] = TxPivotField();
        rowCount_ = 0;
        dataInRows_ = false;
    }
    // A single data field needs no level of its own, and PlanSide drops that level just when the
    // pseudo-field stands last. A list of pseudo-field, A, B becomes A, B, pseudo-field.
    if (n == 1) {
        if (int at = FindData(rowFields_, rowCount_); at >= 0) moveToEnd(rowFields_, rowCount_, at);
        if (int at = FindData(colFields_, colCount_); at >= 0) moveToEnd(colFields_, colCount_, at);
    }
    // Several data fields need the pseudo-field to tell them apart: without
    // one they would fall into the same cells.
    if (n > 1 && FindData(rowFields_, rowCount_) < 0 && FindData(colFields_, colCount_) < 0) {
        TxPivotField data;
        data.nCol = TX_PIVOT_DATAFIELD;
        if (colCount_ < TX_PIVOT_MAXFIELD) {
            colFields_[colCount_++] = data;
            dataInRows_ = false;
        } else if (rowCount_ < TX_PIVOT_MAXFIELD) {
            rowFields_[rowCount_++] = data;
            dataInRows_ = true;
        }
    }

    // Each function becomes an entry with one bit: column 4 with mask 3 gives (4, 1) and (4, 2).
    // Entries past the seventh are dropped.
    dataCount_ = 0;
    for (uint16_t i = 0; i < count && dataCount_ < kMaxDataFields; ++i) {
        for (uint16_t bit : kMaskBits) {
            if (bit == TX_PIVOT_FUNC_AUTO || !(fields[i].nFuncMask & bit)) continue;
            if (dataCount_ >= kMaxDataFields) break;
            dataFields_[dataCount_++] = TxPivotField{fields[i].nCol, bit, 0};
        }
    }
    for (uint16_t i = dataCount_; i < TX_PIVOT_MAXFIELD; ++i) dataFields_[i] = TxPivotField();
    // One pseudo-field places the data: a second one among the column fields
    // goes.
    if (FindData(rowFields_, rowCount_) >= 0) {
        if (int at = FindData(colFields_, colCount_); at >= 0) {
            std::rotate(colFields_ + at, colFields_ + at + 1, colFields_ + colCount_);
            colFields_[--colCount_] = TxPivotField();
        }
        dataInRows_ = true;
    } else {
        dataInRows_ = false;
    }
    MakeDataTitles();
}

// Takes the fields and the last written area, the latter so that the next output knows which cells
// to clear. Items, plan and accumulators are not copied; CollectData has to build them from this
// object's own source.
void TxPivot::CopyLayout(const TxPivot& other) {
    std::copy(other.rowFields_, other.rowFields_ + TX_PIVOT_MAXFIELD, rowFields_);
    std::copy(other.colFields_, other.colFields_ + TX_PIVOT_MAXFIELD, colFields_);
    std::copy(other.dataFields_, other.dataFields_ + TX_PIVOT_MAXFIELD, dataFields_);
    rowCount_ = other.rowCount_;
    colCount_ = other.colCount_;
    dataCount_ = other.dataCount_;
    dataTitles_ = other.dataTitles_;
    dataInRows_ = other.dataInRows_;
    dataCol_ = other.dataCol_;
    dataRow_ = other.dataRow_;
    outEndCol_ = other.outEndCol_;
    outEndRow_ = other.outEndRow_;
    written_ = other.written_;
    writtenCol1_ = other.writtenCol1_;
    writtenRow1_ = other.writtenRow1_;
    writtenCol2_ = other.writtenCol2_;
    writtenRow2_ = other.writtenRow2_;
    writtenTab_ = other.writtenTab_;
}

void TxPivot::GetParams(TxPivotParams& params) const {
    TxPivotField data[TX_PIVOT_MAXFIELD];
    uint16_t dataCount = 0;
    // The data fields are handed out with the functions of a column joined in one mask, not in the
    // split form kept here.
    GetDataFields(data, dataCount);
    params.SetFields(colFields_, rowFields_, data, colCount_, rowCount_, dataCount);
    params.nCol = outCol_;
    params.nRow = outRow_;
    params.nTab = outTab_;
    params.bIgnoreEmptyRows = ignoreEmpty_;
    params.bDetectCat = repeatItems_;
}

void TxPivot::MakeDataTitles() {
    dataTitles_.clear();
    for (uint16_t i = 0; i < dataCount_; ++i) {
        String title;
        if (doc_) doc_->GetString(dataFields_[i].nCol, srcRow1_, srcTab_, title);
        // An empty header cell gets a made-up title with the column number, so that results of
        // several such columns can be told apart.
        if (title.IsEmpty()) {
            title = GetStringResource(kStrColumn);
            title += " ";
            title.AppendNumber(uint32_t(dataFields_[i].nCol));
        }
        dataTitles_.push_back(title);
    }
}

const String& TxPivot::GetDataTitle(uint16_t n) const {
    return n < dataTitles_.size() ? dataTitles_[n] : GetEmptyString();
}

void TxPivot::GetRowFields(TxPivotField* fields, uint16_t& count) const {
    count = rowCount_;
    std::copy(rowFields_, rowFields_ + rowCount_, fields);
}

void TxPivot::GetColFields(TxPivotField* fields, uint16_t& count) const {
    count = colCount_;
    std::copy(colFields_, colFields_ + colCount_, fields);
}

// Reverses the split of SetDataFields: (4, 1) and (4, 2) become column 4 with mask 3 and a count
// of 2. The caller's array needs room for each distinct column.
void TxPivot::GetDataFields(TxPivotField* fields, uint16_t& count) const {
    count = 0;
    for (uint16_t i = 0; i < dataCount_; ++i) {
        uint16_t j = 0;
        while (j < count && fields[j].nCol != dataFields_[i].nCol) ++j;
        if (j == count) fields[count++] = TxPivotField{dataFields_[i].nCol, 0, 0};
        fields[j].nFuncMask |= dataFields_[i].nFuncMask;
        ++fields[j].nFuncCount;
    }
}

// ---------------------------------------------------------------------------
// Collecting

// The item count of one field position (the pseudo-field: the data count).
struct TxPivot::Side {
    const TxPivotField* fields;
    uint16_t count;
    const TxPivotItemList* items;
    uint16_t levels;  // written levels
    bool hasData;     // the pseudo-field stands here

    uint32_t ItemCount(uint16_t level, uint16_t dataCount) const {
        return IsDataField(fields[level]) ? dataCount : items[level].GetCount();
    }
};

// Fills the item lists and hands on two lists for Accumulate: the source rows that count, and
// their item texts one row after another, row fields before column fields, without the
// pseudo-field. Accumulate splits the texts by this order, so both must change together.
bool TxPivot::CollectItems(std::vector<uint16_t>& rows, std::vector<String>& texts) {
    const TxTable* table = doc_ ? doc_->GetTable(srcTab_) : nullptr;
    if (!table) return false;
    for (TxPivotItemList& list : rowItems_) list.FreeAll();
    for (TxPivotItemList& list : colItems_) list.FreeAll();
    // In 32 bits, so that the row after the header cannot wrap. For a source of just the header
    // row, first lies past srcRow2_ and no row is read.
    const uint32_t first = uint32_t(srcRow1_) + (hasHeader_ ? 1 : 0);
    TxUserListSet* userLists = GetUserListSet();

    struct FieldRef {
        uint16_t col;
        TxPivotItemList* list;
        String last;  // the nearest non-empty text above (repeat item labels)
    };
    std::vector<FieldRef> refs;
    auto addRefs = [&](const TxPivotField* fields, uint16_t count, TxPivotItemList* lists) {
        for (uint16_t i = 0; i < count; ++i) {
            if (IsDataField(fields[i])) continue;
            String text;
            if (first <= srcRow2_) doc_->GetString(fields[i].nCol, uint16_t(first), srcTab_, text);
            // The user list is picked by the field's first data text and must be set before items
            // go in, since it decides their order and which of them count as equal.
            lists[i].SetUserList(userLists && !text.IsEmpty() ? userLists->GetData(text) : nullptr);
            refs.push_back(FieldRef{fields[i].nCol, &lists[i], String()});
        }
    };
    addRefs(rowFields_, rowCount_, rowItems_);
    addRefs(colFields_, colCount_, colItems_);

    // The first entry decides whether the query is used at all.
    const bool filtered = query_.aEntry[0].bDoQuery;
    std::unique_ptr<TxQueryMatcher> matcher;
    if (filtered) matcher = std::make_unique<TxQueryMatcher>(*table, query_);
    rows.clear();
    texts.clear();
    for (uint32_t row = first; row <= srcRow2_; ++row) {
        const uint16_t r = uint16_t(row);
        // The nearest text above counts every row, also those left out.
        std::vector<String> rowTexts(refs.size());
        for (size_t i = 0; i < refs.size(); ++i) {
            doc_->GetString(refs[i].col, r, srcTab_, rowTexts[i]);
            if (repeatItems_) {
                if (rowTexts[i].IsEmpty())
                    rowTexts[i] = refs[i].last;
                else
                    refs[i].last = rowTexts[i];
            }
        }
        // A row is empty when no cell over the source's whole width has content, not just those of
        // the fields. Rows left out here or by the filter bring no items.
        if (ignoreEmpty_) {
            bool empty = true;
            for (uint32_t c = srcCol1_; c <= srcCol2_ && empty; ++c)
                empty = doc_->GetCellType(uint16_t(c), r, srcTab_) == CELLTYPE_NONE;
            if (empty) continue;
        }
        if (matcher && !matcher->Match(r)) continue;
        rows.push_back(r);
        for (size_t i = 0; i < refs.size(); ++i) {
            auto* item = new TxStringData(rowTexts[i]);
            // Insert refuses a text the list already has; the object then still belongs to this
            // function and is deleted.
            if (!refs[i].list->Insert(item)) delete item;
            texts.push_back(std::move(rowTexts[i]));
        }
    }
    return true;
}

String TxPivot::ItemTitle(bool rows, uint16_t level, uint16_t item) const {
    const TxPivotField& field = rows ? rowFields_[level] : colFields_[level];
    if (IsDataField(field)) {
        // The data title carries the function's name, since one column may stand several times
        // with different functions.
        String title = GetDataTitle(item);
        if (item < dataCount_) title += FuncTitle(dataFields_[item].nFuncMask);
        return title;
    }
    const String& text = (rows ? rowItems_ : colItems_)[level].GetText(item);
    return text.IsEmpty() ? GetStringResource(kStrEmptyItem) : text;
}

String TxPivot::FieldName(const TxPivotField& field) const {
    if (IsDataField(field)) return dataCount_ > 1 ? GetStringResource(kStrDataField) : String();
    String name;
    if (doc_) doc_->GetString(field.nCol, srcRow1_, srcTab_, name);
    return name;
}

// Walks the fields depth first. Each combination on the last level gets one line and the next leaf
// number; subtotal lines follow the item they sum up and store the range of leaves below it.
// Leaves count like a number with one digit per field, the same numbering Accumulate computes:
// with fields of 2 and 3 items, item 1 of the first and item 2 of the second give 1 * 3 + 2 = 5.
bool TxPivot::PlanSide(bool rows) {
    Side side{rows ? rowFields_ : colFields_, rows ? rowCount_ : colCount_, rows ? rowItems_ : colItems_, 0,
              rows ? FindData(rowFields_, rowCount_) >= 0 : FindData(colFields_, colCount_) >= 0};
    side.levels = side.count;
    // The level of a single data field is not written. Accumulate still counts it, but as a digit
    // with one value, which leaves the leaf numbers unchanged.
    if (side.count > 0 && IsDataField(side.fields[side.count - 1]) && dataCount_ == 1) --side.levels;
    std::vector<Line>& out = rows ? outRows_ : outCols_;
    out.clear();
    // The output is at most 255 columns wide and 8192 rows high: a plan
    // that grows past that is refused before it costs memory.
    const size_t limit = rows ? size_t(TX_MAXROW) + 2 : size_t(TX_MAXCOL) + 2;
    uint32_t leaf = 0;

    // Row titles stand in the column of their level, column titles in the row of their level, the
    // first of these three rows below the output's top.
    auto title = [&](uint16_t level, size_t line, String text) {
        if (line >= limit) return;
        if (rows)
            titles_.push_back(Title{uint16_t(outCol_ + level), uint16_t(dataRow_ + line), std::move(text)});
        else
            titles_.push_back(Title{uint16_t(dataCol_ + line), uint16_t(outRow_ + 3 + level), std::move(text)});
    };
    auto walk = [&](auto& self, uint16_t level) -> bool {
        const uint32_t n = side.ItemCount(level, dataCount_);
        for (uint32_t i = 0; i < n; ++i) {
            // Checked before each line is added, so out cannot grow past limit in the walk.
            if (out.size() >= limit) return false;
            const size_t startLine = out.size();
            const uint32_t startLeaf = leaf;
            const String text = ItemTitle(rows, level, uint16_t(i));
            title(level, startLine, text);
            if (level + 1 >= side.levels) {
                out.push_back(Line{LINE_NORMAL, level, 0, -1, leaf, leaf});
                ++leaf;
                continue;
            }
            if (!self(self, uint16_t(level + 1))) return false;
            const size_t endLine = out.size() - 1;
            if (rows)
                blocks_.push_back(Block{uint16_t(outCol_ + level), uint16_t(dataRow_ + startLine),
                                        uint16_t(outCol_ + level), uint16_t(dataRow_ + std::min(endLine, limit)),
                                        true});
            else
                blocks_.push_back(Block{uint16_t(dataCol_ + startLine), uint16_t(outRow_ + 3 + level),
                                        uint16_t(dataCol_ + std::min(endLine, limit)), uint16_t(outRow_ + 3 + level),
                                        true});
            const uint16_t mask = side.fields[level].nFuncMask;
            // One line per function and data field: mask 3 with two data fields on this side gives
            // four subtotal lines for each item.
            for (uint16_t bit : kMaskBits) {
                if (!(mask & bit)) continue;
                const uint16_t per = side.hasData ? dataCount_ : 1;
                for (uint16_t k = 0; k < per; ++k) {
                    if (out.size() >= limit) return false;
                    String sub = text + FuncTitle(bit);
                    if (side.hasData) {
                        sub += " ";
                        sub += GetDataTitle(k);
                    }
                    title(level, out.size(), sub);
                    // Row subtotals bring a block over the whole line; 0xFFFF stands for the last
                    // output column, which WriteCells puts in.
                    if (rows)
                        blocks_.push_back(Block{uint16_t(outCol_ + level), uint16_t(dataRow_ + out.size()), 0xFFFF,
                                                uint16_t(dataRow_ + out.size()), false});
                    // An item without combinations below it covers nothing
                    // (first > last).
                    const bool none = leaf == startLeaf;
                    out.push_back(Line{LINE_SUBTOTAL, level, bit, int16_t(side.hasData ? k : -1), none ? 1u : startLeaf,
                                       none ? 0u : leaf - 1});
                }
            }
        }
        return true;
    };
    // Without levels one line stays, covering combination 0, so that the other side's lines still
    // have cells to cross.
    if (side.levels == 0) {
        out.push_back(Line{LINE_NORMAL, 0, 0, -1, 0, 0});
        leaf = 1;
    } else if (!walk(walk, 0)) {
        return false;
    }
    (rows ? rowCombs_ : colCombs_) = leaf;
    if (HasCategory(side.fields, side.count)) {
        // With the data on this side each data field gets its own total line, as one line over all
        // of them would mix different fields.
        const uint16_t per = side.hasData ? dataCount_ : 1;
        for (uint16_t k = 0; k < per; ++k)
            out.push_back(Line{LINE_TOTAL, 0, 0, int16_t(side.hasData ? k : -1), 0, leaf ? leaf - 1 : 0});
    }
    return out.size() <= limit;
}

// Undoes the numbering of Accumulate. With two data fields above a field of three items dataPlace_
// is 3, and combination 4 gives 4 / 3 = 1, the second data field.
uint16_t TxPivot::DataFieldOf(uint32_t colComb, uint32_t rowComb) const {
    if (dataCount_ <= 1) return 0;
    const uint32_t comb = dataInRows_ ? rowComb : colComb;
    return uint16_t((comb / dataPlace_) % dataCount_);
}

// Null both for a combination outside the plan and for one that received no value.
const TxPivotAccumulator* TxPivot::At(uint32_t colComb, uint32_t rowComb) const {
    if (colComb >= colCombs_ || rowComb >= rowCombs_) return nullptr;
    const int32_t index = accIndex_[size_t(colComb) * rowCombs_ + rowComb];
    return index < 0 ? nullptr : &accs_[size_t(index)];
}

void TxPivot::Accumulate(const std::vector<uint16_t>& rows, const std::vector<String>& texts) {
    // -1 marks a combination without an accumulator. Indices are kept and not pointers, because
    // accs_ may move its elements when it grows.
    accIndex_.assign(size_t(colCombs_) * rowCombs_, -1);
    accs_.clear();
    // Per source row, the item index of every field (the pseudo-field's is
    // filled in per data field).
    std::vector<uint32_t> rowIndex(rowCount_), colIndex(colCount_);
    // Builds the combination number from the left, one digit per field; the factor of at least 1
    // keeps an empty list from wiping out the digits before it. k is the digit of the
    // pseudo-field.
    auto comb = [&](const TxPivotField* fields, uint16_t count, const TxPivotItemList* lists,
                    const std::vector<uint32_t>& index, uint16_t k) {
        uint32_t c = 0;
        for (uint16_t i = 0; i < count; ++i) {
            if (IsDataField(fields[i]))
                c = c * std::max<uint32_t>(dataCount_, 1) + k;
            else
                c = c * std::max<uint32_t>(lists[i].GetCount(), 1) + index[i];
        }
        return c;
    };
    // The number of real fields on both sides; with no rows the division is by 1 and the loop does
    // not run.
    const size_t perRow = texts.size() / std::max<size_t>(rows.size(), 1);
    for (size_t n = 0; n < rows.size(); ++n) {
        const uint16_t row = rows[n];
        size_t t = n * perRow;
        for (uint16_t i = 0; i < rowCount_; ++i)
            if (!IsDataField(rowFields_[i])) rowIndex[i] = rowItems_[i].GetIndex(texts[t++]);
        for (uint16_t i = 0; i < colCount_; ++i)
            if (!IsDataField(colFields_[i])) colIndex[i] = colItems_[i].GetIndex(texts[t++]);
        // A source row is offered once to each data field, whose number k picks the combination
        // when the pseudo-field is present.
        for (uint16_t k = 0; k < dataCount_; ++k) {
            const uint32_t rc = comb(rowFields_, rowCount_, rowItems_, rowIndex, k);
            const uint32_t cc = comb(colFields_, colCount_, colItems_, colIndex, k);
            if (rc >= rowCombs_ || cc >= colCombs_) continue;
            const uint16_t col = dataFields_[k].nCol;
            const uint16_t type = doc_->GetCellType(col, row, srcTab_);
            // Empty cells and cells with just a note add nothing, not even to the count.
            if (type == CELLTYPE_NONE || type == CELLTYPE_NOTE) continue;
            int32_t& index = accIndex_[size_t(cc) * rowCombs_ + rc];
            if (index < 0) {
                index = int32_t(accs_.size());
                accs_.emplace_back();
                accs_.back().SetDataField(DataFieldOf(cc, rc));
            }
            // Taken after the possible emplace_back, which may move the elements.
            TxPivotAccumulator& acc = accs_[size_t(index)];
            // Other content is counted but adds no value.
            if (doc_->HasValueData(col, row, srcTab_))
                acc.Add(doc_->GetValue(col, row, srcTab_));
            else
                acc.Count();
        }
    }
}

// The order matters: item lists first, since their counts give the plan; then the data corner, by
// which titles and blocks are placed; then the plan and its bounds; the accumulators last. A false
// leaves nothing collected and valid_ false.
bool TxPivot::CollectData() {
    ReleaseData();
    valid_ = false;
    if (!doc_ || !doc_->GetTable(srcTab_) || dataCount_ == 0) return false;
    query_.nCol1 = srcCol1_;
    query_.nRow1 = srcRow1_;
    query_.nCol2 = srcCol2_;
    query_.nRow2 = srcRow2_;
    query_.bHasHeader = hasHeader_;
    // Containers grow below; without memory the pivot stays without output.
    try {
        std::vector<uint16_t> rows;
        std::vector<String> texts;
        if (!CollectItems(rows, texts)) {
            ReleaseData();
            return false;
        }
        // Becomes the product of the item counts of the fields after the pseudo-field, by which
        // DataFieldOf finds the data field. Without a pseudo-field it stays 1.
        dataPlace_ = 1;
        const TxPivotField* dataList = dataInRows_ ? rowFields_ : colFields_;
        const TxPivotItemList* dataItems = dataInRows_ ? rowItems_ : colItems_;
        const uint16_t dataListCount = dataInRows_ ? rowCount_ : colCount_;
        const int at = FindData(dataList, dataListCount);
        if (at >= 0)
            for (uint16_t i = uint16_t(at + 1); i < dataListCount; ++i)
                dataPlace_ *= std::max<uint32_t>(IsDataField(dataList[i]) ? dataCount_ : dataItems[i].GetCount(), 1);

        const bool dataDown = FindData(rowFields_, rowCount_) >= 0;
        const bool dataAcross = FindData(colFields_, colCount_) >= 0;
        // Must agree with side.levels in PlanSide, or the titles would run into the data cells.
        const uint32_t rowLevels = rowCount_ - (dataDown && dataCount_ == 1 && rowCount_ > 0 ? 1 : 0);
        const uint32_t colLevels = colCount_ - (dataAcross && dataCount_ == 1 && colCount_ > 0 ? 1 : 0);
        const uint32_t dataCol = uint32_t(outCol_) + rowLevels;
        // Three rows come before the column titles: the filter cell's row, the next one, and the
        // row of the column field names. Output from column 0, row 0 with two row levels and one
        // column level puts the first data cell at column 2, row 4.
        const uint32_t dataRow = uint32_t(outRow_) + 3 + colLevels;
        if (dataCol > kMaxEndCol || dataRow > kMaxEndRow) {
            ReleaseData();
            return false;
        }
        dataCol_ = uint16_t(dataCol);
        dataRow_ = uint16_t(dataRow);
        if (!PlanSide(false) || !PlanSide(true)) {
            ReleaseData();
            return false;
        }
        // Each side has at least one line here, be it the single line of a side without levels, a
        // data field's line or a grand total, so the - 1 cannot wrap.
        const uint32_t endCol = dataCol + uint32_t(outCols_.size()) - 1;
        const uint32_t endRow = dataRow + uint32_t(outRows_.size()) - 1;
        if (endCol > kMaxEndCol || endRow > kMaxEndRow) {
            ReleaseData();
            return false;
        }
        // Empty item lists leave no combination: nothing to accumulate.
        if (uint64_t(colCombs_) * rowCombs_ > 254ull * 8190ull) {
            ReleaseData();
            return false;
        }
        outEndCol_ = uint16_t(endCol);
        outEndRow_ = uint16_t(endRow);
        Accumulate(rows, texts);
    } catch (const std::bad_alloc&) {
        ReleaseData();
        return false;
    }
    // Set last, so that no failure above leaves a half-made plan that WriteCells would accept.
    valid_ = true;
    return true;
}

void TxPivot::ReleaseData() {
    for (TxPivotItemList& list : rowItems_) list.FreeAll();
    for (TxPivotItemList& list : colItems_) list.FreeAll();
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<int32_t>().swap(accIndex_);
    std::vector<TxPivotAccumulator>().swap(accs_);
    std::vector<Line>().swap(outCols_);
    std::vector<Line>().swap(outRows_);
    std::vector<Title>().swap(titles_);
    std::vector<Block>().swap(blocks_);
    rowCombs_ = colCombs_ = 0;
}

// ---------------------------------------------------------------------------
// Writing

bool TxPivot::CellResult(const Line& c, const Line& r, TxPivotAccumulator& acc, uint16_t& mask) const {
    const uint16_t colMask = c.kind == LINE_SUBTOTAL ? c.mask : 0;
    const uint16_t rowMask = r.kind == LINE_SUBTOTAL ? r.mask : 0;
    // Where subtotals of two different functions cross there is no common result, so the cell
    // stays empty; equal functions do give one.
    if (colMask && rowMask && colMask != rowMask) return false;
    if (c.dataField >= 0 && r.dataField >= 0 && c.dataField != r.dataField) return false;
    // -1 when neither line is bound to a data field; otherwise just that field's accumulators are
    // merged.
    const int16_t k = std::max(c.dataField, r.dataField);
    // Without combinations the - 1 wraps, and the check below returns before the range is used.
    // Subtotals that cover nothing come as first 1, last 0 and end there too.
    const uint32_t c1 = c.kind == LINE_TOTAL ? 0 : c.first, c2 = c.kind == LINE_TOTAL ? colCombs_ - 1 : c.last;
    const uint32_t r1 = r.kind == LINE_TOTAL ? 0 : r.first, r2 = r.kind == LINE_TOTAL ? rowCombs_ - 1 : r.last;
    if (colCombs_ == 0 || rowCombs_ == 0 || c1 > c2 || r1 > r2) return false;
    for (uint32_t cc = c1; cc <= c2; ++cc)
        for (uint32_t rc = r1; rc <= r2; ++rc)
            if (const TxPivotAccumulator* a = At(cc, rc); a && (k < 0 || a->GetDataField() == uint16_t(k)))
                acc.Merge(*a);
    mask = rowMask ? rowMask : colMask;
    // A subtotal's own function wins. For normal lines, totals and the default subtotal the data
    // field's function is used, with the field taken from k or, when that is open, from the first
    // combination covered.
    if (mask == 0 || mask == TX_PIVOT_FUNC_AUTO) {
        uint16_t field = k >= 0 ? uint16_t(k) : DataFieldOf(c1, r1);
        if (field >= dataCount_) field = 0;
        mask = dataFields_[field].nFuncMask;
    }
    return true;
}

void TxPivot::WriteResult(uint16_t col, uint16_t row, const TxPivotAccumulator& acc, uint16_t mask) {
    // State 1 has a result and 0 is shown as the error text; other states leave the cell blank, as
    // WriteCells cleared the area before.
    switch (acc.GetState(mask)) {
    case 1:
        doc_->SetValue(col, row, outTab_, acc.GetResult(mask));
        break;
    case 0:
        doc_->SetString(col, row, outTab_, GetStringResource(kStrError));
        break;
    default:
        break;
    }
}

TxPivotWriteError TxPivot::WriteOutput() {
    // The merges of subtotals and totals gather values: without memory the
    // output stops where it is.
    try {
        return WriteCells();
    } catch (const std::bad_alloc&) {
        return TX_PIVOT_WRITE_NO_MEMORY;
    }
}

// The refusals come before the first cell is cleared, so the output of an earlier run is still
// there after them. Running out of memory comes later and can leave a partial output.
TxPivotWriteError TxPivot::WriteCells() {
    if (!valid_ || !doc_) return TX_PIVOT_WRITE_NOT_COLLECTED;
    TxTable* table = doc_->GetTable(outTab_);
    if (!table) return TX_PIVOT_WRITE_NO_TABLE;
    // Clearing the target would destroy the source, so even one common cell is refused.
    if (outTab_ == srcTab_ && Overlaps(outCol_, outEndCol_, srcCol1_, srcCol2_) &&
        Overlaps(outRow_, outEndRow_, srcRow1_, srcRow2_))
        return TX_PIVOT_WRITE_OVERLAP;
    // Cells of this pivot's last output are its own; any other content asks.
    const bool hadOutput = written_ && writtenTab_ == outTab_;
    bool occupied = false;
    for (uint32_t c = outCol_; c <= outEndCol_ && !occupied; ++c)
        for (uint32_t r = outRow_; r <= outEndRow_ && !occupied; ++r) {
            if (hadOutput && c >= writtenCol1_ && c <= writtenCol2_ && r >= writtenRow1_ && r <= writtenRow2_) continue;
            occupied = doc_->GetCellType(uint16_t(c), uint16_t(r), outTab_) != CELLTYPE_NONE;
        }
    // The query is asked once for the whole area, and just when something is in the way; without a
    // query the answer is no.
    if (occupied &&
        !(gOverwriteQuery && gOverwriteQuery->MayOverwrite(*doc_, outCol_, outRow_, outEndCol_, outEndRow_, outTab_)))
        return TX_PIVOT_WRITE_REFUSED;

    // A smaller output than the last one leaves nothing of it behind.
    if (written_ && doc_->GetTable(writtenTab_))
        doc_->DeleteAreaTab(writtenCol1_, writtenRow1_, writtenCol2_, writtenRow2_, writtenTab_, 0x3F);
    doc_->DeleteAreaTab(outCol_, outRow_, outEndCol_, outEndRow_, outTab_, 0x3F);
    // Noted before writing starts, so that an output broken off for lack of memory is still known
    // as this pivot's own and is cleared next time.
    written_ = true;
    writtenCol1_ = outCol_;
    writtenRow1_ = outRow_;
    writtenCol2_ = outEndCol_;
    writtenRow2_ = outEndRow_;
    writtenTab_ = outTab_;

    doc_->SetString(outCol_, outRow_, outTab_, String(kFilterText));
    doc_->ApplyMergeFlags(outCol_, outRow_, outCol_, outRow_, outTab_, MF_BUTTON);
    const uint16_t nameRow = uint16_t(dataRow_ - 1);
    if (hasHeader_) {
        for (uint16_t i = 0; i < rowCount_ && outCol_ + i < dataCol_; ++i) {
            doc_->SetString(uint16_t(outCol_ + i), nameRow, outTab_, FieldName(rowFields_[i]));
            doc_->ApplyMergeFlags(uint16_t(outCol_ + i), nameRow, uint16_t(outCol_ + i), nameRow, outTab_, MF_BUTTON);
        }
        const uint16_t colNameRow = uint16_t(outRow_ + 2);
        // Names run to the right over the data columns, one per field, and stop at the output's
        // edge when there are more fields than columns.
        for (uint16_t i = 0; i < colCount_ && dataCol_ + i <= outEndCol_; ++i) {
            if (IsDataField(colFields_[i]) && dataCount_ == 1) continue;
            doc_->SetString(uint16_t(dataCol_ + i), colNameRow, outTab_, FieldName(colFields_[i]));
            doc_->ApplyMergeFlags(uint16_t(dataCol_ + i), colNameRow, uint16_t(dataCol_ + i), colNameRow, outTab_,
                                  MF_BUTTON);
        }
    }
    for (const Title& t : titles_) doc_->SetString(t.col, t.row, outTab_, t.text);

    for (size_t ri = 0; ri < outRows_.size(); ++ri)
        for (size_t ci = 0; ci < outCols_.size(); ++ci) {
            TxPivotAccumulator acc;
            uint16_t mask = 0;
            if (CellResult(outCols_[ci], outRows_[ri], acc, mask))
                WriteResult(uint16_t(dataCol_ + ci), uint16_t(dataRow_ + ri), acc, mask);
        }

    const HorJustifyItem justify(ATTR_HOR_JUSTIFY, kJustifyLeft);
    for (const Block& b : blocks_) {
        // PlanSide ran before outEndCol_ was set, so the right end of the row subtotals is put in
        // now.
        const uint16_t col2 = b.col2 == 0xFFFF ? outEndCol_ : b.col2;
        if (b.item) {
            Frame(*table, b.col1, b.row1, col2, b.row2, kItemFrame, false);
            for (uint32_t c = b.col1; c <= col2; ++c)
                for (uint32_t r = b.row1; r <= b.row2; ++r) doc_->ApplyAttr(uint16_t(c), uint16_t(r), outTab_, justify);
        } else {
            Frame(*table, b.col1, b.row1, col2, b.row2, kItemFrame, true);
            Bold(*doc_, b.col1, b.row1, col2, b.row2, outTab_);
        }
    }
    // Grand totals: the trailing total lines of each side.
    size_t totalRows = 0, totalCols = 0;
    while (totalRows < outRows_.size() && outRows_[outRows_.size() - 1 - totalRows].kind == LINE_TOTAL) ++totalRows;
    while (totalCols < outCols_.size() && outCols_[outCols_.size() - 1 - totalCols].kind == LINE_TOTAL) ++totalCols;
    if (totalRows) {
        // The totals are the last lines: an end at row 20 with two total lines makes 19 the first.
        const uint16_t first = uint16_t(outEndRow_ - totalRows + 1);
        doc_->SetString(outCol_, first, outTab_, GetStringResource(kStrGrandTotal));
        Bold(*doc_, outCol_, first, outEndCol_, outEndRow_, outTab_);
        Frame(*table, outCol_, first, outEndCol_, outEndRow_, kItemFrame, false);
    }
    if (totalCols) {
        const uint16_t first = uint16_t(outEndCol_ - totalCols + 1);
        // The heading stands in the row of the column field names, above the title rows, so the
        // bold area starts there and the frame one row lower.
        doc_->SetString(first, uint16_t(outRow_ + 2), outTab_, GetStringResource(kStrGrandTotal));
        Bold(*doc_, first, uint16_t(outRow_ + 2), outEndCol_, outEndRow_, outTab_);
        Frame(*table, first, uint16_t(outRow_ + 3), outEndCol_, outEndRow_, kItemFrame, false);
    }
    // The outline in the wider line comes after the item frames and starts at the first row below
    // the column field names, leaving out the filter row.
    if (outEndRow_ >= outRow_ + 3)
        Frame(*table, outCol_, uint16_t(outRow_ + 3), outEndCol_, outEndRow_, kTableFrame, false);
    return TX_PIVOT_WRITE_OK;
}

// ---------------------------------------------------------------------------
// Positions

bool TxPivot::IsInOutput(uint16_t col, uint16_t row, uint16_t tab) const {
    return valid_ && tab == outTab_ && col >= outCol_ && col <= outEndCol_ && row >= outRow_ && row <= outEndRow_;
}

bool TxPivot::IsAtDestination(uint16_t col, uint16_t row, uint16_t tab) const {
    return valid_ && tab == outTab_ && col == outCol_ && row == outRow_;
}

// Matches the name cells WriteCells puts in the row above the data. For the pseudo-field, field
// becomes TX_PIVOT_DATAFIELD and not a source column; with a single data field the pseudo-field
// has no name cell and the answer is false.
bool TxPivot::GetRowFieldAt(uint16_t col, uint16_t row, uint16_t tab, uint16_t& field) const {
    if (!valid_ || tab != outTab_ || row + 1 != dataRow_ || col < outCol_ || col >= dataCol_) return false;
    const uint16_t i = uint16_t(col - outCol_);
    if (i >= rowCount_) return false;
    if (IsDataField(rowFields_[i]) && dataCount_ <= 1) return false;
    field = rowFields_[i].nCol;
    return true;
}

// The column names stand two rows below the output's top, side by side from dataCol_, so the
// offset from there is the field's number.
bool TxPivot::GetColFieldAt(uint16_t col, uint16_t row, uint16_t tab, uint16_t& field) const {
    if (!valid_ || tab != outTab_ || row != outRow_ + 2 || col < dataCol_) return false;
    const uint32_t i = uint32_t(col) - dataCol_;
    if (i >= colCount_) return false;
    if (IsDataField(colFields_[i]) && dataCount_ <= 1) return false;
    field = colFields_[i].nCol;
    return true;
}

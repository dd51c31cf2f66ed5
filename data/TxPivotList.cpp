// The pivot's stream record and reference updates, and the document's pivot
// list.
#include <algorithm>
#include <new>

#include "core/TxAreaUpdate.h"
#include "core/TxDocument.h"
#include "data/TxPivot.h"
#include "rtools/ObStream.h"

namespace {

class PivotListFactory : public TxPivotListFactory {
public:
    // Gives null when memory runs out, as the allocation does not throw.
    TxPivotCollection* MakePivotList(TxDocument& doc) override { return new (std::nothrow) TxPivotList(&doc); }
};

// Static, because TxInstallPivotList hands out its address and documents made much later still use
// it. Installing it again passes the same address.
PivotListFactory gFactory;

bool StreamOk(const ObStream& stream) { return stream.GetError() == ERRCODE_NONE; }

// The count is checked before the first entry is read: the callers' arrays hold TX_PIVOT_MAXFIELD
// entries, and a damaged count would write past them.
bool ReadFields(ObStream& stream, TxPivotField* fields, uint16_t& count) {
    stream >> count;
    if (!StreamOk(stream) || count > TX_PIVOT_MAXFIELD) return false;
    for (uint16_t i = 0; i < count; ++i) stream >> fields[i].nCol >> fields[i].nFuncMask >> fields[i].nFuncCount;
    return StreamOk(stream);
}

void WriteFields(ObStream& stream, const TxPivotField* fields, uint16_t count) {
    stream << count;
    for (uint16_t i = 0; i < count; ++i) stream << fields[i].nCol << fields[i].nFuncMask << fields[i].nFuncCount;
}

// A field's column inside the source's columns; the pseudo-field only where
// allowed, and at most once over both lists (pseudo counts it).
bool FieldsFit(const TxPivotField* fields, uint16_t count, uint16_t col1, uint16_t col2, bool pseudoAllowed,
               uint16_t& pseudo) {
    // The count in pseudo runs on from call to call, so the caller can test both lists together:
    // rows {2, 256} and columns {256} give 2, which Load refuses. Where the pseudo-field is not
    // allowed, 256 meets the range check like any other column.
    for (uint16_t i = 0; i < count; ++i) {
        if (fields[i].nCol == TX_PIVOT_DATAFIELD && pseudoAllowed) {
            ++pseudo;
            continue;
        }
        if (fields[i].nCol < col1 || fields[i].nCol > col2) return false;
    }
    return true;
}

// The header byte's bit that says the filter and the two options follow
// the fields (files before it hold 0 or 1 and load with an empty filter).
constexpr uint8_t kHeaderOn = 0x01;
constexpr uint8_t kHeaderFilter = 0x02;

// The order and widths must match ReadFilter value for value, since the record carries no tags. An
// entry's bDoQuery is not written; ReadFilter switches it on for each entry it reads.
void WriteFilter(ObStream& stream, const TxQueryParams& q, bool ignoreEmpty, bool repeatItems) {
    stream << uint8_t(ignoreEmpty) << uint8_t(repeatItems) << uint8_t(q.bCaseSens) << uint8_t(q.bRegExp)
           << uint8_t(q.bDuplicate);
    const uint16_t n = q.GetEntryCount();
    stream << n;
    for (uint16_t i = 0; i < n; ++i) {
        const TxQueryEntry& e = q.aEntry[i];
        stream << e.nField << uint8_t(e.nOp) << uint8_t(e.bQueryByString);
        stream << e.aStr << e.fVal << uint8_t(e.nConnect);
    }
}

bool ReadFlag(ObStream& stream, bool& flag) {
    uint8_t b = 0;
    stream >> b;
    flag = b != 0;
    // A byte other than 0 or 1 marks a damaged record, though the flag is set all the same.
    return b <= 1;
}

bool ReadFilter(ObStream& stream, TxQueryParams& q, bool& ignoreEmpty, bool& repeatItems) {
    // The chain stops at the first bad flag and leaves the later ones unread. The count read next
    // is then out of step, but ok is already false and keeps the loop from using it.
    bool ok = ReadFlag(stream, ignoreEmpty) && ReadFlag(stream, repeatItems) && ReadFlag(stream, q.bCaseSens) &&
              ReadFlag(stream, q.bRegExp) && ReadFlag(stream, q.bDuplicate);
    uint16_t n = 0;
    stream >> n;
    ok = ok && StreamOk(stream) && n <= TX_MAXQUERY;
    for (uint16_t i = 0; ok && i < n; ++i) {
        TxQueryEntry& e = q.aEntry[i];
        uint8_t op = 0, connect = 0;
        stream >> e.nField >> op;
        ok = ReadFlag(stream, e.bQueryByString);
        stream >> e.aStr >> e.fVal >> connect;
        // Checked inside the loop, so that the first bad entry ends the reading. The ranges are
        // tested on the local bytes before they go into the entry.
        ok = ok && StreamOk(stream) && e.nField <= TX_MAXCOL && op <= TX_QUERY_NOT_EMPTY && connect <= TX_QUERY_OR;
        e.nOp = op;
        e.nConnect = connect;
        e.bDoQuery = true;
    }
    return ok && StreamOk(stream);
}

}  // namespace

bool TxPivot::Store(ObStream& stream) const {
    // The filter bit is set even for an empty filter, so the byte is 2 or 3 and Load finds the
    // options in either case.
    stream << uint8_t((hasHeader_ ? kHeaderOn : 0) | kHeaderFilter) << srcCol1_ << srcRow1_ << srcCol2_ << srcRow2_ << srcTab_;
    stream << outCol_ << outRow_ << outEndCol_ << outEndRow_ << outTab_;
    WriteFields(stream, rowFields_, rowCount_);
    WriteFields(stream, colFields_, colCount_);
    WriteFields(stream, dataFields_, dataCount_);
    WriteFilter(stream, query_, ignoreEmpty_, repeatItems_);
    return StreamOk(stream);
}

// Everything is read into locals and checked first; the members change only after the last check,
// which is why a failed load leaves the pivot as it was. Store must write in the same order.
bool TxPivot::Load(ObStream& stream) {
    uint8_t header = 0;
    uint16_t src[5] = {}, out[5] = {};
    stream >> header;
    for (uint16_t& v : src) stream >> v;
    for (uint16_t& v : out) stream >> v;
    TxPivotField rows[TX_PIVOT_MAXFIELD], cols[TX_PIVOT_MAXFIELD], data[TX_PIVOT_MAXFIELD];
    uint16_t rowCount = 0, colCount = 0, dataCount = 0;
    bool ok = StreamOk(stream) && ReadFields(stream, rows, rowCount) && ReadFields(stream, cols, colCount) &&
              ReadFields(stream, data, dataCount);
    TxQueryParams filter;
    bool ignoreEmpty = false, repeatItems = false;
    if (ok && (header & kHeaderFilter)) ok = ReadFilter(stream, filter, ignoreEmpty, repeatItems);
    // Source: first column, first row, last column, last row, table.
    ok = ok && header <= (kHeaderOn | kHeaderFilter) && src[0] <= src[2] && src[2] <= TX_MAXCOL && src[1] <= src[3] && src[3] <= TX_MAXROW &&
         src[4] <= TX_MAXTAB;
    ok =
        ok && out[0] <= out[2] && out[2] <= TX_MAXCOL && out[1] <= out[3] && out[3] <= TX_MAXROW && out[4] <= TX_MAXTAB;
    uint16_t pseudo = 0;
    ok = ok && FieldsFit(rows, rowCount, src[0], src[2], true, pseudo) &&
         FieldsFit(cols, colCount, src[0], src[2], true, pseudo) &&
         FieldsFit(data, dataCount, src[0], src[2], false, pseudo) && pseudo <= 1;
    if (!ok) {
        // An error the stream already holds says more than a wrong format, so it is kept.
        if (StreamOk(stream)) stream.SetError(ERRCODE_IO_WRONGFORMAT);
        return false;
    }
    query_ = filter;
    ignoreEmpty_ = ignoreEmpty;
    repeatItems_ = repeatItems;
    // The setters run in the calling order the class requires: SetDataFields comes last because it
    // looks at the row and column fields.
    SetHasHeader(header & kHeaderOn);
    SetSourceArea(src[0], src[1], src[2], src[3], src[4]);
    SetDestination(out[0], out[1], out[4]);
    SetRowFields(rows, rowCount);
    SetColFields(cols, colCount);
    SetDataFields(data, dataCount);
    // With one data field the setters move a pseudo-field that stands alone
    // in one list to the other (the dialog's placement); the record holds a
    // layout already placed, and moving it again would turn it over at every
    // save and open.
    auto lone = [](const TxPivotField* fields, uint16_t n, uint16_t otherCount) {
        return n == 1 && fields[0].nCol == TX_PIVOT_DATAFIELD && otherCount == 0;
    };
    // Both tests are needed: the record had the pseudo-field alone in this list, and the setters
    // really moved it. Rows {256} with no columns come out of the setters as columns {256} with no
    // rows; the field is put back and dataInRows_ set to match.
    if (lone(rows, rowCount, colCount) && lone(colFields_, colCount_, rowCount_)) {
        rowFields_[rowCount_++] = colFields_[0];
        colFields_[0] = TxPivotField();
        colCount_ = 0;
        dataInRows_ = true;
    } else if (lone(cols, colCount, rowCount) && lone(rowFields_, rowCount_, colCount_)) {
        colFields_[colCount_++] = rowFields_[0];
        rowFields_[0] = TxPivotField();
        rowCount_ = 0;
        dataInRows_ = false;
    }
    outEndCol_ = out[2];
    outEndRow_ = out[3];
    // The file's cells hold the output that was written.
    written_ = true;
    writtenCol1_ = out[0];
    writtenRow1_ = out[1];
    writtenCol2_ = out[2];
    writtenRow2_ = out[3];
    writtenTab_ = out[4];
    return true;
}

void TxPivot::UpdateAfterLoad() {
    // The titles come from the source header, whose cells can be read only now. If CollectData
    // fails, the written area stays as Load took it from the record.
    MakeDataTitles();
    if (CollectData()) {
        written_ = true;
        writtenCol1_ = outCol_;
        writtenRow1_ = outRow_;
        writtenCol2_ = outEndCol_;
        writtenRow2_ = outEndRow_;
        writtenTab_ = outTab_;
    }
    ReleaseData();
}

bool TxPivot::UpdateReference(const TxDocument* doc, uint16_t mode, uint16_t cCol1, uint16_t cRow1, uint16_t cTab1,
                              uint16_t cCol2, uint16_t cRow2, uint16_t cTab2, int16_t dx, int16_t dy, int16_t dz) {
    // The update works on copies of the corners. Both tests for a deleted area come before the
    // first member is changed, so an answer of false leaves the pivot untouched.
    uint16_t c1 = srcCol1_, r1 = srcRow1_, t1 = srcTab_, c2 = srcCol2_, r2 = srcRow2_, t2 = srcTab_;
    bool gone = false;
    const bool srcTaken = UpdateAreaReference(doc, mode, cCol1, cRow1, cTab1, cCol2, cRow2, cTab2, dx, dy, dz, c1, r1,
                                              t1, c2, r2, t2, &gone);
    if (gone) return false;
    // Without a valid output the end is not known, so only the start cell is followed.
    uint16_t o1 = outCol_, p1 = outRow_, u1 = outTab_, o2 = valid_ ? outEndCol_ : outCol_,
             p2 = valid_ ? outEndRow_ : outRow_, u2 = outTab_;
    const bool outTaken = UpdateAreaReference(doc, mode, cCol1, cRow1, cTab1, cCol2, cRow2, cTab2, dx, dy, dz, o1, p1,
                                              u1, o2, p2, u2, &gone);
    if (gone) return false;
    // The written area is followed by itself, since it can differ from the planned output. Its
    // deletion only clears written_; the pivot remains.
    if (written_) {
        uint16_t w1 = writtenCol1_, x1 = writtenRow1_, y1 = writtenTab_, w2 = writtenCol2_, x2 = writtenRow2_,
                 y2 = writtenTab_;
        bool writtenGone = false;
        if (UpdateAreaReference(doc, mode, cCol1, cRow1, cTab1, cCol2, cRow2, cTab2, dx, dy, dz, w1, x1, y1, w2, x2, y2,
                                &writtenGone)) {
            if (writtenGone) {
                written_ = false;
            } else {
                writtenCol1_ = w1, writtenRow1_ = x1, writtenCol2_ = w2, writtenRow2_ = x2, writtenTab_ = y1;
            }
        }
    }

    if (outTaken) {
        // The first data cell keeps its distance from the output's corner: with outCol_ going from
        // 5 to 3, dataCol_ goes from 7 to 5. This must come before outCol_ and outRow_ are
        // overwritten, and it is signed because the step can be negative.
        dataCol_ = uint16_t(std::clamp<int32_t>(int32_t(dataCol_) + int32_t(o1) - int32_t(outCol_), 0, TX_MAXCOL));
        dataRow_ = uint16_t(std::clamp<int32_t>(int32_t(dataRow_) + int32_t(p1) - int32_t(outRow_), 0, TX_MAXROW));
        outCol_ = o1, outRow_ = p1, outTab_ = u1;
        outEndCol_ = o2, outEndRow_ = p2;
    }
    if (!srcTaken) return true;

    // The fields follow their columns: a column at or after the change moves
    // by dx; one in deleted columns, or outside the new area, goes.
    const bool insDel = mode == TX_UPDATE_INSDEL;
    // Inserting or deleting shifts the fields only when the change covers the source's table and
    // all of its rows; a change across part of the rows leaves the columns where they are.
    // Otherwise the fields go as far as the area's first column went.
    const bool shiftCols =
        insDel ? dx != 0 && srcTab_ >= cTab1 && srcTab_ <= cTab2 && srcRow1_ >= cRow1 && srcRow2_ <= cRow2 : true;
    const int32_t moveBy = insDel ? dx : int32_t(c1) - int32_t(srcCol1_);
    bool changed = false;
    auto follow = [&](TxPivotField* fields, uint16_t& count) {
        uint16_t kept = 0;
        for (uint16_t i = 0; i < count; ++i) {
            TxPivotField f = fields[i];
            if (f.nCol != TX_PIVOT_DATAFIELD && shiftCols && moveBy != 0) {
                int32_t col = f.nCol;
                if (insDel) {
                    // On deletion cCol1 is the first column behind the gap. With cCol1 = 5 and dx
                    // = -2, columns 3 and 4 are gone, 5 becomes 3 and 2 stays.
                    if (dx < 0 && col < cCol1 && col >= int32_t(cCol1) + dx)
                        col = -1;
                    else if (col >= cCol1)
                        col += dx;
                } else {
                    col += moveBy;
                }
                if (col < 0 || col > TX_MAXCOL) {
                    changed = true;
                    continue;
                }
                if (col != f.nCol) changed = true;
                f.nCol = uint16_t(col);
            }
            if (f.nCol != TX_PIVOT_DATAFIELD && (f.nCol < c1 || f.nCol > c2)) {
                changed = true;
                continue;
            }
            // Closing the gaps in place is fine, as kept never passes i, and the remaining fields
            // keep their order.
            fields[kept++] = f;
        }
        count = kept;
    };
    TxPivotField rows[TX_PIVOT_MAXFIELD], cols[TX_PIVOT_MAXFIELD], data[TX_PIVOT_MAXFIELD];
    uint16_t rowCount = rowCount_, colCount = colCount_, dataCount = 0;
    std::copy(rowFields_, rowFields_ + rowCount_, rows);
    std::copy(colFields_, colFields_ + colCount_, cols);
    // Taken merged by column, so that a column with several functions is followed once;
    // SetDataFields splits it again.
    GetDataFields(data, dataCount);
    follow(rows, rowCount);
    follow(cols, colCount);
    follow(data, dataCount);
    const bool areaChanged = c1 != srcCol1_ || r1 != srcRow1_ || c2 != srcCol2_ || r2 != srcRow2_ || t1 != srcTab_;
    if (!changed && !areaChanged) return true;
    const bool wasValid = valid_;
    // The new area must stand before the setters run, because SetDataFields reads the titles from
    // the source header.
    srcCol1_ = c1, srcRow1_ = r1, srcCol2_ = c2, srcRow2_ = r2, srcTab_ = t1;
    if (changed) {
        SetRowFields(rows, rowCount);
        SetColFields(cols, colCount);
        SetDataFields(data, dataCount);
    } else {
        valid_ = wasValid;
    }
    return true;
}

void TxPivot::MoveToTable(uint16_t fromTab, uint16_t toTab) {
    auto map = [&](uint16_t t) -> uint16_t {
        if (t == fromTab) return toTab;
        // The table is taken out, which closes the gap, and then put in at toTab, which opens one.
        // From 1 to 3: table 1 becomes 3, 2 becomes 1, 3 becomes 2, and 0 and 4 stay.
        if (t > fromTab) --t;
        if (t >= toTab) ++t;
        return t;
    };
    srcTab_ = map(srcTab_);
    outTab_ = map(outTab_);
    writtenTab_ = map(writtenTab_);
}

// ---------------------------------------------------------------------------
// The list

void TxInstallPivotList() { TxSetPivotListFactory(&gFactory); }

TxPivotList::TxPivotList(const TxPivotList& other) : TxPivotCollection(other), doc_(other.doc_) {
    // The copied pivots come without fields, so each gets its layout from its counterpart at the
    // same index; null entries are passed over.
    for (uint16_t i = 0; i < GetCount() && i < other.GetCount(); ++i)
        if (TxPivot* copy = GetPivot(i); copy && other.GetPivot(i)) copy->CopyLayout(*other.GetPivot(i));
}

TxPivotList* TxPivotList::Clone() const { return new (std::nothrow) TxPivotList(*this); }

TxDataObject* TxPivotList::GetPivotAtCursor(uint16_t col, uint16_t row, uint16_t tab) const {
    // Where outputs overlap, the pivot earlier in the list wins.
    for (uint16_t i = 0; i < GetCount(); ++i)
        if (TxPivot* pivot = GetPivot(i); pivot && pivot->IsInOutput(col, row, tab)) return pivot;
    return nullptr;
}

bool TxPivotList::Store(ObStream& stream) const {
    stream << GetCount();
    if (!StreamOk(stream)) return false;
    for (uint16_t i = 0; i < GetCount(); ++i) {
        const TxPivot* pivot = GetPivot(i);
        // A null entry fails the whole store: the count is already written, and skipping one would
        // put the reader out of step.
        if (!pivot || !pivot->Store(stream)) return false;
    }
    return true;
}

bool TxPivotList::Load(TxDocument& doc, ObStream& stream) {
    // The old pivots go before anything is read, so a failed load leaves an empty list, not the
    // former one.
    FreeAll();
    doc_ = &doc;
    uint16_t count = 0;
    stream >> count;
    bool ok = StreamOk(stream) && count <= TXCOLL_MAXCOUNT;
    for (uint16_t i = 0; ok && i < count; ++i) {
        TxPivot* pivot = new (std::nothrow) TxPivot(&doc);
        if (!pivot) {
            stream.SetError(ERRCODE_IO_OUTOFMEMORY);
            ok = false;
            break;
        }
        // A pivot that failed to load is never inserted, and one that Insert refused is not in the
        // list; either way it is still owned here and must be deleted.
        if (!pivot->Load(stream) || !Insert(pivot)) {
            delete pivot;
            ok = false;
        }
    }
    if (!ok) {
        FreeAll();
        if (StreamOk(stream)) stream.SetError(ERRCODE_IO_WRONGFORMAT);
    }
    return ok;
}

void TxPivotList::UpdateAfterLoad(TxDocument& doc) {
    doc_ = &doc;
    for (uint16_t i = 0; i < GetCount(); ++i)
        if (TxPivot* pivot = GetPivot(i)) {
            // The document is set first, since the pivot's own update reads cells from it.
            pivot->SetDocument(&doc);
            pivot->UpdateAfterLoad();
        }
}

void TxPivotList::UpdateReference(uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2,
                                  uint16_t row2, uint16_t tab2, int16_t dx, int16_t dy, int16_t dz) {
    // Runs backwards, so that freeing entry i does not shift entries still to be visited.
    for (uint16_t i = GetCount(); i-- > 0;) {
        TxPivot* pivot = GetPivot(i);
        if (pivot && !pivot->UpdateReference(doc_, mode, col1, row1, tab1, col2, row2, tab2, dx, dy, dz)) AtFree(i);
    }
}

void TxPivotList::UpdateInsertTab(uint16_t tab) {
    for (uint16_t i = 0; i < GetCount(); ++i)
        if (TxPivot* pivot = GetPivot(i)) {
            // Every table from tab on moves one place up.
            const uint16_t last = TX_MAXTAB;
            // An insertion is treated as the last table moving to tab: with tab 2, tables 2 and 3
            // become 3 and 4, and 1 stays.
            if (pivot->GetSourceTab() >= tab || pivot->GetDestTab() >= tab) pivot->MoveToTable(last, tab);
        }
}

void TxPivotList::UpdateDeleteTab(uint16_t tab) {
    for (uint16_t i = GetCount(); i-- > 0;) {
        TxPivot* pivot = GetPivot(i);
        if (!pivot) continue;
        // A pivot cannot do without its source or its output table, so losing either one drops it.
        // For the others the deleted table moves to the end: with tab 2, table 3 becomes 2.
        if (pivot->GetSourceTab() == tab || pivot->GetDestTab() == tab)
            AtFree(i);
        else
            pivot->MoveToTable(tab, TX_MAXTAB);
    }
}

void TxPivotList::UpdateMoveTab(uint16_t from, uint16_t to) {
    for (uint16_t i = 0; i < GetCount(); ++i)
        if (TxPivot* pivot = GetPivot(i)) pivot->MoveToTable(from, to);
}

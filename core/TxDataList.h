// A stored list of the document whose entries are classes of the data tools,
// a layer above this library (the chart ranges). The document holds the list
// as a collection, writes it in its content stream and has its areas follow
// the cells and tables through this interface; the data tools make the list (the
// makeChartCollection hook of TxDataListHooks). A plain collection in its
// place is written as count 0 and reads only count 0.
#pragma once

#include <cstdint>

#include "core/TxCollection.h"

class ObStream;
class TxDocument;

class TxDataList : public TxCollection {
public:
    TxDataList(uint16_t limit, uint16_t delta) : TxCollection(limit, delta) {}
    TxDataList(const TxDataList& other) = default;

    // Empties the list, then reads a 16-bit count and the records. False,
    // with the stream's error set, for a damaged or truncated list.
    virtual bool Load(TxDocument& doc, ObStream& stream) = 0;
    // A 16-bit count, then the records; false at the first that fails.
    virtual bool Store(ObStream& stream) const = 0;
    // The entries' areas follow inserted, deleted or moved cells (the
    // arguments of TxDocument::UpdateReference).
    virtual void UpdateReference(uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2,
                                 uint16_t row2, uint16_t tab2, int16_t dx, int16_t dy, int16_t dz) = 0;
    // A table was inserted at tab, deleted at tab, or moved from one place to
    // another (the tables between shift by one).
    virtual void UpdateInsertTab(uint16_t tab) { (void)tab; }
    virtual void UpdateDeleteTab(uint16_t tab) { (void)tab; }
    virtual void UpdateMoveTab(uint16_t from, uint16_t to) {
        (void)from;
        (void)to;
    }
    // Once the whole document has been read (tables and drawing layer).
    virtual void UpdateAfterLoad(TxDocument& doc) { (void)doc; }
};

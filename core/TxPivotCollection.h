// The document's list of pivot tables as the document model sees it.
//
// Pivot tables belong to the data tools, a layer above this library. The
// document owns its list, writes it into its content stream, lets it follow
// inserted, deleted and moved cells and tables, and asks it for the pivot at
// a cell; the data layer derives the real list from this class and installs
// a factory for it (TxInstallPivotList in data/TxPivot.h), which the
// program and the test programs call once at start. Without a factory a
// document gets this base: a list without records.
//
// Stream form: a 16-bit count, then one record per pivot. The base has no
// records: it writes count 0 and reads only count 0 (files written before
// pivot records were stored hold exactly that).
#pragma once

#include <cstdint>

#include "core/TxDataList.h"

class ObStream;
class TxDocument;

// Load, Store, UpdateReference and UpdateAfterLoad as TxDataList; the
// document calls them as it does for its other data lists.
class TxPivotCollection : public TxDataList {
public:
    TxPivotCollection() : TxDataList(4, 4) {}
    TxPivotCollection(const TxPivotCollection& other) = default;

    TxPivotCollection* Clone() const override;

    bool Load(TxDocument& doc, ObStream& stream) override;
    bool Store(ObStream& stream) const override;
    void UpdateReference(uint16_t /*mode*/, uint16_t /*col1*/, uint16_t /*row1*/, uint16_t /*tab1*/, uint16_t /*col2*/,
                         uint16_t /*row2*/, uint16_t /*tab2*/, int16_t /*dx*/, int16_t /*dy*/,
                         int16_t /*dz*/) override {}
    // A table was inserted at tab, deleted at tab, or moved from one place to
    // another.
    void UpdateInsertTab(uint16_t /*tab*/) override {}
    void UpdateDeleteTab(uint16_t /*tab*/) override {}
    void UpdateMoveTab(uint16_t /*from*/, uint16_t /*to*/) override {}

    // The first pivot whose output holds the cell; null when none.
    virtual TxDataObject* GetPivotAtCursor(uint16_t /*col*/, uint16_t /*row*/, uint16_t /*tab*/) const {
        return nullptr;
    }
};

// The list itself when the collection is a pivot list; null otherwise (a list
// made by the older collection hook).
inline TxPivotCollection* TxAsPivotCollection(TxCollection* list) { return dynamic_cast<TxPivotCollection*>(list); }

// Makes the pivot list of a new document (not yet fully constructed: the
// list may keep the pointer, but must not use the document yet).
class TxPivotListFactory {
public:
    virtual ~TxPivotListFactory() = default;
    virtual TxPivotCollection* MakePivotList(TxDocument& doc) = 0;
};

// The installed factory (not owned; it lives as long as the program); null
// until one is installed. Setting null uninstalls it.
void TxSetPivotListFactory(TxPivotListFactory* factory);
TxPivotListFactory* TxGetPivotListFactory();

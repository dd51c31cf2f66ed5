// The program-wide state of one document load or save, as the table and
// column records see it: the progress display and the count of cells written,
// and the count of attribute runs read per pattern. The document sets it up
// for the time of a load or save; nothing runs two of them at once, so one
// program-wide slot serves.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "rtools/String.h"

class PlxItemPool;
class PlxPoolItem;

class TxStreamProgress {
public:
    virtual ~TxStreamProgress() = default;
    // The document starts the display with its text and the range the states
    // run through, and stops it at the end of the load or save.
    virtual void Start(const String& text, uint32_t range) { (void)text, (void)range; }
    // The new state: a stream position (load) or a cell count (save).
    virtual void SetState(uint32_t state) = 0;
    virtual void Stop() {}
};

// Sets the current progress display (null: none) and sets the cell count of
// the save to 0.
void TxSetStreamProgress(TxStreamProgress* progress);
TxStreamProgress* TxGetStreamProgress();
// Cells written so far by the current save.
uint32_t TxGetStreamCellCount();
// Adds a column's cells to the count and shows the count.
void TxAddStreamCells(uint32_t cells);
// Shows a stream position.
void TxShowStreamPosition(uint32_t position);

// Attribute runs read from a stream take no reference of their own: the pool
// record read before them carries their counts. A damaged record can name a
// pattern in more runs than the pool counts references, and giving those
// runs back would free the pattern while runs still hold it. While a check
// runs, every column counts the runs it reads here.
class TxLoadedRunCheck {
public:
    // Starts a check unless one runs already (an outer load keeps its own).
    TxLoadedRunCheck();
    ~TxLoadedRunCheck();
    TxLoadedRunCheck(const TxLoadedRunCheck&) = delete;
    TxLoadedRunCheck& operator=(const TxLoadedRunCheck&) = delete;

    // Counts one run of a pooled pattern. False when the pattern now has more
    // runs than references; the missing reference is then added, so that
    // dropping the runs afterwards stays safe. True while no check runs.
    static bool Count(PlxItemPool& pool, const PlxPoolItem& pattern);

private:
    bool owner_ = false;
    std::unordered_map<const PlxPoolItem*, uint32_t> runs_;
};

// The stream record of a table: scenario and protection data, the outline,
// the geometry of every column and row, then the 256 columns.
//
// In order, little-endian: scenario flag (8 bits), scenario comment (String),
// protected flag (8 bits), password (String), has-outline flag (8 bits), the
// outline when the flag is 1 (TxOutlineTable::Store), 256 x {width (16),
// column flags (8)}, 8192 x {height (16), row flags (8)}, the columns 0..255
// (TxColumn::Store). The name is not part of it, and neither are the
// selected and visible flags.
#include <algorithm>
#include <memory>
#include <new>

#include "core/TxCellDocument.h"
#include "core/TxStreamProgress.h"
#include "core/TxTable.h"
#include "rtools/ObStream.h"
#include "rtools/PasswordHash.h"

namespace {

// Flag bits a stored column or row can carry.
constexpr uint8_t kKnownFlags = CR_HIDDEN | CR_MARKED | CR_PAGEBREAK | CR_MANUALBREAK | CR_FILTERED | CR_MANUALSIZE;

bool StreamOk(const ObStream& stream) { return stream.GetError() == ERRCODE_NONE; }

// A stored Boolean is 0 or 1.
bool ReadFlag(ObStream& stream, bool& flag) {
    uint8_t b = 0;
    stream >> b;
    flag = b != 0;
    return StreamOk(stream) && b <= 1;
}

void WriteGeometry(ObStream& stream, const uint16_t* sizes, const uint8_t* flags, uint16_t count,
                   uint16_t defaultSize) {
    for (uint16_t i = 0; i < count; ++i) {
        if (sizes)
            stream << sizes[i] << flags[i];
        else
            stream << defaultSize << uint8_t(0);
    }
}

// Sizes of 0 are refused when zeroAllowed is false (a row height of 0 is
// never stored: setting it gives the standard height).
bool ReadGeometry(ObStream& stream, uint16_t* sizes, uint8_t* flags, uint16_t count, bool zeroAllowed) {
    for (uint16_t i = 0; i < count; ++i) {
        stream >> sizes[i] >> flags[i];
        if (!StreamOk(stream)) return false;
        if ((flags[i] & ~kKnownFlags) || (!zeroAllowed && sizes[i] == 0)) return false;
    }
    return true;
}

}  // namespace

bool TxTable::Store(ObStream& stream) const {
    stream << uint8_t(scenario_ ? 1 : 0) << scenarioComment_ << uint8_t(protected_ ? 1 : 0) << StoredPassword(password_);
    stream << uint8_t(outline_ ? 1 : 0);
    if (outline_) outline_->Store(stream);
    // Tables of stored documents always have their arrays; one without
    // them stores the defaults, so that the record keeps its length.
    WriteGeometry(stream, colWidths_.get(), colFlags_.get(), TX_COLCOUNT, TX_STD_COLWIDTH);
    WriteGeometry(stream, rowHeights_.get(), rowFlags_.get(), TX_ROWCOUNT, TX_STD_ROWHEIGHT);
    for (uint16_t c = 0; c <= TX_MAXCOL; ++c) {
        if (!columns_[c].Store(stream)) return false;
        TxAddStreamCells(columns_[c].GetCount());
    }
    return StreamOk(stream);
}

bool TxTable::Load(ObStream& stream) {
    // A table loaded on its own checks its runs against the pool's counts;
    // within a document load the document's check counts over all tables.
    TxLoadedRunCheck runCheck;
    bool ok = true;
    bool scenario = false, protect = false, hasOutline = false;
    String comment, password;
    ok = ReadFlag(stream, scenario);
    if (ok) stream >> comment;
    ok = ok && StreamOk(stream) && ReadFlag(stream, protect);
    if (ok) stream >> password;
    ok = ok && StreamOk(stream) && ReadFlag(stream, hasOutline);

    std::unique_ptr<TxOutlineTable> outline;
    if (ok && hasOutline) {
        outline.reset(new (std::nothrow) TxOutlineTable);
        if (!outline) stream.SetError(ERRCODE_IO_OUTOFMEMORY);
        ok = outline && outline->Load(stream);
    }
    if (ok) TxShowStreamPosition(stream.Tell());

    // The geometry is read aside and taken over only when all of it is
    // sound.
    std::unique_ptr<uint16_t[]> widths, heights;
    std::unique_ptr<uint8_t[]> colFlags, rowFlags;
    if (ok) {
        widths.reset(new (std::nothrow) uint16_t[TX_COLCOUNT]);
        colFlags.reset(new (std::nothrow) uint8_t[TX_COLCOUNT]);
        heights.reset(new (std::nothrow) uint16_t[TX_ROWCOUNT]);
        rowFlags.reset(new (std::nothrow) uint8_t[TX_ROWCOUNT]);
        if (!widths || !colFlags || !heights || !rowFlags) {
            stream.SetError(ERRCODE_IO_OUTOFMEMORY);
            ok = false;
        }
    }
    ok = ok && ReadGeometry(stream, widths.get(), colFlags.get(), TX_COLCOUNT, true);
    if (ok) TxShowStreamPosition(stream.Tell());
    ok = ok && ReadGeometry(stream, heights.get(), rowFlags.get(), TX_ROWCOUNT, false);
    if (ok) TxShowStreamPosition(stream.Tell());

    if (ok) {
        scenario_ = scenario;
        scenarioComment_ = comment;
        protected_ = protect;
        // A password in the clear (older files) is kept as its hash from now on.
        password_ = StoredPassword(password);
        outline_ = std::move(outline);
        colWidths_ = std::move(widths);
        colFlags_ = std::move(colFlags);
        rowHeights_ = std::move(heights);
        rowFlags_ = std::move(rowFlags);
        for (uint16_t c = 0; ok && c <= TX_MAXCOL; ++c) {
            ok = columns_[c].Load(stream);
            if (ok) TxShowStreamPosition(stream.Tell());
        }
    }
    if (ok) return true;

    // A damaged record leaves a fresh, empty table (name, number and
    // drawing page stay).
    stream.SetError(ERRCODE_IO_WRONGFORMAT);
    scenario_ = false;
    scenarioComment_ = String();
    protected_ = false;
    password_ = String();
    outline_.reset();
    if (colWidths_) {
        std::fill(colWidths_.get(), colWidths_.get() + TX_COLCOUNT, TX_STD_COLWIDTH);
        std::fill(colFlags_.get(), colFlags_.get() + TX_COLCOUNT, uint8_t(0));
    }
    if (rowHeights_) {
        std::fill(rowHeights_.get(), rowHeights_.get() + TX_ROWCOUNT, TX_STD_ROWHEIGHT);
        std::fill(rowFlags_.get(), rowFlags_.get() + TX_ROWCOUNT, uint8_t(0));
    }
    for (uint16_t c = 0; c <= TX_MAXCOL; ++c) {
        TxColumn& column = columns_[c];
        column.FreeAll();
        column.ResetMarks();
        if (TxAttrRuns* runs = column.GetAttrRuns()) runs->Init(c, tab_, doc_);
    }
    return false;
}

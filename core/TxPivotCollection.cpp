/*
 * Keeps the program-wide factory pointer and implements the list without records, whose whole
 * stream form is a 16-bit zero.
 */
#include "core/TxPivotCollection.h"

#include <new>

#include "rtools/ObStream.h"

namespace {

TxPivotListFactory* gFactory = nullptr;

}  // namespace

void TxSetPivotListFactory(TxPivotListFactory* factory) { gFactory = factory; }

TxPivotListFactory* TxGetPivotListFactory() { return gFactory; }

TxPivotCollection* TxPivotCollection::Clone() const { return new (std::nothrow) TxPivotCollection(*this); }

bool TxPivotCollection::Store(ObStream& stream) const {
    stream << uint16_t(0);
    return stream.GetError() == ERRCODE_NONE;
}

bool TxPivotCollection::Load(TxDocument&, ObStream& stream) {
    FreeAll();
    uint16_t count = 0;
    stream >> count;
    if (stream.GetError() != ERRCODE_NONE) return false;
    // This class cannot parse records, so a nonzero count marks the stream as wrongly formatted
    // instead of leaving their bytes unread.
    if (count != 0) {
        stream.SetError(ERRCODE_IO_WRONGFORMAT);
        return false;
    }
    return true;
}

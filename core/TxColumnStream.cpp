// The stream record of a column and the stored bodies of the cells.
//
// The record has no length prefix and no version, so a reader that accepted a
// damaged field would read everything after it out of step. Loading therefore
// checks each field against what the writer can produce and stops at the
// first one that fails.
#include <bit>
#include <cstring>
#include <memory>

#include "core/TxAttrRuns.h"
#include "core/TxCell.h"
#include "core/TxCellDocument.h"
#include "core/TxColumn.h"
#include "core/TxFormulaCell.h"
#include "core/TxStreamProgress.h"
#include "plxcore/PlxItemPool.h"
#include "rtools/ObStream.h"
#include "textengine/EditEngine.h"
#include "textengine/EditTextObject.h"

namespace {

constexpr uint8_t kNoteBit = 0x80;
constexpr uint8_t kKindMask = 0x7F;
constexpr uint8_t kMatrixModeMask = 0x7F;
// Token code is shorter than this (the compiler's limit) and ends with the
// end token, opcode 2.
constexpr uint16_t kMaxCodeLen = 2048;
constexpr uint16_t kEndToken = 2;

bool StreamOk(const ObStream& stream) { return stream.GetError() == ERRCODE_NONE; }

// The note of a stored cell. The writer never stores a note without text
// (such a note is no note), so an empty text marks a damaged record.
void LoadNote(TxCell& cell, ObStream& stream) {
    TxNote note;
    if (!note.Load(stream)) return;
    if (note.GetText().IsEmpty()) {
        stream.SetError(ERRCODE_IO_WRONGFORMAT);
        return;
    }
    cell.SetNote(note);
    if (!cell.GetNote()) stream.SetError(ERRCODE_IO_OUTOFMEMORY);
}

void StoreNote(const TxCell& cell, ObStream& stream) {
    if (const TxNote* note = cell.GetNote()) note->Store(stream);
}

// The body of a string cell without a note. A column of repeated texts (a
// category, a unit) keeps one block for them: a text equal to the one
// before it in the column shares that one's block, as a copied cell does.
TxCell* LoadStringCell(ObStream& stream, String& last) {
    const uint8_t* p = nullptr;
    if (stream.PeekBuffered(p, 2) >= 2) {
        const uint32_t record = 2u + uint16_t(p[0] | (p[1] << 8));
        if (stream.PeekBuffered(p, record) >= record) {
            const char* text = reinterpret_cast<const char*>(p + 2);
            const uint16_t len = uint16_t(record - 2);
            if (len != last.Len() || std::memcmp(text, last.GetStr(), len) != 0) last = String(text, len);
            stream.SkipBuffered(record);
            return ObNew<TxStringCell>(last);
        }
    }
    // A record across the end of the buffer (or the stream) is read as any.
    TxStringCell* cell = ObNew<TxStringCell>(stream, false);
    if (cell) last = cell->GetString();
    return cell;
}

}  // namespace

// ---------------------------------------------------------------------------
// Cell bodies

TxValueCell::TxValueCell(ObStream& stream, bool hasNote) : TxCell(CELLTYPE_VALUE), value_(0.0) {
    double value = 0.0;
    stream >> value;
    value_.Set(value);
    if (hasNote && StreamOk(stream)) LoadNote(*this, stream);
}

bool TxValueCell::Store(ObStream& stream) const {
    stream << value_;
    StoreNote(*this, stream);
    return StreamOk(stream);
}

TxStringCell::TxStringCell(ObStream& stream, bool hasNote) : TxCell(CELLTYPE_STRING) {
    stream >> text_;
    if (hasNote && StreamOk(stream)) LoadNote(*this, stream);
}

bool TxStringCell::Store(ObStream& stream) const {
    stream << text_;
    StoreNote(*this, stream);
    return StreamOk(stream);
}

TxNoteCell::TxNoteCell(ObStream& stream, bool hasNote) : TxCell(CELLTYPE_NOTE) {
    if (!hasNote) {
        stream.SetError(ERRCODE_IO_WRONGFORMAT);
        return;
    }
    LoadNote(*this, stream);
}

bool TxNoteCell::Store(ObStream& stream) const {
    if (const TxNote* note = GetNote()) return note->Store(stream);
    // A note cell always has its note; should one have lost it, an empty
    // note keeps the record readable in length (the reader refuses it).
    TxNote().Store(stream);
    return StreamOk(stream);
}

TxEditCell::TxEditCell(ObStream& stream, bool hasNote) : TxCell(CELLTYPE_EDIT) {
    EditEngine engine;
    std::unique_ptr<EditTextObject> data = engine.Read(stream);
    if (!data) {
        stream.SetError(ERRCODE_IO_WRONGFORMAT);
        return;
    }
    data_ = data.release();
    if (hasNote && StreamOk(stream)) LoadNote(*this, stream);
}

bool TxEditCell::Store(ObStream& stream) const {
    EditEngine engine;
    if (data_)
        engine.Write(stream, *data_);
    else
        engine.Write(stream, EditTextObject());
    StoreNote(*this, stream);
    return StreamOk(stream);
}

TxFormulaCell::TxFormulaCell(TxCellDocument* doc, uint16_t col, uint16_t row, uint16_t tab, ObStream& stream,
                             bool hasNote)
    : TxCell(CELLTYPE_FORMULA), col_(col), row_(row), tab_(tab), doc_(doc) {
    // A record of token code that passes every check below (nearly all) is
    // taken straight from the stream's buffer; any other is read field by
    // field from the same place, with its error.
    const uint8_t* p = nullptr;
    uint32_t avail = stream.PeekBuffered(p, 3);
    if (avail >= 3 && !(p[0] & TX_FORMULA_STORED_TEXT) && (p[0] & kMatrixModeMask) <= MM_FORMULA) {
        const uint16_t n = uint16_t(p[1] | (p[2] << 8));
        if (n >= 2 && n < kMaxCodeLen && avail < 3u + n) avail = stream.PeekBuffered(p, 3u + n);
        if (n >= 2 && n < kMaxCodeLen && avail >= 3u + n && p[3 + n - 2] == kEndToken && p[3 + n - 1] == 0) {
            if (uint8_t* code = static_cast<uint8_t*>(ObAlloc(n))) {
                std::memcpy(code, p + 3, n);
                matrixMode_ = p[0] & kMatrixModeMask;
                stream.SkipBuffered(3u + n);
                code_ = code;
                codeLen_ = n;
                if (hasNote) LoadNote(*this, stream);
                return;
            }
        }
    }
    uint8_t mode = 0;
    uint16_t len = 0;
    stream >> mode >> len;
    if (!StreamOk(stream)) return;
    const bool storedText = (mode & TX_FORMULA_STORED_TEXT) != 0;
    mode &= kMatrixModeMask;
    // Length 0 without the text bit is a formula that did not compile, as
    // files without its text store it.
    if (mode > MM_FORMULA || len >= kMaxCodeLen || (storedText && len != 0) || len == 1) {
        stream.SetError(ERRCODE_IO_WRONGFORMAT);
        return;
    }
    matrixMode_ = mode;
    if (len) {
        std::unique_ptr<uint8_t, void (*)(void*)> code(static_cast<uint8_t*>(ObAlloc(len)), ObFree);
        if (!code) {
            stream.SetError(ERRCODE_IO_OUTOFMEMORY);
            return;
        }
        if (stream.Read(code.get(), len) != len) return;  // the stream has its error
        if (code.get()[len - 2] != kEndToken || code.get()[len - 1] != 0) {
            stream.SetError(ERRCODE_IO_WRONGFORMAT);
            return;
        }
        code_ = code.release();
        codeLen_ = len;
    } else if (storedText) {
        stream >> text_;
        if (!StreamOk(stream)) return;
    }
    if (hasNote) LoadNote(*this, stream);
}

bool TxFormulaCell::Store(ObStream& stream) const {
    const uint16_t len = GetCodeLen();
    stream << uint8_t(len ? matrixMode_ : (matrixMode_ | TX_FORMULA_STORED_TEXT)) << len;
    if (len)
        stream.Write(code_, len);
    else
        stream << text_;
    StoreNote(*this, stream);
    return StreamOk(stream);
}

// ---------------------------------------------------------------------------
// Column record

bool TxColumn::StoreCells(ObStream& stream) const {
    stream << count_;
    // Records of value cells without a note (most of a table) are put
    // together here and written in blocks; the others go to the stream
    // one by one, after what is gathered.
    uint8_t block[4096];
    uint32_t used = 0;
    const auto flush = [&] {
        if (used != 0) stream.Write(block, used);
        used = 0;
        return StreamOk(stream);
    };
    for (uint16_t i = 0; i < count_; ++i) {
        const TxCell* cell = CellAt(i);
        const uint16_t kind = cell->GetCellType();
        if (kind == CELLTYPE_VALUE && !cell->GetNote()) {
            uint8_t* p = block + used;
            const uint16_t row = rows_[i];
            const double value = static_cast<const TxValueCell*>(cell)->GetValue();
            uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            if constexpr (std::endian::native == std::endian::little) {
                std::memcpy(p, &row, 2);
                std::memcpy(p + 3, &bits, 8);
            } else {
                p[0] = uint8_t(row);
                p[1] = uint8_t(row >> 8);
                for (int b = 0; b < 8; ++b, bits >>= 8) p[3 + b] = uint8_t(bits);
            }
            p[2] = uint8_t(CELLTYPE_VALUE);
            used += 11;
            if (used + 11 > sizeof block && !flush()) return false;
            continue;
        }
        if (!flush()) return false;
        stream << rows_[i] << uint8_t(kind | (cell->GetNote() ? kNoteBit : 0));
        switch (kind) {
        case CELLTYPE_VALUE:
            static_cast<const TxValueCell*>(cell)->Store(stream);
            break;
        case CELLTYPE_STRING:
            static_cast<const TxStringCell*>(cell)->Store(stream);
            break;
        case CELLTYPE_FORMULA:
            static_cast<const TxFormulaCell*>(cell)->Store(stream);
            break;
        case CELLTYPE_NOTE:
            static_cast<const TxNoteCell*>(cell)->Store(stream);
            break;
        case CELLTYPE_EDIT:
            static_cast<const TxEditCell*>(cell)->Store(stream);
            break;
        default:
            // No column holds such a cell; refuse to write a record no
            // reader could get past.
            stream.SetError(ERRCODE_IO_GENERAL);
            return false;
        }
        if (!StreamOk(stream)) return false;
    }
    return flush();
}

bool TxColumn::LoadCells(ObStream& stream) {
    FreeAll();
    auto fail = [&](uint32_t error) {
        FreeAll();
        stream.SetError(error);
        return false;
    };
    uint16_t count = 0;
    stream >> count;
    if (!StreamOk(stream) || count > uint32_t(TX_MAXROW) + 1) return fail(ERRCODE_IO_WRONGFORMAT);
    if (count && !Resize(count)) return fail(ERRCODE_IO_OUTOFMEMORY);
    String lastText;  // of the last string cell, for LoadStringCell
    constexpr uint32_t kValueRecord = 11;  // row, kind, the 8 bytes of the double
    for (uint16_t i = 0; i < count; ++i) {
        // Records of value cells without a note (most of a table) are
        // decoded straight from the stream's buffer, with the same checks.
        const uint8_t* p = nullptr;
        uint32_t avail = stream.PeekBuffered(p, kValueRecord);
        uint32_t used = 0;
        while (avail - used >= kValueRecord && p[used + 2] == CELLTYPE_VALUE) {
            const uint8_t* rec = p + used;
            const uint16_t row = uint16_t(rec[0] | (rec[1] << 8));
            if (row > TX_MAXROW || (count_ && row <= rows_[count_ - 1])) {
                stream.SkipBuffered(used);
                return fail(ERRCODE_IO_WRONGFORMAT);
            }
            uint64_t bits = 0;
            if constexpr (std::endian::native == std::endian::little) {
                std::memcpy(&bits, rec + 3, 8);
            } else {
                for (int b = 7; b >= 0; --b) bits = (bits << 8) | rec[3 + b];
            }
            double value;
            std::memcpy(&value, &bits, sizeof value);
            TxCell* cell = ObNew<TxValueCell>(value);
            if (!cell) {
                stream.SkipBuffered(used);
                return fail(ERRCODE_IO_OUTOFMEMORY);
            }
            cells_[count_] = TxCellToHandle(cell);
            rows_[count_] = row;
            ++count_;
            used += kValueRecord;
            if (++i == count) break;
        }
        if (used) {
            stream.SkipBuffered(used);
            NoteCell(CellAt(count_ - 1));
            if (i == count) break;
            // The buffer ran out: look again. Else the next record is of
            // another kind, and the reading below takes it.
            if (avail - used < kValueRecord) {
                --i;
                continue;
            }
        }
        uint16_t row = 0;
        uint8_t kindByte = 0;
        stream >> row >> kindByte;
        if (!StreamOk(stream) || row > TX_MAXROW || (count_ && row <= rows_[count_ - 1]))
            return fail(ERRCODE_IO_WRONGFORMAT);
        const bool hasNote = (kindByte & kNoteBit) != 0;
        TxCell* cell = nullptr;
        switch (kindByte & kKindMask) {
        case CELLTYPE_VALUE:
            cell = ObNew<TxValueCell>(stream, hasNote);
            break;
        case CELLTYPE_STRING:
            cell = hasNote ? ObNew<TxStringCell>(stream, hasNote) : LoadStringCell(stream, lastText);
            break;
        case CELLTYPE_FORMULA:
            cell = ObNew<TxFormulaCell>(doc_, col_, row, tab_, stream, hasNote);
            break;
        case CELLTYPE_NOTE:
            cell = ObNew<TxNoteCell>(stream, hasNote);
            break;
        case CELLTYPE_EDIT:
            cell = ObNew<TxEditCell>(stream, hasNote);
            break;
        default:
            return fail(ERRCODE_IO_WRONGFORMAT);
        }
        // Without the cell its body stays unread: what follows cannot be
        // read in step.
        if (!cell) return fail(ERRCODE_IO_OUTOFMEMORY);
        if (!StreamOk(stream)) {
            ::DeleteCell(cell);
            return fail(ERRCODE_IO_WRONGFORMAT);
        }
        // Rows ascend (tested above) and Resize made room for count cells:
        // the cell goes to the end.
        cells_[count_] = TxCellToHandle(cell);
        rows_[count_] = row;
        ++count_;
        NoteCell(cell);
    }
    return true;
}

bool TxColumn::Store(ObStream& stream) const {
    if (!StoreCells(stream)) return false;
    if (attr_) return attr_->Store(stream);
    // A column without runs (never given a document) stores the record of
    // one default run.
    stream << uint16_t(1) << TX_MAXROW << PLX_INDEX_DEFAULT;
    return StreamOk(stream);
}

bool TxColumn::Load(ObStream& stream) {
    bool ok = LoadCells(stream);
    if (ok) {
        if (attr_) {
            ok = attr_->Load(stream);
        } else {
            stream.SetError(ERRCODE_IO_GENERAL);
            ok = false;
        }
    }
    if (ok) {
        PlxItemPool* pool = attr_->GetPool();
        for (uint16_t i = 0; ok && i < attr_->GetRunCount(); ++i) {
            const TxCellPattern* pattern = attr_->GetRuns()[i].pattern;
            if (!pool->IsDefaultItem(pattern)) ok = TxLoadedRunCheck::Count(*pool, *pattern);
        }
    }
    if (ok) return true;
    FreeAll();
    if (attr_) attr_->Init(col_, tab_, doc_);
    stream.SetError(ERRCODE_IO_WRONGFORMAT);
    return false;
}

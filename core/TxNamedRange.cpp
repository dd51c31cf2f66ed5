/*
 * Binds names to compiled formula expressions and keeps them usable while tables and cells move. A
 * range gets its token code from expression text, raw bytes, a stream or another range, and owns
 * that block alone. The list orders ranges by name but numbers them on insertion, so lookup by
 * name is a binary search and lookup by number a linear scan. Compiling, producing text and
 * rewriting references are left to the installed formula engine, fetched anew for each call. The
 * document pointer is borrowed and has to be set on a range read from a stream before the engine
 * can use it.
 */
#include "core/TxNamedRange.h"

#include <cstring>
#include <new>
#include <vector>

#include "core/TxAddress.h"
#include "core/TxFormulaEngine.h"
#include "rtools/ObStream.h"

namespace {
// Token code is shorter than this (the compiler's code limit).
constexpr uint16_t kMaxCode = 2048;
}  // namespace

// --- TxNamedRange ---

TxNamedRange::TxNamedRange(const TxFormulaContext* doc, const String& name, const uint8_t* code, uint16_t length,
                           uint16_t col, uint16_t row, uint16_t tab, uint16_t type)
    : name_(name), col_(col), row_(row), tab_(tab), type_(type), doc_(doc) {
    SetCode(code, length);
}

// The members code_ and codeLength_ are set only after the whole block was read and its length
// accepted, so each early return leaves a range without code. A length of 0 is a valid record and
// sets no error. The document stays null here; TxNamedRangeList::Load fills it in.
TxNamedRange::TxNamedRange(ObStream& stream) {
    uint16_t length = 0;
    stream >> name_ >> col_ >> row_ >> tab_ >> type_ >> index_ >> length;
    if (stream.GetError() != ERRCODE_NONE || length == 0) return;
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[length]);
    if (!block) {
        stream.SetError(ERRCODE_IO_OUTOFMEMORY);
        return;
    }
    if (stream.Read(block.get(), length) != length) {
        stream.SetError(ERRCODE_IO_EOF);
        return;
    }
    if (length >= kMaxCode) {
        stream.SetError(ERRCODE_IO_WRONGFORMAT);
        return;
    }
    code_ = std::move(block);
    codeLength_ = length;
}

// The index is copied too, so formulas that refer to the number still find the range in a cloned
// list. If the code block cannot be allocated, the copy exists but has no code.
TxNamedRange::TxNamedRange(const TxNamedRange& other)
    : TxDataObject(other), name_(other.name_), col_(other.col_), row_(other.row_), tab_(other.tab_), type_(other.type_),
      doc_(other.doc_), index_(other.index_) {
    SetCode(other.code_.get(), other.codeLength_);
}

TxNamedRange::~TxNamedRange() = default;

TxNamedRange* TxNamedRange::Clone() const { return new (std::nothrow) TxNamedRange(*this); }

// The old block is freed before the new one is copied, so code must not point into this range's
// own block. A length of 2047 is taken, 2048 is not. After any refusal both members are empty,
// which keeps codeLength_ nonzero only while code_ holds that many bytes.
void TxNamedRange::SetCode(const uint8_t* code, uint16_t length) {
    code_.reset();
    codeLength_ = 0;
    if (code == nullptr || length == 0 || length >= kMaxCode) return;
    code_.reset(new (std::nothrow) uint8_t[length]);
    if (!code_) return;
    std::memcpy(code_.get(), code, length);
    codeLength_ = length;
}

bool TxNamedRange::Store(ObStream& stream) const {
    stream << name_ << col_ << row_ << tab_ << type_ << index_ << codeLength_;
    if (codeLength_ != 0) stream.Write(code_.get(), codeLength_);
    return stream.GetError() == ERRCODE_NONE;
}

// --- TxNamedRangeList ---

TxNamedRangeList::TxNamedRangeList(uint16_t limit, uint16_t delta, const TxFormulaContext* doc)
    : TxSortedCollection(limit, delta, false), doc_(doc) {}

TxNamedRangeList* TxNamedRangeList::Clone() const { return Clone(doc_); }

TxNamedRangeList* TxNamedRangeList::Clone(const TxFormulaContext* doc) const {
    TxNamedRangeList* copy = new (std::nothrow) TxNamedRangeList(*this);
    if (copy == nullptr) return nullptr;
    // A copy without an array means that memory ran out, but only if the source had ranges; an
    // empty list passes.
    if (GetCount() != 0 && !copy->HasArray()) {
        delete copy;
        return nullptr;
    }
    copy->SetDocument(doc);
    return copy;
}

// Each range holds its own document pointer and hands it to the engine, so the list's pointer and
// those of its ranges have to change together.
void TxNamedRangeList::SetDocument(const TxFormulaContext* doc) {
    doc_ = doc;
    for (uint16_t i = 0; i < GetCount(); ++i)
        if (TxNamedRange* range = GetRange(i)) range->SetDocument(doc);
}

bool TxNamedRangeList::Insert(TxDataObject* item) {
    auto* range = static_cast<TxNamedRange*>(item);
    if (range == nullptr) return false;
    // The number is assigned before the name is checked. A range that already has one, such as a
    // loaded or cloned range, keeps it.
    if (range->GetIndex() == 0) range->SetIndex(nextIndex_++);
    return TxSortedCollection::Insert(item);
}

// CompareIgnoreCase tells where b lies relative to a, so the sign is turned round: element "Alpha"
// with key "Beta" gives COMPARE_GREATER and so -1. Insertion and search both depend on this one
// order.
int TxNamedRangeList::Compare(const TxDataObject* element, const TxDataObject* key) const {
    const String& a = static_cast<const TxNamedRange*>(element)->GetName();
    const String& b = static_cast<const TxNamedRange*>(key)->GetName();
    switch (a.CompareIgnoreCase(b)) {
    case COMPARE_EQUAL:
        return 0;
    case COMPARE_GREATER:
        return -1;  // b sorts after a
    default:
        return 1;
    }
}

bool TxNamedRangeList::SearchName(const String& name, uint16_t& pos) const {
    // Compare reads nothing but the name, so a temporary range without document or code serves as
    // the key.
    const TxNamedRange probe(nullptr, name, nullptr, 0, 0, 0, 0, 0);
    return Search(&probe, pos);
}

TxNamedRange* TxNamedRangeList::FindIndex(uint16_t index) const {
    for (uint16_t i = 0; i < GetCount(); ++i) {
        TxNamedRange* range = GetRange(i);
        if (range != nullptr && range->GetIndex() == index) return range;
    }
    return nullptr;
}

// The old ranges are gone even if reading fails, and ranges read before a failure stay in the
// list. A range refused for a duplicate name is deleted without setting a stream error, so the
// result can still be true.
bool TxNamedRangeList::Load(ObStream& stream) {
    FreeAll();
    uint16_t next = 1;
    uint16_t count = 0;
    stream >> next >> count;
    if (stream.GetError() != ERRCODE_NONE) return false;
    // Set before the loop, because Insert draws from this counter for a stored index of 0.
    nextIndex_ = next;
    for (uint16_t i = 0; i < count && stream.GetError() == ERRCODE_NONE; ++i) {
        auto* range = new (std::nothrow) TxNamedRange(stream);
        if (range == nullptr) {
            stream.SetError(ERRCODE_IO_OUTOFMEMORY);
            break;
        }
        range->SetDocument(doc_);
        // A stored index of 0 (a damaged list) gets a fresh number.
        if (stream.GetError() != ERRCODE_NONE || !Insert(range)) delete range;
    }
    return stream.GetError() == ERRCODE_NONE;
}

bool TxNamedRangeList::Store(ObStream& stream) const {
    stream << nextIndex_ << GetCount();
    bool ok = stream.GetError() == ERRCODE_NONE;
    for (uint16_t i = 0; i < GetCount() && ok; ++i) ok = GetRange(i)->Store(stream);
    return ok;
}

// --- What goes through the formula engine ---

TxNamedRange::TxNamedRange(const TxFormulaContext* doc, const String& name, const String& text, uint16_t col,
                           uint16_t row, uint16_t tab, uint16_t type)
    : name_(name), col_(col), row_(row), tab_(tab), type_(type), doc_(doc) {
    TxFormulaEngine* engine = TxGetFormulaEngine();
    if (text.IsEmpty() || !engine) return;
    std::vector<uint8_t> code;
    // A failed compilation still leaves a range with name, position and type; HasCode tells the
    // difference.
    if (engine->CompileText(doc, col, row, tab, text, code) == 0 && !code.empty())
        SetCode(code.data(), uint16_t(code.size()));
}

void TxNamedRange::GetSymbol(String& text) const {
    TxFormulaEngine* engine = TxGetFormulaEngine();
    if (!engine) {
        text = String();
        return;
    }
    engine->GetFormulaText(doc_, col_, row_, tab_, code_.get(), codeLength_, text);
}

void TxNamedRange::GetSymbolAt(String& text, uint16_t col, uint16_t row, uint16_t tab) const {
    // The name itself stays: a reference moved off the table at one position
    // must not turn bad for every other one.
    TxFormulaEngine* engine = TxGetFormulaEngine();
    if (!engine) {
        text = String();
        return;
    }
    // The references are shifted in a scratch copy. With base column 3, row 10 and a target of
    // column 5, row 4, the distances are +2 and -6; the unsigned differences become signed through
    // the int16_t casts.
    std::vector<uint8_t> moved(code_.get(), code_.get() + codeLength_);
    if (!moved.empty())
        engine->MoveRelRefs(doc_, col_, row_, tab_, moved.data(), codeLength_, int16_t(col - col_), int16_t(row - row_),
                            int16_t(tab - tab_));
    // The target position is passed instead of the base, because the shifted code now belongs to
    // it.
    engine->GetFormulaText(doc_, col, row, tab, moved.empty() ? nullptr : moved.data(), codeLength_, text);
}

// Inserting at table 2 moves a base on table 2 to 3 and leaves one on table 1. The base shifts
// even without an engine or code; the references need both.
void TxNamedRange::UpdateInsertTab(uint16_t tab) {
    if (tab_ >= tab && tab_ < TX_MAXTAB) ++tab_;
    if (TxFormulaEngine* engine = TxGetFormulaEngine(); engine && code_)
        engine->InsertTab(code_.get(), codeLength_, tab);
}

void TxNamedRange::UpdateDeleteTab(uint16_t tab, uint16_t tableCount) {
    // Deleting table 2 turns a base on table 3 into 2; a base on table 2 keeps its number.
    if (tab_ > tab) --tab_;
    if (TxFormulaEngine* engine = TxGetFormulaEngine(); engine && code_)
        engine->DeleteTab(code_.get(), codeLength_, tab, tableCount);
}

void TxNamedRange::UpdateMoveTab(uint16_t from, uint16_t to) {
    // A base table number above TX_MAXTAB is left as it is.
    if (tab_ <= TX_MAXTAB) tab_ = TxMovedTab(tab_, from, to);
    if (TxFormulaEngine* engine = TxGetFormulaEngine(); engine && code_)
        engine->MoveTab(code_.get(), codeLength_, from, to);
}

// The base position is passed to the engine but not changed; the code is rewritten in place at its
// present length.
void TxNamedRange::UpdateReference(uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2,
                                   uint16_t row2, uint16_t tab2, int16_t dx, int16_t dy, int16_t dz) {
    if (TxFormulaEngine* engine = TxGetFormulaEngine(); engine && code_)
        engine->UpdateAbsRefs(doc_, col_, row_, tab_, code_.get(), codeLength_, mode, col1, row1, tab1, col2, row2,
                              tab2, dx, dy, dz);
}

// Names and index numbers are untouched by this and the table updates below, so the list needs no
// new sorting.
void TxNamedRangeList::UpdateReference(uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2,
                                       uint16_t row2, uint16_t tab2, int16_t dx, int16_t dy, int16_t dz) {
    for (uint16_t i = 0; i < GetCount(); ++i)
        if (TxNamedRange* range = GetRange(i))
            range->UpdateReference(mode, col1, row1, tab1, col2, row2, tab2, dx, dy, dz);
}

void TxNamedRangeList::UpdateInsertTab(uint16_t tab) {
    for (uint16_t i = 0; i < GetCount(); ++i)
        if (TxNamedRange* range = GetRange(i)) range->UpdateInsertTab(tab);
}

void TxNamedRangeList::UpdateMoveTab(uint16_t from, uint16_t to) {
    for (uint16_t i = 0; i < GetCount(); ++i)
        if (TxNamedRange* range = GetRange(i)) range->UpdateMoveTab(from, to);
}

// Call this once per deletion, since each call shifts the bases again: deleting table 2 takes a
// base from 5 to 4, and a repeated call would take it to 3.
void TxNamedRangeList::UpdateDeleteTab(uint16_t tab, uint16_t tableCount) {
    for (uint16_t i = 0; i < GetCount(); ++i)
        if (TxNamedRange* range = GetRange(i)) range->UpdateDeleteTab(tab, tableCount);
}

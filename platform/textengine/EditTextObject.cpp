/*
 * Keeps rich text as paragraphs with attribute ranges, and writes and reads it as a versioned
 * record. An attribute owns its item, so copying a text clones its items and destroying it frees
 * them. Text comes in as a String cut by SplitParagraphs or as a ready list of paragraphs, and the
 * constructors see to it that there is at least one paragraph. Store puts the byte size before
 * each item; Create uses that size to check the item or to step over it.
 */
#include "textengine/EditTextObject.h"

#include <algorithm>

#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxPoolItem.h"
#include "rtools/ObStream.h"

EditCharAttrib::EditCharAttrib(const PlxPoolItem& item, uint16_t start, uint16_t end)
    : item_(item.Clone()), start_(start), end_(end) {}

// Takes the item over without cloning it; Create uses this for items it has just read from the
// stream.
EditCharAttrib::EditCharAttrib(PlxPoolItem* owned, uint16_t start, uint16_t end)
    : item_(owned), start_(start), end_(end) {}

EditCharAttrib::EditCharAttrib(const EditCharAttrib& other)
    : item_(other.item_->Clone()), start_(other.start_), end_(other.end_) {}

EditCharAttrib& EditCharAttrib::operator=(const EditCharAttrib& other) {
    if (this != &other) {
        // Cloned before the old item is deleted, so a clone that throws leaves this attribute
        // unchanged.
        PlxPoolItem* copy = other.item_->Clone();
        delete item_;
        item_ = copy;
        start_ = other.start_;
        end_ = other.end_;
    }
    return *this;
}

EditCharAttrib::EditCharAttrib(EditCharAttrib&& other) noexcept
    : item_(other.item_), start_(other.start_), end_(other.end_) {
    // Keeps the source's destructor from deleting the item too. A moved-from attribute may be
    // destroyed or assigned to; its other methods need an item.
    other.item_ = nullptr;
}

EditCharAttrib& EditCharAttrib::operator=(EditCharAttrib&& other) noexcept {
    if (this != &other) {
        delete item_;
        item_ = other.item_;
        other.item_ = nullptr;
        start_ = other.start_;
        end_ = other.end_;
    }
    return *this;
}

EditCharAttrib::~EditCharAttrib() { delete item_; }

uint16_t EditCharAttrib::Which() const { return item_->Which(); }

bool EditCharAttrib::operator==(const EditCharAttrib& other) const {
    return start_ == other.start_ && end_ == other.end_ && item_->Which() == other.item_->Which() &&
           *item_ == *other.item_;
}

// The result has one part more than there are breaks: a, CR LF, b, LF gives "a", "b" and an empty
// part, and an empty text gives one empty part.
std::vector<String> SplitParagraphs(const String& text) {
    std::vector<String> out;
    const uint16_t len = text.Len();
    const char* s = text.GetStr();
    uint16_t begin = 0;
    for (uint16_t i = 0; i < len; ++i) {
        if (s[i] == '\r' || s[i] == '\n') {
            out.emplace_back(s + begin, static_cast<uint16_t>(i - begin));
            // Without this the LF of a CR LF pair would add an empty paragraph.
            if (s[i] == '\r' && i + 1 < len && s[i + 1] == '\n') ++i;
            begin = static_cast<uint16_t>(i + 1);
        }
    }
    out.emplace_back(s + begin, static_cast<uint16_t>(len - begin));
    return out;
}

EditTextObject::EditTextObject() : paras_(1) {}

EditTextObject::EditTextObject(const String& text) {
    for (String& p : SplitParagraphs(text)) paras_.push_back(EditParagraph{std::move(p), {}});
}

EditTextObject::EditTextObject(std::vector<EditParagraph> paragraphs) : paras_(std::move(paragraphs)) {
    if (paras_.empty()) paras_.resize(1);
}

EditTextObject::EditTextObject(const EditTextObject& other) = default;
EditTextObject& EditTextObject::operator=(const EditTextObject& other) = default;
EditTextObject::~EditTextObject() = default;

EditTextObject* EditTextObject::Clone() const { return new EditTextObject(*this); }

bool EditTextObject::operator==(const EditTextObject& other) const { return paras_ == other.paras_; }

String EditTextObject::GetText(uint16_t para) const { return para < paras_.size() ? paras_[para].text : String(); }

String EditTextObject::GetText(EditLineEnd lineEnd) const {
    const char* sep = lineEnd == EE_LINEEND_CRLF ? "\r\n" : lineEnd == EE_LINEEND_CR ? "\r" : "\n";
    String out;
    for (size_t i = 0; i < paras_.size(); ++i) {
        if (i) out.Append(sep);
        out.Append(paras_[i].text);
    }
    return out;
}

bool EditTextObject::HasCharAttribs() const {
    return std::any_of(paras_.begin(), paras_.end(), [](const EditParagraph& p) { return !p.attribs.empty(); });
}

bool EditTextObject::Store(ObStream& stream) const {
    stream << STREAM_VERSION << static_cast<uint16_t>(paras_.size());
    for (const EditParagraph& p : paras_) {
        stream << p.text << static_cast<uint16_t>(p.attribs.size());
        for (const EditCharAttrib& a : p.attribs) {
            // Stored to a separate stream first, because the size has to precede the item's bytes.
            MemoryStream item;
            a.GetItem().Store(item);
            const uint32_t size = item.GetEndOfData();
            stream << a.Which() << a.GetStart() << a.GetEnd() << a.GetItem().GetVersion() << size;
            stream.Write(item.GetData(), size);
        }
    }
    return stream.GetError() == ERRCODE_NONE;
}

std::unique_ptr<EditTextObject> EditTextObject::Create(ObStream& stream, const PlxItemPool* pool) {
    uint16_t version = 0, count = 0;
    stream >> version >> count;
    if (stream.GetError() != ERRCODE_NONE) return nullptr;
    if (version != STREAM_VERSION || count == 0) {
        stream.SetError(ERRCODE_IO_WRONGFORMAT);
        return nullptr;
    }
    std::vector<EditParagraph> paras;
    // The count is not yet borne out by data; the cap keeps a damaged one from reserving room for
    // 65535 paragraphs.
    paras.reserve(std::min<uint16_t>(count, 256));
    for (uint16_t i = 0; i < count; ++i) {
        EditParagraph p;
        uint16_t attribs = 0;
        stream >> p.text >> attribs;
        for (uint16_t k = 0; k < attribs && stream.GetError() == ERRCODE_NONE; ++k) {
            uint16_t which = 0, start = 0, end = 0, itemVersion = 0;
            uint32_t size = 0;
            stream >> which >> start >> end >> itemVersion >> size;
            if (stream.GetError() != ERRCODE_NONE) break;
            const uint32_t itemStart = stream.Tell();
            // A size past the bytes left (or one that wraps the position
            // round) would send the skip below backwards: such a record is
            // damaged.
            const uint32_t streamSize = stream.GetStreamSize();
            // With 50 bytes in the stream and the item at 40, a size of 10 passes and 11 is
            // damaged.
            if (itemStart > streamSize || size > streamSize - itemStart) {
                stream.SetError(ERRCODE_IO_WRONGFORMAT);
                break;
            }
            const PlxPoolItem* proto = pool && pool->IsInRange(which) ? &pool->GetDefaultItem(which) : nullptr;
            // An unknown which-id or a range that does not fit the text drops this attribute
            // alone; the seek below passes over its bytes.
            if (proto && start <= end && end <= p.text.Len()) {
                PlxPoolItem* item = proto->Create(stream, itemVersion);
                // The item must use up exactly the stated size. Otherwise it is deleted here,
                // since no attribute has taken it over yet.
                if (item && stream.Tell() - itemStart == size && stream.GetError() == ERRCODE_NONE) {
                    p.attribs.push_back(EditCharAttrib(item, start, end));
                } else {
                    delete item;
                    stream.SetError(ERRCODE_IO_WRONGFORMAT);
                }
            }
            if (stream.GetError() == ERRCODE_NONE) stream.Seek(itemStart + size);
        }
        // Also catches a failed read of the text or the attribute count, after which the loop
        // above does not run.
        if (stream.GetError() != ERRCODE_NONE) return nullptr;
        paras.push_back(std::move(p));
    }
    return std::make_unique<EditTextObject>(std::move(paras));
}

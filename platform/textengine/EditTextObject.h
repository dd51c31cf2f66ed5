// A rich text as a value: paragraphs, each a String with its character
// attributes. Text objects are what cells, headers and footers keep; the
// EditEngine makes them and takes them back.
//
// Line breaks: the whole text as one String joins the paragraphs with LF
// (10), nothing after the last. Making a text object from a String splits at
// CR LF, a lone CR and a lone LF alike.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "rtools/String.h"

class ObStream;
class PlxPoolItem;
class PlxItemPool;

// One character attribute over the characters start .. end - 1 of its
// paragraph. It owns its item: a clone, not a pooled item, so a text object
// outlives the engine that made it.
class EditCharAttrib {
public:
    EditCharAttrib(const PlxPoolItem& item, uint16_t start, uint16_t end);
    EditCharAttrib(const EditCharAttrib& other);
    EditCharAttrib& operator=(const EditCharAttrib& other);
    EditCharAttrib(EditCharAttrib&&) noexcept;
    EditCharAttrib& operator=(EditCharAttrib&&) noexcept;
    ~EditCharAttrib();

    uint16_t Which() const;
    uint16_t GetStart() const { return start_; }
    uint16_t GetEnd() const { return end_; }
    const PlxPoolItem& GetItem() const { return *item_; }

    bool operator==(const EditCharAttrib& other) const;

private:
    friend class EditTextObject;
    EditCharAttrib(PlxPoolItem* owned, uint16_t start, uint16_t end);

    PlxPoolItem* item_;
    uint16_t start_;
    uint16_t end_;
};

struct EditParagraph {
    String text;
    // Sorted by start, then which-id; ranges lie within the text.
    std::vector<EditCharAttrib> attribs;

    bool operator==(const EditParagraph& other) const = default;
};

// Line-end forms of EditTextObject::GetText and EditEngine::GetText.
enum EditLineEnd : uint16_t {
    EE_LINEEND_LF = 0,  // the text's own form
    EE_LINEEND_CRLF = 1,
    EE_LINEEND_CR = 2,
};

class EditTextObject {
public:
    EditTextObject();
    // Split at line breaks; the empty String gives one empty paragraph.
    explicit EditTextObject(const String& text);
    explicit EditTextObject(std::vector<EditParagraph> paragraphs);
    EditTextObject(const EditTextObject& other);
    EditTextObject& operator=(const EditTextObject& other);
    virtual ~EditTextObject();

    virtual EditTextObject* Clone() const;

    // Equal texts and equal attributes (which-id, range and value).
    bool operator==(const EditTextObject& other) const;

    uint16_t GetParagraphCount() const { return static_cast<uint16_t>(paras_.size()); }
    // Empty past the last paragraph.
    String GetText(uint16_t para) const;
    // All paragraphs, joined by the line end.
    String GetText(EditLineEnd lineEnd = EE_LINEEND_LF) const;
    const std::vector<EditParagraph>& GetParagraphs() const { return paras_; }
    // True when some paragraph carries character attributes.
    bool HasCharAttribs() const;

    // Stored form (ours):
    //   16-bit form version (1)
    //   16-bit paragraph count
    //   per paragraph: the text (String), 16-bit attribute count, and per
    //     attribute: which-id, start, end, item version (16-bit each), then a
    //     32-bit byte count and the item's own stored form.
    // The byte count lets a reader skip an item whose which-id its pool does
    // not know.
    bool Store(ObStream& stream) const;
    // Reads that form; the items are made from the defaults of the pool (which
    // may be null: then every attribute is skipped). Null, with the stream's
    // error set, when the record is damaged or truncated.
    static std::unique_ptr<EditTextObject> Create(ObStream& stream, const PlxItemPool* pool);

    static constexpr uint16_t STREAM_VERSION = 1;

private:
    friend class EditEngine;
    std::vector<EditParagraph> paras_;
};

// Splits a text at CR LF, lone CR and lone LF.
std::vector<String> SplitParagraphs(const String& text);

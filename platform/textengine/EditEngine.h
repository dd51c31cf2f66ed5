// The rich-text engine: holds a text of paragraphs with character
// attributes, takes it from and gives it out as EditTextObject or String, and
// writes and reads text objects.
//
// Each engine owns an item pool over the engine's which-ids (EE_ITEMS_START
// .. EE_ITEMS_END); item sets of an engine (GetEmptyItemSet, defaults) belong
// to that pool and must not outlive the engine. Text objects keep clones of
// their attributes and outlive it freely.
//
// Formatting: the engine breaks each paragraph into lines at the paper width
// and measures them on its reference device, in the units of its map mode
// (default 1/100 mm; font heights, paper size and every measured size are in
// those units). A line breaks after the blanks that end a word; a word wider
// than the line breaks inside it, keeping at least one character per line.
// Blanks at the end of a line hang: they do not count toward its width. A
// paper width of 0 or less breaks lines only at paragraph ends. The layout is
// made on demand, when a size is asked for after a change, whatever the
// update mode; an empty paragraph is one line of the height of its font, so
// the empty text is one line high.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "obgui/OutputDevice.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemPool.h"
#include "textengine/EditTextObject.h"

class ObStream;
class PlxItemSet;

// Which-ids of the engine's attributes.
enum EditWhich : uint16_t {
    EE_PARA_JUST = 4003,        // EditAdjustItem
    EE_CHAR_LANGUAGE = 4004,    // LanguageItem
    EE_CHAR_COLOR = 4005,       // ColorItem
    EE_CHAR_FONT = 4006,        // FontItem
    EE_CHAR_FONTHEIGHT = 4007,  // FontHeightItem, in the engine's units
    EE_CHAR_WEIGHT = 4008,      // WeightItem
    EE_CHAR_UNDERLINE = 4009,   // UnderlineItem
    EE_CHAR_STRIKEOUT = 4010,   // CrossedOutItem
    EE_CHAR_ITALIC = 4011,      // PostureItem
    EE_CHAR_OUTLINE = 4012,     // FontEffectItemA
    EE_CHAR_SHADOW = 4013,      // FontEffectItemB
    EE_ITEMS_START = 4003,
    EE_ITEMS_END = 4013,
    EE_CHAR_START = 4004,
    EE_CHAR_END = 4013,
};

// Paragraph adjustment.
enum EditAdjust : uint16_t {
    EE_ADJUST_LEFT = 0,
    EE_ADJUST_RIGHT = 1,
    EE_ADJUST_BLOCK = 2,
    EE_ADJUST_CENTER = 3,
};

class EditAdjustItem : public PlxEnumItem {
    PLX_TYPEINFO()
public:
    explicit EditAdjustItem(uint16_t which = EE_PARA_JUST, uint16_t adjust = EE_ADJUST_LEFT)
        : PlxEnumItem(which, adjust) {}
    uint16_t GetValueCount() const override { return EE_ADJUST_CENTER + 1; }
    PlxPoolItem* Clone(PlxItemPool* pool = nullptr) const override;
};

// The engine's pool, with the defaults of the engine's which-ids: adjustment
// left, language 1031, black, font "Arial" (swiss), height 351 (10 points in
// the engine's units of 1/100 mm), normal weight, no underline, no
// strike-out, upright, no contour, no shadow.
class EditEngineItemPool : public PlxItemPool {
public:
    EditEngineItemPool();
    ~EditEngineItemPool() override;

private:
    std::vector<std::unique_ptr<PlxPoolItem>> defaults_;
};

class EditEngine {
public:
    EditEngine();
    EditEngine(const EditEngine&) = delete;
    EditEngine& operator=(const EditEngine&) = delete;
    virtual ~EditEngine();

    // Replaces the text; a String is split at its line breaks.
    void SetText(const String& text);
    void SetText(const EditTextObject& text);
    void Clear();

    // All paragraphs joined by the line end (LF by default).
    String GetText(EditLineEnd lineEnd = EE_LINEEND_LF) const;
    // One paragraph; empty past the last.
    String GetText(uint16_t para) const;
    uint16_t GetParagraphCount() const { return static_cast<uint16_t>(paras_.size()); }
    uint16_t GetTextLen(uint16_t para) const;
    // All characters, one per line break between paragraphs counted too.
    uint32_t GetTextLen() const;

    // Inserts a paragraph before para (past the end: at the end); the text is
    // taken as it stands (line breaks in it are not split).
    void InsertParagraph(uint16_t para, const String& text);

    // A new text object of the engine's content. The flags are kept for
    // callers that pass them; they select nothing yet.
    std::unique_ptr<EditTextObject> CreateTextObject(uint16_t flags = 0) const;

    // Character attributes: the items that rSet holds itself are applied to
    // the characters start .. end - 1 of the paragraph (clipped to its
    // text), replacing what those characters had for the same which-ids.
    void QuickSetAttribs(const PlxItemSet& set, uint16_t para, uint16_t start, uint16_t end);
    // The attributes of a paragraph, sorted by start.
    const std::vector<EditCharAttrib>* GetCharAttribs(uint16_t para) const;
    // Removes every character attribute.
    void RemoveCharAttribs();

    PlxItemPool& GetItemPool() const { return *pool_; }
    // An empty set over the engine's which-ids, to be filled by the caller.
    const PlxItemSet& GetEmptyItemSet() const { return *empty_; }
    // The attributes characters have where no attribute of theirs says
    // otherwise.
    const PlxItemSet& GetDefaults() const { return *defaults_; }
    void SetDefaults(const PlxItemSet& set);
    void SetDefaultItem(const PlxPoolItem& item);

    // The mode is kept for the views that switch it; sizes are measured
    // whatever it says.
    void SetUpdateMode(bool update) { update_ = update; }
    bool GetUpdateMode() const { return update_; }

    // --- Formatting and measuring
    // The device text is measured on (not owned; it must outlive the engine
    // or be replaced first). Null: the engine's own device of 96 dots per
    // inch. Its map mode and font are changed while measuring and restored.
    void SetRefDevice(OutputDevice* device);
    OutputDevice* GetRefDevice() const;
    // The units of paper size, font heights and measured sizes.
    void SetRefMapMode(const MapMode& mapMode);
    const MapMode& GetRefMapMode() const { return mapMode_; }
    // Only the width matters for the layout; default (0, 0): no breaking.
    void SetPaperSize(const Size& size);
    const Size& GetPaperSize() const { return paper_; }

    // Height of all lines of all paragraphs.
    uint32_t GetTextHeight() const;
    // Height of the lines of one paragraph; 0 past the last.
    uint32_t GetTextHeight(uint16_t para) const;
    // Width of the widest line.
    uint32_t CalcTextWidth() const;
    // Lines of a paragraph (at least 1); 0 past the last paragraph.
    uint16_t GetLineCount(uint16_t para) const;
    // Characters of a line (hanging blanks included) and its height; 0 past
    // the last line.
    uint16_t GetLineLen(uint16_t para, uint16_t line) const;
    uint32_t GetLineHeight(uint16_t para, uint16_t line) const;

    // Paints the lines, each stretch of characters in its own font, the
    // paper's top left at rPos (in the device's own units, the engine's
    // units converted through the pixels): wrapped at the paper's width
    // (bWrap), else one line a paragraph. A paper of bounded width places
    // each line by the paragraph adjustment of the defaults (left, right,
    // centre; block as left). nOrientation in tenths of a degree, 900
    // upwards or 2700 downwards, turns the lines about rPos.
    void Draw(OutputDevice& rDev, const Point& rPos, int16_t nOrientation = 0, bool bWrap = true) const;
    // Where Draw puts the caret before character pos of the paragraph, from
    // the paper's top left, as high as its line; and the size of all lines,
    // in the device's units.
    Rectangle GetCaretRect(OutputDevice& rDev, uint16_t para, uint16_t pos, bool bWrap = true) const;
    Size GetTextSizeOn(OutputDevice& rDev, bool bWrap = true) const;

    // The GUI font of a set of the engine's character attributes (searching
    // the pool defaults), the height in the engine's units.
    static Font MakeFont(const PlxItemSet& set);

    // The text object's stored form (EditTextObject::Store); Read answers
    // null, with the stream's error set, for a damaged record.
    bool Write(ObStream& stream, const EditTextObject& text) const;
    std::unique_ptr<EditTextObject> Read(ObStream& stream) const;

private:
    struct Line {
        uint16_t start;
        uint16_t end;  // after the last character, hanging blanks included
        int32_t width;
        int32_t height;
    };
    struct ParaLayout {
        std::vector<Line> lines;
        int32_t height = 0;
    };
    class Formatter;
    // A stretch of one line as a device shows it: the characters a .. b - 1
    // of a paragraph in one font (device units), x from the paper's left,
    // its line's top and height.
    struct Piece {
        uint16_t para;
        uint16_t a;
        uint16_t b;
        Font font;
        int32_t x;
        int32_t width;
        int32_t top;
        int32_t lineHeight;
    };
    std::vector<Piece> LayOutOn(OutputDevice& rDev, bool bWrap) const;

    // Drops the layout after a change of text, attributes or geometry.
    void Invalidate() { formatted_ = false; }
    // Makes the layout when it was dropped.
    void Format() const;

    std::unique_ptr<EditEngineItemPool> pool_;
    std::unique_ptr<PlxItemSet> empty_;
    std::unique_ptr<PlxItemSet> defaults_;
    std::vector<EditParagraph> paras_;
    bool update_ = true;

    OutputDevice* refDevice_ = nullptr;
    mutable std::unique_ptr<VirtualDevice> ownDevice_;
    MapMode mapMode_ = MapMode(MAP_100TH_MM);
    Size paper_;
    mutable std::vector<ParaLayout> layout_;
    mutable bool formatted_ = false;
};

/*
 * Holds text as paragraphs with character attributes, breaks it into lines and places it on output
 * devices. Changes to text, attributes or settings call Invalidate; the measuring methods call
 * Format first, which rebuilds the cached layout on the reference device if needed. Drawing, caret
 * placement and sizing on another device go through LayOutOn: it takes the line ends from that
 * layout, so wrapping stays the same everywhere, but measures the stretches anew with the target's
 * fonts. Positions within a paragraph are 16-bit character indexes, and ranges exclude their end.
 */
#include "textengine/EditEngine.h"

#include <algorithm>

#include "obitems/ColorItem.h"
#include "obitems/FontItem.h"
#include "obitems/LanguageItem.h"
#include "plxcore/PlxItemSet.h"
#include "rtools/ObStream.h"

PLX_IMPL_TYPEINFO(EditAdjustItem, PlxEnumItem)

PlxPoolItem* EditAdjustItem::Clone(PlxItemPool*) const { return new EditAdjustItem(*this); }

EditEngineItemPool::EditEngineItemPool() : PlxItemPool(String("EditEngineItemPool"), EE_ITEMS_START, EE_ITEMS_END) {
    defaults_.emplace_back(new EditAdjustItem(EE_PARA_JUST, EE_ADJUST_LEFT));
    defaults_.emplace_back(new LanguageItem(EE_CHAR_LANGUAGE, LANGUAGE_GERMAN));
    defaults_.emplace_back(new ColorItem(EE_CHAR_COLOR, Color(COL_BLACK)));
    defaults_.emplace_back(new FontItem(EE_CHAR_FONT, FAMILY_SWISS, String("Arial"), String(), PITCH_DONTKNOW, 0));
    defaults_.emplace_back(new FontHeightItem(EE_CHAR_FONTHEIGHT, 351, 100));
    defaults_.emplace_back(new WeightItem(EE_CHAR_WEIGHT, WEIGHT_NORMAL));
    defaults_.emplace_back(new UnderlineItem(EE_CHAR_UNDERLINE, UNDERLINE_NONE));
    defaults_.emplace_back(new CrossedOutItem(EE_CHAR_STRIKEOUT, STRIKEOUT_NONE));
    defaults_.emplace_back(new PostureItem(EE_CHAR_ITALIC, ITALIC_NONE));
    defaults_.emplace_back(new FontEffectItemA(EE_CHAR_OUTLINE, false));
    defaults_.emplace_back(new FontEffectItemB(EE_CHAR_SHADOW, false));
    // The pool gets plain pointers in the order of the entries above, with no count; defaults_
    // goes on owning the items.
    std::vector<PlxPoolItem*> items;
    for (auto& d : defaults_) items.push_back(d.get());
    SetDefaults(items.data());
}

EditEngineItemPool::~EditEngineItemPool() {
    // Both calls run in the body because defaults_ is destroyed right after it, and the pool must
    // have let go of those items by then.
    Delete();
    ReleaseDefaults();
}

// A new engine holds one empty paragraph, not none; GetTextLen counts on there being at least one.
// Both item sets draw on pool_, which therefore has to exist before them.
EditEngine::EditEngine()
    : pool_(std::make_unique<EditEngineItemPool>()),
      empty_(std::make_unique<PlxItemSet>(*pool_, EE_ITEMS_START, EE_ITEMS_END)),
      defaults_(std::make_unique<PlxItemSet>(*pool_, EE_ITEMS_START, EE_ITEMS_END)), paras_(1) {}

EditEngine::~EditEngine() {
    // Attributes and sets refer to items of the pool, so they are dropped here, before pool_ goes
    // with the remaining members.
    paras_.clear();
    defaults_.reset();
    empty_.reset();
}

void EditEngine::SetText(const String& text) {
    Invalidate();
    paras_.clear();
    // The new paragraphs start without attributes; earlier formatting is not carried over.
    for (String& p : SplitParagraphs(text)) paras_.push_back(EditParagraph{std::move(p), {}});
}

void EditEngine::SetText(const EditTextObject& text) {
    Invalidate();
    paras_ = text.GetParagraphs();
    // A text object without paragraphs still leaves one empty paragraph here.
    if (paras_.empty()) paras_.resize(1);
}

void EditEngine::Clear() {
    Invalidate();
    paras_.clear();
    paras_.resize(1);
}

String EditEngine::GetText(EditLineEnd lineEnd) const {
    const char* sep = lineEnd == EE_LINEEND_CRLF ? "\r\n" : lineEnd == EE_LINEEND_CR ? "\r" : "\n";
    String out;
    for (size_t i = 0; i < paras_.size(); ++i) {
        // Separators stand between paragraphs, with none after the last: "a" and "b" with
        // EE_LINEEND_CRLF give "a\r\nb".
        if (i) out.Append(sep);
        out.Append(paras_[i].text);
    }
    return out;
}

String EditEngine::GetText(uint16_t para) const { return para < paras_.size() ? paras_[para].text : String(); }

uint16_t EditEngine::GetTextLen(uint16_t para) const { return para < paras_.size() ? paras_[para].text.Len() : 0; }

uint32_t EditEngine::GetTextLen() const {
    uint32_t len = 0;
    for (const EditParagraph& p : paras_) len += p.text.Len();
    // Each paragraph break counts as one character, so "ab" and "c" give 4. GetText with
    // EE_LINEEND_CRLF is longer than this by one character per break.
    return len + static_cast<uint32_t>(paras_.size() - 1);
}

void EditEngine::InsertParagraph(uint16_t para, const String& text) {
    // Paragraph numbers are 16-bit. At 0xFFFF paragraphs the call does nothing and tells the
    // caller nothing.
    if (paras_.size() >= 0xFFFF) return;
    Invalidate();
    // A number past the end appends.
    const size_t at = std::min<size_t>(para, paras_.size());
    paras_.insert(paras_.begin() + static_cast<std::ptrdiff_t>(at), EditParagraph{text, {}});
}

std::unique_ptr<EditTextObject> EditEngine::CreateTextObject(uint16_t) const {
    // The number passed in has no effect; the object is built from all paragraphs.
    return std::make_unique<EditTextObject>(paras_);
}

// Sets the character items of the set on start .. end - 1 of one paragraph. For each item, older
// attributes with the same which-id give way inside the range, while those with other ids stay as
// they are. An end past the text is cut back to it, and an empty range or unknown paragraph
// changes nothing.
void EditEngine::QuickSetAttribs(const PlxItemSet& set, uint16_t para, uint16_t start, uint16_t end) {
    if (para >= paras_.size()) return;
    EditParagraph& p = paras_[para];
    end = std::min(end, p.text.Len());
    if (start >= end) return;
    Invalidate();
    PlxItemIter iter(set);
    for (const PlxPoolItem* item = iter.FirstItem(); item; item = iter.NextItem()) {
        const uint16_t which = item->Which();
        if (which < EE_CHAR_START || which > EE_CHAR_END) continue;
        // The list is rebuilt for each item. With a weight on 0 .. 10 and a new one for 3 .. 5,
        // the result is the old item on 0 .. 3 and 5 .. 10 and the new one on 3 .. 5, so
        // attributes of one id set here do not overlap.
        std::vector<EditCharAttrib> kept;
        for (EditCharAttrib& a : p.attribs) {
            if (a.Which() != which || a.GetEnd() <= start || a.GetStart() >= end) {
                kept.push_back(std::move(a));
                continue;
            }
            // The parts of an overlapped attribute outside the new range stay.
            if (a.GetStart() < start) kept.emplace_back(a.GetItem(), a.GetStart(), start);
            if (a.GetEnd() > end) kept.emplace_back(a.GetItem(), end, a.GetEnd());
        }
        kept.emplace_back(*item, start, end);
        p.attribs = std::move(kept);
    }
    // New attributes were added at the end, so the order by start, then which-id, is restored once
    // after the last item.
    std::stable_sort(p.attribs.begin(), p.attribs.end(), [](const EditCharAttrib& a, const EditCharAttrib& b) {
        return a.GetStart() != b.GetStart() ? a.GetStart() < b.GetStart() : a.Which() < b.Which();
    });
}

const std::vector<EditCharAttrib>* EditEngine::GetCharAttribs(uint16_t para) const {
    // The pointer leads into the engine's own data; changing or replacing paragraphs can leave it
    // dangling. Null means there is no such paragraph.
    return para < paras_.size() ? &paras_[para].attribs : nullptr;
}

void EditEngine::RemoveCharAttribs() {
    Invalidate();
    for (EditParagraph& p : paras_) p.attribs.clear();
}

void EditEngine::SetDefaults(const PlxItemSet& set) {
    Invalidate();
    // Clearing first means that items absent from the new set do not survive from the old one;
    // SetDefaultItem changes a single item and keeps the rest.
    defaults_->ClearItem();
    defaults_->Put(set);
}

void EditEngine::SetDefaultItem(const PlxPoolItem& item) {
    Invalidate();
    defaults_->Put(item);
}

bool EditEngine::Write(ObStream& stream, const EditTextObject& text) const { return text.Store(stream); }

std::unique_ptr<EditTextObject> EditEngine::Read(ObStream& stream) const {
    return EditTextObject::Create(stream, pool_.get());
}

// --- Formatting and measuring

void EditEngine::SetRefDevice(OutputDevice* device) {
    Invalidate();
    refDevice_ = device;
}

OutputDevice* EditEngine::GetRefDevice() const {
    if (refDevice_) return refDevice_;
    // The fallback device is made on first need and then kept. A device set by the caller comes
    // first, and is held as a plain pointer, so it must stay alive while it is set.
    if (!ownDevice_) ownDevice_ = std::make_unique<VirtualDevice>(96);
    return ownDevice_.get();
}

void EditEngine::SetRefMapMode(const MapMode& mapMode) {
    Invalidate();
    // Paper width, font heights and the measured results are all in the units of this map mode.
    mapMode_ = mapMode;
}

void EditEngine::SetPaperSize(const Size& size) {
    // Line breaks depend on the width alone, so a change of height keeps the layout.
    if (size.width != paper_.width) Invalidate();
    paper_ = size;
}

namespace {

// One attribute item applied to a font; which-ids outside the character
// attributes change nothing.
void ApplyToFont(Font& font, const PlxPoolItem& item) {
    // The casts rely on the which-id alone. An item must therefore have the class that the pool's
    // defaults use for its id; another class under the same id would be read as the wrong type.
    switch (item.Which()) {
    case EE_CHAR_COLOR:
        font.SetColor(static_cast<const ColorItem&>(item).GetValue());
        break;
    case EE_CHAR_FONT: {
        const auto& f = static_cast<const FontItem&>(item);
        font.SetName(f.GetFamilyName());
        font.SetStyleName(f.GetStyleName());
        font.SetFamily(static_cast<FontFamily>(f.GetFamily()));
        font.SetPitch(static_cast<FontPitch>(f.GetPitch()));
        font.SetCharSet(static_cast<CharSet>(f.GetCharSet()));
        break;
    }
    case EE_CHAR_FONTHEIGHT:
        font.SetSize(Size(0, static_cast<const FontHeightItem&>(item).GetHeight()));
        break;
    case EE_CHAR_WEIGHT:
        font.SetWeight(static_cast<FontWeight>(static_cast<const WeightItem&>(item).GetWeight()));
        break;
    case EE_CHAR_UNDERLINE:
        font.SetUnderline(static_cast<FontUnderline>(static_cast<const UnderlineItem&>(item).GetUnderline()));
        break;
    case EE_CHAR_STRIKEOUT:
        font.SetStrikeout(static_cast<FontStrikeout>(static_cast<const CrossedOutItem&>(item).GetStrikeout()));
        break;
    case EE_CHAR_ITALIC:
        font.SetItalic(static_cast<FontItalic>(static_cast<const PostureItem&>(item).GetPosture()));
        break;
    case EE_CHAR_OUTLINE:
        font.SetOutline(static_cast<const FontEffectItemA&>(item).GetValue());
        break;
    case EE_CHAR_SHADOW:
        font.SetShadow(static_cast<const FontEffectItemB&>(item).GetValue());
        break;
    default:
        break;
    }
}

}  // namespace

Font EditEngine::MakeFont(const PlxItemSet& set) {
    Font font;
    for (uint16_t which = EE_CHAR_COLOR; which <= EE_CHAR_END; ++which)
        if (set.IsInRange(which)) ApplyToFont(font, set.Get(which, true));
    // None of the items handled by ApplyToFont sets transparency, so it is fixed here for the
    // fonts that start from this one.
    font.SetTransparent(true);
    return font;
}

// Lays out the paragraphs on the reference device, in the engine's map mode.
// The device's map mode and font are restored when the formatter ends.
class EditEngine::Formatter {
public:
    // Switching the map mode first makes the device measure in engine units, in which paperWidth
    // is given too. The old mode and font are saved for the destructor.
    Formatter(OutputDevice& device, const MapMode& mapMode, const Font& defaultFont, int32_t paperWidth)
        : device_(device), oldMapMode_(device.ChangeMapMode(mapMode)), oldFont_(device.GetFont()),
          default_(defaultFont), paperWidth_(paperWidth) {}
    // A copy would restore the device a second time, possibly after others had changed it.
    Formatter(const Formatter&) = delete;
    Formatter& operator=(const Formatter&) = delete;
    ~Formatter() {
        device_.SetFont(oldFont_);
        device_.SetMapMode(oldMapMode_);
    }

    ParaLayout FormatParagraph(const EditParagraph& para) {
        // The portions must be built first: the measuring below reads them.
        BuildPortions(para);
        ParaLayout layout;
        const String& text = para.text;
        const uint16_t n = text.Len();
        uint16_t pos = 0;
        // The body runs at least once, so an empty paragraph still gets one line with a height.
        // For pos < n BreakLine returns more than pos, so the loop ends and the lines cover the
        // text without gaps.
        do {
            const uint16_t end = BreakLine(text, pos);
            const uint16_t contentEnd = TrimBlanks(text, pos, end);
            // The line's range includes its trailing blanks, its width does not.
            Line line{pos, end, Width(text, pos, contentEnd), LineHeight(pos, end)};
            layout.height = SaturatedAdd(layout.height, line.height);
            layout.lines.push_back(line);
            pos = end;
        } while (pos < n);
        return layout;
    }

private:
    // A stretch of a paragraph whose characters share one font.
    struct Portion {
        uint16_t start;
        uint16_t end;
        Font font;
        int32_t lineHeight;
    };

    static int32_t SaturatedAdd(int32_t a, int32_t b) {
        // The 64-bit sum cannot overflow, so very long text stops at INT32_MAX instead of turning
        // negative.
        const int64_t sum = int64_t(a) + b;
        return sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
    }

    // Cuts the paragraph at every start and end of an attribute, so that no font change falls
    // inside a portion. For 10 characters with one attribute on 3 .. 6 the bounds are 0, 3, 6, 10
    // and give three portions.
    void BuildPortions(const EditParagraph& para) {
        portions_.clear();
        // The remembered index belonged to the previous paragraph's portions; keeping it would
        // make UseFont skip a needed change.
        current_ = SIZE_MAX;
        const uint16_t n = para.text.Len();
        std::vector<uint16_t> bounds{0, n};
        for (const EditCharAttrib& a : para.attribs) {
            bounds.push_back(std::min(a.GetStart(), n));
            bounds.push_back(std::min(a.GetEnd(), n));
        }
        std::sort(bounds.begin(), bounds.end());
        bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
        if (bounds.size() == 1) bounds.push_back(bounds[0]);  // the empty paragraph
        for (size_t i = 0; i + 1 < bounds.size(); ++i) {
            Portion p{bounds[i], bounds[i + 1], default_, 0};
            // As all attribute edges are bounds, an attribute covers a portion wholly or not at
            // all. Where several set the same property, the later one in the list wins; empty
            // attributes are left out.
            for (const EditCharAttrib& a : para.attribs)
                if (a.GetStart() <= p.start && a.GetEnd() >= p.end && a.GetStart() < a.GetEnd())
                    ApplyToFont(p.font, a.GetItem());
            portions_.push_back(std::move(p));
            // UseFont reads portions_, so the portion has to be in the list before its height is
            // measured.
            UseFont(portions_.size() - 1);
            portions_.back().lineHeight = device_.GetTextHeight();
        }
    }

    void UseFont(size_t portion) {
        // Skipping the change is right only while nothing but UseFont sets the device's font
        // during formatting.
        if (current_ == portion) return;
        device_.SetFont(portions_[portion].font);
        current_ = portion;
    }

    // Width of the characters a .. b - 1.
    int32_t Width(const String& text, uint16_t a, uint16_t b) {
        int32_t width = 0;
        // Each portion's share of the range is measured with its own font and the widths are
        // added; an empty range gives 0.
        for (size_t i = 0; i < portions_.size(); ++i) {
            const uint16_t lo = std::max(a, portions_[i].start);
            const uint16_t hi = std::min(b, portions_[i].end);
            if (lo >= hi) continue;
            UseFont(i);
            width = SaturatedAdd(width, device_.GetTextWidth(text.Copy(lo, static_cast<uint16_t>(hi - lo))));
        }
        return width;
    }

    // The tallest font of the characters a .. b - 1; an empty line takes the
    // font at its start.
    int32_t LineHeight(uint16_t a, uint16_t b) const {
        int32_t height = 0;
        for (const Portion& p : portions_) {
            // The empty paragraph has the single portion 0 .. 0, where a < p.end fails; accepting
            // the last portion gives its line a height all the same.
            const bool meets =
                a < b ? (p.start < b && p.end > a) : (p.start <= a && (a < p.end || &p == &portions_.back()));
            if (meets) height = std::max(height, p.lineHeight);
            if (a == b && meets) break;
        }
        return height;
    }

    // The end of a's line without its hanging blanks (never before a).
    static uint16_t TrimBlanks(const String& text, uint16_t a, uint16_t end) {
        while (end > a && text[static_cast<uint16_t>(end - 1)] == ' ') --end;
        return end;
    }

    bool Fits(const String& text, uint16_t a, uint16_t end) {
        // Trailing blanks may hang over the edge, so they never push a word to the next line.
        return Width(text, a, TrimBlanks(text, a, end)) <= paperWidth_;
    }

    // Where the line that starts at pos ends.
    uint16_t BreakLine(const String& text, uint16_t pos) {
        const uint16_t n = text.Len();
        // A paper width of 0 or less means no wrapping: the rest of the paragraph is one line.
        if (pos >= n || paperWidth_ <= 0 || Fits(text, pos, n)) return n;
        // After the blanks that end a word, as long as the words fit.
        uint16_t best = pos;
        // A break is possible at e when a blank stands before it and none at it. In "one two
        // three" these are 4 and 8. If "one two" fits but the whole does not, 8 is returned and
        // the blank at 7 hangs. The search stops at the first candidate that does not fit, as
        // later ones hold more text.
        for (uint16_t e = static_cast<uint16_t>(pos + 1); e < n; ++e) {
            if (text[static_cast<uint16_t>(e - 1)] != ' ' || text[e] == ' ') continue;
            if (TrimBlanks(text, pos, e) == pos) continue;  // only blanks so far
            if (!Fits(text, pos, e)) break;
            best = e;
        }
        if (best > pos) return best;
        // The first word is wider than the line: as many of its characters as
        // fit, at least one.
        uint16_t wordEnd = pos;
        while (wordEnd < n && text[wordEnd] == ' ') ++wordEnd;
        while (wordEnd < n && text[wordEnd] != ' ') ++wordEnd;
        // Binary search for the longest start of the word that fits. lo begins at one character
        // without a test, so even a very narrow paper makes progress.
        uint16_t lo = static_cast<uint16_t>(pos + 1);
        uint16_t hi = wordEnd;
        while (lo < hi) {
            // Rounding up is needed: with hi == lo + 1, rounding down would give mid == lo and
            // never end. For 8 letters of which 5 fit, mid is 5, 7, 6 and the result 5.
            const uint16_t mid = static_cast<uint16_t>(lo + (hi - lo + 1) / 2);
            if (Width(text, pos, mid) <= paperWidth_)
                lo = mid;
            else
                hi = static_cast<uint16_t>(mid - 1);
        }
        // Blanks that follow what fits hang on this line.
        while (lo < n && text[lo] == ' ') ++lo;
        return lo;
    }

    OutputDevice& device_;
    MapMode oldMapMode_;
    Font oldFont_;
    Font default_;
    int32_t paperWidth_;
    std::vector<Portion> portions_;
    size_t current_ = SIZE_MAX;
};

// Turns the cached lines into pieces of one font each, with positions in the device's own units
// counted from the text's top left. Without bWrap each paragraph is a single line. Pieces come in
// text order, which GetCaretRect relies on, and an empty line yields one empty piece.
std::vector<EditEngine::Piece> EditEngine::LayOutOn(OutputDevice& rDev, bool bWrap) const {
    Format();
    // Engine units to the device's own: through the pixels of the device.
    auto ToDevice = [&](int32_t nEngine) {
        // Rounding to whole pixels happens here, so a converted length matches what the device can
        // show.
        const int32_t nPixel = rDev.LogicToPixelSizeIn(Size(nEngine, nEngine), mapMode_).width;
        return rDev.PixelToLogicSize(Size(nPixel, nPixel)).width;
    };
    // 0 stands for no paper edge, which also switches off the adjustment below. That is so without
    // wrapping, and for widths of 0 or less or from 1000000 up.
    const int32_t nPaper = bWrap && paper_.width > 0 && paper_.width < 1000000 ? ToDevice(paper_.width) : 0;
    // The adjustment is read from the defaults, so it is the same for every paragraph.
    const uint16_t nAdjust = static_cast<const EditAdjustItem&>(defaults_->Get(EE_PARA_JUST, true)).GetValue();
    const Font aOld = rDev.GetFont();
    const Font aDefault = MakeFont(*defaults_);
    std::vector<Piece> aPieces;
    int32_t nTop = 0;
    for (size_t p = 0; p < paras_.size() && p < layout_.size(); ++p) {
        const EditParagraph& rPara = paras_[p];
        const uint16_t n = rPara.text.Len();
        // The stretches of one font: their starts, the end last.
        std::vector<uint16_t> aBounds{0, n};
        // The cuts follow the same rule as BuildPortions; the two must stay in step, or the fonts
        // drawn would differ from those the lines were broken with.
        for (const EditCharAttrib& a : rPara.attribs) {
            aBounds.push_back(std::min(a.GetStart(), n));
            aBounds.push_back(std::min(a.GetEnd(), n));
        }
        std::sort(aBounds.begin(), aBounds.end());
        aBounds.erase(std::unique(aBounds.begin(), aBounds.end()), aBounds.end());
        if (aBounds.size() == 1) aBounds.push_back(n);  // the empty paragraph
        std::vector<Font> aFonts;
        for (size_t i = 0; i + 1 < aBounds.size(); ++i) {
            Font aFont = aDefault;
            for (const EditCharAttrib& a : rPara.attribs)
                if (a.GetStart() <= aBounds[i] && a.GetEnd() >= aBounds[i + 1] && a.GetStart() < a.GetEnd())
                    ApplyToFont(aFont, a.GetItem());
            // Attributes give heights in engine units, while text is measured and drawn here in
            // the device's.
            aFont.SetSize(Size(0, ToDevice(aFont.GetHeight())));
            aFonts.push_back(std::move(aFont));
        }
        std::vector<std::pair<uint16_t, uint16_t>> aLines;
        if (bWrap)
            for (const Line& l : layout_[p].lines) aLines.emplace_back(l.start, l.end);
        else
            aLines.emplace_back(0, n);
        for (const auto& [nStart, nEnd] : aLines) {
            const size_t nFirst = aPieces.size();
            int32_t x = 0, nHeight = 0, nContent = 0;
            for (size_t i = 0; i + 1 < aBounds.size(); ++i) {
                const uint16_t a = std::max(nStart, aBounds[i]);
                const uint16_t b = std::min(nEnd, aBounds[i + 1]);
                // An empty line still has the height of its font.
                if (a > b || (a == b && !(nStart == nEnd && i == 0))) continue;
                // Setting the font must come before both measurements below, which use whatever
                // font the device holds.
                rDev.SetFont(aFonts[i]);
                const String aPiece = rPara.text.Copy(a, static_cast<uint16_t>(b - a));
                const int32_t w = rDev.GetTextWidth(aPiece);
                uint16_t nTrim = b;
                while (nTrim > a && rPara.text[static_cast<uint16_t>(nTrim - 1)] == ' ') --nTrim;
                // nContent is where the last visible character ends. A piece of blanks leaves it
                // alone, but a later piece with text moves it past them, so only blanks at the
                // line's end are ignored.
                if (nTrim > a) nContent = x + rDev.GetTextWidth(rPara.text.Copy(a, static_cast<uint16_t>(nTrim - a)));
                nHeight = std::max(nHeight, rDev.GetTextHeight());
                // The last value, the line height, is filled in below, as the tallest font is
                // known only after the whole line.
                aPieces.push_back({static_cast<uint16_t>(p), a, b, aFonts[i], x, w, nTop, 0});
                x += w;
            }
            // With a paper of 100 and content of 60, the line moves by 40 for right and 20 for
            // centred text; otherwise it stays at 0.
            int32_t nShift = 0;
            if (nPaper && nAdjust == EE_ADJUST_RIGHT)
                nShift = nPaper - nContent;
            else if (nPaper && nAdjust == EE_ADJUST_CENTER)
                nShift = (nPaper - nContent) / 2;
            for (size_t i = nFirst; i < aPieces.size(); ++i) {
                aPieces[i].x += nShift;
                aPieces[i].lineHeight = nHeight;
            }
            nTop += nHeight;
        }
    }
    rDev.SetFont(aOld);
    return aPieces;
}

void EditEngine::Draw(OutputDevice& rDev, const Point& rPos, int16_t nOrientation, bool bWrap) const {
    // Along a line and down the lines, as seen on the device.
    const int32_t ax = nOrientation == 900 || nOrientation == 2700 ? 0 : 1;
    // At 900 a line runs up the device and the next lines follow to the right; at 2700 it runs
    // down and they follow to the left. Other values place the pieces as for level text.
    const int32_t ay = nOrientation == 900 ? -1 : nOrientation == 2700 ? 1 : 0;
    const int32_t dx = -ay, dy = ax;
    auto At = [&](int32_t nAlong, int32_t nDown) {
        // From (100, 100) at 900, 10 along and 5 down lead to (105, 90).
        return Point(rPos.x + ax * nAlong + dx * nDown, rPos.y + ay * nAlong + dy * nDown);
    };
    const Font aOld = rDev.GetFont();
    for (const Piece& r : LayOutOn(rDev, bWrap)) {
        // An empty piece only gives its line a height; there is nothing to draw.
        if (r.a >= r.b) continue;
        Font aFont = r.font;
        aFont.SetOrientation(nOrientation);
        rDev.SetFont(aFont);
        // Stretches of one line share its bottom.
        rDev.DrawText(At(r.x, r.top + r.lineHeight - rDev.GetTextHeight()),
                      paras_[r.para].text.Copy(r.a, static_cast<uint16_t>(r.b - r.a)));
    }
    rDev.SetFont(aOld);
}

// The rectangle is one unit wide and relative to the text's top left, so a caller has to add the
// position the text is drawn at. It is meant for level text, as no orientation enters into it.
Rectangle EditEngine::GetCaretRect(OutputDevice& rDev, uint16_t para, uint16_t pos, bool bWrap) const {
    const std::vector<Piece> aPieces = LayOutOn(rDev, bWrap);
    const Piece* pAt = nullptr;
    for (const Piece& r : aPieces) {
        if (r.para != para) continue;
        // The stretch that holds the character, else the last one before it.
        if (r.a <= pos) pAt = &r;
        // A position on a border belongs to the piece that starts there: with 0 .. 4 and 4 .. 9,
        // position 4 takes the second. At a wrapped line's end the caret thus goes to the next
        // line.
        if (pos < r.b) break;
    }
    // For an unknown paragraph the caret stands at the origin with the height of the device's
    // current font.
    if (!pAt) return Rectangle(Point(0, 0), Size(1, rDev.GetTextHeight()));
    const Font aOld = rDev.ChangeFont(pAt->font);
    // A position past the end of the text is drawn back to the end.
    const uint16_t nEnd = std::min(pos, pAt->b);
    const int32_t x =
        pAt->x + (nEnd > pAt->a ? rDev.GetTextWidth(paras_[para].text.Copy(pAt->a, static_cast<uint16_t>(nEnd - pAt->a)))
                                : 0);
    rDev.SetFont(aOld);
    return Rectangle(Point(x, pAt->top), Size(1, pAt->lineHeight));
}

Size EditEngine::GetTextSizeOn(OutputDevice& rDev, bool bWrap) const {
    int32_t w = 0, h = 0;
    for (const Piece& r : LayOutOn(rDev, bWrap)) {
        // Trailing blanks and the shift of adjusted lines count here, unlike in CalcTextWidth.
        w = std::max(w, r.x + r.width);
        h = std::max(h, r.top + r.lineHeight);
    }
    return Size(w, h);
}

void EditEngine::Format() const {
    if (formatted_) return;
    layout_.clear();
    // The formatter lives until the end of this function and then gives the reference device its
    // map mode and font back.
    Formatter formatter(*GetRefDevice(), mapMode_, MakeFont(*defaults_), paper_.width);
    layout_.reserve(paras_.size());
    for (const EditParagraph& p : paras_) layout_.push_back(formatter.FormatParagraph(p));
    // Set last, so that an exception during formatting does not leave a partial layout marked as
    // valid.
    formatted_ = true;
}

uint32_t EditEngine::GetTextHeight() const {
    Format();
    uint64_t height = 0;
    for (const ParaLayout& p : layout_) height += static_cast<uint32_t>(p.height);
    // The sum is kept in 64 bits and capped, since many tall paragraphs could wrap a 32-bit total
    // round to a small height.
    return static_cast<uint32_t>(std::min<uint64_t>(height, UINT32_MAX));
}

uint32_t EditEngine::GetTextHeight(uint16_t para) const {
    Format();
    return para < layout_.size() ? static_cast<uint32_t>(layout_[para].height) : 0;
}

uint32_t EditEngine::CalcTextWidth() const {
    Format();
    int32_t width = 0;
    for (const ParaLayout& p : layout_)
        for (const Line& l : p.lines) width = std::max(width, l.width);
    return static_cast<uint32_t>(width);
}

uint16_t EditEngine::GetLineCount(uint16_t para) const {
    Format();
    // An existing paragraph has at least one line, even when empty; 0 means it does not exist.
    return para < layout_.size() ? static_cast<uint16_t>(layout_[para].lines.size()) : 0;
}

uint16_t EditEngine::GetLineLen(uint16_t para, uint16_t line) const {
    Format();
    if (para >= layout_.size() || line >= layout_[para].lines.size()) return 0;
    const Line& l = layout_[para].lines[line];
    // Hanging blanks are included, so the lengths of a paragraph's lines add up to its text
    // length.
    return static_cast<uint16_t>(l.end - l.start);
}

uint32_t EditEngine::GetLineHeight(uint16_t para, uint16_t line) const {
    Format();
    // 0 stands for a paragraph or line that does not exist.
    if (para >= layout_.size() || line >= layout_[para].lines.size()) return 0;
    return static_cast<uint32_t>(layout_[para].lines[line].height);
}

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
    std::vector<PlxPoolItem*> items;
    for (auto& d : defaults_) items.push_back(d.get());
    SetDefaults(items.data());
}

EditEngineItemPool::~EditEngineItemPool() {
    Delete();
    ReleaseDefaults();
}

EditEngine::EditEngine()
    : pool_(std::make_unique<EditEngineItemPool>()),
      empty_(std::make_unique<PlxItemSet>(*pool_, EE_ITEMS_START, EE_ITEMS_END)),
      defaults_(std::make_unique<PlxItemSet>(*pool_, EE_ITEMS_START, EE_ITEMS_END)),
      paras_(1) {}

EditEngine::~EditEngine() {
    paras_.clear();
    defaults_.reset();
    empty_.reset();
}

void EditEngine::SetText(const String& text) {
    paras_.clear();
    for (String& p : SplitParagraphs(text)) paras_.push_back(EditParagraph{std::move(p), {}});
}

void EditEngine::SetText(const EditTextObject& text) {
    paras_ = text.GetParagraphs();
    if (paras_.empty()) paras_.resize(1);
}

void EditEngine::Clear() {
    paras_.clear();
    paras_.resize(1);
}

String EditEngine::GetText(EditLineEnd lineEnd) const {
    const char* sep = lineEnd == EE_LINEEND_CRLF ? "\r\n" : lineEnd == EE_LINEEND_CR ? "\r" : "\n";
    String out;
    for (size_t i = 0; i < paras_.size(); ++i) {
        if (i) out.Append(sep);
        out.Append(paras_[i].text);
    }
    return out;
}

String EditEngine::GetText(uint16_t para) const {
    return para < paras_.size() ? paras_[para].text : String();
}

uint16_t EditEngine::GetTextLen(uint16_t para) const {
    return para < paras_.size() ? paras_[para].text.Len() : 0;
}

uint32_t EditEngine::GetTextLen() const {
    uint32_t len = 0;
    for (const EditParagraph& p : paras_) len += p.text.Len();
    return len + static_cast<uint32_t>(paras_.size() - 1);
}

void EditEngine::InsertParagraph(uint16_t para, const String& text) {
    if (paras_.size() >= 0xFFFF) return;
    const size_t at = std::min<size_t>(para, paras_.size());
    paras_.insert(paras_.begin() + static_cast<std::ptrdiff_t>(at), EditParagraph{text, {}});
}

std::unique_ptr<EditTextObject> EditEngine::CreateTextObject(uint16_t) const {
    return std::make_unique<EditTextObject>(paras_);
}

void EditEngine::QuickSetAttribs(const PlxItemSet& set, uint16_t para, uint16_t start, uint16_t end) {
    if (para >= paras_.size()) return;
    EditParagraph& p = paras_[para];
    end = std::min(end, p.text.Len());
    if (start >= end) return;
    PlxItemIter iter(set);
    for (const PlxPoolItem* item = iter.FirstItem(); item; item = iter.NextItem()) {
        const uint16_t which = item->Which();
        if (which < EE_CHAR_START || which > EE_CHAR_END) continue;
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
    std::stable_sort(p.attribs.begin(), p.attribs.end(), [](const EditCharAttrib& a, const EditCharAttrib& b) {
        return a.GetStart() != b.GetStart() ? a.GetStart() < b.GetStart() : a.Which() < b.Which();
    });
}

const std::vector<EditCharAttrib>* EditEngine::GetCharAttribs(uint16_t para) const {
    return para < paras_.size() ? &paras_[para].attribs : nullptr;
}

void EditEngine::RemoveCharAttribs() {
    for (EditParagraph& p : paras_) p.attribs.clear();
}

void EditEngine::SetDefaults(const PlxItemSet& set) {
    defaults_->ClearItem();
    defaults_->Put(set);
}

void EditEngine::SetDefaultItem(const PlxPoolItem& item) { defaults_->Put(item); }

bool EditEngine::Write(ObStream& stream, const EditTextObject& text) const { return text.Store(stream); }

std::unique_ptr<EditTextObject> EditEngine::Read(ObStream& stream) const {
    return EditTextObject::Create(stream, pool_.get());
}

/*
 * Carries the clipboard, selection, character map and font commands of an edit shell to its edit
 * view, and reports the font state back. GetAttribs collects the attributes at the selection,
 * which the toggles and the state function compare against; SetAttribs puts a set of items onto
 * the selected range, paragraph by paragraph. The engine's update mode is off while text or
 * attributes change and gets its earlier value back before the window is invalidated. Without an
 * edit view the three entry functions do nothing.
 */
#include "app/TxEditShellCommands.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/TxShells.h"
#include "dialogs/TxCharacterMapDialog.h"
#include "obgui/Application.h"
#include "obgui/Clipboard.h"
#include "obitems/ColorItem.h"
#include "obitems/FontItem.h"
#include "plxapp/PlxShell.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxItemSet.h"
#include "textengine/EditEngine.h"
#include "textengine/EditTextObject.h"
#include "textengine/EditView.h"

namespace {

constexpr uint16_t SID_CUT = 5710, SID_COPY = 5711, SID_PASTE = 5712, SID_DELETE = 5713, SID_SELECT_ALL = 5723,
                   SID_CHARMAP = 20275;
constexpr uint16_t SID_FONT = 10007, SID_FONT_HEIGHT = 10015, SID_FONT_COLOR = 10017, SID_BOLD = 10009,
                   SID_ITALIC = 10008, SID_UNDERLINE = 10014;
// The edit engine's heights and the shell's (points as the tool box shows
// them) differ by these factors.
constexpr double kHeightIn = 1.7572990175729903;
// The reciprocal of the factor above. Both directions cut the fraction, and the way out adds 1 to
// make up for it: a height of 200 goes in as 351 (351.46 cut) and comes back as 199 + 1 = 200; 240
// goes in as 421 and returns as 239 + 1 = 240.
constexpr double kHeightOut = 0.5690551181102362;

// The cast is unchecked, so the functions of this file must be registered for a TxEditShell alone.
// The view may be null, which the callers test.
EditView* ViewOf(PlxShell& rShell) { return static_cast<TxEditShell&>(rShell).GetEditView(); }

// A text on the clipboard, code page 1252.
class TextData final : public ObDataObject {
public:
    // Owns its text, so what lies on the clipboard does not depend on the engine's text, which a
    // cut deletes right afterwards.
    explicit TextData(std::string a) : aText_(std::move(a)) {}
    const std::vector<ObDataType>& GetTypeList() override { return aTypes_; }
    bool GetData(ObDataMedium& r) override {
        // Agrees with aTypes_, which offers this one format; a request for another is refused with
        // the medium left as it was.
        if (r.nFormat != OB_FORMAT_STRING) return false;
        r.aBytes.assign(aText_.begin(), aText_.end());
        return true;
    }

private:
    std::string aText_;
    std::vector<ObDataType> aTypes_{{OB_FORMAT_STRING, OB_MEDIUM_ANY}};
};

// Joins the paragraphs with a line feed between them and none after the last. From position 3 of
// "abcdef" over "xy" to position 4 of "hello" the result is "def", "xy" and "hell" on three lines.
// An empty paragraph in between still adds its line feed.
std::string SelectedText(const EditView& rView) {
    // Ordered, because a selection made backwards would otherwise have its start behind its end
    // and the loop would not run.
    const ESelection s = rView.GetSelection().Ordered();
    const EditEngine& rEngine = *rView.GetEditEngine();
    std::string a;
    for (uint16_t p = s.nStartPara; p <= s.nEndPara && p < rEngine.GetParagraphCount(); ++p) {
        const String aPara = rEngine.GetText(p);
        const uint16_t nFrom = p == s.nStartPara ? s.nStartPos : 0;
        const uint16_t nTo = p == s.nEndPara ? std::min(s.nEndPos, aPara.Len()) : aPara.Len();
        if (p != s.nStartPara) a += '\n';
        // The test also keeps the length from going negative and turning into a huge count.
        if (nTo > nFrom) a.append(aPara.GetStr() + nFrom, nTo - nFrom);
    }
    return a;
}

// The attributes of the first selected character (the one before the caret
// without a selection): the engine's defaults overlaid by its attributes.
void GetAttribs(const EditView& rView, PlxItemSet& rOut) {
    const EditEngine& rEngine = *rView.GetEditEngine();
    // The defaults go in first, so that the character attributes put afterwards replace them item
    // by item.
    rOut.Put(rEngine.GetDefaults());
    const ESelection s = rView.GetSelection().Ordered();
    // With the caret at 5 and no selection, character 4 is looked at; at the start of the
    // paragraph it is position 0. A run's end is exclusive, so one from 2 to 5 still applies to a
    // caret at 5.
    const uint16_t nPos = s.HasRange() ? s.nStartPos : (s.nStartPos ? uint16_t(s.nStartPos - 1) : 0);
    if (const auto* pAttribs = rEngine.GetCharAttribs(s.nStartPara))
        for (const EditCharAttrib& r : *pAttribs)
            if (r.GetStart() <= nPos && nPos < r.GetEnd()) rOut.Put(r.GetItem());
}

// The items of the set onto the selected characters.
void SetAttribs(EditView& rView, const PlxItemSet& rSet) {
    EditEngine& rEngine = *rView.GetEditEngine();
    const ESelection s = rView.GetSelection().Ordered();
    if (!s.HasRange()) return;
    // Remembered rather than simply set to true at the end: the character map case calls this with
    // updates already off, and they have to stay off until that command is finished.
    const bool bUpdate = rEngine.GetUpdateMode();
    rEngine.SetUpdateMode(false);
    for (uint16_t p = s.nStartPara; p <= s.nEndPara && p < rEngine.GetParagraphCount(); ++p) {
        const uint16_t nFrom = p == s.nStartPara ? s.nStartPos : 0;
        // The paragraphs before the last are taken to their end; a stretch without characters is
        // skipped below.
        const uint16_t nTo = p == s.nEndPara ? s.nEndPos : rEngine.GetTextLen(p);
        if (nTo > nFrom) rEngine.QuickSetAttribs(rSet, p, nFrom, nTo);
    }
    rEngine.SetUpdateMode(bUpdate);
}

void Refresh(EditView& rView) {
    if (Window* p = rView.GetWindow()) p->Invalidate();
}

// Null both for an item that is missing and for one of another type, so callers have a single case
// to test.
template <class T>
const T* ItemOf(const PlxItemSet& rSet, uint16_t nWhich) {
    return dynamic_cast<const T*>(rSet.GetItem(nWhich));
}

}  // namespace

void TxExecuteEditShell(PlxRequest& rRequest, PlxShell& rShell) {
    EditView* pView = ViewOf(rShell);
    if (!pView) return;
    EditEngine& rEngine = *pView->GetEditEngine();
    // Switched off for the whole command and given back after the switch. The cases must therefore
    // leave by break; a return among them would leave the engine with updates off.
    const bool bUpdate = rEngine.GetUpdateMode();
    rEngine.SetUpdateMode(false);
    switch (rRequest.GetSlot()) {
    case SID_COPY:
    case SID_CUT:
        // With a bare caret nothing is copied, and the clipboard keeps what it held.
        if (pView->GetSelection().HasRange()) {
            // The text is taken before the cut deletes it.
            ObClipboard::SetDataObject(std::make_shared<TextData>(SelectedText(*pView)));
            if (rRequest.GetSlot() == SID_CUT) pView->DeleteSelected();
            rRequest.Done();
        }
        break;
    case SID_PASTE:
        if (ObDataObjectRef x = ObClipboard::GetDataObject()) {
            std::string a;
            if (x->GetText(a)) {
                // Line ends of two characters shrink to the line feed alone: "a\r\nb" is inserted
                // as "a\nb".
                a.erase(std::remove(a.begin(), a.end(), '\r'), a.end());
                pView->InsertText(String(a.c_str()));
                rRequest.Done();
            }
        }
        break;
    case SID_DELETE:
        pView->DeleteSelected();
        rRequest.Done();
        break;
    case SID_SELECT_ALL:
        // The test keeps n - 1 from wrapping to 65535 in an empty engine. With three paragraphs
        // the selection runs from the start of paragraph 0 to the end of paragraph 2.
        if (const uint16_t n = rEngine.GetParagraphCount(); n > 0)
            pView->SetSelection(ESelection(0, 0, uint16_t(n - 1), rEngine.GetTextLen(uint16_t(n - 1))));
        rRequest.Done();
        break;
    case SID_CHARMAP: {
        // The font at the selection is what the dialog starts with; if there is no font item,
        // aFont stays as constructed.
        PlxItemSet aNow(rEngine.GetEmptyItemSet());
        GetAttribs(*pView, aNow);
        Font aFont;
        if (const auto* p = ItemOf<FontItem>(aNow, EE_CHAR_FONT)) {
            aFont.SetName(p->GetFamilyName());
            aFont.SetStyleName(p->GetStyleName());
            aFont.SetFamily(FontFamily(p->GetFamily()));
            aFont.SetPitch(FontPitch(p->GetPitch()));
            aFont.SetCharSet(CharSet(p->GetCharSet()));
        }
        char c = 0;
        // On success c and aFont hold the choice, so aFont is read again below and may differ from
        // the font that went in.
        if (RunCharacterMapDialog(c, aFont, Application::GetAppWindow())) {
            // Holds the font alone, so the other attributes of the inserted character are not
            // overwritten.
            PlxItemSet aSet(rEngine.GetEmptyItemSet());
            aSet.Put(FontItem(EE_CHAR_FONT, uint8_t(aFont.GetFamily()), aFont.GetName(), aFont.GetStyleName(),
                              uint8_t(aFont.GetPitch()), uint8_t(aFont.GetCharSet())));
            pView->InsertText(String(&c, 1), true);
            // Acts on a selected range and does nothing at a bare caret, so it relies on the
            // insertion before it leaving the new character selected.
            SetAttribs(*pView, aSet);
            const ESelection a = pView->GetSelection().Ordered();
            // Collapses the selection to its end, so that the next input follows the character
            // instead of replacing it.
            pView->SetSelection(ESelection(a.nEndPara, a.nEndPos, a.nEndPara, a.nEndPos));
            rRequest.Done();
        }
        break;
    }
    default:
        break;
    }
    rEngine.SetUpdateMode(bUpdate);
    Refresh(*pView);
}

void TxExecuteEditAttr(PlxRequest& rRequest, PlxShell& rShell) {
    EditView* pView = ViewOf(rShell);
    if (!pView) return;
    EditEngine& rEngine = *pView->GetEditEngine();
    // aNow is what the text has, for the toggles to read; aSet collects what is to be applied and
    // holds one item at most.
    PlxItemSet aNow(rEngine.GetEmptyItemSet());
    GetAttribs(*pView, aNow);
    PlxItemSet aSet(rEngine.GetEmptyItemSet());
    const uint16_t nSlot = rRequest.GetSlot();
    switch (nSlot) {
    case SID_FONT:
        // Put under the engine's own number, since the argument arrives under the slot's.
        if (const auto* p = rRequest.GetArgOf<FontItem>(nSlot)) aSet.Put(*p, EE_CHAR_FONT);
        break;
    case SID_FONT_HEIGHT:
        if (const auto* p = rRequest.GetArgOf<FontHeightItem>(nSlot))
            aSet.Put(FontHeightItem(EE_CHAR_FONTHEIGHT, uint16_t(std::trunc(p->GetHeight() * kHeightIn)), 100));
        break;
    case SID_FONT_COLOR:
        if (const auto* p = rRequest.GetArgOf<ColorItem>(nSlot)) aSet.Put(ColorItem(EE_CHAR_COLOR, p->GetValue()));
        break;
    case SID_BOLD: {
        // The first selected character decides for the whole range: if it is bold, a mixed
        // selection becomes normal throughout, otherwise bold throughout. Italic and underline
        // work the same way.
        const auto* p = ItemOf<WeightItem>(aNow, EE_CHAR_WEIGHT);
        aSet.Put(WeightItem(EE_CHAR_WEIGHT, p && p->GetWeight() > WEIGHT_NORMAL ? WEIGHT_NORMAL : WEIGHT_BOLD));
        break;
    }
    case SID_ITALIC: {
        const auto* p = ItemOf<PostureItem>(aNow, EE_CHAR_ITALIC);
        aSet.Put(PostureItem(EE_CHAR_ITALIC, p && p->GetPosture() ? ITALIC_NONE : ITALIC_NORMAL));
        break;
    }
    case SID_UNDERLINE: {
        const auto* p = ItemOf<UnderlineItem>(aNow, EE_CHAR_UNDERLINE);
        aSet.Put(UnderlineItem(EE_CHAR_UNDERLINE, p && p->GetUnderline() ? UNDERLINE_NONE : UNDERLINE_SINGLE));
        break;
    }
    default:
        return;
    }
    // The set is empty when a slot that needs an argument came without one. In that case, or
    // without a selected range, the text stays as it is and the request is not marked as done.
    if (aSet.Count() == 0 || !pView->GetSelection().HasRange()) return;
    SetAttribs(*pView, aSet);
    Refresh(*pView);
    rRequest.Done();
}

void TxGetEditAttrState(PlxItemSet& rSet, PlxShell& rShell) {
    EditView* pView = ViewOf(rShell);
    if (!pView) return;
    PlxItemSet aNow(pView->GetEditEngine()->GetEmptyItemSet());
    GetAttribs(*pView, aNow);
    // Looked up once before the walk. Each may be null, which is reported as off, just as the
    // toggles treat it.
    const auto* pWeight = ItemOf<WeightItem>(aNow, EE_CHAR_WEIGHT);
    const auto* pPosture = ItemOf<PostureItem>(aNow, EE_CHAR_ITALIC);
    const auto* pUnderline = ItemOf<UnderlineItem>(aNow, EE_CHAR_UNDERLINE);
    PlxWhichIterator aIter(rSet);
    for (uint16_t n = aIter.FirstWhich(); n; n = aIter.NextWhich()) {
        switch (n) {
        case SID_BOLD:
            rSet.Put(PlxBoolItem(n, pWeight && pWeight->GetWeight() > WEIGHT_NORMAL));
            break;
        case SID_ITALIC:
            rSet.Put(PlxBoolItem(n, pPosture && pPosture->GetPosture() != ITALIC_NONE));
            break;
        case SID_UNDERLINE:
            rSet.Put(PlxBoolItem(n, pUnderline && pUnderline->GetUnderline() != UNDERLINE_NONE));
            break;
        case SID_FONT_HEIGHT:
            // Without a height item nothing is put. The conversion reverses the one in
            // TxExecuteEditAttr, with the added 1 making up for both cuts.
            if (const auto* p = ItemOf<FontHeightItem>(aNow, EE_CHAR_FONTHEIGHT))
                rSet.Put(FontHeightItem(n, uint16_t(std::trunc(p->GetHeight() * kHeightOut) + 1), 100));
            break;
        case SID_FONT:
            // Put under the slot's number again, the reverse of what the execute function does.
            if (const auto* p = ItemOf<FontItem>(aNow, EE_CHAR_FONT)) rSet.Put(*p, n);
            break;
        case SID_FONT_COLOR:
            if (const auto* p = ItemOf<ColorItem>(aNow, EE_CHAR_COLOR)) rSet.Put(ColorItem(n, p->GetValue()));
            break;
        default:
            break;
        }
    }
}

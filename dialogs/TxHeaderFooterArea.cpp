/*
 * Provides a small rich-text editor in a dialog, built on an edit engine that holds the text and a
 * view that holds the selection and cursor. Keys and mouse go to the view, and Paint draws the
 * engine's text, the inverted selection and the cursor into the view's output area. Resize sets
 * that area and the engine's paper width together, since painting and hit testing both depend on
 * them. All areas share one pointer to the area used last, so that controls outside can find it
 * after the focus has moved on.
 */
#include "dialogs/TxHeaderFooterArea.h"

#include <algorithm>
#include <cstdlib>

#include "obitems/FontItem.h"
#include "plxcore/PlxItemSet.h"
#include "textengine/EditEngine.h"
#include "textengine/EditTextObject.h"
#include "textengine/EditView.h"

namespace {

// Returns a reference to the single shared pointer, so that callers can set it as well as read it.
TxHeaderFooterArea*& LastFocused() {
    static TxHeaderFooterArea* p = nullptr;
    return p;
}

// Space between the frame and the text, pixels.
constexpr int32_t nInset = 3;

}  // namespace

TxHeaderFooterArea::TxHeaderFooterArea(Window* pParent, uint16_t nAdjust)
    : Window(pParent, WB_BORDER), pEngine_(std::make_unique<EditEngine>()) {
    SetPointer(POINTER_TEXT);
    SetMinSizePixel(Size(120, 90));
    // Twips and the printed header's 10 points, so that the area shows the
    // text as the page does.
    pEngine_->SetRefMapMode(MapMode(MAP_TWIP));
    // A point is 20 twips, so 200 is the 10 points.
    pEngine_->SetDefaultItem(FontHeightItem(EE_CHAR_FONTHEIGHT, 200, 100));
    pEngine_->SetDefaultItem(EditAdjustItem(EE_PARA_JUST, nAdjust));
    pView_ = std::make_unique<EditView>(pEngine_.get(), this);
    // Gives the view its output area and the engine its wrapping width from the start.
    Resize();
}

TxHeaderFooterArea::~TxHeaderFooterArea() {
    // The shared pointer must not outlive the area it points to.
    if (LastFocused() == this) LastFocused() = nullptr;
    // The view holds a plain pointer to the engine, so it goes first.
    pView_.reset();
    pEngine_.reset();
}

TxHeaderFooterArea* TxHeaderFooterArea::GetLastFocused() { return LastFocused(); }

// A null object empties the area. The cursor goes to the start, and the modify handler is not
// called, as this is the dialog setting the text and not an edit.
void TxHeaderFooterArea::SetTextObject(const EditTextObject* pText) {
    if (pText)
        pEngine_->SetText(*pText);
    else
        pEngine_->Clear();
    pView_->SetSelection(ESelection(0, 0, 0, 0));
    Invalidate();
}

std::unique_ptr<EditTextObject> TxHeaderFooterArea::CreateTextObject() const { return pEngine_->CreateTextObject(); }

// Like SetTextObject it does not call the modify handler, but it puts the cursor at the end of the
// last paragraph, ready for more text.
void TxHeaderFooterArea::SetText(const String& rText) {
    pEngine_->SetText(rText);
    const uint16_t nLast = uint16_t(pEngine_->GetParagraphCount() ? pEngine_->GetParagraphCount() - 1 : 0);
    pView_->SetSelection(ESelection(nLast, pEngine_->GetTextLen(nLast), nLast, pEngine_->GetTextLen(nLast)));
    Invalidate();
}

String TxHeaderFooterArea::GetText() const { return pEngine_->GetText(); }

void TxHeaderFooterArea::InsertText(const String& rText) {
    pView_->InsertText(rText);
    Changed();
}

// Sends each character through KeyInput, so it has the same effects as typing, including a call of
// the modify handler for each one the view takes.
void TxHeaderFooterArea::Type(const String& rText) {
    for (uint16_t i = 0; i < rText.Len(); ++i) {
        KeyEvent aKey;
        aKey.cCharCode = rText[i];
        KeyInput(aKey);
    }
}

void TxHeaderFooterArea::Changed() {
    Invalidate();
    if (fnModify_) fnModify_(*this);
}

// Finds the text position nearest to a point by trying each caret position of each paragraph, the
// one after the last character included. A point outside the text therefore still gets a position,
// and an engine without paragraphs gives 0, 0.
void TxHeaderFooterArea::HitTest(const Point& rPos, uint16_t& rPara, uint16_t& rIndex) {
    // Caret rectangles count from the output area's corner and the mouse from the window's, so the
    // point is shifted first.
    const Rectangle& rArea = pView_->GetOutputArea();
    const int32_t x = rPos.x - rArea.Left(), y = rPos.y - rArea.Top();
    rPara = rIndex = 0;
    int64_t nBest = -1;
    for (uint16_t p = 0; p < pEngine_->GetParagraphCount(); ++p)
        for (uint16_t i = 0; i <= pEngine_->GetTextLen(p); ++i) {
            const Rectangle r = pEngine_->GetCaretRect(*this, p, i, true);
            // The line first, then the place in it.
            const int64_t dy = y < r.Top() ? r.Top() - y : y > r.Bottom() ? y - r.Bottom() : 0;
            // The factor makes the line decide before the column: a place 40 pixels aside on the
            // clicked line scores 40, while one straight below but 2 pixels off scores 200000.
            const int64_t d = dy * 100000 + std::abs(r.Left() - x);
            if (nBest < 0 || d < nBest) {
                nBest = d;
                rPara = p;
                rIndex = i;
            }
        }
}

void TxHeaderFooterArea::MouseButtonDown(const MouseEvent& rEvt) {
    if (!HasFocus()) GrabFocus();
    LastFocused() = this;
    // The anchor stays in the members until the next click, and MouseMove extends the selection
    // from it.
    HitTest(rEvt.aPos, nAnchorPara_, nAnchorPos_);
    pView_->SetSelection(ESelection(nAnchorPara_, nAnchorPos_, nAnchorPara_, nAnchorPos_));
    Invalidate();
}

void TxHeaderFooterArea::MouseMove(const MouseEvent& rEvt) {
    if (!(rEvt.nButtons & MOUSE_LEFT)) return;
    uint16_t nPara = 0, nPos = 0;
    HitTest(rEvt.aPos, nPara, nPos);
    // The end may lie before the anchor when dragging backwards, so code that needs start before
    // end calls Ordered on the selection.
    pView_->SetSelection(ESelection(nAnchorPara_, nAnchorPos_, nPara, nPos));
    Invalidate();
}

const PlxItemSet& TxHeaderFooterArea::GetEmptyItemSet() const { return pEngine_->GetEmptyItemSet(); }

// Reports the attributes at the start of the selection only, even if they change within it.
void TxHeaderFooterArea::GetAttributes(PlxItemSet& rSet) const {
    const ESelection aSel = pView_->GetSelection().Ordered();
    // The defaults go in first, so that the attributes found below overwrite them.
    for (uint16_t w = EE_CHAR_START; w <= EE_CHAR_END; ++w) rSet.Put(pEngine_->GetDefaults().Get(w));
    if (const std::vector<EditCharAttrib>* pAttribs = pEngine_->GetCharAttribs(aSel.nStartPara))
        for (const EditCharAttrib& a : *pAttribs)
            if (a.GetStart() <= aSel.nStartPos && aSel.nStartPos < a.GetEnd()) rSet.Put(a.GetItem());
}

// Without a selected range the attributes go to the whole text.
void TxHeaderFooterArea::ApplyAttributes(const PlxItemSet& rSet) {
    ESelection aSel = pView_->GetSelection().Ordered();
    if (!aSel.HasRange()) {
        const uint16_t nLast = uint16_t(pEngine_->GetParagraphCount() ? pEngine_->GetParagraphCount() - 1 : 0);
        aSel = ESelection(0, 0, nLast, pEngine_->GetTextLen(nLast));
    }
    // Only the first and last paragraphs are limited by the selection. From position 3 of
    // paragraph 0 to position 4 of paragraph 2, the first is set from 3 to its end, the middle one
    // entirely and the last from 0 to 4.
    for (uint16_t p = aSel.nStartPara; p <= aSel.nEndPara; ++p)
        pEngine_->QuickSetAttribs(rSet, p, p == aSel.nStartPara ? aSel.nStartPos : 0,
                                  p == aSel.nEndPara ? aSel.nEndPos : pEngine_->GetTextLen(p));
    Changed();
}

void TxHeaderFooterArea::KeyInput(const KeyEvent& rEvt) {
    LastFocused() = this;
    // Tab moves on between the dialog's controls; it inserts nothing.
    if (rEvt.GetKeyCode() == KEY_TAB && !rEvt.GetModifier()) {
        Window::KeyInput(rEvt);
        return;
    }
    // Whatever the view takes counts as a change; the rest goes on to the dialog, as Tab does.
    if (pView_->PostKeyEvent(rEvt))
        Changed();
    else
        Window::KeyInput(rEvt);
}

void TxHeaderFooterArea::Paint(const Rectangle&) {
    const Size aSize = GetOutputSizePixel();
    SetPen(Pen(Color(COL_GRAY)));
    SetFillInBrush(Brush(Color(IsEnabled() ? COL_WHITE : COL_LIGHTGRAY)));
    DrawRect(Rectangle(0, 0, aSize.width - 1, aSize.height - 1));
    // Wrapped at the area's width and placed by its adjustment, as printed.
    const Rectangle& rArea = pView_->GetOutputArea();
    // Keeps text that is too long for the area off the frame; it has to be reset at the end.
    SetClipRect(rArea);
    pEngine_->Draw(*this, rArea.TopLeft(), 0, true);
    // The selection inverted, character by character of each line.
    const ESelection aRange = pView_->GetSelection().Ordered();
    for (uint16_t p = aRange.nStartPara; aRange.HasRange() && p <= aRange.nEndPara; ++p) {
        const uint16_t a = p == aRange.nStartPara ? aRange.nStartPos : 0;
        const uint16_t b = p == aRange.nEndPara ? aRange.nEndPos : pEngine_->GetTextLen(p);
        for (uint16_t i = a; i < b; ++i) {
            const Rectangle r1 = pEngine_->GetCaretRect(*this, p, i, true);
            const Rectangle r2 = pEngine_->GetCaretRect(*this, p, uint16_t(i + 1), true);
            // When the next caret position is already on another line, its left edge says nothing
            // about this character's width, so a strip 4 pixels wide is inverted instead.
            const int32_t nRight = r2.Top() == r1.Top() ? r2.Left() : r1.Left() + 4;
            Invert(Rectangle(rArea.Left() + r1.Left(), rArea.Top() + r1.Top(), rArea.Left() + nRight - 1,
                             rArea.Top() + r1.Bottom()));
        }
    }
    if (pView_->IsCursorVisible()) {
        // Taken unordered on purpose: the cursor belongs at the moving end of the selection, which
        // may be its front.
        const ESelection aSel = pView_->GetSelection();
        const Rectangle r = pEngine_->GetCaretRect(*this, aSel.nEndPara, aSel.nEndPos, true);
        SetPen(Pen(Color(COL_BLACK)));
        DrawLine(Point(rArea.Left() + r.Left(), rArea.Top() + r.Top()),
                 Point(rArea.Left() + r.Left(), rArea.Top() + r.Bottom()));
    }
    ResetClipRect();
}

void TxHeaderFooterArea::Resize() {
    const Size aSize = GetOutputSizePixel();
    // At least one pixel each way, so that a window smaller than its insets still gives a valid
    // area.
    const int32_t w = std::max<int32_t>(aSize.width - 2 * nInset, 1),
                  h = std::max<int32_t>(aSize.height - 2 * nInset, 1);
    pView_->SetOutputArea(Rectangle(Point(nInset, nInset), Size(w, h)));
    // The lines stand in the area's width as the adjustment places them.
    const int32_t nDPI = std::max<int32_t>(GetDPIX(), 1);
    // Converts pixels to twips, 1440 to the inch: a window 200 pixels wide leaves w at 194, and
    // the 192 pixels used make 2880 twips at 96 DPI.
    pEngine_->SetPaperSize(Size(std::max<int32_t>(w - 2, 1) * 1440 / nDPI, 0));  // a pixel to spare each side
    Invalidate();
}

void TxHeaderFooterArea::GetFocus() {
    LastFocused() = this;
    pView_->ShowCursor(true);
    Invalidate();
}

// Hides the cursor but leaves the shared pointer alone, so GetLastFocused still returns this area
// after a click on a button.
void TxHeaderFooterArea::LoseFocus() {
    pView_->ShowCursor(false);
    Invalidate();
}

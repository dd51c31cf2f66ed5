/*
 * Turns keys and inserted text into edits of an engine's text, and paints that text with a caret.
 * The selection is the shared state: its start is the anchor and its end is the caret, so the end
 * may lie before the start. An edit orders the selection, copies the paragraphs out of the engine,
 * changes the copy, gives the whole list back and then sets the new caret. Positions are clipped
 * to the text before they index paragraphs, since the engine's text can change between calls.
 * Paint scrolls just far enough to show the caret.
 */
#include "textengine/EditView.h"

#include <algorithm>
#include <vector>

#include "obgui/OutputDevice.h"
#include "textengine/EditEngine.h"

// Moving back with Shift leaves the end before the start. The edits need the range in text order,
// while aSel_ itself keeps its direction.
ESelection ESelection::Ordered() const {
    if (nStartPara < nEndPara || (nStartPara == nEndPara && nStartPos <= nEndPos)) return *this;
    return ESelection(nEndPara, nEndPos, nStartPara, nStartPos);
}

namespace {

// The engine's paragraphs as values, edited here and given back whole, so
// that the engine's own form stays its business.
std::vector<EditParagraph> TakeParagraphs(const EditEngine& rEngine) {
    // Returning by value copies the list before the temporary text object is destroyed at the end
    // of the statement.
    return rEngine.CreateTextObject()->GetParagraphs();
}

void GiveParagraphs(EditEngine& rEngine, std::vector<EditParagraph> aParas) {
    if (aParas.empty()) aParas.emplace_back();
    rEngine.SetText(EditTextObject(std::move(aParas)));
}

// Removes characters start .. end - 1 of a paragraph, with their runs.
void EraseRange(EditParagraph& rPara, uint16_t nStart, uint16_t nEnd) {
    if (nEnd <= nStart) return;
    const uint16_t nCount = static_cast<uint16_t>(nEnd - nStart);
    rPara.text.Erase(nStart, nCount);
    std::vector<EditCharAttrib> aKept;
    for (const EditCharAttrib& a : rPara.attribs) {
        // Maps an old position to its place after the erasure. Erasing 2 .. 4 (nStart 2, nEnd 5)
        // turns a run 3 .. 8 into 2 .. 5; a run 3 .. 4 collapses to 2 .. 2 and is dropped below.
        auto shift = [&](uint16_t p) -> uint16_t {
            if (p <= nStart) return p;
            if (p >= nEnd) return static_cast<uint16_t>(p - nCount);
            return nStart;
        };
        const uint16_t s = shift(a.GetStart()), e = shift(a.GetEnd());
        if (e > s) aKept.emplace_back(a.GetItem(), s, e);
    }
    rPara.attribs = std::move(aKept);
}

// Inserts plain characters at a position; a run that goes on past the
// position, or ends at it, grows over them.
void InsertPlain(EditParagraph& rPara, uint16_t nPos, const String& rText) {
    const uint16_t nOld = rPara.text.Len();
    rPara.text.Insert(rText, nPos);
    // Taken from the change in length, so the runs move by what the paragraph really gained.
    const uint16_t nAdded = static_cast<uint16_t>(rPara.text.Len() - nOld);
    std::vector<EditCharAttrib> aNew;
    for (const EditCharAttrib& a : rPara.attribs) {
        uint16_t s = a.GetStart(), e = a.GetEnd();
        // With 2 characters inserted at 3, a run 0 .. 3 grows to 0 .. 5 and a run 3 .. 6 moves to
        // 5 .. 8. At position 0 no run starts earlier, so the new characters get no attributes.
        if (s < nPos && e >= nPos) {
            e = static_cast<uint16_t>(e + nAdded);
        } else if (s >= nPos) {
            s = static_cast<uint16_t>(s + nAdded);
            e = static_cast<uint16_t>(e + nAdded);
        }
        aNew.emplace_back(a.GetItem(), s, e);
    }
    rPara.attribs = std::move(aNew);
}

// Splits a paragraph at a position: the runs go with their characters.
EditParagraph SplitAt(EditParagraph& rPara, uint16_t nPos) {
    EditParagraph aTail;
    aTail.text = rPara.text.Copy(nPos);
    std::vector<EditCharAttrib> aHead;
    for (const EditCharAttrib& a : rPara.attribs) {
        // A run across the cut is divided: 2 .. 7 cut at 4 leaves 2 .. 4 here and gives 0 .. 3 to
        // the tail. A run that merely touches the cut stays whole on its side.
        if (a.GetStart() < nPos) aHead.emplace_back(a.GetItem(), a.GetStart(), std::min(a.GetEnd(), nPos));
        if (a.GetEnd() > nPos)
            aTail.attribs.emplace_back(a.GetItem(), static_cast<uint16_t>(std::max(a.GetStart(), nPos) - nPos),
                                       static_cast<uint16_t>(a.GetEnd() - nPos));
    }
    rPara.text.Erase(nPos);
    rPara.attribs = std::move(aHead);
    return aTail;
}

// Appends the tail's text and moves its runs behind the head's: after a head of 5 characters, a
// run 0 .. 3 becomes 5 .. 8.
void Join(EditParagraph& rHead, const EditParagraph& rTail) {
    const uint16_t nOff = rHead.text.Len();
    rHead.text.Append(rTail.text);
    for (const EditCharAttrib& a : rTail.attribs) {
        const uint16_t s = static_cast<uint16_t>(a.GetStart() + nOff);
        const uint16_t e = static_cast<uint16_t>(std::min<uint32_t>(a.GetEnd() + nOff, rHead.text.Len()));
        if (e > s) rHead.attribs.emplace_back(a.GetItem(), s, e);
    }
    // The merging below depends on this order: the run that ends at a meeting point must already
    // be in aMerged when the one starting there comes up.
    std::stable_sort(rHead.attribs.begin(), rHead.attribs.end(),
                     [](const EditCharAttrib& x, const EditCharAttrib& y) { return x.GetStart() < y.GetStart(); });
    // Equal runs that now meet become one, so that a joined text reads as
    // uniformly attributed where it is.
    std::vector<EditCharAttrib> aMerged;
    for (const EditCharAttrib& a : rHead.attribs) {
        bool bDone = false;
        for (EditCharAttrib& m : aMerged)
            if (m.Which() == a.Which() && m.GetEnd() == a.GetStart() && m.GetItem() == a.GetItem()) {
                m = EditCharAttrib(m.GetItem(), m.GetStart(), a.GetEnd());
                bDone = true;
                break;
            }
        if (!bDone) aMerged.push_back(a);
    }
    rHead.attribs = std::move(aMerged);
}

// Removes the (ordered) selection from the paragraphs.
void EraseSelection(std::vector<EditParagraph>& rParas, const ESelection& s) {
    if (s.nStartPara == s.nEndPara) {
        EraseRange(rParas[s.nStartPara], s.nStartPos, s.nEndPos);
        return;
    }
    // What is left of the last paragraph is joined to what is left of the first, then the
    // paragraphs after the first up to the last go. A selection from paragraph 1 to 3 removes 2
    // and 3.
    EditParagraph& rFirst = rParas[s.nStartPara];
    EraseRange(rFirst, s.nStartPos, rFirst.text.Len());
    EditParagraph aLast = rParas[s.nEndPara];
    EraseRange(aLast, 0, s.nEndPos);
    Join(rFirst, aLast);
    rParas.erase(rParas.begin() + s.nStartPara + 1, rParas.begin() + s.nEndPara + 1);
}

}  // namespace

EditView::EditView(EditEngine* pEngine, Window* pWindow) : pEngine_(pEngine), pWindow_(pWindow) {}

// Clips both ends separately, without reordering them. A paragraph past the last means the end of
// the text: with 3 paragraphs, paragraph 7 becomes the end of paragraph 2.
void EditView::SetSelection(const ESelection& rSel) {
    auto clip = [this](uint16_t& para, uint16_t& pos) {
        const uint16_t nCount = pEngine_->GetParagraphCount();
        if (nCount == 0) {
            para = pos = 0;
            return;
        }
        if (para >= nCount) {
            para = static_cast<uint16_t>(nCount - 1);
            pos = pEngine_->GetTextLen(para);
        }
        pos = std::min(pos, pEngine_->GetTextLen(para));
    };
    aSel_ = rSel;
    clip(aSel_.nStartPara, aSel_.nStartPos);
    clip(aSel_.nEndPara, aSel_.nEndPos);
}

ESelection EditView::GetSelection() const { return aSel_; }

bool EditView::DeleteSelected() {
    // The selection must fit the text here, as its positions index the paragraphs directly;
    // PostKeyEvent clips it beforehand.
    const ESelection s = aSel_.Ordered();
    if (!s.HasRange()) return false;
    std::vector<EditParagraph> aParas = TakeParagraphs(*pEngine_);
    if (aParas.empty()) return false;
    EraseSelection(aParas, s);
    GiveParagraphs(*pEngine_, std::move(aParas));
    aSel_ = ESelection(s.nStartPara, s.nStartPos, s.nStartPara, s.nStartPos);
    return true;
}

void EditView::InsertText(const String& rText, bool bSelect) {
    SetSelection(aSel_);
    const ESelection s = aSel_.Ordered();
    std::vector<EditParagraph> aParas = TakeParagraphs(*pEngine_);
    if (aParas.empty()) aParas.emplace_back();
    if (s.HasRange()) EraseSelection(aParas, s);
    const std::vector<String> aParts = SplitParagraphs(rText);
    uint16_t nPara = s.nStartPara, nPos = s.nStartPos;
    // Each part after the first begins a new paragraph, which takes along the text behind the
    // caret. Inserting "ab", LF, "cd" at 1 in "XY" gives "Xab" and "cdY", with the caret in the
    // second paragraph at 2. An empty rText still yields one empty part, so it just removes the
    // selection.
    for (size_t i = 0; i < aParts.size(); ++i) {
        if (i > 0) {
            EditParagraph aTail = SplitAt(aParas[nPara], nPos);
            aParas.insert(aParas.begin() + nPara + 1, std::move(aTail));
            ++nPara;
            nPos = 0;
        }
        InsertPlain(aParas[nPara], nPos, aParts[i]);
        nPos = static_cast<uint16_t>(std::min<uint32_t>(nPos + aParts[i].Len(), aParas[nPara].text.Len()));
    }
    GiveParagraphs(*pEngine_, std::move(aParas));
    aSel_ = bSelect ? ESelection(s.nStartPara, s.nStartPos, nPara, nPos) : ESelection(nPara, nPos, nPara, nPos);
}

// Answers true when the key is used up, even if the caret is already at the edge of the text and
// nothing moves.
bool EditView::PostKeyEvent(const KeyEvent& rEvt) {
    const uint16_t nKey = rEvt.GetKeyCode();
    const bool bShift = rEvt.GetModifier() & KEY_SHIFT;
    SetSelection(aSel_);
    auto moveTo = [&](uint16_t para, uint16_t pos) {
        aSel_.nEndPara = para;
        aSel_.nEndPos = pos;
        // With Shift the start stays put as the anchor; without it both ends meet at the new
        // caret.
        if (!bShift) {
            aSel_.nStartPara = para;
            aSel_.nStartPos = pos;
        }
        return true;
    };
    const uint16_t nPara = aSel_.nEndPara, nPos = aSel_.nEndPos;
    const uint16_t nCount = pEngine_->GetParagraphCount();
    switch (nKey) {
    case KEY_LEFT:
        if (nPos > 0) return moveTo(nPara, static_cast<uint16_t>(nPos - 1));
        if (nPara > 0) return moveTo(static_cast<uint16_t>(nPara - 1), pEngine_->GetTextLen(nPara - 1));
        return true;
    case KEY_RIGHT:
        if (nPos < pEngine_->GetTextLen(nPara)) return moveTo(nPara, static_cast<uint16_t>(nPos + 1));
        if (nPara + 1 < nCount) return moveTo(static_cast<uint16_t>(nPara + 1), 0);
        return true;
    case KEY_HOME:
        return moveTo(nPara, 0);
    case KEY_END:
        return moveTo(nPara, pEngine_->GetTextLen(nPara));
    // Up and down go by paragraph, matching the unwrapped painting. The character position is kept
    // as far as it fits: from 9 into a paragraph of 4 characters it becomes 4.
    case KEY_UP:
        if (nPara > 0) return moveTo(static_cast<uint16_t>(nPara - 1), std::min(nPos, pEngine_->GetTextLen(nPara - 1)));
        return true;
    case KEY_DOWN:
        if (nPara + 1 < nCount)
            return moveTo(static_cast<uint16_t>(nPara + 1), std::min(nPos, pEngine_->GetTextLen(nPara + 1)));
        return true;
    case KEY_BACKSPACE:
        // Without a selection, one is made over the character before the caret, or over the
        // paragraph break at position 0, so that deleting it joins the two paragraphs. At the very
        // start it stays empty and nothing is deleted.
        if (!aSel_.HasRange()) {
            if (nPos > 0)
                aSel_.nStartPos = static_cast<uint16_t>(nPos - 1);
            else if (nPara > 0) {
                aSel_.nStartPara = static_cast<uint16_t>(nPara - 1);
                aSel_.nStartPos = pEngine_->GetTextLen(nPara - 1);
            }
        }
        DeleteSelected();
        return true;
    case KEY_DELETE:
        if (!aSel_.HasRange()) {
            if (nPos < pEngine_->GetTextLen(nPara))
                aSel_.nEndPos = static_cast<uint16_t>(nPos + 1);
            else if (nPara + 1 < nCount) {
                aSel_.nEndPara = static_cast<uint16_t>(nPara + 1);
                aSel_.nEndPos = 0;
            }
        }
        DeleteSelected();
        return true;
    case KEY_RETURN:
        InsertText(String("\n"));
        return true;
    default:
        break;
    }
    // Unsigned, so that codes from 128 up do not turn negative and fail the test against 32.
    const unsigned char c = static_cast<unsigned char>(rEvt.cCharCode);
    if (c < 32 || c == 127 || (rEvt.GetModifier() & (KEY_MOD1 | KEY_MOD2))) return false;
    InsertText(String(static_cast<char>(c)));
    return true;
}

void EditView::Paint(OutputDevice& rDev) const {
    if (aOutArea_.IsEmpty()) return;
    // The caret stays inside the area: the text scrolls by as much as it
    // would leave it, and back when it returns.
    const Rectangle aCaret = pEngine_->GetCaretRect(rDev, aSel_.nEndPara, aSel_.nEndPos, false);
    const int32_t w = aOutArea_.GetWidth(), h = aOutArea_.GetHeight();
    // With a height of 100 and a caret bottom of 130, the vertical scroll becomes 31 and the
    // bottom lands on 99. Left and top are tested last, so they win when the caret is larger than
    // the area.
    if (aCaret.Right() - aScroll_.x >= w) aScroll_.x = aCaret.Right() - w + 1;
    if (aCaret.Left() < aScroll_.x) aScroll_.x = aCaret.Left();
    if (aCaret.Bottom() - aScroll_.y >= h) aScroll_.y = aCaret.Bottom() - h + 1;
    if (aCaret.Top() < aScroll_.y) aScroll_.y = aCaret.Top();
    const bool bOuter = rDev.IsClipped();
    const Rectangle aOuter = bOuter ? rDev.PixelToLogicRect(rDev.GetClipRectPixel()) : Rectangle();
    // Narrows a clip already set on the device instead of replacing it; the end of the method puts
    // the earlier state back.
    rDev.SetClipRect(bOuter ? aOutArea_.GetIntersection(aOuter) : aOutArea_);
    const Point aOrigin(aOutArea_.Left() - aScroll_.x, aOutArea_.Top() - aScroll_.y);
    pEngine_->Draw(rDev, aOrigin, 0, false);
    if (bCursorVisible_) {
        const Pen aOld = rDev.ChangePen(Pen(Color(COL_BLACK)));
        rDev.DrawLine(Point(aOrigin.x + aCaret.Left(), aOrigin.y + aCaret.Top()),
                      Point(aOrigin.x + aCaret.Left(), aOrigin.y + aCaret.Bottom()));
        rDev.SetPen(aOld);
    }
    if (bOuter)
        rDev.SetClipRect(aOuter);
    else
        rDev.ResetClipRect();
}

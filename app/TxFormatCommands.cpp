/*
 * Applies cell attributes and number formats to the marked cells and reports the button states for
 * them. An execute function reads the selection's pattern, works out the new item from it and the
 * request's argument, and applies it through the view function; where buttons depend on the
 * result, their slots are then invalidated so that the state functions are asked again. Frame
 * commands also share the shell's default border line, which one command sets and the next one
 * draws with. Decimals are changed by editing the text of the format code and entering the result
 * in the document's formatter.
 */
#include "app/TxFormatCommands.h"

#include <algorithm>
#include <memory>

#include "app/TxTabViewShell.h"
#include "core/TxAttrItems.h"
#include "core/TxCellPattern.h"
#include "core/TxDocument.h"
#include "numfmt/NumFormat.h"
#include "numfmt/NumberFormatter.h"
#include "obgui/Color.h"
#include "obgui/Font.h"
#include "obitems/BoxItem.h"
#include "obitems/BrushItem.h"
#include "obitems/ColorItem.h"
#include "obitems/FontItem.h"
#include "obitems/JustifyItem.h"
#include "plxapp/PlxApplication.h"
#include "plxapp/PlxShell.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxItemSet.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

// A weight of bold or heavier is bold; anything lighter toggles to bold.
bool IsBoldWeight(uint16_t nWeight) { return nWeight >= WEIGHT_BOLD; }

// The 16-bit value of an item the pattern's set holds (itself or through its
// style), or -1.
int ValueIfSet(const PlxItemSet& rSet, uint16_t nWhich) {
    // -1 stands for not set, mixed over the mark, or an item that is not an enum item. Values are
    // 16-bit and unsigned, so -1 cannot be mistaken for a real one.
    const PlxPoolItem* p = nullptr;
    if (rSet.GetItemState(nWhich, true, &p) != PLX_ITEM_SET || !p) return -1;
    if (p->IsA(PlxEnumItem::StaticType())) return static_cast<const PlxEnumItem*>(p)->GetValue();
    return -1;
}

// Invalidate marks the slot's state as out of date and Update has it fetched again. Without an
// application there are no bindings and nothing is done.
void Refresh(uint16_t nSlot) {
    PlxApplication* pApp = PlxApplication::Get();
    if (!pApp) return;
    pApp->GetBindings().Invalidate(nSlot);
    pApp->GetBindings().Update();
}

void RefreshAll(std::initializer_list<uint16_t> aSlots) {
    PlxApplication* pApp = PlxApplication::Get();
    if (!pApp) return;
    for (uint16_t n : aSlots) pApp->GetBindings().Invalidate(n);
    pApp->GetBindings().Update();
}

// Alignment buttons exclude one another, so a change to one has to refresh the others as well.
constexpr std::initializer_list<uint16_t> ALIGN_SLOTS = {TX_SID_ALIGN_LEFT,  TX_SID_ALIGN_RIGHT,  TX_SID_ALIGN_HCENTER,
                                                         TX_SID_ALIGN_BLOCK, TX_SID_ALIGN_TOP,    TX_SID_ALIGN_BOTTOM,
                                                         TX_SID_ALIGN_VCENTER};
constexpr std::initializer_list<uint16_t> NUMBER_SLOTS = {TX_SID_NUMBER_CURRENCY, TX_SID_NUMBER_PERCENT,
                                                          TX_SID_NUMBER_INC_DECIMALS, TX_SID_NUMBER_DEC_DECIMALS,
                                                          TX_SID_NUMBER_STANDARD};

// ---- the attribute group

// The argument of a font slot under its which-id (or its slot id), as an
// item of that which-id.
std::unique_ptr<PlxPoolItem> FontArgument(const PlxRequest& rRequest, uint16_t nSlot) {
    // The argument may be stored under the pool's which-id or under the slot id, depending on who
    // sent the request. The which-id is tried first, and only if the set covers it.
    const PlxItemSet* pArgs = rRequest.GetArgs();
    if (!pArgs) return nullptr;
    const uint16_t nWhich = pArgs->GetPool() ? pArgs->GetPool()->GetWhich(nSlot, true) : nSlot;
    const PlxPoolItem* p = nullptr;
    if (nWhich != nSlot && pArgs->IsInRange(nWhich)) p = pArgs->GetItem(nWhich);
    if (!p) p = rRequest.GetArg(nSlot);
    if (!p) return nullptr;
    const uint16_t nTarget = nSlot == TX_SID_ATTR_FONT         ? uint16_t(ATTR_FONT)
                             : nSlot == TX_SID_ATTR_FONTHEIGHT ? uint16_t(ATTR_FONT_HEIGHT)
                                                               : uint16_t(ATTR_FONT_COLOR);
    // The argument belongs to the request and is const, so a clone gets the new which-id; the
    // caller owns it.
    std::unique_ptr<PlxPoolItem> pItem(p->Clone());
    pItem->SetWhich(nTarget);
    return pItem;
}

// FontArgument gives its clone the target which-id whatever the item's class is. This checks the
// class against that id, so that a foreign item is not applied as a font attribute.
bool IsKindOf(const PlxPoolItem& r, uint16_t nWhich) {
    switch (nWhich) {
    case ATTR_FONT:
        return r.IsA(FontItem::StaticType());
    case ATTR_FONT_HEIGHT:
        return r.IsA(FontHeightItem::StaticType());
    case ATTR_FONT_COLOR:
        return r.IsA(ColorItem::StaticType());
    default:
        return false;
    }
}

const BrushItem& SelectionBrush(TxViewFunc& rView) {
    return static_cast<const BrushItem&>(rView.GetSelectionPattern()->GetItem(ATTR_BACKGROUND));
}

// Puts the colour where the brush shows its background. Style 0 becomes style 1 in that colour,
// style 1 changes its colour, and other styles change the fill colour, so that their pattern and
// its own colour stay.
void BackgroundColor(const Color& c, TxViewFunc& rView) {
    BrushItem aBrush(SelectionBrush(rView));
    aBrush.SetWhich(ATTR_BACKGROUND);
    if (aBrush.GetStyle() == 0) {
        aBrush.SetStyle(1);
        aBrush.SetColor(c);
        aBrush.SetTransparent(false);
    } else if (aBrush.GetStyle() == 1) {
        aBrush.SetColor(c);
    } else {
        aBrush.SetFillColor(c);
    }
    rView.ApplyAttr(aBrush);
}

// The colour number 15 of the GUI library's numbering: white, the colour the
// pattern tool sends to say "take the colour, keep the pattern".
bool IsTakeColor(const Color& c) { return c == Color(COL_WHITE); }

void BackgroundPattern(const BrushItem& rArg, TxViewFunc& rView) {
    BrushItem aBrush(SelectionBrush(rView));
    aBrush.SetWhich(ATTR_BACKGROUND);
    // The styles of the argument and of the selection decide the case. If they are equal and no
    // colour is being taken, the brush is applied as it was.
    const uint16_t s = rArg.GetStyle(), t = aBrush.GetStyle();
    if (IsTakeColor(rArg.GetFillColor())) {
        // A transparent brush has no pattern to keep, so it becomes style 1 before the colour is
        // put in.
        if (aBrush.IsTransparent()) aBrush.SetStyle(1);
        aBrush.SetTransparent(false);
        // The colour taken goes to the field that is not the background: the fill colour for style
        // 1, the line colour of the pattern otherwise.
        if (aBrush.GetStyle() == 1)
            aBrush.SetFillColor(rArg.GetColor());
        else
            aBrush.SetColor(rArg.GetColor());
    } else if (s == 0) {
        // Style 0 removes the background by making it transparent; the colours stay in the brush.
        aBrush.SetTransparent(true);
        aBrush.SetStyle(0);
    } else if (t == 0) {
        aBrush.SetTransparent(false);
        aBrush.SetStyle(s);
    } else if (t != s) {
        aBrush.SetTransparent(false);
        aBrush.SetStyle(s);
        // Style 1 has its background in the colour, other styles in the fill colour, so a change
        // between the two kinds swaps them. A red cell with white fill colour that goes from style
        // 1 to 3 gets white as colour and red as fill, and its background stays red. From 2 to 3
        // nothing is swapped.
        if (t == 1 || s == 1) {
            const Color c = aBrush.GetColor();
            aBrush.SetColor(aBrush.GetFillColor());
            aBrush.SetFillColor(c);
        }
    }
    rView.ApplyAttr(aBrush);
}

// Only the item sets of the frame lines (which-ids 100..122).
PlxItemSet FrameSet(TxDocument& rDoc) { return PlxItemSet(*rDoc.GetPool(), ATTR_PATTERN_START, ATTR_PATTERN_END); }

// Takes from the argument which lines are wanted, not how they look: each line present is replaced
// by the shell's default line. New and old borders go to the view as a pair.
void Frame(const PlxRequest& rRequest, TxTabViewShell& rShell) {
    TxViewFunc& rView = *rShell.GetViewFunc();
    TxDocument& rDoc = rView.GetDocument();
    const BorderLine aDefault = rShell.GetDefaultBorderLine() ? *rShell.GetDefaultBorderLine() : BorderLine();
    PlxItemSet aNew = FrameSet(rDoc), aOld = FrameSet(rDoc);
    const PlxItemSet* pArgs = rRequest.GetArgs();
    // Looks under the which-id first, then under the slot id, as both forms of the request occur.
    // An item of another class is ignored.
    const PlxPoolItem* pBoxArg = pArgs ? pArgs->GetItem(ATTR_BORDER) : nullptr;
    if (!pBoxArg) pBoxArg = rRequest.GetArg(TX_SID_FRAME);
    if (pBoxArg && pBoxArg->IsA(BoxItem::StaticType())) {
        BoxItem aBox(static_cast<const BoxItem&>(*pBoxArg));
        aBox.SetWhich(ATTR_BORDER);
        // Sides without a line are passed over, so they stay empty.
        for (BoxLine e : {BOX_LINE_TOP, BOX_LINE_BOTTOM, BOX_LINE_LEFT, BOX_LINE_RIGHT})
            if (aBox.GetLine(e)) aBox.SetLine(&aDefault, e);
        aNew.Put(aBox);
    }
    const PlxPoolItem* pInfoArg = pArgs ? pArgs->GetItem(ATTR_BORDER_INNER) : nullptr;
    BoxInfoItem aInfo(ATTR_BORDER_INNER);
    if (pInfoArg && pInfoArg->IsA(BoxInfoItem::StaticType())) {
        // The assignment brings the argument's which-id with it, so the id is set again before the
        // item goes into the set.
        aInfo = static_cast<const BoxInfoItem&>(*pInfoArg);
        aInfo.SetWhich(ATTR_BORDER_INNER);
        if (aInfo.GetHori()) aInfo.SetLine(&aDefault, BOXINFO_LINE_HORI);
        if (aInfo.GetVert()) aInfo.SetLine(&aDefault, BOXINFO_LINE_VERT);
    } else {
        // Without inner lines given, the outer ones are what the frame sets.
        aInfo.SetValid(BOXINFO_VALID_TOP | BOXINFO_VALID_BOTTOM | BOXINFO_VALID_LEFT | BOXINFO_VALID_RIGHT);
    }
    // Put in even when the request has no inner item, because its valid flags tell which lines are
    // meant.
    aNew.Put(aInfo);
    aOld.Put(rView.GetSelectionPattern()->GetItem(ATTR_BORDER));
    rView.ApplyAttributes(aNew, aOld, true);
}

// The mark's existing frame lines drawn with pLine (or without lines), or,
// with bColorOnly, only recoloured.
void ApplyFrameLine(TxViewFunc& rView, const BorderLine* pLine, bool bColorOnly) {
    TxDocument& rDoc = rView.GetDocument();
    BoxItem aOuter(ATTR_BORDER);
    BoxInfoItem aInner(ATTR_BORDER_INNER);
    // Fills both items with the lines the mark has now; the loops below change these and add no
    // line where there was none.
    rView.GetSelectionFrame(aOuter, aInner);
    // Copied before the loops change aOuter, since the view wants the former border too.
    const BoxItem aOldOuter(aOuter);
    // Makes the replacement for one existing line. Null removes it; with bColorOnly the old widths
    // stay and only the colour comes from pLine; otherwise it is a copy of pLine.
    auto Changed = [&](const BorderLine* p) -> std::unique_ptr<BorderLine> {
        if (!p) return nullptr;
        if (!pLine) return nullptr;
        auto q = std::make_unique<BorderLine>(bColorOnly ? *p : *pLine);
        if (bColorOnly) q->SetColor(pLine->GetColor());
        return q;
    };
    bool bAny = false;
    for (BoxLine e : {BOX_LINE_TOP, BOX_LINE_BOTTOM, BOX_LINE_LEFT, BOX_LINE_RIGHT})
        if (const BorderLine* p = aOuter.GetLine(e)) {
            // p points at the old line, so the replacement is built as a separate object first. It
            // lives to the end of this statement, which covers the call.
            aOuter.SetLine(Changed(p).get(), e);
            bAny = true;
        }
    for (BoxInfoLine e : {BOXINFO_LINE_HORI, BOXINFO_LINE_VERT})
        if (const BorderLine* p = e == BOXINFO_LINE_HORI ? aInner.GetHori() : aInner.GetVert()) {
            aInner.SetLine(Changed(p).get(), e);
            bAny = true;
        }
    // A mark without frame lines is left alone, and nothing is applied.
    if (!bAny) return;
    // The inner item now describes the whole frame, so all its parts are declared valid and
    // removed lines count too.
    aInner.SetValid(BOXINFO_VALID_ALL);
    PlxItemSet aNew = FrameSet(rDoc), aOld = FrameSet(rDoc);
    aNew.Put(aOuter);
    aNew.Put(aInner);
    aOld.Put(aOldOuter);
    rView.ApplyAttributes(aNew, aOld, true);
}

void FrameLine(const PlxRequest& rRequest, TxTabViewShell& rShell) {
    // A request without the argument does nothing, and the default line stays as it is.
    const auto* pArg = rRequest.GetArgOf<BorderLineItem>(TX_SID_FRAME_LINE);
    if (!pArg) return;
    TxViewFunc& rView = *rShell.GetViewFunc();
    const BorderLine* pLine = pArg->GetLine();
    const BorderLine* pDefault = rShell.GetDefaultBorderLine();
    if (pLine && pDefault) {
        // The widths and the distance come from the chosen line, the colour from the default, so a
        // colour set earlier through FrameLineColor survives a change of line style.
        BorderLine aNew(pDefault->GetColor(), pLine->GetOutWidth(), pLine->GetInWidth(), pLine->GetDistance());
        rShell.SetDefaultBorderLine(&aNew);
        ApplyFrameLine(rView, &aNew, false);
    } else if (pLine) {
        // With no default yet, the remembered line is made black, while the existing frame lines
        // get the chosen line with its own colour.
        BorderLine aNew(*pLine);
        aNew.SetColor(Color(COL_BLACK));
        rShell.SetDefaultBorderLine(&aNew);
        ApplyFrameLine(rView, pLine, false);
    } else {
        // Choosing no line removes the mark's lines and sets the default to a black line of outer
        // width 20, so the next frame command has a line to draw with.
        const BorderLine aReset(Color(COL_BLACK), 20, 0, 0);
        rShell.SetDefaultBorderLine(&aReset);
        ApplyFrameLine(rView, nullptr, false);
    }
}

void FrameLineColor(const PlxRequest& rRequest, TxTabViewShell& rShell) {
    const auto* pArg = rRequest.GetArgOf<ColorItem>(TX_SID_FRAME_LINECOLOR);
    if (!pArg) return;
    TxViewFunc& rView = *rShell.GetViewFunc();
    // With a default line known, only its colour changes, and existing frame lines keep their
    // widths.
    if (const BorderLine* pDefault = rShell.GetDefaultBorderLine()) {
        BorderLine aNew(*pDefault);
        aNew.SetColor(pArg->GetValue());
        rShell.SetDefaultBorderLine(&aNew);
        ApplyFrameLine(rView, &aNew, true);
    } else {
        // Without a default a line of outer width 20 is made in the new colour, and existing lines
        // are replaced by it whole, not just recoloured.
        const BorderLine aNew(pArg->GetValue(), 20, 0, 0);
        rShell.SetDefaultBorderLine(&aNew);
        ApplyFrameLine(rView, &aNew, false);
    }
}

// ---- the number-format buttons

NumberFormatter* Formatter(TxViewFunc& rView) { return rView.GetDocument().GetFormatTable(); }

uint32_t SelectionFormatKey(TxViewFunc& rView) {
    return static_cast<const PlxUInt32Item&>(rView.GetSelectionPattern()->GetItem(ATTR_VALUE_FORMAT)).GetValue();
}

// The decimals "Standard" shows of the cursor cell's value, as a code.
String StandardAsCode(TxViewFunc& rView) {
    // Only the cell at the cursor is looked at, even if the mark covers cells with other values.
    TxViewState& rState = rView.GetViewState();
    const double f = rView.GetDocument().GetValue(rState.GetCurX(), rState.GetCurY(), rState.GetTableNo());
    String aShown;
    Formatter(rView)->GetOutputString(f, NF_KEY_STANDARD, aShown);
    const uint16_t nComma = aShown.Search(',');
    String aCode("0");
    // Counts the digits after the comma of the text shown: 3,25 gives "0,00" and 7 gives "0". A
    // number shown with an exponent counts as having no decimals.
    if (nComma != STRING_NOTFOUND && aShown.Search('E') == STRING_NOTFOUND) {
        aCode.Append(',');
        for (uint16_t i = uint16_t(nComma + 1); i < aShown.Len() && aShown[i] >= '0' && aShown[i] <= '9'; ++i)
            aCode.Append('0');
    }
    return aCode;
}

void ApplyNumberFormat(TxViewFunc& rView, uint32_t nKey) { rView.ApplyAttr(TxNumberFormatItem(nKey)); }

// Turns the selection's format into a code, edits it and applies the key of the result. A
// "Standard" cell showing 3,25 starts from "0,00", so one decimal more gives "0,000" and one less
// "0,0". An unknown key is treated like "Standard".
void ChangeDecimals(TxViewFunc& rView, int nDelta) {
    NumberFormatter* pFormatter = Formatter(rView);
    if (!pFormatter) return;
    const uint32_t nKey = SelectionFormatKey(rView);
    const NumberFormatEntry* pEntry = pFormatter->GetEntry(nKey);
    String aCode = pEntry && nKey != NF_KEY_STANDARD ? pEntry->GetFormatCode() : StandardAsCode(rView);
    String aNew;
    // False means that there was no decimal to take away or no digit place at all; the cells then
    // keep their format.
    if (!TxChangeDecimals(aCode, nDelta, aNew)) return;
    uint16_t nCheck = 0, nType = 0;
    uint32_t nNewKey = 0;
    // The formatter checks the new code and gives its key in nNewKey. If it refuses the code,
    // nothing is applied.
    if (!pFormatter->PutEntry(aNew, nCheck, nType, nNewKey, 0, 0)) return;
    ApplyNumberFormat(rView, nNewKey);
}

void NumberButton(uint16_t nSlot, TxViewFunc& rView) {
    NumberFormatter* pFormatter = Formatter(rView);
    if (!pFormatter) return;
    switch (nSlot) {
    case TX_SID_NUMBER_CURRENCY:
        // The currency format is asked of the formatter, unlike percent and standard, which have
        // fixed keys.
        ApplyNumberFormat(rView, pFormatter->GetStandardFormatKey(NUMBERFORMAT_CURRENCY));
        break;
    case TX_SID_NUMBER_PERCENT:
        ApplyNumberFormat(rView, NF_KEY_PERCENT_DEC2);
        break;
    case TX_SID_NUMBER_STANDARD:
        ApplyNumberFormat(rView, NF_KEY_STANDARD);
        break;
    case TX_SID_NUMBER_INC_DECIMALS:
        ChangeDecimals(rView, 1);
        break;
    case TX_SID_NUMBER_DEC_DECIMALS:
        ChangeDecimals(rView, -1);
        break;
    default:
        break;
    }
}

bool IsQuote(char c) { return c == '"'; }

}  // namespace

// Adds or removes one decimal in each section of a format code. With -1, "#.##0,00;[ROT]-#.##0,00"
// becomes "#.##0,0;[ROT]-#.##0,0". Only the sign of nDelta counts, so 2 also adds a single place.
// rOut is written only when something changed.
bool TxChangeDecimals(const String& rCode, int nDelta, String& rOut) {
    // Each section: after the last integer digit of the number part either
    // a decimal comma with its digits, or none.
    String aOut;
    bool bChanged = false;
    uint16_t i = 0;
    const uint16_t n = rCode.Len();
    // i may equal n: an empty code, or one ending in ';', still gives a last, empty section, and
    // so a final ';' is kept.
    while (i <= n) {
        // One section up to the next ';' outside quotes and brackets.
        uint16_t nEnd = i;
        // Quotes and brackets do not carry over from one section to the next. A ';' inside them,
        // or after a backslash, is text and does not end the section.
        bool bInQuote = false, bInBracket = false;
        while (nEnd < n) {
            const char c = rCode[nEnd];
            if (IsQuote(c)) bInQuote = !bInQuote;
            else if (!bInQuote && c == '[') bInBracket = true;
            else if (!bInQuote && c == ']') bInBracket = false;
            else if (!bInQuote && !bInBracket && c == ';') break;
            else if (!bInQuote && c == '\\') ++nEnd;
            ++nEnd;
        }
        // A backslash as the last character takes nEnd to n + 1, so the length is cut back to n.
        String aSection = rCode.Copy(i, uint16_t(std::min<uint16_t>(nEnd, n) - i));
        // Find the number part: the last digit placeholder before an
        // exponent or the end, the decimal comma and its digits.
        int nLastInt = -1, nComma = -1, nLastDec = -1;
        bInQuote = false;
        bInBracket = false;
        // Quoted text, bracketed parts and escaped characters are skipped, so a 0 or a comma in
        // them is not taken for part of the number.
        for (uint16_t k = 0; k < aSection.Len(); ++k) {
            const char c = aSection[k];
            if (IsQuote(c)) {
                bInQuote = !bInQuote;
                continue;
            }
            if (bInQuote) continue;
            if (c == '\\') {
                // Together with the loop's own step this passes over the escaped character.
                ++k;
                continue;
            }
            if (c == '[') bInBracket = true;
            if (c == ']') {
                bInBracket = false;
                continue;
            }
            if (bInBracket) continue;
            // Digits after an exponent sign or a fraction bar are not decimals: in "0,00E+00" the
            // scan stops at E with the last decimal at position 3.
            if (c == 'E' || c == 'e' || c == '/') break;
            const bool bDigit = c == '0' || c == '#' || c == '?';
            // Keeps moving until the comma is found, so it ends on the last integer place:
            // position 4 in "#.##0,00".
            if (bDigit && nComma < 0) nLastInt = k;
            if (bDigit && nComma >= 0) nLastDec = k;
            // Only the first comma after an integer place is the decimal comma; one before any
            // digit place does not count.
            if (c == ',' && nComma < 0 && nLastInt >= 0) nComma = k;
        }
        // A section without a digit place, such as pure text, is copied as it is.
        if (nLastInt >= 0) {
            if (nDelta > 0) {
                // Three cases: "0" gets its comma and becomes "0,0", "0,00" grows behind its last
                // decimal to "0,000", and "0," without decimals gets the digit right after the
                // comma.
                if (nComma < 0)
                    aSection.Insert(String(",0"), uint16_t(nLastInt + 1));
                else
                    aSection.Insert(String("0"), uint16_t((nLastDec >= 0 ? nLastDec : nComma) + 1));
                bChanged = true;
            } else if (nComma >= 0 && nLastDec >= 0) {
                // Traced on "0,0": the comma is at 1 and the last decimal at 2, so erasing 2
                // leaves "0,". As 2 is 1 + 1, the comma is erased too, giving "0". Erasing from
                // behind keeps the comma's position right.
                aSection.Erase(uint16_t(nLastDec), 1);
                // The last decimal gone: the comma goes with it.
                if (nLastDec == nComma + 1) aSection.Erase(uint16_t(nComma), 1);
                bChanged = true;
            }
        }
        aOut.Append(aSection);
        // Leaves before a ';' is added, so the result has as many separators as the code had.
        if (nEnd >= n) break;
        aOut.Append(';');
        i = uint16_t(nEnd + 1);
    }
    if (!bChanged) return false;
    rOut = aOut;
    return true;
}

// Three routes: number buttons act without an argument, font slots without arguments open the cell
// attribute dialog, and the rest need an argument and do nothing without one.
void TxExecuteAttrCommand(PlxRequest& rRequest, TxTabViewShell& rShell) {
    TxViewFunc& rView = *rShell.GetViewFunc();
    const uint16_t nSlot = rRequest.GetSlot();
    // Relies on the five number slots lying between these two ids; another slot given an id in
    // this range would be caught here too.
    if (nSlot >= TX_SID_NUMBER_CURRENCY && nSlot <= TX_SID_NUMBER_STANDARD) {
        NumberButton(nSlot, rView);
        RefreshAll(NUMBER_SLOTS);
        rRequest.Done();
        return;
    }
    if (!rRequest.GetArgs()) {
        if (nSlot == TX_SID_ATTR_FONT || nSlot == TX_SID_ATTR_FONTHEIGHT)
            rShell.ExecuteCellAttrDialog(rRequest, TX_CELLATTR_PAGE_FONT);
        return;
    }
    switch (nSlot) {
    case TX_SID_ATTR_FONT:
    case TX_SID_ATTR_FONTHEIGHT:
    case TX_SID_ATTR_FONTCOLOR:
        // The class is checked against the target which-id before the item is applied; a missing
        // or foreign argument changes nothing.
        if (auto pItem = FontArgument(rRequest, nSlot); pItem && IsKindOf(*pItem, pItem->Which())) {
            rView.ApplyAttr(*pItem);
            Refresh(nSlot);
        }
        break;
    case TX_SID_BACKGROUND_COLOR:
        // Only the colour is taken from the brush sent; its style is ignored, since
        // BackgroundColor goes by the style of the selection.
        if (const auto* p = rRequest.GetArgOf<BrushItem>(nSlot)) BackgroundColor(p->GetColor(), rView);
        break;
    case TX_SID_BACKGROUND_PATTERN:
        if (const auto* p = rRequest.GetArgOf<BrushItem>(nSlot)) BackgroundPattern(*p, rView);
        break;
    case TX_SID_FRAME:
        Frame(rRequest, rShell);
        break;
    case TX_SID_FRAME_LINE:
        FrameLine(rRequest, rShell);
        break;
    case TX_SID_FRAME_LINECOLOR:
        FrameLineColor(rRequest, rShell);
        break;
    default:
        break;
    }
}

void TxGetAttrState(PlxItemSet& rSet, TxTabViewShell& rShell) {
    TxViewFunc& rView = *rShell.GetViewFunc();
    const TxCellPattern* pPattern = rView.GetSelectionPattern();
    if (!pPattern) return;
    const PlxItemSet& rPattern = pPattern->GetItemSet();
    // The style's items go in first and the pattern's own after them, so that hard attributes
    // override those of the style.
    if (const PlxItemSet* pParent = rPattern.GetParent()) rSet.Put(*pParent, false);
    rSet.Put(rPattern, false);
    const PlxPoolItem& rBrush = pPattern->GetItem(ATTR_BACKGROUND);
    // One brush serves both slots, put in under the slot's id. The range test skips slots that
    // this set was not asked for.
    if (rSet.IsInRange(TX_SID_BACKGROUND_COLOR)) rSet.Put(rBrush, TX_SID_BACKGROUND_COLOR);
    if (rSet.IsInRange(TX_SID_BACKGROUND_PATTERN)) rSet.Put(rBrush, TX_SID_BACKGROUND_PATTERN);
    if (rSet.IsInRange(TX_SID_FRAME_LINECOLOR)) {
        const BorderLine* p = rShell.GetDefaultBorderLine();
        // Shows the colour the next frame line will have, not that of the marked cells; black
        // stands in until a default line is set.
        rSet.Put(ColorItem(TX_SID_FRAME_LINECOLOR, p ? p->GetColor() : Color(COL_BLACK)));
    }
    // The number buttons: pressed for the format the mark shows.
    NumberFormatter* pFormatter = rView.GetDocument().GetFormatTable();
    const uint32_t nKey = static_cast<const PlxUInt32Item&>(pPattern->GetItem(ATTR_VALUE_FORMAT)).GetValue();
    // Without a formatter the type falls back to plain number, which lights neither currency nor
    // percent.
    const uint16_t nType = pFormatter ? pFormatter->GetFormatType(nKey) : NUMBERFORMAT_NUMBER;
    // Cells with differing formats light none of the three buttons, whatever the key read above
    // says.
    const bool bMixed = rPattern.GetItemState(ATTR_VALUE_FORMAT, true) == PLX_ITEM_DONTCARE;
    PlxWhichIterator aIter(rSet);
    for (uint16_t n = aIter.FirstWhich(); n; n = aIter.NextWhich()) {
        // The two decimals buttons have no pressed state and fall through to the default.
        switch (n) {
        case TX_SID_NUMBER_CURRENCY:
            rSet.Put(PlxBoolItem(n, !bMixed && nType == NUMBERFORMAT_CURRENCY));
            break;
        case TX_SID_NUMBER_PERCENT:
            rSet.Put(PlxBoolItem(n, !bMixed && nType == NUMBERFORMAT_PERCENT));
            break;
        case TX_SID_NUMBER_STANDARD:
            rSet.Put(PlxBoolItem(n, !bMixed && nKey == NF_KEY_STANDARD));
            break;
        default:
            break;
        }
    }
}

void TxExecuteToggleCommand(PlxRequest& rRequest, TxTabViewShell& rShell) {
    TxViewFunc& rView = *rShell.GetViewFunc();
    const uint16_t nSlot = rRequest.GetSlot();
    const TxCellPattern* pPattern = rView.GetSelectionPattern();
    if (!pPattern) return;
    const PlxItemSet& rSet = pPattern->GetItemSet();
    // A boolean argument sets the state outright; without one the command reverses what the
    // selection has. Only bold, italic and underline look at this mode.
    int nMode = 2;  // 0 off, 1 on, 2 toggle
    if (const auto* p = rRequest.GetArgOf<PlxBoolItem>(nSlot)) nMode = p->GetValue() ? 1 : 0;
    switch (nSlot) {
    case TX_SID_ATTR_BOLD: {
        // A weight above WEIGHT_BOLD counts as bold too, so toggling it gives WEIGHT_NORMAL.
        const bool bBold = IsBoldWeight(static_cast<const WeightItem&>(rSet.Get(ATTR_FONT_WEIGHT)).GetWeight());
        const bool bOn = nMode == 2 ? !bBold : nMode == 1;
        rView.ApplyAttr(WeightItem(ATTR_FONT_WEIGHT, bOn ? WEIGHT_BOLD : WEIGHT_NORMAL));
        break;
    }
    case TX_SID_ATTR_ITALIC: {
        const bool bItalic = static_cast<const PostureItem&>(rSet.Get(ATTR_FONT_POSTURE)).GetPosture() == ITALIC_NORMAL;
        const bool bOn = nMode == 2 ? !bItalic : nMode == 1;
        rView.ApplyAttr(PostureItem(ATTR_FONT_POSTURE, bOn ? ITALIC_NORMAL : ITALIC_NONE));
        break;
    }
    case TX_SID_ATTR_UNDERLINE: {
        // An underline of another kind than single counts as on, so the toggle removes it,
        // although TxGetToggleState lights the button for the single one alone.
        const bool bNone =
            static_cast<const UnderlineItem&>(rSet.Get(ATTR_FONT_UNDERLINE)).GetUnderline() == UNDERLINE_NONE;
        const bool bOn = nMode == 2 ? bNone : nMode == 1;
        rView.ApplyAttr(UnderlineItem(ATTR_FONT_UNDERLINE, bOn ? UNDERLINE_SINGLE : UNDERLINE_NONE));
        break;
    }
    case TX_SID_ALIGN_LEFT:
    case TX_SID_ALIGN_RIGHT:
    case TX_SID_ALIGN_HCENTER:
    case TX_SID_ALIGN_BLOCK: {
        const uint16_t v = nSlot == TX_SID_ALIGN_LEFT    ? HOR_JUSTIFY_LEFT
                           : nSlot == TX_SID_ALIGN_RIGHT ? HOR_JUSTIFY_RIGHT
                           : nSlot == TX_SID_ALIGN_HCENTER ? HOR_JUSTIFY_CENTER
                                                           : HOR_JUSTIFY_BLOCK;
        // Pressing the alignment that is already set takes it back to standard; with another one
        // set, or none, the button's own is applied.
        const bool bSet = ValueIfSet(rSet, ATTR_HOR_JUSTIFY) == v;
        rView.ApplyAttr(HorJustifyItem(ATTR_HOR_JUSTIFY, bSet ? uint16_t(HOR_JUSTIFY_STANDARD) : v));
        // The whole group is refreshed and the request finished here, so this case returns instead
        // of going on to the single refresh below.
        RefreshAll(ALIGN_SLOTS);
        rRequest.Done();
        return;
    }
    case TX_SID_ALIGN_TOP:
    case TX_SID_ALIGN_BOTTOM:
    case TX_SID_ALIGN_VCENTER: {
        const uint16_t v = nSlot == TX_SID_ALIGN_TOP      ? VER_JUSTIFY_TOP
                           : nSlot == TX_SID_ALIGN_BOTTOM ? VER_JUSTIFY_BOTTOM
                                                          : VER_JUSTIFY_CENTER;
        // Works as for the horizontal group, but on its own attribute, so a cell can have one of
        // each.
        const bool bSet = ValueIfSet(rSet, ATTR_VER_JUSTIFY) == v;
        rView.ApplyAttr(VerJustifyItem(ATTR_VER_JUSTIFY, bSet ? uint16_t(VER_JUSTIFY_STANDARD) : v));
        RefreshAll(ALIGN_SLOTS);
        rRequest.Done();
        return;
    }
    default:
        // An unknown slot leaves without a refresh and without marking the request done.
        return;
    }
    Refresh(nSlot);
    rRequest.Done();
}

// Puts a pressed or released state for each slot asked for. It reads values through ValueIfSet, so
// an attribute that is unset or mixed over the mark arrives as -1 and shows its button released.
void TxGetToggleState(PlxItemSet& rSet, TxTabViewShell& rShell) {
    TxViewFunc& rView = *rShell.GetViewFunc();
    const TxCellPattern* pPattern = rView.GetSelectionPattern();
    if (!pPattern) return;
    const PlxItemSet& rPattern = pPattern->GetItemSet();
    const int nWeight = ValueIfSet(rPattern, ATTR_FONT_WEIGHT);
    const int nHor = ValueIfSet(rPattern, ATTR_HOR_JUSTIFY);
    const int nVer = ValueIfSet(rPattern, ATTR_VER_JUSTIFY);
    // No alignment, the standard and the repeated one show the four
    // horizontal buttons off; a value no button stands for shows nothing.
    const bool bHorShown = nHor >= -1 && nHor <= HOR_JUSTIFY_REPEAT;
    PlxWhichIterator aIter(rSet);
    for (uint16_t n = aIter.FirstWhich(); n; n = aIter.NextWhich()) {
        switch (n) {
        case TX_SID_ATTR_BOLD:
            // The sign is tested before the cast: -1 as a 16-bit value would be 65535 and pass for
            // bold.
            rSet.Put(PlxBoolItem(n, nWeight >= 0 && IsBoldWeight(uint16_t(nWeight))));
            break;
        case TX_SID_ATTR_ITALIC:
            rSet.Put(PlxBoolItem(n, ValueIfSet(rPattern, ATTR_FONT_POSTURE) == ITALIC_NORMAL));
            break;
        case TX_SID_ATTR_UNDERLINE:
            rSet.Put(PlxBoolItem(n, ValueIfSet(rPattern, ATTR_FONT_UNDERLINE) == UNDERLINE_SINGLE));
            break;
        case TX_SID_ALIGN_LEFT:
        case TX_SID_ALIGN_RIGHT:
        case TX_SID_ALIGN_HCENTER:
        case TX_SID_ALIGN_BLOCK: {
            const int v = n == TX_SID_ALIGN_LEFT    ? HOR_JUSTIFY_LEFT
                          : n == TX_SID_ALIGN_RIGHT ? HOR_JUSTIFY_RIGHT
                          : n == TX_SID_ALIGN_HCENTER ? HOR_JUSTIFY_CENTER
                                                      : HOR_JUSTIFY_BLOCK;
            // At -1 or the standard value each of the four is put as released. Outside the shown
            // range nothing is put, which leaves the slot's state in rSet as it came.
            if (bHorShown) rSet.Put(PlxBoolItem(n, nHor == v));
            break;
        }
        case TX_SID_ALIGN_TOP:
        case TX_SID_ALIGN_BOTTOM:
        case TX_SID_ALIGN_VCENTER: {
            const int v = n == TX_SID_ALIGN_TOP      ? VER_JUSTIFY_TOP
                          : n == TX_SID_ALIGN_BOTTOM ? VER_JUSTIFY_BOTTOM
                                                     : VER_JUSTIFY_CENTER;
            // Values beyond the bottom alignment put no state; -1 equals none of the three and
            // releases them.
            if (nVer >= -1 && nVer <= VER_JUSTIFY_BOTTOM) rSet.Put(PlxBoolItem(n, nVer == v));
            break;
        }
        default:
            break;
        }
    }
}

/*
 * Turns slot requests for drawing objects into calls on a table view's draw view, and reports the
 * current values back to the slots. ExecuteDraw picks the tool and the matching sub-shell, and
 * DrawMarksChanged later moves the sub-shell along with text editing and marking. The two free
 * execute functions look up the active view shell anew on every call, take a copy of a DrawAttr,
 * change it and hand it back. The two state functions read the same attributes and flags, so the
 * bars show what the next command will start from. Done() is reached where a command ran to its
 * end; the early returns leave the request without it.
 */
#include "app/TxDrawCommands.h"

#include <cmath>

#include "app/TxApplication.h"
#include "app/TxControlBrowser.h"
#include "app/TxDocShell.h"
#include "app/TxMacroCommands.h"
#include "app/TxShells.h"
#include "app/TxTabViewShell.h"
#include "core/TxDrawLayer.h"
#include "dialogs/TxDrawAttrDialog.h"
#include "drawmodel/DrawAttrLists.h"
#include "obgui/DialogSeam.h"
#include "obgui/MessageBox.h"
#include "obitems/ColorItem.h"
#include "obitems/FontItem.h"
#include "plxapp/PlxApplication.h"
#include "plxapp/PlxSlotItems.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxStringItem.h"
#include "view/draw/TxDrawTool.h"
#include "view/draw/TxDrawView.h"

namespace {

enum : uint16_t {
    SID_INSERT_DRAW = 10244,
    SID_CHOOSE_CONTROLS = 10144,
    SID_INSERT_TEXTFRAME = 10240,
    SID_DRAW_CHANGEWIN = 20109,
    SID_FILL_STYLE = 10164,
    SID_FILL_COLOR = 10165,
    SID_FILL_GRADIENT = 10166,
    SID_FILL_HATCH = 10167,
    SID_FILL_BITMAP = 10168,
    SID_LINE_DASH = 10170,
    SID_LINE_STYLE = 10169,
    SID_LINE_WIDTH = 10171,
    SID_LINE_COLOR = 10172,
    SID_AREA = 10142,
    SID_TRANSFORM = 10087,
    SID_LINE = 10143,
    SID_DRAW_ALIGN = 10130,
    SID_TO_ABOVE = 20401,
    SID_TO_BELOW = 20402,
    SID_GROUP = 20403,
    SID_UNGROUP = 20404,
    SID_TO_TOP = 20405,
    SID_TO_BOTTOM = 20406,
    SID_FRAME_UP = 20407,
    SID_FRAME_DOWN = 20408,
    SID_DELETE = 5713,
    SID_CUT = 5710,
    SID_COPY = 5711,
    SID_SELECT_ALL = 5723,
    SID_ROTATE = 10129,
    SID_EDIT_POINTS = 10126,
    SID_FONT_HEIGHT = 10015,
    SID_TEXT_COLOR = 10017,
    SID_BOLD = 10009,
    SID_ITALIC = 10008,
    SID_UNDERLINE = 10014,
    SID_CONTOUR = 10012,
};

// The question before a document's macro runs, and what follows consent.
constexpr uint16_t STR_MACRO_CONSENT = 26730;
constexpr uint16_t STR_MACRO_NOT_RUN = 26731;

// The enumeration value is the index, so the order of the entries is part of the slot's contract:
// inserting one in the middle shifts the values after it. Value 1 of SID_INSERT_DRAW gives 10102,
// value 8 gives 20409. The same tool may stand in both tables: 10128 is value 0 here and value 11
// of the control tools.
constexpr uint16_t kInsertDrawTools[] = {10128, 10102, 10104, 10110, 10117, 10114, 10112, 10115, 20409};
constexpr uint16_t kControlTools[] = {10146, 10148, 10147, 10193, 10188, 10189, 10191, 10192, 10190, 10194, 10195, 10128};

// A non-null result also proves that pShell is non-null, which is why the callers test the draw
// view alone and then use the shell freely.
TxDrawView* DrawViewOf(TxTabViewShell* pShell) { return pShell ? pShell->GetView().GetDrawView() : nullptr; }

// The nearest colour of the colour-name table.
uint16_t ColorNumber(const Color& rColor) {
    ColorName e = COL_BLACK;
    // An exact hit ends the search at once; the loop below is for colours outside the table.
    if (rColor.GetColorName(e)) return e;
    uint16_t nBest = 0;
    // -1 means that no candidate has been measured yet, so entry 0 is taken whatever its distance.
    long nDist = -1;
    for (uint16_t n = 0; n < 16; ++n) {
        const Color c{ColorName(n)};
        // The distance is the sum of the three channel differences: channels off by 10, 0 and 5
        // give 15. The strict comparison below keeps the lower number when two entries are equally
        // far away.
        const long d = std::labs(long(c.GetRed()) - rColor.GetRed()) + std::labs(long(c.GetGreen()) - rColor.GetGreen()) +
                       std::labs(long(c.GetBlue()) - rColor.GetBlue());
        if (nDist < 0 || d < nDist) {
            nDist = d;
            nBest = n;
        }
    }
    return nBest;
}

// The list entry of the slot's attribute by name: the fill style or the
// dashed line with it. False for a name the list does not hold.
bool SetListEntry(DrawAttr& a, uint16_t nSlot, const String& rName) {
    // Generic, because the four lists hold different value types; an entry just needs pName and
    // aValue. The value is written on a match alone, and the cases below set the style after that,
    // so an unknown name leaves the DrawAttr as it came in.
    auto find = [&rName](const auto& rList, auto& rValue) {
        for (const auto& e : rList)
            if (rName == String(e.pName)) {
                rValue = e.aValue;
                return true;
            }
        return false;
    };
    switch (nSlot) {
    case SID_FILL_GRADIENT:
        if (!find(DrawGradientList(), a.gradient)) return false;
        a.fillStyle = DRAWFILL_GRADIENT;
        return true;
    case SID_FILL_HATCH:
        if (!find(DrawHatchList(), a.hatch)) return false;
        a.fillStyle = DRAWFILL_HATCH;
        return true;
    case SID_FILL_BITMAP:
        if (!find(DrawBitmapList(), a.bitmap)) return false;
        a.fillStyle = DRAWFILL_BITMAP;
        return true;
    case SID_LINE_DASH:
        if (!find(DrawDashList(), a.dash)) return false;
        // 2 is the dashed style, also the highest value that SID_LINE_STYLE accepts. Without it
        // the dash would be stored while the line kept its former style.
        a.lineStyle = 2;
        return true;
    default:
        return false;
    }
}

// The name of the attribute's entry; empty for a value of none.
String ListEntryName(const DrawAttr& a, uint16_t nSlot) {
    // The find functions return an index into the list. One at or past the end stands for a value
    // that matches no entry and becomes the empty name, so the list is not read out of range.
    auto name = [](const auto& rList, uint16_t n) { return n < rList.size() ? String(rList[n].pName) : String(); };
    switch (nSlot) {
    case SID_FILL_GRADIENT:
        return name(DrawGradientList(), DrawFindGradient(a.gradient));
    case SID_FILL_HATCH:
        return name(DrawHatchList(), DrawFindHatch(a.hatch));
    case SID_FILL_BITMAP:
        return name(DrawBitmapList(), DrawFindBitmap(a.bitmap));
    // Stands for SID_LINE_DASH, the one other slot the state function passes. A further list slot
    // needs its own case here, or it would be answered with the dash name.
    default:
        return name(DrawDashList(), DrawFindDash(a.dash));
    }
}

// The argument of a toggle: its value when given, else the negation of now.
bool Toggled(const PlxRequest& rReq, uint16_t nSlot, bool bNow) {
    // A given value wins even when it changes nothing: true on text that is already bold keeps it
    // bold, while the same request without an argument clears it.
    if (const auto* p = rReq.GetArgOf<PlxBoolItem>(nSlot)) return p->GetValue();
    return !bNow;
}

}  // namespace

// Maps through the table of the given slot. For SID_INSERT_DRAW value 2 gives 10104, while value 9
// is one past the nine entries and gives 0, as does a slot other than the two.
uint16_t TxDrawToolOfValue(uint16_t nEnumSlot, uint16_t nValue) {
    if (nEnumSlot == SID_INSERT_DRAW) return nValue < std::size(kInsertDrawTools) ? kInsertDrawTools[nValue] : 0;
    if (nEnumSlot == SID_CHOOSE_CONTROLS) return nValue < std::size(kControlTools) ? kControlTools[nValue] : 0;
    return 0;
}

// Rounds to the nearest whole number, halves away from zero. Cutting the fraction instead could
// lose a little on each trip between bar and object.
int32_t TxFontHeightToDrawUnits(int32_t nTwips) { return int32_t(std::lround(nTwips * TXDRAW_TWIPS_TO_UNITS)); }

int32_t TxFontHeightToTwips(int32_t nUnits) { return int32_t(std::lround(nUnits * TXDRAW_UNITS_TO_TWIPS)); }

// ---------------------------------------------------------------------------
// The table view shell: choosing a tool

void TxTabViewShell::ExecuteDraw(PlxRequest& rReq) {
    // The steps are: resolve the request to one tool number, settle the draw mode, store the
    // number together with a new tool object, then choose the sub-shell. The later steps rely on
    // nTool being final.
    TxTabView& rView = GetView();
    TxDrawView* pDraw = rView.GetDrawView();
    if (!pDraw) return;
    uint16_t nTool = rReq.GetSlot();
    // Both enumeration slots carry the tool as an argument. Without one, or with a value that maps
    // to 0, nTool keeps the slot number itself.
    if (nTool == SID_INSERT_DRAW || nTool == SID_CHOOSE_CONTROLS) {
        if (const auto* p = rReq.GetArgOf<PlxUInt16Item>(nTool))
            if (const uint16_t n = TxDrawToolOfValue(nTool, p->GetValue())) nTool = n;
    }
    // Replaced before the comparison with GetDrawFunction(), which holds the replaced number. This
    // is how a second SID_INSERT_TEXTFRAME is recognised as the same tool again, and how the text
    // sub-shell is chosen below.
    if (nTool == SID_INSERT_TEXTFRAME) nTool = TXSLOT_DRAW_TEXT;
    bool bOn = rView.IsDrawMode();
    if (nTool == SID_DRAW_CHANGEWIN) {
        // The tool again, in the window that is now active.
        nTool = GetDrawFunction();
        if (nTool == 0) return;
    } else {
        // The same tool again switches back to the selection.
        if (nTool == GetDrawFunction()) {
            // Suppose another tool is current and 10104 is chosen twice: the first request turns
            // the mode on with 10104, the second turns it off and stores the selection tool.
            // Asking for the selection tool now matches the stored one as well, and the mode goes
            // on again.
            bOn = !bOn;
            nTool = TXSLOT_DRAW_SELECT;
        } else {
            bOn = true;
        }
        rView.SetDrawMode(bOn);
    }
    // The stored number and the tool object are replaced together. The number is what the
    // comparison above, SID_DRAW_CHANGEWIN and GetDrawState go by, so it has to name the tool the
    // view really uses.
    SetDrawFunction(nTool);
    rView.SetDrawTool(TxMakeDrawTool(rView, *pDraw, nTool));
    // The text tool brings its own sub-shell. For the others the draw shell also stays after the
    // mode went off, as long as objects are still marked and its commands have something to act
    // on.
    if (nTool == TXSLOT_DRAW_TEXT)
        SetDrawTextShell(true);
    else
        SetDrawShell(bOn || pDraw->AreObjectsMarked());
    // Both slots are refreshed whichever one was used, because GetDrawState puts the same tool
    // under both.
    InvalidateSlot(SID_INSERT_DRAW);
    InvalidateSlot(SID_CHOOSE_CONTROLS);
    rReq.Done();
}

void TxTabViewShell::GetDrawState(PlxItemSet& rSet) {
    const uint16_t nTool = GetDrawFunction();
    // The selection tool counts in draw mode alone: ExecuteDraw leaves it stored after switching
    // the mode off, and the bars should then show no tool. The item put below holds the tool's
    // slot number, not its index in the tables.
    const bool bShow = nTool != 0 && (nTool != TXSLOT_DRAW_SELECT || GetView().IsDrawMode());
    for (uint16_t nWhich : {uint16_t(SID_CHOOSE_CONTROLS), uint16_t(SID_INSERT_DRAW)})
        if (bShow && rSet.IsInRange(nWhich)) rSet.Put(PlxEnumSlotItem(nWhich, nTool));
}

// Picks the sub-shell from the state of the view, in order of precedence: a running text edit, a
// text edit that has just ended, then a change of the marking. Without a view or a draw view
// nothing counts as marked.
void TxTabViewShell::DrawMarksChanged() {
    TxDrawView* pDraw = pView_ ? pView_->GetDrawView() : nullptr;
    PlxShell* pCurrent = GetSubShell();
    PlxShell* pDrawShell = GetDrawShell();
    PlxShell* pTextShell = GetDrawTextShell();
    const bool bMarked = pDraw && pDraw->AreObjectsMarked();
    const bool bDrawMode = pView_ && pView_->IsDrawMode();
    if (pDraw && pDraw->IsTextEdit()) {
        if (pCurrent != pTextShell) SetDrawTextShell(true);
    } else if (pCurrent == pTextShell) {
        // The text sub-shell is still up although no text is being edited. The draw shell takes
        // over if there are marks or the mode is on; otherwise it is switched off too.
        SetDrawShell(bMarked || bDrawMode);
    } else if (bMarked != bDrawMarked_) {
        // Only a change of the marking switches: another sub-shell (an
        // in-cell edit, a pivot table) stays while the marks stay as they are.
        if (bMarked && pCurrent != pDrawShell) SetDrawShell(true);
        // In draw mode the draw shell stays without marks, since the tool is still in use. A
        // sub-shell other than the draw shell is not removed here.
        if (!bMarked && pCurrent == pDrawShell && !bDrawMode) SetSubShell(nullptr);
    }
    // Stored after each of the branches. An object marked while its text was edited is thus
    // already known when the edit ends, and the next call does not take it for a new marking.
    bDrawMarked_ = bMarked;
    // An open property browser follows the marking.
    if (TxApplication* pApp = TxApplication::Get(); pApp && pApp->GetBrowser() && IsTheViewShell())
        pApp->GetBrowser()->Update();
}

void TxTabViewShell::ExecuteDrawSlot(uint16_t nSlot) { ExecuteSlot(nSlot, false); }

void TxTabViewShell::FormControlClicked(const DrawObject& rControl) {
    // Checked before the consent, so a click on a control without a macro does not bring up the
    // question.
    if (rControl.GetMacro().IsEmpty()) return;
    // Without the user's consent the event does nothing at all.
    if (!rDocShell_.AskMacroConsent(GetDialogParent())) return;
    // A macro that is in no library: the user learns that it did not run.
    if (!TxRunMacroByName(rDocShell_, rControl.GetMacro(), GetDialogParent()))
        InfoBox(GetDialogParent(), TxFileMessage(STR_MACRO_NOT_RUN, rControl.GetMacro())).Execute();
}

bool TxDocShell::AskMacroConsent(Window* pParent) {
    // 0 means not asked yet, 1 refused, 2 granted. The answer is kept in the document shell, so
    // the question appears once for it, and a refusal holds for later clicks as well. Any result
    // other than RET_YES is stored as a refusal.
    if (nMacroConsent_ == 0) {
        const String aText = TxFileMessage(STR_MACRO_CONSENT, GetTitle());
        const bool bYes = QueryBox(pParent, WB_YES_NO | WB_DEF_NO, aText).Execute() == RET_YES;
        nMacroConsent_ = bYes ? 2 : 1;
    }
    return nMacroConsent_ == 2;
}

// ---------------------------------------------------------------------------
// The draw shell

void TxExecuteDrawShell(PlxRequest& rReq, PlxShell&) {
    TxTabViewShell* pShell = TxTabViewShell::GetActiveViewShell();
    TxDrawView* pDraw = DrawViewOf(pShell);
    if (!pDraw) return;
    // Cases that leave the switch by break reach Done() at the end; those that return had nothing
    // to do, were cancelled or lacked a usable argument. A new case has to choose between the two
    // deliberately.
    const uint16_t nSlot = rReq.GetSlot();
    const bool bMarked = pDraw->AreObjectsMarked();
    // A working copy. The attribute cases change their fields in it and pass it on with a mask,
    // and the mask says which fields SetAttributes is to apply.
    DrawAttr aAttr = pDraw->GetMarkedAttr();
    switch (nSlot) {
    case SID_FILL_STYLE:
    case SID_LINE_STYLE:
    case SID_LINE_WIDTH: {
        const auto* p = rReq.GetArgOf<PlxUInt16Item>(nSlot);
        if (!p) return;
        // Values past the last style are cut down to it: 9 becomes DRAWFILL_BITMAP.
        if (nSlot == SID_FILL_STYLE) aAttr.fillStyle = std::min<uint16_t>(p->GetValue(), DRAWFILL_BITMAP);
        // Out of range falls back to 1, not to the highest value: 7 gives 1, whereas 2 stays 2.
        if (nSlot == SID_LINE_STYLE) aAttr.lineStyle = p->GetValue() > 2 ? 1 : p->GetValue();
        if (nSlot == SID_LINE_WIDTH) aAttr.lineWidth = p->GetValue();
        // Only that part: each marked object keeps its other attributes.
        pDraw->SetAttributes(aAttr, nSlot == SID_FILL_STYLE   ? DRAWATTR_FILL_STYLE
                                    : nSlot == SID_LINE_STYLE ? DRAWATTR_LINE_STYLE
                                                              : DRAWATTR_LINE_WIDTH);
        pDraw->InvalidateAttributeSlots();
        break;
    }
    case SID_FILL_COLOR:
    case SID_LINE_COLOR: {
        // The attribute holds a number of the colour table, so a free colour is replaced by its
        // nearest entry, and the state function later reports that entry rather than the colour
        // asked for.
        const auto* p = rReq.GetArgOf<ColorItem>(nSlot);
        if (!p) return;
        (nSlot == SID_FILL_COLOR ? aAttr.fillColor : aAttr.lineColor) = ColorNumber(p->GetValue());
        pDraw->SetAttributes(aAttr, nSlot == SID_FILL_COLOR ? DRAWATTR_FILL_COLOR : DRAWATTR_LINE_COLOR);
        pDraw->InvalidateAttributeSlots();
        break;
    }
    case 10131:
    case 10132:
    case 10133:
    case 10134:
    case 10135:
    case 10136: {
        // Indexed by the slot less 10131: the first three slots set a horizontal value, the last
        // three a vertical one, and the other axis gets 0. Slot 10132 calls AlignMarked(3, 0),
        // slot 10135 AlignMarked(0, 3). Both tables need one entry per case label above, as the
        // index is not checked.
        static const uint16_t aHor[] = {1, 3, 2, 0, 0, 0};
        static const uint16_t aVer[] = {0, 0, 0, 1, 3, 2};
        if (bMarked) pDraw->AlignMarked(aHor[nSlot - 10131], aVer[nSlot - 10131]);
        break;
    }
    // Does nothing by itself; the aligning is done by the six slots above.
    case SID_DRAW_ALIGN:
        return;
    case SID_TO_ABOVE:
    case SID_TO_BELOW:
        if (!bMarked) return;
        pDraw->SetMarkedLayer(nSlot == SID_TO_ABOVE ? TXLAYER_FRONT : TXLAYER_BACK);
        pShell->GetDocShell().PostPaintGridAll();
        break;
    case SID_GROUP:
        pDraw->GroupMarked();
        break;
    case SID_UNGROUP:
        pDraw->UngroupMarked();
        break;
    case SID_TO_TOP:
        pDraw->PutMarkedToTop();
        break;
    case SID_TO_BOTTOM:
        pDraw->PutMarkedToBottom();
        break;
    case SID_FRAME_UP:
        pDraw->MoveMarkedUp();
        break;
    case SID_FRAME_DOWN:
        pDraw->MoveMarkedDown();
        break;
    case SID_SELECT_ALL:
        pDraw->MarkAll();
        break;
    case SID_DELETE:
        pDraw->DeleteMarked();
        // Nothing is marked any more: outside draw mode the cells' commands
        // come back.
        if (!pShell->GetView().IsDrawMode()) pShell->SetDrawShell(false);
        break;
    case SID_ROTATE: {
        // Drag mode 2 is turning, and the slot switches between it and 0. Turning goes with the
        // frame handles, so switching it on during point editing brings them back and refreshes
        // that slot too. Switching it off leaves the handles as they are.
        const uint16_t nMode = pDraw->GetDragMode() == 2 ? 0 : 2;
        pDraw->SetDragMode(nMode);
        pShell->InvalidateSlot(SID_ROTATE);
        if (nMode == 2 && !pDraw->IsFrameHandles()) {
            pDraw->SetFrameHandles(true);
            pShell->InvalidateSlot(SID_EDIT_POINTS);
        }
        pDraw->Repaint();
        break;
    }
    case SID_EDIT_POINTS: {
        // The counterpart of SID_ROTATE: giving up the frame handles starts point editing, which
        // cannot go together with turning, so drag mode 2 falls back to 0. Both cases together
        // keep mode 2 from being left without frame handles.
        const bool bWas = pDraw->IsFrameHandles();
        pDraw->SetFrameHandles(!bWas);
        pShell->InvalidateSlot(SID_EDIT_POINTS);
        if (bWas && pDraw->GetDragMode() == 2) {
            pDraw->SetDragMode(0);
            pShell->InvalidateSlot(SID_ROTATE);
        }
        pDraw->Repaint();
        break;
    }
    case SID_AREA: {
        // With objects marked for them, else for the next new objects.
        TxDrawAreaDialog aDlg(pShell->GetDialogParent(), aAttr);
        // Cancelling leaves before the copy is written back, so neither the objects nor the
        // attribute slots are touched.
        if (aDlg.Execute() != RET_OK) return;
        aDlg.GetAttr(aAttr);
        pDraw->SetAttributes(aAttr, DRAWATTR_AREA);
        pDraw->InvalidateAttributeSlots();
        break;
    }
    case SID_LINE: {
        TxDrawLineDialog aDlg(pShell->GetDialogParent(), aAttr);
        if (aDlg.Execute() != RET_OK) return;
        aDlg.GetAttr(aAttr);
        pDraw->SetAttributes(aAttr, DRAWATTR_LINE);
        pDraw->InvalidateAttributeSlots();
        break;
    }
    case SID_FILL_GRADIENT:
    case SID_FILL_HATCH:
    case SID_FILL_BITMAP:
    case SID_LINE_DASH: {
        // The entry of the list by its name; the fill or line takes it.
        const auto* p = rReq.GetArgOf<PlxStringItem>(nSlot);
        // A missing argument or a name outside the list ends the command with the objects
        // unchanged.
        if (!p || !SetListEntry(aAttr, nSlot, p->GetValue())) return;
        // Two flags each, because SetListEntry changed two fields: the entry itself and the style
        // that makes it show. With the entry's flag alone, an object of another fill style would
        // not be switched to it.
        pDraw->SetAttributes(aAttr, nSlot == SID_FILL_GRADIENT ? DRAWATTR_FILL_STYLE | DRAWATTR_GRADIENT
                                    : nSlot == SID_FILL_HATCH  ? DRAWATTR_FILL_STYLE | DRAWATTR_HATCH
                                    : nSlot == SID_FILL_BITMAP ? DRAWATTR_FILL_STYLE | DRAWATTR_BITMAP
                                                               : DRAWATTR_LINE_STYLE | DRAWATTR_DASH);
        pDraw->InvalidateAttributeSlots();
        break;
    }
    case SID_TRANSFORM: {
        if (!bMarked) return;
        // The dialog starts from the rectangle around the marked objects; the new rectangle and
        // the angle are applied in one call.
        TxDrawTransformDialog aDlg(pShell->GetDialogParent(), pDraw->GetMarkedRect());
        if (aDlg.Execute() != RET_OK) return;
        pDraw->TransformMarked(aDlg.GetRect(), aDlg.GetAngle());
        break;
    }
    case SID_CUT:
        pDraw->CutMarked();
        // As after deleting: the draw shell goes unless draw mode still needs it.
        if (!pShell->GetView().IsDrawMode()) pShell->SetDrawShell(false);
        break;
    case SID_COPY:
        pDraw->CopyMarked();
        break;
    default:
        return;
    }
    rReq.Done();
}

void TxGetDrawShellState(PlxItemSet& rSet, PlxShell&) {
    TxDrawView* pDraw = DrawViewOf(TxTabViewShell::GetActiveViewShell());
    if (!pDraw) return;
    // Read once for the whole set, so the values reported in one call belong together.
    const DrawAttr a = pDraw->GetMarkedAttr();
    PlxWhichIterator aIter(rSet);
    // The set determines which slots are asked for; a which number of 0 ends the walk. Slots
    // without a case here are left as they are in the set.
    for (uint16_t n = aIter.FirstWhich(); n; n = aIter.NextWhich()) {
        switch (n) {
        case SID_FILL_STYLE:
            rSet.Put(PlxUInt16Item(n, a.fillStyle));
            break;
        case SID_LINE_STYLE:
            rSet.Put(PlxUInt16Item(n, a.lineStyle));
            break;
        case SID_LINE_WIDTH:
            // The attribute is wider than the item. Without the limit a width of 70000 would wrap
            // to 4464 in the cast; with it 65535 is reported.
            rSet.Put(PlxUInt16Item(n, uint16_t(std::min<int32_t>(a.lineWidth, 0xFFFF))));
            break;
        case SID_FILL_COLOR:
            rSet.Put(ColorItem(n, Color(ColorName(a.fillColor))));
            break;
        case SID_FILL_GRADIENT:
        case SID_FILL_HATCH:
        case SID_FILL_BITMAP:
        case SID_LINE_DASH:
            rSet.Put(PlxStringItem(n, ListEntryName(a, n)));
            break;
        case SID_LINE_COLOR:
            rSet.Put(ColorItem(n, Color(ColorName(a.lineColor))));
            break;
        case SID_ROTATE:
            rSet.Put(PlxBoolItem(n, pDraw->GetDragMode() == 2));
            break;
        case SID_EDIT_POINTS:
            // Negated, since point editing is on exactly when the frame handles are off.
            rSet.Put(PlxBoolItem(n, !pDraw->IsFrameHandles()));
            break;
        case SID_CUT:
        case SID_COPY:
            // Nothing is put for these two: without marks they are disabled, with marks they keep
            // their default state.
            if (!pDraw->AreObjectsMarked()) rSet.DisableItem(n);
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// The text object bar: the attributes of the object being written into

void TxExecuteDrawText(PlxRequest& rReq, PlxShell&) {
    TxTabViewShell* pShell = TxTabViewShell::GetActiveViewShell();
    TxDrawView* pDraw = DrawViewOf(pShell);
    DrawObject* pObj = pDraw ? pDraw->GetTextEditObject() : nullptr;
    // The bar acts on the object whose text is being edited, not on the marked ones, so outside a
    // text edit the request is dropped.
    if (!pObj) return;
    const uint16_t nSlot = rReq.GetSlot();
    // A copy, so the returns for a missing argument or an unknown slot below leave the object
    // untouched. It changes in the one SetAttr call at the end.
    DrawAttr a = pObj->GetAttr();
    switch (nSlot) {
    // Weight 8 is bold and 5 the weight without it. Any other weight counts as not bold, so
    // toggling a 6 gives 8, and toggling again gives 5, not 6.
    case SID_BOLD:
        // A macro's argument says which; without one the weight toggles.
        a.weight = Toggled(rReq, nSlot, a.weight == 8) ? 8 : 5;
        break;
    case SID_ITALIC:
        // Posture 2 is italic and 0 upright; a 1 is taken as not italic and toggles to 2.
        a.posture = Toggled(rReq, nSlot, a.posture == 2) ? 2 : 0;
        break;
    case SID_UNDERLINE:
        a.underline = Toggled(rReq, nSlot, a.underline == 1) ? 1 : 0;
        break;
    case SID_CONTOUR:
        // Any non-zero contour counts as on here, unlike the three above, which compare with one
        // exact value.
        a.contour = Toggled(rReq, nSlot, a.contour != 0) ? 1 : 0;
        break;
    case SID_FONT_HEIGHT: {
        const auto* p = rReq.GetArgOf<FontHeightItem>(nSlot);
        if (!p) return;
        a.fontHeight = TxFontHeightToDrawUnits(p->GetHeight());
        break;
    }
    case SID_TEXT_COLOR: {
        const auto* p = rReq.GetArgOf<ColorItem>(nSlot);
        if (!p) return;
        a.textColor = ColorNumber(p->GetValue());
        break;
    }
    default:
        return;
    }
    // The text edit takes the attributes with its text, as one step.
    pObj->SetAttr(a);
    pDraw->Repaint();
    for (uint16_t n : {uint16_t(SID_BOLD), uint16_t(SID_ITALIC), uint16_t(SID_UNDERLINE), uint16_t(SID_TEXT_COLOR), uint16_t(10007), uint16_t(SID_FONT_HEIGHT)})
        pShell->InvalidateSlot(n);
    rReq.Done();
}

void TxGetDrawTextState(PlxItemSet& rSet, PlxShell&) {
    TxDrawView* pDraw = DrawViewOf(TxTabViewShell::GetActiveViewShell());
    const DrawObject* pObj = pDraw ? pDraw->GetTextEditObject() : nullptr;
    if (!pObj) return;
    const DrawAttr& a = pObj->GetAttr();
    PlxWhichIterator aIter(rSet);
    for (uint16_t n = aIter.FirstWhich(); n; n = aIter.NextWhich()) {
        switch (n) {
        case SID_BOLD:
            // These tests are the same as in TxExecuteDrawText, so a button shows precisely the
            // state that the next toggle negates. Change them in both places.
            rSet.Put(PlxBoolItem(n, a.weight == 8));
            break;
        case SID_ITALIC:
            rSet.Put(PlxBoolItem(n, a.posture == 2));
            break;
        case SID_UNDERLINE:
            rSet.Put(PlxBoolItem(n, a.underline == 1));
            break;
        case SID_CONTOUR:
            rSet.Put(PlxBoolItem(n, a.contour != 0));
            break;
        case SID_FONT_HEIGHT:
            // The object keeps drawing units, so the height is converted back into the twips that
            // the bar works with.
            rSet.Put(FontHeightItem(n, uint16_t(TxFontHeightToTwips(a.fontHeight)), 100));
            break;
        case SID_TEXT_COLOR:
            rSet.Put(ColorItem(n, Color(ColorName(a.textColor))));
            break;
        default:
            break;
        }
    }
}

// Cut, copy and paste of cells, paste special, and moving or copying cells
// by dragging. The program's clip document holds what was copied; the
// system clipboard gets a TxClipboardData over it, which makes the
// clipboard's formats only when another program (or a paste) asks.
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/TxCell.h"
#include "core/TxColumn.h"
#include "core/TxDatabaseRange.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxNamedRange.h"
#include "obgui/Application.h"
#include "obgui/Clipboard.h"
#include "view/TxClipboard.h"
#include "view/TxClipboardData.h"
#include "view/TxTabView.h"
#include "view/TxUndoClipboard.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

// Carries blocks of cells between documents, the clipboard and drag sources by way of a clip
// document. PasteFromClipboard prefers the program's own clip document and otherwise lets
// PasteData choose by format; DropData leads to MoveBlockTo, PasteFromDocument or PasteDropData.
// The changes to cells share a pattern: find the area, refuse before anything is altered, copy the
// old cells to an undo document, change, then paint and broadcast. The clip origin and the draw
// hook are shared by the whole program: a copy to the system clipboard sets the origin, and a
// linked paste reads it.
constexpr uint16_t MAXCOL = 255;
// The limits are the last valid indices, not counts: 8191 is the 8192nd row, so range tests use >
// and never >=.
constexpr uint16_t MAXROW = 8191;
constexpr uint16_t MAXTAB = 255;
constexpr uint16_t MERGED_OR_COVERED = 6;  // mask of HasAttrib

// Returns a reference to the static pointer, so that the setter can assign through it. It is null
// until a hook is set, and PasteData then refuses drawings and graphics.
TxClipboardDrawHook*& DrawHook() {
    static TxClipboardDrawHook* p = nullptr;
    return p;
}

// Empty after a cut, filled after a copy to the system clipboard. PasteSpecial builds its links
// from it.
TxClipOrigin& ClipOrigin() {
    static TxClipOrigin a;
    return a;
}

void Order(uint16_t& a, uint16_t& b) {
    if (a > b) std::swap(a, b);
}

// The tables that take part: the selected ones between t1 and t2.
bool IsAreaEditable(const TxDocument& rDoc, uint16_t t1, uint16_t t2, uint16_t c1, uint16_t r1, uint16_t c2,
                    uint16_t r2) {
    // The counter is wider than the table numbers, so that t <= t2 can end the loop even for the
    // largest 16-bit t2. Numbers without a table are passed over.
    for (uint32_t t = t1; t <= t2; ++t)
        if (rDoc.HasTable(uint16_t(t)) && !rDoc.IsBlockEditable(uint16_t(t), c1, r1, c2, r2)) return false;
    return true;
}

// Only the table is selected while it lives; the selection comes back.
class OnlyTableSelected {
public:
    // Saves each table's flag before changing it, in one pass. The document must outlive this
    // object, and the tables must keep their number and order until the destructor runs, as the
    // flags are put back by index.
    OnlyTableSelected(TxDocument& rDoc, uint16_t nTab) : rDoc_(rDoc) {
        for (uint16_t t = 0; t < rDoc.GetTableCount(); ++t) {
            aWas_[t] = rDoc.IsTableSelected(t);
            rDoc.SetTableSelected(t, t == nTab);
        }
    }
    ~OnlyTableSelected() {
        for (uint16_t t = 0; t < rDoc_.GetTableCount(); ++t) rDoc_.SetTableSelected(t, aWas_[t]);
    }
    // A copy would put the selection back a second time, at a moment nobody expects.
    OnlyTableSelected(const OnlyTableSelected&) = delete;
    OnlyTableSelected& operator=(const OnlyTableSelected&) = delete;

private:
    TxDocument& rDoc_;
    // One flag for each possible table number, 0 to MAXTAB.
    bool aWas_[MAXTAB + 1] = {};
};

// Cell texts of a clipboard text: CR or CR LF end a line (a LF at the
// start of a line is dropped), TAB separates the cells of a line and a
// trailing TAB adds none. fn(column offset, row offset, text).
template <typename Fn>
void ForEachTextCell(const std::string& rText, Fn fn) {
    // For "a", TAB, "b", CR, LF, "c" the calls are (0,0,a), (1,0,b) and (0,1,c): the CR ends the
    // first line and the LF is skipped when the second one starts.
    size_t nPos = 0;
    uint32_t nRow = 0;
    const size_t n = rText.size();
    while (nPos < n) {
        if (rText[nPos] == '\n') ++nPos;
        size_t nEnd = rText.find('\r', nPos);
        if (nEnd == std::string::npos) nEnd = n;
        // A lone LF ends a line too: other programs offer their lines so.
        const size_t nLf = rText.find('\n', nPos);
        if (nLf != std::string::npos && nLf < nEnd) nEnd = nLf;
        uint32_t nCol = 0;
        size_t nCell = nPos;
        // Two TABs in a row give an empty cell between them, but an empty line gives no call at
        // all and just moves the row on.
        while (nCell < nEnd) {
            size_t nTab = rText.find('\t', nCell);
            // A TAB found behind the line's end belongs to a later line.
            if (nTab == std::string::npos || nTab > nEnd) nTab = nEnd;
            // The view points into rText, so fn must copy what it wants to keep beyond the text's
            // life.
            fn(nCol, nRow, std::string_view(rText.data() + nCell, nTab - nCell));
            ++nCol;
            nCell = nTab + 1;
        }
        ++nRow;
        nPos = nEnd + 1;
        if (nEnd == n) break;
    }
}

// A number as the formula scanner reads it back in the user's locale.
String NumberText(TxDocument& rDoc, uint16_t nCol, uint16_t nRow, uint16_t nTab) {
    String s;
    rDoc.GetInputString(nCol, nRow, nTab, s);
    return s;
}

}  // namespace

// Only the pointer is kept: the hook has to live as long as pastes may use it, and null switches
// it off.
void TxSetClipboardDrawHook(TxClipboardDrawHook* pHook) { DrawHook() = pHook; }

// The reference shows the shared origin itself, so its contents change with the next copy or cut
// to the system clipboard.
const TxClipOrigin& TxGetClipOrigin() { return ClipOrigin(); }

// ---------------------------------------------------------------------------
// Cut and copy

void TxViewFunc::CopyToClipboard(TxDocument* pClip, bool bCut) {
    TxDocument& rDoc = GetDocument();
    const bool bSystem = !pClip;
    if (bSystem) pClip = GetClipDocument();
    if (!pClip) return;
    uint16_t c1, r1, t1, c2, r2, t2;
    if (!GetSingleArea(c1, r1, t1, c2, r2, t2)) {
        ShowMessage(TXMSG_SEVERAL_AREAS);
        return;
    }
    Order(c1, c2);
    Order(r1, r2);
    // The previous data object may refer to the clip document: it goes
    // before the clip document changes.
    if (bSystem) ObClipboard::SetDataObject(nullptr);
    rDoc.CopyToClip(c1, r1, c2, r2, bCut, pClip);
    if (bSystem) {
        TxClipOrigin& r = ClipOrigin();
        // Cleared first, so that a cut leaves no origin behind and a later linked paste is
        // refused: the cells it would refer to are gone.
        r = TxClipOrigin();
        if (!bCut) {
            r.pDoc = &rDoc;
            rDoc.GetTableName(GetTable(), r.aTableName);
            r.nCol = c1;
            r.nRow = r1;
        }
        // Offered last, when the clip document already holds the new cells.
        ObClipboard::SetDataObject(std::make_shared<TxClipboardData>(pClip, false));
    }
}

// The order matters: the copy to the clip comes before the deletion, and so do the undo copy and
// the question about lines, since all three read the cells that are about to go.
void TxViewFunc::CutToClipboard(TxDocument* pClip, bool bRecordUndo) {
    TxDocument& rDoc = GetDocument();
    if (!IsMarkEditable()) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return;
    }
    uint16_t c1, r1, t1, c2, r2, t2;
    if (!GetSingleArea(c1, r1, t1, c2, r2, t2)) {
        ShowMessage(TXMSG_SEVERAL_AREAS);
        return;
    }
    Order(c1, c2);
    Order(r1, r2);
    Order(t1, t2);
    // DeleteSelection works on the mark, so a lone cursor cell is made a mark of one cell first.
    if (!rDoc.IsMarked()) {
        RestartMarking();
        rDoc.SetMarkArea(c1, r1, t1, c2, r2, t2);
    }
    CopyToClipboard(pClip, true);
    // Merged cells that reach out of the block widen the area for undo and painting; the clip was
    // filled before and keeps the block as marked.
    rDoc.ExtendMerge(c1, r1, c2, r2, t1, false);
    if (bRecordUndo) {
        auto pUndoDoc = TxMakeUndoDocument(rDoc, t1, t2, false, false);
        rDoc.CopyToDocument(c1, r1, t1, c2, r2, t2, IDF_ALL, false, *pUndoDoc);
        RecordUndo(rShell_, new TxUndoCut(&rShell_, TxAddress(c1, r1, t1), TxAddress(c2, r2, t2), std::move(pUndoDoc)));
    }
    // Asked while the lines still exist. Lines at the edge show in the neighbouring cells, so the
    // painted area grows by one.
    const bool bHadLines = rDoc.HasLines(c1, r1, t1, c2, r2, t2);
    HideCursors();
    // The deletion runs on a multi mark; MarkToSimple afterwards gives the user the same kind of
    // mark back.
    rDoc.MarkToMulti();
    rDoc.DeleteSelection(IDF_ALL);
    rDoc.MarkToSimple();
    rDoc.SetDirty();
    rShell_.SetDocumentModified(true);
    rShell_.PostPaint(c1, r1, t1, c2, r2, t2, PAINT_GRID, bHadLines ? 1 : 0);
    BroadcastDocChanged(rShell_);
    ShowCursors();
}

// ---------------------------------------------------------------------------
// Paste

void TxViewFunc::PasteFromClipboard() {
    if (IsClipDocumentOnClipboard()) {
        PasteFromDocument(IDF_ALL, nullptr);
        return;
    }
    ObDataObjectRef xData = ObClipboard::GetDataObject();
    if (xData)
        for (uint32_t n : {OB_FORMAT_DRAWING, OB_FORMAT_PRIVATE, OB_FORMAT_STRING, OB_FORMAT_RTF, OB_FORMAT_GDIMETAFILE,
                           OB_FORMAT_BITMAP})
            if (xData->HasFormat(n)) {
                if (!PasteData(n, *xData, rState_.GetCurX(), rState_.GetCurY(), nullptr)) Sound::Beep();
                return;
            }
    Sound::Beep();
}

// Format 0 stands for the program's own cells when they are on the clipboard. A named format goes
// through the data object even then, so the user can have the own cells pasted as text.
void TxViewFunc::PasteFormat(uint32_t nFormat) {
    if (nFormat == 0 && IsClipDocumentOnClipboard()) {
        PasteFromDocument(IDF_ALL, nullptr);
        return;
    }
    ObDataObjectRef xData = ObClipboard::GetDataObject();
    if (!xData || !PasteData(nFormat, *xData, rState_.GetCurX(), rState_.GetCurY(), nullptr)) Sound::Beep();
}

// Same order of formats as PasteFromClipboard, but a failure is returned to the caller rather than
// sounded, and the drop position is passed on for drawings and graphics.
bool TxViewFunc::PasteDropData(ObDataObject& rData, uint16_t nCol, uint16_t nRow, const Point* pPoint) {
    for (uint32_t n : {OB_FORMAT_DRAWING, OB_FORMAT_PRIVATE, OB_FORMAT_STRING, OB_FORMAT_RTF, OB_FORMAT_GDIMETAFILE,
                       OB_FORMAT_BITMAP})
        if (rData.HasFormat(n)) return PasteData(n, rData, nCol, nRow, pPoint);
    return false;
}

bool TxViewFunc::PasteData(uint32_t nFormat, ObDataObject& rData, uint16_t nCol, uint16_t nRow,
                           const Point* pPoint) {
    if (!rData.HasFormat(nFormat)) return false;
    switch (nFormat) {
    case OB_FORMAT_PRIVATE: {
        // The bytes on the clipboard, not the program's own clip document:
        // they may come from another run of the program.
        ObDataMedium aMedium(OB_FORMAT_PRIVATE);
        // Owns the document read from the bytes, and so has to live until PasteFromDocument
        // returns.
        TxClipboardData::NativeClip aClip;
        if (!rData.GetData(aMedium) ||
            !TxClipboardData::ReadNative(aMedium.aBytes.data(), aMedium.aBytes.size(), aClip)) {
            ShowMessage(TXMSG_CLIP_DAMAGED);
            return false;
        }
        // PasteFromDocument takes its target from the mark or the cursor, not from nCol and nRow,
        // so the cell is made current first.
        ShowCell(nCol, nRow);
        PasteFromDocument(IDF_ALL, aClip.pClip.get());
        // True means that the bytes could be read; if the paste itself is refused,
        // PasteFromDocument has told the user.
        return true;
    }
    case OB_FORMAT_STRING: {
        std::string aText;
        return rData.GetText(aText) && PasteText(aText, nCol, nRow);
    }
    case OB_FORMAT_RTF:
        // Rich text from outside comes as its plain text where one is
        // offered beside it; the text formats above come first.
        return false;
    case OB_FORMAT_BITMAP:
    case OB_FORMAT_GDIMETAFILE:
    case OB_FORMAT_DRAWING: {
        // Graphics need the hook. Without it the medium is not even fetched.
        if (!DrawHook()) return false;
        ObDataMedium aMedium(nFormat);
        if (!rData.GetData(aMedium)) return false;
        if (nFormat == OB_FORMAT_DRAWING) return DrawHook()->InsertObjects(*this, aMedium.aBytes, nCol, nRow, pPoint);
        return DrawHook()->InsertGraphic(*this, nFormat, aMedium.aBytes, nCol, nRow, pPoint);
    }
    default:
        return false;
    }
}

// Runs over the text first to measure and later to write, because the whole target must be known,
// checked and saved before the first cell changes.
bool TxViewFunc::PasteText(const std::string& rText, uint16_t nCol, uint16_t nRow) {
    TxDocument& rDoc = GetDocument();
    const uint16_t nTab = GetTable();
    // First pass: the area written.
    uint32_t nLastCol = nCol, nLastRow = nRow;
    bool bCut = false;
    ForEachTextCell(rText, [&](uint32_t dc, uint32_t dr, std::string_view) {
        // Added in 32 bits, so that a long text cannot wrap round to the top of the table. From
        // row 8190, five lines of text fill rows 8190 and 8191, and the other three are cut.
        const uint32_t c = nCol + dc, r = nRow + dr;
        if (c > MAXCOL || r > MAXROW) {
            bCut = true;
            return;
        }
        nLastCol = std::max(nLastCol, c);
        nLastRow = std::max(nLastRow, r);
    });
    // Rows that hold no cell but lie beyond the table are cut too.
    {
        uint32_t nRows = 0;
        ForEachTextCell(rText, [&](uint32_t, uint32_t dr, std::string_view) { nRows = std::max(nRows, dr + 1); });
        if (nRows && nRow + nRows - 1 > MAXROW) bCut = true;
    }
    const uint16_t c2 = uint16_t(nLastCol), r2 = uint16_t(nLastRow);
    // The check covers the whole rectangle, including cells that shorter lines leave untouched.
    if (!rDoc.IsBlockEditable(nTab, nCol, nRow, c2, r2)) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return false;
    }
    auto pUndoDoc = TxMakeUndoDocument(rDoc, nTab, nTab, false, false);
    // Must precede the writing loop; contents suffice, and the same flag is handed to the undo
    // action.
    rDoc.CopyToDocument(nCol, nRow, nTab, c2, r2, nTab, IDF_CONTENTS, false, *pUndoDoc);
    HideCursors();
    String aCell;
    ForEachTextCell(rText, [&](uint32_t dc, uint32_t dr, std::string_view s) {
        const uint32_t c = nCol + dc, r = nRow + dr;
        // The same limits as in the first pass, so nothing is written outside the area that was
        // checked and saved.
        if (c > MAXCOL || r > MAXROW) return;
        // A cell holds at most 65535 characters.
        aCell = String(s.data(), uint16_t(std::min<size_t>(s.size(), 0xFFFF)));
        // The text is taken as if typed: PasteSpecial relies on the same call to turn "=" texts
        // into formulas.
        rDoc.SetString(uint16_t(c), uint16_t(r), nTab, aCell);
    });
    RecordUndo(rShell_, new TxUndoPaste(&rShell_, TxAddress(nCol, nRow, nTab), TxAddress(c2, r2, nTab),
                                        std::move(pUndoDoc), IDF_CONTENTS, {}));
    rShell_.SetDocumentModified(true);
    rShell_.PostPaint(nCol, nRow, nTab, c2, r2, nTab, PAINT_GRID, 0);
    BroadcastDocChanged(rShell_);
    ShowCursors();
    // A cut text still counts as pasted; the message comes last, when the cells are already shown.
    if (bCut) ShowMessage(TXMSG_PASTE_TEXT_CUT);
    return true;
}

// The target comes from the mark, or from the cursor if there is none. It is worked out in steps,
// first from the clip's size, then from merged cells in the clip, then from merged cells in the
// target, and the checks follow when it is final.
void TxViewFunc::PasteFromDocument(uint16_t nFlags, TxDocument* pClip) {
    TxDocument& rDoc = GetDocument();
    TxDocument* pSource = pClip ? pClip : GetClipDocument();
    if (!pSource || !pSource->IsClipboard() || pSource->GetTableCount() == 0) {
        Sound::Beep();
        return;
    }
    uint16_t w = 0, h = 0;
    // w and h are distances from the first to the last cell, not counts: a clip of three columns
    // has w = 2.
    pSource->GetClipSize(w, h);
    const bool bCut = pSource->IsCutMode();
    // Several marked areas are accepted if they make up one rectangle; otherwise there is no
    // single target to paste into.
    if (rDoc.IsMultiMarked()) {
        rDoc.MarkToSimple();
        if (rDoc.IsMultiMarked()) {
            ShowMessage(TXMSG_PASTE_MULTI_MARK);
            return;
        }
    }
    const uint16_t nTab = GetTable();
    uint16_t c1, r1, t1, c2, r2, t2;
    uint32_t e2, f2;
    if (rDoc.IsMarked()) {
        rDoc.GetMarkArea(c1, r1, t1, c2, r2, t2);
        Order(c1, c2);
        Order(r1, r2);
        Order(t1, t2);
        // A smaller clip repeats over the mark; a larger one sets the size.
        e2 = (c2 - c1 <= w) ? uint32_t(c1) + w : c2;
        f2 = (r2 - r1 <= h) ? uint32_t(r1) + h : r2;
    } else {
        c1 = rState_.GetCurX(), r1 = rState_.GetCurY(), t1 = t2 = nTab;
        e2 = uint32_t(c1) + w, f2 = uint32_t(r1) + h;
    }
    // Merged cells reaching out of the clip widen the target.
    uint16_t cc = 0, cr = 0;
    pSource->GetClipStart(cc, cr);
    uint16_t nFirstClipTab = 0;
    while (nFirstClipTab < MAXTAB && !pSource->HasTable(nFirstClipTab)) ++nFirstClipTab;
    // Kept inside the table before ExtendMerge is asked, which works on 16-bit positions that must
    // exist.
    uint16_t ec = uint16_t(std::min<uint32_t>(cc + w, MAXCOL)), er = uint16_t(std::min<uint32_t>(cr + h, MAXROW));
    const uint16_t ec0 = ec, er0 = er;
    const bool bClipMerged = pSource->HasAttrib(cc, cr, nFirstClipTab, ec, er, nFirstClipTab, MERGED_OR_COVERED);
    pSource->ExtendMerge(cc, cr, ec, er, nFirstClipTab, false);
    // Just the growth is added: a merged cell that reaches two columns out of the clip moves the
    // target's end by two.
    e2 += ec - ec0;
    f2 += er - er0;
    // Tested in 32 bits, before the values are narrowed; afterwards an overflow could no longer be
    // seen.
    if (e2 > MAXCOL || f2 > MAXROW) {
        Sound::Beep();
        return;
    }
    c2 = uint16_t(e2), r2 = uint16_t(f2);
    // c2 and r2 are passed on from table to table, so the final area holds the merged cells of
    // every table in the range.
    for (uint32_t t = t1; t <= t2; ++t) rDoc.ExtendMerge(c1, r1, c2, r2, uint16_t(t), false);
    if (!IsAreaEditable(rDoc, t1, t2, c1, r1, c2, r2)) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return;
    }
    // Merged cells from the clip cannot be laid over existing ones without tearing those apart.
    if (bClipMerged && rDoc.HasOverlapped(c1, r1, t1, c2, r2, t2)) {
        ShowMessage(TXMSG_PASTE_MERGE_OVER_MERGED);
        return;
    }
    const bool bWholeCols = r1 == 0 && r2 == MAXROW;
    const bool bWholeRows = c1 == 0 && c2 == MAXCOL;
    auto pUndoDoc = TxMakeUndoDocument(rDoc, t1, t2, bWholeCols, bWholeRows);
    rDoc.CopyToDocument(c1, r1, t1, c2, r2, t2, nFlags, false, *pUndoDoc);
    // Cut cells take the references to them along, anywhere in the document.
    TxUndoPaste::Lists aBefore = TxSaveLists(rDoc, bCut && (nFlags & IDF_CONTENTS));
    // A copied clip leaves existing references where they are, so undo has no lists to put back.
    if (!bCut) aBefore = {};

    const bool bHadLines = rDoc.HasLines(c1, r1, t1, c2, r2, t2);
    RestartMarking();
    // CopyFromClip fills the mark, which is why the enlarged area becomes the mark first.
    rDoc.SetMarkArea(c1, r1, t1, c2, r2, t2);
    HideCursors();
    rDoc.CopyFromClip(nFlags, nullptr, pSource);
    for (uint32_t t = t1; t <= t2; ++t) {
        // Works on copies, since c2 and r2 must stay the area that was saved for the undo action
        // below.
        uint16_t x2 = c2, y2 = r2;
        rDoc.ExtendMerge(c1, r1, x2, y2, uint16_t(t), true);
    }
    ShowCursors();

    RecordUndo(rShell_, new TxUndoPaste(&rShell_, TxAddress(c1, r1, t1), TxAddress(c2, r2, t2), std::move(pUndoDoc),
                                        nFlags, std::move(aBefore)));
    rDoc.SetDirty();
    rShell_.SetDocumentModified(true);
    uint16_t nParts = PAINT_GRID, x2 = c2, y2 = r2;
    // Whole columns may bring their widths along, which shifts everything to their right: the
    // painting runs to the last column and includes the top header. Whole rows do the same
    // downwards.
    if (bWholeCols) nParts |= PAINT_TOP, x2 = MAXCOL;
    if (bWholeRows) nParts |= PAINT_LEFT, y2 = MAXROW;
    rShell_.PostPaint(c1, r1, t1, x2, y2, t2, nParts, bHadLines ? 1 : 0);
    BroadcastDocChanged(rShell_);
    AdjustMarkedRowHeights(true);
}

// Without any special option this is a plain paste. Otherwise the former cells are noted, the clip
// is pasted as links, transposed or as it is, and a second pass combines the result with what was
// there.
void TxViewFunc::PasteSpecial(const TxPasteSpecial& rChoice, TxDocument* pClip) {
    TxDocument* pSource = pClip ? pClip : GetClipDocument();
    if (!rChoice.bTranspose && !rChoice.bLink && !rChoice.bSkipEmpty && rChoice.nOperation == PASTE_OP_NONE) {
        PasteFromDocument(rChoice.nFlags, pSource);
        return;
    }
    TxDocument& rDoc = GetDocument();
    if (!pSource || !pSource->IsClipboard() || pSource->GetTableCount() == 0) {
        Sound::Beep();
        return;
    }
    const TxClipOrigin& rOrigin = ClipOrigin();
    uint16_t nOriginTab = 0;
    // The table is looked up by name because its number may have changed since the copy. A clip
    // passed in by the caller has no known origin, so it cannot be linked.
    if (rChoice.bLink && (pClip || rOrigin.pDoc != &rDoc || !rDoc.GetTableIndex(rOrigin.aTableName, nOriginTab))) {
        // Links refer to cells of this document that were copied, not cut.
        Sound::Beep();
        return;
    }
    uint16_t w = 0, h = 0, cc = 0, cr = 0;
    pSource->GetClipSize(w, h);
    pSource->GetClipStart(cc, cr);
    uint16_t nClipTab = 0;
    while (nClipTab < MAXTAB && !pSource->HasTable(nClipTab)) ++nClipTab;
    const uint16_t nTab = GetTable();
    uint16_t c1 = rState_.GetCurX(), r1 = rState_.GetCurY();
    if (rDoc.IsMarked()) {
        uint16_t x1, y1, t1, x2, y2, t2;
        rDoc.GetMarkArea(x1, y1, t1, x2, y2, t2);
        // Just the upper left corner of the mark counts; the clip is pasted once and does not
        // repeat over a larger mark.
        c1 = std::min(x1, x2), r1 = std::min(y1, y2);
    }
    // Transposing swaps the sides: a clip with w = 4 and h = 1 needs nW = 1 and nH = 4.
    const uint32_t nW = rChoice.bTranspose ? h : w, nH = rChoice.bTranspose ? w : h;
    if (c1 + nW > MAXCOL || r1 + nH > MAXROW) {
        Sound::Beep();
        return;
    }
    const uint16_t c2 = uint16_t(c1 + nW), r2 = uint16_t(r1 + nH);
    if (!rDoc.IsBlockEditable(nTab, c1, r1, c2, r2)) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return;
    }
    auto pUndoDoc = TxMakeUndoDocument(rDoc, nTab, nTab, false, false);
    // Everything is saved, whatever flags were chosen: the second pass also reads the former
    // numbers and contents from this copy.
    rDoc.CopyToDocument(c1, r1, nTab, c2, r2, nTab, IDF_ALL, false, *pUndoDoc);
    // Cut cells take the references to them along, anywhere in the document.
    const bool bContents = rChoice.nFlags & IDF_CONTENTS;
    TxUndoPaste::Lists aBefore;
    if (pSource->IsCutMode() && bContents) aBefore = TxSaveLists(rDoc, true);

    // What each target cell held: its kind, and its number or formula as the
    // user would type it.
    struct Former {
        uint16_t nType;
        String aInput;
    };
    std::vector<Former> aFormer;
    aFormer.reserve(size_t(nW + 1) * (nH + 1));
    // Has to run before the paste, which overwrites these cells. Row by row, as the index below
    // expects.
    for (uint32_t r = r1; r <= r2; ++r)
        for (uint32_t c = c1; c <= c2; ++c) {
            Former a{rDoc.GetCellType(uint16_t(c), uint16_t(r), nTab), String()};
            if (a.nType == CELLTYPE_FORMULA)
                rDoc.GetFormula(uint16_t(c), uint16_t(r), nTab, a.aInput);
            else if (a.nType == CELLTYPE_VALUE)
                a.aInput = NumberText(rDoc, uint16_t(c), uint16_t(r), nTab);
            aFormer.push_back(std::move(a));
        }
    auto Former = [&](uint16_t c, uint16_t r) -> const struct Former& {
        // With nW = 2 a row has three entries, so the cell one column right and two rows down from
        // the corner is entry 2 * 3 + 1 = 7. Cells outside the target must not be asked for.
        return aFormer[size_t(r - r1) * (nW + 1) + (c - c1)];
    };

    RestartMarking();
    HideCursors();
    {
        // Keeps other selected tables out of the paste. The braces end its life before the second
        // pass, which names its table in each call.
        OnlyTableSelected aOnly(rDoc, nTab);
        if (rChoice.bLink) {
            // Absolute references to the copied cells; attributes as chosen.
            if (rChoice.nFlags & IDF_ATTRIB) {
                rDoc.SetMarkArea(c1, r1, nTab, c2, r2, nTab);
                rDoc.CopyFromClip(IDF_ATTRIB, nullptr, pSource);
            }
            for (uint32_t i = 0; i <= w; ++i)
                for (uint32_t j = 0; j <= h; ++j) {
                    // i counts the clip's columns and j its rows; transposed, the column offset
                    // becomes the row offset.
                    const uint16_t c = uint16_t(c1 + (rChoice.bTranspose ? j : i));
                    const uint16_t r = uint16_t(r1 + (rChoice.bTranspose ? i : j));
                    String aRef("=$");
                    aRef += rOrigin.aTableName;
                    aRef += String(".$");
                    String aCol, aRow;
                    const uint32_t nSrcCol = rOrigin.nCol + i;
                    // Column 27 gives 27 / 26 = 1 and so "A", then 27 % 26 = 1 and so "B": AB.
                    // Below 26 there is just one letter. With row 4 of a table named Data, the
                    // text is "=$Data.$AB$5".
                    if (nSrcCol >= 26) aCol += char('A' + nSrcCol / 26 - 1);
                    aCol += char('A' + nSrcCol % 26);
                    aRef += aCol;
                    aRef += String("$");
                    aRef += String(std::to_string(rOrigin.nRow + j + 1).c_str());
                    rDoc.SetString(c, r, nTab, aRef);
                }
        } else if (rChoice.bTranspose) {
            // Cell by cell, each as a copy of that one cell, so that its
            // references move as a copied formula's do.
            for (uint32_t i = 0; i <= w; ++i)
                for (uint32_t j = 0; j <= h; ++j) {
                    const uint16_t sc = uint16_t(cc + i), sr = uint16_t(cr + j);
                    // Narrows the clip to one cell, so that the next CopyFromClip brings nothing
                    // else.
                    pSource->SetClipArea(TxAddress(sc, sr, 0), TxAddress(sc, sr, 0));
                    // The cell at column offset 2, row offset 0 of the clip lands at column offset
                    // 0, row offset 2.
                    const uint16_t c = uint16_t(c1 + j), r = uint16_t(r1 + i);
                    rDoc.SetMarkArea(c, r, nTab, c, r, nTab);
                    rDoc.CopyFromClip(rChoice.nFlags, nullptr, pSource, false);
                }
            // The clip may be the program's shared one: without this, the next paste would find
            // just its last cell.
            pSource->SetClipArea(TxAddress(cc, cr, 0), TxAddress(uint16_t(cc + w), uint16_t(cr + h), 0));
        } else {
            rDoc.SetMarkArea(c1, r1, nTab, c2, r2, nTab);
            rDoc.CopyFromClip(rChoice.nFlags, nullptr, pSource, false);
        }
    }

    // Empty clip cells and the arithmetic with the former contents.
    if (bContents && (rChoice.bSkipEmpty || rChoice.nOperation != PASTE_OP_NONE)) {
        // Indexed by the operation, so the order of the signs has to follow the PASTE_OP_ values.
        static const char* const OP[] = {"", "+", "-", "*", "/"};
        const char* pOp = rChoice.nOperation <= PASTE_OP_DIVIDE ? OP[rChoice.nOperation] : "";
        for (uint32_t r = r1; r <= r2; ++r)
            for (uint32_t c = c1; c <= c2; ++c) {
                const uint16_t x = uint16_t(c), y = uint16_t(r);
                const uint16_t nNew = rDoc.GetCellType(x, y, nTab);
                const struct Former& rOld = Former(x, y);
                // An empty clip cell changes nothing, with an operation as well as with
                // bSkipEmpty: the contents come back from the undo copy.
                if (nNew == CELLTYPE_NONE) {
                    // Nothing pasted here: the former contents stay.
                    if (rOld.nType != CELLTYPE_NONE)
                        pUndoDoc->CopyToDocument(x, y, nTab, x, y, nTab, IDF_CONTENTS, false, rDoc);
                    continue;
                }
                // A target that was empty takes the pasted value as it is: multiplying into it
                // gives the pasted number, not 0.
                if (rChoice.nOperation == PASTE_OP_NONE || rOld.nType == CELLTYPE_NONE) continue;
                // There is no arithmetic with text, so the pasted contents simply replace it.
                if (rOld.nType != CELLTYPE_VALUE && rOld.nType != CELLTYPE_FORMULA) continue;
                String aOld = rOld.aInput;
                if (rOld.nType == CELLTYPE_FORMULA) {
                    // Drops the leading "=" and puts the rest in brackets, so that =A1+2
                    // multiplied by 3 becomes =(A1+2)*3 and not =A1+2*3.
                    String aBody(aOld.GetStr() + 1, uint16_t(aOld.Len() - 1));
                    aOld = String("(");
                    aOld += aBody;
                    aOld += String(")");
                }
                if (nNew == CELLTYPE_VALUE) {
                    if (rOld.nType == CELLTYPE_VALUE) {
                        // The former number is the left operand and the pasted one the right: 4
                        // pasted with subtraction over 10 gives 6.
                        const double a = pUndoDoc->GetValue(x, y, nTab), b = rDoc.GetValue(x, y, nTab);
                        double v = 0;
                        switch (rChoice.nOperation) {
                        case PASTE_OP_ADD:
                            v = a + b;
                            break;
                        case PASTE_OP_SUBTRACT:
                            v = a - b;
                            break;
                        case PASTE_OP_MULTIPLY:
                            v = a * b;
                            break;
                        default:
                            // Dividing by zero makes NAN, which fails the isfinite test below.
                            v = b == 0 ? NAN : a / b;
                            break;
                        }
                        // A finite result is stored as a plain number. Otherwise, after an
                        // overflow or a division by zero, the formula is written instead, such as
                        // =5/0, and the cell shows the error.
                        if (std::isfinite(v)) {
                            rDoc.SetValue(x, y, nTab, v);
                            continue;
                        }
                    }
                    String aNew = NumberText(rDoc, x, y, nTab);
                    // Reached with a former formula, or with two numbers that have no finite
                    // result.
                    String aText("=");
                    aText += aOld;
                    aText += String(pOp);
                    aText += aNew;
                    rDoc.SetString(x, y, nTab, aText);
                } else if (nNew == CELLTYPE_FORMULA) {
                    String aNew;
                    rDoc.GetFormula(x, y, nTab, aNew);
                    String aText("=");
                    aText += aOld;
                    aText += String(pOp);
                    aText += String("(");
                    // The pasted formula gets brackets too: 10 times a pasted =B2+1 becomes
                    // =10*(B2+1). Pasted text matches neither branch and stays.
                    aText += String(aNew.GetStr() + 1, uint16_t(aNew.Len() - 1));
                    aText += String(")");
                    rDoc.SetString(x, y, nTab, aText);
                }
            }
    }
    rDoc.SetMarkArea(c1, r1, nTab, c2, r2, nTab);
    ShowCursors();
    // The flags are IDF_ALL to match the saved copy, not the user's choice.
    RecordUndo(rShell_, new TxUndoPaste(&rShell_, TxAddress(c1, r1, nTab), TxAddress(c2, r2, nTab),
                                        std::move(pUndoDoc), IDF_ALL, std::move(aBefore)));
    rDoc.SetDirty();
    rShell_.SetDocumentModified(true);
    rShell_.PostPaint(c1, r1, nTab, c2, r2, nTab, PAINT_GRID, 1);
    BroadcastDocChanged(rShell_);
}

// ---------------------------------------------------------------------------
// Dragging

bool TxViewFunc::MoveBlockTo(uint16_t nCol, uint16_t nRow, uint16_t nDestTab, bool bMove, bool bRecordUndo,
                             bool bPaint) {
    TxDocument& rDoc = GetDocument();
    uint16_t c1, r1, t1, c2, r2, t2;
    if (!GetSingleArea(c1, r1, t1, c2, r2, t2)) {
        Sound::Beep();
        return false;
    }
    Order(c1, c2);
    Order(r1, r2);
    Order(t1, t2);
    const uint16_t nTab = t1;  // a block over several tables moves its first
    TxDocument aClip(TXDOC_CLIP);
    {
        OnlyTableSelected aOnly(rDoc, nTab);
        rDoc.CopyToClip(c1, r1, c2, r2, bMove, &aClip);
    }
    const bool bMerged = rDoc.HasAttrib(c1, r1, nTab, c2, r2, nTab, MERGED_OR_COVERED);
    // The clip is filled already; from here on the block includes the merged cells reaching out of
    // it, and the target is measured from that size.
    rDoc.ExtendMerge(c1, r1, c2, r2, nTab, false);
    const uint32_t e2 = uint32_t(nCol) + (c2 - c1), f2 = uint32_t(nRow) + (r2 - r1);
    if (e2 > MAXCOL || f2 > MAXROW || !rDoc.HasTable(nDestTab)) {
        Sound::Beep();
        return false;
    }
    const uint16_t ec = uint16_t(e2), er = uint16_t(f2);
    // The source has to be editable just for a move, as a copy leaves it unchanged.
    if (!rDoc.IsBlockEditable(nDestTab, nCol, nRow, ec, er) ||
        (bMove && !rDoc.IsBlockEditable(nTab, c1, r1, c2, r2))) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return false;
    }
    if (bMerged && rDoc.HasOverlapped(nCol, nRow, nDestTab, ec, er, nDestTab)) {
        ShowMessage(TXMSG_DRAG_MERGE_OVER_MERGED);
        return false;
    }
    std::unique_ptr<TxDocument> pUndoDoc;
    TxUndoPaste::Lists aBefore;
    if (bRecordUndo) {
        pUndoDoc = TxMakeUndoDocument(rDoc, nTab, nTab, false, false);
        // Both areas go into one undo document: the source because it is emptied, the target
        // because it is overwritten. A target in another table needs that table added first.
        if (bMove) rDoc.CopyToDocument(c1, r1, nTab, c2, r2, nTab, IDF_ALL, false, *pUndoDoc);
        if (nDestTab != nTab) pUndoDoc->AddUndoTab(nDestTab, nDestTab, false, false);
        rDoc.CopyToDocument(nCol, nRow, nDestTab, ec, er, nDestTab, IDF_ALL, false, *pUndoDoc);
        aBefore = TxSaveLists(rDoc, bMove);
    }
    HideCursors();
    // The source is emptied before the target is filled, since the two may overlap. Moving A1:B2
    // to B2 the other way round would delete the cell just written to B2.
    if (bMove) {
        rDoc.SetMarkArea(c1, r1, nTab, c2, r2, nTab);
        OnlyTableSelected aOnly(rDoc, nTab);
        rDoc.MarkToMulti();
        rDoc.DeleteSelection(IDF_ALL);
        rDoc.MarkToSimple();
    }
    RestartMarking();
    {
        // The first guard has ended with its block, so this one selects the target table without
        // disturbing the saved selection.
        OnlyTableSelected aOnly(rDoc, nDestTab);
        rDoc.SetMarkArea(nCol, nRow, nDestTab, ec, er, nDestTab);
        rDoc.CopyFromClip(IDF_ALL, nullptr, &aClip);
    }
    uint16_t x2 = ec, y2 = er;
    rDoc.ExtendMerge(nCol, nRow, x2, y2, nDestTab, true);
    // Cursor and mark follow the block if its table is the one shown; otherwise the view stays
    // where it is.
    if (nDestTab == GetTable()) {
        ShowCell(nCol, nRow);
        rDoc.SetMarkArea(nCol, nRow, nDestTab, ec, er, nDestTab);
    }
    ShowCursors();
    if (bRecordUndo)
        RecordUndo(rShell_, new TxUndoDragDrop(&rShell_, TxAddress(c1, r1, nTab), TxAddress(c2, r2, nTab),
                                               TxAddress(nCol, nRow, nDestTab), std::move(pUndoDoc), bMove,
                                               std::move(aBefore)));
    rDoc.SetDirty();
    rShell_.SetDocumentModified(true);
    // With bPaint false, both painting and the broadcast are left to the caller.
    if (bPaint) {
        rShell_.PostPaint(0, 0, nDestTab, MAXCOL, MAXROW, nDestTab, PAINT_GRID, 1);
        if (nTab != nDestTab) rShell_.PostPaint(0, 0, nTab, MAXCOL, MAXROW, nTab, PAINT_GRID, 1);
        BroadcastDocChanged(rShell_);
    }
    return true;
}

// The program's own data is accepted unless a whole table is being dragged, which is DropTable's
// work. Foreign data needs text or the private cell format.
bool TxViewFunc::CanDrop(ObDataObject& rData) const {
    if (auto* pOwn = dynamic_cast<TxClipboardData*>(&rData)) return !pOwn->IsTableDrag();
    return rData.HasFormat(OB_FORMAT_STRING) || rData.HasFormat(OB_FORMAT_PRIVATE);
}

// Three ways: foreign data is pasted by format, a block of this document is moved or copied within
// it, and a block of another document is copied in through a temporary clip.
bool TxViewFunc::DropData(ObDataObject& rData, uint16_t nCol, uint16_t nRow, bool bMove, const Point& rPos) {
    auto* pOwn = dynamic_cast<TxClipboardData*>(&rData);
    if (!pOwn) return PasteDropData(rData, nCol, nRow, &rPos);
    if (pOwn->IsTableDrag() || !pOwn->GetDocument()) return false;
    TxAddress aStart, aEnd;
    pOwn->GetBlock(aStart, aEnd);
    uint16_t c, r, c2, r2;
    pOwn->GetDropArea(nCol, nRow, c, r, c2, r2);
    TxDocument& rDoc = GetDocument();
    if (pOwn->GetDocument() == &rDoc) {
        // Dropped where it came from, the block stays as it is and no undo action is recorded.
        if (c == aStart.GetCol() && r == aStart.GetRow() && GetTable() == aStart.GetTab()) return false;
        // MoveBlockTo takes its source from the mark, which may have changed since the drag began.
        rDoc.SetMarkArea(aStart.GetCol(), aStart.GetRow(), aStart.GetTab(), aEnd.GetCol(), aEnd.GetRow(),
                         aStart.GetTab());
        const bool bDone = MoveBlockTo(c, r, GetTable(), bMove, true, true);
        // The move is done here: the drag's source must not delete again.
        if (bDone && bMove) pOwn->SetMoveDone();
        return bDone;
    }
    // From another document: a copy here; a move deletes at the source.
    TxDocument aClip(TXDOC_CLIP);
    pOwn->GetDocument()->CopyToClip(aStart.GetCol(), aStart.GetRow(), aEnd.GetCol(), aEnd.GetRow(), false, &aClip);
    RestartMarking();
    // A mark left standing would become the target of the paste, in place of the cell dropped on.
    rDoc.ResetMark();
    ShowCell(c, r);
    PasteFromDocument(IDF_ALL, &aClip);
    return true;
}

// nBefore is the table in front of which the tab lands; the table count itself is allowed and
// means behind the last.
bool TxViewFunc::DropTable(uint16_t nTab, uint16_t nBefore, bool bCopy) {
    TxDocument& rDoc = GetDocument();
    const uint16_t n = rDoc.GetTableCount();
    if (!rDoc.HasTable(nTab) || nBefore > n) return false;
    uint16_t nNew;
    if (bCopy) {
        if (!rDoc.CopyTable(nTab, nBefore)) return false;
        rState_.CopyTable(nTab, nBefore);
        nNew = nBefore;
    } else {
        // The tab lands where it was dropped, the others close up.
        nNew = nBefore > nTab ? uint16_t(nBefore - 1) : nBefore;
        if (nNew == nTab || !rDoc.MoveTable(nTab, nNew)) return false;
        rState_.MoveTable(nTab, nBefore);
    }
    // No undo action covers the tables' order: those recorded before would
    // act on the wrong tables.
    ForgetUndo(rShell_);
    // A visible view has to switch and redraw its tabs; without one, setting the table in the
    // state is enough.
    if (TxTabView* pView = rState_.GetTabView()) {
        pView->SetTable(nNew, true);
        pView->UpdateTableTabs();
    } else {
        rState_.SetTable(nNew);
    }
    rShell_.PostPaint(0, 0, 0, MAXCOL, MAXROW, MAXTAB, PAINT_ALL, 0);
    rShell_.SetDocumentModified(true);
    BroadcastDocChanged(rShell_);
    return true;
}

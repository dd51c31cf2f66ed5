/*
 * Runs the typing of one cell's content: the in-cell view works on pEngine_, the input line has an
 * engine of its own, and the text is copied between the two as the user types. StateChanged loads
 * a cell, StartInput checks that it may be edited, TextChanged follows each change, and Enter or
 * Cancel ends the input. nMode_ is 0 before typing, 1 once typing has begun, 2 for editing in the
 * cell and 3 for editing in the input line. Host calls can lead back into StateChanged, so Enter
 * settles its flags before it hands over the result.
 */
#include "view/input/TxInputController.h"

#include <cmath>

#include "core/TxAttrItems.h"
#include "core/TxCellPattern.h"
#include "core/TxDocument.h"
#include "core/TxErrorCode.h"
#include "core/TxFormulaCell.h"
#include "core/TxGlobal.h"
#include "obgui/Application.h"
#include "obgui/MessageBox.h"
#include "obitems/FontItem.h"
#include "plxcore/PlxItemSet.h"
#include "textengine/EditEngine.h"
#include "view/TxGridPane.h"
#include "view/TxTabView.h"
#include "view/input/TxInputLine.h"

// The state owns a clone of the text object, so the caller may free or change its own afterwards;
// null stands for plain text.
TxInputState::TxInputState(const TxAddress& rCursor, const TxAddress& rStart, const TxAddress& rEnd,
                           const String& rText, const EditTextObject* pObj)
    : aCursor(rCursor), aStart(rStart), aEnd(rEnd), aText(rText), pObject(pObj ? pObj->Clone() : nullptr) {}

TxInputState::TxInputState(const TxInputState& r)
    : TxInputState(r.aCursor, r.aStart, r.aEnd, r.aText, r.pObject.get()) {}

TxInputState& TxInputState::operator=(const TxInputState& r) {
    if (this != &r) {
        aCursor = r.aCursor;
        aStart = r.aStart;
        aEnd = r.aEnd;
        aText = r.aText;
        pObject.reset(r.pObject ? r.pObject->Clone() : nullptr);
    }
    return *this;
}

namespace {

// One past the last usable column, 255. Cancel parks aEditPos_ here, and StartInput refuses to
// begin while the position is at or beyond it.
constexpr uint16_t NO_COLUMN = 256;

// With three paragraphs, the last one "abc", this gives (0, 0, 2, 3). Without paragraphs nLast
// stays 0 instead of wrapping round to 65535.
ESelection WholeText(const EditEngine& rEngine) {
    const uint16_t nLast = rEngine.GetParagraphCount() ? static_cast<uint16_t>(rEngine.GetParagraphCount() - 1) : 0;
    return ESelection(0, 0, nLast, rEngine.GetTextLen(nLast));
}

ESelection EndOfText(const EditEngine& rEngine) {
    const ESelection s = WholeText(rEngine);
    return ESelection(s.nEndPara, s.nEndPos, s.nEndPara, s.nEndPos);
}

void ShowBox(Window* pParent, BoxKind eKind, const String& rText) {
    MessBox aBox(pParent, eKind, WB_OK, rText);
    aBox.Execute();
}

// The errors the compiler raises for a text it cannot read; a formula with
// an unknown name or a missing table still goes into its cell and shows
// its error there.
bool IsSyntaxError(uint16_t nError) {
    switch (nError) {
    case TXERR_BADCHAR:
    case TXERR_SEPEXPECTED:
    case TXERR_CLOSEEXPECTED:
    case TXERR_PARENTHESIS:
    case TXERR_OPERATOREXPECTED:
    case TXERR_OPERANDEXPECTED:
    case TXERR_TOOMANYBRANCHES:
    case TXERR_CODETOOLONG:
    case TXERR_TEXTTOOLONG:
        return true;
    default:
        return false;
    }
}

String CellText(const TxAddress& r) {
    String aText;
    MakeCellRefText(aText, false, r.GetCol(), r.GetRow());
    return aText;
}

}  // namespace

TxInputController::TxInputController(Window* pParent) {
    // Without a parent window there is no input line, which is why pInputLine_ is tested before
    // each use.
    if (pParent) pInputLine_ = std::make_unique<TxInputLine>(pParent, *this);
    pEngine_ = std::make_unique<EditEngine>();
    pEngine_->SetRefMapMode(MapMode(MAP_100TH_MM));
    pEngine_->SetPaperSize(Size(1000, 300));
    // The defaults are built from the engine's own empty item set, so the engine has to exist
    // first.
    pDefaults_ = std::make_unique<PlxItemSet>(pEngine_->GetEmptyItemSet());
}

TxInputController::~TxInputController() {
    // An input still open is entered rather than lost, but not while the controller is busy or has
    // no host to take it.
    if (!bBusy_ && pHost_) Enter(false);
    // The view points to the engine and goes before it; the engine is released last.
    pCellView_.reset();
    pLastState_.reset();
    pDefaults_.reset();
    pEngine_.reset();
}

// The engine's views in order (the in-cell view), then the input line's.
template <class F>
void TxInputController::ForEachView(F f) {
    if (pCellView_) f(*pCellView_);
    if (pInputLine_)
        if (EditView* pView = pInputLine_->GetTextWindow().GetEditView()) f(*pView);
}

// The in-cell view belongs to one pane. When another pane becomes active the view is built again
// there and takes over the old selection; the very first one starts with the caret at the end of
// the text.
void TxInputController::EnsureCellView() {
    Window* pPane = nullptr;
    if (pHost_)
        if (TxTabView* pTabView = pHost_->GetTabView()) pPane = pTabView->GetActivePane();
    if (pCellView_ && pCellWindow_ == pPane) return;
    ESelection aSel = pCellView_ ? pCellView_->GetSelection() : EndOfText(*pEngine_);
    pCellView_ = std::make_unique<EditView>(pEngine_.get(), pPane);
    pCellWindow_ = pPane;
    pCellView_->SetSelection(aSel);
}

// Picks the view that the next key or inserted text goes to. Window focus decides first; pointers
// from an earlier call may be stale, since EnsureCellView can replace the in-cell view.
void TxInputController::FindActiveView() {
    pActiveView_ = nullptr;
    if (pHost_) EnsureCellView();
    EditView* pRemembered = nullptr;
    EditView* pLineView = pInputLine_ ? pInputLine_->GetTextWindow().GetEditView() : nullptr;
    ForEachView([&](EditView& rView) {
        if (pActiveView_) return;
        if (rView.GetWindow() && rView.GetWindow()->HasFocus()) {
            pActiveView_ = &rView;
            return;
        }
        // Kept as the fallback for when no view has the focus.
        if (&rView == pCellView_.get()) pRemembered = &rView;
    });
    if (pActiveView_) return;
    // Without window focus (a hidden or headless window) the mode says
    // where the user types.
    pActiveView_ = (nMode_ == 3 && pLineView) ? pLineView : pRemembered;
}

// Gives all views the selection of pFrom. With null the first view in ForEachView's order serves
// as the source, so the in-cell view comes before the input line.
void TxInputController::SyncSelection(EditView* pFrom) {
    if (!pFrom)
        ForEachView([&](EditView& rView) {
            // pFrom is captured by reference, so the first view sets it and later ones leave it
            // alone.
            if (!pFrom) pFrom = &rView;
        });
    if (!pFrom) return;
    const ESelection aSel = pFrom->GetSelection();
    ForEachView([&](EditView& rView) {
        if (&rView != pFrom) rView.SetSelection(aSel);
    });
}

// Leaves just a caret at the end of the active view's selection, in every view: a selection from 2
// to 5 becomes 5 to 5, and text inserted next replaces nothing.
void TxInputController::CollapseSelection() {
    if (!pActiveView_) return;
    const ESelection s = pActiveView_->GetSelection();
    const ESelection aEnd(s.nEndPara, s.nEndPos, s.nEndPara, s.nEndPos);
    ForEachView([&](EditView& rView) { rView.SetSelection(aEnd); });
}

// Returns true when the cell accepts input. False has two meanings: without a host or a valid
// column nothing else happens, while a protected cell also sets bRefused_ and shows the message.
bool TxInputController::StartInput() {
    if (aEditPos_.GetCol() >= NO_COLUMN || !pHost_) return false;
    FindActiveView();
    SyncSelection(pActiveView_);
    TxDocument* pDoc = pHost_->GetDocument();
    const uint16_t c = aEditPos_.GetCol(), r = aEditPos_.GetRow(), t = aEditPos_.GetTab();
    if (pDoc && pDoc->IsBlockEditable(t, c, r, c, r)) {
        const TxCellPattern* pPattern = pDoc->GetPattern(c, r, t);
        // The engine's defaults are rebuilt only when the pattern is another object than last
        // time. ExamineAttributes later compares against these defaults to see what the user
        // changed.
        if (pPattern && pPattern != pPatternCache_) {
            pDefaults_ = std::make_unique<PlxItemSet>(pEngine_->GetEmptyItemSet());
            pPattern->FillEditSet(*pDefaults_);
            pEngine_->SetDefaults(*pDefaults_);
            pPatternCache_ = pPattern;
        }
        if (pInputLine_) pInputLine_->ShowEditButtons();
        return true;
    }
    // Has to be set before UpdateReferenceMode, which reads it and ends the reference mode for a
    // refused cell, and before the box, so that the refusal is already on record while the message
    // shows.
    bRefused_ = true;
    nMode_ = 0;
    UpdateReferenceMode();
    if (TxTabView* pTabView = pHost_->GetTabView())
        if (TxGridPane* pPane = pTabView->GetActivePane()) pPane->GrabFocus();
    ShowBox(pHost_->GetDialogParent(), BOX_INFO, GetStringResource(STR_PROTECTED));
    return false;
}

// Reference mode holds while the text is a single paragraph that begins with '=' and the cell is
// not refused. The host hears of it only when the answer changes, so this may be called after
// every key.
void TxInputController::UpdateReferenceMode() {
    const bool bRef =
        pEngine_->GetParagraphCount() == 1 && pEngine_->GetText(static_cast<uint16_t>(0))[0] == '=' && !bRefused_;
    if (bRef == bRefMode_) return;
    bRefMode_ = bRef;
    if (pHost_) pHost_->Broadcast(TXHINT_REFMODE);
}

// Runs after each change of the text. In mode 3 the text goes from the input line to the engine,
// in modes 1 and 2 from the engine to the input line; the first change in mode 0 switches to mode
// 1 and so takes the second way.
void TxInputController::TextChanged() {
    if (nMode_ == 0) {
        pEngine_->SetUpdateMode(true);
        SyncSelection(pActiveView_);
        nMode_ = 1;
    }
    bInputStarted_ = true;
    // Any change ends the state of a freshly inserted reference; SetReference therefore sets the
    // flag again after this call.
    bRefInserted_ = false;
    if (nMode_ == 3 && pInputLine_) {
        if (EditView* pLineView = pInputLine_->GetTextWindow().GetEditView())
            pEngine_->SetText(pLineView->GetEditEngine()->GetText());
    }
    UpdateReferenceMode();
    if ((nMode_ == 1 || nMode_ == 2) && pInputLine_) pInputLine_->GetTextWindow().SetText(pEngine_->GetText());
    if (pHost_) pHost_->CellInputChanged();
}

void TxInputController::SelectAll(EditView& rView) { rView.SetSelection(WholeText(*pEngine_)); }

void TxInputController::BroadcastInputStatus() {
    if (pHost_) pHost_->NotifyInputStatus(aEditPos_, pEngine_->GetText());
}

// Returns true when the key was used up here. Return, Tab and Escape end the input, other keys go
// to the active view, and false leaves the key to the caller.
bool TxInputController::KeyInput(const KeyEvent& rEvt) {
    const uint16_t nKey = rEvt.GetKeyCode();
    const uint16_t nMod = rEvt.GetModifier();
    const bool bShift = nMod & KEY_SHIFT, bCtrl = nMod & KEY_MOD1, bAlt = nMod & KEY_MOD2;
    if (bAlt || (bCtrl && nKey == KEY_TAB)) return false;

    KeyEvent aEvt = rEvt;
    switch (nKey) {
    case KEY_F1 + 1:  // F2
        // In mode 2 F2 switches back to mode 1; in other modes it is treated like any other key
        // below.
        if (nMod == 0 && nMode_ == 2) {
            SetMode(1);
            return true;
        }
        break;
    case KEY_RETURN:
        // With Strg the event is turned into a plain Return with character 13 and goes on to the
        // edit view, instead of ending the input.
        if (bCtrl) {
            aEvt.nCode = KEY_RETURN;
            aEvt.cCharCode = 13;
            break;
        }
        // The cursor moves only if Enter succeeded, which it also does when nothing was typed.
        // After a rejected formula the key still counts as used, and the cursor stays.
        if (Enter(false) && pHost_) pHost_->MoveCursorEnter(bShift);
        return true;
    case KEY_ESCAPE:
        if (nMode_ == 0) return false;
        Cancel();
        return true;
    case KEY_TAB:
        if (Enter(false) && pHost_) pHost_->ShellKeyInput(rEvt);
        return true;
    default:
        break;
    }

    // The key is to follow the inserted reference, so a selection left around it is collapsed
    // first; otherwise typing "+" could overwrite the reference.
    if (bRefInserted_) {
        FindActiveView();
        CollapseSelection();
        bRefInserted_ = false;
    }
    FindActiveView();
    // A refused cell stays refused, without a second message, until the
    // next cursor state.
    if (bRefused_) return false;
    // Outside cell editing a key that types nothing (an unassigned
    // Strg+letter, a function key) starts no input.
    const unsigned char cTyped = static_cast<unsigned char>(aEvt.cCharCode);
    // Backspace and Strg+Return are let through although neither types a printable character. The
    // unsigned character keeps codes from 128 up from looking negative, so they start an input as
    // "a" (97) does.
    if (!bInputStarted_ && nMode_ == 0 && nKey != KEY_BACKSPACE && nKey != KEY_RETURN &&
        (cTyped < 32 || cTyped == 127 || bCtrl))
        return false;
    const bool bStartedNow = !bInputStarted_;
    if (bStartedNow) bInputStarted_ = StartInput();
    if (bRefused_ || !bInputStarted_) return false;
    if (bStartedNow) {
        BroadcastInputStatus();
        FindActiveView();
        // In mode 0 the old content is selected whole, so the first key replaces it. TextChanged
        // then sets mode 1, and the next key adds to the text: over "12", typing "3" and "4" gives
        // "34".
        if (nMode_ == 0 && pActiveView_) SelectAll(*pActiveView_);
        SyncSelection(pActiveView_);
    }
    if (!pActiveView_) return false;
    const bool bUsed = pActiveView_->PostKeyEvent(aEvt);
    TextChanged();
    InvalidateAttributeSlots();
    return bUsed;
}

// Switches the mode and, for modes 2 and 3, starts the input on the content already there, without
// selecting it for replacement as the first key in mode 0 does.
void TxInputController::SetMode(uint16_t nMode) {
    if (bRefused_) {
        nMode_ = 0;
        if (pHost_)
            if (TxTabView* pTabView = pHost_->GetTabView())
                if (TxGridPane* pPane = pTabView->GetActivePane()) pPane->GrabFocus();
        return;
    }
    const uint16_t nOld = nMode_;
    nMode_ = nMode;
    if (nOld != nMode) UpdateReferenceMode();
    if (nMode == 2 || nMode == 3) {
        if (!bInputStarted_) {
            if (StartInput() && pHost_) BroadcastInputStatus();
            bInputStarted_ = true;
        }
        // Going from the input line into the cell keeps the caret where it was; otherwise it goes
        // to the end. Each view is measured by its own engine, because the input line does not
        // share pEngine_.
        if (!(nOld == 3 && nMode == 2))
            ForEachView([&](EditView& rView) {
                rView.SetSelection(EndOfText(*rView.GetEditEngine()));
                rView.ShowCursor();
            });
    }
    FindActiveView();
    if (pActiveView_) pActiveView_->SetActive(nMode == 1 || nMode == 2);
}

// Looks at the first paragraph only; Enter calls it for single-paragraph text. In a text of length
// 4, bold over 0 to 4 is uniform and can go into the cell's pattern, while bold over 1 to 3 makes
// the text rich.
bool TxInputController::ExamineAttributes(bool& bUniformChanged) {
    // Rich when some attribute covers only part of the text.
    bUniformChanged = false;
    const uint16_t nLen = pEngine_->GetTextLen(static_cast<uint16_t>(0));
    const std::vector<EditCharAttrib>* pAttribs = pEngine_->GetCharAttribs(0);
    for (uint16_t nWhich = EE_CHAR_COLOR; nWhich <= EE_CHAR_SHADOW; ++nWhich) {
        const EditCharAttrib* pWhole = nullptr;
        bool bPart = false;
        if (pAttribs)
            for (const EditCharAttrib& a : *pAttribs) {
                if (a.Which() != nWhich) continue;
                if (a.GetStart() == 0 && a.GetEnd() >= nLen)
                    pWhole = &a;
                else
                    bPart = true;
            }
        // One partial attribute settles the answer, so bUniformChanged is meaningful only when the
        // result is false.
        if (bPart) return true;
        // An attribute equal to the cell's default is no change and needs no new pattern.
        if (pWhole && !(pWhole->GetItem() == pDefaults_->Get(nWhich))) bUniformChanged = true;
    }
    return false;
}

void TxInputController::ApplyUniformAttributes() {
    TxDocument* pDoc = pHost_ ? pHost_->GetDocument() : nullptr;
    const std::vector<EditCharAttrib>* pAttribs = pEngine_->GetCharAttribs(0);
    if (!pDoc || !pAttribs) return;
    TxCellPattern aPattern(pDoc->GetPool());
    // Indexed by the engine's attribute id minus EE_CHAR_COLOR, so the entries must keep the order
    // of the ids from EE_CHAR_COLOR to EE_CHAR_SHADOW.
    static constexpr uint16_t aCellWhich[] = {ATTR_FONT_COLOR,   ATTR_FONT,           ATTR_FONT_HEIGHT,
                                              ATTR_FONT_WEIGHT,  ATTR_FONT_UNDERLINE, ATTR_FONT_CROSSEDOUT,
                                              ATTR_FONT_POSTURE, ATTR_FONT_CONTOUR,   ATTR_FONT_SHADOWED};
    for (const EditCharAttrib& a : *pAttribs) {
        const uint16_t nWhich = a.Which();
        if (nWhich < EE_CHAR_COLOR || nWhich > EE_CHAR_SHADOW) continue;
        const uint16_t nCell = aCellWhich[nWhich - EE_CHAR_COLOR];
        if (nWhich == EE_CHAR_FONTHEIGHT) {
            const auto& rHeight = static_cast<const FontHeightItem&>(a.GetItem());
            // Adding 0.5 before cutting off rounds to the nearest twip: a product of 199.6 becomes
            // 200.1 and then 200.
            const double fTwips = rHeight.GetHeight() * TX_EDIT_TO_TWIPS + 0.5;
            aPattern.GetItemSet().Put(FontHeightItem(nCell, static_cast<uint16_t>(std::trunc(fTwips)), 100));
        } else {
            // The item belongs to the engine's attribute, so a clone gets the cell's id and the
            // original stays as it is.
            std::unique_ptr<PlxPoolItem> pCopy(a.GetItem().Clone());
            pCopy->SetWhich(nCell);
            aPattern.GetItemSet().Put(*pCopy);
        }
    }
    pDoc->ApplyPattern(aEditPos_.GetCol(), aEditPos_.GetRow(), aEditPos_.GetTab(), aPattern);
}

// Puts the plain text into rText and returns false, after a message, when it is too long or its
// formula cannot be read. A lone "=" is shorter than two characters and passes as text; rich text
// is not compiled either.
bool TxInputController::CheckInput(String& rText, bool bRich, bool bMatrix) {
    Window* pParent = pHost_ ? pHost_->GetDialogParent() : nullptr;
    const uint32_t nLen = pEngine_->GetTextLen();
    if (nLen > STRING_MAXLEN) {
        ShowBox(pParent, BOX_ERROR, GetStringResource(STR_INPUT_TOO_LONG));
        return false;
    }
    rText = pEngine_->GetText();
    TxDocument* pDoc = pHost_ ? pHost_->GetDocument() : nullptr;
    if (bRich || !pDoc || rText.Len() < 2 || rText[0] != '=') return true;
    // The formula is compiled once on the side: a text the compiler refuses
    // stays in the input with the compiler's message instead of landing in
    // the cell.
    TxFormulaCell aTrial(pDoc, aEditPos_.GetCol(), aEditPos_.GetRow(), aEditPos_.GetTab(), rText, 0,
                         bMatrix ? MM_ORIGIN : MM_NONE);
    if (!IsSyntaxError(aTrial.GetError())) return true;
    String aMessage;
    GetErrorMessage(aTrial.GetError(), aMessage);
    ShowBox(pParent, BOX_ERROR, aMessage);
    return false;
}

// Ends the input and passes it to the host. It returns false only when CheckInput rejects the
// text, and then the input stays open; callers must not move the cursor in that case. With nothing
// typed it just resets the state and returns true.
bool TxInputController::Enter(bool bMatrix) {
    bool bRich = pEngine_->GetParagraphCount() > 1;
    bool bUniform = false;
    // Several paragraphs already make the text rich, so attributes matter only for a single one.
    if (!bRich && pEngine_->GetTextLen(static_cast<uint16_t>(0)) > 1) bRich = ExamineAttributes(bUniform);
    // A matrix formula is entered as plain text, whatever formatting the input carries.
    if (bMatrix) bRich = false;

    String aText;
    if (bInputStarted_ && !bRefused_ && !CheckInput(aText, bRich, bMatrix)) {
        // The input stays for correcting; typing goes on in the cell.
        if (nMode_ == 1) nMode_ = 2;
        return false;
    }
    if (bUniform && !bRich && !bMatrix && pHost_) ApplyUniformAttributes();
    std::unique_ptr<EditTextObject> pObject;
    if (bRich) pObject = pEngine_->CreateTextObject(34);

    if (bRefMode_) {
        if (pHost_ && !pHost_->ActivateReferenceFrame()) Sound::Beep();
        // References may have been picked on another table, so the view returns to the table of
        // the edited cell.
        if (pHost_) pHost_->SetTable(aEditPos_.GetTab());
        bRefMode_ = false;
        if (pHost_) pHost_->Broadcast(TXHINT_REFMODE);
    }
    const bool bWasStarted = bInputStarted_;
    // Cleared before the host is called: a cursor change caused by ExecuteEnter arrives in
    // StateChanged, which would enter the same text again if the input still counted as started.
    bInputStarted_ = bRefInserted_ = false;
    nMode_ = 0;
    if (pHost_) pHost_->Broadcast(TXHINT_INPUT_ENDED);
    if (bWasStarted && !bRefused_ && pHost_) {
        const TxInputState aState(aEditPos_, aEditPos_, aEditPos_, aText, pObject.get());
        pHost_->ExecuteEnter(bMatrix, aState);
    }
    return true;
}

// Drops the typed text and shows the last cursor state again. bInputStarted_ and bRefMode_ are
// cleared first, because StateChanged would otherwise enter the input or skip the refresh.
void TxInputController::Cancel() {
    bInputStarted_ = false;
    if (bRefMode_) {
        bRefMode_ = false;
        if (pHost_) pHost_->Broadcast(TXHINT_REFMODE);
    }
    nMode_ = 0;
    if (pHost_) pHost_->RemoveEditSubShell();
    aEditPos_ = TxAddress(NO_COLUMN, 0, 0);
    pEngine_->SetText(String());
    ForEachView([](EditView& rView) { rView.SetSelection(ESelection()); });
    if (pLastState_) {
        // As a copy it is not taken for the stored object, so StateChanged stores it anew, and
        // aState stays valid while pLastState_ is replaced.
        const TxInputState aState = *pLastState_;
        StateChanged(&aState);
    }
}

// Inserts a cell or range reference at the active view's selection. The corners may come in any
// order: column 2, row 4 to column 0, row 1 is turned into column 0, row 1 to column 2, row 4.
void TxInputController::SetReference(uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2, uint16_t r2, uint16_t t2,
                                     TxDocument* pDoc, bool bAppend) {
    if (c1 > c2) std::swap(c1, c2);
    if (r1 > r2) std::swap(r1, r2);
    if (t1 > t2) std::swap(t1, t2);
    FindActiveView();
    if (!pActiveView_) return;
    if (!bInputStarted_) bInputStarted_ = StartInput();
    // Appending keeps the earlier reference: the selection collapses to its end and ";" separates
    // the new one from it.
    if (bAppend) {
        CollapseSelection();
        pActiveView_->InsertText(String(";"));
    }
    // Table names are written when the reference leaves the edited cell's table or spans several
    // tables, giving "Name.cell"; a name that cannot be found is left out.
    const bool bTabs = t1 != aEditPos_.GetTab() || t1 != t2;
    String aRef;
    auto addTable = [&](uint16_t nTab) {
        String aName;
        if (bTabs && pDoc && pDoc->GetTableName(nTab, aName)) aRef.Append(aName).Append('.');
    };
    addTable(t1);
    aRef.Append(CellText(TxAddress(c1, r1, t1)));
    if (c1 != c2 || r1 != r2 || t1 != t2) {
        aRef.Append(':');
        addTable(t2);
        aRef.Append(CellText(TxAddress(c2, r2, t2)));
    }
    pActiveView_->InsertText(aRef, true);
    SyncSelection(pActiveView_);
    TextChanged();
    bRefInserted_ = true;
}

// Takes over a change made in the input line. The first one starts the input, but a cell already
// refused is not tried again, so its message does not come twice.
void TxInputController::InputLineChanged(EditView* pView) {
    FindActiveView();
    const bool bStartedNow = !bInputStarted_;
    if (bStartedNow && !bRefused_) bInputStarted_ = StartInput();
    if (!bInputStarted_) {
        // The cell refused the input and has said so once: the line shows the
        // cell again, and the typed text goes nowhere.
        if (pInputLine_) pInputLine_->GetTextWindow().SetText(pEngine_->GetText());
        return;
    }
    if (pView) pEngine_->SetText(pView->GetEditEngine()->GetText());
    TextChanged();
    if (bStartedNow && pHost_) BroadcastInputStatus();
}

// The result covers the first paragraph only. A selection from position 2 there to the second
// paragraph, with a first paragraph of 5 characters, gives 2 and 5.
void TxInputController::GetInputSelection(uint16_t& nStart, uint16_t& nEnd) {
    nStart = nEnd = 0;
    if (!pInputLine_) return;
    if (EditView* pView = pInputLine_->GetTextWindow().MakeEditView()) {
        const ESelection s = pView->GetSelection().Ordered();
        nStart = s.nStartPara == 0 ? s.nStartPos : 0;
        nEnd = s.nEndPara == 0 ? s.nEndPos : pView->GetEditEngine()->GetTextLen(static_cast<uint16_t>(0));
    }
}

void TxInputController::SetInputSelection(uint16_t nStart, uint16_t nEnd) {
    if (!pInputLine_) return;
    if (EditView* pView = pInputLine_->GetTextWindow().MakeEditView())
        pView->SetSelection(ESelection(0, nStart, 0, nEnd));
}

// Inserts into the input line's own engine; InputLineChanged then carries the text to pEngine_ and
// starts the input if needed, as for typed text.
void TxInputController::InsertText(const String& rText) {
    if (!pInputLine_) return;
    if (EditView* pView = pInputLine_->GetTextWindow().MakeEditView()) {
        pView->SetActive(false);
        pView->InsertText(rText, true);
        pView->SetActive(true);
        InputLineChanged(pView);
    }
}

String TxInputController::GetInputText() {
    if (!pInputLine_) return String();
    if (EditView* pView = pInputLine_->GetTextWindow().MakeEditView())
        return pView->GetEditEngine()->GetText(static_cast<uint16_t>(0));
    return String();
}

// Shows the content of the cell the cursor went to, entering an open input for another cell first.
// A null state detaches the host and empties the input line.
void TxInputController::StateChanged(const TxInputState* pState) {
    // Identity, not equality: passing the stored object itself asks for it to be shown again, even
    // over text being typed in the same cell.
    const bool bStored = pState && pLastState_ && pState == pLastState_.get();
    if (pState && !bStored) pLastState_ = std::make_unique<TxInputState>(*pState);
    if (!pState || !pHost_) {
        // While the function autopilot is open, host and text are kept and only the buttons are
        // disabled.
        if (!pState && pHost_ && pHost_->IsFunctionAutoPilotOpen()) {
            if (pInputLine_) pInputLine_->EnableButtons(false);
        } else {
            pHost_ = nullptr;
            pEngine_->SetText(String());
            if (pInputLine_) {
                pInputLine_->GetPositionBox().SetText(String());
                pInputLine_->GetTextWindow().SetText(String());
                pInputLine_->Enable(false);
            }
        }
        return;
    }
    // A copy: entering the input below notifies the host, whose cursor
    // change comes back here and replaces the stored state.
    const TxInputState aShown = pLastState_ ? *pLastState_ : *pState;
    const TxInputState& rState = aShown;
    // In reference mode the cursor moves to pick references, so neither the edited position nor
    // the text may follow it.
    if (!bRefMode_) {
        bool bRefresh = true;
        if (bInputStarted_) {
            if (!(aEditPos_ == rState.aEnd)) {
                if (!bRefused_ && !Enter(false)) return;  // the input stays where it is
            } else if (!bStored) {
                // A new state for the cell being edited must not overwrite what has been typed so
                // far.
                bRefresh = false;
            }
        }
        if (bRefresh) {
            aEditPos_ = rState.aCursor;
            String aPos = CellText(rState.aStart);
            if (!(rState.aStart == rState.aEnd))
                aPos.Append(':').Append(CellText(rState.aEnd));
            else
                aPos = CellText(rState.aCursor);
            if (rState.pObject)
                pEngine_->SetText(*rState.pObject);
            else if (!(rState.aText == pEngine_->GetText()) || bStored)
                pEngine_->SetText(rState.aText);
            if (pCellView_) pCellView_->SetSelection(EndOfText(*pEngine_));
            if (pInputLine_) {
                pInputLine_->GetTextWindow().SetText(pEngine_->GetText());
                pInputLine_->GetPositionBox().SetText(aPos);
                pInputLine_->ShowNormalButtons();
            }
            if (pHost_) pHost_->Broadcast(TXHINT_INPUT_ENDED);
            bInputStarted_ = bRefInserted_ = false;
        }
    }
    bRefused_ = false;
    if (pInputLine_ && !pInputLine_->IsEnabled()) pInputLine_->Enable(true);
}

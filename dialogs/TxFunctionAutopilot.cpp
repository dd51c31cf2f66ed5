/*
 * Builds a formula call by call and shows its value while it is being typed. The calls under
 * construction form a stack, aFrames_, with the outermost first; the controls show the last one,
 * which Cur returns. Choosing a function, typing an argument or picking a range changes that frame
 * and ends in UpdateValues, which joins all frames into one formula, evaluates it at the base cell
 * and enables OK by the outcome. Nest pushes a frame for an argument, and Unnest pops it, with or
 * without putting its text into that argument.
 */
#include "dialogs/TxFunctionAutopilot.h"

#include <algorithm>

#include "core/TxDocument.h"
#include "core/TxErrorCode.h"
#include "core/TxFormulaEngine.h"
#include "core/TxGlobal.h"
#include "formula/TxFunctionList.h"
#include "numfmt/NumberFormatter.h"

namespace {

// Strings of the dialog.
constexpr uint16_t STR_CATEGORIES = 1;  // the 12 category names, ";" between them
constexpr uint16_t STR_ERROR = 2;       // prefix of a result that is an error
constexpr uint16_t STR_OPTIONAL = 3;    // mark of an optional argument
constexpr uint16_t STR_REQUIRED = 4;    // mark of a required argument
constexpr uint16_t STR_TAKE = 5;        // OK of a nested choice
constexpr uint16_t STR_NESTED = 6;      // appended to the title while nested

// Turns a number into the decimal suffix that ArgLabel appends to a repeated argument's name.
String Num(uint16_t n) { return String(std::to_string(n).c_str()); }

}  // namespace

TxFunctionAutopilot::TxFunctionAutopilot(Window* pParent, TxDocument& rDoc, const TxAddress& rBase)
    : TxModalDialog(pParent, RID_TX_FUNCTION_AUTOPILOT), rDoc_(rDoc), aBase_(rBase), pCats_(GetFunctionCategories()),
      aCatLabel_(this, 1), aFuncLabel_(this, 2), aCategories_(this, 3), aFunctions_(this, 4), aSignature_(this, 105),
      aDescription_(this, 106),
      aLabel_{FixedText(this, 4), FixedText(this, 5), FixedText(this, 6), FixedText(this, 7)},
      aFx_{PushButton(this, 8), PushButton(this, 9), PushButton(this, 10), PushButton(this, 11)},
      aArg_{Edit(this, 12), Edit(this, 13), Edit(this, 14), Edit(this, 15)},
      aValue_{FixedText(this, 16), FixedText(this, 17), FixedText(this, 18), FixedText(this, 19)}, aUp_(this, 21),
      aDown_(this, 22), aArgName_(this, 30), aArgHelp_(this, 31), aResultLabel_(this, 23), aResult_(this, 20),
      aFormulaLabel_(this, 25), aFormula_(this, 24, WB_READONLY), aBack_(this, 101) {
    // The stack must hold its outermost frame before anything calls Cur, and it never gets shorter
    // than this one entry.
    aFrames_.emplace_back();
    const String aNames = GetDialogString(STR_CATEGORIES);
    // The position of a name in the list is the category number passed to pCats_, so the names
    // must stand in the order of the categories.
    for (uint16_t c = 0; c < TXFUNC_CATEGORIES; ++c) aCategories_.InsertEntry(aNames.GetToken(c, ';'));
    aCategories_.SetSelectHdl([this](ListBox&) {
        FillFunctionList();
        // The refilled list has its first entry selected, which is another function in most cases,
        // so the frame must follow.
        FunctionSelected();
    });
    aFunctions_.SetSelectHdl([this](ListBox&) { FunctionSelected(); });
    // A double click goes on to the first argument.
    aFunctions_.SetDoubleClickHdl([this](ListBox&) {
        FunctionSelected();
        // Checked after FunctionSelected, so that it counts the fields of the function just
        // clicked. One without arguments leaves the focus where it is.
        if (!FieldCount(Cur())) return;
        Cur().nActive = 0;
        aArg_[0].GrabFocus();
    });
    for (uint16_t k = 0; k < TX_AUTOPILOT_ROWS; ++k) {
        aFx_[k].SetText(String("fx"));
        aFx_[k].SetClickHdl([this, k](PushButton&) { Nest(k); });
        aArg_[k].SetModifyHdl([this, k](Edit&) { ArgModified(k); });
        aArg_[k].SetGetFocusHdl([this, k](Edit&) {
            // Keeps the active row in the frame, because the focus is lost when the user goes to
            // the table to mark cells, and SetReference still has to find the field.
            Cur().nActive = k;
            ShowArgument(k);
        });
    }
    aUp_.SetClickHdl([this](PushButton&) { Scroll(-1); });
    aDown_.SetClickHdl([this](PushButton&) { Scroll(1); });
    aBack_.SetClickHdl([this](PushButton&) { Unnest(false); });
    aOk_.SetClickHdl([this](PushButton&) {
        // While nested, OK only takes the inner call into its argument; the handlers run at the
        // outermost level alone.
        if (GetNestingDepth()) {
            Unnest(true);
            return;
        }
        if (!bValid_) return;
        // The formula is handed over before the close handler runs. Either handler may be unset.
        if (fnOk_) fnOk_(GetFormula());
        if (fnClose_) fnClose_();
    });
    aCancel_.SetClickHdl([this](PushButton&) {
        if (fnClose_) fnClose_();
    });
    LayoutBox aRows;
    for (uint16_t k = 0; k < TX_AUTOPILOT_ROWS; ++k)
        aRows.Add(LayoutBox(LayoutBox::ROW).Add(aLabel_[k]).Add(aFx_[k]).Add(aArg_[k]).Add(aValue_[k]));
    Arrange(LayoutBox()
                .Add(LayoutBox(LayoutBox::ROW)
                         .Add(LayoutBox().Add(aCatLabel_).Add(aCategories_))
                         .Add(LayoutBox().Add(aFuncLabel_).Add(aFunctions_)))
                .Add(aSignature_)
                .Add(aDescription_)
                .Add(aArgName_)
                .Add(aArgHelp_)
                .Add(std::move(aRows))
                .Add(LayoutBox(LayoutBox::ROW).Add(aUp_).Add(aDown_).AddStretch().Add(aBack_))
                .Add(LayoutBox(LayoutBox::ROW).Add(aResultLabel_).Add(aResult_).AddStretch())
                .Add(aFormulaLabel_)
                .Add(aFormula_));
    aBack_.Enable(false);
    aCategories_.SelectEntryPos(0);
    // Filling the list and taking its first function here gives the dialog a complete state before
    // it is shown.
    FillFunctionList();
    FunctionSelected();
}

TxFunctionAutopilot::~TxFunctionAutopilot() = default;

// Without a category table or a valid position the list ends up empty and disabled. The caller has
// to call FunctionSelected afterwards, as this changes only the list and not the frame.
void TxFunctionAutopilot::FillFunctionList() {
    aFunctions_.Clear();
    const uint16_t nCat = aCategories_.GetSelectEntryPos();
    const uint16_t n = pCats_ && nCat < TXFUNC_CATEGORIES ? pCats_->GetCount(nCat) : 0;
    for (uint16_t i = 0; i < n; ++i) aFunctions_.InsertEntry(pCats_->Get(nCat, i)->GetName());
    aFunctions_.Enable(n != 0);
    if (n) aFunctions_.SelectEntryPos(0);
}

void TxFunctionAutopilot::FunctionSelected() {
    const uint16_t nCat = aCategories_.GetSelectEntryPos();
    const uint16_t nPos = aFunctions_.GetSelectEntryPos();
    const TxFuncDesc* p = nullptr;
    if (pCats_ && nCat < TXFUNC_CATEGORIES && nPos < pCats_->GetCount(nCat)) p = pCats_->Get(nCat, nPos);
    // Selecting the function the frame already has does nothing, which keeps the arguments typed
    // so far. No valid selection gives a null function.
    if (p != Cur().pDesc) SetFunction(p);
}

// Starts the current frame afresh, dropping its arguments, active row and scroll position. With a
// null pDesc the signature and description are cleared and ShowRows hides all rows, since
// FieldCount is then 0.
void TxFunctionAutopilot::SetFunction(const TxFuncDesc* pDesc) {
    Frame& r = Cur();
    r.pDesc = pDesc;
    r.aArgs.clear();
    r.nActive = r.nScroll = 0;
    String aSig;
    if (pDesc) pDesc->GetSignature(aSig);
    aSignature_.SetText(aSig);
    aDescription_.SetText(pDesc ? pDesc->GetDescription() : String());
    ShowRows();
    ShowArgument(0);
    UpdateValues();
}

// Gives the number of argument fields, which for a repeating function depends on what is filled
// in. Counts below TXFUNC_ARGS_REPEAT are plain numbers; that value and TXFUNC_ARGS_FIXED_REPEAT
// mark the two repeating kinds.
uint16_t TxFunctionAutopilot::FieldCount(const Frame& r) const {
    if (!r.pDesc) return 0;
    const uint16_t n = r.pDesc->GetArgCount();
    if (n < TXFUNC_ARGS_REPEAT) return n;
    // The filled arguments up to the first empty one, and one more.
    uint16_t nFilled = 0;
    while (nFilled < r.aArgs.size() && !r.aArgs[nFilled].IsEmpty()) ++nFilled;
    // The fixed kind starts with two fields, its fixed argument and the first repeating one. With
    // three filled arguments either kind shows four fields, and the number never goes above
    // TXFUNC_ARGS_REPEAT.
    const uint16_t nMin = n == TXFUNC_ARGS_REPEAT ? 1 : 2;
    return std::min<uint16_t>(std::max<uint16_t>(nMin, uint16_t(nFilled + 1)), TXFUNC_ARGS_REPEAT);
}

// Needs a frame with a function; both callers make sure of it by checking the index against
// FieldCount first. Repeated names are numbered from 1: in the plain kind index 0 gets "1", in the
// fixed kind index 0 has its own name and index 1 gets "1".
String TxFunctionAutopilot::ArgLabel(const Frame& r, uint16_t i) const {
    const TxFuncDesc* p = r.pDesc;
    switch (p->GetArgCount()) {
    case TXFUNC_ARGS_REPEAT: {
        String s = p->GetArgName(0);
        s += Num(uint16_t(i + 1));
        return s;
    }
    case TXFUNC_ARGS_FIXED_REPEAT: {
        if (i == 0) return p->GetArgName(0);
        String s = p->GetArgName(1);
        s += Num(i);
        return s;
    }
    default:
        return p->GetArgName(i);
    }
}

// Brings the four rows in line with the current frame: visibility, label, text and value. It must
// run after each change of the function, the scroll position or the number of fields.
void TxFunctionAutopilot::ShowRows() {
    const Frame& r = Cur();
    const uint16_t n = FieldCount(r);
    for (uint16_t k = 0; k < TX_AUTOPILOT_ROWS; ++k) {
        // Rows are counted from the scroll position: with nScroll 2, row 1 shows argument 3,
        // counted from 0.
        const uint16_t i = uint16_t(r.nScroll + k);
        const bool bShow = i < n;
        aLabel_[k].Show(bShow);
        aFx_[k].Show(bShow);
        aArg_[k].Show(bShow);
        aValue_[k].Show(bShow);
        if (!bShow) continue;
        aLabel_[k].SetText(ArgLabel(r, i));
        // aArgs grows only as far as something was entered, so a field may have no entry yet and
        // shows empty.
        const String aText = i < r.aArgs.size() ? r.aArgs[i] : String();
        aArg_[k].SetText(aText);
        aValue_[k].SetText(Evaluate(aText));
    }
    aUp_.Show(n > TX_AUTOPILOT_ROWS);
    aDown_.Show(n > TX_AUTOPILOT_ROWS);
    aUp_.Enable(r.nScroll > 0);
    // With six fields, Down works at scroll positions 0 and 1 and is disabled at 2, where the last
    // four are visible.
    aDown_.Enable(r.nScroll + TX_AUTOPILOT_ROWS < n);
}

// Shows name, mark and help for the argument in a row, or clears both texts if the row has no
// field.
void TxFunctionAutopilot::ShowArgument(uint16_t nRow) {
    const Frame& r = Cur();
    const uint16_t i = uint16_t(r.nScroll + nRow);
    if (!r.pDesc || i >= FieldCount(r)) {
        aArgName_.SetText(String());
        aArgHelp_.SetText(String());
        return;
    }
    const uint16_t n = r.pDesc->GetArgCount();
    // A repeating function describes its repeated argument once, so all repetitions share that
    // entry: 0 in the plain kind, 1 in the fixed kind. Other functions have an entry for each
    // argument.
    const uint16_t nEntry = n == TXFUNC_ARGS_REPEAT ? 0 : n == TXFUNC_ARGS_FIXED_REPEAT ? (i ? 1 : 0) : i;
    // The repeating ones after the first are optional.
    const bool bOptional = r.pDesc->IsArgOptional(nEntry) || (n == TXFUNC_ARGS_REPEAT && i > 0) ||
                           (n == TXFUNC_ARGS_FIXED_REPEAT && i > 1);
    String aName = ArgLabel(r, i);
    aName += String(" ");
    aName += GetDialogString(bOptional ? STR_OPTIONAL : STR_REQUIRED);
    aArgName_.SetText(aName);
    aArgHelp_.SetText(r.pDesc->GetArgDescription(nEntry));
}

// Takes the text of a row's edit into the frame and refreshes what depends on it. SetReference
// calls it too, after filling the edit itself.
void TxFunctionAutopilot::ArgModified(uint16_t nRow) {
    Frame& r = Cur();
    const uint16_t i = uint16_t(r.nScroll + nRow);
    // Typing into a later field first fills the gap with empty arguments, so that the index of
    // each text remains its argument's place.
    if (r.aArgs.size() <= i) r.aArgs.resize(i + 1);
    r.aArgs[i] = aArg_[nRow].GetText();
    r.nActive = nRow;
    aValue_[nRow].SetText(Evaluate(r.aArgs[i]));
    ShowArgument(nRow);
    // A repeating argument gets its next field.
    if (r.pDesc && r.pDesc->GetArgCount() >= TXFUNC_ARGS_REPEAT) ShowRows();
    UpdateValues();
}

void TxFunctionAutopilot::Scroll(int nDelta) {
    Frame& r = Cur();
    const int nMax = std::max(0, int(FieldCount(r)) - int(TX_AUTOPILOT_ROWS));
    // Six fields and four rows allow positions 0 to 2, and four fields or fewer only 0. nActive is
    // a row and stays put, so after scrolling it stands for a different argument.
    r.nScroll = uint16_t(std::clamp(int(r.nScroll) + nDelta, 0, nMax));
    ShowRows();
    ShowArgument(r.nActive);
}

// Opens a new frame for the argument in this row and makes it the current one.
void TxFunctionAutopilot::Nest(uint16_t nRow) {
    // Stored in the outer frame before the push: its nScroll plus nActive is the only record of
    // where the inner call belongs, and GetFormula and Unnest both rely on it.
    Cur().nActive = nRow;
    aFrames_.emplace_back();
    // True for the first level only. Deeper down the title and the OK text have already been
    // changed, and saving them again would lose the originals.
    if (aFrames_.size() == 2) {
        aTitle_ = GetText();
        aOkText_ = aOk_.GetText();
        String aTitle = aTitle_;
        aTitle += String(" - ");
        aTitle += GetDialogString(STR_NESTED);
        SetText(aTitle);
    }
    aOk_.SetText(GetDialogString(STR_TAKE));
    aBack_.Enable(true);
    // The new frame has no function yet, so the one selected in the list becomes the inner call at
    // once.
    FunctionSelected();
    // With nothing selected, FunctionSelected sees null on both sides and does nothing; the outer
    // call's rows and texts must still be cleared.
    if (!Cur().pDesc) SetFunction(nullptr);
    UpdateValues();
}

// Leaves the innermost call; bTake tells whether its text replaces the argument or the argument
// keeps what it had. At the outermost level it does nothing.
void TxFunctionAutopilot::Unnest(bool bTake) {
    if (aFrames_.size() < 2) return;
    // The text must be made before the pop destroys the frame, and the reference to the outer
    // frame fetched after it.
    const String aInner = CallText(Cur());
    aFrames_.pop_back();
    Frame& r = Cur();
    if (bTake) {
        const uint16_t i = uint16_t(r.nScroll + r.nActive);
        if (r.aArgs.size() <= i) r.aArgs.resize(i + 1);
        r.aArgs[i] = aInner;
    }
    // The outer call's texts are set directly, because SetFunction would clear its arguments.
    String aSig;
    if (r.pDesc) r.pDesc->GetSignature(aSig);
    aSignature_.SetText(aSig);
    aDescription_.SetText(r.pDesc ? r.pDesc->GetDescription() : String());
    if (!GetNestingDepth()) {
        aOk_.SetText(aOkText_);
        aBack_.Enable(false);
        SetText(aTitle_);
    }
    ShowRows();
    ShowArgument(r.nActive);
    UpdateValues();
    aArg_[r.nActive].GrabFocus();
}

// A frame without a function gives an empty text, which makes the whole formula just "=" when it
// is the only frame.
String TxFunctionAutopilot::CallText(const Frame& r) const {
    if (!r.pDesc) return String();
    String aText;
    r.pDesc->GetFormulaText(r.aArgs.data(), uint16_t(r.aArgs.size()), aText);
    return aText;
}

String TxFunctionAutopilot::GetFormula() const {
    // From the innermost call outwards: each goes into the argument of the
    // call it was chosen for.
    String aText = CallText(aFrames_.back());
    // With three frames, the text of frame 2 goes into frame 1, and the result into frame 0. With
    // a single frame the loop does not run.
    for (size_t f = aFrames_.size() - 1; f-- > 0;) {
        // Works on a copy, so that the inner call is only shown in place; going back without it
        // finds the argument as it was.
        Frame r = aFrames_[f];
        const uint16_t i = uint16_t(r.nScroll + r.nActive);
        if (r.aArgs.size() <= i) r.aArgs.resize(i + 1);
        r.aArgs[i] = aText;
        aText = CallText(r);
    }
    String aFormula("=");
    aFormula += aText;
    return aFormula;
}

// Compiles and runs a text without changing the frames. pValid reports only whether it compiles: a
// formula that compiles but yields an error when run still counts as valid. An empty text or a
// missing engine gives an empty string and not valid.
String TxFunctionAutopilot::Evaluate(const String& rText, bool* pValid) const {
    if (pValid) *pValid = false;
    if (rText.IsEmpty()) return String();
    String aFormula("=");
    aFormula += rText;
    // The compiler's verdict first: the token code, then the RPN code; the
    // RPN code then runs at the base cell, which it leaves as it is (no
    // cell is made there, no format given to it).
    TxFormulaEngine* pEngine = TxGetFormulaEngine();
    if (!pEngine) return String();
    const uint16_t nCol = aBase_.GetCol(), nRow = aBase_.GetRow(), nTab = aBase_.GetTab();
    std::vector<uint8_t> aCode, aRpn;
    const TxFormulaContext* pContext = rDoc_.GetFormulaContext();
    uint16_t nError = pEngine->CompileText(pContext, nCol, nRow, nTab, aFormula, aCode);
    uint8_t nSubTotal = 0;
    int16_t nRefState = 0;
    if (nError == TXERR_NONE)
        nError = pEngine->CompileRPN(pContext, nCol, nRow, nTab, aCode.data(), uint16_t(aCode.size()), aRpn, nSubTotal,
                                     nRefState);
    if (pValid) *pValid = nError == TXERR_NONE;
    String aOut;
    if (nError == TXERR_NONE) {
        TxFormulaRunResult aResult;
        // The run starts with the base cell's number format, and the result is formatted with the
        // key that stands there afterwards.
        aResult.formatKey = rDoc_.GetNumberFormat(nCol, nRow, nTab);
        pEngine->Interpret(&rDoc_, aRpn.data(), uint16_t(aRpn.size()), nCol, nRow, nTab, aResult);
        nError = aResult.error;
        // TXERR_RANGERESULT still carries a value to show; the dots appended below mark it as part
        // of more.
        if (nError == TXERR_NONE || nError == TXERR_RANGERESULT) {
            if (aResult.kind == 2)
                aOut = aResult.text;
            else if (NumberFormatter* pFormatter = rDoc_.GetFormatTable())
                pFormatter->GetOutputString(aResult.number, aResult.formatKey, aOut);
            if (nError == TXERR_RANGERESULT) aOut += String(" ...");
            return aOut;
        }
    }
    // The message of the status line with the error as a cell shows it.
    String aText, aMsg;
    // Reached by errors of the compiler and of the run alike.
    GetErrorText(nError, aText);
    GetErrorMessage(nError, aMsg);
    // An error without a message shows the prefix and the error text; otherwise the message comes
    // first and the error text follows in brackets.
    if (aMsg.IsEmpty()) {
        aOut = GetDialogString(STR_ERROR);
        aOut += String(" ");
        aOut += aText;
        return aOut;
    }
    aOut = aMsg;
    aOut += String(" (");
    aOut += aText;
    aOut += String(")");
    return aOut;
}

// Recomputes the whole formula, outer calls included, even while an inner one is being edited.
// Must follow each change to a frame, or OK would go by an old state.
void TxFunctionAutopilot::UpdateValues() {
    const String aFormula = GetFormula();
    String aText = aFormula;
    // Evaluate puts its own "=" in front, so the one from GetFormula is removed.
    aText.Erase(0, 1);
    aFormula_.SetText(aFormula);
    bool bValid = false;
    aResult_.SetText(Evaluate(aText, &bValid));
    bValid_ = bValid;
    aOk_.Enable(bValid_);
}

void TxFunctionAutopilot::SetReference(const TxArea& rArea) {
    Frame& r = Cur();
    // A function without arguments, or no function at all, has no field to receive the range.
    if (!FieldCount(r)) return;
    // Into the field last focused or typed into.
    String aText;
    MakeRefText(aText, &rDoc_, aBase_.GetTab(), TxRefAddress(rArea.nCol1, rArea.nRow1, rArea.nTab, true, true, true));
    // A single cell gives one address; a block gets its second corner after a colon.
    if (rArea.nCol1 != rArea.nCol2 || rArea.nRow1 != rArea.nRow2) {
        String aEnd;
        MakeRefText(aEnd, &rDoc_, aBase_.GetTab(), TxRefAddress(rArea.nCol2, rArea.nRow2, rArea.nTab, true, true, true));
        aText += String(":");
        aText += aEnd;
    }
    aArg_[r.nActive].SetText(aText);
    // Called explicitly so that the frame, the value and the formula take over the text just set.
    ArgModified(r.nActive);
}

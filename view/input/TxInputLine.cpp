/*
 * Builds the row above the table from a position box, three buttons and a text window, and passes
 * what the user does there to the input controller. The text window holds a plain string while
 * idle; an engine and a view exist from the moment it gets the focus, or a view is asked for,
 * until it loses the focus. Edits reach the engine first and are then reported with
 * InputLineChanged. Buttons 4 and 5 have two meanings each, told apart by bEditButtons_, which
 * must change together with their symbols.
 */
#include "view/input/TxInputLine.h"

#include <algorithm>
#include <functional>

#include "core/TxGlobal.h"
#include "obgui/Brush.h"
#include "obgui/Color.h"
#include "obgui/Pen.h"
#include "textengine/EditEngine.h"
#include "textengine/EditView.h"
#include "view/TxTabView.h"
#include "view/input/TxInputController.h"

namespace {

constexpr int32_t POSBOX_WIDTH = 90;
constexpr int32_t BUTTON_WIDTH = 24;
constexpr int32_t SEPARATOR = 6;
constexpr int32_t TEXT_X = 3;

// The buttons' symbols: images 1 to 3 normally, 4 and 5 while editing.
const char* const aSymbols[] = {"f(x)", "Summe", "=", "X", "OK"};

void PaintFrame(Window& rWin) {
    rWin.SetPen(Pen(Color(COL_BLACK)));
    rWin.SetFillInBrush(Brush(Color(COL_WHITE)));
    rWin.DrawRect(Rectangle(Point(0, 0), rWin.GetOutputSizePixel()));
}

}  // namespace

// ---- position box

TxPositionBox::TxPositionBox(Window* pParent, TxInputController& rController)
    : Window(pParent, WB_BORDER), rController_(rController) {
    // The height of 1 is only a start value; TxInputLine::Resize gives the box its real place and
    // size.
    SetSizePixel(Size(POSBOX_WIDTH, 1));
}

void TxPositionBox::SetText(const String& rText) {
    aText_ = rText;
    const Size aSize = GetOutputSizePixel();
    InvalidateRect(Rectangle(3, 3, aSize.width - 4, aSize.height - 4));
}

void TxPositionBox::MouseButtonDown(const MouseEvent&) {
    if (TxInputHost* pHost = rController_.GetHost()) pHost->ExecuteSlot(SID_NAVIGATOR);
}

// The text is centred: 40 wide in an output width of 90, it starts at x = 25. A text wider than
// the box gets a negative x and is cut at both ends.
void TxPositionBox::Paint(const Rectangle&) {
    PaintFrame(*this);
    SetFont(Font());
    const Size aSize = GetOutputSizePixel();
    const int32_t x = (aSize.width - GetTextWidth(aText_)) / 2;
    const int32_t y = (aSize.height - GetTextHeight()) / 2;
    DrawText(Point(x, y), aText_);
}

// ---- text window

TxInputTextWindow::TxInputTextWindow(Window* pParent, TxInputController& rController)
    : Window(pParent, WB_BORDER), rController_(rController) {
    SetPointer(POINTER_TEXT);
}

TxInputTextWindow::~TxInputTextWindow() {
    // The view was made with a plain pointer to the engine, so it has to go first.
    pView_.reset();
    pEngine_.reset();
}

// Compares with aText_, not with the engine's text, and leaves a running engine and its selection
// alone when nothing changed. The controller is not told; callers that start an input call
// InputLineChanged themselves.
void TxInputTextWindow::SetText(const String& rText) {
    if (rText == aText_) return;
    aText_ = rText;
    if (pEngine_) pEngine_->SetText(rText);
    Invalidate();
}

int32_t TxInputTextWindow::TextY() const {
    const int32_t y = (GetOutputSizePixel().height - GetTextHeight()) / 2;
    return std::max<int32_t>(y, 1);
}

// Call this only while there is no view: the assignment destroys the previous engine, to which an
// existing view would still point. Resize comes last because it does nothing without a view.
void TxInputTextWindow::MakeEngine(bool bFull) {
    (void)bFull;  // the engine's delimiters are its own business here
    pEngine_ = std::make_unique<EditEngine>();
    // The engine's own units, so that its default font is the 10 points the
    // line shows.
    pEngine_->SetRefMapMode(MapMode(MAP_100TH_MM));
    pEngine_->SetText(aText_);
    // In hundredths of a millimetre this paper is 3.2 metres wide, so that ordinary input stays on
    // one line instead of wrapping at the window's edge.
    pEngine_->SetPaperSize(Size(320000, 3000));
    pView_ = std::make_unique<EditView>(pEngine_.get(), this);
    Resize();
}

EditView* TxInputTextWindow::MakeEditView() {
    if (!pView_) MakeEngine(false);
    return pView_.get();
}

// May run twice for one focus change, since an existing view is kept. The view is made before the
// mode switches, so GetEditView already answers it during SetMode(3).
void TxInputTextWindow::GetFocus() {
    if (!pView_) MakeEngine(true);
    pView_->ShowCursor(true);
    rController_.SetMode(3);
    Invalidate();
}

void TxInputTextWindow::LoseFocus() {
    // The selection and the text are taken over while the view and the engine still exist. Mode 2
    // follows after both are gone, and only if an input is running; the input then goes on in the
    // cell.
    if (pView_) rController_.SyncSelection(pView_.get());
    if (pEngine_) aText_ = pEngine_->GetText();
    pView_.reset();
    pEngine_.reset();
    if (rController_.IsInputStarted()) rController_.SetMode(2);
}

void TxInputTextWindow::StartFormula() {
    GrabFocus();
    GetFocus();  // a hidden window gets no focus event; the mode must still be 3
    SetText(String("="));
    if (pView_) {
        // The caret goes behind the "=" (paragraph 0, position 1) before the controller is told,
        // so the view it receives already has text and caret in place.
        pView_->SetSelection(ESelection(0, 1, 0, 1));
        rController_.InputLineChanged(pView_.get());
        pView_->SetActive(true);
    }
}

void TxInputTextWindow::StartSum(const String& rText) {
    GrabFocus();
    GetFocus();
    SetText(rText);
    if (pView_) {
        // The caret goes before the last character: in a text such as "=SUM()", with 6 characters,
        // it stands at 5, between the brackets. An empty text keeps it at 0.
        const uint16_t nPos = rText.Len() ? static_cast<uint16_t>(rText.Len() - 1) : 0;
        pView_->SetSelection(ESelection(0, nPos, 0, nPos));
        rController_.InputLineChanged(pView_.get());
        pView_->SetActive(true);
    }
}

void TxInputTextWindow::MouseMove(const MouseEvent&) {}

void TxInputTextWindow::MouseButtonDown(const MouseEvent&) {
    if (!HasFocus()) {
        GrabFocus();
        if (!pView_) GetFocus();
    }
    if (pView_) pView_->SetActive(true);
}

void TxInputTextWindow::MouseButtonUp(const MouseEvent&) {}

void TxInputTextWindow::KeyInput(const KeyEvent& rEvt) {
    // The controller takes the keys that end or cancel the input; the rest
    // edit this window's text, which then becomes the input's.
    const uint16_t nKey = rEvt.GetKeyCode();
    // These keys are not typed into the text here, whether or not the controller takes them.
    if (nKey == KEY_RETURN || nKey == KEY_ESCAPE || nKey == KEY_TAB || (rEvt.GetModifier() & KEY_MOD2)) {
        if (rController_.KeyInput(rEvt)) return;
        return;
    }
    if (!pView_) MakeEngine(true);
    if (pView_->PostKeyEvent(rEvt)) {
        aText_ = pEngine_->GetText();
        rController_.InputLineChanged(pView_.get());
        Invalidate();
    }
}

void TxInputTextWindow::Paint(const Rectangle&) {
    PaintFrame(*this);
    SetFont(Font());
    if (pView_) {
        pView_->Paint(*this);
        return;
    }
    // The idle text is drawn at the same point where Resize puts the view's output area, so it
    // does not jump when editing begins.
    DrawText(Point(TEXT_X, TextY()), aText_);
}

void TxInputTextWindow::Resize() {
    if (!pView_) return;
    const Size aSize = GetOutputSizePixel();
    pView_->SetOutputArea(Rectangle(
        Point(TEXT_X, TextY()), Size(std::max<int32_t>(aSize.width - 6, 0), std::max<int32_t>(aSize.height - 2, 0))));
}

// ---- buttons

TxInputButton::TxInputButton(Window* pParent, uint16_t nId, std::function<void(uint16_t)> fnSelect)
    : Window(pParent), nId_(nId), fnSelect_(std::move(fnSelect)) {}

void TxInputButton::SetSymbol(const String& rText) {
    aSymbol_ = rText;
    Invalidate();
}

void TxInputButton::MouseButtonDown(const MouseEvent&) {
    if (IsEnabled() && fnSelect_) fnSelect_(nId_);
}

void TxInputButton::Paint(const Rectangle&) {
    const Size aSize = GetOutputSizePixel();
    SetPen(Pen(Color(COL_GRAY)));
    SetFillInBrush(Brush(Color(COL_LIGHTGRAY)));
    DrawRect(Rectangle(Point(0, 0), aSize));
    SetFont(Font());
    DrawText(Point((aSize.width - GetTextWidth(aSymbol_)) / 2, (aSize.height - GetTextHeight()) / 2), aSymbol_);
}

// ---- the line

TxInputLine::TxInputLine(Window* pParent, TxInputController& rController)
    : Window(pParent), rController_(rController), aPosBox_(this, rController), aTextWin_(this, rController) {
    // Ids 3, 4 and 5 belong to array places 0, 1 and 2, as GetButton computes them.
    for (uint16_t i = 0; i < 3; ++i) {
        apButtons_[i] =
            std::make_unique<TxInputButton>(this, static_cast<uint16_t>(3 + i), [this](uint16_t nId) { Select(nId); });
        apButtons_[i]->SetSymbol(String(aSymbols[i]));
    }
    SetSizePixel(Size(pParent ? std::max<int32_t>(pParent->GetOutputSizePixel().width, 400) : 400, HEIGHT));
    Resize();
    aPosBox_.Show();
    aTextWin_.Show();
    for (auto& p : apButtons_) p->Show();
}

TxInputLine::~TxInputLine() = default;

// With a height of 24, the buttons start at 2 and are 20 high, the box and the text window start
// at 3 and are 18 high. With a width of 400 and buttons 40 wide, the text window starts at x = 98
// + 120 + 6 = 224 and gets 171.
void TxInputLine::Resize() {
    // The windows stand in the vertical extent of the buttons: top + 1,
    // height - 2; the text window takes the width that is left, less 5.
    const Size aSize = GetOutputSizePixel();
    const int32_t nTop = 2, nHeight = std::max<int32_t>(aSize.height - 4, 1);
    aPosBox_.SetPosSizePixel(Point(2, nTop + 1), Size(POSBOX_WIDTH, std::max<int32_t>(nHeight - 2, 1)));
    int32_t x = 2 + POSBOX_WIDTH + SEPARATOR;
    // Wide enough for the widest symbol any button shows ("Summe" does
    // not fit the plain width), so that switching them moves nothing.
    int32_t nButton = BUTTON_WIDTH;
    SetFont(Font());
    for (const char* p : aSymbols) nButton = std::max<int32_t>(nButton, GetTextWidth(String(p)) + 6);
    for (auto& p : apButtons_) {
        p->SetPosSizePixel(Point(x, nTop), Size(nButton, nHeight));
        x += nButton;
    }
    x += SEPARATOR;
    const int32_t nWidth = std::max<int32_t>(aSize.width - x - 5, 0);
    aTextWin_.SetPosSizePixel(Point(x, nTop + 1), Size(nWidth, std::max<int32_t>(nHeight - 2, 1)));
    aTextWin_.Invalidate();
}

void TxInputLine::Paint(const Rectangle&) {
    SetPen(Pen(Color(COL_LIGHTGRAY)));
    SetFillInBrush(Brush(Color(COL_LIGHTGRAY)));
    DrawRect(Rectangle(Point(0, 0), GetOutputSizePixel()));
}

void TxInputLine::ItemsEnable() {
    TxInputHost* pHost = rController_.GetHost();
    EnableButtons(!(pHost && pHost->IsFunctionAutoPilotOpen()));
}

void TxInputLine::EnableButtons(bool bEnable) {
    for (auto& p : apButtons_) p->Enable(bEnable);
}

// The enabled state is refreshed even when the symbols are already right, because the function
// pilot may have opened or closed since.
void TxInputLine::ShowEditButtons() {
    ItemsEnable();
    if (bEditButtons_) return;
    GetButton(5).SetSymbol(String(aSymbols[4]));
    GetButton(4).SetSymbol(String(aSymbols[3]));
    bEditButtons_ = true;
}

void TxInputLine::ShowNormalButtons() {
    ItemsEnable();
    if (!bEditButtons_) return;
    GetButton(5).SetSymbol(String(aSymbols[2]));
    GetButton(4).SetSymbol(String(aSymbols[1]));
    bEditButtons_ = false;
}

void TxInputLine::Select(uint16_t nId) {
    TxInputHost* pHost = rController_.GetHost();
    switch (nId) {
    case 3:
        // A pilot that is already open is not started again. ShowEditButtons asks for its state
        // afterwards, so the buttons are disabled if the command has opened it.
        if (pHost && !pHost->IsFunctionAutoPilotOpen()) pHost->ExecuteSlot(SID_OPEN_FUNCTION_PILOT);
        ShowEditButtons();
        break;
    case 4:
        if (bEditButtons_) {
            rController_.Cancel();
            ShowNormalButtons();
        } else {
            ItemsEnable();
            aTextWin_.StartSum(GetStringResource(STR_AUTOSUM));
            ShowEditButtons();
            // Asked only after StartSum, which reports the text to the controller; without a
            // started input no range is proposed.
            if (rController_.IsInputStarted() && pHost)
                if (TxTabView* pView = pHost->GetTabView()) pView->AutoSumRange();
        }
        break;
    case 5:
        if (bEditButtons_) {
            // A refused input stays open, so cancel and enter must remain on the buttons.
            if (rController_.Enter(false)) ShowNormalButtons();
        } else {
            aTextWin_.StartFormula();
            ShowEditButtons();
        }
        break;
    default:
        break;
    }
}

/*
 * Draws and drives two fixed-size controls on one widget class that hands Qt's events to the
 * owning control. In the grid, a click becomes a character through GetCharAt and a key through its
 * code; both end in Select, which stores the choice through SelectChar and runs the handler.
 * SelectChar marks just the old and the new cell for repainting, and Paint draws from the stored
 * font and selection. IsCharOffered is the common gate for painting, hit testing and choosing.
 */
#include "obgui/CharacterGrid.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QWidget>

#include "obgui/GuiApplication.h"
#include "obgui/WindowImpl.h"

namespace {

// The toolkit window of the two controls: painting, clicks, keys and focus
// go to the owner's handlers; the size is the control's own.
class CharacterWidget final : public QWidget {
public:
    CharacterWidget(WindowImpl& rImpl, QSize aSize, bool bInput, QWidget* pParent)
        : QWidget(pParent), rImpl_(rImpl), aSize_(aSize), bInput_(bInput) {
        // Qt then does not erase the background before a paint event, so the ground has to come
        // from the painting itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(bInput ? Qt::StrongFocus : Qt::NoFocus);
        setFixedSize(aSize);
    }
    QSize sizeHint() const override { return aSize_; }
    QSize minimumSizeHint() const override { return aSize_; }

protected:
    void paintEvent(QPaintEvent* pEvt) override { rImpl_.PaintOwner(pEvt->rect()); }
    void mousePressEvent(QMouseEvent* p) override {
        // The widget is built before its control, so the owner is tested before use.
        if (bInput_ && rImpl_.pOwner) rImpl_.pOwner->MouseButtonDown(WindowImpl::ToMouseEvent(*p, 1));
    }
    void mouseDoubleClickEvent(QMouseEvent* p) override {
        // Qt sends an ordinary press for the first click and this event in place of the second
        // press, so the owner sees one click and then a double one.
        if (bInput_ && rImpl_.pOwner) rImpl_.pOwner->MouseButtonDown(WindowImpl::ToMouseEvent(*p, 2));
    }
    // Only the keys that move in the grid and typed characters stay here;
    // Return, Escape and Tab go on to the dialog.
    void keyPressEvent(QKeyEvent* p) override {
        KeyEvent a;
        if (bInput_ && rImpl_.pOwner && WindowImpl::ToKeyEvent(*p, a) && IsGridKey(a)) {
            rImpl_.pOwner->KeyInput(a);
            return;
        }
        // The base class ignores the event, which makes Qt offer it to the parent widget.
        QWidget::keyPressEvent(p);
    }
    void focusInEvent(QFocusEvent*) override {
        // The dotted frame around the selected cell depends on the focus, so gaining or losing it
        // needs a repaint.
        if (rImpl_.pOwner) rImpl_.pOwner->Invalidate();
    }
    void focusOutEvent(QFocusEvent*) override {
        if (rImpl_.pOwner) rImpl_.pOwner->Invalidate();
    }

private:
    static bool IsGridKey(const KeyEvent& r) {
        // With either modifier held, even an arrow key or a typed character goes on to the parent.
        if (r.GetModifier() & (KEY_MOD1 | KEY_MOD2)) return false;
        switch (r.GetKeyCode()) {
        case KEY_DOWN:
        case KEY_UP:
        case KEY_LEFT:
        case KEY_RIGHT:
        case KEY_HOME:
        case KEY_END:
            return true;
        default:
            return r.cCharCode != 0;
        }
    }
    WindowImpl& rImpl_;
    QSize aSize_;
    bool bInput_;
};

// The order matters: Qt cannot build a widget without its application object, and the widget keeps
// a reference to the WindowImpl, which must therefore exist first. Being on the heap, it keeps its
// address when the unique_ptr is handed on.
std::unique_ptr<WindowImpl> MakeImpl(Window* pParent, QSize aSize, bool bInput) {
    EnsureGuiApplication();
    NoteWindowMade();
    auto pImpl = std::make_unique<WindowImpl>(nullptr);
    pImpl->pWidget = new CharacterWidget(*pImpl, aSize, bInput, WindowImpl::WidgetOf(pParent));
    return pImpl;
}

// Plain char may be signed, where 0xE4 reads as -28; comparisons and cell arithmetic need 0 to
// 255.
unsigned char Code(char c) { return static_cast<unsigned char>(c); }

// The font at a pixel height, drawn without filling its box.
Font CellFont(const Font& rFont, int32_t nHeight, ColorName eColor) {
    Font a = rFont;
    a.SetSize(Size(0, nHeight));
    a.SetColor(Color(eColor));
    a.SetTransparent(true);
    a.SetUnderline(UNDERLINE_NONE);
    a.SetStrikeout(STRIKEOUT_NONE);
    a.SetOrientation(0);
    return a;
}

// Draws the character centred in the rectangle with the device's font.
void DrawCentred(OutputDevice& rDev, const Rectangle& r, char c) {
    const String aText(c);
    const Size aSize = rDev.GetTextSize(aText);
    // A text larger than the rectangle gives a negative offset and sticks out on both sides alike.
    const int32_t x = r.Left() + (r.GetWidth() - aSize.width) / 2;
    const int32_t y = r.Top() + (r.GetHeight() - aSize.height) / 2;
    rDev.DrawText(Point(x, y), aText);
}

}  // namespace

// ---- CharacterGrid

CharacterGrid::CharacterGrid(Window* pParent, uint16_t nId, uint32_t nStyle)
    : Control(pParent, nId, nStyle, MakeImpl(pParent, QSize(COLUMNS * CELL_SIZE + 1, ROWS * CELL_SIZE + 1), true)) {}

CharacterGrid::~CharacterGrid() = default;

bool CharacterGrid::IsCharOffered(char c) {
    switch (Code(c)) {
    case 0x7F:
    case 0x81:
    case 0x8D:
    case 0x8F:
    case 0x90:
    case 0x9D:
        return false;
    default:
        return Code(c) >= FIRST_CHAR;
    }
}

void CharacterGrid::SetCharFont(const Font& rFont) {
    aFont_ = rFont;
    Invalidate();
}

void CharacterGrid::SelectChar(char c) {
    // Zero stands for no selection. InvalidateChar skips it, so choosing from an empty state or
    // clearing repaints one cell, not two.
    if (!IsCharOffered(c)) c = 0;
    if (c == cSelected_) return;
    // Must come before the assignment, or the old cell would keep its highlight.
    InvalidateChar(cSelected_);
    cSelected_ = c;
    InvalidateChar(cSelected_);
}

Rectangle CharacterGrid::GetCharRect(char c) const {
    if (!IsCharOffered(c)) return Rectangle();
    // For 'A' (0x41) n is 33, so column 1 and row 2, and the cell runs from (26, 52) to (52, 78).
    // Neighbouring cells share their border line. The test above keeps n from going negative.
    const int32_t n = Code(c) - FIRST_CHAR;
    const int32_t x = (n % COLUMNS) * CELL_SIZE, y = (n / COLUMNS) * CELL_SIZE;
    return Rectangle(x, y, x + CELL_SIZE, y + CELL_SIZE);
}

char CharacterGrid::GetCharAt(const Point& rPos) const {
    // Division truncates towards zero, so without this test x = -5 would count as column 0.
    if (rPos.x < 0 || rPos.y < 0) return 0;
    const int32_t nCol = rPos.x / CELL_SIZE, nRow = rPos.y / CELL_SIZE;
    if (nCol >= COLUMNS || nRow >= ROWS) return 0;
    // The reverse of GetCharRect: point (30, 60) lies in column 1, row 2, giving 0x20 + 33 = 0x41.
    // A point on the closing line at x = 416 is column 16 and was refused above.
    const char c = static_cast<char>(FIRST_CHAR + nRow * COLUMNS + nCol);
    return IsCharOffered(c) ? c : 0;
}

void CharacterGrid::Select(char c) {
    if (!IsCharOffered(c) || !IsEnabled()) return;
    // Compared before SelectChar overwrites the old value; the handler runs afterwards and so
    // reads the new selection.
    const bool bMoved = c != cSelected_;
    SelectChar(c);
    if (bMoved && fnSelect_) fnSelect_(*this);
}

void CharacterGrid::DoubleClick(char c) {
    if (!IsCharOffered(c) || !IsEnabled()) return;
    // The select handler, if the selection moves, thus runs before the double-click handler, which
    // runs even when the character was already selected.
    Select(c);
    if (fnDoubleClick_) fnDoubleClick_(*this);
}

void CharacterGrid::InvalidateChar(char c) {
    if (IsCharOffered(c)) InvalidateRect(GetCharRect(c));
}

void CharacterGrid::Paint(const Rectangle&) {
    const int32_t nRight = COLUMNS * CELL_SIZE, nBottom = ROWS * CELL_SIZE;
    SetPen(Pen(Color(COL_GRAY)));
    // Counting up to and including COLUMNS draws the closing line at 16 * 26 = 416, which fits
    // because the widget is one pixel larger than its cells.
    for (int32_t i = 0; i <= COLUMNS; ++i) DrawLine(Point(i * CELL_SIZE, 0), Point(i * CELL_SIZE, nBottom));
    for (int32_t i = 0; i <= ROWS; ++i) DrawLine(Point(0, i * CELL_SIZE), Point(nRight, i * CELL_SIZE));
    // 26 * 5 / 8 gives 16 pixels in whole numbers.
    const int32_t nHeight = CELL_SIZE * 5 / 8;
    const Font aNormal = CellFont(aFont_, nHeight, IsEnabled() ? COL_WINDOWTEXT : COL_GRAYTEXT);
    const Font aSelected = CellFont(aFont_, nHeight, COL_HIGHLIGHTTEXT);
    // The counter is wider than a character on purpose: an unsigned char could never exceed 0xFF
    // and the loop would not end.
    for (unsigned n = FIRST_CHAR; n <= LAST_CHAR; ++n) {
        const char c = static_cast<char>(n);
        if (!IsCharOffered(c)) continue;
        const Rectangle r = GetCharRect(c);
        // One pixel in from each side, so the highlight leaves the grid lines standing.
        const Rectangle aInside(r.Left() + 1, r.Top() + 1, r.Right() - 1, r.Bottom() - 1);
        if (c == cSelected_) {
            SetPen(Pen(PEN_NULL));
            SetFillInBrush(Brush(Color(COL_HIGHLIGHT)));
            DrawRect(aInside);
            if (HasFocus()) {
                SetPen(Pen(Color(COL_HIGHLIGHTTEXT), 0, PEN_DOT));
                // Without a fill, the focus frame leaves the highlight under it visible.
                SetFillInBrush(Brush(BRUSH_NULL));
                DrawRect(Rectangle(aInside.Left() + 1, aInside.Top() + 1, aInside.Right() - 1, aInside.Bottom() - 1));
            }
            SetFont(aSelected);
        } else {
            SetFont(aNormal);
        }
        DrawCentred(*this, aInside, c);
    }
}

void CharacterGrid::MouseButtonDown(const MouseEvent& rEvt) {
    if (!rEvt.IsLeft()) return;
    // Comes before the hit test, so a click on an empty cell also takes the focus while the
    // selection stays.
    GrabFocus();
    const char c = GetCharAt(rEvt.aPos);
    if (!c) return;
    if (rEvt.nClicks >= 2)
        DoubleClick(c);
    else
        Select(c);
}

void CharacterGrid::KeyInput(const KeyEvent& rEvt) {
    // To the next character offered in steps of nStep; at the edge the
    // selection stays. Without a selection any move starts at the first.
    auto Move = [this](int nStep) {
        if (!cSelected_) {
            Select(static_cast<char>(FIRST_CHAR));
            return;
        }
        // Runs in int, so a step past either end leaves the range instead of wrapping. Right from
        // 0x7E skips 0x7F and lands on 0x80; down from 0x71 skips 0x81 and lands on 0x91. Left and
        // right cross row ends: 0x2F goes on to 0x30.
        for (int m = Code(cSelected_) + nStep; m >= FIRST_CHAR && m <= LAST_CHAR; m += nStep)
            if (IsCharOffered(static_cast<char>(m))) {
                Select(static_cast<char>(m));
                return;
            }
    };
    switch (rEvt.GetKeyCode()) {
    case KEY_LEFT:
        Move(-1);
        return;
    case KEY_RIGHT:
        Move(1);
        return;
    case KEY_UP:
        Move(-int(COLUMNS));
        return;
    case KEY_DOWN:
        Move(COLUMNS);
        return;
    case KEY_HOME:
        Select(static_cast<char>(FIRST_CHAR));
        return;
    case KEY_END:
        Select(static_cast<char>(LAST_CHAR));
        return;
    default:
        // Select drops a typed character the grid does not offer.
        if (rEvt.cCharCode) Select(rEvt.cCharCode);
        return;
    }
}

// ---- CharacterPreview

CharacterPreview::CharacterPreview(Window* pParent, uint16_t nId, uint32_t nStyle)
    : Control(pParent, nId, nStyle, MakeImpl(pParent, QSize(PREVIEW_SIZE, PREVIEW_SIZE), false)) {}

CharacterPreview::~CharacterPreview() = default;

void CharacterPreview::SetCharFont(const Font& rFont) {
    aFont_ = rFont;
    Invalidate();
}

void CharacterPreview::SetChar(char c) {
    cChar_ = c;
    Invalidate();
}

void CharacterPreview::Paint(const Rectangle&) {
    const Rectangle r(0, 0, PREVIEW_SIZE - 1, PREVIEW_SIZE - 1);
    SetPen(Pen(Color(COL_GRAY)));
    SetFillInBrush(Brush(BRUSH_NULL));
    DrawRect(r);
    // The frame stays when there is no character. Any other value is drawn, without asking
    // IsCharOffered.
    if (!cChar_) return;
    // 88 * 5 / 8 gives a height of 55 pixels, the same proportion as in the grid.
    SetFont(CellFont(aFont_, PREVIEW_SIZE * 5 / 8, COL_WINDOWTEXT));
    DrawCentred(*this, r, cChar_);
}

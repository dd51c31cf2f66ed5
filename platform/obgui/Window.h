// Windows of the GUI library and their events.
//
// A Window is an output device whose picture is the window's surface: Paint
// (damaged rectangle, pixels) draws on it with the device's operations, and
// the toolkit shows the damaged part afterwards. Handlers are virtual; the
// base ones do nothing. Coordinates are pixels relative to the window.
//
// Mouse events carry the position, the click count (2 for a double click),
// the buttons held (MOUSE_LEFT 1, MOUSE_MIDDLE 2, MOUSE_RIGHT 4: mask 7) and
// the modifiers KEY_SHIFT 0x1000, KEY_MOD1 0x2000 (Ctrl) and KEY_MOD2 0x4000
// (Alt). Key events carry a key code (KeyCode) with the same modifier bits
// and the character typed (code page 1252, 0 for none).
#pragma once

#include <cstdint>
#include <memory>

#include "obgui/OutputDevice.h"
#include "rtools/Rectangle.h"
#include "rtools/String.h"

constexpr uint16_t MOUSE_LEFT = 0x0001;
constexpr uint16_t MOUSE_MIDDLE = 0x0002;
constexpr uint16_t MOUSE_RIGHT = 0x0004;
constexpr uint16_t MOUSE_BUTTONS = 0x0007;
constexpr uint16_t KEY_SHIFT = 0x1000;
constexpr uint16_t KEY_MOD1 = 0x2000;
constexpr uint16_t KEY_MOD2 = 0x4000;
constexpr uint16_t KEY_MODTYPE = 0x7000;
constexpr uint16_t KEY_CODE = 0x0FFF;

// Key codes (the low 12 bits of a key event's code).
enum KeyCode : uint16_t {
    KEY_0 = 256,
    KEY_9 = 265,
    KEY_A = 512,
    KEY_Z = 537,
    KEY_F1 = 768,
    KEY_F12 = 779,
    KEY_DOWN = 1024,
    KEY_UP,
    KEY_LEFT,
    KEY_RIGHT,
    KEY_HOME,
    KEY_END,
    KEY_PAGEUP,
    KEY_PAGEDOWN,
    KEY_RETURN = 1280,
    KEY_ESCAPE,
    KEY_TAB,
    KEY_BACKSPACE,
    KEY_SPACE,
    KEY_INSERT,
    KEY_DELETE,
    KEY_ADD = 1287,
    KEY_SUBTRACT,
    KEY_MULTIPLY,
    KEY_DIVIDE,
    KEY_POINT,
    KEY_COMMA,
    KEY_LESS,
    KEY_GREATER,
    KEY_EQUAL,
};

// Pointer styles; the numbers are those the views pass.
enum PointerStyle : uint16_t {
    POINTER_ARROW = 0,
    POINTER_WAIT = 2,
    POINTER_TEXT = 5,
    POINTER_CROSS = 7,
    POINTER_HSIZEBAR = 12,
    POINTER_VSIZEBAR = 13,
    POINTER_COPYDATA = 21,
    POINTER_MOVEDATA = 22,
};

struct MouseEvent {
    Point aPos;
    uint16_t nClicks = 1;
    uint16_t nButtons = 0;
    uint16_t nModifier = 0;
    bool IsShift() const { return nModifier & KEY_SHIFT; }
    bool IsMod1() const { return nModifier & KEY_MOD1; }
    bool IsLeft() const { return nButtons & MOUSE_LEFT; }
};

struct KeyEvent {
    uint16_t nCode = 0;  // KeyCode | modifiers
    char cCharCode = 0;
    uint16_t nRepeat = 0;
    uint16_t GetKeyCode() const { return nCode & KEY_CODE; }
    uint16_t GetModifier() const { return nCode & KEY_MODTYPE; }
};

enum CommandKind : uint16_t { COMMAND_CONTEXTMENU = 1, COMMAND_WHEEL = 2 };
struct CommandEvent {
    CommandKind eCommand = COMMAND_CONTEXTMENU;
    Point aPos;
    bool bMouseEvent = false;
    int16_t nWheelLines = 0;  // COMMAND_WHEEL: lines, positive away from the user
    uint16_t nModifier = 0;
};

class ObDataObject;

// A drop (or a drag passing) over the window: the text when one is offered,
// and the dragged data object (obgui/Clipboard.h), alive during the call.
struct DropEvent {
    Point aPos;
    bool bMove = false;
    String aText;
    ObDataObject* pData = nullptr;
    // The pointer left the window (the target hides its feedback).
    bool bLeaving = false;
};

struct WindowImpl;

class Window : public OutputDevice {
public:
    // Style bits: WB_BORDER draws a frame; the other bits are kept for the
    // callers that read them back.
    static constexpr uint32_t WB_BORDER = 0x0001;

    explicit Window(Window* pParent, uint32_t nStyle = 0);
    ~Window() override;

    Window* GetParent() const { return pParent_; }
    uint32_t GetStyle() const { return nStyle_; }

    void SetPosSizePixel(const Point& rPos, const Size& rSize);
    void SetSizePixel(const Size& rSize);
    Size GetSizePixel() const;
    void SetPosPixel(const Point& rPos);
    Point GetPosPixel() const;
    Size GetOutputSizePixel() const override;

    void Show(bool bVisible = true);
    // The least size a layout gives the window.
    void SetMinSizePixel(const Size& rSize);
    void Hide() { Show(false); }
    bool IsVisible() const;
    void Enable(bool bEnable = true);
    bool IsEnabled() const;

    void SetText(const String& rText);
    String GetText() const;

    // Repaints later: everything, or the rectangle (pixels).
    void Invalidate();
    void InvalidateRect(const Rectangle& rRect);
    // Runs the pending repaint now.
    void Update();
    // Moves the surface's contents by (dx, dy) and repaints what came free.
    void Scroll(int32_t nDX, int32_t nDY);

    void GrabFocus();
    bool HasFocus() const;
    // A window that a click does not give the keyboard focus (headers, tabs
    // and boxes beside a view keep the keys where the user types).
    void SetClickFocus(bool bTakes);
    void CaptureMouse();
    void ReleaseMouse();
    bool IsMouseCaptured() const;
    void SetPointer(PointerStyle eStyle);
    PointerStyle GetPointer() const { return ePointer_; }
    void ChangeBackgroundBrush(const Brush& rBrush);
    // Drops reach Drop and QueryDrop only where enabled.
    void EnableDrop(bool bEnable = true);
    // Shows (or takes away again) an inverted tracking frame.
    void InvertTracking(const Rectangle& rRect);

    // Handlers, in the order of the framework's table.
    virtual void MouseMove(const MouseEvent& rEvt);
    virtual void MouseButtonDown(const MouseEvent& rEvt);
    virtual void MouseButtonUp(const MouseEvent& rEvt);
    virtual void KeyInput(const KeyEvent& rEvt);
    virtual void Paint(const Rectangle& rRect);
    virtual void Resize();
    virtual void GetFocus();
    virtual void LoseFocus();
    virtual void Command(const CommandEvent& rEvt);
    virtual bool Drop(const DropEvent& rEvt);
    virtual bool QueryDrop(const DropEvent& rEvt);

    // The layer's own handle of the window (for the layer's classes only).
    WindowImpl* GetImpl() const { return pWin_.get(); }

protected:
    // For the layer's window kinds that bring their own toolkit window.
    Window(Window* pParent, uint32_t nStyle, std::unique_ptr<WindowImpl> pImpl);

private:
    friend struct WindowImpl;
    Window* pParent_;
    uint32_t nStyle_;
    PointerStyle ePointer_ = POINTER_ARROW;
    std::unique_ptr<WindowImpl> pWin_;
};

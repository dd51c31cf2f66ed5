// A window that floats beside the tool-box button that opened it: it holds
// controls of its own (made with it as their parent), goes away when the
// user clicks outside it or when the program ends its pop-up mode, and then
// tells its close handler. Keys its controls leave reach KeyInput.
#pragma once

#include <functional>

#include "obgui/Window.h"

class PopupWindow : public Window {
public:
    explicit PopupWindow(Window* pParent);
    ~PopupWindow() override;

    // Shows the window at its output size with its top left corner at the
    // position (screen pixels), or with its bottom left corner there.
    void StartPopupMode(const Point& rScreenPos, bool bAbove = false);
    // Hides the window; the close handler runs as when the user closed it.
    void EndPopupMode();
    bool IsInPopupMode() const { return bPopup_; }
    void SetCloseHdl(std::function<void(PopupWindow&)> fn) { fnClose_ = std::move(fn); }

    // The toolkit hid the window (a click outside it).
    void PopupClosed();

private:
    bool bPopup_ = false;
    std::function<void(PopupWindow&)> fnClose_;
};

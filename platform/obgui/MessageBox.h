// Message boxes and modal dialogs; each runs through the dialog seam
// (obgui/DialogSeam.h).
#pragma once

#include <cstdint>
#include <vector>

#include "obgui/DialogSeam.h"
#include "obgui/Window.h"
#include "rtools/String.h"

class Control;
class LayoutBox;

// A box with a text, a title (the application's name when empty) and buttons.
class MessBox {
public:
    MessBox(Window* pParent, BoxKind eKind, uint16_t nButtons, const String& rText, const String& rTitle = String());
    virtual ~MessBox() = default;
    int16_t Execute();
    const String& GetMessText() const { return aRequest_.aText; }
    void SetMessText(const String& r) { aRequest_.aText = r; }

private:
    Window* pParent_;
    BoxRequest aRequest_;
};

class InfoBox : public MessBox {
public:
    InfoBox(Window* pParent, const String& rText) : MessBox(pParent, BOX_INFO, WB_OK, rText) {}
};
class WarningBox : public MessBox {
public:
    WarningBox(Window* pParent, uint16_t nButtons, const String& rText)
        : MessBox(pParent, BOX_WARNING, nButtons, rText) {}
};
class ErrorBox : public MessBox {
public:
    ErrorBox(Window* pParent, uint16_t nButtons, const String& rText) : MessBox(pParent, BOX_ERROR, nButtons, rText) {}
};
// Execute answers RET_YES (2) when the user accepts.
class QueryBox : public MessBox {
public:
    QueryBox(Window* pParent, uint16_t nButtons, const String& rText) : MessBox(pParent, BOX_QUERY, nButtons, rText) {}
};

// A modal dialog of the program: made with its parent and resource id, run by
// Execute (again, if the caller wants), read while alive, then deleted. The
// dialog's own window holds its controls (obgui/Controls.h); EndDialog inside
// a handler ends the run with a code.
class ModalDialog : public Window {
public:
    ModalDialog(Window* pParent, uint16_t nResId);
    ~ModalDialog() override;
    uint16_t GetResId() const { return nResId_; }
    int16_t Execute();
    bool IsInExecute() const { return bInExecute_; }
    void EndDialog(int16_t nResult = 0);
    int16_t GetResult() const { return nResult_; }
    // Whether EndDialog ran since Execute began.
    bool HasEnded() const { return bEnded_; }

    // The controls made in the dialog, in the order they were made.
    const std::vector<Control*>& GetControls() const { return aControls_; }
    // The control that last took the focus (Control::GrabFocus), or null.
    Control* GetFocusControl() const { return pFocus_; }
    // What the user's press of the button that ends the dialog with nCode
    // does: that button's click (its handler may keep the dialog open), or,
    // without such a button, EndDialog(nCode). True when the dialog ended.
    // The scripted seam answers a dialog this way.
    bool Answer(int16_t nCode);
    // Arranges the controls: rContents at the left, the OK, Cancel and Help
    // buttons in a column at the right; the dialog takes the size they need.
    void SetLayout(const LayoutBox& rContents);

private:
    friend class ToolkitDialogs;
    friend class Control;
    uint16_t nResId_;
    int16_t nResult_ = 0;
    bool bInExecute_ = false;
    bool bEnded_ = false;
    std::vector<Control*> aControls_;
    Control* pFocus_ = nullptr;
};

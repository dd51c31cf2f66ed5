// The property browser of form controls ("ShowBrowser", slot 10163): a
// floating window beside the application window that shows the name, the
// label and the bound macro of the one form control marked in the current
// document window, and takes changed values into it with "Übernehmen" (one
// undo step). It follows the marking of the current window; it keeps no
// pointer to a view, so that windows may close while it is open.
#pragma once

#include <memory>

#include "rtools/Rectangle.h"

class DrawObject;
class Edit;
class FixedText;
class PushButton;
class TxDrawView;
class Window;

class TxControlBrowser {
public:
    // Made hidden; Place puts it beside the parent's rectangle and shows it.
    TxControlBrowser();
    ~TxControlBrowser();
    TxControlBrowser(const TxControlBrowser&) = delete;
    TxControlBrowser& operator=(const TxControlBrowser&) = delete;

    Window& GetWindow() const { return *pWindow_; }
    // x = right edge − browser width − 20, y = middle − half the browser's
    // height, both at least 20 (pixels of the screen).
    void Place(const Point& rAppPos, const Size& rAppSize);
    // The fields show the control marked now (empty and read-only without).
    void Update();
    // The control shown, or null.
    DrawObject* GetControl() const;
    // The fields into the control, as one undo step of its document.
    void Apply();

    Edit& GetNameField() const { return *pName_; }
    Edit& GetLabelField() const { return *pLabel_; }
    Edit& GetMacroField() const { return *pMacro_; }
    PushButton& GetApplyButton() const { return *pApply_; }

private:
    TxDrawView* CurrentView() const;

    std::unique_ptr<Window> pWindow_;
    std::unique_ptr<FixedText> pNameText_, pLabelText_, pMacroText_;
    std::unique_ptr<Edit> pName_, pLabel_, pMacro_;
    std::unique_ptr<PushButton> pApply_;
};

// The input line above the table views: the position box (the cursor cell or
// the marked block), three buttons (function pilot; sum or cancel; formula or
// enter) and the text window, which edits the cell's text with an engine of
// its own while it has the focus.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "obgui/Window.h"
#include "rtools/String.h"

class EditEngine;
class EditView;
class TxInputController;

class TxPositionBox : public Window {
public:
    TxPositionBox(Window* pParent, TxInputController& rController);
    void SetText(const String& rText);
    const String& GetText() const { return aText_; }
    void MouseButtonDown(const MouseEvent& rEvt) override;
    void Paint(const Rectangle& rRect) override;

private:
    TxInputController& rController_;
    String aText_;
};

class TxInputTextWindow : public Window {
public:
    TxInputTextWindow(Window* pParent, TxInputController& rController);
    ~TxInputTextWindow() override;

    void SetText(const String& rText);
    const String& GetText() const { return aText_; }
    // The view while the window edits, else null.
    EditView* GetEditView() const { return pView_.get(); }
    // The view, made without the focus when there is none (for the
    // controller reading and writing the line).
    EditView* MakeEditView();
    // The button's formula start: the text "=" with the caret after it.
    void StartFormula();
    void StartSum(const String& rText);

    void MouseMove(const MouseEvent& rEvt) override;
    void MouseButtonDown(const MouseEvent& rEvt) override;
    void MouseButtonUp(const MouseEvent& rEvt) override;
    void KeyInput(const KeyEvent& rEvt) override;
    void Paint(const Rectangle& rRect) override;
    void Resize() override;
    void GetFocus() override;
    void LoseFocus() override;

private:
    void MakeEngine(bool bFull);
    int32_t TextY() const;

    TxInputController& rController_;
    String aText_;
    std::unique_ptr<EditEngine> pEngine_;
    std::unique_ptr<EditView> pView_;
};

// The three buttons, painted with a text symbol each (the images of the
// resource file take their place where there are any).
class TxInputButton : public Window {
public:
    TxInputButton(Window* pParent, uint16_t nId, std::function<void(uint16_t)> fnSelect);
    void SetSymbol(const String& rText);
    const String& GetSymbol() const { return aSymbol_; }
    void MouseButtonDown(const MouseEvent& rEvt) override;
    void Paint(const Rectangle& rRect) override;

private:
    uint16_t nId_;
    String aSymbol_;
    std::function<void(uint16_t)> fnSelect_;
};

class TxInputLine : public Window {
public:
    TxInputLine(Window* pParent, TxInputController& rController);
    ~TxInputLine() override;

    TxPositionBox& GetPositionBox() { return aPosBox_; }
    TxInputTextWindow& GetTextWindow() { return aTextWin_; }
    TxInputButton& GetButton(uint16_t nId) { return *apButtons_[(nId - 3) % 3]; }

    // Item 3, 4 or 5 pressed.
    void Select(uint16_t nId);
    void ShowEditButtons();
    void ShowNormalButtons();
    bool AreEditButtonsShown() const { return bEditButtons_; }
    void EnableButtons(bool bEnable);
    void Resize() override;
    void Paint(const Rectangle& rRect) override;

    static constexpr int32_t HEIGHT = 24;

private:
    void ItemsEnable();

    TxInputController& rController_;
    TxPositionBox aPosBox_;
    std::array<std::unique_ptr<TxInputButton>, 3> apButtons_;
    TxInputTextWindow aTextWin_;
    bool bEditButtons_ = false;
};

// A view of an EditEngine in a window: a selection (anchor and caret, as
// paragraph and position), key input that edits the engine's text, and text
// insertion. Several views may show one engine; each keeps its own
// selection, and whoever owns them keeps them in step.
//
// Editing keeps the characters' attributes: an insertion takes the attribute
// of the character it follows inside a run, a deletion shortens or drops the
// runs it cuts, splitting and joining paragraphs carries the runs along.
#pragma once

#include <cstdint>

#include "obgui/Window.h"
#include "rtools/Rectangle.h"
#include "rtools/String.h"

class EditEngine;

struct ESelection {
    uint16_t nStartPara = 0;
    uint16_t nStartPos = 0;
    uint16_t nEndPara = 0;  // the caret
    uint16_t nEndPos = 0;

    ESelection() = default;
    ESelection(uint16_t sp, uint16_t spos, uint16_t ep, uint16_t epos)
        : nStartPara(sp), nStartPos(spos), nEndPara(ep), nEndPos(epos) {}
    bool HasRange() const { return nStartPara != nEndPara || nStartPos != nEndPos; }
    // Start not after end.
    ESelection Ordered() const;
    bool operator==(const ESelection&) const = default;
};

class EditView {
public:
    EditView(EditEngine* pEngine, Window* pWindow);
    EditView(const EditView&) = delete;
    EditView& operator=(const EditView&) = delete;

    EditEngine* GetEditEngine() const { return pEngine_; }
    Window* GetWindow() const { return pWindow_; }

    // Clipped to the engine's text.
    void SetSelection(const ESelection& rSel);
    ESelection GetSelection() const;

    // Replaces the selection by the text (line breaks in it make new
    // paragraphs); bSelect leaves the inserted text selected, else the caret
    // stands after it.
    void InsertText(const String& rText, bool bSelect = false);
    // Removes the selected characters; answers whether there were any.
    bool DeleteSelected();

    // Characters, Backspace, Delete, Return (a new paragraph), the cursor
    // keys (Shift extends), Home and End. Answers whether the key was used.
    bool PostKeyEvent(const KeyEvent& rEvt);

    void SetOutputArea(const Rectangle& r) { aOutArea_ = r; }
    const Rectangle& GetOutputArea() const { return aOutArea_; }
    void ShowCursor(bool bShow = true) { bCursorVisible_ = bShow; }
    bool IsCursorVisible() const { return bCursorVisible_; }
    // The per-view switch the input code sets around its changes; the view
    // only keeps it.
    void SetActive(bool bOn) { bActive_ = bOn; }
    bool IsActive() const { return bActive_; }

    // Draws the paragraphs, one line each, in their fonts into the output
    // area, scrolled so that the caret shows, and the caret when it is
    // visible.
    void Paint(OutputDevice& rDev) const;
    // How far the text is scrolled left and up in the output area (device
    // units), as the last paint found it.
    Point GetScrollOffset() const { return aScroll_; }

private:
    EditEngine* pEngine_;
    Window* pWindow_;
    ESelection aSel_;
    Rectangle aOutArea_;
    bool bCursorVisible_ = false;
    bool bActive_ = false;
    mutable Point aScroll_;
};

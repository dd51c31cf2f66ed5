// The editor of one area of a header or footer (left, centre or right): a
// window over a text engine with one edit view. The text keeps its
// character attributes; the fields (page, pages, date, time, title, table)
// are inserted at the caret as their markers. The area that last had the
// focus is the one the page's field buttons insert into.
#pragma once

#include <functional>
#include <memory>

#include "obgui/Window.h"
#include "rtools/String.h"

class EditEngine;
class EditTextObject;
class EditView;
class PlxItemSet;

class TxHeaderFooterArea : public Window {
public:
    // nAdjust: how the lines stand, as the printed area places them
    // (EE_ADJUST_LEFT, EE_ADJUST_CENTER, EE_ADJUST_RIGHT).
    TxHeaderFooterArea(Window* pParent, uint16_t nAdjust);
    ~TxHeaderFooterArea() override;

    // The area that last had the focus and still exists; null at first.
    static TxHeaderFooterArea* GetLastFocused();

    // The text with its attributes; null or an empty object empties it.
    void SetTextObject(const EditTextObject* pText);
    std::unique_ptr<EditTextObject> CreateTextObject() const;
    // The plain text, paragraphs joined by line breaks.
    void SetText(const String& rText);
    String GetText() const;
    // Replaces the selection by the text, the caret after it (a field).
    void InsertText(const String& rText);
    // Keys as the user types them (for tests): each character one key.
    void Type(const String& rText);
    // Runs after every change of the text.
    void SetModifyHdl(std::function<void(TxHeaderFooterArea&)> fn) { fnModify_ = std::move(fn); }
    EditView& GetEditView() const { return *pView_; }
    // The character attributes at the start of the selection (the engine's
    // which-ids; the defaults where the text sets none), and attributes
    // given to the selection, or to the whole text when none is selected.
    void GetAttributes(PlxItemSet& rSet) const;
    void ApplyAttributes(const PlxItemSet& rSet);
    // An empty set over the engine's which-ids.
    const PlxItemSet& GetEmptyItemSet() const;

    void MouseButtonDown(const MouseEvent& rEvt) override;
    void MouseMove(const MouseEvent& rEvt) override;
    void KeyInput(const KeyEvent& rEvt) override;
    void Paint(const Rectangle& rRect) override;
    void Resize() override;
    void GetFocus() override;
    void LoseFocus() override;

private:
    void Changed();
    // The character boundary nearest the point.
    void HitTest(const Point& rPos, uint16_t& rPara, uint16_t& rIndex);
    std::unique_ptr<EditEngine> pEngine_;
    std::unique_ptr<EditView> pView_;
    std::function<void(TxHeaderFooterArea&)> fnModify_;
    uint16_t nAnchorPara_ = 0, nAnchorPos_ = 0;  // where a drag began
};

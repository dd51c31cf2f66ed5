// The line and area of drawing objects: Linie... (style: none, solid,
// dashed with a dash of the list; colour; width in 1/100 mm, 0 the
// thinnest), Fläche... (no fill, a colour, or a gradient, hatch or bitmap
// of the lists, shown in a sample) and Position und Größe... (the marked
// objects' rectangle in 1/100 mm from the table's top left, and a turn in
// degrees). Colours are the sixteen of the GUI layer's colour-name table,
// by number. The dialogs start from the values given and answer the chosen
// ones after OK; a gradient, hatch, bitmap or dash that is none of the
// list's stays as it was unless another one is chosen.
#pragma once

#include <cstdint>

#include "dialogs/TxModalDialog.h"
#include "drawmodel/DrawObject.h"

constexpr uint16_t RID_TX_DRAW_LINE_DIALOG = 25690;
constexpr uint16_t RID_TX_DRAW_AREA_DIALOG = 25691;
// The colour names, entries 0..15 of the list under this id.
constexpr uint16_t RID_TX_DRAW_COLOR_NAMES = 25692;
constexpr uint16_t RID_TX_DRAW_TRANSFORM_DIALOG = 25693;

class TxDrawLineDialog : public TxModalDialog {
public:
    TxDrawLineDialog(Window* pParent, const DrawAttr& rAttr);
    uint16_t GetStyle() const { return aStyle_.GetSelectEntryPos(); }
    uint16_t GetColor() const { return aColor_.GetSelectEntryPos(); }
    int32_t GetWidth() const { return int32_t(aWidth_.GetValue()); }
    // The line's style, colour, width and dash into the attributes.
    void GetAttr(DrawAttr& rAttr) const;
    ListBox& GetStyleList() { return aStyle_; }
    ListBox& GetColorList() { return aColor_; }
    ListBox& GetDashList() { return aDash_; }
    NumericField& GetWidthField() { return aWidth_; }

private:
    void EnableDash();
    FixedText aStyleText_, aColorText_, aWidthText_, aDashText_;  // ids 1, 2, 3, 7
    ListBox aStyle_, aColor_;                                     // ids 4, 5
    NumericField aWidth_;                                         // id 6
    ListBox aDash_;                                               // id 8
    DrawDash aDashWas_;
};

// The sample of the area dialog: a frame filled as the objects will be.
class TxDrawAreaPreview : public Window {
public:
    explicit TxDrawAreaPreview(Window* pParent);
    void SetAttr(const DrawAttr& rAttr);
    void Paint(const Rectangle& rRect) override;

private:
    DrawAttr aAttr_;
};

class TxDrawAreaDialog : public TxModalDialog {
public:
    TxDrawAreaDialog(Window* pParent, const DrawAttr& rAttr);
    // DrawFillStyle: 0 not filled, 1 the colour, 2 gradient, 3 hatch, 4
    // bitmap.
    uint16_t GetFillStyle() const { return aFill_.GetSelectEntryPos(); }
    uint16_t GetColor() const { return aColor_.GetSelectEntryPos(); }
    // The fill style, colour and the chosen gradient, hatch or bitmap into
    // the attributes.
    void GetAttr(DrawAttr& rAttr) const;
    ListBox& GetFillList() { return aFill_; }
    ListBox& GetColorList() { return aColor_; }
    // The entries of the list of the chosen fill style.
    ListBox& GetEntryList() { return aEntry_; }
    TxDrawAreaPreview& GetPreview() { return aPreview_; }

private:
    void FillEntries();
    void Changed();
    FixedText aFillText_, aColorText_, aEntryText_;  // ids 1, 2, 3
    ListBox aFill_, aColor_, aEntry_;                // ids 4, 5, 6
    TxDrawAreaPreview aPreview_;
    DrawAttr aAttr_;
};

class TxDrawTransformDialog : public TxModalDialog {
public:
    TxDrawTransformDialog(Window* pParent, const Rectangle& rRect);
    // After OK: the rectangle (left, top, width, height as given) and the
    // turn, in 1/100 degree counter-clockwise.
    Rectangle GetRect() const;
    int32_t GetAngle() const { return int32_t(aAngle_.GetValue() * 100); }
    NumericField& GetField(uint16_t nId);

private:
    FixedText aXText_, aYText_, aWText_, aHText_, aAngleText_;  // ids 1..5
    NumericField aX_, aY_, aW_, aH_, aAngle_;                   // ids 11..15
};

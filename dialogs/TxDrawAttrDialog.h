// The line and area of drawing objects: Linie... (style: none, solid,
// dashed; colour; width in 1/100 mm, 0 the thinnest), Fläche... (no fill
// or a colour) and Position und Größe... (the marked objects' rectangle in
// 1/100 mm from the table's top left, and a turn in degrees). Colours are the sixteen of the GUI layer's colour-name table,
// by number. The dialogs start from the values given and answer the chosen
// ones after OK.
#pragma once

#include <cstdint>

#include "dialogs/TxModalDialog.h"

constexpr uint16_t RID_TX_DRAW_LINE_DIALOG = 25690;
constexpr uint16_t RID_TX_DRAW_AREA_DIALOG = 25691;
// The colour names, entries 0..15 of the list under this id.
constexpr uint16_t RID_TX_DRAW_COLOR_NAMES = 25692;
constexpr uint16_t RID_TX_DRAW_TRANSFORM_DIALOG = 25693;

class TxDrawLineDialog : public TxModalDialog {
public:
    TxDrawLineDialog(Window* pParent, uint16_t nStyle, uint16_t nColor, int32_t nWidth);
    uint16_t GetStyle() const { return aStyle_.GetSelectEntryPos(); }
    uint16_t GetColor() const { return aColor_.GetSelectEntryPos(); }
    int32_t GetWidth() const { return int32_t(aWidth_.GetValue()); }
    ListBox& GetStyleList() { return aStyle_; }
    ListBox& GetColorList() { return aColor_; }
    NumericField& GetWidthField() { return aWidth_; }

private:
    FixedText aStyleText_, aColorText_, aWidthText_;  // ids 1, 2, 3
    ListBox aStyle_, aColor_;                         // ids 4, 5
    NumericField aWidth_;                             // id 6
};

class TxDrawAreaDialog : public TxModalDialog {
public:
    TxDrawAreaDialog(Window* pParent, uint16_t nFillStyle, uint16_t nColor);
    // 0 not filled, 1 filled with the colour.
    uint16_t GetFillStyle() const { return aFill_.GetSelectEntryPos(); }
    uint16_t GetColor() const { return aColor_.GetSelectEntryPos(); }
    ListBox& GetFillList() { return aFill_; }
    ListBox& GetColorList() { return aColor_; }

private:
    FixedText aFillText_, aColorText_;  // ids 1, 2
    ListBox aFill_, aColor_;            // ids 4, 5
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

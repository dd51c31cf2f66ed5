// The commands of the drawing objects: choosing a drawing tool ("InsertDraw",
// "ChooseControls", "InsertTextFrame", "DrawChangeWin" on the table view
// shell), the draw shell's commands on the marked objects (line and fill,
// alignment, arrangement, groups, layers, turning and point editing,
// deleting) and the text object bar's font attributes of the text being
// written into an object.
//
// The draw shell and the text object bar act on the draw view of the
// framework's current table view shell. The slots' arguments and states:
//   10164 FillStyle (0..4), 10169 LineStyle, 10171 LineWidth   PlxUInt16Item
//   10165 FillColor, 10172 LineColor                    ColorItem
//   10166 FillGradient, 10167 FillHatch, 10168 FillBitmap, 10170 LineDash
//                     PlxStringItem: the name of an entry of the drawing
//                     model's list; the fill (the dashed line) takes it
//   10015 FontHeight  FontHeightItem in twips (the objects keep drawing
//                     units; both ways are rounded, so a height stays put)
//   10009 Bold, 10008 Italic, 10014 Underline, 10012 Contour  PlxBoolItem:
//                     with one the attribute takes its value, without one
//                     it toggles
//   10017 TextColor   ColorItem
#pragma once

#include <cstdint>

class PlxItemSet;
class PlxRequest;
class PlxShell;

// The enumeration values of "InsertDraw" (10244) and "ChooseControls"
// (10144) as tool slots; 0 for a value without one.
uint16_t TxDrawToolOfValue(uint16_t nEnumSlot, uint16_t nValue);

// Font heights between the text object bar (twips) and the objects (drawing
// units), rounded.
int32_t TxFontHeightToDrawUnits(int32_t nTwips);
int32_t TxFontHeightToTwips(int32_t nUnits);

// The draw shell's function groups (attributes, commands).
void TxExecuteDrawShell(PlxRequest& rRequest, PlxShell& rShell);
void TxGetDrawShellState(PlxItemSet& rSet, PlxShell& rShell);
// The text object bar's.
void TxExecuteDrawText(PlxRequest& rRequest, PlxShell& rShell);
void TxGetDrawTextState(PlxItemSet& rSet, PlxShell& rShell);

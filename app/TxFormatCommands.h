// The formatting commands of a document window: the attribute group (font,
// height, colour, background, frame lines), the toggle group (bold, italic,
// underline, the seven alignments), the number-format buttons of the object
// bar, the cell attribute dialog, the zoom and the style commands. Each acts
// on the mark, or on the cursor cell when nothing is marked, through the view
// functions, which record the undo action and repaint.
//
// A toggle given with arguments takes its mode from the bool item under its
// own slot (false off, true on); without it toggles. Bold counts a weight of
// bold or heavier as bold, so that a second toggle gives normal text again.
#pragma once

#include <cstdint>

#include <vector>

#include "dialogs/TxCellAttrPages.h"
#include "rtools/String.h"

class PlxItemSet;
class PlxRequest;
class TxDocument;
class TxTabViewShell;
class TxViewState;

enum TxFormatSlot : uint16_t {
    TX_SID_STYLE_CATALOG = 5539,
    TX_SID_CELLFORMAT_STYLE = 5542,
    TX_SID_PAGE_STYLE = 5544,
    TX_SID_NEW_STYLE = 5549,
    TX_SID_EDIT_STYLE = 5550,
    TX_SID_DELETE_STYLE = 5551,
    TX_SID_APPLY_STYLE = 5552,
    TX_SID_STYLE_FAMILY = 5553,  // the argument of the family (16-bit)
    TX_SID_STYLE_FILL_MODE = 5554,
    TX_SID_NEW_STYLE_BY_EXAMPLE = 5555,
    TX_SID_UPDATE_STYLE_BY_EXAMPLE = 5556,
    TX_SID_ATTR_FONT = 10007,
    TX_SID_ATTR_ITALIC = 10008,
    TX_SID_ATTR_BOLD = 10009,
    TX_SID_ATTR_UNDERLINE = 10014,
    TX_SID_ATTR_FONTHEIGHT = 10015,
    TX_SID_ATTR_FONTCOLOR = 10017,
    TX_SID_BACKGROUND_COLOR = 10185,
    TX_SID_BACKGROUND_PATTERN = 10186,
    TX_SID_FRAME = 10187,
    TX_SID_FRAME_LINE = 10200,
    TX_SID_FRAME_LINECOLOR = 10201,
    TX_SID_ZOOM_KIND = 10222,  // the argument of the zoom kind (16-bit)
    TX_SID_ZOOM_DIALOG = 20244,
    TX_SID_CELL_FORMAT = 20280,
    TX_SID_FORMAT_PAGE = 20295,
    TX_SID_ALIGN_LEFT = 20371,
    TX_SID_ALIGN_RIGHT = 20372,
    TX_SID_ALIGN_HCENTER = 20373,
    TX_SID_ALIGN_BLOCK = 20374,
    TX_SID_ALIGN_TOP = 20375,
    TX_SID_ALIGN_BOTTOM = 20376,
    TX_SID_ALIGN_VCENTER = 20377,
    // The number-format buttons of the object bar.
    TX_SID_NUMBER_CURRENCY = 26040,
    TX_SID_NUMBER_PERCENT = 26041,
    TX_SID_NUMBER_INC_DECIMALS = 26042,
    TX_SID_NUMBER_DEC_DECIMALS = 26043,
    TX_SID_NUMBER_STANDARD = 26044,
};

// Style families of the style sheet pool.
constexpr uint16_t TX_STYLE_FAMILY_CELL = 2;
constexpr uint16_t TX_STYLE_FAMILY_PAGE = 8;
// The zoom limits in percent.
constexpr uint16_t TX_ZOOM_MIN = 20;
constexpr uint16_t TX_ZOOM_MAX = 400;

void TxExecuteAttrCommand(PlxRequest& rRequest, TxTabViewShell& rShell);
void TxGetAttrState(PlxItemSet& rSet, TxTabViewShell& rShell);
void TxExecuteToggleCommand(PlxRequest& rRequest, TxTabViewShell& rShell);
void TxGetToggleState(PlxItemSet& rSet, TxTabViewShell& rShell);
// The style group (app/TxStyleCommands.cpp).
void TxExecuteStyleCommand(PlxRequest& rRequest, TxTabViewShell& rShell);
void TxGetStyleState(PlxItemSet& rSet, TxTabViewShell& rShell);

// The number of decimals of a format code changed by nDelta (its sections
// alike); false when it has no digits to change. Texts in quotes and the
// exponent stay as they are.
bool TxChangeDecimals(const String& rCode, int nDelta, String& rOut);

// ---- the cell group's formatting commands (app/TxFormatDialogs.cpp):
// "CellFormat", "ZoomStatus", "ZoomDialog" and "FormatPage".
bool TxIsFormatCellSlot(uint16_t nSlot);
// False for a slot that is none of them.
bool TxExecuteFormatCellCommand(PlxRequest& rRequest, TxTabViewShell& rShell);
void TxGetFormatCellState(PlxItemSet& rSet, TxTabViewShell& rShell);

// The formatter and the cursor cell's sample for the number format page: a
// number of a value cell or of a formula with a numeric result, the text of
// a text cell, else none.
TxNumberFormatInfo TxMakeNumberFormatInfo(const TxDocument& rDoc, const TxViewState& rState);
// Removes the formats from the document's formatter, and puts every cell that
// had one of them on the standard format; true when a cell changed.
bool TxApplyDeletedNumberFormats(TxDocument& rDoc, const std::vector<uint32_t>& rKeys);

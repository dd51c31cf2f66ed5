/*
 * Describes the spreadsheet's shell commands in constant tables and turns them into the slot and
 * argument vectors that an interface is built from. A row stands for one slot, and aTables joins
 * the rows and argument records of an interface to its id, parent and header. Control runs from
 * TxGetInterfaceTable, which finds the table by interface id, to TxFillSlots, which adds the
 * shell's own exec and state functions, and to TxFillArgs. Both fillers have to be given the same
 * table, because the slots refer to arguments by position in the argument vector. Nothing writes
 * to the tables, so no state carries over between calls.
 */
#include "app/TxSlotMaps.h"

#include <iterator>

#include "app/TxControllers.h"
#include "obitems/BoxItem.h"
#include "obitems/BrushItem.h"
#include "obitems/ColorItem.h"
#include "obitems/FontItem.h"
#include "plxapp/PlxApplication.h"
#include "plxapp/PlxSlotItems.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxStringItem.h"

namespace {

// The slot type library: one UUID for all interfaces with a header, and one
// per interface; fixed so that recorded macros keep finding them.
constexpr const char* TYPELIB_UUID = "5D2E8A40-3C1B-11D0-9A6E-0020AF3C7B00";
// The headers below all take the library UUID and this file name from the two constants, so they
// cannot come to disagree about which library they belong to.
constexpr const char* TYPELIB_FILE = "txslots.tlb";

// The headers differ only in their last UUID, whose first group runs from 5D2E8A41 here to
// 5D2E8A48 for aPivotHeader; the library itself holds 5D2E8A40. A header for a new interface needs
// a UUID that none of these uses.
constexpr PlxInterfaceHeader aAppHeader{TYPELIB_UUID, TYPELIB_FILE, 1, 0, "5D2E8A41-3C1B-11D0-9A6E-0020AF3C7B00"};
constexpr PlxInterfaceHeader aDocHeader{TYPELIB_UUID, TYPELIB_FILE, 1, 0, "5D2E8A42-3C1B-11D0-9A6E-0020AF3C7B00"};
constexpr PlxInterfaceHeader aTabViewHeader{TYPELIB_UUID, TYPELIB_FILE, 1, 0, "5D2E8A43-3C1B-11D0-9A6E-0020AF3C7B00"};
constexpr PlxInterfaceHeader aEditHeader{TYPELIB_UUID, TYPELIB_FILE, 1, 0, "5D2E8A44-3C1B-11D0-9A6E-0020AF3C7B00"};
constexpr PlxInterfaceHeader aDrawHeader{TYPELIB_UUID, TYPELIB_FILE, 1, 0, "5D2E8A45-3C1B-11D0-9A6E-0020AF3C7B00"};
constexpr PlxInterfaceHeader aTextBarHeader{TYPELIB_UUID, TYPELIB_FILE, 1, 0, "5D2E8A46-3C1B-11D0-9A6E-0020AF3C7B00"};
constexpr PlxInterfaceHeader aPreviewHeader{TYPELIB_UUID, TYPELIB_FILE, 1, 0, "5D2E8A47-3C1B-11D0-9A6E-0020AF3C7B00"};
// aTables refers to each header by address, and each belongs to exactly one interface. The entry
// for TxTabPopShell has no header and passes nullptr.
constexpr PlxInterfaceHeader aPivotHeader{TYPELIB_UUID, TYPELIB_FILE, 1, 0, "5D2E8A48-3C1B-11D0-9A6E-0020AF3C7B00"};

// An interface whose slots take no arguments still has one empty record.
const TxArgRow aNoArgs[] = {{TXITEM_VOID, nullptr, 0, 0}};
// Differs from aNoArgs only in its kind: TXITEM_NONE becomes a null type in TxGetItemType, while
// the TXITEM_VOID record becomes the type of PlxVoidItem. Only TxTabPopShell uses this one. The
// table still counts one argument record, not zero.
const TxArgRow aZeroArgs[] = {{TXITEM_NONE, nullptr, 0, 0}};

// The order matters: a slot row refers to its argument by index in this array, so inserting or
// moving a record means renumbering the rows of aTabViewRows. Font is at index 2, for example, and
// the row for slot 10007 ends in 2. The number after the name repeats the id of the slot that owns
// the argument. The argument's kind can differ from the slot's own: EnterString is a TXITEM_VOID
// slot, yet its argument StringName is a TXITEM_STRING.
const TxArgRow aTabViewArgs[] = {
    {TXITEM_STRING, "StringName", 20476, 1}, {TXITEM_UINT16, "By", 5731, 1},
    {TXITEM_FONT, "Font", 10007, 5},         {TXITEM_FONTHEIGHT, "FontHeight", 10015, 2},
    {TXITEM_COLOR, "FontColor", 10017, 1},   {TXITEM_BRUSH, "BgdColor", 10185, 4},
    {TXITEM_BRUSH, "BgdPattern", 10186, 4},  {TXITEM_COLOR, "FrameLineColor", 10201, 1},
};
// Positions count within one interface only. Font is record 0 here but record 2 in aTabViewArgs,
// so a row copied from one slot table to the other needs its argument position changed.
const TxArgRow aEditArgs[] = {{TXITEM_FONT, "Font", 10007, 5},
                              {TXITEM_FONTHEIGHT, "FontHeight", 10015, 2},
                              {TXITEM_COLOR, "FontColor", 10017, 1}};
// Same slots and positions as in aEditArgs, but the record for 10017 is called TextColor here, in
// line with the slot name in aTextBarRows.
const TxArgRow aTextBarArgs[] = {{TXITEM_FONT, "Font", 10007, 5},
                                 {TXITEM_FONTHEIGHT, "FontHeight", 10015, 2},
                                 {TXITEM_COLOR, "TextColor", 10017, 1}};

// The columns are the same in all row tables: slot id, name, group, flags, item kind and function
// index, then, where needed, the argument position, the master slot id and the value under that
// master. The function index selects an entry of the function array given to TxFillSlots, so the
// order of that array has to agree with the index constants of the same interface.
const TxSlotRow aAppRows[] = {
    {10163, "ShowBrowser", 0x7FBD, 0x4418, TXITEM_VOID, APP_BROWSER},
};

// All six commands use the function index DOCSHELL_EXEC and so get the same exec and state
// function, which can tell them apart only by the slot they are called for.
const TxSlotRow aDocRows[] = {
    {20001, "TestFun1", 0x7FBF, 0x4411, TXITEM_VOID, DOCSHELL_EXEC},
    {20308, "EditMacro", 0x7FBF, 0x4411, TXITEM_VOID, DOCSHELL_EXEC},
    {30788, "BasicIDEAppear", 0x7FBF, 0x4411, TXITEM_VOID, DOCSHELL_EXEC},
    {20310, "MacroChooser", 0x7FBF, 0x4491, TXITEM_VOID, DOCSHELL_EXEC},
    {12201, "KovQryUpdate", 0x7FC0, 0x4411, TXITEM_VOID, DOCSHELL_EXEC},
    {20113, "StatModified", 0x7FC0, 0x1411, TXITEM_STRING, DOCSHELL_EXEC},
};

// The last columns tie member slots to a master. ChooseControls (10144) has twelve members with
// the values 0 to 11, and InsertDraw (10244) has nine with 0 to 8. A member has no name and no
// function, and repeats its master's group. One slot id may serve under both masters: 10128 is
// value 11 of ChooseControls and value 0 of InsertDraw, so an id alone does not identify a row. To
// give a command other functions, change its function index; nothing else in the row depends on
// it.
const TxSlotRow aTabViewRows[] = {
    {20476, "EnterString", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, 0},
    {5731, "CursorDown", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CURSOR, 1},
    {5732, "CursorUp", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CURSOR, -1},
    {5733, "CursorLeft", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CURSOR, -1},
    {5734, "CursorRight", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CURSOR, -1},
    {20114, "StatusField", 0x7FC0, 0x1411, TXITEM_STRING, TABVIEW_CELL, -1},
    {10240, "InsertTextFrame", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_DRAW, -1},
    {20302, "RecalcTitle", 0x7FBC, 0x4111, TXITEM_VOID, TABVIEW_CELL, -1},
    {20344, "SortAscending", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_DATABASE, -1},
    {20343, "SortDescending", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_DATABASE, -1},
    {20235, "EditHeaderAndFooter", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {10000, "ZoomStatus", 0x7FC0, 0x4411, TXITEM_UINT16, TABVIEW_CELL, -1},
    {20378, "SelectScenario", 0x7FC0, 0x4411, TXITEM_STRING, TABVIEW_CELL, -1},
    {20000, "TestFunc0", 0x7FBC, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20002, "TestFunc2", 0x7FBC, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20003, "TestFunc3", 0x7FBC, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20004, "TestFunc4", 0x7FBC, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20005, "TestFunc5", 0x7FBC, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20006, "TestFunc6", 0x7FBC, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20007, "TestFunc7", 0x7FBC, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20008, "TestFunc8", 0x7FBC, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20009, "TestFunc9", 0x7FBC, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20012, "Repaint", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20013, "Repaint", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_OBJECT, -1},
    {20280, "CellFormat", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {20281, "RowHeight", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {20282, "OptimalRowHeight", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {20283, "HideRow", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20284, "ShowRow", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20285, "ColumnWidth", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {20286, "OptimalColumnWidth", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {20287, "HideColumn", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20288, "ShowColumn", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20289, "HideTable", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20290, "ShowTable", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {10242, "AutoFormat", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {20271, "DefineName", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {20153, "OpenSolveDialog", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {20106, "Solve", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20312, "ScenarioManager", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20456, "TraceToPred", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20457, "RemovePred", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20458, "TraceToSucc", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20459, "RemoveSucc", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20460, "TraceToError", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20461, "RemoveTraces", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20267, "InsertRow", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20268, "InsertColumn", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20266, "InsertCell", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {20265, "InsertCellContents", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {20269, "InsertTable", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {20350, "AppendTable", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {20222, "DeleteCell", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {5713, "Delete", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {20261, "InsertRowBreak", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20262, "InsertColumnBreak", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20263, "DeleteRowbreak", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20264, "DeleteColumnbreak", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20230, "OpenSearchAndReplaceDialog", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {10502, "DoSearchAndReplace", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {10500, "SearchOn", 0x7FBC, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {10501, "SearchOff", 0x7FBC, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20224, "FillToBottom", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {20225, "FillToRight", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {20226, "FillToTop", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {20227, "FillToLeft", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {20228, "FillTable", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {20229, "FillSeries", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {20244, "ZoomDialog", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {20010, "ScaleStatus", 0x7FBC, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20245, "ToggleSyntax", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20242, "ToggleHeaders", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20303, "AutoCalculate", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20304, "ReCalculate", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {5723, "SelectAll", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {5710, "CutToClipboard", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {5711, "CopyToClipboard", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {5712, "PasteFromClipboard", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20220, "PasteContents", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20293, "MergeOn", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20294, "MergeOff", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20223, "DeleteTable", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20347, "RenameTable", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {20348, "MoveTable", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {20349, "SelectAllInTable", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20329, "HideOutliner", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20330, "ShowOutliner", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20331, "MakeOutliner", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {20332, "RemoveOutline", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {20334, "DeleteAllOutlines", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20333, "AutoOutline", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20335, "ImportData", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_DATABASE, -1},
    {20336, "ReImportData", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_DATABASE, -1},
    {20100, "InputLineStatus", 0x7FBC, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20101, "InputLineEnter", 0x7FBC, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20202, "MoveCursorEnter", 0x7FBC, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20111, "InputLineMatrix", 0x7FBC, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {5320, "PrinterNotFoundWarning", 0x7FBC, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {5735, "CursorPageDown", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CURSOR, -1},
    {5736, "CursorPageUp", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CURSOR, -1},
    {5741, "CursorToEndOfFile", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CURSOR, -1},
    {5742, "CursorToTopOfFile", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CURSOR, -1},
    {5743, "CursorToEndOfScreen", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CURSOR, -1},
    {5744, "CursorToTopOfScreen", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CURSOR, -1},
    {5745, "CursorHome", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CURSOR, -1},
    {5746, "CursorEnd", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CURSOR, -1},
    {20275, "CharMap", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {20320, "DefineDBName", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_DATABASE, -1},
    {20321, "SelectDB", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_DATABASE, -1},
    {20322, "Sort", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_DATABASE, -1},
    {20323, "OpenFilterDialog", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_DATABASE, -1},
    {20324, "OpenSpecialFilterDialog", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_DATABASE, -1},
    {20108, "Filter", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_DATABASE, -1},
    {20325, "AutoFilter", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_DATABASE, -1},
    {20326, "UnFilter", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_DATABASE, -1},
    {20328, "SubTotals", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_DATABASE, -1},
    {20309, "TabrixOptions", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_CELL, -1},
    {5542, "CellFormatStyle", 0x7FC0, 0x4411, TXITEM_STYLE, TABVIEW_STYLE, -1},
    {5544, "PageStyle", 0x7FC0, 0x4411, TXITEM_STYLE, TABVIEW_STYLE, -1},
    {5552, "ApplyStyle", 0x7FC0, 0x3411, TXITEM_STYLE, TABVIEW_STYLE, -1},
    {5554, "ApplyStyle", 0x7FC0, 0x4411, TXITEM_BOOL, TABVIEW_STYLE, -1},
    {5549, "NewStyle", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_STYLE, -1},
    {5550, "EditStyle", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_STYLE, -1},
    {5551, "DeleteStyle", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_STYLE, -1},
    {5555, "NewStyleByExample", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_STYLE, -1},
    {5556, "UpdateStyleByExample", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_STYLE, -1},
    {10007, "Font", 0x7FC0, 0x4418, TXITEM_FONT, TABVIEW_ATTR, 2},
    {10015, "FontHeight", 0x7FC0, 0x4418, TXITEM_FONTHEIGHT, TABVIEW_ATTR, 3},
    {10017, "FontColor", 0x7FC0, 0x4418, TXITEM_COLOR, TABVIEW_ATTR, 4},
    {10185, "BgdColor", 0x7FC0, 0x4418, TXITEM_BRUSH, TABVIEW_ATTR, 5},
    {10186, "BgdPattern", 0x7FC0, 0x4418, TXITEM_BRUSH, TABVIEW_ATTR, 6},
    {10187, "Frame", 0x7FC0, 0x3418, TXITEM_BOX, TABVIEW_ATTR, -1},
    {10200, "FrameLine", 0x7FC0, 0x4418, TXITEM_BORDERLINE, TABVIEW_ATTR, -1},
    {10201, "FrameLineColor", 0x7FC0, 0x4418, TXITEM_COLOR, TABVIEW_ATTR, 7},
    {10009, "Bold", 0x7FC0, 0x3411, TXITEM_BOOL, TABVIEW_TOGGLE, -1},
    {10008, "Italic", 0x7FC0, 0x3411, TXITEM_BOOL, TABVIEW_TOGGLE, -1},
    {10014, "Underline", 0x7FC0, 0x3411, TXITEM_BOOL, TABVIEW_TOGGLE, -1},
    {20371, "AlignLeft", 0x7FC0, 0x4411, TXITEM_BOOL, TABVIEW_TOGGLE, -1},
    {20372, "AlignRight", 0x7FC0, 0x4411, TXITEM_BOOL, TABVIEW_TOGGLE, -1},
    {20374, "AlignBlock", 0x7FC0, 0x4411, TXITEM_BOOL, TABVIEW_TOGGLE, -1},
    {20375, "AlignTop", 0x7FC0, 0x4411, TXITEM_BOOL, TABVIEW_TOGGLE, -1},
    {20376, "AlignTop", 0x7FC0, 0x4411, TXITEM_BOOL, TABVIEW_TOGGLE, -1},
    {20373, "AlignHCenter", 0x7FC0, 0x4411, TXITEM_BOOL, TABVIEW_TOGGLE, -1},
    {20377, "AlignVCenter", 0x7FC0, 0x4411, TXITEM_BOOL, TABVIEW_TOGGLE, -1},
    {26040, "NumberFormatCurrency", 0x7FC0, 0x4411, TXITEM_BOOL, TABVIEW_ATTR, -1},
    {26041, "NumberFormatPercent", 0x7FC0, 0x4411, TXITEM_BOOL, TABVIEW_ATTR, -1},
    {26042, "NumberFormatIncDecimals", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_ATTR, -1},
    {26043, "NumberFormatDecDecimals", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_ATTR, -1},
    {26044, "NumberFormatStandard", 0x7FC0, 0x4411, TXITEM_BOOL, TABVIEW_ATTR, -1},
    {5539, "StyleCatalog", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_STYLE, -1},
    {20109, "DrawChangeWin", 0x7FBC, 0x4411, TXITEM_VOID, TABVIEW_DRAW, -1},
    {5561, "InsertObject", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_OBJECT, -1},
    {6000, "InPlaceObjectResize", 0x7FBF, 0x4411, TXITEM_VOID, TABVIEW_OBJECT, -1},
    {10241, "InsertImage", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_OBJECT, -1},
    {10144, "ChooseControls", 0x7FC1, 0x4418, TXITEM_ENUM, TABVIEW_DRAW, -1},
    {10146, nullptr, 0x7FC1, 0x0418, TXITEM_BOOL, TX_NO_FUNC, -1, 10144, 0},
    {10148, nullptr, 0x7FC1, 0x0418, TXITEM_BOOL, TX_NO_FUNC, -1, 10144, 1},
    {10147, nullptr, 0x7FC1, 0x0418, TXITEM_BOOL, TX_NO_FUNC, -1, 10144, 2},
    {10193, nullptr, 0x7FC1, 0x0418, TXITEM_BOOL, TX_NO_FUNC, -1, 10144, 3},
    {10188, nullptr, 0x7FC1, 0x0418, TXITEM_BOOL, TX_NO_FUNC, -1, 10144, 4},
    {10189, nullptr, 0x7FC1, 0x0418, TXITEM_BOOL, TX_NO_FUNC, -1, 10144, 5},
    {10191, nullptr, 0x7FC1, 0x0418, TXITEM_BOOL, TX_NO_FUNC, -1, 10144, 6},
    {10192, nullptr, 0x7FC1, 0x0418, TXITEM_BOOL, TX_NO_FUNC, -1, 10144, 7},
    {10190, nullptr, 0x7FC1, 0x0418, TXITEM_BOOL, TX_NO_FUNC, -1, 10144, 8},
    {10194, nullptr, 0x7FC1, 0x0418, TXITEM_BOOL, TX_NO_FUNC, -1, 10144, 9},
    {10195, nullptr, 0x7FC1, 0x0418, TXITEM_BOOL, TX_NO_FUNC, -1, 10144, 10},
    {10128, nullptr, 0x7FC1, 0x0418, TXITEM_BOOL, TX_NO_FUNC, -1, 10144, 11},
    {10244, "InsertDraw", 0x7FC0, 0x4418, TXITEM_ENUM, TABVIEW_DRAW, -1},
    {10128, nullptr, 0x7FC0, 0x0418, TXITEM_BOOL, TX_NO_FUNC, -1, 10244, 0},
    {10102, nullptr, 0x7FC0, 0x0418, TXITEM_BOOL, TX_NO_FUNC, -1, 10244, 1},
    {10104, nullptr, 0x7FC0, 0x0418, TXITEM_BOOL, TX_NO_FUNC, -1, 10244, 2},
    {10110, nullptr, 0x7FC0, 0x0418, TXITEM_BOOL, TX_NO_FUNC, -1, 10244, 3},
    {10117, nullptr, 0x7FC0, 0x0418, TXITEM_BOOL, TX_NO_FUNC, -1, 10244, 4},
    {10114, nullptr, 0x7FC0, 0x0418, TXITEM_BOOL, TX_NO_FUNC, -1, 10244, 5},
    {10112, nullptr, 0x7FC0, 0x0418, TXITEM_BOOL, TX_NO_FUNC, -1, 10244, 6},
    {10115, nullptr, 0x7FC0, 0x0418, TXITEM_BOOL, TX_NO_FUNC, -1, 10244, 7},
    {20409, nullptr, 0x7FC0, 0x0418, TXITEM_BOOL, TX_NO_FUNC, -1, 10244, 8},
    {20200, "PrintPreview", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20241, "ToggleInputline", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20246, "ScreenOptions", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_NOTAVAIL, -1},
    {20152, "OpenFunctionAutoPilot", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20270, "InsertFunction", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20272, "InsertName", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_NOTAVAIL, -1},
    {20273, "UseName", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_NOTAVAIL, -1},
    {20274, "ApplyName", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_NOTAVAIL, -1},
    {20276, "InsertNote", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {10140, "InsertChart", 0x7FC0, 0x4491, TXITEM_VOID, TABVIEW_OBJECT, -1},
    {20305, "UpdateChart", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_NOTAVAIL, -1},
    {20306, "ProtectTable", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20307, "ProtectBook", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20327, "DBQuery", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_NOTAVAIL, -1},
    {20295, "FormatPage", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {26050, "DefinePrintArea", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {26051, "AddPrintArea", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {26052, "DeletePrintArea", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {10243, "Spelling", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_NOTAVAIL, -1},
    {20313, "AddInManager", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_NOTAVAIL, -1},
    {20151, "OpenPivotDialog", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_DATABASE, -1},
    {20337, "PivotTable", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_DATABASE, -1},
    {20338, "TxTableOperation", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_NOTAVAIL, -1},
    {20339, "TextInSpalten", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_NOTAVAIL, -1},
    {20150, "OpenConsolidateDialog", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20340, "Consolidate", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_CELL, -1},
    {20232, "TxNavigator", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_NOTAVAIL, -1},
    {20233, "TxAutoPilot", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_NOTAVAIL, -1},
    {20234, "EditObject", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_NOTAVAIL, -1},
    {20341, "TxHelper", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_NOTAVAIL, -1},
    {20342, "TxKeyboardHelp", 0x7FC0, 0x4411, TXITEM_VOID, TABVIEW_NOTAVAIL, -1},
};

// A C++ array cannot be empty, so an interface without commands keeps one row with id 0 and no
// name. TxFillSlots treats it like any other row and returns a vector with one slot, which takes
// its functions from the entry TABPOP_NOTHING.
const TxSlotRow aTabPopRows[] = {
    {0, nullptr, 0, 0, TXITEM_VOID, TABPOP_NOTHING},
};

// These ids also occur in aTabViewRows, but here they lead to the edit shell's own functions,
// because EDIT_EXEC and EDIT_ATTR index a different array. The rows are not plain copies: Delete
// (5713) has the flags 0x4411 here and 0x4491 in the table view, and Font takes argument 0 instead
// of 2.
const TxSlotRow aEditRows[] = {
    {5713, "Delete", 0x7FC0, 0x4411, TXITEM_VOID, EDIT_EXEC},
    {5710, "CutToClipboard", 0x7FC0, 0x4411, TXITEM_VOID, EDIT_EXEC},
    {5711, "CopyToClipboard", 0x7FC0, 0x4411, TXITEM_VOID, EDIT_EXEC},
    {5712, "PasteFromClipboard", 0x7FC0, 0x4411, TXITEM_VOID, EDIT_EXEC},
    {5723, "SelectAll", 0x7FC0, 0x4411, TXITEM_VOID, EDIT_EXEC},
    {20275, "CharMap", 0x7FC0, 0x4491, TXITEM_VOID, EDIT_EXEC},
    {10007, "Font", 0x7FC0, 0x4418, TXITEM_FONT, EDIT_ATTR, 0},
    {10015, "FontHeight", 0x7FC0, 0x4418, TXITEM_FONTHEIGHT, EDIT_ATTR, 1},
    {10017, "FontColor", 0x7FC0, 0x4418, TXITEM_COLOR, EDIT_ATTR, 2},
    {10009, "Bold", 0x7FC0, 0x3411, TXITEM_BOOL, EDIT_ATTR},
    {10008, "Italic", 0x7FC0, 0x3411, TXITEM_BOOL, EDIT_ATTR},
    {10014, "Underline", 0x7FC0, 0x3411, TXITEM_BOOL, EDIT_ATTR},
};

// The nine rows from FillStyle to LineColor are of kind TXITEM_DRAWATTR, for which TxGetItemType
// returns null, so these slots have functions but no item type. Area, Line and Transform share the
// function index DRAW_ATTR with them although they are TXITEM_VOID slots; the remaining rows use
// DRAW_COMMAND.
const TxSlotRow aDrawRows[] = {
    {10164, "FillStyle", 0x7FBF, 0x3418, TXITEM_DRAWATTR, DRAW_ATTR},
    {10165, "FillColor", 0x7FBF, 0x3418, TXITEM_DRAWATTR, DRAW_ATTR},
    {10166, "FillGradient", 0x7FBF, 0x3418, TXITEM_DRAWATTR, DRAW_ATTR},
    {10167, "FillHatch", 0x7FBF, 0x3418, TXITEM_DRAWATTR, DRAW_ATTR},
    {10168, "FillBitmap", 0x7FBF, 0x3418, TXITEM_DRAWATTR, DRAW_ATTR},
    {10169, "LineStyle", 0x7FBF, 0x3418, TXITEM_DRAWATTR, DRAW_ATTR},
    {10170, "LineDash", 0x7FBF, 0x3418, TXITEM_DRAWATTR, DRAW_ATTR},
    {10171, "LineWidth", 0x7FBF, 0x3418, TXITEM_DRAWATTR, DRAW_ATTR},
    {10172, "LineColor", 0x7FBF, 0x3418, TXITEM_DRAWATTR, DRAW_ATTR},
    {10142, "Area", 0x7FC0, 0x4491, TXITEM_VOID, DRAW_ATTR},
    {10143, "Line", 0x7FC0, 0x4491, TXITEM_VOID, DRAW_ATTR},
    {10087, "Transform", 0x7FC0, 0x4491, TXITEM_VOID, DRAW_ATTR},
    {10130, "DrawAlign", 0x7FC0, 0x4411, TXITEM_ALIGNPOPUP, DRAW_COMMAND},
    {10131, "DrawAlignLeft", 0x7FC0, 0x4411, TXITEM_VOID, DRAW_COMMAND},
    {10132, "DrawAlignCenter", 0x7FC0, 0x4411, TXITEM_VOID, DRAW_COMMAND},
    {10133, "DrawAlignRight", 0x7FC0, 0x4411, TXITEM_VOID, DRAW_COMMAND},
    {10134, "DrawAlignUp", 0x7FC0, 0x4411, TXITEM_VOID, DRAW_COMMAND},
    {10135, "DrawAlignMiddle", 0x7FC0, 0x4411, TXITEM_VOID, DRAW_COMMAND},
    {10136, "DrawAlignDown", 0x7FC0, 0x4411, TXITEM_VOID, DRAW_COMMAND},
    {20401, "DrawToAbove", 0x7FC0, 0x4411, TXITEM_VOID, DRAW_COMMAND},
    {20402, "DrawToBelow", 0x7FC0, 0x4411, TXITEM_VOID, DRAW_COMMAND},
    {20405, "FrameToTop", 0x7FC0, 0x4411, TXITEM_VOID, DRAW_COMMAND},
    {20406, "FrameToBottom", 0x7FC0, 0x4411, TXITEM_VOID, DRAW_COMMAND},
    {20407, "FrameUp", 0x7FC0, 0x4411, TXITEM_VOID, DRAW_COMMAND},
    {20408, "FrameDown", 0x7FC0, 0x4411, TXITEM_VOID, DRAW_COMMAND},
    {20403, "Group", 0x7FC0, 0x4411, TXITEM_VOID, DRAW_COMMAND},
    {20404, "UnGroup", 0x7FC0, 0x4411, TXITEM_VOID, DRAW_COMMAND},
    {5713, "Delete", 0x7FC0, 0x4411, TXITEM_VOID, DRAW_COMMAND},
    {5710, "CutToClipboard", 0x7FC0, 0x4411, TXITEM_VOID, DRAW_COMMAND},
    {5711, "CopyToClipboard", 0x7FC0, 0x4411, TXITEM_VOID, DRAW_COMMAND},
    {5723, "SelectAll", 0x7FC0, 0x4411, TXITEM_VOID, DRAW_COMMAND},
    {10129, "Rotate", 0x7FC0, 0x4411, TXITEM_BOOL, DRAW_COMMAND},
    {10126, "EditPoints", 0x7FC0, 0x4411, TXITEM_BOOL, DRAW_COMMAND},
};

// SelectAll has a function index of its own, while the character attributes share TEXTBAR_ATTR.
// The positions 0, 1 and 2 are indexes into aTextBarArgs; the rows after TextColor give no
// argument position.
const TxSlotRow aTextBarRows[] = {
    {5723, "SelectAll", 0x7FC0, 0x4411, TXITEM_VOID, TEXTBAR_SELECTALL},
    {10007, "Font", 0x7FBF, 0x4418, TXITEM_FONT, TEXTBAR_ATTR, 0},
    {10015, "FontHeight", 0x7FBF, 0x4418, TXITEM_FONTHEIGHT, TEXTBAR_ATTR, 1},
    {10017, "TextColor", 0x7FBF, 0x4418, TXITEM_COLOR, TEXTBAR_ATTR, 2},
    {10009, "Bold", 0x7FC0, 0x3411, TXITEM_BOOL, TEXTBAR_ATTR},
    {10008, "Italic", 0x7FC0, 0x3411, TXITEM_BOOL, TEXTBAR_ATTR},
    {10014, "Underline", 0x7FC0, 0x3411, TXITEM_BOOL, TEXTBAR_ATTR},
    {10012, "Contour", 0x7FBF, 0x3414, TXITEM_CONTOUR, TEXTBAR_ATTR},
};

// ZoomStatus, TestFunc8 and TestFunc9 have the same id, group, flags and item kind as in
// aTabViewRows, and only the functions behind them differ. Keep both tables in step when one of
// these slots changes.
const TxSlotRow aPreviewRows[] = {
    {10000, "ZoomStatus", 0x7FC0, 0x4411, TXITEM_UINT16, PREVIEW_EXEC},
    {20008, "TestFunc8", 0x7FBC, 0x4411, TXITEM_VOID, PREVIEW_EXEC},
    {20009, "TestFunc9", 0x7FBC, 0x4411, TXITEM_VOID, PREVIEW_EXEC},
    {5701, "Undo", 0x7FBC, 0x4411, TXITEM_VOID, PREVIEW_EXEC},
    {5700, "Redo", 0x7FBC, 0x4411, TXITEM_VOID, PREVIEW_EXEC},
    {5702, "Repeat", 0x7FBC, 0x4411, TXITEM_VOID, PREVIEW_EXEC},
};

// Both commands share PIVOT_EXEC, so a single pair of functions serves recalculating and deleting
// and has to look at the slot id.
const TxSlotRow aPivotRows[] = {
    {20314, "RecalcPivotTable", 0x7FC0, 0x4411, TXITEM_VOID, PIVOT_EXEC},
    {20315, "DeletePivotTable", 0x7FC0, 0x4411, TXITEM_VOID, PIVOT_EXEC},
};

// Expands to two initializers, the array and its length, so a table's row count cannot drift from
// its rows. std::size accepts arrays but rejects plain pointers, so passing a pointer by mistake
// does not compile. The explicit cast silences the narrowing check: a table has to stay within
// 65535 rows, or the count would wrap without a message.
#define TX_ROWS(a) a, uint16_t(std::size(a))

// One entry per interface, found by its TXIF_ id and not by its place, so the order of the entries
// is free as long as no id occurs twice. Five of the interfaces share aNoArgs, which is possible
// because the argument records are only read.
const TxInterfaceTable aTables[] = {
    {"TxApplication", TXIF_APPLICATION, 25131, TXPARENT_APPLICATION, &aAppHeader, TX_ROWS(aAppRows), TX_ROWS(aNoArgs)},
    {"TxDocShell", TXIF_DOCSHELL, 25132, TXPARENT_OBJECTSHELL, &aDocHeader, TX_ROWS(aDocRows), TX_ROWS(aNoArgs)},
    {"TxTabViewShell", TXIF_TABVIEWSHELL, 25133, TXPARENT_VIEWSHELL, &aTabViewHeader, TX_ROWS(aTabViewRows),
     TX_ROWS(aTabViewArgs)},
    {"TxTabPopShell", TXIF_TABPOPSHELL, 0, TXPARENT_NONE, nullptr, TX_ROWS(aTabPopRows), TX_ROWS(aZeroArgs)},
    {"TxEditShell", TXIF_EDITSHELL, 25134, TXPARENT_NONE, &aEditHeader, TX_ROWS(aEditRows), TX_ROWS(aEditArgs)},
    {"TxDrawShell", TXIF_DRAWSHELL, 25135, TXPARENT_NONE, &aDrawHeader, TX_ROWS(aDrawRows), TX_ROWS(aNoArgs)},
    {"TxDrawTextObjectBar", TXIF_DRAWTEXTOBJECTBAR, 25136, TXPARENT_NONE, &aTextBarHeader, TX_ROWS(aTextBarRows),
     TX_ROWS(aTextBarArgs)},
    {"TxPreviewShell", TXIF_PREVIEWSHELL, 25138, TXPARENT_VIEWSHELL, &aPreviewHeader, TX_ROWS(aPreviewRows),
     TX_ROWS(aNoArgs)},
    {"TxPivotShell", TXIF_PIVOTSHELL, 25146, TXPARENT_NONE, &aPivotHeader, TX_ROWS(aPivotRows), TX_ROWS(aNoArgs)},
};

#undef TX_ROWS

}  // namespace

// Finds the table of an interface by a linear search, which suffices for nine entries. The result
// points into static storage: it stays valid for the whole run of the program, and the caller must
// not delete it.
const TxInterfaceTable* TxGetInterfaceTable(uint16_t nInterfaceId) {
    // The loop variable has to be a reference. With a copy, the address returned from the loop
    // would point to a local variable that is gone after the return.
    for (const TxInterfaceTable& r : aTables)
        if (r.nInterfaceId == nInterfaceId) return &r;
    // An id without an entry gives null, so a caller has to check the result before handing it to
    // TxFillSlots or TxFillArgs, which take a reference.
    return nullptr;
}

// Translates the kind stored in the tables into the framework's type identity. This lets the
// tables consist of plain constants, while the StaticType calls happen only when slots or
// arguments are filled. A new kind needs a case here, otherwise its slots end up with a null type.
PlxType TxGetItemType(TxItemKind eKind) {
    switch (eKind) {
    // Used by the placeholder record aZeroArgs, whose argument is meant to have no type at all.
    // This differs from TXITEM_VOID, which does yield a type.
    case TXITEM_NONE:
        return nullptr;
    case TXITEM_VOID:
        return PlxVoidItem::StaticType();
    case TXITEM_BOOL:
        return PlxBoolItem::StaticType();
    case TXITEM_STRING:
        return PlxStringItem::StaticType();
    case TXITEM_UINT16:
        return PlxUInt16Item::StaticType();
    // The kind of the two master slots, ChooseControls and InsertDraw. Their member slots are
    // TXITEM_BOOL, so a master and its members have different item types.
    case TXITEM_ENUM:
        return PlxEnumSlotItem::StaticType();
    case TXITEM_STYLE:
        return PlxStyleItem::StaticType();
    case TXITEM_FONT:
        return FontItem::StaticType();
    case TXITEM_FONTHEIGHT:
        return FontHeightItem::StaticType();
    case TXITEM_COLOR:
        return ColorItem::StaticType();
    case TXITEM_BRUSH:
        return BrushItem::StaticType();
    case TXITEM_BOX:
        return BoxItem::StaticType();
    case TXITEM_BORDERLINE:
        return BorderLineItem::StaticType();
    case TXITEM_CONTOUR:
        return ContourItem::StaticType();
    // The drawing dialogs library brings these item classes; until it
    // is there the slots carry no item type.
    case TXITEM_DRAWATTR:
        // Only the item type is missing: TxFillSlots still sets the id, group, flags and functions
        // of such a slot.
        return nullptr;
    // Only the DrawAlign row uses this kind; the single alignment commands after it, such as
    // DrawAlignLeft, are TXITEM_VOID.
    case TXITEM_ALIGNPOPUP:
        return TxAlignPopupController::StaticType();
    }
    // Reached only for a value that no case names. Without a default label, a compiler can warn
    // when an enumerator has no case.
    return nullptr;
}

// Builds one slot per row, in table order. pFuncs holds the exec and state functions of the shell,
// one entry per function group, and nFuncs is their number. Each slot gets at most one argument,
// described as a first position and a count into the vector that TxFillArgs makes from the same
// table.
std::vector<PlxSlot> TxFillSlots(const TxInterfaceTable& rTable, const TxSlotFuncs* pFuncs, size_t nFuncs) {
    // Creates all slots up front with their default values, so slot i belongs to row i and
    // whatever a row leaves unset, such as the functions of a member slot, keeps its default.
    std::vector<PlxSlot> aSlots(rTable.nRows);
    uint16_t nRunning = 0;  // the argument position after the last one used
    for (uint16_t i = 0; i < rTable.nRows; ++i) {
        const TxSlotRow& r = rTable.pRows[i];
        PlxSlot& s = aSlots[i];
        s.nSlotId = r.nId;
        s.nGroupId = r.nGroup;
        s.nFlags = r.nFlags;
        // Rows outside an enumeration carry PLX_NO_MASTER here. For the row of 10148 the master
        // becomes 10144 and the value 1, so the slot stands for value 1 of ChooseControls.
        s.nMasterSlotId = r.nMaster;
        s.nValue = r.nValue;
        s.pType = TxGetItemType(r.eType);
        s.pName = r.pName;
        // Leaving before the argument code also keeps nRunning unchanged, so member rows between
        // two ordinary rows do not shift the argument positions.
        if (r.nMaster != PLX_NO_MASTER) continue;  // members: no functions, no argument
        // An index at or beyond nFuncs leaves both functions at their defaults instead of reading
        // past the array. With nFuncs 0 no index passes, and pFuncs is not read at all.
        if (r.nFunc < nFuncs) {
            s.fnExec = pFuncs[r.nFunc].fnExec;
            s.fnState = pFuncs[r.nFunc].fnState;
        }
        // Zero is a real position, the first record, so only a negative value means that the slot
        // has no argument. A position given here has to exist in the argument table of the same
        // interface.
        if (r.nArg >= 0) {
            s.nFirstArg = uint16_t(r.nArg);
            s.nArgCount = 1;
            // Set from the row's own position rather than counted up, so it follows the last
            // argument used. In aTabViewRows, EnterString uses 0 and CursorDown uses 1, which
            // makes this 2; CursorUp then gets first position 2 with count 0.
            nRunning = uint16_t(r.nArg + 1);
        } else {
            // An empty range that starts where the next argument may follow. After BgdPattern has
            // used position 6, Frame and FrameLine both get 7 with count 0, and FrameLineColor
            // then takes 7 with count 1. Slots after that get 8, one past the last record, so the
            // count has to be checked before the position is used.
            s.nFirstArg = nRunning;
            s.nArgCount = 0;
        }
    }
    return aSlots;
}

// Makes one formal argument per record and keeps their order, since nFirstArg in the slots is an
// index into this vector. Placeholder records are not skipped: an interface using aNoArgs gets a
// vector with one entry of void type, without a name and with both ids 0.
std::vector<PlxFormalArg> TxFillArgs(const TxInterfaceTable& rTable) {
    std::vector<PlxFormalArg> aArgs(rTable.nArgs);
    for (uint16_t i = 0; i < rTable.nArgs; ++i) {
        const TxArgRow& r = rTable.pArgs[i];
        // The fields are assigned by position, so this list has to follow the member order of
        // PlxFormalArg. The two ids at the end are both numbers, and swapping them could go
        // unnoticed by the compiler.
        aArgs[i] = {TxGetItemType(r.eType), r.pName, r.nSlotId, r.nMemberId};
    }
    return aArgs;
}

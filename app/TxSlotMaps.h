// The slot maps of the spreadsheet's nine interfaces: one table per
// interface, one row per slot record in table order (274 records in all).
//
//   interface            id   resource  parent                 args  slots
//   TxApplication        256  25131     framework application  1     1
//   TxDocShell           257  25132     framework object shell 1     6
//   TxTabViewShell       258  25133     framework view shell   8     205
//   TxTabPopShell        259  0         none                   1     1
//   TxEditShell          260  25134     none                   3     12
//   TxDrawShell          261  25135     none                   1     33
//   TxDrawTextObjectBar  262  25136     none                   3     8
//   TxPreviewShell       263  25138     framework view shell   1     6
//   TxPivotShell         264  25146     none                   1     2
//
// A row names its function group; each shell module supplies the exec and
// state function of each of its groups, and TxFillSlots turns the rows into
// the framework's records. Enumeration members follow their enumerated slot
// and have no functions and no name. Group ids and flags are the
// framework's and are kept as they are.
#pragma once

#include <cstdint>
#include <vector>

#include "plxapp/PlxSlot.h"

// Item types of the slots.
enum TxItemKind : uint8_t {
    TXITEM_NONE,  // the pop-up shell's empty record
    TXITEM_VOID,
    TXITEM_BOOL,
    TXITEM_STRING,
    TXITEM_UINT16,
    TXITEM_ENUM,
    TXITEM_STYLE,
    TXITEM_FONT,
    TXITEM_FONTHEIGHT,
    TXITEM_COLOR,
    TXITEM_BRUSH,
    TXITEM_BOX,
    TXITEM_BORDERLINE,
    TXITEM_CONTOUR,
    TXITEM_DRAWATTR,    // an item class of the drawing dialogs library
    TXITEM_ALIGNPOPUP,  // the align pop-up controller's type identity
};

constexpr uint8_t TX_NO_FUNC = 0xFF;

struct TxSlotRow {
    uint16_t nId;
    const char* pName;
    uint16_t nGroup;
    uint32_t nFlags;
    TxItemKind eType;
    uint8_t nFunc;     // the shell's function group; TX_NO_FUNC for members
    int8_t nArg = -1;  // index into the interface's argument table, -1 none
    uint16_t nMaster = PLX_NO_MASTER;
    uint16_t nValue = 0;  // position of an enumeration member
};

struct TxArgRow {
    TxItemKind eType;
    const char* pName;
    uint16_t nSlotId;
    uint16_t nMemberId;
};

enum TxInterfaceParent : uint8_t {
    TXPARENT_NONE,
    TXPARENT_APPLICATION,
    TXPARENT_OBJECTSHELL,
    TXPARENT_VIEWSHELL,
};

struct TxInterfaceTable {
    const char* pName;
    uint16_t nInterfaceId;
    uint16_t nResId;
    TxInterfaceParent eParent;
    const PlxInterfaceHeader* pHeader;  // null for the pop-up shell
    const TxSlotRow* pRows;
    uint16_t nRows;
    const TxArgRow* pArgs;
    uint16_t nArgs;
};

enum TxInterfaceId : uint16_t {
    TXIF_APPLICATION = 256,
    TXIF_DOCSHELL = 257,
    TXIF_TABVIEWSHELL = 258,
    TXIF_TABPOPSHELL = 259,
    TXIF_EDITSHELL = 260,
    TXIF_DRAWSHELL = 261,
    TXIF_DRAWTEXTOBJECTBAR = 262,
    TXIF_PREVIEWSHELL = 263,
    TXIF_PIVOTSHELL = 264,
};

// Function groups of the shells' tables.
enum TxAppFunc : uint8_t { APP_BROWSER };
enum TxDocShellFunc : uint8_t { DOCSHELL_EXEC };
enum TxTabViewFunc : uint8_t {
    TABVIEW_CURSOR,
    TABVIEW_DATABASE,
    TABVIEW_DRAW,
    TABVIEW_OBJECT,
    TABVIEW_STYLE,
    TABVIEW_ATTR,
    TABVIEW_TOGGLE,
    TABVIEW_NOTAVAIL,
    TABVIEW_CELL,
    TABVIEW_FUNC_COUNT
};
enum TxTabPopFunc : uint8_t { TABPOP_NOTHING };
enum TxEditShellFunc : uint8_t { EDIT_EXEC, EDIT_ATTR };
enum TxDrawShellFunc : uint8_t { DRAW_ATTR, DRAW_COMMAND };
enum TxTextBarFunc : uint8_t { TEXTBAR_SELECTALL, TEXTBAR_ATTR };
enum TxPreviewFunc : uint8_t { PREVIEW_EXEC };
enum TxPivotFunc : uint8_t { PIVOT_EXEC };

// The table of an interface id (256..264); null for any other id.
const TxInterfaceTable* TxGetInterfaceTable(uint16_t nInterfaceId);

struct TxSlotFuncs {
    PlxExecFunc fnExec;
    PlxStateFunc fnState;
};

// The framework's records of a table: each row with the functions of its
// group (pFuncs[row.nFunc]), its item type and its first argument.
std::vector<PlxSlot> TxFillSlots(const TxInterfaceTable& rTable, const TxSlotFuncs* pFuncs, size_t nFuncs);
std::vector<PlxFormalArg> TxFillArgs(const TxInterfaceTable& rTable);
PlxType TxGetItemType(TxItemKind eKind);

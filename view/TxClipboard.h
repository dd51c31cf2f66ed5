// What the clipboard view functions (TxViewFuncClip.cpp) share with their
// callers: the choices of paste special, the messages, and the hook through
// which the drawing layer takes pictures pasted or dropped on a table.
#pragma once

#include <cstdint>
#include <vector>

#include "rtools/Rectangle.h"
#include "rtools/String.h"

class TxViewFunc;
class TxDocument;

// Messages (entries of the string list 25015).
constexpr uint16_t TXMSG_PASTE_MULTI_MARK = 48;
constexpr uint16_t TXMSG_PASTE_MERGE_OVER_MERGED = 49;
constexpr uint16_t TXMSG_DRAG_MERGE_OVER_MERGED = 50;
constexpr uint16_t TXMSG_CLIP_DAMAGED = 121;
constexpr uint16_t TXMSG_PASTE_TEXT_CUT = 122;

// Arithmetic of paste special: the pasted number with the cell's former one.
enum TxPasteOperation : uint16_t {
    PASTE_OP_NONE = 0,
    PASTE_OP_ADD = 1,
    PASTE_OP_SUBTRACT = 2,  // former minus pasted
    PASTE_OP_MULTIPLY = 3,
    PASTE_OP_DIVIDE = 4,  // former divided by pasted
};

struct TxPasteSpecial {
    uint16_t nFlags = 63;  // content flags
    uint16_t nOperation = PASTE_OP_NONE;
    bool bSkipEmpty = false;  // empty clip cells leave the target's contents
    bool bTranspose = false;  // the clip's rows become columns
    bool bLink = false;       // formulas referring to the copied cells
};

// The drawing layer's part of paste and drop: a picture (format 2 PNG, 3
// SVG) inserted as a graphic object, or drawing objects (format 11) with
// the top left of their rectangle, at the top left of the cell or, for a
// drop, at a point of the pane (pixels). Until one is installed, pictures
// and objects are not pasted (the paste beeps).
class TxClipboardDrawHook {
public:
    virtual ~TxClipboardDrawHook() = default;
    virtual bool InsertGraphic(TxViewFunc& rView, uint32_t nFormat, const std::vector<uint8_t>& rBytes,
                               uint16_t nCol, uint16_t nRow, const Point* pPixel) = 0;
    virtual bool InsertObjects(TxViewFunc& rView, const std::vector<uint8_t>& rBytes, uint16_t nCol, uint16_t nRow,
                               const Point* pPixel) = 0;
};
void TxSetClipboardDrawHook(TxClipboardDrawHook* pHook);

// Where the program's clip document was copied from, for paste special's
// links: the document (compared, never used) and the copied table's name.
// Empty after a cut or when the clip came from elsewhere.
struct TxClipOrigin {
    const TxDocument* pDoc = nullptr;
    String aTableName;
    uint16_t nCol = 0, nRow = 0;
};
const TxClipOrigin& TxGetClipOrigin();

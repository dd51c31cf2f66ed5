// The program's data object on the system clipboard and in drags: a block
// of cells of a document, offered as the program's own format (4), a
// vector picture (3, SVG), a bitmap (2, PNG) and text (1: TAB between the
// cells of a row, CR LF between rows, none after the last, a 0 at the end).
// Nothing is made in advance: text and pictures anew at each request, the
// own format once from a copy of the block in a document of its own.
//
// Over the program's clip document the block's addresses are relative to
// the clip start, and the object holds the clip document's clipboard state
// while it lives (IsClipDocumentOnClipboard). Over any other document (a
// drag) the block is the document's simple mark.
//
// The own format: the block copied to the top left of its tables in a new
// document, written as the native streams, framed as follows (all values
// little-endian):
//
// | field            | type                   |
// |------------------|------------------------|
// | magic            | u32 0x42435854 "TXCB"   |
// | version          | u16 1                  |
// | first, last table| u16, u16               |
// | last column, row | u16, u16 (block size-1)|
// | pool stream      | u32 length n, n bytes  |
// | content stream   | u32 length n, n bytes  |
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/TxAddress.h"
#include "obgui/Clipboard.h"
#include "rtools/Rectangle.h"

class TxDocument;

// The largest bitmap side: a block beyond it is pictured from its top left
// part, so that a whole table does not take gigabytes.
constexpr int32_t TX_CLIP_MAX_PICTURE_PIXELS = 4096;

class TxClipboardData : public ObDataObject {
public:
    TxClipboardData(TxDocument* pDoc, bool bOwnsDocument);
    ~TxClipboardData() override;
    TxClipboardData(const TxClipboardData&) = delete;
    TxClipboardData& operator=(const TxClipboardData&) = delete;

    const std::vector<ObDataType>& GetTypeList() override;
    bool GetData(ObDataMedium& rMedium) override;

    TxDocument* GetDocument() const { return pDoc_; }
    // The block in the document's own addresses.
    void GetBlock(TxAddress& rStart, TxAddress& rEnd) const;

    // A drop target of this program moved the cells itself: the drag
    // source must not delete them again.
    void SetMoveDone() { bMoveDone_ = true; }
    bool IsMoveDone() const { return bMoveDone_; }
    // A whole table is dragged (the table tab bar): the block offered to
    // other programs is its used area.
    void SetTableDrag(uint16_t nTab);
    bool IsTableDrag() const { return bTableDrag_; }
    // The dragged cell under the pointer, relative to the block's start.
    void SetGrabOffset(uint16_t nDX, uint16_t nDY) {
        nGrabX_ = nDX;
        nGrabY_ = nDY;
    }
    uint16_t GetGrabX() const { return nGrabX_; }
    uint16_t GetGrabY() const { return nGrabY_; }
    // Where the block lands when the grabbed cell is dropped on the cell:
    // it keeps the grabbed cell under the pointer and stays in the table.
    void GetDropArea(uint16_t nCol, uint16_t nRow, uint16_t& c1, uint16_t& r1, uint16_t& c2, uint16_t& r2) const;
    uint16_t GetDragTable() const { return nDragTab_; }

    // The block of one table as text (code page 1252, no 0 byte).
    static void GetText(std::string& rOut, const TxDocument& rDoc, uint16_t nTab, uint16_t c1, uint16_t r1, uint16_t c2,
                        uint16_t r2);
    // The block's size in twips; hidden columns and rows add 0.
    static Size GetSize(const TxDocument& rDoc, uint16_t nTab, uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2);
    // The block painted as PNG bytes at the screen's resolution (capped).
    static bool GetBitmap(std::vector<uint8_t>& rOut, TxDocument& rDoc, uint16_t nTab, uint16_t c1, uint16_t r1,
                          uint16_t c2, uint16_t r2);
    static std::string GetSvg(TxDocument& rDoc, uint16_t nTab, uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2);

    // The own format of a clip document's block.
    static bool WriteNative(std::vector<uint8_t>& rOut, TxDocument& rClip);
    // The own format read back into a clip document ready to paste from,
    // with the document that lends it its pools; false (and nothing made)
    // for bytes that are not a whole, sound block.
    struct NativeClip {
        std::unique_ptr<TxDocument> pSource;
        std::unique_ptr<TxDocument> pClip;  // goes before its source
        ~NativeClip();
    };
    static bool ReadNative(const uint8_t* pData, size_t nSize, NativeClip& rOut);

private:
    // The block in the document's addresses, for reading.
    void Absolute(uint16_t& c1, uint16_t& r1, uint16_t& c2, uint16_t& r2) const;
    bool MakeNative();

    TxDocument* pDoc_;
    bool bOwnsDocument_;
    bool bClip_ = false;
    TxAddress aStart_;
    TxAddress aEnd_;
    std::vector<ObDataType> aTypes_;
    std::vector<uint8_t> aNative_;  // made on the first request
    bool bNativeMade_ = false;
    bool bMoveDone_ = false;
    bool bTableDrag_ = false;
    uint16_t nDragTab_ = 0;
    uint16_t nGrabX_ = 0;
    uint16_t nGrabY_ = 0;
};

// Drawing objects on the system clipboard: the data object that carries
// copies of the marked objects, and the drawing layer's part of paste and
// drop (TxClipboardDrawHook), which puts pasted objects and pictures on the
// shown page of the view as one undo step.
//
// The data object offers, in this order, the drawing objects themselves
// (format 11, DrawWriteObjects), a vector picture (3, SVG) and a bitmap (2,
// PNG) of them. The pictures are made when the objects are copied, so that
// they need neither the document nor the view afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "drawmodel/DrawObject.h"
#include "obgui/Clipboard.h"
#include "rtools/Rectangle.h"
#include "view/TxClipboard.h"

class TxDocument;

// The largest side of the objects' bitmap, pixels: larger objects are
// pictured scaled down to it.
constexpr int32_t TX_DRAWCLIP_MAX_PIXELS = 4096;

class TxDrawClipboardData : public ObDataObject {
public:
    // Copies of the objects; the document (may be null) draws the pictures
    // of its embedded objects.
    TxDrawClipboardData(const std::vector<const DrawObject*>& rObjects, const TxDocument* pDoc);

    const std::vector<ObDataType>& GetTypeList() override { return aTypes_; }
    bool GetData(ObDataMedium& rMedium) override;

    // The objects' own format, their bitmap and their SVG document.
    const std::vector<uint8_t>& GetObjectBytes() const { return aObjects_; }
    const std::vector<uint8_t>& GetBitmap() const { return aBitmap_; }
    const std::string& GetSvg() const { return aSvg_; }

private:
    std::vector<ObDataType> aTypes_;
    std::vector<uint8_t> aObjects_;
    std::vector<uint8_t> aBitmap_;
    std::string aSvg_;
};

// The pictures of objects, as the data object makes them: the outer
// rectangle of the objects at 96 dots per inch (bitmap capped).
bool TxDrawObjectsBitmap(const std::vector<const DrawObject*>& rObjects, const TxDocument* pDoc,
                         std::vector<uint8_t>& rPng);
std::string TxDrawObjectsSvg(const std::vector<const DrawObject*>& rObjects, const TxDocument* pDoc);

// The hook the program installs (TxSetClipboardDrawHook).
class TxDrawClipboardHook : public TxClipboardDrawHook {
public:
    bool InsertGraphic(TxViewFunc& rView, uint32_t nFormat, const std::vector<uint8_t>& rBytes, uint16_t nCol,
                       uint16_t nRow, const Point* pPixel) override;
    bool InsertObjects(TxViewFunc& rView, const std::vector<uint8_t>& rBytes, uint16_t nCol, uint16_t nRow,
                       const Point* pPixel) override;
};
TxClipboardDrawHook& TxGetDrawClipboardHook();

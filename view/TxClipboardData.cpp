/*
 * Offers a block of cells to the clipboard or a drag as text, PNG, SVG or a native binary form,
 * and reads the native form back. The constructor fixes the block, either the whole clip document
 * or the mark of a view's document, and Absolute turns it into real cell positions for GetData.
 * Both pictures go through PaintBlock. The native form is a small header with two saved streams;
 * WriteNative and ReadNative must agree on its layout. An object on the program's clip document
 * registers it as being on the clipboard, and the destructor gives that up.
 */
#include "view/TxClipboardData.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/TxColumn.h"
#include "core/TxDocument.h"
#include "core/TxDrawLayer.h"
#include "core/TxGlobal.h"
#include "obgui/OutputDevice.h"
#include "obgui/SvgDevice.h"
#include "rtools/ObStream.h"
#include "view/paint/TxOutputInfo.h"
#include "view/paint/TxOutputPainter.h"
#include "view/draw/TxDrawView.h"

namespace {

constexpr uint32_t NATIVE_MAGIC = 0x42435854;  // "TXCB"
// ReadNative accepts this number only, so a change to the layout written by WriteNative needs a
// new one.
constexpr uint16_t NATIVE_VERSION = 1;
constexpr uint16_t MAXCOL = 255;
constexpr uint16_t MAXROW = 8191;
constexpr uint16_t MAXTAB = 255;
// Screen pixels per twip at zoom 100 (96 dots per inch).
constexpr double PIXELS_PER_TWIP = 96.0 / 1440.0;

void Put16(std::vector<uint8_t>& r, uint16_t n) {
    r.push_back(uint8_t(n));
    r.push_back(uint8_t(n >> 8));
}

void Put32(std::vector<uint8_t>& r, uint32_t n) {
    // The low byte goes first whatever the machine's byte order: 0x42435854 becomes 54 58 43 42,
    // which reads "TXCB" in the block.
    for (int i = 0; i < 4; ++i) r.push_back(uint8_t(n >> (8 * i)));
}

// Reads little-endian values off a block, remembering a read past its end.
class Reader {
public:
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    uint16_t Get16() {
        // pos_ never passes n_, so the unsigned difference is the number of bytes left and cannot
        // wrap.
        if (n_ - pos_ < 2 || pos_ > n_) return Fail();
        uint16_t v = uint16_t(p_[pos_] | (p_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    uint32_t Get32() {
        if (n_ - pos_ < 4 || pos_ > n_) return Fail();
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(p_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return v;
    }
    // A block of n bytes, or null.
    const uint8_t* Take(uint32_t n) {
        // The length comes from the data, so it is compared with what is left instead of being
        // added to pos_, where a sum could overflow. Testing bad_ keeps a length of 0 from
        // succeeding after an earlier failure.
        if (bad_ || n > n_ - pos_) {
            Fail();
            return nullptr;
        }
        const uint8_t* p = p_ + pos_;
        pos_ += n;
        return p;
    }
    bool IsBad() const { return bad_; }
    bool AtEnd() const { return pos_ == n_; }

private:
    // Moves to the end so that later reads fail too. Callers can read several values in a row and
    // ask IsBad once, since a failed read gives a harmless-looking 0.
    uint16_t Fail() {
        bad_ = true;
        pos_ = n_;
        return 0;
    }
    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
    bool bad_ = false;
};

// Finds the lowest and highest table present. Without any table the two results stay untouched,
// which is why callers set them to 0 first.
bool ClipTables(const TxDocument& rDoc, uint16_t& rFirst, uint16_t& rLast) {
    bool bAny = false;
    for (uint16_t t = 0; t <= MAXTAB; ++t)
        if (rDoc.HasTable(t)) {
            if (!bAny) rFirst = t;
            rLast = t;
            bAny = true;
        }
    return bAny;
}

// The block cut back to what fits into a picture of the largest side.
void CapToPicture(const TxDocument& rDoc, uint16_t nTab, uint16_t c1, uint16_t r1, uint16_t& c2, uint16_t& r2,
                  Size& rPixels) {
    int32_t w = 0;
    uint16_t c = c1;
    for (; c <= c2; ++c) {
        // Each column is rounded by itself, and the sum is taken from the rounded widths: 1000
        // twips are 66.67 pixels and count as 67.
        const int32_t n = int32_t(rDoc.GetColWidth(c, nTab) * PIXELS_PER_TWIP + 0.5);
        // The first column stays even when it alone is too wide; the size is then clamped below.
        // The rows follow the same rule.
        if (w + n > TX_CLIP_MAX_PICTURE_PIXELS && c > c1) break;
        w += n;
    }
    c2 = uint16_t(std::max<int32_t>(c1, c - 1));
    int32_t h = 0;
    uint32_t r = r1;
    for (; r <= r2; ++r) {
        const int32_t n = int32_t(rDoc.GetRowHeight(uint16_t(r), nTab) * PIXELS_PER_TWIP + 0.5);
        if (h + n > TX_CLIP_MAX_PICTURE_PIXELS && r > r1) break;
        h += n;
    }
    r2 = uint16_t(std::max<uint32_t>(r1, r - 1));
    rPixels = Size(std::min(w, TX_CLIP_MAX_PICTURE_PIXELS), std::min(h, TX_CLIP_MAX_PICTURE_PIXELS));
}

// The cells as the screen shows them (without marks and cursor).
Size PaintBlock(OutputDevice& rDev, TxDocument& rDoc, uint16_t nTab, uint16_t c1, uint16_t r1, uint16_t c2,
                uint16_t r2, bool bMetafile) {
    Size aPixels;
    // c2 and r2 are this function's own copies, so the cut shortens what is painted here and
    // leaves the caller's block alone.
    CapToPicture(rDoc, nTab, c1, r1, c2, r2, aPixels);
    // Only the pixel device needs its size before painting; GetSvg hands the size over afterwards.
    // Hidden cells can add up to 0 pixels, so the device gets at least 1, while the returned size
    // stays 0 and makes GetBitmap fail.
    if (auto* pVirtual = dynamic_cast<VirtualDevice*>(&rDev); pVirtual && !bMetafile)
        if (!pVirtual->SetOutputSizePixel(Size(std::max<int32_t>(aPixels.width, 1), std::max<int32_t>(aPixels.height, 1))))
            return Size();
    TxOutputInfo aInfo;
    TxFillInfo(aInfo, rDoc, c1, r1, c2, r2, nTab, PIXELS_PER_TWIP, PIXELS_PER_TWIP);
    TxOutputPainter aPainter(rDev, false, aInfo, rDoc, 0, 0, 100);
    aPainter.SetMetafile(bMetafile);
    // The drawing objects over the block, behind and in front of the cells
    // (a drag's document; the clip document holds none).
    const TxDrawLayer* pLayer = rDoc.GetDrawLayer();
    const TxDrawPage* pPage = pLayer ? pLayer->GetPage(nTab) : nullptr;
    std::unique_ptr<TxDrawView> pDraw;
    std::unique_ptr<TxDrawMapping> pMap;
    if (pPage && pPage->GetObjectCount()) {
        pDraw = std::make_unique<TxDrawView>(&rDoc);
        pDraw->ShowTable(nTab);
        pMap = std::make_unique<TxDrawMapping>(rDoc, nTab, c1, r1, PIXELS_PER_TWIP, PIXELS_PER_TWIP, Point(0, 0), 1.0);
        // The paint order is the stacking order: this pass lies under the cells, and the second
        // pass after DrawStrings lies over them.
        pDraw->Paint(rDev, *pMap, true);
    }
    aPainter.DrawBackground();
    aPainter.DrawGrid();
    aPainter.DrawFrame();
    aPainter.DrawStrings();
    if (pDraw) pDraw->Paint(rDev, *pMap, false);
    return aPixels;
}

}  // namespace

// The body runs before the members are destroyed, so the clip goes before its source document
// whatever the order of the members.
TxClipboardData::NativeClip::~NativeClip() { pClip.reset(); }

TxClipboardData::TxClipboardData(TxDocument* pDoc, bool bOwnsDocument) : pDoc_(pDoc), bOwnsDocument_(bOwnsDocument) {
    if (!pDoc_) return;
    if (pDoc_->IsClipboard()) {
        bClip_ = true;
        uint16_t t1 = 0, t2 = 0;
        ClipTables(*pDoc_, t1, t2);
        uint16_t w = 0, h = 0;
        pDoc_->GetClipSize(w, h);
        // A clip's block is kept relative to its own top left, and w and h are the offsets of the
        // last column and row, not counts. Absolute adds the clip's start: a clip of C5:D7 is kept
        // as (0,0) to (1,2) and becomes (2,4) to (3,6).
        aStart_ = TxAddress(0, 0, t1);
        aEnd_ = TxAddress(w, h, t2);
        if (pDoc_ == GetExistingClipDocument()) SetClipDocumentOnClipboard();
    } else {
        uint16_t c1, r1, t1, c2, r2, t2;
        pDoc_->GetMarkArea(c1, r1, t1, c2, r2, t2);
        // The corners are put in order because the other methods loop and subtract from start to
        // end.
        aStart_ = TxAddress(std::min(c1, c2), std::min(r1, r2), std::min(t1, t2));
        aEnd_ = TxAddress(std::max(c1, c2), std::max(r1, r2), std::max(t1, t2));
    }
}

TxClipboardData::~TxClipboardData() {
    // The program may have ended meanwhile: then the release deletes the
    // clip document, which must not be touched afterwards.
    if (bClip_ && !bOwnsDocument_ && pDoc_ == GetExistingClipDocument()) ReleaseClipDocumentFromClipboard();
    if (bOwnsDocument_) delete pDoc_;
}

void TxClipboardData::SetTableDrag(uint16_t nTab) {
    bTableDrag_ = true;
    nDragTab_ = nTab;
    // The block now holds real positions of the table, so Absolute must not add a clip start, and
    // MakeNative has to copy it into a clip document first.
    bClip_ = false;
    uint16_t c = 0, r = 0;
    if (pDoc_) pDoc_->GetTableArea(nTab, c, r);
    aStart_ = TxAddress(0, 0, nTab);
    aEnd_ = TxAddress(c, r, nTab);
}

void TxClipboardData::GetDropArea(uint16_t nCol, uint16_t nRow, uint16_t& c1, uint16_t& r1, uint16_t& c2,
                                  uint16_t& r2) const {
    TxAddress aStart, aEnd;
    GetBlock(aStart, aEnd);
    const uint16_t w = uint16_t(aEnd.GetCol() - aStart.GetCol()), h = uint16_t(aEnd.GetRow() - aStart.GetRow());
    // Keeps the grabbed cell under the pointer, but moves the block back inside the table instead
    // of shrinking it. With w = 2 and nGrabX_ = 1, column 0 gives 0 to 2, and column 255 gives 253
    // to 255.
    c1 = uint16_t(std::min<int32_t>(std::max<int32_t>(0, int32_t(nCol) - nGrabX_), MAXCOL - w));
    r1 = uint16_t(std::min<int32_t>(std::max<int32_t>(0, int32_t(nRow) - nGrabY_), MAXROW - h));
    c2 = uint16_t(c1 + w);
    r2 = uint16_t(r1 + h);
}

void TxClipboardData::Absolute(uint16_t& c1, uint16_t& r1, uint16_t& c2, uint16_t& r2) const {
    uint16_t dc = 0, dr = 0;
    if (bClip_) pDoc_->GetClipStart(dc, dr);
    c1 = uint16_t(std::min<uint32_t>(aStart_.GetCol() + dc, MAXCOL));
    r1 = uint16_t(std::min<uint32_t>(aStart_.GetRow() + dr, MAXROW));
    c2 = uint16_t(std::min<uint32_t>(aEnd_.GetCol() + dc, MAXCOL));
    r2 = uint16_t(std::min<uint32_t>(aEnd_.GetRow() + dr, MAXROW));
}

void TxClipboardData::GetBlock(TxAddress& rStart, TxAddress& rEnd) const {
    uint16_t c1, r1, c2, r2;
    Absolute(c1, r1, c2, r2);
    rStart = TxAddress(c1, r1, aStart_.GetTab());
    rEnd = TxAddress(c2, r2, aEnd_.GetTab());
}

const std::vector<ObDataType>& TxClipboardData::GetTypeList() {
    // Filled on the first call. A format added here needs its case in GetData.
    if (aTypes_.empty())
        for (uint32_t n : {OB_FORMAT_PRIVATE, OB_FORMAT_GDIMETAFILE, OB_FORMAT_BITMAP, OB_FORMAT_STRING})
            aTypes_.push_back({n, OB_MEDIUM_ANY});
    return aTypes_;
}

bool TxClipboardData::GetData(ObDataMedium& rMedium) {
    if (!pDoc_) return false;
    uint16_t c1, r1, c2, r2;
    Absolute(c1, r1, c2, r2);
    const uint16_t nTab = aStart_.GetTab();
    // After the program's end only the text is made: a picture or a
    // document of its own would need what has gone with the program.
    if (bClip_ && GetClipDocumentState() == TXCLIP_EXITING && rMedium.nFormat != OB_FORMAT_STRING) return false;
    switch (rMedium.nFormat) {
    case OB_FORMAT_STRING: {
        std::string s;
        GetText(s, *pDoc_, nTab, c1, r1, c2, r2);
        rMedium.aBytes.assign(s.begin(), s.end());
        // The text ends with a zero byte, which counts in the size of the medium.
        rMedium.aBytes.push_back(0);
        return true;
    }
    case OB_FORMAT_BITMAP:
        // The picture paints the last table of a block over several.
        return GetBitmap(rMedium.aBytes, *pDoc_, aEnd_.GetTab(), c1, r1, c2, r2);
    case OB_FORMAT_GDIMETAFILE: {
        const std::string s = GetSvg(*pDoc_, aEnd_.GetTab(), c1, r1, c2, r2);
        rMedium.aBytes.assign(s.begin(), s.end());
        return true;
    }
    case OB_FORMAT_PRIVATE:
        if (!MakeNative()) return false;
        rMedium.aBytes = aNative_;
        return true;
    default:
        return false;
    }
}

bool TxClipboardData::MakeNative() {
    // The bytes are made once and kept, so later changes to the document do not show in them. A
    // failure is kept as well: WriteNative leaves its output empty whenever it returns false.
    if (bNativeMade_) return !aNative_.empty();
    bNativeMade_ = true;
    if (bClip_) return WriteNative(aNative_, *pDoc_);
    // A view's document: its mark through a clip document of its own.
    TxDocument aClip(TXDOC_CLIP);
    uint16_t c1, r1, c2, r2;
    Absolute(c1, r1, c2, r2);
    pDoc_->CopyToClip(c1, r1, c2, r2, false, &aClip);
    return WriteNative(aNative_, aClip);
}

void TxClipboardData::GetText(std::string& rOut, const TxDocument& rDoc, uint16_t nTab, uint16_t c1, uint16_t r1,
                              uint16_t c2, uint16_t r2) {
    rOut.clear();
    String aCell;
    for (uint32_t r = r1; r <= r2; ++r) {
        // Breaks stand between rows and tabs between cells, with none after the last: a block of
        // two by two gives "a\tb\r\nc\td".
        if (r > r1) rOut += "\r\n";
        for (uint32_t c = c1; c <= c2; ++c) {
            if (c > c1) rOut.push_back('\t');
            rDoc.GetString(uint16_t(c), uint16_t(r), nTab, aCell);
            rOut.append(aCell.GetStr(), aCell.Len());
        }
    }
}

Size TxClipboardData::GetSize(const TxDocument& rDoc, uint16_t nTab, uint16_t c1, uint16_t r1, uint16_t c2,
                              uint16_t r2) {
    // The sums stay in twips, without the rounding and the picture limit of CapToPicture.
    int32_t w = 0, h = 0;
    for (uint32_t c = c1; c <= c2; ++c) w += rDoc.GetColWidth(uint16_t(c), nTab);
    for (uint32_t r = r1; r <= r2; ++r) h += rDoc.GetRowHeight(uint16_t(r), nTab);
    return Size(w, h);
}

bool TxClipboardData::GetBitmap(std::vector<uint8_t>& rOut, TxDocument& rDoc, uint16_t nTab, uint16_t c1,
                                uint16_t r1, uint16_t c2, uint16_t r2) {
    VirtualDevice aDev;
    const Size aSize = PaintBlock(aDev, rDoc, nTab, c1, r1, c2, r2, false);
    return aSize.width > 0 && aSize.height > 0 && aDev.GetPNG(rOut);
}

std::string TxClipboardData::GetSvg(TxDocument& rDoc, uint16_t nTab, uint16_t c1, uint16_t r1, uint16_t c2,
                                    uint16_t r2) {
    SvgDevice aDev;
    const Size aSize = PaintBlock(aDev, rDoc, nTab, c1, r1, c2, r2, true);
    return aDev.GetSvg(aSize);
}

bool TxClipboardData::WriteNative(std::vector<uint8_t>& rOut, TxDocument& rClip) {
    rOut.clear();
    uint16_t t1 = 0, t2 = 0;
    if (!rClip.IsClipboard() || !ClipTables(rClip, t1, t2)) return false;
    uint16_t w = 0, h = 0, c0 = 0, r0 = 0;
    rClip.GetClipSize(w, h);
    rClip.GetClipStart(c0, r0);

    // The block at the top left of the same tables of a document of its own.
    TxDocument aCopy;
    for (uint16_t t = t1; t <= t2; ++t)
        if (rClip.HasTable(t)) {
            // CopyFromClip gets no target position, so the selected tables and the mark have to be
            // set before it.
            aCopy.MakeTable(t);
            aCopy.SetTableSelected(t, true);
        }
    aCopy.SetMarkArea(0, 0, t1, w, h, t2);
    aCopy.CopyFromClip(IDF_ALL, nullptr, &rClip, false);
    aCopy.ResetMark();
    for (uint16_t t = t1; t <= t2; ++t) {
        if (!rClip.HasTable(t)) continue;
        // Widths and heights are carried over one by one, shifted by the clip's start: column 0 of
        // the copy takes the width of column c0.
        for (uint32_t c = 0; c <= w; ++c)
            aCopy.SetColWidth(uint16_t(c), t, rClip.GetColWidth(uint16_t(std::min<uint32_t>(c + c0, MAXCOL)), t));
        for (uint32_t r = 0; r <= h; ++r)
            aCopy.SetRowHeight(uint16_t(r), t, rClip.GetRowHeight(uint16_t(std::min<uint32_t>(r + r0, MAXROW)), t));
    }

    MemoryStream aPool, aContent;
    // Both streams are saved before the first byte is put out, so a failed save leaves rOut empty
    // as MakeNative expects.
    if (!aCopy.SavePool(aPool) || !aCopy.Save(aContent)) return false;
    Put32(rOut, NATIVE_MAGIC);
    Put16(rOut, NATIVE_VERSION);
    Put16(rOut, t1);
    Put16(rOut, t2);
    Put16(rOut, w);
    Put16(rOut, h);
    for (MemoryStream* p : {&aPool, &aContent}) {
        const uint32_t n = p->GetEndOfData();
        // Each stream follows its length. With the 14 bytes of the header, even two empty streams
        // make a block of 22 bytes.
        Put32(rOut, n);
        if (n) rOut.insert(rOut.end(), p->GetData(), p->GetData() + n);
    }
    return true;
}

bool TxClipboardData::ReadNative(const uint8_t* pData, size_t nSize, NativeClip& rOut) {
    // The lengths inside the block have 32 bits, so a larger block cannot be a valid one.
    if (!pData || nSize > 0xFFFFFFFFu) return false;
    Reader aIn(pData, nSize);
    if (aIn.Get32() != NATIVE_MAGIC || aIn.Get16() != NATIVE_VERSION) return false;
    // The declarators are evaluated from left to right, so this must keep the order in which
    // WriteNative puts the fields.
    const uint16_t t1 = aIn.Get16(), t2 = aIn.Get16(), w = aIn.Get16(), h = aIn.Get16();
    if (aIn.IsBad() || t1 > t2 || t2 > MAXTAB || w > MAXCOL || h > MAXROW) return false;
    const uint32_t nPool = aIn.Get32();
    const uint8_t* pPool = aIn.Take(nPool);
    const uint32_t nContent = aIn.Get32();
    const uint8_t* pContent = aIn.Take(nContent);
    // Bytes left over are refused too. AtEnd alone would not do, because a failed read also moves
    // to the end.
    if (aIn.IsBad() || !aIn.AtEnd() || !pPool || !pContent) return false;

    auto pSource = std::make_unique<TxDocument>();
    MemoryStream aPool(pPool, nPool), aContent(pContent, nContent);
    // The pool is loaded before the content, in the order WriteNative saved them.
    if (!pSource->LoadPool(aPool) || !pSource->Load(aContent)) return false;
    for (uint16_t t = t1; t <= t2; ++t)
        if (!pSource->HasTable(t)) return false;
    // Selects exactly the tables named in the header before CopyToClip; others in the loaded
    // document are deselected.
    for (uint16_t t = 0; t <= MAXTAB; ++t)
        if (pSource->HasTable(t)) pSource->SetTableSelected(t, t >= t1 && t <= t2);
    auto pClip = std::make_unique<TxDocument>(TXDOC_CLIP);
    pSource->CopyToClip(0, 0, w, h, false, pClip.get());
    // rOut changes only after everything has succeeded. The clip is replaced first, so an earlier
    // clip in rOut goes before its source here too.
    rOut.pClip = std::move(pClip);
    rOut.pSource = std::move(pSource);
    return true;
}

/*
 * Decodes a picture with Qt and keeps two forms of it in one shared block: the decoded image and
 * the same image encoded again as PNG. ImportFile only reads the file and hands its bytes to
 * ImportBytes, which does the work. FromStored leads from stored bytes back to a graphic through a
 * small cache. Size and byte queries answer with empty values while there is no block.
 */
#include "obgui/Graphic.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <string_view>
#include <utility>

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include "obgui/GraphicImpl.h"

namespace {

// Pictures larger than this in either direction are refused: a file
// claiming a huge size must not take all memory.
constexpr int kMaxSide = 16384;

bool ReadImage(QIODevice& rDev, QImage& rOut) {
    QImageReader aReader(&rDev);
    aReader.setAutoTransform(true);
    const QSize aSize = aReader.size();
    // Checked before decoding, so an oversized picture costs no pixel memory. A reader may not
    // know the size yet, hence the second check after the read.
    if (aSize.isValid() && (aSize.width() > kMaxSide || aSize.height() > kMaxSide)) return false;
    const QByteArray aFormat = aReader.format();
    QImage a = aReader.read();
    if (a.isNull() || a.width() > kMaxSide || a.height() > kMaxSide) return false;
    // GIF and SVG name no resolution: their pixels count at 96 dpi.
    if (aFormat == "gif" || aFormat == "svg" || aFormat == "svgz") {
        // 96 / 0.0254 is 3779.5 dots per metre, rounded up.
        a.setDotsPerMeterX(3780);
        a.setDotsPerMeterY(3780);
    }
    rOut = std::move(a);
    return true;
}

}  // namespace

Graphic::Graphic() = default;
Graphic::~Graphic() = default;
Graphic::Graphic(const Graphic&) = default;
Graphic& Graphic::operator=(const Graphic&) = default;

bool Graphic::ImportFile(const String& rPath) {
    pImpl_.reset();
    QFile aFile(QString::fromUtf8(rPath.GetStr(), int(rPath.Len())));
    if (!aFile.open(QIODevice::ReadOnly)) return false;
    const QByteArray aData = aFile.readAll();
    return ImportBytes(std::vector<uint8_t>(aData.begin(), aData.end()));
}

bool Graphic::ImportBytes(const std::vector<uint8_t>& rBytes) {
    pImpl_.reset();
    if (rBytes.empty()) return false;
    QByteArray aData(reinterpret_cast<const char*>(rBytes.data()), qsizetype(rBytes.size()));
    QBuffer aBuf(&aData);
    if (!aBuf.open(QIODevice::ReadOnly)) return false;
    // The picture goes into a new block, set only once decoding and encoding have both worked.
    // Copies sharing the old block keep their picture, and a failure leaves this graphic empty.
    auto p = std::make_shared<Impl>();
    if (!ReadImage(aBuf, p->aImage)) return false;
    QByteArray aPng;
    QBuffer aOut(&aPng);
    if (!aOut.open(QIODevice::WriteOnly) || !p->aImage.save(&aOut, "PNG")) return false;
    p->aBytes.assign(aPng.begin(), aPng.end());
    pImpl_ = std::move(p);
    return true;
}

bool Graphic::IsEmpty() const { return !pImpl_; }

Size Graphic::GetSizePixel() const {
    return pImpl_ ? Size(pImpl_->aImage.width(), pImpl_->aImage.height()) : Size();
}

Size Graphic::GetPrefSize() const {
    if (!pImpl_) return Size();
    const QImage& r = pImpl_->aImage;
    // Dots per metre; a picture naming none (or nonsense) counts at 96 dpi.
    auto side = [](int nPixels, int nDpm) {
        // 300 pixels at 11811 dots per metre give 300 * 100000 / 11811, so 2540 (25.4 mm).
        const double fDpm = nDpm >= 400 && nDpm <= 400000 ? nDpm : 96 / 0.0254;
        return int32_t(std::lround(nPixels * 100000.0 / fDpm));
    };
    return Size(side(r.width(), r.dotsPerMeterX()), side(r.height(), r.dotsPerMeterY()));
}

const std::vector<uint8_t>& Graphic::GetBytes() const {
    static const std::vector<uint8_t> aNone;
    return pImpl_ ? pImpl_->aBytes : aNone;
}

Graphic Graphic::FromStored(const std::vector<uint8_t>& rBytes) {
    // A few recently drawn pictures, found by their bytes.
    static std::list<std::pair<std::vector<uint8_t>, Graphic>> aCache;
    for (auto it = aCache.begin(); it != aCache.end(); ++it)
        if (it->first == rBytes) {
            // Moves the hit to the front without copying, so the back is the entry unused for
            // longest.
            aCache.splice(aCache.begin(), aCache, it);
            return aCache.front().second;
        }
    Graphic g;
    g.ImportBytes(rBytes);
    // Unreadable bytes are kept too, with their empty graphic, so they are not decoded again. A
    // 17th entry pushes out the last.
    aCache.emplace_front(rBytes, g);
    if (aCache.size() > 16) aCache.pop_back();
    return g;
}

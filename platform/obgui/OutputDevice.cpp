/*
 * Draws text, lines, shapes, gradients, hatches and pictures with Qt onto a device's image or a
 * printer's open painter, taking logical coordinates. The map mode turns logical units into pixels
 * through exact fractions, and the font, pen, brush, raster operation and clip are state that the
 * next drawing call reads. A drawing call first records itself, then gets a DevicePainter that
 * sets up clip and raster operation and restores the painter at its end. Text also needs
 * RealiseFont, which builds the Qt font lazily after a font or map mode change. The painter on the
 * picture stays open between calls, so VirtualDevice ends it before it replaces, fills or reads
 * the pixels.
 */
#include "obgui/OutputDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include <QtCore/QBuffer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>
#include <QtGui/QTextLayout>

#include "obgui/GuiApplication.h"
#include "obgui/GraphicImpl.h"
#include "obgui/OutputDeviceImpl.h"

namespace {

using Int128 = __int128;

// Logical units per inch of a map unit: num / den.
struct UnitsPerInch {
    int64_t num;
    int64_t den;
};

// Kept as a fraction so that metric units stay exact. For MAP_PIXEL the answer is the resolution
// itself, which cancels against the DPI factor of the axis functions: at scale 1 a pixel
// coordinate comes out unchanged.
UnitsPerInch GetUnitsPerInch(MapUnit eUnit, int32_t nDPI) {
    switch (eUnit) {
    case MAP_100TH_MM:
        return {2540, 1};
    case MAP_10TH_MM:
        return {254, 1};
    case MAP_MM:
        // 25.4 mm to the inch, written as 127 / 5; the centimetre below is 2.54 as 127 / 50.
        return {127, 5};
    case MAP_CM:
        return {127, 50};
    case MAP_1000TH_INCH:
        return {1000, 1};
    case MAP_100TH_INCH:
        return {100, 1};
    case MAP_10TH_INCH:
        return {10, 1};
    case MAP_INCH:
        return {1, 1};
    case MAP_POINT:
        return {72, 1};
    case MAP_TWIP:
        return {1440, 1};
    case MAP_PIXEL:
        break;
    }
    return {nDPI, 1};
}

// A scale of 0 or an invalid one counts as 1.
Fraction UsableScale(const Fraction& r) { return (r.IsValid() && r.GetNumerator() != 0) ? r : Fraction(1, 1); }

// Saturates instead of wrapping, so a coordinate far outside the range lands at the edge of
// int32_t and keeps its sign.
int32_t Clamp32(Int128 n) {
    if (n > INT32_MAX) return INT32_MAX;
    if (n < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(n);
}

// a / b rounded half away from zero; b must not be 0.
Int128 RoundDiv(Int128 a, Int128 b) {
    // The sign goes to the dividend, so the halves below are added to a positive divisor. A
    // negative scale reaches this point as a negative b.
    if (b < 0) {
        a = -a;
        b = -b;
    }
    // Half the divisor is added before the truncating division: 7 / 2 gives (7 + 1) / 2 = 4. The
    // negative branch mirrors it, so -7 / 2 gives -4 and shapes round alike on both sides of the
    // origin.
    if (a >= 0) return (a + b / 2) / b;
    return -((-a + b / 2) / b);
}

// Logical coordinate (origin already added) to pixels along one axis.
int32_t AxisLogicToPixel(int64_t n, const Fraction& rScale, UnitsPerInch u, int32_t nDPI) {
    const Fraction s = UsableScale(rScale);
    // All factors are multiplied in 128 bits and divided once, so there is a single rounding. In
    // 1/100 mm at 96 DPI, 254 gives 254 x 96 / 2540 = 9.6, which rounds to 10.
    const Int128 num = Int128(n) * s.GetNumerator() * nDPI * u.den;
    const Int128 den = Int128(s.GetDenominator()) * u.num;
    return Clamp32(RoundDiv(num, den));
}

// Pixels to a logical coordinate along one axis (origin not yet taken off).
Int128 AxisPixelToLogic(int64_t n, const Fraction& rScale, UnitsPerInch u, int32_t nDPI) {
    const Fraction s = UsableScale(rScale);
    const Int128 num = Int128(n) * s.GetDenominator() * u.num;
    // The scale's numerator stands in the divisor here, which is why UsableScale must replace a
    // scale of 0 first.
    const Int128 den = Int128(s.GetNumerator()) * nDPI * u.den;
    return RoundDiv(num, den);
}

// From one map mode's units to another's along one axis.
Int128 AxisLogicToLogic(int64_t n, const Fraction& rFromScale, UnitsPerInch uFrom, const Fraction& rToScale,
                        UnitsPerInch uTo) {
    const Fraction sFrom = UsableScale(rFromScale);
    const Fraction sTo = UsableScale(rToScale);
    // n x sFrom / unitsFrom (inches) x unitsTo / sTo.
    const Int128 num = Int128(n) * sFrom.GetNumerator() * sTo.GetDenominator() * uTo.num * uFrom.den;
    // The divisor holds the target scale's numerator and the source's units; both scales went
    // through UsableScale, so neither can make it 0.
    const Int128 den = Int128(sFrom.GetDenominator()) * sTo.GetNumerator() * uTo.den * uFrom.num;
    return RoundDiv(num, den);
}

// Used when a device is created without a positive resolution, and by LogicToLogic, which knows no
// device.
constexpr int32_t nScreenDPI = 96;

// The length is passed along with the bytes, so the conversion does not stop at an embedded null
// character.
QString ToQString(const String& r) {
    const std::string utf8 = r.ToUtf8();
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

String FromQString(const QString& r) {
    const QByteArray utf8 = r.toUtf8();
    return String::FromUtf8(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

// The faces metric-compatible with the Windows fonts, so that the widths
// stored in documents fit their texts as they did there; DejaVu where the
// system lacks them.
const char* const pSans = "Liberation Sans";
const char* const pSerif = "Liberation Serif";
const char* const pMono = "Liberation Mono";

// The comparisons are of pointers, not of text: pass one of the constants above, since an equal
// string from elsewhere would fall through to the sans face. QFontDatabase needs a running
// QGuiApplication, which RealiseFont makes sure of before it gets here.
const char* Available(const char* pFace) {
    if (QFontDatabase::hasFamily(QString::fromLatin1(pFace))) return pFace;
    if (pFace == pSerif) return "DejaVu Serif";
    if (pFace == pMono) return "DejaVu Sans Mono";
    return "DejaVu Sans";
}

// The face for a name of the Windows world, or null for another name.
const char* MapKnownFace(const QString& rLowerName) {
    // Names are compared exactly, so the caller must pass them in lower case.
    static const struct {
        const char* pName;
        const char* pFace;
    } aMap[] = {
        {"arial", pSans},      {"helvetica", pSans},   {"ms sans serif", pSans}, {"sans serif", pSans},
        {"sans-serif", pSans}, {"swiss", pSans},       {"system", pSans},        {"times new roman", pSerif},
        {"times", pSerif},     {"tms rmn", pSerif},    {"ms serif", pSerif},     {"serif", pSerif},
        {"roman", pSerif},     {"courier new", pMono}, {"courier", pMono},       {"fixedsys", pMono},
        {"terminal", pMono},   {"monospace", pMono},   {"modern", pMono},
    };
    for (const auto& r : aMap)
        if (rLowerName == QLatin1String(r.pName)) return r.pFace;
    return nullptr;
}

// Takes a list such as "Foo; Courier New" and answers the first entry that is a known Windows name
// or an installed family. If Foo is not installed, Courier New leads to Liberation Mono, or to
// DejaVu Sans Mono where that is absent too. Without a match, pitch and family choose among the
// three standard faces, so the answer is never empty.
QString ResolveFace(const Font& rFont) {
    const QStringList aNames = ToQString(rFont.GetName()).split(u';', Qt::SkipEmptyParts);
    for (const QString& rName : aNames) {
        const QString aName = rName.trimmed();
        if (aName.isEmpty()) continue;
        // Asked before the installed families: a mapped name gets its substitute even where a font
        // of that very name is installed, so text widths do not depend on it.
        if (const char* pFace = MapKnownFace(aName.toLower())) return QString::fromLatin1(Available(pFace));
        if (QFontDatabase::hasFamily(aName)) return aName;
    }
    if (rFont.GetPitch() == PITCH_FIXED || rFont.GetFamily() == FAMILY_MODERN)
        return QString::fromLatin1(Available(pMono));
    if (rFont.GetFamily() == FAMILY_ROMAN) return QString::fromLatin1(Available(pSerif));
    return QString::fromLatin1(Available(pSans));
}

// Returns int because the semilight weight, 350, lies between Qt's Light (300) and Normal (400)
// and has no enumerator of its own. Unknown weights count as normal.
int QtWeight(FontWeight e) {
    switch (e) {
    case WEIGHT_THIN:
        return QFont::Thin;
    case WEIGHT_ULTRALIGHT:
        return QFont::ExtraLight;
    case WEIGHT_LIGHT:
        return QFont::Light;
    case WEIGHT_SEMILIGHT:
        return 350;
    case WEIGHT_MEDIUM:
        return QFont::Medium;
    case WEIGHT_SEMIBOLD:
        return QFont::DemiBold;
    case WEIGHT_BOLD:
        return QFont::Bold;
    case WEIGHT_ULTRABOLD:
        return QFont::ExtraBold;
    case WEIGHT_BLACK:
        return QFont::Black;
    case WEIGHT_DONTKNOW:
    case WEIGHT_NORMAL:
        break;
    }
    return QFont::Normal;
}

// Only a hint for Qt's own font matching. Fixed pitch is tested first and so outranks the family:
// a roman font with fixed pitch still asks for a monospace face.
QFont::StyleHint QtStyleHint(const Font& rFont) {
    if (rFont.GetPitch() == PITCH_FIXED) return QFont::Monospace;
    switch (rFont.GetFamily()) {
    case FAMILY_DECORATIVE:
        return QFont::Decorative;
    case FAMILY_MODERN:
        return QFont::Monospace;
    case FAMILY_ROMAN:
        return QFont::Serif;
    case FAMILY_SCRIPT:
        return QFont::Cursive;
    case FAMILY_SWISS:
        return QFont::SansSerif;
    case FAMILY_SYSTEM:
        return QFont::System;
    case FAMILY_DONTKNOW:
        break;
    }
    return QFont::AnyStyle;
}

// Transparency is the reverse of Qt's alpha: 0 becomes alpha 255, opaque, and 255 becomes alpha 0,
// invisible.
QColor ToQColor(const Color& r) { return QColor(r.GetRed(), r.GetGreen(), r.GetBlue(), 255 - r.GetTransparency()); }

// Qt's dense patterns grow sparser as their number rises, which is why the 25 percent brush takes
// Dense5 and the 75 percent one Dense3; Dense4 is the half-filled one between them.
Qt::BrushStyle QtBrushStyle(BrushStyle e) {
    switch (e) {
    case BRUSH_NULL:
        return Qt::NoBrush;
    case BRUSH_SOLID:
        return Qt::SolidPattern;
    case BRUSH_HORZ:
        return Qt::HorPattern;
    case BRUSH_VERT:
        return Qt::VerPattern;
    case BRUSH_CROSS:
        return Qt::CrossPattern;
    case BRUSH_DIAGCROSS:
        return Qt::DiagCrossPattern;
    case BRUSH_UPDIAG:
        return Qt::BDiagPattern;
    case BRUSH_DOWNDIAG:
        return Qt::FDiagPattern;
    case BRUSH_25:
        return Qt::Dense5Pattern;
    case BRUSH_50:
        return Qt::Dense4Pattern;
    case BRUSH_75:
        return Qt::Dense3Pattern;
    }
    return Qt::SolidPattern;
}

// Right and bottom belong to the rectangle on both sides: corners 0 and 9 make a QRect 10 pixels
// wide. Going through width and height instead would need the extra 1 added by hand.
QRect ToQRect(const Rectangle& r) { return QRect(QPoint(r.Left(), r.Top()), QPoint(r.Right(), r.Bottom())); }

// The pictures are limited so that every pixel coordinate fits into int.
constexpr int32_t nMaxPictureSide = 16384;

}  // namespace

// The struct lives in a header of its own so that windows draw on the same
// picture (obgui/OutputDeviceImpl.h).

OutputDevice::OutputDevice(int32_t nDPIX, int32_t nDPIY)
    : pImpl_(std::make_unique<Impl>()), nDPIX_(nDPIX > 0 ? nDPIX : nScreenDPI), nDPIY_(nDPIY > 0 ? nDPIY : nScreenDPI) {
}

// Defaulted here rather than in the class, because destroying the unique_ptr needs the complete
// Impl.
OutputDevice::~OutputDevice() = default;

void OutputDevice::SetMapMode(const MapMode& rMapMode) {
    if (rMapMode == aMapMode_) return;
    aMapMode_ = rMapMode;
    // Font sizes are in logical units, so the pixel size of the same font may change with the map
    // mode. An equal map mode returns above and keeps the realised font.
    pImpl_->bFontDirty = true;
}

// Hands back the former mode so that a caller can set it again afterwards. The copy must be taken
// before SetMapMode overwrites the member; ChangeFont, ChangePen and ChangeFillInBrush follow the
// same pattern.
MapMode OutputDevice::ChangeMapMode(const MapMode& rMapMode) {
    MapMode aOld = aMapMode_;
    SetMapMode(rMapMode);
    return aOld;
}

// The origin is added in logical units before scaling, and in 64 bits so that the sum of two
// 32-bit values cannot overflow. Each axis has its own scale and resolution. With origin 154 in
// 1/100 mm at 96 DPI, x = 100 becomes 254 and then pixel 10.
Point OutputDevice::LogicToPixelPointIn(const Point& rPoint, const MapMode& rMapMode) const {
    const MapUnit e = rMapMode.GetMapUnit();
    return Point(AxisLogicToPixel(int64_t(rPoint.x) + rMapMode.GetOrigin().x, rMapMode.GetScaleX(),
                                  GetUnitsPerInch(e, nDPIX_), nDPIX_),
                 AxisLogicToPixel(int64_t(rPoint.y) + rMapMode.GetOrigin().y, rMapMode.GetScaleY(),
                                  GetUnitsPerInch(e, nDPIY_), nDPIY_));
}

// A size ignores the origin and is rounded by itself, so it may differ by a pixel from the
// distance of two converted points. In 1/100 mm at 96 DPI the points 13 and 26 fall on pixels 0
// and 1, while the size 13 gives 0.
Size OutputDevice::LogicToPixelSizeIn(const Size& rSize, const MapMode& rMapMode) const {
    const MapUnit e = rMapMode.GetMapUnit();
    return Size(AxisLogicToPixel(rSize.width, rMapMode.GetScaleX(), GetUnitsPerInch(e, nDPIX_), nDPIX_),
                AxisLogicToPixel(rSize.height, rMapMode.GetScaleY(), GetUnitsPerInch(e, nDPIY_), nDPIY_));
}

Rectangle OutputDevice::LogicToPixelRectIn(const Rectangle& rRect, const MapMode& rMapMode) const {
    // An empty rectangle has no usable bottom right corner, so only its position is converted and
    // it stays empty.
    if (rRect.IsEmpty()) return Rectangle(LogicToPixelPointIn(rRect.TopLeft(), rMapMode), Size());
    // The corners are converted as points, not as position and size, so rectangles that share a
    // logical coordinate also share its pixel.
    return Rectangle(LogicToPixelPointIn(rRect.TopLeft(), rMapMode),
                     LogicToPixelPointIn(rRect.BottomRight(), rMapMode));
}

// The reverse of LogicToPixelPointIn: the scale is undone first and the origin taken off last,
// still in 128 bits, with the clamp at the very end. Because both directions round, a trip to
// pixels and back need not return the starting value.
Point OutputDevice::PixelToLogicPointIn(const Point& rPoint, const MapMode& rMapMode) const {
    const MapUnit e = rMapMode.GetMapUnit();
    return Point(Clamp32(AxisPixelToLogic(rPoint.x, rMapMode.GetScaleX(), GetUnitsPerInch(e, nDPIX_), nDPIX_) -
                         rMapMode.GetOrigin().x),
                 Clamp32(AxisPixelToLogic(rPoint.y, rMapMode.GetScaleY(), GetUnitsPerInch(e, nDPIY_), nDPIY_) -
                         rMapMode.GetOrigin().y));
}

Size OutputDevice::PixelToLogicSizeIn(const Size& rSize, const MapMode& rMapMode) const {
    const MapUnit e = rMapMode.GetMapUnit();
    return Size(Clamp32(AxisPixelToLogic(rSize.width, rMapMode.GetScaleX(), GetUnitsPerInch(e, nDPIX_), nDPIX_)),
                Clamp32(AxisPixelToLogic(rSize.height, rMapMode.GetScaleY(), GetUnitsPerInch(e, nDPIY_), nDPIY_)));
}

Rectangle OutputDevice::PixelToLogicRectIn(const Rectangle& rRect, const MapMode& rMapMode) const {
    // Same treatment as in LogicToPixelRectIn: an empty rectangle keeps its position and stays
    // empty.
    if (rRect.IsEmpty()) return Rectangle(PixelToLogicPointIn(rRect.TopLeft(), rMapMode), Size());
    return Rectangle(PixelToLogicPointIn(rRect.TopLeft(), rMapMode),
                     PixelToLogicPointIn(rRect.BottomRight(), rMapMode));
}

// Goes straight from one unit to the other with no pixel step between, so no precision is lost to
// the screen grid. The resolution matters only when one side is MAP_PIXEL, which then counts 96 to
// the inch: 96 pixels become 1440 twips.
Point OutputDevice::LogicToLogic(const Point& rPoint, const MapMode& rFrom, const MapMode& rTo) {
    const UnitsPerInch uFrom = GetUnitsPerInch(rFrom.GetMapUnit(), nScreenDPI);
    const UnitsPerInch uTo = GetUnitsPerInch(rTo.GetMapUnit(), nScreenDPI);
    return Point(Clamp32(AxisLogicToLogic(int64_t(rPoint.x) + rFrom.GetOrigin().x, rFrom.GetScaleX(), uFrom,
                                          rTo.GetScaleX(), uTo) -
                         rTo.GetOrigin().x),
                 Clamp32(AxisLogicToLogic(int64_t(rPoint.y) + rFrom.GetOrigin().y, rFrom.GetScaleY(), uFrom,
                                          rTo.GetScaleY(), uTo) -
                         rTo.GetOrigin().y));
}

// As for points, but without the origins, since a size has no position.
Size OutputDevice::LogicToLogic(const Size& rSize, const MapMode& rFrom, const MapMode& rTo) {
    const UnitsPerInch uFrom = GetUnitsPerInch(rFrom.GetMapUnit(), nScreenDPI);
    const UnitsPerInch uTo = GetUnitsPerInch(rTo.GetMapUnit(), nScreenDPI);
    return Size(Clamp32(AxisLogicToLogic(rSize.width, rFrom.GetScaleX(), uFrom, rTo.GetScaleX(), uTo)),
                Clamp32(AxisLogicToLogic(rSize.height, rFrom.GetScaleY(), uFrom, rTo.GetScaleY(), uTo)));
}

void OutputDevice::SetFont(const Font& rFont) {
    if (rFont == aFont_) return;
    aFont_ = rFont;
    // The Qt font is not built here but by RealiseFont at the next measurement or text output, so
    // several changes in a row cost one realisation.
    pImpl_->bFontDirty = true;
}

Font OutputDevice::ChangeFont(const Font& rFont) {
    Font aOld = aFont_;
    SetFont(rFont);
    return aOld;
}

Pen OutputDevice::ChangePen(const Pen& rPen) {
    Pen aOld = aPen_;
    aPen_ = rPen;
    return aOld;
}

Brush OutputDevice::ChangeFillInBrush(const Brush& rBrush) {
    Brush aOld = aFillInBrush_;
    aFillInBrush_ = rBrush;
    return aOld;
}

// Builds the Qt font and its rounded metrics for the current font and map mode, or answers at once
// when nothing changed. It is const, yet fills the Impl, which the pointer allows. All text
// functions must see it return true before they use aQFont, oMetrics or the ascent and descent.
bool OutputDevice::RealiseFont() const {
    Impl& r = *pImpl_;
    const OutputDevice& rDev = *this;
    if (!r.bFontDirty) return r.bFontUsable;
    // Cleared before the work starts, so a failure is remembered too: further calls answer false
    // until the font is marked dirty again.
    r.bFontDirty = false;
    r.bFontUsable = false;
    r.oMetrics.reset();
    if (!EnsureGuiApplication()) return false;

    const Font& rFont = rDev.GetFont();
    // Sizes go through the size conversion, which leaves out the map mode's origin. Their signs
    // are dropped, so a height of -12 gives the same font as 12.
    const Size aPixel = rDev.LogicToPixelSize(Size(std::abs(rFont.GetWidth()), std::abs(rFont.GetHeight())));
    int32_t nHeight = std::abs(aPixel.height);
    // Height 0: 10 points.
    if (rFont.GetHeight() == 0) nHeight = (10 * rDev.GetDPIY() + 36) / 72;
    // Qt accepts only pixel sizes above 0, and a small logical height may round to 0.
    nHeight = std::clamp(nHeight, int32_t(1), nMaxPictureSide);

    QFont aQ(ResolveFace(rFont));
    aQ.setPixelSize(nHeight);
    aQ.setStyleHint(QtStyleHint(rFont), QFont::PreferOutline);
    aQ.setHintingPreference(QFont::PreferNoHinting);
    // Without kerning and hinting, glyph advances follow the face's own proportions, which the
    // widths measured by Layout rely on.
    aQ.setKerning(false);
    aQ.setWeight(QFont::Weight(QtWeight(rFont.GetWeight())));
    aQ.setStyle(rFont.GetItalic() == ITALIC_NORMAL    ? QFont::StyleItalic
                : rFont.GetItalic() == ITALIC_OBLIQUE ? QFont::StyleOblique
                                                      : QFont::StyleNormal);
    aQ.setUnderline(rFont.GetUnderline() != UNDERLINE_NONE);
    aQ.setStrikeOut(rFont.GetStrikeout() != STRIKEOUT_NONE);
    aQ.setFixedPitch(rFont.GetPitch() == PITCH_FIXED);

    // A one-pixel image that only carries the device's resolution, so that metrics are taken for
    // this device and not for the screen. At 96 DPI it gets 96 / 0.0254, rounded to 3780 dots per
    // metre. Made once and kept.
    if (r.aMeasure.isNull()) {
        r.aMeasure = QImage(1, 1, QImage::Format_RGB32);
        r.aMeasure.setDotsPerMeterX(qRound(rDev.GetDPIX() / 0.0254));
        r.aMeasure.setDotsPerMeterY(qRound(rDev.GetDPIY() / 0.0254));
    }
    // A wanted average width stretches the font from its own proportions.
    const int32_t nWidth = std::abs(aPixel.width);
    if (rFont.GetWidth() != 0 && nWidth > 0) {
        // Measured before any stretch is set, since the factor is relative to the natural width:
        // 12 pixels wanted against 8 natural give 150 percent. The clamp is the range that
        // setStretch accepts.
        const double fNatural = QFontMetricsF(aQ, &r.aMeasure).averageCharWidth();
        if (fNatural > 0) aQ.setStretch(std::clamp(int(std::lround(100.0 * nWidth / fNatural)), 1, 4000));
    }
    r.aQFont = aQ;
    r.oMetrics.emplace(aQ, &r.aMeasure);
    // Ascent and descent are rounded separately, and their sum serves as the line height
    // everywhere, so backgrounds, text sizes and baselines agree to the pixel.
    r.nAscent = static_cast<int32_t>(std::lround(r.oMetrics->ascent()));
    r.nDescent = static_cast<int32_t>(std::lround(r.oMetrics->descent()));
    r.nLeading = static_cast<int32_t>(std::lround(std::max(0.0, r.oMetrics->leading())));
    r.bFontUsable = true;
    return true;
}

// Without a usable font the metric comes back as constructed. Otherwise the name is that of the
// family Qt really chose, which may differ from the one asked for.
FontMetric OutputDevice::GetFontMetric() const {
    FontMetric aMetric;
    const Impl& r = *pImpl_;
    if (!RealiseFont()) return aMetric;
    aMetric.aName = FromQString(QFontInfo(r.aQFont).family());
    aMetric.nAscent = PixelToLogicSize(Size(0, r.nAscent)).height;
    aMetric.nDescent = PixelToLogicSize(Size(0, r.nDescent)).height;
    aMetric.nLeading = PixelToLogicSize(Size(0, r.nLeading)).height;
    // Converted from the pixel sum, so it may differ from nAscent + nDescent in coarse units. In
    // millimetres at 96 DPI, 14 and 3 pixels give 4 and 1, but their sum of 17 pixels gives 4.
    aMetric.nLineHeight = PixelToLogicSize(Size(0, r.nAscent + r.nDescent)).height;
    return aMetric;
}

// Keeps the width, and later the glyphs, of each text per font, so repeated painting does not
// measure again. As the font is part of the key, entries stay valid when the device changes fonts.
// RealiseFont must have succeeded, because oMetrics is read without a test. The reference points
// into the cache: finish with it before the next call, which may clear the whole cache.
OutputDevice::Impl::TextLayout& OutputDevice::Impl::Layout(const QString& rText) {
    constexpr qsizetype nMaxLayouts = 8192;
    std::pair<QFont, QString> aKey(aQFont, rText);
    auto it = aTextLayouts.find(aKey);
    if (it != aTextLayouts.end()) return *it;
    // Emptied all at once at the limit, which bounds the memory without keeping track of the use
    // of entries.
    if (aTextLayouts.size() >= nMaxLayouts) aTextLayouts.clear();
    TextLayout aLayout;
    aLayout.fWidth = oMetrics->horizontalAdvance(rText);
    return *aTextLayouts.insert(std::move(aKey), std::move(aLayout));
}

// The height is that of a line whatever the text, so an empty text has width 0 and full height. A
// size of zero in both directions means that no font could be realised.
Size OutputDevice::GetTextSize(const String& rText) const {
    Impl& r = *pImpl_;
    if (!RealiseFont()) return Size();
    int32_t nWidth = 0;
    if (rText.Len() != 0) {
        const double f = r.Layout(ToQString(rText)).fWidth;
        // Limited before the conversion, since casting a double beyond the range of int32_t is
        // undefined.
        nWidth = static_cast<int32_t>(std::lround(std::min(f, double(INT32_MAX))));
    }
    return PixelToLogicSize(Size(nWidth, r.nAscent + r.nDescent));
}

int32_t OutputDevice::GetTextWidth(const String& rText) const { return GetTextSize(rText).width; }

// Equals the height from GetTextSize, but needs no text and leaves the layout cache alone.
int32_t OutputDevice::GetTextHeight() const {
    Impl& r = *pImpl_;
    if (!RealiseFont()) return 0;
    return PixelToLogicSize(Size(0, r.nAscent + r.nDescent)).height;
}

namespace {

// A painter on the device's picture with the raster operation set up;
// inactive when the device has no picture.
class DevicePainter {
public:
    // pOpen: the painter a printer keeps open for its page, used instead of
    // the picture.
    // rLive: the device's painter on the picture, begun here when it is not
    // open yet; each call leaves its state as it found it.
    DevicePainter(QImage& rPicture, QPainter* pOpen, QPainter& rLive, RasterOp eOp,
                  const Rectangle* pClipPixel = nullptr)
        : eOp_(eOp) {
        // An open printer painter goes first, even when the device has a picture as well.
        if (pOpen && pOpen->isActive()) {
            p_ = pOpen;
        } else {
            // Leaving here keeps p_ null; IsActive then answers false and the caller must return
            // without touching Get.
            if (rPicture.isNull()) return;
            if (!rLive.isActive() && !rLive.begin(&rPicture)) return;
            p_ = &rLive;
        }
        // The live painter outlasts this object, so whatever a call changes (clip, pen, brush,
        // transform, hints) must be undone. The destructor's restore pairs with this save.
        p_->save();
        // A clip left on the painter is lifted first. The new one is set before the caller moves
        // or turns the painter, so a turned text is still clipped by the upright rectangle.
        p_->setClipping(false);
        p_->setRenderHint(QPainter::Antialiasing, false);
        if (pClipPixel) p_->setClipRect(ToQRect(*pClipPixel));
        // The other raster operations keep Qt's normal composition; ROP_0 and ROP_1 are done by
        // Paint through the colour alone.
        if (eOp == ROP_XOR)
            p_->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        else if (eOp == ROP_INVERT)
            p_->setCompositionMode(QPainter::RasterOp_NotDestination);
    }
    ~DevicePainter() {
        if (p_) p_->restore();
    }
    // A copy would restore the painter a second time for a single save.
    DevicePainter(const DevicePainter&) = delete;
    DevicePainter& operator=(const DevicePainter&) = delete;
    bool IsActive() const { return p_ && p_->isActive(); }
    QPainter& Get() { return *p_; }
    // The colour as the raster operation paints it.
    QColor Paint(const Color& r) const {
        // The operations that write all zeros or all ones ignore the wanted colour, so black or
        // white is painted in its place.
        if (eOp_ == ROP_0) return QColor(0, 0, 0);
        if (eOp_ == ROP_1) return QColor(255, 255, 255);
        return ToQColor(r);
    }

private:
    QPainter* p_ = nullptr;
    RasterOp eOp_;
};

}  // namespace

// rPos is the top left corner of the text, not its baseline, and the text turns about that point.
// The paint order is background, shadow, then the text itself, either as an outline or filled.
void OutputDevice::DrawText(const Point& rPos, const String& rText) {
    if (rText.Len() == 0) return;
    // Recorded before the test for a picture, so a device without one still notes the call; an
    // empty text leaves no record.
    RecordCall(DrawCall::Text, {rPos}, &rText);
    Impl& r = *pImpl_;
    if ((r.aPicture.isNull() && !r.pOpenPainter) || !RealiseFont()) return;
    DevicePainter aDP(r.aPicture, r.pOpenPainter, r.aLive, eRasterOp_, bClip_ ? &aClipPixel_ : nullptr);
    if (!aDP.IsActive()) return;
    QPainter& p = aDP.Get();
    const Point aPos = LogicToPixelPoint(rPos);
    const QString aText = ToQString(rText);
    Impl::TextLayout& rLayout = r.Layout(aText);
    const double fWidth = rLayout.fWidth;
    p.translate(aPos.x, aPos.y);
    // The orientation counts tenths of a degree anticlockwise, while Qt turns clockwise with y
    // pointing down, hence the minus: 900 becomes -90 degrees and the text runs upwards.
    if (aFont_.GetOrientation() != 0) p.rotate(-aFont_.GetOrientation() / 10.0);
    if (!aFont_.IsTransparent())
        p.fillRect(QRectF(0, 0, fWidth, r.nAscent + r.nDescent), aDP.Paint(aFont_.GetFillColor()));
    p.setFont(r.aQFont);
    // From here on the coordinates are relative to rPos in the turned system, with the baseline
    // nAscent below the top.
    const QPointF aBase(0, r.nAscent);
    if (aFont_.IsShadow()) {
        p.setPen(aDP.Paint(Color(COL_GRAY)));
        // Drawn before the text, one pixel right and down, so that the text covers all but the
        // edge of its shadow.
        p.drawText(aBase + QPointF(1, 1), aText);
    }
    if (aFont_.IsOutline()) {
        QPainterPath aPath;
        // The letters become a path, filled white and edged in the text colour. The early return
        // leaves the clean-up to the destructor of aDP.
        aPath.addText(aBase, r.aQFont, aText);
        p.setPen(QPen(aDP.Paint(aFont_.GetColor()), 1));
        p.setBrush(aDP.Paint(Color(COL_WHITE)));
        p.drawPath(aPath);
        return;
    }
    p.setPen(aDP.Paint(aFont_.GetColor()));
    // Lines through or under the text, and control characters, are drawn
    // as the painter lays them out; plain texts from their kept glyphs.
    const bool bPlain = !r.aQFont.underline() && !r.aQFont.strikeOut() &&
                        std::none_of(aText.begin(), aText.end(), [](QChar c) { return c.unicode() < 0x20; });
    if (!bPlain) {
        p.drawText(aBase, aText);
        return;
    }
    // The glyphs go into the cache entry, so the next paint of this text in this font skips the
    // shaping. No Layout call lies between fetching rLayout and here, so the reference still
    // holds.
    if (!rLayout.bGlyphs) {
        // Shaped once; later paints of the text draw the same glyphs.
        QTextLayout aShaper(aText, r.aQFont, &r.aMeasure);
        QTextOption aOption;
        // Without wrapping, the single line made below holds the whole text.
        aOption.setWrapMode(QTextOption::NoWrap);
        aShaper.setTextOption(aOption);
        aShaper.beginLayout();
        QTextLine aLine = aShaper.createLine();
        aShaper.endLayout();
        rLayout.fAscent = aLine.isValid() ? aLine.ascent() : 0;
        rLayout.aGlyphs = aShaper.glyphRuns();
        rLayout.bGlyphs = true;
    }
    // Glyph positions count from the top of the shaped line, whose own ascent is not rounded. The
    // shift puts its baseline where drawText would: with nAscent 12 and a line ascent of 11.6 it
    // moves down by 0.4.
    const QPointF aOrigin(0, r.nAscent - rLayout.fAscent);
    for (const QGlyphRun& rRun : rLayout.aGlyphs) p.drawGlyphRun(aOrigin, rRun);
}

namespace {

// Without pDev the logical dash lengths cannot be converted, so a PEN_DASHES pen then stays solid.
// The same happens when its list is empty or odd in length, as dashes and gaps must come in pairs.
QPen MakeQPen(const DevicePainter& rDP, const Pen& rPen, int32_t nPixelWidth, const OutputDevice* pDev = nullptr) {
    QPen aPen(rDP.Paint(rPen.GetColor()));
    // Width 0 is Qt's cosmetic pen, which is one pixel wide whatever the painter's transform.
    aPen.setWidth(nPixelWidth > 1 ? nPixelWidth : 0);
    aPen.setStyle(rPen.GetStyle() == PEN_DOT    ? Qt::DotLine
                  : rPen.GetStyle() == PEN_DASH ? Qt::DashLine
                                                : Qt::SolidLine);
    aPen.setCapStyle(Qt::SquareCap);
    const std::vector<int32_t>& rDashes = rPen.GetDashes();
    if (rPen.GetStyle() == PEN_DASHES && pDev && rDashes.size() >= 2 && rDashes.size() % 2 == 0) {
        // The toolkit counts dashes in pen widths.
        const double fWidth = std::max(1, nPixelWidth);
        QList<qreal> aPattern;
        // A dash of 6 pixels with a pen 3 pixels wide becomes 2. Each dash and gap is at least one
        // pixel long, so none vanishes at a small scale.
        for (int32_t n : rDashes)
            aPattern << std::max(1.0, double(pDev->LogicToPixelSize(Size(std::max(1, n), 0)).width)) / fWidth;
        aPen.setDashPattern(aPattern);
        // Square caps would lengthen each dash by half the pen width at both ends and eat into the
        // gaps.
        aPen.setCapStyle(Qt::FlatCap);
    }
    return aPen;
}

}  // namespace

void OutputDevice::DrawLine(const Point& rStart, const Point& rEnd) {
    RecordCall(DrawCall::Line, {rStart, rEnd}, nullptr);
    // Calls the shared drawing part and not DrawPolyLine, which would record the line a second
    // time.
    DrawPolyLineOnPicture({rStart, rEnd});
}

void OutputDevice::DrawPolyLine(const std::vector<Point>& rPoints) {
    RecordCall(DrawCall::PolyLine, rPoints, nullptr);
    DrawPolyLineOnPicture(rPoints);
}

// Only paints; the callers have already recorded the call. The width is converted along the x
// axis, also for lines that run down.
void OutputDevice::DrawPolyLineOnPicture(const std::vector<Point>& rPoints) {
    if (aPen_.GetStyle() == PEN_NULL || rPoints.empty()) return;
    DevicePainter aDP(pImpl_->aPicture, pImpl_->pOpenPainter, pImpl_->aLive, eRasterOp_, bClip_ ? &aClipPixel_ : nullptr);
    if (!aDP.IsActive()) return;
    const int32_t nWidth = LogicToPixelSize(Size(aPen_.GetWidth(), 0)).width;
    aDP.Get().setPen(MakeQPen(aDP, aPen_, nWidth, this));
    // A single point has no segment to stroke, so it is drawn as a dot with the pen.
    if (rPoints.size() == 1) {
        const Point a = LogicToPixelPoint(rPoints[0]);
        aDP.Get().drawPoint(a.x, a.y);
        return;
    }
    QPainter& p = aDP.Get();
    // The shortcut needs a painter that is neither moved, scaled nor turned, so that the strip
    // falls exactly on the pixels. XOR and invert, and pens wider than a pixel, take the general
    // way below.
    if (rPoints.size() == 2 && nWidth <= 1 && aPen_.GetStyle() == PEN_SOLID && eRasterOp_ != ROP_XOR &&
        eRasterOp_ != ROP_INVERT && p.transform().type() == QTransform::TxNone) {
        // A thin solid line across or down (the grid of a table) covers the
        // pixels of both its ends and those between: filled as that strip,
        // which the toolkit does far faster than it strokes a line.
        const Point a = LogicToPixelPoint(rPoints[0]);
        const Point b = LogicToPixelPoint(rPoints[1]);
        if (a.x == b.x || a.y == b.y) {
            const int32_t x = std::min(a.x, b.x), y = std::min(a.y, b.y);
            // Both ends count, hence the + 1: from (5, 2) to (5, 9) it fills a strip 1 wide and 8
            // high. The pen's colour has already been through Paint.
            p.fillRect(QRect(x, y, std::max(a.x, b.x) - x + 1, std::max(a.y, b.y) - y + 1), p.pen().color());
            return;
        }
    }
    QPolygon aPoly;
    for (const Point& rP : rPoints) {
        const Point a = LogicToPixelPoint(rP);
        aPoly << QPoint(a.x, a.y);
    }
    p.drawPolyline(aPoly);
}

// Recorded whatever the number of points, but painted from two points on. Qt closes the outline
// itself, so the first point need not be repeated at the end.
void OutputDevice::DrawPolygon(const std::vector<Point>& rPoints) {
    RecordCall(DrawCall::Polygon, rPoints, nullptr);
    if (rPoints.size() < 2) return;
    DevicePainter aDP(pImpl_->aPicture, pImpl_->pOpenPainter, pImpl_->aLive, eRasterOp_, bClip_ ? &aClipPixel_ : nullptr);
    if (!aDP.IsActive()) return;
    QPainter& p = aDP.Get();
    QPolygon aPoly;
    for (const Point& rP : rPoints) {
        const Point a = LogicToPixelPoint(rP);
        aPoly << QPoint(a.x, a.y);
    }
    const BrushStyle eBrush = aFillInBrush_.GetStyle();
    if (eBrush == BRUSH_NULL)
        p.setBrush(Qt::NoBrush);
    else if (eBrush == BRUSH_SOLID)
        p.setBrush(QBrush(aDP.Paint(aFillInBrush_.GetColor())));
    else
        p.setBrush(QBrush(aDP.Paint(aFillInBrush_.GetColor()), QtBrushStyle(eBrush)));
    if (aPen_.GetStyle() == PEN_NULL)
        p.setPen(Qt::NoPen);
    else
        p.setPen(MakeQPen(aDP, aPen_, LogicToPixelSize(Size(aPen_.GetWidth(), 0)).width, this));
    p.drawPolygon(aPoly);
}

namespace {

// Points are rounded to whole pixels first, so gradient, hatch and pattern areas have the same
// corners as DrawPolygon.
QPolygonF ToQPolygon(const OutputDevice& rDev, const std::vector<Point>& rPoints) {
    QPolygonF a;
    for (const Point& rP : rPoints) {
        const Point q = rDev.LogicToPixelPoint(rP);
        a << QPointF(q.x, q.y);
    }
    return a;
}

// Linear blend per channel, with t from 0 (all a) to 1 (all b): red 0 and 200 at t = 0.25 give 50.
// The alpha is not carried over, so the result is opaque.
QColor Mix(const QColor& a, const QColor& b, double t) {
    return QColor(int(std::lround(a.red() + (b.red() - a.red()) * t)), int(std::lround(a.green() + (b.green() - a.green()) * t)),
                  int(std::lround(a.blue() + (b.blue() - a.blue()) * t)));
}

}  // namespace

// The polygon is the area painted, rBound the rectangle the colours are laid out in. The shape
// becomes a clip, then the painter is turned about the centre of rBound and filled far enough to
// cover the rectangle at any angle.
void OutputDevice::DrawGradient(const std::vector<Point>& rPolygon, const Rectangle& rBound, const Gradient& rGradient) {
    // The record has only points to hold its data, so the settings are packed into pairs before
    // the corners. The two offsets share one number: 50 and 50 become 50050.
    std::vector<Point> aCall{Point(rGradient.eStyle, rGradient.nAngle),
                             Point(int32_t(rGradient.aStart.GetRGB()), int32_t(rGradient.aEnd.GetRGB())),
                             Point(rGradient.nBorder, rGradient.nOfsX * 1000 + rGradient.nOfsY), rBound.TopLeft(),
                             rBound.BottomRight()};
    aCall.insert(aCall.end(), rPolygon.begin(), rPolygon.end());
    RecordCall(DrawCall::Gradient, aCall, nullptr);
    if (rPolygon.size() < 3) return;
    DevicePainter aDP(pImpl_->aPicture, pImpl_->pOpenPainter, pImpl_->aLive, eRasterOp_, bClip_ ? &aClipPixel_ : nullptr);
    if (!aDP.IsActive()) return;
    QPainter& p = aDP.Get();
    Rectangle aB = LogicToPixelRect(rBound);
    aB.Justify();
    const QRectF r(aB.Left(), aB.Top(), aB.GetWidth(), aB.GetHeight());
    const QColor aStart = aDP.Paint(rGradient.aStart), aEnd = aDP.Paint(rGradient.aEnd);
    const double fBorder = std::clamp(rGradient.nBorder, uint16_t(0), uint16_t(100)) / 100.0;
    const double fAngle = rGradient.nAngle / 10.0;
    // The centre of the round and nested styles, as percentages of the rectangle. It is used after
    // the painter has been turned, so an off-centre position turns along with the gradient.
    const QPointF c(r.left() + r.width() * std::clamp<int>(rGradient.nOfsX, 0, 100) / 100.0,
                    r.top() + r.height() * std::clamp<int>(rGradient.nOfsY, 0, 100) / 100.0);
    QPainterPath aShape;
    aShape.addPolygon(ToQPolygon(*this, rPolygon));
    aShape.closeSubpath();
    p.save();
    p.setPen(Qt::NoPen);
    // Set before the turn, so the shape itself stays upright. An existing clip is intersected, not
    // replaced, or the device's clip rectangle would be lost.
    p.setClipPath(aShape, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    // Laid out unturned about the rectangle's centre, then turned.
    const QPointF m = r.center();
    p.translate(m);
    p.rotate(-fAngle);
    p.translate(-m);
    // The turned rectangle must still cover the shape: a square over the
    // diagonal.
    const double d = std::hypot(r.width(), r.height());
    // For a rectangle of 30 x 40 the diagonal is 50 and the cover 100 x 100 about the centre.
    const QRectF aCover(m.x() - d, m.y() - d, 2 * d, 2 * d);
    switch (rGradient.eStyle) {
    case GRADIENT_LINEAR:
    case GRADIENT_AXIAL: {
        QLinearGradient g(QPointF(m.x(), r.top()), QPointF(m.x(), r.bottom()));
        if (rGradient.eStyle == GRADIENT_LINEAR) {
            g.setColorAt(0, aStart);
            // The border is the share that keeps the start colour: 20 percent holds it to 0.2, and
            // the end colour is reached at 1.
            g.setColorAt(fBorder, aStart);
            g.setColorAt(1, aEnd);
        } else {
            g.setColorAt(0, aStart);
            // The axial border is split between the two ends: 20 percent holds the start colour to
            // 0.1 and again from 0.9, with the end colour at 0.5.
            g.setColorAt(fBorder / 2, aStart);
            g.setColorAt(0.5, aEnd);
            g.setColorAt(1 - fBorder / 2, aStart);
            g.setColorAt(1, aStart);
        }
        p.fillRect(aCover, g);
        break;
    }
    case GRADIENT_RADIAL:
    case GRADIENT_ELLIPTICAL: {
        // Both outlines pass through the corners of the rectangle: the circle has half the
        // diagonal as radius, the ellipse half the width and height times the root of 2.
        const double rx = rGradient.eStyle == GRADIENT_RADIAL ? d / 2 : r.width() / std::sqrt(2.0);
        const double ry = rGradient.eStyle == GRADIENT_RADIAL ? d / 2 : r.height() / std::sqrt(2.0);
        // The gradient is a unit circle, and scaling the painter gives it the real radii, so the
        // circle and the ellipse share the code. The end colour lies at the centre.
        QRadialGradient g(QPointF(0, 0), 1);
        g.setColorAt(0, aEnd);
        g.setColorAt(1 - fBorder, aStart);
        g.setColorAt(1, aStart);
        p.translate(c);
        p.scale(std::max(rx, 0.5), std::max(ry, 0.5));
        // Past the radius the gradient keeps the start colour.
        const double k = 2 * d / std::max(0.5, std::min(rx, ry)) + 2;
        p.fillRect(QRectF(-k, -k, 2 * k, 2 * k), g);
        break;
    }
    case GRADIENT_SQUARE:
    case GRADIENT_RECT: {
        // Nested rectangles from the outside in, one per colour step.
        double hw = r.width() / 2, hh = r.height() / 2;
        if (rGradient.eStyle == GRADIENT_SQUARE) hw = hh = std::max(hw, hh);
        // Enlarged by the root of 2 so that the outermost step reaches beyond the rectangle's
        // edges.
        hw *= std::sqrt(2.0);
        hh *= std::sqrt(2.0);
        p.fillRect(aCover, aStart);
        // No more steps than the larger half side has pixels, and at most 128.
        const int nSteps = std::clamp(int(std::max(hw, hh)), 1, 128);
        for (int i = 0; i < nSteps; ++i) {
            const double t = double(i) / nSteps;
            const double f = 1 - t;
            // The colour stays at the start while t is within the border, then moves towards the
            // end. Without a border, step 64 of 128 paints a rectangle of half the size in the
            // middle colour.
            const double u = t <= fBorder ? 0 : (t - fBorder) / std::max(1e-9, 1 - fBorder);
            p.fillRect(QRectF(c.x() - hw * f, c.y() - hh * f, 2 * hw * f, 2 * hh * f), Mix(aStart, aEnd, u));
        }
        break;
    }
    }
    p.restore();
}

// Rules parallel lines through the centre of the polygon's bounds, long and many enough to cover
// them at any angle, and lets the clip cut them to the shape.
void OutputDevice::DrawHatch(const std::vector<Point>& rPolygon, const Hatch& rHatch) {
    std::vector<Point> aCall{Point(rHatch.eStyle, rHatch.nAngle), Point(int32_t(rHatch.aColor.GetRGB()), rHatch.nDistance)};
    aCall.insert(aCall.end(), rPolygon.begin(), rPolygon.end());
    RecordCall(DrawCall::Hatch, aCall, nullptr);
    if (rPolygon.size() < 3) return;
    DevicePainter aDP(pImpl_->aPicture, pImpl_->pOpenPainter, pImpl_->aLive, eRasterOp_, bClip_ ? &aClipPixel_ : nullptr);
    if (!aDP.IsActive()) return;
    QPainter& p = aDP.Get();
    const QPolygonF aPoly = ToQPolygon(*this, rPolygon);
    QPainterPath aShape;
    aShape.addPolygon(aPoly);
    aShape.closeSubpath();
    // At least two pixels apart; closer lines would merge into a solid area.
    const double fStep = std::max(2, LogicToPixelSize(Size(std::max(1, rHatch.nDistance), 0)).width);
    p.save();
    p.setClipPath(aShape, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    p.setPen(QPen(aDP.Paint(rHatch.aColor), 0));
    const QRectF b = aPoly.boundingRect();
    const QPointF m = b.center();
    const double d = std::hypot(b.width(), b.height()) / 2 + fStep;
    // The limit keeps the loop bounded for huge shapes with narrow spacing.
    const int nLines = int(std::min(4096.0, std::ceil(d / fStep)));
    const int nDirections = rHatch.eStyle == HATCH_TRIPLE ? 3 : rHatch.eStyle == HATCH_DOUBLE ? 2 : 1;
    for (int k = 0; k < nDirections; ++k) {
        // Single at the angle; double adds 90 degrees, triple 45 between.
        const double fAngle = rHatch.nAngle / 10.0 + (k == 1 ? 90.0 : k == 2 ? 45.0 : 0.0);
        // Each direction starts from the unturned painter; without this pair the angles would add
        // up.
        p.save();
        p.translate(m);
        p.rotate(-fAngle);
        for (int i = -nLines; i <= nLines; ++i) p.drawLine(QPointF(-d, i * fStep), QPointF(d, i * fStep));
        p.restore();
    }
    p.restore();
}

// aBits is a plain pointer despite the 8 in its declaration, so the caller must supply eight
// bytes, one for each row of the tile.
void OutputDevice::DrawPattern(const std::vector<Point>& rPolygon, const uint8_t aBits[8], const Color& rFore,
                               const Color& rBack) {
    // Packs four rows into one coordinate, the first in the highest byte, so the whole pattern
    // fits into a single recorded point.
    auto word = [aBits](int i) {
        return int32_t(uint32_t(aBits[i]) << 24 | uint32_t(aBits[i + 1]) << 16 | uint32_t(aBits[i + 2]) << 8 | aBits[i + 3]);
    };
    std::vector<Point> aCall{Point(word(0), word(4)), Point(int32_t(rFore.GetRGB()), int32_t(rBack.GetRGB()))};
    aCall.insert(aCall.end(), rPolygon.begin(), rPolygon.end());
    RecordCall(DrawCall::Pattern, aCall, nullptr);
    if (rPolygon.size() < 3) return;
    DevicePainter aDP(pImpl_->aPicture, pImpl_->pOpenPainter, pImpl_->aLive, eRasterOp_, bClip_ ? &aClipPixel_ : nullptr);
    if (!aDP.IsActive()) return;
    QImage aTile(8, 8, QImage::Format_RGB32);
    const QRgb nFore = aDP.Paint(rFore).rgb(), nBack = aDP.Paint(rBack).rgb();
    // The highest bit is the leftmost pixel: a row of 0x81 sets the foreground at x = 0 and x = 7.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) aTile.setPixel(x, y, (aBits[y] & (0x80 >> x)) ? nFore : nBack);
    QPainter& p = aDP.Get();
    p.setPen(Qt::NoPen);
    // The tile repeats from the painter's brush origin and not from the polygon's corner, so the
    // pattern runs on unbroken between neighbouring areas.
    p.setBrush(QBrush(aTile));
    p.drawPolygon(ToQPolygon(*this, rPolygon));
}

void OutputDevice::DrawGraphic(const Rectangle& rRect, const Graphic& rGraphic) {
    const Size aPix = rGraphic.GetSizePixel();
    RecordCall(DrawCall::Graphic,
               {Point(rRect.Left(), rRect.Top()), Point(rRect.Right(), rRect.Bottom()), Point(aPix.width, aPix.height)},
               nullptr);
    if (rGraphic.IsEmpty()) return;
    Rectangle aLogic = rRect;
    aLogic.Justify();
    Rectangle aRect = LogicToPixelRect(aLogic);
    // Ordered a second time after the conversion, because a negative scale swaps the corners
    // again. A rectangle given back to front therefore does not mirror the picture.
    aRect.Justify();
    if (aRect.IsEmpty()) return;
    DevicePainter aDP(pImpl_->aPicture, pImpl_->pOpenPainter, pImpl_->aLive, eRasterOp_, bClip_ ? &aClipPixel_ : nullptr);
    if (!aDP.IsActive()) return;
    // Smooths the picture when it is scaled to the rectangle; the destructor of aDP resets the
    // hint.
    aDP.Get().setRenderHint(QPainter::SmoothPixmapTransform, true);
    aDP.Get().drawImage(ToQRect(aRect), rGraphic.GetImpl()->aImage);
}

// Paints the filling over the whole rectangle first and the frame on top, inside the edges, so the
// rectangle covers the same pixels with or without a pen.
void OutputDevice::DrawRect(const Rectangle& rRect) {
    RecordCall(DrawCall::Rect, {Point(rRect.Left(), rRect.Top()), Point(rRect.Right(), rRect.Bottom())}, nullptr);
    Rectangle aLogic = rRect;
    aLogic.Justify();
    Rectangle aPix = LogicToPixelRect(aLogic);
    aPix.Justify();
    if (aPix.IsEmpty()) return;
    DevicePainter aDP(pImpl_->aPicture, pImpl_->pOpenPainter, pImpl_->aLive, eRasterOp_, bClip_ ? &aClipPixel_ : nullptr);
    if (!aDP.IsActive()) return;
    QPainter& p = aDP.Get();
    const QRect aQ = ToQRect(aPix);
    const BrushStyle eBrush = aFillInBrush_.GetStyle();
    if (eBrush != BRUSH_NULL) {
        if (eBrush == BRUSH_SOLID) {
            p.fillRect(aQ, aDP.Paint(aFillInBrush_.GetColor()));
        } else {
            // A hatched brush leaves the space between its lines untouched, so the background
            // colour goes down first unless the brush is transparent.
            if (!aFillInBrush_.IsTransparent()) p.fillRect(aQ, aDP.Paint(aFillInBrush_.GetFillColor()));
            p.fillRect(aQ, QBrush(aDP.Paint(aFillInBrush_.GetColor()), QtBrushStyle(eBrush)));
        }
    }
    if (aPen_.GetStyle() == PEN_NULL) return;
    // A pen width that converts to 0 still gives a frame of one pixel.
    const int32_t nWidth = std::max(int32_t(1), LogicToPixelSize(Size(aPen_.GetWidth(), 0)).width);
    if (aPen_.GetStyle() == PEN_SOLID) {
        // The frame lies inside the rectangle; a frame wider than half the
        // rectangle fills it.
        const int nW = aQ.width();
        const int nH = aQ.height();
        // Each side is limited to half the extent, rounded up. For 10 x 6 pixels and a pen of 4,
        // nTY is 3: the top and bottom strips fill the height and nothing is left for the sides.
        const int nTX = std::min<int>(nWidth, (nW + 1) / 2);
        const int nTY = std::min<int>(nWidth, (nH + 1) / 2);
        const QColor aC = aDP.Paint(aPen_.GetColor());
        p.fillRect(QRect(aQ.left(), aQ.top(), nW, nTY), aC);
        if (nH > nTY) p.fillRect(QRect(aQ.left(), aQ.bottom() - nTY + 1, nW, nTY), aC);
        // The sides run only between the top and bottom strips, so the corners are not painted
        // again. A pen of 2 on 10 x 6 leaves 2 rows for them.
        const int nInner = nH - 2 * nTY;
        if (nInner > 0) {
            p.fillRect(QRect(aQ.left(), aQ.top() + nTY, nTX, nInner), aC);
            if (nW > nTX) p.fillRect(QRect(aQ.right() - nTX + 1, aQ.top() + nTY, nTX, nInner), aC);
        }
        return;
    }
    p.setPen(MakeQPen(aDP, aPen_, 1));
    p.setBrush(Qt::NoBrush);
    // Qt strokes an outline one pixel beyond the given width and height, hence the - 1 that keeps
    // the frame inside.
    p.drawRect(QRect(aQ.left(), aQ.top(), aQ.width() - 1, aQ.height() - 1));
}

void OutputDevice::DrawPixel(const Point& rPos, const Color& rColor) {
    RecordCall(DrawCall::Pixel, {rPos, Point(int32_t(rColor.GetColor()), 0)}, nullptr);
    DevicePainter aDP(pImpl_->aPicture, pImpl_->pOpenPainter, pImpl_->aLive, eRasterOp_, bClip_ ? &aClipPixel_ : nullptr);
    if (!aDP.IsActive()) return;
    const Point a = LogicToPixelPoint(rPos);
    // Filled as a square of one pixel, so the pen plays no part, while clip and raster operation
    // still apply.
    aDP.Get().fillRect(QRect(a.x, a.y, 1, 1), aDP.Paint(rColor));
}

void OutputDevice::Invert(const Rectangle& rRect) {
    RecordCall(DrawCall::Invert, {Point(rRect.Left(), rRect.Top()), Point(rRect.Right(), rRect.Bottom())}, nullptr);
    Rectangle aPix = LogicToPixelRect(rRect);
    aPix.Justify();
    if (aPix.IsEmpty()) return;
    // Uses ROP_INVERT whatever raster operation the device is set to. Inverting the same area
    // twice brings back the old pixels.
    DevicePainter aDP(pImpl_->aPicture, pImpl_->pOpenPainter, pImpl_->aLive, ROP_INVERT, bClip_ ? &aClipPixel_ : nullptr);
    if (!aDP.IsActive()) return;
    // The invert mode reads only the destination, so the colour given here has no effect.
    aDP.Get().fillRect(ToQRect(aPix), QColor(0, 0, 0));
}

void OutputDevice::SetClipRect(const Rectangle& rRect) {
    Rectangle aLogic = rRect;
    aLogic.Justify();
    // Converted with the map mode of this moment and kept in pixels; a later change of the map
    // mode does not move the clip.
    aClipPixel_ = LogicToPixelRect(aLogic);
    aClipPixel_.Justify();
    bClip_ = true;
}

VirtualDevice::VirtualDevice(int32_t nDPI) : OutputDevice(nDPI, nDPI) {}

VirtualDevice::~VirtualDevice() = default;

// False means a size out of range or no memory, and the old picture is kept. A width or height of
// 0 is valid and drops the picture, after which drawing calls are only recorded.
bool VirtualDevice::SetOutputSizePixel(const Size& rSize, bool bErase) {
    if (rSize.width < 0 || rSize.height < 0 || rSize.width > nMaxPictureSide || rSize.height > nMaxPictureSide)
        return false;
    // The live painter may still be open on the picture from the last drawing call, and must be
    // ended before the image under it is replaced.
    pImpl_->EndLive();
    QImage& rPicture = pImpl_->aPicture;
    if (rSize.width == 0 || rSize.height == 0) {
        rPicture = QImage();
        return true;
    }
    QImage aNew(rSize.width, rSize.height, QImage::Format_RGB32);
    if (aNew.isNull()) return false;
    aNew.setDotsPerMeterX(qRound(GetDPIX() / 0.0254));
    aNew.setDotsPerMeterY(qRound(GetDPIY() / 0.0254));
    // Filled even when the old content is kept, since the new picture may be larger than the old
    // one.
    aNew.fill(ToQColor(Color(aBackground_.GetRGB())));
    if (!bErase && !rPicture.isNull()) {
        // Copies the old picture unscaled to the top left. The inner block ends this painter
        // before aNew is moved away.
        QPainter p(&aNew);
        p.drawImage(0, 0, rPicture);
    }
    rPicture = std::move(aNew);
    return true;
}

// In pixels, and a size of zero when there is no picture. The live painter can stay open, as no
// pixels are read.
Size VirtualDevice::GetOutputSizePixel() const {
    const QImage& r = pImpl_->aPicture;
    return r.isNull() ? Size() : Size(r.width(), r.height());
}

void VirtualDevice::Erase() {
    pImpl_->EndLive();
    if (!pImpl_->aPicture.isNull()) pImpl_->aPicture.fill(ToQColor(Color(aBackground_.GetRGB())));
}

// Takes a logical position, like the drawing calls. Outside the picture, or without one, the
// answer is a default Color, which the caller cannot tell from a pixel of that colour.
Color VirtualDevice::GetPixel(const Point& rPos) const {
    pImpl_->EndLive();
    const QImage& r = pImpl_->aPicture;
    const Point a = LogicToPixelPoint(rPos);
    if (r.isNull() || !r.valid(a.x, a.y)) return Color();
    const QRgb n = r.pixel(a.x, a.y);
    return Color(uint8_t(qRed(n)), uint8_t(qGreen(n)), uint8_t(qBlue(n)));
}

// Encodes in memory first and assigns at the end, so rBytes keeps its old content on failure.
bool VirtualDevice::GetPNG(std::vector<uint8_t>& rBytes) const {
    pImpl_->EndLive();
    if (pImpl_->aPicture.isNull()) return false;
    QByteArray a;
    QBuffer aBuffer(&a);
    if (!aBuffer.open(QIODevice::WriteOnly) || !pImpl_->aPicture.save(&aBuffer, "PNG")) return false;
    rBytes.assign(a.begin(), a.end());
    return true;
}

// The path is read as UTF-8. A null path, a missing picture and a failed write all answer false.
bool VirtualDevice::SaveAsPNG(const char* pPath) const {
    pImpl_->EndLive();
    if (!pPath || pImpl_->aPicture.isNull()) return false;
    return pImpl_->aPicture.save(QString::fromUtf8(pPath), "PNG");
}

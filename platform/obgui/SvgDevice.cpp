/*
 * Turns recorded drawing calls into SVG text. RecordCall appends elements to aBody_ in drawing
 * order, so later ones cover earlier ones, and puts the clip paths, gradients and patterns they
 * refer to into aDefs_. GetSvg joins the two strings inside a document frame. It changes nothing,
 * so it can be called again after more drawing. The meaning of the points depends on the call: for
 * gradients, hatches and patterns the first ones carry parameters such as colours, and the outline
 * follows them.
 */
#include "obgui/SvgDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

std::string Hex(const Color& r) {
    // Holds "#", six digits and the closing zero. The mask keeps the number within six digits, and
    // short values are padded: 0x12 gives #000012.
    char a[8];
    std::snprintf(a, sizeof a, "#%06X", unsigned(r.GetRGB() & 0xFFFFFF));
    return a;
}

std::string Num(int32_t n) { return std::to_string(n); }

// The text as UTF-8 with the characters XML reserves escaped.
std::string Escaped(const String& rText) {
    // Used for attribute values as well as for element text, which is why the double quote is
    // escaped too. Working byte by byte is sound in UTF-8, where the bytes of a multi-byte
    // character never equal an ASCII character.
    std::string s;
    for (char c : rText.ToUtf8()) {
        switch (c) {
        case '&':
            s += "&amp;";
            break;
        case '<':
            s += "&lt;";
            break;
        case '>':
            s += "&gt;";
            break;
        case '"':
            s += "&quot;";
            break;
        default:
            s.push_back(c);
        }
    }
    return s;
}

std::string Stroke(const Pen& r) {
    if (r.GetStyle() == PEN_NULL) return " stroke=\"none\"";
    std::string s = " stroke=\"" + Hex(r.GetColor()) + "\" stroke-width=\"1\"";
    // Styles other than null and solid all get the same dash.
    if (r.GetStyle() != PEN_SOLID) s += " stroke-dasharray=\"2,2\"";
    return s;
}

std::string Points(const std::vector<Point>& rPoints, size_t nFrom) {
    std::string s;
    // Starts at nFrom so that leading parameter points can be skipped; the separator goes before
    // each point but the first.
    for (size_t i = nFrom; i < rPoints.size(); ++i) s += (i > nFrom ? " " : "") + Num(rPoints[i].x) + "," + Num(rPoints[i].y);
    return s;
}

}  // namespace

SvgDevice::~SvgDevice() = default;

void SvgDevice::RecordCall(DrawCall eCall, const std::vector<Point>& rPoints, const String* pText) {
    std::string aClip;
    if (IsClipped()) {
        const Rectangle r = PixelToLogicRect(GetClipRectPixel());
        // Clip paths, gradients and hatches share one counter, so a number is not used twice: a
        // clipped gradient may get c1 and g2.
        const std::string aId = "c" + Num(++nClips_);
        // The edges of the rectangle are inclusive, hence the + 1: from 10 to 19 is a width of 10.
        aDefs_ += "<clipPath id=\"" + aId + "\"><rect x=\"" + Num(r.Left()) + "\" y=\"" + Num(r.Top()) +
                  "\" width=\"" + Num(r.Right() - r.Left() + 1) + "\" height=\"" + Num(r.Bottom() - r.Top() + 1) +
                  "\"/></clipPath>\n";
        aClip = " clip-path=\"url(#" + aId + ")\"";
    }
    switch (eCall) {
    case DrawCall::Text: {
        const Font& rFont = GetFont();
        const FontMetric aMetric = GetFontMetric();
        // SVG places text by its baseline, so the ascent is added to the y of the point: 100 with
        // an ascent of 12 gives 112. With a descent of 3 the font size is 15; without a usable
        // metric the font's own height serves.
        aBody_ += "<text x=\"" + Num(rPoints[0].x) + "\" y=\"" + Num(rPoints[0].y + aMetric.nAscent) +
                  "\" font-family=\"" + Escaped(rFont.GetName()) + "\" font-size=\"" +
                  Num(aMetric.nLineHeight > 0 ? aMetric.nAscent + aMetric.nDescent : rFont.GetHeight()) + "\"" +
                  (rFont.IsBold() ? " font-weight=\"bold\"" : "") +
                  (rFont.GetItalic() != ITALIC_NONE ? " font-style=\"italic\"" : "") + " fill=\"" +
                  Hex(rFont.GetColor()) + "\"" + aClip + ">" + Escaped(*pText) + "</text>\n";
        break;
    }
    case DrawCall::Line:
    case DrawCall::PolyLine: {
        std::string aPts;
        for (const Point& r : rPoints) aPts += Num(r.x) + "," + Num(r.y) + " ";
        // Without fill="none" SVG would fill the area the line encloses with black.
        aBody_ += "<polyline points=\"" + aPts + "\" fill=\"none\"" + Stroke(GetPen()) + aClip + "/>\n";
        break;
    }
    case DrawCall::Rect: {
        if (GetRasterOp() == ROP_INVERT || GetRasterOp() == ROP_XOR) break;
        const Brush& rBrush = GetFillInBrush();
        const Point& a = rPoints[0];
        const Point& b = rPoints[1];
        // The two corners may come in either order. Both belong to the rectangle, so equal corners
        // give one unit in each direction.
        aBody_ += "<rect x=\"" + Num(std::min(a.x, b.x)) + "\" y=\"" + Num(std::min(a.y, b.y)) + "\" width=\"" +
                  Num(std::abs(b.x - a.x) + 1) + "\" height=\"" + Num(std::abs(b.y - a.y) + 1) + "\" fill=\"" +
                  (rBrush.GetStyle() == BRUSH_NULL ? std::string("none") : Hex(rBrush.GetColor())) + "\"" +
                  Stroke(GetPen()) + aClip + "/>\n";
        break;
    }
    case DrawCall::Polygon: {
        const Brush& rBrush = GetFillInBrush();
        aBody_ += "<polygon points=\"" + Points(rPoints, 0) + "\" fill=\"" +
                  (rBrush.GetStyle() == BRUSH_NULL ? std::string("none") : Hex(rBrush.GetColor())) + "\"" +
                  Stroke(GetPen()) + aClip + "/>\n";
        break;
    }
    case DrawCall::Gradient: {
        // A linear gradient stands for every style.
        const std::string aId = "g" + Num(++nClips_);
        // The gradient runs from top to bottom of the shape's bounding box and is turned about its
        // middle. The angle is divided by 10 in whole numbers and negated, because SVG turns
        // clockwise for positive values: 450 becomes rotate(-45).
        aDefs_ += "<linearGradient id=\"" + aId + "\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\" gradientTransform=\"rotate(" +
                  Num(-rPoints[0].y / 10) + " 0.5 0.5)\"><stop offset=\"0\" stop-color=\"" +
                  Hex(Color(uint32_t(rPoints[1].x))) + "\"/><stop offset=\"1\" stop-color=\"" +
                  Hex(Color(uint32_t(rPoints[1].y))) + "\"/></linearGradient>\n";
        aBody_ += "<polygon points=\"" + Points(rPoints, 5) + "\" fill=\"url(#" + aId + ")\" stroke=\"none\"" + aClip +
                  "/>\n";
        break;
    }
    case DrawCall::Hatch: {
        // The lines as a pattern of the distance (unturned).
        const std::string aId = "h" + Num(++nClips_);
        // A tile needs a size above zero to be drawn; the smallest used here is 2.
        const std::string d = Num(std::max(2, rPoints[1].y));
        // Begins with the quote that closes the last coordinate of the line it is added to.
        const std::string aStroke = "\" stroke=\"" + Hex(Color(uint32_t(rPoints[1].x))) + "\"/>";
        std::string aLines = "<line x1=\"0\" y1=\"0\" x2=\"" + d + "\" y2=\"0" + aStroke;
        // Double adds the lines at right angles, triple the diagonal.
        if (rPoints[0].x >= 1) aLines += "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"" + d + aStroke;
        if (rPoints[0].x >= 2) aLines += "<line x1=\"0\" y1=\"" + d + "\" x2=\"" + d + "\" y2=\"0" + aStroke;
        aDefs_ += "<pattern id=\"" + aId + "\" width=\"" + d + "\" height=\"" + d +
                  "\" patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(" + Num(-rPoints[0].y / 10) + ")\">" +
                  aLines + "</pattern>\n";
        aBody_ += "<polygon points=\"" + Points(rPoints, 2) + "\" fill=\"url(#" + aId + ")\" stroke=\"none\"" + aClip +
                  "/>\n";
        break;
    }
    case DrawCall::Pattern:
        // The pattern's background colour.
        aBody_ += "<polygon points=\"" + Points(rPoints, 2) + "\" fill=\"" + Hex(Color(uint32_t(rPoints[1].y))) +
                  "\" stroke=\"none\"" + aClip + "/>\n";
        break;
    default:
        break;
    }
}

std::string SvgDevice::GetSvg(const Size& rSize) const {
    // The viewBox has the same size as the picture, so one logical unit is one SVG unit.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           Num(rSize.width) + "\" height=\"" + Num(rSize.height) + "\" viewBox=\"0 0 " + Num(rSize.width) + " " +
           Num(rSize.height) + "\">\n<defs>\n" + aDefs_ + "</defs>\n" + aBody_ + "</svg>\n";
}

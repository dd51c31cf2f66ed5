/*
 * Turns drawing calls into lines of text and appends them to a list. RecordCall receives the kind
 * of call and a vector of points whose meaning depends on that kind: some are coordinates, others
 * carry colours, angles or sizes packed into x and y. Pen, brush, font and clip are read from the
 * device at that moment, so later changes do not touch lines already recorded. The small helpers
 * keep the spelling of colours, points and pens the same in every kind of line.
 */
#include "obgui/RecordingDevice.h"

#include <cstdio>

namespace {

std::string Hex(const Color& r) {
    char a[8];
    // Leading zeros are kept, so the value 255 reads 0000FF. Six digits and the closing zero fit
    // the buffer.
    std::snprintf(a, sizeof a, "%06X", unsigned(r.GetRGB()));
    return a;
}

std::string Pt(const Point& r) { return std::to_string(r.x) + "," + std::to_string(r.y); }

std::string PenText(const Pen& r) {
    if (r.GetStyle() == PEN_NULL) return "none";
    std::string s = Hex(r.GetColor()) + "/" + std::to_string(int(r.GetStyle()));
    if (r.GetStyle() == PEN_DASHES) {
        s += "[";
        // Dash lengths of 10 and 5 add "[10,5]" after the style number.
        for (size_t i = 0; i < r.GetDashes().size(); ++i) s += (i ? "," : "") + std::to_string(r.GetDashes()[i]);
        s += "]";
    }
    return s;
}

// Writes the points from nFrom on; the ones before it hold parameters in the calls that use this
// helper.
std::string Points(const std::vector<Point>& rPoints, size_t nFrom) {
    std::string s;
    for (size_t i = nFrom; i < rPoints.size(); ++i) s += " " + Pt(rPoints[i]);
    return s;
}

}  // namespace

RecordingDevice::~RecordingDevice() = default;

// The caller must supply as many points as the kind reads by index, and a text for DrawCall::Text,
// since neither is checked here.
void RecordingDevice::RecordCall(DrawCall eCall, const std::vector<Point>& rPoints, const String* pText) {
    std::string s;
    switch (eCall) {
    case DrawCall::Text: {
        const Font& rFont = GetFont();
        // Bold, italic and rotation appear only when set, so plain text keeps a short line.
        s = "Text " + Pt(rPoints[0]) + " \"" + std::string(pText->GetStr(), pText->Len()) +
            "\" font=" + std::string(rFont.GetName().GetStr(), rFont.GetName().Len()) + "/" +
            std::to_string(rFont.GetHeight()) + (rFont.IsBold() ? "b" : "") +
            (rFont.GetItalic() != ITALIC_NONE ? "i" : "") +
            (rFont.GetOrientation() ? " rot=" + std::to_string(rFont.GetOrientation()) : "") +
            " color=" + Hex(rFont.GetColor());
        break;
    }
    case DrawCall::Line:
    case DrawCall::PolyLine:
        s = eCall == DrawCall::Line ? "Line" : "PolyLine";
        for (const Point& r : rPoints) s += " " + Pt(r);
        s += " pen=" + PenText(GetPen());
        break;
    case DrawCall::Rect: {
        const Brush& rBrush = GetFillInBrush();
        s = "Rect " + Pt(rPoints[0]) + " " + Pt(rPoints[1]) + " pen=" + PenText(GetPen()) +
            " brush=" + (rBrush.GetStyle() == BRUSH_NULL ? std::string("none") : Hex(rBrush.GetColor()));
        // Named only when it differs from plain overpainting, which leaves ordinary rectangles
        // without this part.
        if (GetRasterOp() != ROP_OVERPAINT) s += " rop=" + std::to_string(int(GetRasterOp()));
        break;
    }
    case DrawCall::Polygon: {
        const Brush& rBrush = GetFillInBrush();
        s = "Polygon";
        for (const Point& r : rPoints) s += " " + Pt(r);
        s += " pen=" + PenText(GetPen()) +
             " brush=" + (rBrush.GetStyle() == BRUSH_NULL ? std::string("none") : Hex(rBrush.GetColor()));
        break;
    }
    case DrawCall::Pixel:
        // The second point is no position; its x holds the colour.
        s = "Pixel " + Pt(rPoints[0]) + " " + Hex(Color(uint32_t(rPoints[1].x)));
        break;
    case DrawCall::Invert:
        s = "Invert " + Pt(rPoints[0]) + " " + Pt(rPoints[1]);
        break;
    case DrawCall::Gradient:
        // The first five points are parameters: style and angle, the two colours, border and
        // centre, then two for the bound. The outline starts at index 5. The centre shares one
        // number, x times 1000 plus y, so 50030 reads "50,30".
        s = "Gradient" + Points(rPoints, 5) + " style=" + std::to_string(rPoints[0].x) + " angle=" +
            std::to_string(rPoints[0].y) + " from=" + Hex(Color(uint32_t(rPoints[1].x))) + " to=" +
            Hex(Color(uint32_t(rPoints[1].y))) + " border=" + std::to_string(rPoints[2].x) + " centre=" +
            std::to_string(rPoints[2].y / 1000) + "," + std::to_string(rPoints[2].y % 1000) + " bound=" +
            Pt(rPoints[3]) + "," + Pt(rPoints[4]);
        break;
    case DrawCall::Hatch:
        // Two parameter points come first here: style and angle, then colour and distance.
        s = "Hatch" + Points(rPoints, 2) + " style=" + std::to_string(rPoints[0].x) + " angle=" +
            std::to_string(rPoints[0].y) + " color=" + Hex(Color(uint32_t(rPoints[1].x))) + " distance=" +
            std::to_string(rPoints[1].y);
        break;
    case DrawCall::Pattern: {
        char a[20];
        // The 64 bits of the pattern arrive as two halves in the first point. Each is padded to
        // eight digits, so that the halves stay apart in the joined text.
        std::snprintf(a, sizeof a, "%08X%08X", unsigned(rPoints[0].x), unsigned(rPoints[0].y));
        s = "Pattern" + Points(rPoints, 2) + " bits=" + a + " fore=" + Hex(Color(uint32_t(rPoints[1].x))) +
            " back=" + Hex(Color(uint32_t(rPoints[1].y)));
        break;
    }
    case DrawCall::Graphic:
        s = "Graphic " + Pt(rPoints[0]) + " " + Pt(rPoints[1]) + " size=" + std::to_string(rPoints[2].x) + "x" +
            std::to_string(rPoints[2].y);
        break;
    }
    // Added after the switch, so it applies to every kind of call.
    if (IsClipped()) {
        const Rectangle& r = GetClipRectPixel();
        s += " clip=" + Pt(Point(r.Left(), r.Top())) + "," + Pt(Point(r.Right(), r.Bottom()));
    }
    aList_.push_back(std::move(s));
}

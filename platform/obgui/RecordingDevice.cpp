#include "obgui/RecordingDevice.h"

#include <cstdio>

namespace {

std::string Hex(const Color& r) {
    char a[8];
    std::snprintf(a, sizeof a, "%06X", unsigned(r.GetRGB()));
    return a;
}

std::string Pt(const Point& r) { return std::to_string(r.x) + "," + std::to_string(r.y); }

std::string PenText(const Pen& r) {
    if (r.GetStyle() == PEN_NULL) return "none";
    return Hex(r.GetColor()) + "/" + std::to_string(int(r.GetStyle()));
}

}  // namespace

RecordingDevice::~RecordingDevice() = default;

void RecordingDevice::RecordCall(DrawCall eCall, const std::vector<Point>& rPoints, const String* pText) {
    std::string s;
    switch (eCall) {
    case DrawCall::Text: {
        const Font& rFont = GetFont();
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
        s = "Pixel " + Pt(rPoints[0]) + " " + Hex(Color(uint32_t(rPoints[1].x)));
        break;
    case DrawCall::Invert:
        s = "Invert " + Pt(rPoints[0]) + " " + Pt(rPoints[1]);
        break;
    case DrawCall::Graphic:
        s = "Graphic " + Pt(rPoints[0]) + " " + Pt(rPoints[1]) + " size=" + std::to_string(rPoints[2].x) + "x" +
            std::to_string(rPoints[2].y);
        break;
    }
    if (IsClipped()) {
        const Rectangle& r = GetClipRectPixel();
        s += " clip=" + Pt(Point(r.Left(), r.Top())) + "," + Pt(Point(r.Right(), r.Bottom()));
    }
    aList_.push_back(std::move(s));
}

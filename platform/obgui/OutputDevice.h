// Output devices of the GUI library: map modes, measuring text and drawing.
//
// A device works in logical units given by its map mode and converts them to
// its pixels through its resolution (dots per inch). Conversions round half
// away from zero; results beyond the 32-bit range are clamped to it.
//
// Text is measured with the font realised at the pixel height the device
// gets from the font's logical height, so a screen window and a virtual
// device of the same resolution measure alike. Font names of the Windows
// world are mapped to the metric-compatible Liberation faces (DejaVu where a
// system lacks them): "Arial", "Helvetica" and the sans-serif names to
// Liberation Sans, "Times New Roman" and "Times" to Liberation Serif,
// "Courier New" and "Courier" to Liberation Mono; an unknown name the system
// lacks gets the face of its family and pitch.
//
// Drawing happens in the device's logical units: rectangles include their
// right and bottom edges; the fill brush fills the whole rectangle and the
// pen frames it inside the rectangle.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "obgui/Brush.h"
#include "obgui/Color.h"
#include "obgui/FillStyle.h"
#include "obgui/Font.h"
#include "obgui/Fraction.h"
#include "obgui/Graphic.h"
#include "obgui/Pen.h"
#include "rtools/Rectangle.h"
#include "rtools/String.h"

// The units of map modes; the numbers are those documents and callers use.
enum MapUnit : uint16_t {
    MAP_100TH_MM = 0,
    MAP_10TH_MM = 1,
    MAP_MM = 2,
    MAP_CM = 3,
    MAP_1000TH_INCH = 4,
    MAP_100TH_INCH = 5,
    MAP_10TH_INCH = 6,
    MAP_INCH = 7,
    MAP_POINT = 8,   // 1/72 inch
    MAP_TWIP = 9,    // 1/1440 inch, 1/20 point
    MAP_PIXEL = 10,  // the device's pixels
};

// A map mode: unit, origin and scale. A logical coordinate c becomes the
// pixel (c + origin) x scale x (pixels per unit); a size ignores the origin.
// A scale of 0 or an invalid one counts as 1.
class MapMode {
public:
    // Pixels, origin (0, 0), scale 1.
    MapMode() = default;
    explicit MapMode(MapUnit eUnit) : eUnit_(eUnit) {}
    MapMode(MapUnit eUnit, const Point& rOrigin, const Fraction& rScaleX, const Fraction& rScaleY)
        : eUnit_(eUnit), aOrigin_(rOrigin), aScaleX_(rScaleX), aScaleY_(rScaleY) {}

    MapUnit GetMapUnit() const { return eUnit_; }
    void SetMapUnit(MapUnit e) { eUnit_ = e; }
    // In the map mode's own units.
    const Point& GetOrigin() const { return aOrigin_; }
    void SetOrigin(const Point& r) { aOrigin_ = r; }
    const Fraction& GetScaleX() const { return aScaleX_; }
    void SetScaleX(const Fraction& r) { aScaleX_ = r; }
    const Fraction& GetScaleY() const { return aScaleY_; }
    void SetScaleY(const Fraction& r) { aScaleY_ = r; }

    friend bool operator==(const MapMode&, const MapMode&) = default;

private:
    MapUnit eUnit_ = MAP_PIXEL;
    Point aOrigin_;
    Fraction aScaleX_ = Fraction(1, 1);
    Fraction aScaleY_ = Fraction(1, 1);
};

// How drawing combines with what the device shows. ROP_INVERT inverts the
// pixels covered (drawing twice restores them); ROP_XOR combines the colour
// by exclusive or; ROP_0 and ROP_1 paint black and white.
enum RasterOp : uint16_t { ROP_OVERPAINT = 0, ROP_XOR = 1, ROP_0 = 2, ROP_1 = 3, ROP_INVERT = 4 };

class OutputDevice {
public:
    virtual ~OutputDevice();
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;

    // Resolution in dots per inch.
    int32_t GetDPIX() const { return nDPIX_; }
    int32_t GetDPIY() const { return nDPIY_; }
    virtual Size GetOutputSizePixel() const = 0;
    // The output size in logical units.
    Size GetOutputSize() const { return PixelToLogicSize(GetOutputSizePixel()); }

    void SetMapMode(const MapMode& rMapMode);
    // Sets the map mode and answers the previous one.
    MapMode ChangeMapMode(const MapMode& rMapMode);
    const MapMode& GetMapMode() const { return aMapMode_; }

    // Between the device's logical units and its pixels.
    Point LogicToPixelPoint(const Point& rPoint) const { return LogicToPixelPointIn(rPoint, aMapMode_); }
    Size LogicToPixelSize(const Size& rSize) const { return LogicToPixelSizeIn(rSize, aMapMode_); }
    Rectangle LogicToPixelRect(const Rectangle& rRect) const { return LogicToPixelRectIn(rRect, aMapMode_); }
    Point PixelToLogicPoint(const Point& rPoint) const { return PixelToLogicPointIn(rPoint, aMapMode_); }
    Size PixelToLogicSize(const Size& rSize) const { return PixelToLogicSizeIn(rSize, aMapMode_); }
    Rectangle PixelToLogicRect(const Rectangle& rRect) const { return PixelToLogicRectIn(rRect, aMapMode_); }
    Point LogicToPixel(const Point& rPoint) const { return LogicToPixelPoint(rPoint); }
    Size LogicToPixel(const Size& rSize) const { return LogicToPixelSize(rSize); }
    Rectangle LogicToPixel(const Rectangle& rRect) const { return LogicToPixelRect(rRect); }
    Point PixelToLogic(const Point& rPoint) const { return PixelToLogicPoint(rPoint); }
    Size PixelToLogic(const Size& rSize) const { return PixelToLogicSize(rSize); }
    Rectangle PixelToLogic(const Rectangle& rRect) const { return PixelToLogicRect(rRect); }

    // Between the units of the given map mode and the device's pixels.
    Point LogicToPixelPointIn(const Point& rPoint, const MapMode& rMapMode) const;
    Size LogicToPixelSizeIn(const Size& rSize, const MapMode& rMapMode) const;
    Rectangle LogicToPixelRectIn(const Rectangle& rRect, const MapMode& rMapMode) const;
    Point PixelToLogicPointIn(const Point& rPoint, const MapMode& rMapMode) const;
    Size PixelToLogicSizeIn(const Size& rSize, const MapMode& rMapMode) const;
    Rectangle PixelToLogicRectIn(const Rectangle& rRect, const MapMode& rMapMode) const;

    // Between two map modes without a device (pixels there count at 96 dots
    // per inch). Points take both origins into account, sizes none.
    static Point LogicToLogic(const Point& rPoint, const MapMode& rFrom, const MapMode& rTo);
    static Size LogicToLogic(const Size& rSize, const MapMode& rFrom, const MapMode& rTo);

    void SetFont(const Font& rFont);
    // Sets the font and answers the previous one.
    Font ChangeFont(const Font& rFont);
    const Font& GetFont() const { return aFont_; }
    // The realised font, in logical units.
    FontMetric GetFontMetric() const;

    // The box the text takes in the current font, in logical units: its
    // advance width and the font's line height (ascent + descent). The text
    // is one line; line breaks are not followed. The empty text is 0 wide.
    Size GetTextSize(const String& rText) const;
    int32_t GetTextWidth(const String& rText) const;
    // The line height of the current font; independent of any text.
    int32_t GetTextHeight() const;

    void SetPen(const Pen& rPen) { aPen_ = rPen; }
    Pen ChangePen(const Pen& rPen);
    const Pen& GetPen() const { return aPen_; }
    void SetFillInBrush(const Brush& rBrush) { aFillInBrush_ = rBrush; }
    Brush ChangeFillInBrush(const Brush& rBrush);
    const Brush& GetFillInBrush() const { return aFillInBrush_; }
    void SetRasterOp(RasterOp e) { eRasterOp_ = e; }
    RasterOp GetRasterOp() const { return eRasterOp_; }

    // Drawing, in logical coordinates. A device without a surface ignores it.
    // The text's box has its top left corner at the point.
    void DrawText(const Point& rPos, const String& rText);
    void DrawLine(const Point& rStart, const Point& rEnd);
    void DrawPolyLine(const std::vector<Point>& rPoints);
    // A closed polygon filled with the fill-in brush and outlined with the pen.
    void DrawPolygon(const std::vector<Point>& rPoints);
    void DrawRect(const Rectangle& rRect);
    void DrawPixel(const Point& rPos, const Color& rColor);
    // Inverts the pixels of the rectangle whatever the raster operation.
    void Invert(const Rectangle& rRect);
    // The picture stretched into the rectangle (nothing for an empty one).
    void DrawGraphic(const Rectangle& rRect, const Graphic& rGraphic);
    // The polygon filled with a gradient laid over the rectangle (the
    // unturned bounds of the shape), with a hatch, or with the 8 x 8 bit
    // pattern (bit 7 of the first byte is the top left pixel; set bits in
    // the foreground colour) repeated from the device's origin. None of them
    // draws an outline.
    void DrawGradient(const std::vector<Point>& rPolygon, const Rectangle& rBound, const Gradient& rGradient);
    void DrawHatch(const std::vector<Point>& rPolygon, const Hatch& rHatch);
    void DrawPattern(const std::vector<Point>& rPolygon, const uint8_t aBits[8], const Color& rFore,
                     const Color& rBack);

    // Drawing stays inside the rectangle (logical units, right and bottom
    // edges included) until ResetClipRect.
    void SetClipRect(const Rectangle& rRect);
    void ResetClipRect() { bClip_ = false; }
    bool IsClipped() const { return bClip_; }
    // The clip rectangle in pixels; meaningful while IsClipped.
    const Rectangle& GetClipRectPixel() const { return aClipPixel_; }

    // The drawing calls as a recording device sees them (obgui/RecordingDevice.h).
    // The fills pass their parameters ahead of the polygon's points:
    //   Gradient  (style, angle) (start RGB, end RGB) (border, x*1000+y
    //             offset) (bound left, top) (bound right, bottom) points...
    //   Hatch     (style, angle) (RGB, distance) points...
    //   Pattern   (bytes 0-3, bytes 4-7 big-endian) (fore RGB, back RGB)
    //             points...
    enum class DrawCall : uint16_t { Text, Line, PolyLine, Rect, Pixel, Invert, Polygon, Graphic, Gradient, Hatch, Pattern };

protected:
    // Told of every drawing call before it is carried out, in the caller's
    // logical coordinates; a device that keeps a display list overrides it.
    virtual void RecordCall(DrawCall, const std::vector<Point>&, const String*) {}

    // A resolution of 0 or less gives 96 dots per inch.
    explicit OutputDevice(int32_t nDPIX = 96, int32_t nDPIY = 96);

    struct Impl;
    std::unique_ptr<Impl> pImpl_;

private:
    // Realises the font for the current map mode (kept until either
    // changes); false when no font can be had.
    bool RealiseFont() const;
    void DrawPolyLineOnPicture(const std::vector<Point>& rPoints);

    MapMode aMapMode_;
    Font aFont_;
    Pen aPen_;
    Brush aFillInBrush_;
    RasterOp eRasterOp_ = ROP_OVERPAINT;
    bool bClip_ = false;
    Rectangle aClipPixel_;
    int32_t nDPIX_;
    int32_t nDPIY_;
};

// An off-screen device: a picture of a given pixel size held in memory.
// A new device has size 0 x 0 (nothing is drawn) until SetOutputSizePixel.
class VirtualDevice : public OutputDevice {
public:
    explicit VirtualDevice(int32_t nDPI = 96);
    ~VirtualDevice() override;

    // Makes a picture of the size, filled with the background colour when
    // bErase is set, else keeping the old picture's pixels that fit. False
    // (and the old picture kept) when the size is negative, larger than
    // 16384 pixels in either direction, or cannot be had.
    bool SetOutputSizePixel(const Size& rSize, bool bErase = true);
    Size GetOutputSizePixel() const override;

    const Color& GetBackgroundColor() const { return aBackground_; }
    void SetBackgroundColor(const Color& r) { aBackground_ = r; }
    // Fills the whole picture with the background colour.
    void Erase();

    // The colour at the logical position; black outside the picture.
    Color GetPixel(const Point& rPos) const;
    // Writes the picture as a PNG file (path in UTF-8); false on failure or
    // without a picture.
    bool SaveAsPNG(const char* pPath) const;
    // The picture as the bytes of a PNG file; false without a picture.
    bool GetPNG(std::vector<uint8_t>& rBytes) const;

private:
    Color aBackground_ = Color(COL_WHITE);
};

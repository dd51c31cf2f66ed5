// A device that writes what is drawn on it as an SVG picture (the vector
// picture of the clipboard). Texts, lines, polylines and rectangles become
// SVG elements in the device's logical units; pixels and inversions are
// screen feedback and are left out. The clip rectangle in force clips the
// element. Text is measured as on a virtual device of the same resolution.
#pragma once

#include <string>

#include "obgui/OutputDevice.h"

class SvgDevice : public VirtualDevice {
public:
    explicit SvgDevice(int32_t nDPI = 96) : VirtualDevice(nDPI) {}
    ~SvgDevice() override;

    // The picture of the given size (logical units) as a complete SVG
    // document, UTF-8.
    std::string GetSvg(const Size& rSize) const;

protected:
    void RecordCall(DrawCall eCall, const std::vector<Point>& rPoints, const String* pText) override;

private:
    std::string aBody_;
    int nClips_ = 0;
    std::string aDefs_;
};

// A device that keeps a display list: every drawing call as one line of
// text with its logical coordinates and the pen, brush, font and clip in
// force, so that tests compare a picture exactly without reading pixels.
// It draws nothing itself unless it is given a size (it is a virtual device
// underneath, so text is measured as on the screen).
#pragma once

#include <string>
#include <vector>

#include "obgui/OutputDevice.h"

class RecordingDevice : public VirtualDevice {
public:
    explicit RecordingDevice(int32_t nDPI = 96) : VirtualDevice(nDPI) {}
    ~RecordingDevice() override;

    // The entries, in drawing order:
    //   Text x,y "text" font=<name>/<height><b><i> color=RRGGBB[ clip=l,t,r,b]
    //   Line x1,y1 x2,y2 pen=RRGGBB/<style>[ clip=...]
    //   PolyLine x,y x,y ... pen=...
    //   Rect l,t r,b pen=RRGGBB/<style>|none brush=RRGGBB|none[ clip=...]
    //   Polygon x,y x,y ... pen=... brush=...
    //   Pixel x,y RRGGBB
    //   Invert l,t r,b
    const std::vector<std::string>& GetList() const { return aList_; }
    void Clear() { aList_.clear(); }

protected:
    void RecordCall(DrawCall eCall, const std::vector<Point>& rPoints, const String* pText) override;

private:
    std::vector<std::string> aList_;
};

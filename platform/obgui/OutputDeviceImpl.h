// The inside of an output device, shared by the devices of this layer only
// (virtual devices and windows draw on the same kind of picture). Never
// included above the GUI layer.
#pragma once

#include <cstdint>
#include <optional>

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>

#include "obgui/OutputDevice.h"

struct OutputDevice::Impl {
    // The picture drawn on; null for a device without a surface.
    QImage aPicture;

    // The realised font, made again after the font or the map mode changed.
    bool bFontDirty = true;
    bool bFontUsable = false;
    QFont aQFont;
    std::optional<QFontMetricsF> oMetrics;
    int32_t nAscent = 0;
    int32_t nDescent = 0;
    int32_t nLeading = 0;
    // Measuring happens on a picture of the device's resolution so that a
    // window and a virtual device measure alike.
    QImage aMeasure;
};

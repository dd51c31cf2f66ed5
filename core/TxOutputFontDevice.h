// The cell pattern's fonts on the GUI library's output devices: the device
// side of TxCellPattern::GetFont, and the GUI font of its record.
#pragma once

#include <cstdint>

#include "core/TxCellPattern.h"
#include "obgui/Font.h"

class OutputDevice;

// Converts pattern heights for one output device: the twips height, scaled
// by zoom / 100, goes to the device's pixels and from there to the device's
// own logical units, so that at zoom 100 a pattern font is as high as the
// device's own conversion of the twips makes it.
class TxOutputFontDevice : public TxFontDevice {
public:
    explicit TxOutputFontDevice(const OutputDevice& device) : device_(device) {}
    int32_t ZoomedTwipsToLogic(int32_t twips, uint16_t zoom) const override;

private:
    const OutputDevice& device_;
};

// The GUI font of a pattern's font record.
Font TxMakeFont(const TxFontData& data);
// The pattern's font for the device at the zoom (percent); without a device
// the height stays in twips.
Font TxGetPatternFont(const TxCellPattern& pattern, const OutputDevice* device, uint16_t zoom);

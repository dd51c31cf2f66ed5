/*
 * Builds fonts from cell patterns for a given zoom, with an optional device to measure on.
 * TxGetPatternFont lets the pattern fill a TxFontData, and TxMakeFont copies that into a Font.
 */
#include "core/TxOutputFontDevice.h"

#include "obgui/OutputDevice.h"

// Goes through device pixels, so the result is rounded to what the device can show. At 96 pixels
// per inch, 200 twips at zoom 150 are 300 twips, or 20 pixels, which are then expressed in the
// device's current logical units.
int32_t TxOutputFontDevice::ZoomedTwipsToLogic(int32_t twips, uint16_t zoom) const {
    const MapMode zoomed(MAP_TWIP, Point(), Fraction(zoom, 100), Fraction(zoom, 100));
    return device_.PixelToLogicSize(device_.LogicToPixelSizeIn(Size(0, twips), zoomed)).height;
}

Font TxMakeFont(const TxFontData& data) {
    Font font;
    font.SetName(data.aName);
    font.SetStyleName(data.aStyleName);
    font.SetFamily(static_cast<FontFamily>(data.nFamily));
    font.SetCharSet(static_cast<CharSet>(data.nCharSet));
    font.SetPitch(static_cast<FontPitch>(data.nPitch));
    font.SetSize(Size(0, data.nHeight));
    font.SetWeight(static_cast<FontWeight>(data.nWeight));
    font.SetItalic(static_cast<FontItalic>(data.nItalic));
    font.SetUnderline(static_cast<FontUnderline>(data.nUnderline));
    font.SetStrikeout(static_cast<FontStrikeout>(data.nStrikeout));
    font.SetOutline(data.bOutline);
    font.SetShadow(data.bShadow);
    font.SetColor(data.aColor);
    font.SetTransparent(data.bTransparent);
    return font;
}

Font TxGetPatternFont(const TxCellPattern& pattern, const OutputDevice* device, uint16_t zoom) {
    TxFontData data;
    if (device) {
        const TxOutputFontDevice fontDevice(*device);
        pattern.GetFont(data, &fontDevice, zoom);
    } else {
        pattern.GetFont(data, nullptr, zoom);
    }
    return TxMakeFont(data);
}

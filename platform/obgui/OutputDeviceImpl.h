// The inside of an output device, shared by the devices of this layer only
// (virtual devices and windows draw on the same kind of picture). Never
// included above the GUI layer.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGlyphRun>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "obgui/OutputDevice.h"

struct OutputDevice::Impl {
    // The picture drawn on; null for a device without a surface.
    QImage aPicture;
    // A printer's painter, open while a page is printed; drawing goes there
    // instead of the picture.
    QPainter* pOpenPainter = nullptr;
    // The painter on the picture, kept open from one drawing call to the
    // next (opening one costs more than most calls draw); ended by whatever
    // reads, shows or replaces the picture.
    QPainter aLive;
    void EndLive() {
        if (aLive.isActive()) aLive.end();
    }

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

    // What a text in a font was shaped into once: its advance and its
    // glyphs, so that measuring a cell's text and drawing it shape it once
    // for as long as the device lives (emptied when it grows too large).
    struct TextLayout {
        double fWidth = 0;
        bool bGlyphs = false;
        QList<QGlyphRun> aGlyphs;
        double fAscent = 0;  // of the laid-out line, where the glyphs' baseline is
    };
    QHash<std::pair<QFont, QString>, TextLayout> aTextLayouts;
    // The entry of the text in the realised font, its width measured.
    TextLayout& Layout(const QString& rText);
};

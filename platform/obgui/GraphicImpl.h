// The inside of a graphic, for the devices of the GUI layer only.
#pragma once

#include <cstdint>
#include <vector>

#include <QtGui/QImage>

#include "obgui/Graphic.h"

struct Graphic::Impl {
    QImage aImage;
    std::vector<uint8_t> aBytes;
};

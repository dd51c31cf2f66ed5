// Pictures read by the toolkit's image readers (PNG, JPEG, BMP, GIF and SVG)
// from a file or from bytes, kept in their stored form: the bytes of a PNG
// file. A copy shares the picture.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "rtools/Rectangle.h"
#include "rtools/String.h"

class Graphic {
public:
    Graphic();
    ~Graphic();
    Graphic(const Graphic&);
    Graphic& operator=(const Graphic&);

    // Reads the file (path in UTF-8); false, and the graphic left empty, when
    // no reader understands it.
    bool ImportFile(const String& rPath);
    // Reads a picture from the bytes of a file of one of the formats.
    bool ImportBytes(const std::vector<uint8_t>& rBytes);

    bool IsEmpty() const;
    Size GetSizePixel() const;
    // The size the picture wants, in 1/100 mm: its pixels at the resolution
    // it names, or at 96 dots per inch when it names none.
    Size GetPrefSize() const;
    // The stored form (a PNG file's bytes); empty for an empty graphic.
    const std::vector<uint8_t>& GetBytes() const;

    // The graphic of stored bytes, decoded once and kept while recently used
    // (an empty graphic for bytes no reader understands).
    static Graphic FromStored(const std::vector<uint8_t>& rBytes);

    struct Impl;
    const Impl* GetImpl() const { return pImpl_.get(); }

private:
    std::shared_ptr<Impl> pImpl_;
};

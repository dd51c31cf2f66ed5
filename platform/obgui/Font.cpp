/*
 * Constructs the font value; both constructors with arguments first run the default one, which
 * sets the colours.
 */
#include "obgui/Font.h"

Font::Font() : aColor_(COL_BLACK), aFillColor_(COL_WHITE) {}

Font::Font(const String& rName, const Size& rSize) : Font() {
    aName_ = rName;
    aSize_ = rSize;
}

Font::Font(FontFamily eFamily, const Size& rSize) : Font() {
    eFamily_ = eFamily;
    aSize_ = rSize;
}

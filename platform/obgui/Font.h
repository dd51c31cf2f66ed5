// Fonts of the GUI library: a value describing the wanted font; an output
// device realises it when it measures or draws.
//
// The numeric values of the enumerations are those the font attribute items
// store.
//
// Size: width and height in the logical units of the device the font is set
// on. The height is the character height (em size); height 0 means the
// default height (10 points). Width 0 means the font's own proportions; any
// other width is the wanted average character width, reached by stretching.
// Orientation: tenths of a degree, counter-clockwise.
// Transparent: text is drawn without filling its box; a font that is not
// transparent fills the box of the text with its fill colour first.
#pragma once

#include <cstdint>

#include "obgui/Color.h"
#include "rtools/Rectangle.h"
#include "rtools/String.h"

enum FontFamily : uint8_t {
    FAMILY_DONTKNOW = 0,
    FAMILY_DECORATIVE = 1,
    FAMILY_MODERN = 2,
    FAMILY_ROMAN = 3,
    FAMILY_SCRIPT = 4,
    FAMILY_SWISS = 5,
    FAMILY_SYSTEM = 6,
};
enum FontPitch : uint8_t { PITCH_DONTKNOW = 0, PITCH_FIXED = 1, PITCH_VARIABLE = 2 };
// Weights: 5 normal, 8 bold.
enum FontWeight : uint16_t {
    WEIGHT_DONTKNOW = 0,
    WEIGHT_THIN = 1,
    WEIGHT_ULTRALIGHT = 2,
    WEIGHT_LIGHT = 3,
    WEIGHT_SEMILIGHT = 4,
    WEIGHT_NORMAL = 5,
    WEIGHT_MEDIUM = 6,
    WEIGHT_SEMIBOLD = 7,
    WEIGHT_BOLD = 8,
    WEIGHT_ULTRABOLD = 9,
    WEIGHT_BLACK = 10,
};
enum FontItalic : uint16_t { ITALIC_NONE = 0, ITALIC_OBLIQUE = 1, ITALIC_NORMAL = 2 };
enum FontUnderline : uint16_t { UNDERLINE_NONE = 0, UNDERLINE_SINGLE = 1, UNDERLINE_DOUBLE = 2, UNDERLINE_DOTTED = 3 };
enum FontStrikeout : uint16_t { STRIKEOUT_NONE = 0, STRIKEOUT_SINGLE = 1, STRIKEOUT_DOUBLE = 2 };

class Font {
public:
    // Empty name, family and pitch unknown, character set unknown, size 0
    // (default height), normal weight, upright, no lines, black on white,
    // not transparent, orientation 0.
    Font();
    Font(const String& rName, const Size& rSize);
    Font(FontFamily eFamily, const Size& rSize);

    // The face name in code page 1252; several names may be given separated
    // by ';', the first the system has is used.
    const String& GetName() const { return aName_; }
    void SetName(const String& r) { aName_ = r; }
    const String& GetStyleName() const { return aStyleName_; }
    void SetStyleName(const String& r) { aStyleName_ = r; }
    FontFamily GetFamily() const { return eFamily_; }
    void SetFamily(FontFamily e) { eFamily_ = e; }
    FontPitch GetPitch() const { return ePitch_; }
    void SetPitch(FontPitch e) { ePitch_ = e; }
    CharSet GetCharSet() const { return eCharSet_; }
    void SetCharSet(CharSet e) { eCharSet_ = e; }

    const Size& GetSize() const { return aSize_; }
    void SetSize(const Size& r) { aSize_ = r; }
    int32_t GetHeight() const { return aSize_.height; }
    void SetHeight(int32_t n) { aSize_.height = n; }
    int32_t GetWidth() const { return aSize_.width; }
    void SetWidth(int32_t n) { aSize_.width = n; }

    FontWeight GetWeight() const { return eWeight_; }
    void SetWeight(FontWeight e) { eWeight_ = e; }
    // Semi-bold and heavier.
    bool IsBold() const { return eWeight_ >= WEIGHT_SEMIBOLD; }
    FontItalic GetItalic() const { return eItalic_; }
    void SetItalic(FontItalic e) { eItalic_ = e; }
    FontUnderline GetUnderline() const { return eUnderline_; }
    void SetUnderline(FontUnderline e) { eUnderline_ = e; }
    FontStrikeout GetStrikeout() const { return eStrikeout_; }
    void SetStrikeout(FontStrikeout e) { eStrikeout_ = e; }
    // Contour letters.
    bool IsOutline() const { return bOutline_; }
    void SetOutline(bool b) { bOutline_ = b; }
    bool IsShadow() const { return bShadow_; }
    void SetShadow(bool b) { bShadow_ = b; }

    const Color& GetColor() const { return aColor_; }
    void SetColor(const Color& r) { aColor_ = r; }
    const Color& GetFillColor() const { return aFillColor_; }
    void SetFillColor(const Color& r) { aFillColor_ = r; }
    bool IsTransparent() const { return bTransparent_; }
    void SetTransparent(bool b) { bTransparent_ = b; }
    int16_t GetOrientation() const { return nOrientation_; }
    void SetOrientation(int16_t n) { nOrientation_ = n; }

    // All attributes equal.
    friend bool operator==(const Font&, const Font&) = default;

private:
    String aName_;
    String aStyleName_;
    Size aSize_;
    Color aColor_;
    Color aFillColor_;
    CharSet eCharSet_ = CHARSET_DONTKNOW;
    FontWeight eWeight_ = WEIGHT_NORMAL;
    FontItalic eItalic_ = ITALIC_NONE;
    FontUnderline eUnderline_ = UNDERLINE_NONE;
    FontStrikeout eStrikeout_ = STRIKEOUT_NONE;
    int16_t nOrientation_ = 0;
    FontFamily eFamily_ = FAMILY_DONTKNOW;
    FontPitch ePitch_ = PITCH_DONTKNOW;
    bool bOutline_ = false;
    bool bShadow_ = false;
    bool bTransparent_ = false;
};

// What a device reports of its realised font, in its logical units.
struct FontMetric {
    String aName;         // the face name the system found (for "Arial": "Liberation Sans")
    int32_t nAscent = 0;  // baseline to top of the line
    int32_t nDescent = 0;
    int32_t nLeading = 0;     // extra space between lines
    int32_t nLineHeight = 0;  // ascent + descent: the text height
};

// Pictures of every format the image readers take, their sizes, and what is
// refused.
#include <string>
#include <vector>

#include <QtCore/QBuffer>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include "obgui/Graphic.h"

namespace {

// Makes a red picture of w x h pixels and returns it as file bytes in the named format. A
// resolution of 0 leaves the image's default in place. A failed save is reported but the function
// still returns, then with whatever was written.
std::vector<uint8_t> Encoded(const char* pFormat, int w, int h, int nDpm) {
    QImage a(w, h, QImage::Format_RGB32);
    a.fill(Qt::red);
    if (nDpm) {
        a.setDotsPerMeterX(nDpm);
        a.setDotsPerMeterY(nDpm);
    }
    QByteArray aData;
    QBuffer aBuf(&aData);
    aBuf.open(QIODevice::WriteOnly);
    EXPECT_TRUE(a.save(&aBuf, pFormat)) << pFormat;
    return std::vector<uint8_t>(aData.begin(), aData.end());
}

// Takes the characters as they are, without a terminating zero.
std::vector<uint8_t> Text(const std::string& r) { return std::vector<uint8_t>(r.begin(), r.end()); }

TEST(Graphic, ReadsEveryFormatAtItsPreferredSize) {
    // GIF has no writer here: the smallest GIF file, one pixel.
    const std::vector<uint8_t> aGif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0,
                                       ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';'};
    // Preferred sizes are in hundredths of a millimetre: pixels times 100000 divided by dots per
    // metre. For 40 pixels at 3780 that is 1058.2, so 1058. The GIF and the SVG count as 96 dots
    // per inch: 30 pixels are 30 * 2540 / 96 = 793.75, rounded to 794.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        Size pixels, pref;
    } cases[] = {
        {"PNG at 96 dpi", Encoded("PNG", 40, 20, 3780), Size(40, 20), Size(1058, 529)},
        {"PNG at 300 dpi", Encoded("PNG", 300, 150, 11811), Size(300, 150), Size(2540, 1270)},
        {"JPEG", Encoded("JPEG", 16, 8, 3780), Size(16, 8), Size(423, 212)},
        {"BMP", Encoded("BMP", 10, 10, 3780), Size(10, 10), Size(265, 265)},
        {"GIF", aGif, Size(1, 1), Size(26, 26)},
        {"SVG", Text("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"10\">"
                     "<rect width=\"30\" height=\"10\" fill=\"red\"/></svg>"),
         Size(30, 10), Size(794, 265)},
    };
    for (const Case& c : cases) {
        Graphic g;
        // This has to stop the test on failure: the check of the first four bytes further down
        // would read past the end of an empty result.
        ASSERT_TRUE(g.ImportBytes(c.bytes)) << c.what;
        EXPECT_EQ(g.GetSizePixel(), c.pixels) << c.what;
        EXPECT_EQ(g.GetPrefSize(), c.pref) << c.what;
        // The stored form is a PNG file that reads back alike.
        Graphic back = Graphic::FromStored(g.GetBytes());
        // Only the pixel size is compared after reading back, whatever format the picture came
        // from.
        EXPECT_EQ(back.GetSizePixel(), c.pixels) << c.what;
        EXPECT_EQ(std::string(g.GetBytes().begin(), g.GetBytes().begin() + 4), "\x89PNG") << c.what;
    }
}

TEST(Graphic, RefusesWhatIsNoPicture) {
    // A PNG header claiming 100000 x 100000 pixels must not be decoded.
    std::vector<uint8_t> aHuge = Encoded("PNG", 2, 2, 0);
    // In a PNG file bytes 16 to 19 hold the width and 20 to 23 the height, highest byte first:
    // 0x000186A0 is 100000.
    aHuge[16] = 0, aHuge[17] = 1, aHuge[18] = 0x86, aHuge[19] = 0xA0;
    aHuge[20] = 0, aHuge[21] = 1, aHuge[22] = 0x86, aHuge[23] = 0xA0;
    // Importing and reading the stored form must refuse the same input: no bytes, plain text, a
    // cut-off SVG and the oversized header. A refused import leaves the graphic empty, with no
    // bytes to store.
    for (const std::vector<uint8_t>& r : {std::vector<uint8_t>(), Text("kein Bild"), Text("<svg"), aHuge}) {
        Graphic g;
        EXPECT_FALSE(g.ImportBytes(r));
        EXPECT_TRUE(g.IsEmpty());
        EXPECT_TRUE(g.GetBytes().empty());
        EXPECT_TRUE(Graphic::FromStored(r).IsEmpty());
    }
    Graphic g;
    // A file that does not exist is reported by the return value, like bad contents.
    EXPECT_FALSE(g.ImportFile(String("/nicht/da.png")));
}

}  // namespace

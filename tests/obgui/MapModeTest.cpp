/*
 * Checks the conversion between logical units and pixels, and the fractions that serve as its
 * scales. Going to pixels, a point has the origin added, is scaled and is rounded to the nearest
 * pixel; the way back undoes this, and sizes skip the origin. Conversions either use the map mode
 * set on the device or take one as an argument and leave the device's own alone. Results outside
 * 32 bits are clamped to the limits. Tables of small worked values cover each unit, and separate
 * cases cover origins, scales, resolutions and extreme values.
 */
#include <climits>
#include <cmath>

#include <gtest/gtest.h>

#include "obgui/OutputDevice.h"

namespace {

// A length in one unit and the pixels it must become. The value is used with both signs, so each
// row also checks that rounding is symmetric about zero.
struct UnitRow {
    const char* pName;
    MapUnit eUnit;
    int32_t nLogic;
    int32_t nPixel;  // at 96 dots per inch
};

// One inch in every unit is 96 pixels; the others check rounding.
const UnitRow aUnitRows[] = {
    {"twips inch", MAP_TWIP, 1440, 96},
    {"twips one pixel", MAP_TWIP, 15, 1},
    {"twips below half", MAP_TWIP, 7, 0},
    {"twips above half", MAP_TWIP, 8, 1},
    {"twips negative", MAP_TWIP, -8, -1},
    {"twips default column", MAP_TWIP, 1138, 76},
    {"twips default row", MAP_TWIP, 256, 17},
    {"100th mm inch", MAP_100TH_MM, 2540, 96},
    {"100th mm cm", MAP_100TH_MM, 1000, 38},
    {"10th mm inch", MAP_10TH_MM, 254, 96},
    {"mm", MAP_MM, 10, 38},
    {"cm", MAP_CM, 1, 38},
    {"1000th inch", MAP_1000TH_INCH, 1000, 96},
    {"100th inch", MAP_100TH_INCH, 50, 48},
    {"10th inch", MAP_10TH_INCH, 5, 48},
    {"inch", MAP_INCH, 2, 192},
    {"points", MAP_POINT, 72, 96},
    {"points rounding", MAP_POINT, 10, 13},
    {"pixels", MAP_PIXEL, 17, 17},
};

}  // namespace

TEST(MapModeTest, LogicToPixelPerUnit) {
    VirtualDevice aDev;
    for (const UnitRow& r : aUnitRows) {
        const MapMode aMode(r.eUnit);
        EXPECT_EQ(aDev.LogicToPixelSizeIn(Size(r.nLogic, r.nLogic), aMode), Size(r.nPixel, r.nPixel)) << r.pName;
        // With y negated, 8 twips give 1 pixel and -8 give -1; rounding towards one side would
        // shift negative coordinates by a pixel.
        EXPECT_EQ(aDev.LogicToPixelPointIn(Point(r.nLogic, -r.nLogic), aMode), Point(r.nPixel, -r.nPixel)) << r.pName;
        // From here the mode is the device's own, so the plain conversion must agree with those
        // that were handed the mode.
        aDev.SetMapMode(aMode);
        EXPECT_EQ(aDev.LogicToPixel(Size(r.nLogic, 0)), Size(r.nPixel, 0)) << r.pName;
    }
}

TEST(MapModeTest, PixelToLogicPerUnit) {
    // Going back rounds as well: one pixel is 26.46 hundredths of a millimetre, so 26. For inches
    // 48 pixels are exactly a half and become 1, while 47 fall below it and become 0.
    const struct {
        MapUnit eUnit;
        int32_t nPixel;
        int32_t nLogic;
    } aRows[] = {
        {MAP_TWIP, 96, 1440},  {MAP_TWIP, 1, 15},   {MAP_TWIP, -1, -15}, {MAP_100TH_MM, 96, 2540},
        {MAP_100TH_MM, 1, 26}, {MAP_POINT, 4, 3},   {MAP_10TH_MM, 1, 3}, {MAP_INCH, 48, 1},
        {MAP_INCH, 47, 0},     {MAP_PIXEL, -5, -5}, {MAP_MM, 38, 10},
    };
    VirtualDevice aDev;
    for (const auto& r : aRows) {
        const MapMode aMode(r.eUnit);
        EXPECT_EQ(aDev.PixelToLogicSizeIn(Size(r.nPixel, r.nPixel), aMode), Size(r.nLogic, r.nLogic))
            << "unit " << r.eUnit << " pixels " << r.nPixel;
    }
}

TEST(MapModeTest, UnitNumbersOfDocuments) {
    // The numbers documents and the views use: 0 hundredths of a millimetre,
    // 9 twips, 10 pixels.
    EXPECT_EQ(MAP_100TH_MM, 0);
    EXPECT_EQ(MAP_TWIP, 9);
    EXPECT_EQ(MAP_PIXEL, 10);
    // A map mode made without arguments converts nothing: one unit is one pixel.
    EXPECT_EQ(MapMode().GetMapUnit(), MAP_PIXEL);
}

TEST(MapModeTest, ScaleOriginAndResolution) {
    VirtualDevice aDev;
    // Zoom 50 %: a twips inch is 48 pixels.
    const MapMode aHalf(MAP_TWIP, Point(), Fraction(50, 100), Fraction(50, 100));
    EXPECT_EQ(aDev.LogicToPixelSizeIn(Size(1440, 2880), aHalf), Size(48, 96));
    EXPECT_EQ(aDev.PixelToLogicSizeIn(Size(48, 96), aHalf), Size(1440, 2880));
    // Different scales per axis.
    const MapMode aMixed(MAP_TWIP, Point(), Fraction(2, 1), Fraction(1, 4));
    // An inch is 96 pixels before scaling, so twice that is 192 across and a quarter is 24 down.
    EXPECT_EQ(aDev.LogicToPixelSizeIn(Size(1440, 1440), aMixed), Size(192, 24));

    // The origin moves points, not sizes.
    MapMode aShifted(MAP_TWIP);
    aShifted.SetOrigin(Point(1440, -720));
    aDev.SetMapMode(aShifted);
    // The origin is added in logical units before the conversion: 0 + 1440 twips are 96 pixels and
    // 0 - 720 are -48. The next line subtracts it again on the way back.
    EXPECT_EQ(aDev.LogicToPixelPoint(Point(0, 0)), Point(96, -48));
    EXPECT_EQ(aDev.PixelToLogicPoint(Point(96, -48)), Point(0, 0));
    EXPECT_EQ(aDev.LogicToPixelSize(Size(1440, 1440)), Size(96, 96));

    // Half a pixel rounds away from zero in both directions.
    const MapMode aHalfPixel(MAP_PIXEL, Point(), Fraction(1, 2), Fraction(1, 2));
    EXPECT_EQ(aDev.LogicToPixelPointIn(Point(3, -3), aHalfPixel), Point(2, -2));
    EXPECT_EQ(aDev.LogicToPixelPointIn(Point(1, -1), aHalfPixel), Point(1, -1));

    // A scale of 0 or an invalid one counts as 1.
    const MapMode aZero(MAP_TWIP, Point(), Fraction(0, 1), Fraction(1, 0));
    // One axis has a scale of 0 and the other a denominator of 0. Both are replaced by 1, and the
    // way back needs this as well, since it divides by the scale.
    EXPECT_EQ(aDev.LogicToPixelSizeIn(Size(1440, 1440), aZero), Size(96, 96));
    EXPECT_EQ(aDev.PixelToLogicSizeIn(Size(96, 96), aZero), Size(1440, 1440));

    // A printer-like resolution.
    VirtualDevice aFine(300);
    EXPECT_EQ(aFine.GetDPIX(), 300);
    // The pixels of an inch follow the device: 1440 twips are 300 here and 720 are 150. A
    // resolution of 0 falls back to 96, as the next line shows.
    EXPECT_EQ(aFine.LogicToPixelSizeIn(Size(1440, 720), MapMode(MAP_TWIP)), Size(300, 150));
    EXPECT_EQ(VirtualDevice(0).GetDPIY(), 96);
}

TEST(MapModeTest, RectanglesConvertTheirCorners) {
    VirtualDevice aDev;
    aDev.SetMapMode(MapMode(MAP_TWIP));
    // Each corner is converted like a point: 1439 / 15 is 95.9 and becomes 96. Converting back
    // then gives 1440, so a round trip need not restore the rectangle.
    EXPECT_EQ(aDev.LogicToPixelRect(Rectangle(150, 300, 1439, 2879)), Rectangle(10, 20, 96, 192));
    EXPECT_EQ(aDev.PixelToLogicRect(Rectangle(10, 20, 96, 192)), Rectangle(150, 300, 1440, 2880));
    // An empty rectangle stays empty instead of growing a pixel.
    EXPECT_TRUE(aDev.LogicToPixelRect(Rectangle()).IsEmpty());
    EXPECT_TRUE(aDev.PixelToLogicRect(Rectangle(Point(5, 5), Size())).IsEmpty());
}

TEST(MapModeTest, ResultsAreClamped) {
    VirtualDevice aDev;
    const MapMode aBig(MAP_PIXEL, Point(), Fraction(1000, 1), Fraction(1000, 1));
    // A thousand times the largest value does not fit into 32 bits; it must stop at the limit of
    // the same sign instead of wrapping to the other.
    EXPECT_EQ(aDev.LogicToPixelSizeIn(Size(INT32_MAX, INT32_MIN), aBig), Size(INT32_MAX, INT32_MIN));
    MapMode aFar(MAP_PIXEL);
    aFar.SetOrigin(Point(INT32_MAX, INT32_MIN));
    // Adding the origin overflows even at scale 1, so the sum has to be formed in a wider type
    // before it is clamped; the line below does the same for the subtraction.
    EXPECT_EQ(aDev.LogicToPixelPointIn(Point(INT32_MAX, INT32_MIN), aFar), Point(INT32_MAX, INT32_MIN));
    EXPECT_EQ(aDev.PixelToLogicPointIn(Point(INT32_MIN, INT32_MAX), aFar), Point(INT32_MIN, INT32_MAX));
}

TEST(MapModeTest, ChangeMapModeAnswersTheOldOne) {
    VirtualDevice aDev;
    const MapMode aTwips(MAP_TWIP);
    // The answer is the mode before the call, which for a new device is the default one, so a
    // caller can put it back later.
    EXPECT_EQ(aDev.ChangeMapMode(aTwips), MapMode());
    EXPECT_EQ(aDev.GetMapMode(), aTwips);
    EXPECT_EQ(aDev.ChangeMapMode(MapMode(MAP_100TH_MM)), aTwips);
}

TEST(MapModeTest, LogicToLogic) {
    const MapMode aTwips(MAP_TWIP);
    const MapMode aMM100(MAP_100TH_MM);
    // 567 twips are 567 * 2540 / 1440 = 1000.1, rounded to 1000. No device takes part, and where
    // pixels are the target 96 dots per inch are assumed.
    EXPECT_EQ(OutputDevice::LogicToLogic(Size(1440, 567), aTwips, aMM100), Size(2540, 1000));
    EXPECT_EQ(OutputDevice::LogicToLogic(Size(5000, 5000), aMM100, aTwips), Size(2835, 2835));
    EXPECT_EQ(OutputDevice::LogicToLogic(Size(1440, 1440), aTwips, MapMode(MAP_PIXEL)), Size(96, 96));
    MapMode aFrom(MAP_TWIP);
    aFrom.SetOrigin(Point(1440, 0));
    MapMode aTo(MAP_INCH);
    aTo.SetOrigin(Point(0, 1));
    // The source origin is added and the target origin subtracted: 1440 + 1440 twips are 2 inches
    // across, and 1440 twips are 1 inch down, less the origin of 1.
    EXPECT_EQ(OutputDevice::LogicToLogic(Point(1440, 1440), aFrom, aTo), Point(2, 0));
}

TEST(FractionTest, ReducesAndKeepsTheSignInTheNumerator) {
    const struct {
        // Numerator and denominator as given, then as stored. A negative denominator hands its
        // sign to the numerator, and a denominator of 0 is stored as 0 / 0, the invalid fraction.
        int32_t n, d, rn, rd;
    } aRows[] = {
        {50, 100, 1, 2}, {-6, 4, -3, 2}, {6, -4, -3, 2}, {-6, -4, 3, 2}, {0, 7, 0, 1}, {5, 0, 0, 0},
    };
    for (const auto& r : aRows) {
        const Fraction f(r.n, r.d);
        EXPECT_EQ(f.GetNumerator(), r.rn) << r.n << "/" << r.d;
        EXPECT_EQ(f.GetDenominator(), r.rd) << r.n << "/" << r.d;
    }
    EXPECT_FALSE(Fraction(1, 0).IsValid());
    // An invalid fraction answers 0 instead of dividing by zero, so a caller has to ask IsValid to
    // tell it from a real 0.
    EXPECT_EQ(Fraction(1, 0).GetValue(), 0.0);
}

TEST(FractionTest, Arithmetic) {
    EXPECT_EQ(Fraction(2, 3) * Fraction(9, 4), Fraction(3, 2));
    EXPECT_EQ(Fraction(2, 3) / Fraction(4, 9), Fraction(3, 2));
    // Dividing by zero gives an invalid fraction, and an invalid operand makes the result invalid
    // too.
    EXPECT_FALSE((Fraction(2, 3) / Fraction(0, 1)).IsValid());
    EXPECT_FALSE((Fraction(2, 3) * Fraction(1, 0)).IsValid());
    // Terms beyond 32 bits are approximated, not wrapped.
    const Fraction f = Fraction(INT32_MAX, 3) * Fraction(5, INT32_MAX - 2);
    EXPECT_TRUE(f.IsValid());
    EXPECT_NEAR(f.GetValue(), double(INT32_MAX) * 5 / (3 * (double(INT32_MAX) - 2)), 1e-12);
    const Fraction g = Fraction(-7, 3) * Fraction(5, -(INT32_MAX - 2));
    // The two minus signs cancel. The value is about 5.4e-9, so the tolerance has to be much
    // smaller than above to mean anything.
    EXPECT_NEAR(g.GetValue(), 35.0 / (3 * (double(INT32_MAX) - 2)), 1e-15);
    // A value beyond the range is clamped to it.
    EXPECT_EQ(Fraction(INT32_MAX, 3) * Fraction(INT32_MAX - 2, 5), Fraction(INT32_MAX, 1));
    // The true value is about -3e17. The lower limit is -INT32_MAX, not INT32_MIN, which keeps the
    // range symmetric.
    EXPECT_EQ(Fraction(-INT32_MAX, 3) * Fraction(INT32_MAX - 2, 5), Fraction(-INT32_MAX, 1));
}

TEST(FractionTest, FromDouble) {
    EXPECT_EQ(Fraction(0.75), Fraction(3, 4));
    EXPECT_EQ(Fraction(-2.5), Fraction(-5, 2));
    EXPECT_EQ(Fraction(3.0), Fraction(3, 1));
    // A value with this many digits is only approximated by 32 bit terms, unlike the short ones
    // above, which must come out exactly.
    EXPECT_NEAR(Fraction(1.7572990175729903).GetValue(), 1.7572990175729903, 1e-9);
    // A double far out of range gives an invalid fraction, whereas a product out of range is
    // clamped.
    EXPECT_FALSE(Fraction(1e300).IsValid());
    EXPECT_FALSE(Fraction(std::nan("")).IsValid());
}

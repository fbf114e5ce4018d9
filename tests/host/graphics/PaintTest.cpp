// Paints: constants checked against their space, shadings with one stop and interpolated stops,
// refused stop lists, and the kinds kept without parameters.
#include "graphics/Paint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GraphicsTestSupport.h"

namespace {

using namespace qgm;

// Makes paints through the Paint factories and checks which parameters they accept and what
// colours a shading gives. Refused parameters come back as a null Ref, not as an exception.
// Colours are passed as one value per colour component of the paint's space, four for the CMYK
// space used here.
class PaintTest : public gfxtest::GraphicsTest {};

Ref<ColorSpace> CMYK() { return ColorSpace::MakeDevice(kQGMFamilyCMYK, false); }

TEST_F(PaintTest, AConstantNeedsOneFiniteValuePerColourComponent) {
  EXPECT_TRUE(Paint::MakeConstant(CMYK(), {0, 0, 0, 1}));
  EXPECT_FALSE(Paint::MakeConstant(CMYK(), {0, 0, 1}));
  EXPECT_FALSE(Paint::MakeConstant(CMYK(), {0, 0, 0, std::numeric_limits<float>::quiet_NaN()}));
  EXPECT_FALSE(Paint::MakeConstant(nullptr, {}));
  // The alpha channel of a space is not a colour value of a constant.
  EXPECT_TRUE(Paint::MakeConstant(ColorSpace::MakeDevice(kQGMFamilyCMYK, true), {0.2f, 0, 0, 0}));
}

TEST_F(PaintTest, ShadingColoursInterpolateBetweenStopsAndOneStopIsEverywhere) {
  const float coords[4] = {0, 0, 100, 0};
  Ref<Paint> two = Paint::MakeAxial(CMYK(), coords, {{0, {1, 0, 0, 0}}, {1, {0, 0, 0, 0}}}, true, true);
  ASSERT_TRUE(two);
  std::vector<float> c;
  // Table: parameter -> cyan.
  for (auto [t, cyan] : {std::pair{0.0, 1.0f}, {0.25, 0.75f}, {1.0, 0.0f}, {-3.0, 1.0f}, {7.0, 0.0f}}) {
    // ShadingColor fills c with the colour at t. At 0.25, cyan is 1 + 0.25 * (0 - 1) = 0.75;
    // parameters outside 0 to 1 take the nearest end stop, so -3 gives 1 and 7 gives 0.
    two->ShadingColor(t, c);
    ASSERT_EQ(c.size(), 4u);
    EXPECT_NEAR(c[0], cyan, 1e-6) << t;
  }
  // The only stop sits at 0.5 and both flags are false, yet the parameters before and after it get
  // its colour too.
  Ref<Paint> one = Paint::MakeAxial(CMYK(), coords, {{0.5f, {0.3f, 0, 0, 0.1f}}}, false, false);
  ASSERT_TRUE(one);
  for (double t : {0.0, 0.5, 1.0}) {
    one->ShadingColor(t, c);
    EXPECT_FLOAT_EQ(c[0], 0.3f);
    EXPECT_FLOAT_EQ(c[3], 0.1f);
  }
}

TEST_F(PaintTest, BadStopListsAndRadiiAreRefused) {
  const float axial[4] = {0, 0, 1, 1};
  const float radial[6] = {0, 0, -1, 0, 0, 5};
  EXPECT_FALSE(Paint::MakeAxial(CMYK(), axial, {}, false, false));
  // Offsets must not fall from one stop to the next, as 0.6 to 0.2 does.
  EXPECT_FALSE(Paint::MakeAxial(CMYK(), axial, {{0.6f, {0, 0, 0, 0}}, {0.2f, {0, 0, 0, 1}}}, false, false));
  // Three values for a space of four components.
  EXPECT_FALSE(Paint::MakeAxial(CMYK(), axial, {{0, {0, 0, 0}}}, false, false));
  EXPECT_FALSE(Paint::MakeAxial(CMYK(), axial, {{1.5f, {0, 0, 0, 0}}}, false, false));
  // The stop list is valid here, so the refusal comes from the radius of -1.
  EXPECT_FALSE(Paint::MakeRadial(CMYK(), radial, {{0, {0, 0, 0, 0}}}, false, false));
}

TEST_F(PaintTest, TypesWithConstructorsOfTheirOwnAreNotMadeAsOtherPaints) {
  // These types need parameters that MakeOther does not take, and -1 is no paint type.
  for (int32 type : {kQGMPaintConstant, kQGMPaintImage, kQGMPaintPattern, kQGMPaintAxialShading,
                     kQGMPaintRadialShading, kQGMPaintEPS, -1})
    EXPECT_FALSE(Paint::MakeOther(type, nullptr)) << type;
  for (int32 type : {kQGMPaintFunctionShading, kQGMPaintMeshShading, kQGMPaintOther, kQGMPaintImageMask}) {
    Ref<Paint> p = Paint::MakeOther(type, CMYK());
    ASSERT_TRUE(p) << type;
    EXPECT_EQ(p->Type(), type);
  }
}

}  // namespace

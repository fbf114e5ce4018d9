// Swatches as the inks they are: process colours at their tints, gray, RGB and Lab moving toward
// paper, spot inks as separations, registration on every plate, mixed inks as N-channel colours,
// and gradients as shadings in the stops' common space.
#include "draw/InkPaints.h"

#include <gtest/gtest.h>

#include "graphics/RecordingOutline.h"
#include "host/ISwatch.h"

namespace {

using hostdraw::GradientStop;
using hostdraw::SwatchColor;
using K = SwatchColor::Kind;

// A null paint becomes the text "nil", so swatches that PaintOf refuses can sit in the same table
// as those it paints.
std::string Describe(const SwatchColor& c, double tint) {
  qgm::Ref<qgm::Paint> p = hostdraw::PaintOf(c, tint);
  return p ? qgm::DescribePaint(p.get()) : "nil";
}

TEST(InkPaintsTest, EachKindOfSwatchIsPaintedAsItsInks) {
  const struct {
    SwatchColor color;
    // Percent, not a fraction. CMYK scales down with it: 50 magenta at 40 gives 0.5 * 0.4 = 0.2.
    // RGB and Lab move toward paper instead: an RGB 0 at 50 ends at 0.5, and Lab lightness 50 at
    // 50 ends halfway between 0.5 and 1, at 0.75.
    double tint;
    // "nil" is expected for a colour space value of 9, for CMYK with three components and for a
    // spot ink with an empty name.
    std::string paint;
  } cases[] = {
      {{K::kProcess, ISwatch::kCMYK, {0, 50, 100, 0}, "", {}}, 40, "CMYK(0 0.2 0.4 0)"},
      {{K::kProcess, ISwatch::kGray, {50}, "", {}}, 100, "Gray(0.5)"},
      {{K::kProcess, ISwatch::kGray, {100}, "", {}}, 0, "Gray(1)"},
      {{K::kProcess, ISwatch::kRGB, {255, 0, 0}, "", {}}, 50, "RGB(1 0.5 0.5)"},
      {{K::kProcess, ISwatch::kLab, {50, -64, 32}, "", {}}, 100, "Lab(0.5 -0.5 0.25)"},
      {{K::kProcess, ISwatch::kLab, {50, -64, 32}, "", {}}, 50, "Lab(0.75 -0.25 0.125)"},
      {{K::kSpot, ISwatch::kCMYK, {0, 20, 80, 10}, "Gold", {}}, 30, "Separation Gold(0.3)"},
      {{K::kRegistration, ISwatch::kCMYK, {}, "", {}}, 100, "Separation All(1)"},
      {{K::kMixed, ISwatch::kCMYK, {10, 0, 0, 0}, "", {{"Gold", 50}}}, 100,
       "NChannel(CMYK.0,CMYK.1,CMYK.2,CMYK.3,Gold)(0.1 0 0 0 0.5)"},
      {{K::kProcess, 9, {0}, "", {}}, 100, "nil"},
      {{K::kProcess, ISwatch::kCMYK, {0, 0, 100}, "", {}}, 100, "nil"},
      {{K::kSpot, ISwatch::kCMYK, {0, 0, 0, 100}, "", {}}, 100, "nil"},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(c.color, c.tint), c.paint) << c.paint;
  // A spot ink's stand-in is the swatch's own colour at full strength.
  qgm::Ref<qgm::Paint> gold = hostdraw::PaintOf({K::kSpot, ISwatch::kCMYK, {0, 20, 80, 10}, "Gold", {}}, 30);
  EXPECT_EQ(gold->Space()->AlternateValues(), (std::vector<float>{0, 0.2f, 0.8f, 0.1f}));
}

TEST(InkPaintsTest, GradientsAreShadingsInTheirStopsCommonSpace) {
  // An axial shading runs from the first pair to the second, here (0, 0) to (100, 0); the last two
  // entries stay zero.
  const float coords[6] = {0, 0, 100, 0, 0, 0};
  const SwatchColor cyan{K::kProcess, ISwatch::kCMYK, {100, 0, 0, 0}, "", {}};
  const SwatchColor paper{K::kProcess, ISwatch::kCMYK, {0, 0, 0, 0}, "", {}};
  const SwatchColor gold{K::kSpot, ISwatch::kCMYK, {0, 20, 80, 10}, "Gold", {}};
  qgm::Ref<qgm::Paint> axial = hostdraw::GradientPaint({{0, cyan, 100}, {1, paper, 100}}, false, coords);
  ASSERT_TRUE(axial);
  EXPECT_EQ(qgm::DescribePaint(axial.get()), "axial CMYK 2 stops");
  // Two circles as centre and radius: from radius 0 to radius 40, both around (50, 50).
  const float radialCoords[6] = {50, 50, 0, 50, 50, 40};
  // A process stop and a spot stop share no simpler space, so the expected one has the four CMYK
  // channels plus one for Gold.
  qgm::Ref<qgm::Paint> mixed = hostdraw::GradientPaint({{0, cyan, 50}, {1, gold, 100}}, true, radialCoords);
  ASSERT_TRUE(mixed);
  EXPECT_EQ(qgm::DescribePaint(mixed.get()), "radial NChannel(CMYK.0,CMYK.1,CMYK.2,CMYK.3,Gold) 2 stops");
  EXPECT_EQ(mixed->Stops()[0].values, (std::vector<float>{0.5f, 0, 0, 0, 0}));
  // Gold fills its own channel and leaves the process channels at 0; its CMYK values do not leak
  // into them.
  EXPECT_EQ(mixed->Stops()[1].values, (std::vector<float>{0, 0, 0, 0, 1}));
  // Without stops there is no shading, and the result is null.
  EXPECT_FALSE(hostdraw::GradientPaint({}, false, coords));
}

}  // namespace

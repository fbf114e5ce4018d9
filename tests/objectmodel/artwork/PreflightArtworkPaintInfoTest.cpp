// Paints of drawn marks: kinds, white and single-ink tests of constant colours (a CMYK constant with
// alpha included: its values are the colour components, the alpha slot is not read), image bounds,
// bits and resolution as placed (none for a zero or non-finite scale), and OPI data.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ArtworkTestSession.h"
#include "graphics/ColorSpace.h"
#include "graphics/Graphic.h"
#include "graphics/Image.h"
#include "graphics/Paint.h"
#include "objectmodel/artwork/ArtworkFactories.h"
#include "objectmodel/artwork/IPreflightArtworkCSInfo.h"
#include "objectmodel/artwork/IPreflightArtworkPaintInfo.h"

namespace artworktest {
namespace {

using artwork::PaintKind;
using qgm::ColorSpace;
using qgm::Paint;

// The defaults describe a paint drawn with an identity placement and no overprint, so a test names
// only the argument it varies. The reference passed to the factory is made with Share from the
// paint's raw pointer, while the caller keeps its own Ref.
InterfacePtr<IPreflightArtworkPaintInfo> Info(const qgm::Ref<Paint>& paint, const QRMatrix& m = QRMatrix(),
                                              bool overprint = false) {
  return InterfacePtr<IPreflightArtworkPaintInfo>(
      artwork::CreatePaintInfo(qgmclient::GraphicsRef::Share(qgm::ToHandle(paint.get())), m, overprint));
}

// The list holds colour components only. With alpha set the space gains a slot but the list does
// not grow: CMYK still takes four values.
qgm::Ref<Paint> Constant(int32 family, std::vector<float> values, bool alpha = false) {
  return Paint::MakeConstant(ColorSpace::MakeDevice(family, alpha), std::move(values));
}

class PreflightArtworkPaintInfoTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test works on a session that
  // did not start.
  void SetUp() override { ASSERT_EQ(fSession.problem(), ""); }
  ArtworkTestSession fSession;
};

// White is judged by the family: all components near 0 for CMYK, all near 1 for RGB and gray. A
// component counts as an ink only when it exceeds the tolerance, so cyan 0.00005 beside black 1
// leaves one ink at tolerance 0.001 but two at 0. Light cyan 0.05 at tolerance 0.1 leaves no ink
// at all, which is white and not single-ink.
TEST_F(PreflightArtworkPaintInfoTest, WhiteAndSingleInkOfConstantColours) {
  const struct {
    const char* name;
    qgm::Ref<Paint> paint;
    double tolerance;
    // The two answers are independent: gray 1 is both white and a single ink, while RGB red is
    // neither.
    bool white, singleInk;
  } cases[] = {
      {"CMYK paper", Constant(kQGMFamilyCMYK, {0, 0, 0, 0}), 0, true, false},
      {"CMYK black", Constant(kQGMFamilyCMYK, {0, 0, 0, 1}), 0, false, true},
      {"CMYK black with a trace of cyan", Constant(kQGMFamilyCMYK, {0.00005f, 0, 0, 1}), 0.001, false, true},
      {"the trace counts as an ink at tolerance 0", Constant(kQGMFamilyCMYK, {0.00005f, 0, 0, 1}), 0, false,
       false},
      {"CMYK two inks", Constant(kQGMFamilyCMYK, {0.2f, 0, 0, 1}), 0, false, false},
      {"CMYK light cyan within tolerance", Constant(kQGMFamilyCMYK, {0.05f, 0, 0, 0}), 0.1, true, false},
      {"CMYK+alpha black", Constant(kQGMFamilyCMYK, {0, 0, 0, 1}, true), 0, false, true},
      {"CMYK+alpha paper", Constant(kQGMFamilyCMYK, {0, 0, 0, 0}, true), 0, true, false},
      {"RGB white", Constant(kQGMFamilyRGB, {1, 1, 1}), 0, true, false},
      {"RGB red is never one ink", Constant(kQGMFamilyRGB, {1, 0, 0}), 0, false, false},
      {"gray white", Constant(kQGMFamilyGray, {1}), 0, true, true},
      {"spot at 50%",
       Paint::MakeConstant(
           ColorSpace::MakeSeparation("Orange", ColorSpace::MakeDevice(kQGMFamilyCMYK, false)), {0.5f}),
       0, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InterfacePtr<IPreflightArtworkPaintInfo> info = Info(c.paint);
    // Fatal, because the checks below dereference the info; the trace names the case that stopped
    // the test.
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetPaintKind(), uint32(PaintKind::kConstant));
    EXPECT_EQ(info->IsWhite(c.tolerance), c.white);
    EXPECT_EQ(info->IsSingleInk(c.tolerance), c.singleInk);
  }
}

TEST_F(PreflightArtworkPaintInfoTest, AConstantWithAlphaAnswersItsColourComponentsOnly) {
  InterfacePtr<IPreflightArtworkPaintInfo> info =
      Info(Constant(kQGMFamilyCMYK, {0.1f, 0.2f, 0.3f, 0.4f}, true), QRMatrix(), true);
  std::vector<double> values;
  // Four values come back although the colour space reports five components below, since the space
  // counts its alpha slot.
  ASSERT_EQ(info->GetColorValues(&values), 4u);
  ASSERT_EQ(values.size(), 4u);
  // Compared with a margin because 0.4f widened to double is not exactly 0.4.
  EXPECT_NEAR(values[3], 0.4, 1e-6);
  InterfacePtr<IPreflightArtworkCSInfo> cs(info->QueryColorSpaceInfo());
  ASSERT_TRUE(cs);
  EXPECT_EQ(cs->GetComponentCount(), 5u);
  // A null output is allowed and still answers the count, so a caller can ask for the size alone.
  EXPECT_EQ(info->GetColorValues(nullptr), 4u);
  EXPECT_TRUE(info->GetOverprintFlag());
  // The overprint flag alone is not enough: this colour has four inks. The black below has the
  // same flag and one ink, so it passes.
  EXPECT_FALSE(info->IsOverprintedSingleInk(0));
  InterfacePtr<IPreflightArtworkPaintInfo> black =
      Info(Constant(kQGMFamilyCMYK, {0, 0, 0, 1}, true), QRMatrix(), true);
  EXPECT_TRUE(black->IsOverprintedSingleInk(0));
}

TEST_F(PreflightArtworkPaintInfoTest, PaintKinds) {
  qgm::Ref<ColorSpace> cmyk = ColorSpace::MakeDevice(kQGMFamilyCMYK, false);
  const float coords[4] = {0, 0, 1, 1};
  const struct {
    const char* name;
    qgm::Ref<Paint> paint;
    PaintKind kind;
    // Whether the paint answers a colour space info; a pattern, painted from a graphic, has none.
    bool hasSpace;
  } cases[] = {
      {"constant", Constant(kQGMFamilyGray, {0.5f}), PaintKind::kConstant, true},
      {"image", Paint::MakeImage(qgm::Image::MakeDeclared({0, 0, 4, 4}, cmyk, 8), QGMMatrix{}),
       PaintKind::kImage, true},
      {"pattern", Paint::MakePattern(qgm::Graphic::MakeGroup(), QGMMatrix{}), PaintKind::kPattern, false},
      {"axial", Paint::MakeAxial(cmyk, coords, {{0, {0, 0, 0, 0}}, {1, {0, 0, 0, 1}}}, false, false),
       PaintKind::kShading, true},
      {"type 10", Paint::MakeOther(kQGMPaintOther, cmyk), PaintKind::kType10, true},
      {"image mask", Paint::MakeOther(kQGMPaintImageMask, cmyk), PaintKind::kImage, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InterfacePtr<IPreflightArtworkPaintInfo> info = Info(c.paint);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetPaintKind(), uint32(c.kind));
    EXPECT_EQ(bool(InterfacePtr<IPreflightArtworkCSInfo>(info->QueryColorSpaceInfo())), c.hasSpace);
    // Only constants may be white. For them the condition is false whatever IsWhite answers, so
    // this line tests the other kinds alone.
    EXPECT_FALSE(info->IsWhite(0) && c.kind != PaintKind::kConstant);
  }
  // An image kind without image parameters answers no image facts.
  InterfacePtr<IPreflightArtworkPaintInfo> mask = Info(Paint::MakeOther(kQGMPaintImageMask, cmyk));
  // Filled with 9 so that zeros afterwards prove the call wrote all four entries rather than
  // leaving them untouched.
  int32 bounds[4] = {9, 9, 9, 9};
  mask->GetImageBounds(bounds);
  EXPECT_EQ(std::vector<int32>(bounds, bounds + 4), (std::vector<int32>{0, 0, 0, 0}));
  EXPECT_EQ(mask->GetImageBitsPerPixel(), 0u);
}

// Resolution is pixels per inch after both matrices. Across, 300 pixels at 0.24 points each cover
// 72 points, one inch, giving 300; a placement scale of 0.5 shrinks that to 36 points and gives
// 600. Mirroring changes only the sign, which is ignored: down, 150 pixels at 0.24 and scale -2
// cover 72 points, giving 150.
TEST_F(PreflightArtworkPaintInfoTest, ImageResolutionAsPlaced) {
  qgm::Ref<ColorSpace> rgb = ColorSpace::MakeDevice(kQGMFamilyRGB, false);
  // 300 pixels across 72 points: the image matrix scales pixels to the paint's space.
  qgm::Ref<Paint> paint = Paint::MakeImage(qgm::Image::MakeDeclared({0, 0, 300, 150}, rgb, 8),
                                           QGMMatrix{72.0f / 300, 0, 0, 72.0f / 300, 0, 0});
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    QRMatrix placed;
    double x, y;
  } cases[] = {
      {"as it is", QRMatrix(), 300, 300},
      {"scaled to half across", QRMatrix::MakeScale(0.5, 1), 600, 300},
      {"mirrored", QRMatrix::MakeScale(-1, -2), 300, 150},
      {"a zero scale", QRMatrix::MakeScale(0, 1), 0, 0},
      {"not finite", QRMatrix(inf, 0, 0, 1, 0, 0), 0, 0},
      {"not a number", QRMatrix(std::nan(""), 0, 0, 1, 0, 0), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InterfacePtr<IPreflightArtworkPaintInfo> info = Info(paint, c.placed);
    // Starting at -1 tells a written 0 from an output the call never set.
    double x = -1, y = -1;
    info->GetImageResolution(&x, &y);
    // The margin absorbs the rounding of 72/300 held as a float.
    EXPECT_NEAR(x, c.x, 1e-3);
    EXPECT_NEAR(y, c.y, 1e-3);
  }
  InterfacePtr<IPreflightArtworkPaintInfo> info = Info(paint);
  int32 bounds[4];
  info->GetImageBounds(bounds);
  // Bounds stay in the image's own pixels; the matrix that shrinks them to 72 points has no effect
  // here.
  EXPECT_EQ(std::vector<int32>(bounds, bounds + 4), (std::vector<int32>{0, 0, 300, 150}));
  // Bits per pixel is components times bits per component: 3 × 8 for RGB.
  EXPECT_EQ(info->GetImageBitsPerPixel(), 24u);
  double x = -1, y = -1;
  // A paint that is not an image sets both outputs to 0, the same answer as an unusable scale.
  Info(Constant(kQGMFamilyGray, {0}))->GetImageResolution(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST_F(PreflightArtworkPaintInfoTest, OPIDataOfAProxyImageOrEPS) {
  qgm::Ref<ColorSpace> gray = ColorSpace::MakeDevice(kQGMFamilyGray, false);
  qgm::Ref<qgm::Image> proxy = qgm::Image::MakeDeclared({0, 0, 2, 2}, gray, 8);
  proxy->SetOPI(qgm::OPI::Make(13, "high.tif", true));
  qgm::Ref<qgm::Image> notProxy = qgm::Image::MakeDeclared({0, 0, 2, 2}, gray, 8);
  // Carrying OPI data is not enough for an image: with the last argument false it must answer as
  // if it had none.
  notProxy->SetOPI(qgm::OPI::Make(20, "high.tif", false));
  const float box[4] = {0, 0, 10, 10};
  const struct {
    const char* name;
    qgm::Ref<Paint> paint;
    bool opi;
  } cases[] = {
      {"image proxy", Paint::MakeImage(proxy, QGMMatrix{}), true},
      {"image that is not a proxy", Paint::MakeImage(notProxy, QGMMatrix{}), false},
      {"plain image", Paint::MakeImage(qgm::Image::MakeDeclared({0, 0, 2, 2}, gray, 8), QGMMatrix{}), false},
      {"EPS with OPI",
       Paint::MakeEPS(qgm::EPSContainer::Make(box, nullptr, qgm::OPI::Make(13, "high.tif", true))), true},
      {"EPS without", Paint::MakeEPS(qgm::EPSContainer::Make(box, nullptr, nullptr)), false},
      {"constant", Constant(kQGMFamilyGray, {0}), false},
  };
  // The info is a temporary that lives until the end of the full expression, long enough for the
  // call; the streamed name identifies a failing case without a trace.
  for (const auto& c : cases) EXPECT_EQ(Info(c.paint)->HasOPIData(), c.opi) << c.name;
}

}  // namespace
}  // namespace artworktest

// Images: the caps checked before anything is allocated, declared images without samples, copying
// from rows, and sampling at every bit depth.
#include "graphics/Image.h"

#include <gtest/gtest.h>

#include "GraphicsTestSupport.h"

namespace {

using namespace qgm;

class ImageTest : public gfxtest::GraphicsTest {};

Ref<ColorSpace> Gray() { return ColorSpace::MakeDevice(kQGMFamilyGray, false); }

TEST_F(ImageTest, SizesBeyondTheCapsOrWithoutAreaAreRefusedBeforeAllocating) {
  // Table: bounds, bits -> allocated or not.
  const struct {
    Image::Bounds b;
    int32 bits;
    bool made;
  } cases[] = {
      {{0, 0, 10, 10}, 8, true},
      {{-5, -5, 5, 5}, 16, true},
      {{0, 0, 0, 10}, 8, false},
      {{10, 0, 0, 10}, 8, false},
      {{0, 0, 65535, 65535}, 8, false},
      {{INT32_MIN, 0, INT32_MAX, 1}, 8, false},
      {{0, 0, 10, 10}, 3, false},
  };
  for (const auto& c : cases) EXPECT_EQ(bool(Image::MakeAlloc(c.b, Gray(), c.bits)), c.made) << c.b.right;
  // A declared image of a JPEG's 65535 x 65535 is still beyond the pixel cap; one of 8000 x 8000 is
  // kept without allocating its 64 MB.
  EXPECT_FALSE(Image::MakeDeclared({0, 0, 65535, 65535}, Gray(), 8));
  Ref<Image> declared = Image::MakeDeclared({0, 0, 8000, 8000}, ColorSpace::MakeDevice(kQGMFamilyCMYK, false), 8);
  ASSERT_TRUE(declared);
  EXPECT_EQ(declared->Buffer(), nullptr);
  EXPECT_EQ(declared->BitsPerPixel(), 32);
  EXPECT_FLOAT_EQ(declared->Sample(10, 10, 3), 0.5f);
  EXPECT_FLOAT_EQ(declared->Sample(10, 10, 0), 0.0f);
}

TEST_F(ImageTest, SamplesAreReadAtEveryDepthAndCoordinatesAreClamped) {
  // One row of four 2-bit gray samples 0, 1, 2, 3 in one byte.
  const uint8 two[] = {0b00011011};
  Ref<Image> img = Image::MakeFromData({0, 0, 4, 1}, Gray(), 2, two, 1, 1);
  ASSERT_TRUE(img);
  EXPECT_FLOAT_EQ(img->Sample(0, 0, 0), 0.0f);
  EXPECT_FLOAT_EQ(img->Sample(2, 0, 0), 2.0f / 3);
  EXPECT_FLOAT_EQ(img->Sample(3, 0, 0), 1.0f);
  EXPECT_FLOAT_EQ(img->Sample(99, -4, 0), 1.0f);
  const uint8 sixteen[] = {0xFF, 0xFF, 0x80, 0x00};
  Ref<Image> deep = Image::MakeFromData({0, 0, 2, 1}, Gray(), 16, sixteen, 4, 4);
  ASSERT_TRUE(deep);
  EXPECT_NEAR(deep->Sample(1, 0, 0), 0x8000 / 65535.0, 1e-6);
  // Rows wider than the image are copied row by row; data short of the last row is refused.
  const uint8 rows[] = {1, 2, 99, 3, 4, 99};
  Ref<Image> wide = Image::MakeFromData({0, 0, 2, 2}, Gray(), 8, rows, 6, 3);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->Buffer()->Data()[2], 3);
  EXPECT_FALSE(Image::MakeFromData({0, 0, 2, 2}, Gray(), 8, rows, 4, 3));
}

}  // namespace

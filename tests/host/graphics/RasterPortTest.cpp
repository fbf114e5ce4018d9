// The rasteriser: pixel bounds (negative coordinates floored, the size cap, 32-bit overflow), a
// CMYK+alpha constant, a shading with a non-zero cyan plane and a zero black plane, images sampled
// nearest, erasing to no ink, overprint, clips, separations in N-channel buffers, and degenerate input.
#include "graphics/RasterPort.h"

#include <gtest/gtest.h>

#include <cmath>

#include "GraphicsTestSupport.h"

namespace {

using namespace qgm;

// Marks are drawn into small buffers and the bytes of chosen pixels are compared with values
// worked out by hand. There are two routes: RenderMark sizes and returns a buffer of its own, or
// null when it refuses, while the longer route wraps an Image in a RasterPort, erases it and wraps
// that in a GraphixRasterPort. On the longer route StartDrawingArea has to report a start before
// DrawGraphic will draw. Mark builds the rectangles and Pixel finds the bytes for both routes.
class RasterPortTest : public gfxtest::GraphicsTest {};

// With alpha the space counts one component more, stored last, so an RGB pixel then takes four
// bytes.
Ref<ColorSpace> Space(int32 family, bool alpha = false) { return ColorSpace::MakeDevice(family, alpha); }

// Flags of 0 leave the rectangle filled; kQGMPathStroke outlines it instead, and then the width
// counts.
Ref<Graphic> Mark(const QRRect& r, Ref<Paint> paint, uint32 flags = 0, float width = 1) {
  Graphic::LeafParts p;
  Path::Style style;
  style.lineWidth = width;
  p.path = Path::MakeRect(r, flags, style);
  p.colorPaint = std::move(paint);
  return Graphic::MakeLeaf(std::move(p));
}

// The first byte of the buffer belongs to the pixel at the bounds' left and top, so both are
// subtracted: with bounds starting at 1, 1, pixel 4, 4 lies three rows down and three pixels
// along. One byte per component is assumed, as in the 8-bit images used here. The coordinates are
// not checked and must lie inside the bounds, and the pointer must not outlive the image's buffer.
const uint8* Pixel(const Image& img, int32 x, int32 y) {
  const Image::Bounds& b = img.GetBounds();
  return img.Buffer()->Data() + uint64(y - b.top) * img.ByteWidth() +
         uint64(x - b.left) * uint64(img.Space()->NumComponents());
}

TEST_F(RasterPortTest, PixelBoundsFloorHalfAPixelOutAndCapTheArea) {
  // Table: device bounds -> pixel bounds, or refused.
  const struct {
    // Near and far edges alike are floored after moving half a pixel outward: 10.2 - 0.5 = 9.7
    // gives 9, and 10.3 + 0.5 = 10.8 gives 10. Below zero, flooring differs from dropping the
    // fraction: -3.2 - 0.5 = -3.7 gives -4, not -3.
    QRRect device;
    // False for too large an area, for an edge such as -3e9 that no 32-bit integer holds, and for
    // NaN.
    bool ok;
    Image::Bounds pixels;
  } cases[] = {
      {{10.2, 3.7, 10.3, 3.8}, true, {9, 3, 10, 4}},
      {{-3.2, -7.9, -1.0, -0.2}, true, {-4, -9, -1, 0}},
      {{-0.3, -0.3, -0.3, -0.3}, true, {-1, -1, 0, 0}},
      // Exactly the cap (4096 x 4096 pixels), and one column more.
      {{0.5, 0.5, 4095.5, 4095.5}, true, {0, 0, 4096, 4096}},
      {{0.5, 0.5, 4096.5, 4095.5}, false, {}},
      {{0, 0, 1e5, 1e5}, false, {}},
      {{-3e9, 0, 1, 1}, false, {}},
      {{0, 0, 1, NAN}, false, {}},
  };
  for (const auto& c : cases) {
    Image::Bounds b;
    ASSERT_EQ(PixelBounds(c.device, &b), c.ok) << c.device.Left() << " " << c.device.Bottom();
    // A refused row has no pixel bounds to compare; its last column is just a default.
    if (!c.ok) continue;
    EXPECT_EQ(b.left, c.pixels.left);
    EXPECT_EQ(b.top, c.pixels.top);
    EXPECT_EQ(b.right, c.pixels.right);
    EXPECT_EQ(b.bottom, c.pixels.bottom);
  }
}

TEST_F(RasterPortTest, ACmykAlphaConstantFillsItsComponentsAndAlpha) {
  Ref<Graphic> mark = Mark(QRRect(2, 2, 8, 8), Paint::MakeConstant(Space(kQGMFamilyCMYK), {0.2f, 0.4f, 0, 1}));
  Ref<Image> img = RenderMark(*mark, QRMatrix(), true);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->Space()->Family(), kQGMFamilyCMYK);
  EXPECT_EQ(img->Space()->NumComponents(), 5);
  // The mark starts at 2 and ends at 8, so the left is floor(1.5) = 1 and the right floor(8.5) =
  // 8. The margin column exists on the left side only.
  EXPECT_EQ(img->GetBounds().left, 1);
  EXPECT_EQ(img->GetBounds().right, 8);
  const uint8* inside = Pixel(*img, 4, 4);
  // Components scale by 255: 0.2 gives 51, 0.4 gives 102 and 1 gives 255. The fifth byte is alpha,
  // full where the mark covers the pixel.
  EXPECT_EQ(inside[0], 51);
  EXPECT_EQ(inside[1], 102);
  EXPECT_EQ(inside[2], 0);
  EXPECT_EQ(inside[3], 255);
  EXPECT_EQ(inside[4], 255);
  // The half-pixel margin is erased to no ink and no alpha.
  const uint8* outside = Pixel(*img, 1, 1);
  for (int c = 0; c < 5; ++c) EXPECT_EQ(outside[c], 0) << c;
  // Without alpha the buffer has four components.
  Ref<Image> opaque = RenderMark(*mark, QRMatrix(), false);
  ASSERT_TRUE(opaque);
  EXPECT_EQ(opaque->Space()->NumComponents(), 4);
}

TEST_F(RasterPortTest, AShadingIsEvaluatedPerPixelInItsOwnPlanes) {
  // Cyan from 1 at x = 0 to 0 at x = 10; the black plane stays empty.
  const float coords[4] = {0, 0, 10, 0};
  Ref<Paint> shading =
      Paint::MakeAxial(Space(kQGMFamilyCMYK), coords, {{0, {1, 0, 0, 0}}, {1, {0, 0, 0, 0}}}, false, false);
  Ref<Image> img = RenderMark(*Mark(QRRect(0, 0, 10, 2), shading), QRMatrix(), false);
  ASSERT_TRUE(img);
  bool anyCyan = false;
  // Above the largest byte, so the first pixel passes the falling check whatever it holds.
  int previous = 256;
  for (int32 x = 0; x < 10; ++x) {
    // The half-pixel margin makes this buffer begin at -1, -1, so even a mark at the origin needs
    // the subtraction in Pixel.
    const uint8* p = Pixel(*img, x, 0);
    EXPECT_EQ(p[3], 0) << x;
    EXPECT_LE(p[0], previous) << x;
    // The colour is taken at the pixel's centre: x = 0 lies 0.05 of the way along, and 0.95 * 255
    // = 242.25 gives 242. A difference of one is allowed for rounding.
    EXPECT_NEAR(p[0], std::lround((1 - (x + 0.5) / 10) * 255), 1) << x;
    anyCyan = anyCyan || p[0] != 0;
    previous = p[0];
  }
  EXPECT_TRUE(anyCyan);
  // A shading of one stop is its colour everywhere it reaches.
  Ref<Paint> one = Paint::MakeAxial(Space(kQGMFamilyCMYK), coords, {{0, {0, 0.5f, 0, 0}}}, true, true);
  Ref<Image> flat = RenderMark(*Mark(QRRect(0, 0, 10, 2), one), QRMatrix(), false);
  ASSERT_TRUE(flat);
  // Half ink is 0.5 * 255 = 127.5, which rounds up to 128.
  EXPECT_EQ(Pixel(*flat, 8, 1)[1], 128);
}

TEST_F(RasterPortTest, ImagesAreSampledNearestThroughTheirMatrix) {
  // A 2 x 2 RGB image spread over 4 x 4 pixels: each sample covers a quadrant.
  const uint8 rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
  Ref<Image> src = Image::MakeFromData({0, 0, 2, 2}, Space(kQGMFamilyRGB), 8, rgb, sizeof rgb, 6);
  ASSERT_TRUE(src);
  // The matrix doubles the image, so a pixel's centre is halved to find its sample: 3.5 becomes
  // 1.75, column 1, and 0.5 becomes 0.25, column 0. Pixel 3, 0 therefore shows the green sample
  // and pixel 1, 3 the blue one.
  Ref<Graphic> mark = Mark(QRRect(0, 0, 4, 4), Paint::MakeImage(src, QGMMatrix{2, 0, 0, 2, 0, 0}));
  Ref<Image> img = RenderMark(*mark, QRMatrix(), false);
  ASSERT_TRUE(img);
  const struct {
    int32 x, y;
    uint8 r, g, b;
  } cases[] = {{0, 0, 255, 0, 0}, {3, 0, 0, 255, 0}, {1, 3, 0, 0, 255}, {2, 2, 10, 20, 30}};
  for (const auto& c : cases) {
    const uint8* p = Pixel(*img, c.x, c.y);
    EXPECT_EQ(p[0], c.r) << c.x << "," << c.y;
    EXPECT_EQ(p[1], c.g) << c.x << "," << c.y;
    EXPECT_EQ(p[2], c.b) << c.x << "," << c.y;
  }
}

TEST_F(RasterPortTest, ErasingLeavesNoInkInEverySpace) {
  // Table: space -> the bytes of an erased pixel.
  const struct {
    Ref<ColorSpace> space;
    // No ink is the highest value in RGB and gray but zero in CMYK. Lab stores its two colour axes
    // around 128, so white is 255, 128, 128. Alpha is erased to 0.
    std::vector<uint8> pixel;
  } cases[] = {{Space(kQGMFamilyRGB, true), {255, 255, 255, 0}},
               {Space(kQGMFamilyCMYK), {0, 0, 0, 0}},
               {Space(kQGMFamilyGray), {255}},
               {Space(kQGMFamilyLab), {255, 128, 128}}};
  for (const auto& c : cases) {
    Ref<Image> img = Image::MakeAlloc({0, 0, 3, 3}, c.space, 8);
    Ref<RasterPort> port = RasterPort::Make(img);
    port->Erase();
    // The last pixel of the 3 x 3 image, so an erase that stopped short of the end would show.
    const uint8* p = Pixel(*img, 2, 2);
    EXPECT_EQ(std::vector<uint8>(p, p + c.pixel.size()), c.pixel) << c.space->Family();
  }
}

TEST_F(RasterPortTest, OverprintKeepsThePlatesAPaintLeavesEmptyAndAClipBoundsTheGroup) {
  Ref<Image> img = Image::MakeAlloc({0, 0, 10, 10}, Space(kQGMFamilyCMYK), 8);
  Ref<RasterPort> raster = RasterPort::Make(img);
  raster->Erase();
  Ref<GraphixRasterPort> port = GraphixRasterPort::Make(raster);
  const int32 area[4] = {0, 0, 10, 10};
  int32 started = 0;
  port->StartDrawingArea(area, QGMMatrix{}, &started);
  ASSERT_EQ(started, 1);
  port->DrawGraphic(Mark(QRRect(0, 0, 10, 10), Paint::MakeConstant(Space(kQGMFamilyCMYK), {1, 0, 0, 0})).get());
  Ref<Graphic> magenta = Mark(QRRect(0, 0, 10, 10), Paint::MakeConstant(Space(kQGMFamilyCMYK), {0, 1, 0, 0}));
  // The magenta paint has zero cyan, and overprint makes that zero leave the cyan plate alone.
  // Without the flag the cyan at 2, 5 would be knocked out to 0 instead of staying 255.
  magenta->EditLeaf().overprint = true;
  // Clipped to the left half.
  Graphic::GroupParts parts;
  Graphic::LeafParts clip;
  clip.path = Path::MakeRect(QRRect(0, 0, 5, 10), 0, {});
  // The clip is a leaf with a path and no paint: its shape limits what the group's children may
  // mark.
  parts.clip = Graphic::MakeLeaf(std::move(clip));
  Ref<Graphic> group = Graphic::MakeGroup(std::move(parts));
  group->Append(magenta);
  port->DrawGraphic(group.get());
  EXPECT_EQ(Pixel(*img, 2, 5)[0], 255);
  EXPECT_EQ(Pixel(*img, 2, 5)[1], 255);
  // Pixel 8, 5 lies beyond the clip's edge at x = 5, so it keeps the first mark's cyan and
  // receives no magenta.
  EXPECT_EQ(Pixel(*img, 8, 5)[0], 255);
  EXPECT_EQ(Pixel(*img, 8, 5)[1], 0);
}

TEST_F(RasterPortTest, ASeparationRendersIntoItsOwnPlane) {
  Ref<ColorSpace> orange = ColorSpace::MakeSeparation("Orange", Space(kQGMFamilyCMYK));
  Ref<Graphic> mark = Mark(QRRect(0, 0, 4, 4), Paint::MakeConstant(orange, {0.5f}));
  Ref<Image> img = RenderMark(*mark, QRMatrix(), false);
  ASSERT_TRUE(img);
  // The buffer takes the separation's own single plane, not the four planes of the CMYK space it
  // was made with.
  EXPECT_EQ(img->Space()->Family(), kQGMFamilyDeviceN);
  EXPECT_EQ(img->Space()->NumComponents(), 1);
  EXPECT_STREQ(img->Space()->Colorant(0), "Orange");
  EXPECT_EQ(Pixel(*img, 2, 2)[0], 128);
}

TEST_F(RasterPortTest, DegenerateMatricesFarCoordinatesAndZeroWidthsDrawNothingBadly) {
  Ref<Paint> black = Paint::MakeConstant(Space(kQGMFamilyGray), {0});
  // A zero scale: nothing starts.
  Ref<Image> img = Image::MakeAlloc({0, 0, 8, 8}, Space(kQGMFamilyGray), 8);
  Ref<RasterPort> raster = RasterPort::Make(img);
  raster->Erase();
  Ref<GraphixRasterPort> port = GraphixRasterPort::Make(raster);
  const int32 area[4] = {0, 0, 8, 8};
  // Starts at 1 so that the 0 expected below must have been written by the call.
  int32 started = 1;
  port->StartDrawingArea(area, QGMMatrix{0, 0, 0, 0, 0, 0}, &started);
  EXPECT_EQ(started, 0);
  // After a refused start the port answers an error to a draw instead of ignoring it.
  EXPECT_EQ(port->DrawGraphic(Mark(QRRect(0, 0, 8, 8), black).get()), kZIBErrState);
  // Points a billion units away, and a hairline: drawn, clipped to the area, no crash.
  port->StartDrawingArea(area, QGMMatrix{}, &started);
  ASSERT_EQ(started, 1);
  EXPECT_EQ(port->DrawGraphic(Mark(QRRect(-1e9, -1e9, 1e9, 4), black).get()), kZIBNoError);
  // The rectangle ends at y = 4: row 2 is black, and row 6 keeps the 255 left by the erase.
  EXPECT_EQ(Pixel(*img, 7, 2)[0], 0);
  EXPECT_EQ(Pixel(*img, 7, 6)[0], 255);
  EXPECT_EQ(port->DrawGraphic(Mark(QRRect(1, 6, 6, 7), black, kQGMPathStroke, 0).get()), kZIBNoError);
  // A mark whose bounds overflow 32-bit device coordinates renders nothing.
  EXPECT_FALSE(RenderMark(*Mark(QRRect(0, 0, 1e10, 1), black), QRMatrix(), false));
  // Here 10 * 1e6 = 1e7 still fits in 32 bits, but a square of that side is far beyond the cap of
  // 4096 x 4096 pixels.
  EXPECT_FALSE(RenderMark(*Mark(QRRect(0, 0, 10, 10), black), QRMatrix::MakeScale(1e6, 1e6), false));
}

}  // namespace

namespace {

using namespace qgm;

// One port and one 64 x 64 gray buffer serve the whole test, so each check sees what the earlier
// draws left behind.
class RasterBadInputTest : public gfxtest::GraphicsTest {};

TEST_F(RasterBadInputTest, DeepGroupsEmptyPathsAndHugePathsRenderWithoutTrouble) {
  Ref<Image> img = Image::MakeAlloc({0, 0, 64, 64}, ColorSpace::MakeDevice(kQGMFamilyGray, false), 8);
  Ref<RasterPort> raster = RasterPort::Make(img);
  raster->Erase();
  Ref<GraphixRasterPort> port = GraphixRasterPort::Make(raster);
  const int32 area[4] = {0, 0, 64, 64};
  int32 started = 0;
  port->StartDrawingArea(area, QGMMatrix{}, &started);
  ASSERT_EQ(started, 1);
  Ref<Paint> black = Paint::MakeConstant(ColorSpace::MakeDevice(kQGMFamilyGray, false), {0});
  // 100,000 nested groups, every one clipping, a leaf at the bottom: the walk is flat and clip masks
  // stop at their depth cap.
  Ref<Graphic> root = Graphic::MakeGroup();
  // A bare pointer to the innermost group so far. It stays valid because root holds the first
  // group and each group holds the next.
  Graphic* at = root.get();
  for (int i = 0; i < 100000; ++i) {
    Graphic::GroupParts parts;
    Graphic::LeafParts clip;
    clip.path = Path::MakeRect(QRRect(0, 0, 32, 64), 0, {});
    parts.clip = Graphic::MakeLeaf(std::move(clip));
    Ref<Graphic> g = Graphic::MakeGroup(std::move(parts));
    // Taken before the move into Append, after which g can no longer be relied on to point to the
    // group.
    Graphic* next = g.get();
    at->Append(std::move(g));
    at = next;
  }
  Graphic::LeafParts leaf;
  leaf.path = Path::MakeRect(QRRect(0, 0, 64, 64), 0, {});
  leaf.colorPaint = black;
  at->Append(Graphic::MakeLeaf(leaf));
  EXPECT_EQ(port->DrawGraphic(root.get()), kZIBNoError);
  // Gray without alpha is one byte per pixel, so in the first row byte 10 is x = 10 and byte 40 is
  // x = 40, on either side of the clip's edge at 32.
  EXPECT_EQ(img->Buffer()->Data()[10], 0) << "inside the clip";
  EXPECT_EQ(img->Buffer()->Data()[40], 255) << "outside the clip";
  // An empty path covers nothing.
  Graphic::LeafParts empty;
  empty.path = Path::MakePlain({}, {}, 0, {});
  empty.colorPaint = black;
  EXPECT_EQ(port->DrawGraphic(Graphic::MakeLeaf(std::move(empty)).get()), kZIBNoError);
  // Still the erased value; an empty path taken to mean the whole area would have turned it to 0.
  EXPECT_EQ(img->Buffer()->Data()[40], 255);
  // A path of a million points zig-zagging across the area.
  constexpr size_t kPoints = 1'000'000;
  std::vector<uint8> ops(kPoints, kQGMLineTo);
  ops[0] = kQGMMoveTo;
  std::vector<float> pts(kPoints * 2);
  // Even points sit at x = 0 and odd ones at 64, so each segment crosses the full width, while y
  // climbs evenly to just under 64: point 500,000 is at y = 32.
  for (size_t i = 0; i < kPoints; ++i) pts[2 * i] = float(i % 2 ? 64 : 0), pts[2 * i + 1] = float(i) * 64.0f / kPoints;
  Graphic::LeafParts zig;
  Path::Style hair;
  hair.lineWidth = 0.01f;
  zig.path = Path::MakePlain(std::move(ops), std::move(pts), kQGMPathStroke, hair);
  zig.colorPaint = black;
  EXPECT_EQ(port->DrawGraphic(Graphic::MakeLeaf(std::move(zig)).get()), kZIBNoError);
}

}  // namespace

// The ports that render: a raster port over an image, a graphix raster port that draws graphics into
// it, and the rasteriser behind it. Coverage comes from cairo (fill rule, stroke width, caps and joins,
// glyph outlines, all through the drawing matrix); colours are composed into the image's interleaved
// 8-bit components in its own space: constant colours converted once, shadings evaluated per pixel,
// images sampled nearest. Host-internal.
#pragma once

#include <vector>

#include "graphics/Graphic.h"
#include "graphics/Image.h"

namespace qgm {

class RasterPort final : public Object {
 public:
  static constexpr Kind kKind = Kind::kRasterPort;
  // Nil unless the image holds 8-bit samples.
  static Ref<RasterPort> Make(Ref<Image> image);
  Image* GetImage() const { return fImage.get(); }
  // Every pixel to no ink (see QGMRasterPortProcs::Erase).
  void Erase();

 private:
  RasterPort() : Object(kKind) {}
  void GiveUpOwned(std::vector<const Object*>& out) override { fImage.GiveTo(out); }
  Ref<Image> fImage;
};

class GraphixRasterPort final : public Object {
 public:
  static constexpr Kind kKind = Kind::kGraphixRasterPort;
  static Ref<GraphixRasterPort> Make(Ref<RasterPort> raster);
  RasterPort* Raster() const { return fRaster.get(); }

  // The device area (pixels, clipped to the image) and the matrix from graphic space to pixels;
  // nothing starts for an empty area or a matrix that is singular or not finite.
  ZIBErr StartDrawingArea(const int32 bounds[4], const QGMMatrix& m, int32* started);
  // Renders a leaf, or the leaves of a group (its matrix, clip and alpha applied), in drawing order.
  ZIBErr DrawGraphic(const Graphic* g);
  ZIBErr EndDrawing();

 private:
  GraphixRasterPort() : Object(kKind) {}
  void GiveUpOwned(std::vector<const Object*>& out) override { fRaster.GiveTo(out); }

  Ref<RasterPort> fRaster;
  bool fStarted = false;
  int32 fArea[4] = {0, 0, 0, 0};
  QGMMatrix fMatrix;
};

// The pixels a mark whose device bounds are `device` covers: left floor(l - 0.5), top floor(t - 0.5),
// right floor(r + 0.5), bottom floor(b + 0.5) (right and bottom exclusive), at least one pixel each
// way. False when a bound is not finite or outside 32-bit coordinates, or when the area is beyond
// kQGMMaxRenderPixels: nothing is rendered beyond the cap.
bool PixelBounds(const QRRect& device, Image::Bounds* out);

// The space a rendering of paint in `space` is made in: an indexed space's base, a separation as an
// N-channel space of itself, a named DeviceN as an N-channel space of its separation components and
// its first process space (CMYK when it has none), any other space as it is; with alpha as asked.
Ref<ColorSpace> RenderSpaceFor(const ColorSpace& space, bool withAlpha);

// Renders one leaf through m (its graphic space to device pixels) into a new 8-bit image of its pixel
// bounds in the render space of its colour paint, erased to no ink first. Nil without a path, a
// colour paint with a space, or pixel bounds.
Ref<Image> RenderMark(const Graphic& leaf, const QRMatrix& m, bool withAlpha);

// Clip masks deeper than this many nested clipping groups are not made; the deeper groups draw
// within the innermost mask that was made.
constexpr size_t kMaxRenderClipDepth = 32;

}  // namespace qgm

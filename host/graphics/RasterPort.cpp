// The rasteriser: cairo coverage masks composed into the image's own components.
#include "graphics/RasterPort.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/ColorConvert.h"
#include "graphics/GlyphOutlines.h"
#include "graphics/Text.h"

namespace qgm {
namespace {

// Device coordinates beyond this distance from the area are pulled in before cairo sees them: its
// fixed-point coordinates overflow near 2^23, and nothing that far off can cover a pixel of a capped
// area anyway.
constexpr double kFarCoordinate = 4.0e6;

bool IsFinite(const QRMatrix& m) {
  return std::isfinite(m.A()) && std::isfinite(m.B()) && std::isfinite(m.C()) && std::isfinite(m.D()) &&
         std::isfinite(m.Tx()) && std::isfinite(m.Ty());
}
// The determinant does not involve the translation, so the entries are tested as well. The lower
// limit refuses matrices that flatten the plane, such as a scale of 0 along one axis; callers
// dereference the inverse only after this test.
bool IsInvertible(const QRMatrix& m) {
  const double det = m.Determinant();
  return IsFinite(m) && std::isfinite(det) && std::abs(det) > 1e-12;
}

// Clamps each axis by itself: (5e6, 10) becomes (4e6, 10).
QRPoint Pull(QRPoint p) {
  return {std::clamp(p.x, -kFarCoordinate, kFarCoordinate), std::clamp(p.y, -kFarCoordinate, kFarCoordinate)};
}

// The outline of a plain path in device space (points mapped by `toDevice`, pulled in).
void AddPlainPath(cairo_t* cr, const Path& path, const QRMatrix& toDevice) {
  const std::vector<float>& pts = path.Points();
  size_t i = 0;
  // Takes the next pair without a bounds test, since Path::MakePlain has matched the number of
  // points to the ops.
  auto next = [&]() {
    const QRPoint p = Pull(toDevice.Transform(QRPoint{pts[i], pts[i + 1]}));
    i += 2;
    return p;
  };
  for (uint8 op : path.Ops()) {
    switch (op) {
      case kQGMMoveTo: {
        const QRPoint p = next();
        cairo_move_to(cr, p.x, p.y);
        break;
      }
      case kQGMLineTo: {
        const QRPoint p = next();
        cairo_line_to(cr, p.x, p.y);
        break;
      }
      case kQGMCurveTo: {
        // Declarators are evaluated left to right, so a, b and c take the points in order. Written
        // as arguments of one call, the order would be unspecified.
        const QRPoint a = next(), b = next(), c = next();
        cairo_curve_to(cr, a.x, a.y, b.x, b.y, c.x, c.y);
        break;
      }
      case kQGMClosePath:
        cairo_close_path(cr);
        break;
      default:
        break;
    }
  }
}

// Coverage of `path` drawn through `toDevice` (graphic space to area pixels, the area's origin at
// 0, 0) into `mask` (w x h, one byte per pixel, cleared first). False when nothing can cover.
bool Coverage(const Path& path, const QRMatrix& toDevice, int32 w, int32 h, std::vector<uint8>& mask) {
  // On this return the mask keeps its old size and content, so a caller must not read it after
  // false.
  if (!IsInvertible(toDevice)) return false;
  // Cairo pads A8 rows to a multiple of four bytes: a width of 5 gives a stride of 8.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
  if (stride <= 0) return false;
  mask.assign(size_t(stride) * size_t(h), 0);
  // The surface borrows the mask's memory, so the vector must not be resized until the surface is
  // destroyed below.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(mask.data(), CAIRO_FORMAT_A8, w, h, stride);
  cairo_t* cr = cairo_create(surface);
  bool drawn = false;
  if (path.Type() == kQGMPathText) {
    const auto* text = static_cast<const Text*>(path.Text());
    drawn = text && AddGlyphOutlines(cr, *text, ToQRMatrix(path.TextMatrix()).Then(toDevice));
    if (drawn) {
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
      cairo_fill(cr);
    }
  } else if (!path.Ops().empty()) {
    const Path::Style& st = path.GetStyle();
    if (path.IsStroke()) {
      // The stroke is made in the path's own space so that its width follows the matrix.
      QRRect b;
      // Cairo may do the mapping itself only if the whole stroked box is within range. A path
      // without points has no bounds and counts as not near.
      const bool near = path.Bounds(toDevice, &b) && std::abs(b.Left()) < kFarCoordinate &&
                        std::abs(b.Right()) < kFarCoordinate && std::abs(b.Top()) < kFarCoordinate &&
                        std::abs(b.Bottom()) < kFarCoordinate;
      cairo_set_line_cap(cr, st.cap == kQGMRoundCap    ? CAIRO_LINE_CAP_ROUND
                             : st.cap == kQGMSquareCap ? CAIRO_LINE_CAP_SQUARE
                                                       : CAIRO_LINE_CAP_BUTT);
      cairo_set_line_join(cr, st.join == kQGMRoundJoin   ? CAIRO_LINE_JOIN_ROUND
                              : st.join == kQGMBevelJoin ? CAIRO_LINE_JOIN_BEVEL
                                                         : CAIRO_LINE_JOIN_MITER);
      cairo_set_miter_limit(cr, std::max(1.0f, st.miterLimit));
      if (near) {
        cairo_matrix_t cm;
        cairo_matrix_init(&cm, toDevice.A(), toDevice.B(), toDevice.C(), toDevice.D(), toDevice.Tx(),
                          toDevice.Ty());
        cairo_set_matrix(cr, &cm);
        // Identity, because the matrix just set on cr maps the points; passing toDevice as well
        // would apply it twice.
        AddPlainPath(cr, path, QRMatrix());
        cairo_set_line_width(cr, std::max(0.0f, st.lineWidth));
      } else {
        AddPlainPath(cr, path, toDevice);
        // Points already in device space need one width for all directions, so it is scaled by the
        // square root of the area scale. Scales of 2 and 8 give sqrt(16) = 4, and a line of width
        // 3 becomes 12 pixels wide.
        const double scale = std::sqrt(std::abs(toDevice.Determinant()));
        cairo_set_line_width(cr, std::min(std::max(0.0f, st.lineWidth) * scale, kFarCoordinate));
      }
      // A zero-width line is drawn as thin as a device can show it.
      if (st.lineWidth <= 0) {
        // Cairo shapes the pen by the matrix current at stroke time, while the outline is already
        // stored in device space. Resetting the matrix therefore leaves the outline where it is
        // and makes the width one pixel.
        cairo_identity_matrix(cr);
        cairo_set_line_width(cr, 1.0);
      }
      cairo_stroke(cr);
    } else {
      AddPlainPath(cr, path, toDevice);
      cairo_set_fill_rule(cr, (path.Flags() & kQGMPathEvenOdd) ? CAIRO_FILL_RULE_EVEN_ODD
                                                                : CAIRO_FILL_RULE_WINDING);
      cairo_fill(cr);
    }
    drawn = true;
  }
  // Cairo must finish its drawing before the bytes are read directly, and the status has to be
  // fetched before cr is destroyed.
  cairo_surface_flush(surface);
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  // Rows are stride apart in cairo's mask; the composer reads them so.
  return drawn && ok;
}

// The colour of a paint at one device pixel, in the render space.
class Source {
 public:
  // Keeps references to the paint and the render space, so both must outlive the source. A matrix
  // that cannot be inverted turns the source into none, even for a constant colour.
  Source(const Paint& paint, const QRMatrix& paintToDevice, const ColorSpace& render)
      : fPaint(paint), fRender(render) {
    fValid = IsInvertible(paintToDevice);
    if (fValid) fDeviceToPaint = *paintToDevice.Inverse();
    switch (paint.Type()) {
      case kQGMPaintConstant:
        // Converted once here, as the colour is the same at every pixel.
        ConvertColor(*paint.Space(), paint.Values().data(), render, fConstant);
        fKind = kConstant;
        break;
      case kQGMPaintAxialShading:
      case kQGMPaintRadialShading:
        fKind = paint.Space() ? kShading : kNone;
        break;
      case kQGMPaintImage:
        if (paint.GetImage()) {
          fImage = paint.GetImage();
          fKind = ImageMapping(ToQRMatrix(paint.ImageMatrix()).Then(paintToDevice)) ? kImage : kNone;
        }
        break;
      case kQGMPaintEPS:
        if (const EPSContainer* eps = paint.Container(); eps && eps->Proxy()) {
          // The proxy covers the bounding box.
          fImage = eps->Proxy();
          const float* bb = eps->BoundingBox();
          const double iw = double(fImage->GetBounds().Width()), ih = double(fImage->GetBounds().Height());
          // A proxy of 200 x 100 samples over the box 10, 20, 110, 70 gets scales of 0.5 and the
          // offset (10, 20), so (200, 100) lands on (110, 70). An empty proxy divides by zero, and
          // the non-finite scale then fails IsInvertible, which leaves kNone.
          const QRMatrix proxyToBox((bb[2] - bb[0]) / iw, 0, 0, (bb[3] - bb[1]) / ih, bb[0], bb[1]);
          fKind = ImageMapping(proxyToBox.Then(paintToDevice)) ? kImage : kNone;
        }
        break;
      default:
        fKind = kNone;  // patterns and paints of other types leave no colour of their own
        break;
    }
  }

  bool IsNone() const { return fKind == kNone || !fValid; }

  // Values of the render space's colour components at the centre of pixel (x, y); false where the
  // paint does not reach (outside an image, beyond a shading that does not extend).
  bool At(int32 x, int32 y, std::vector<float>& out) {
    switch (fKind) {
      case kConstant:
        out = fConstant;
        return true;
      case kShading: {
        const QRPoint p = fDeviceToPaint.Transform(QRPoint{x + 0.5, y + 0.5});
        double t = 0;
        if (!ShadingParameter(p, &t)) return false;
        fPaint.ShadingColor(t, fScratch);
        ConvertColor(*fPaint.Space(), fScratch.data(), fRender, out);
        return true;
      }
      case kImage: {
        const QRPoint p = fDeviceToImage.Transform(QRPoint{x + 0.5, y + 0.5});
        const Image::Bounds& b = fImage->GetBounds();
        // The negated form refuses NaN coordinates too. Right and bottom edges are exclusive, so
        // the truncated ix and iy stay inside the image; 3.9 reads column 3, without smoothing
        // between samples.
        if (!(p.x >= 0 && p.y >= 0 && p.x < double(b.Width()) && p.y < double(b.Height()))) return false;
        const int64 ix = int64(p.x), iy = int64(p.y);
        const ColorSpace& s = *fImage->Space();
        const int32 n = s.NumColorComponents();
        fScratch.resize(size_t(n));
        for (int32 c = 0; c < n; ++c) {
          float v = fImage->Sample(ix, iy, c);
          // Inversion works on the 0 to 1 fraction and so comes before the scaling below: in a
          // 4-bit indexed image 0.2 becomes 0.8, and 0.8 * 15 = 12 is the entry looked up.
          if (fPaint.Decode()) v = 1 - v;
          // An indexed image's sample is an entry number, not a fraction.
          if (s.Family() == kQGMFamilyIndexed) v = std::round(v * float((1 << fImage->BitsPerComponent()) - 1));
          else if (s.Family() == kQGMFamilyLab && c > 0) v = v * 2 - 1;
          fScratch[size_t(c)] = v;
        }
        ConvertColor(s, fScratch.data(), fRender, out);
        return true;
      }
      default:
        return false;
    }
  }

 private:
  enum Kind { kNone, kConstant, kShading, kImage };

  // Stores the inverse on the way, so fDeviceToImage has meaning only after a true result.
  bool ImageMapping(const QRMatrix& imageToDevice) {
    if (!IsInvertible(imageToDevice)) return false;
    fDeviceToImage = *imageToDevice.Inverse();
    return true;
  }

  // Pins t to the end it has passed if the shading extends there: 1.3 becomes 1 with ExtendEnd.
  // Otherwise false, and the pixel gets no colour.
  bool Extend(double* t) const {
    if (*t < 0) {
      if (!fPaint.ExtendStart()) return false;
      *t = 0;
    } else if (*t > 1) {
      if (!fPaint.ExtendEnd()) return false;
      *t = 1;
    }
    return true;
  }

  bool ShadingParameter(QRPoint p, double* t) const {
    const float* k = fPaint.Coords();
    if (fPaint.Type() == kQGMPaintAxialShading) {
      // Projects p onto the line between the ends. From (0, 0) to (100, 0), the point (25, 40)
      // gives 25 * 100 / 10000 = 0.25; its distance from the line does not matter.
      const double dx = k[2] - k[0], dy = k[3] - k[1];
      const double len2 = dx * dx + dy * dy;
      // A shading whose two ends meet has one colour: the start's.
      *t = len2 > 0 ? ((p.x - k[0]) * dx + (p.y - k[1]) * dy) / len2 : 0;
      return Extend(t);
    }
    // Radial: the largest t whose circle, centre c0 + t (c1 - c0) and radius r0 + t (r1 - r0) >= 0,
    // passes through p.
    const double cdx = k[3] - k[0], cdy = k[4] - k[1], dr = k[5] - k[2];
    const double px = p.x - k[0], py = p.y - k[1];
    // Setting the distance from p to the moving centre equal to the moving radius gives a t^2 - 2
    // b t + c = 0. For circles around (0, 0) with radius 0 growing to 10 and p at (3, 4), a =
    // -100, b = 0 and c = 25, with roots 0.5 and -0.5; at 0.5 the radius is 5, the distance of p.
    const double a = cdx * cdx + cdy * cdy - dr * dr;
    const double b = px * cdx + py * cdy + k[2] * dr;
    const double c = px * px + py * py - double(k[2]) * k[2];
    std::vector<double> roots;
    // a vanishes when the radius changes by as much as the centre moves, which leaves a linear
    // equation. If b vanishes too, as for two identical circles, there is no root and no colour.
    if (std::abs(a) < 1e-12) {
      if (std::abs(b) > 1e-12) roots.push_back(c / (2 * b));
    } else {
      const double disc = b * b - a * c;
      if (disc < 0) return false;
      const double s = std::sqrt(disc);
      roots.push_back((b + s) / a);
      roots.push_back((b - s) / a);
      // Dividing by a negative a reverses the order, and the loop below needs the larger root
      // first.
      if (roots[0] < roots[1]) std::swap(roots[0], roots[1]);
    }
    for (double r : roots) {
      // The radius is tested at the unpinned root. If the larger root has a negative radius or
      // lies past an end that does not extend, the smaller one still gets its chance.
      if (k[2] + r * dr < 0) continue;
      double tt = r;
      if (!Extend(&tt)) continue;
      *t = tt;
      return true;
    }
    return false;
  }

  const Paint& fPaint;
  const ColorSpace& fRender;
  Kind fKind = kNone;
  bool fValid = false;
  QRMatrix fDeviceToPaint, fDeviceToImage;
  const Image* fImage = nullptr;
  std::vector<float> fConstant, fScratch;
};

// A constant alpha paint's first value, else 1: alpha paints of other kinds are not evaluated.
float AlphaOf(const Paint* alphaPaint) {
  if (!alphaPaint || alphaPaint->Type() != kQGMPaintConstant || alphaPaint->Values().empty()) return 1.0f;
  return std::clamp(alphaPaint->Values()[0], 0.0f, 1.0f);
}

}  // namespace

Ref<RasterPort> RasterPort::Make(Ref<Image> image) {
  // Erase and DrawGraphic write each sample as one byte straight into the buffer, so other depths
  // are refused.
  if (!image || image->BitsPerComponent() != 8 || !image->Buffer()) return nullptr;
  Ref<RasterPort> p(new RasterPort);
  p->fImage = std::move(image);
  return p;
}

// Sets full light in Gray and RGB, 255 with two neutral 128s in Lab, and zero in other families,
// which is no ink in CMYK. An alpha byte lies past the colour components and stays 0, so an erased
// image with alpha is fully transparent.
void RasterPort::Erase() {
  const ColorSpace& s = *fImage->Space();
  const int32 n = s.NumComponents();
  std::vector<uint8> pixel(size_t(n), 0);
  for (int32 c = 0; c < s.NumColorComponents(); ++c) {
    switch (s.Family()) {
      case kQGMFamilyGray:
      case kQGMFamilyRGB:
        pixel[size_t(c)] = 255;
        break;
      case kQGMFamilyLab:
        pixel[size_t(c)] = c == 0 ? 255 : 128;
        break;
      default:
        break;
    }
  }
  const Image::Bounds& b = fImage->GetBounds();
  uint8* base = fImage->Buffer()->Data();
  for (int64 y = 0; y < b.Height(); ++y) {
    uint8* row = base + uint64(y) * fImage->ByteWidth();
    for (int64 x = 0; x < b.Width(); ++x) std::memcpy(row + x * n, pixel.data(), size_t(n));
  }
}

Ref<GraphixRasterPort> GraphixRasterPort::Make(Ref<RasterPort> raster) {
  if (!raster) return nullptr;
  Ref<GraphixRasterPort> p(new GraphixRasterPort);
  p->fRaster = std::move(raster);
  return p;
}

// Limits the area to the image: bounds of -5, 0, 50, 50 on an image of 0, 0, 40, 40 leave 0, 0,
// 40, 40. An empty area or an uninvertible matrix is no error; it reports 0 through started, and
// DrawGraphic then returns kZIBErrState.
ZIBErr GraphixRasterPort::StartDrawingArea(const int32 bounds[4], const QGMMatrix& m, int32* started) {
  if (!bounds) return kZIBErrNilArgument;
  const Image::Bounds& ib = fRaster->GetImage()->GetBounds();
  fArea[0] = std::max(bounds[0], ib.left);
  fArea[1] = std::max(bounds[1], ib.top);
  fArea[2] = std::min(bounds[2], ib.right);
  fArea[3] = std::min(bounds[3], ib.bottom);
  fMatrix = m;
  fStarted = fArea[2] > fArea[0] && fArea[3] > fArea[1] && IsInvertible(ToQRMatrix(m));
  if (started) *started = fStarted ? 1 : 0;
  return kZIBNoError;
}

ZIBErr GraphixRasterPort::EndDrawing() {
  fStarted = false;
  return kZIBNoError;
}

// Needs a started area. Groups are walked depth first on an explicit stack, so deep nesting does
// not use up the call stack, and children are drawn in order, later ones over earlier ones.
ZIBErr GraphixRasterPort::DrawGraphic(const Graphic* g) {
  if (!g) return kZIBErrNilArgument;
  if (!fStarted) return kZIBErrState;
  Image& img = *fRaster->GetImage();
  const ColorSpace& space = *img.Space();
  const Image::Bounds& ib = img.GetBounds();
  const int32 w = fArea[2] - fArea[0], h = fArea[3] - fArea[1];
  // Widened to 64 bits before the product, and tested before any mask of this size is allocated.
  if (int64(w) * h > kQGMMaxRenderPixels) return kZIBErrNoMemory;
  const int32 ncolor = space.NumColorComponents();
  const int32 bpp = space.NumComponents();
  const bool hasAlpha = space.HasAlpha();
  // Area pixels from (0, 0): the device matrix then the area's origin.
  const QRMatrix toArea = ToQRMatrix(fMatrix).Then(QRMatrix::MakeTranslate(-fArea[0], -fArea[1]));
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);

  // One open group of the walk. The clip is an index and not a pointer because masks may move its
  // elements as it grows.
  struct Frame {
    const Graphic* group;
    size_t next;
    QRMatrix toArea;  // the group's content space to area pixels
    float alpha;
    size_t clip;  // index + 1 into masks; 0: none
    bool ownsMask;
  };
  std::vector<std::vector<uint8>> masks;
  std::vector<Frame> stack;
  // Reused from leaf to leaf to save allocations; Coverage clears it before drawing.
  std::vector<uint8> cover;
  std::vector<float> color;

  auto drawLeaf = [&](const Graphic& leaf, const QRMatrix& parentToArea, float groupAlpha, size_t clip) {
    const Graphic::LeafParts& p = leaf.Leaf();
    if (!p.path || !p.colorPaint) return;
    if (!Coverage(*p.path, ToQRMatrix(p.pathMatrix).Then(parentToArea), w, h, cover)) return;
    Source source(*p.colorPaint, ToQRMatrix(p.colorMatrix).Then(parentToArea), space);
    if (source.IsNone()) return;
    const float alpha = std::clamp(p.alpha, 0.0f, 1.0f) * groupAlpha * AlphaOf(p.alphaPaint.get());
    // In an additive space a zero means dark, not an absence of ink, so overprint counts only in
    // subtractive ones.
    const bool overprint = p.overprint && space.IsSubtractive();
    const uint8* clipMask = clip ? masks[clip - 1].data() : nullptr;
    for (int32 y = 0; y < h; ++y) {
      const uint8* crow = cover.data() + size_t(y) * size_t(stride);
      // Turns area rows into image rows: an area starting at 10 in an image whose top is 4 begins
      // at row 6.
      uint8* drow = img.Buffer()->Data() + uint64(fArea[1] - ib.top + y) * img.ByteWidth() +
                    uint64(fArea[0] - ib.left) * uint64(bpp);
      for (int32 x = 0; x < w; ++x) {
        uint32 c = crow[x];
        // Both masks are made with the same w and h and so share the stride. Coverage 200 under a
        // clip of 128 gives 200 * 128 / 255 = 100.
        if (clipMask) c = c * clipMask[size_t(y) * size_t(stride) + size_t(x)] / 255;
        if (c == 0) continue;
        if (!source.At(x, y, color)) continue;
        const float a = float(c) / 255.0f * alpha;
        if (a <= 0) continue;
        uint8* px = drow + size_t(x) * size_t(bpp);
        for (int32 k = 0; k < ncolor; ++k) {
          // Overprinting keeps the plates this paint leaves at no ink.
          if (overprint && color[size_t(k)] <= 0) continue;
          const float s = float(ToSample(space, k, color[size_t(k)]));
          // Moves the stored sample toward the paint's: 200 under a sample of 100 at a = 0.25
          // becomes 150 + 25 = 175.
          px[k] = uint8(std::lround(px[k] * (1 - a) + s * a));
        }
        // Alpha follows the colour components and builds up: 128 under a = 0.5 becomes 127.5 + 64
        // = 191.5, rounded to 192.
        if (hasAlpha) px[ncolor] = uint8(std::lround(a * 255 + px[ncolor] * (1 - a)));
      }
    }
  };

  if (g->Type() == kQGMGraphicLeaf) {
    drawLeaf(*g, toArea, 1.0f, 0);
    return kZIBNoError;
  }
  if (g->Type() != kQGMGraphicGroup) return kZIBNoError;

  auto openGroup = [&](const Graphic& grp, const QRMatrix& parentToArea, float alpha, size_t clip) {
    const Graphic::GroupParts& gp = grp.Group();
    // The clip path is mapped through this matrix as well, so it moves with the group's content.
    const QRMatrix contentToArea = ToQRMatrix(gp.matrix).Then(parentToArea);
    size_t myClip = clip;
    const Graphic* clipLeaf = gp.clip.get();
    // Every mask takes stride * h bytes, so the number held at once is capped.
    if (clipLeaf && clipLeaf->Leaf().path && masks.size() < kMaxRenderClipDepth) {
      std::vector<uint8> m;
      // A clip that covers nothing hides the group's content. Coverage can return before it sizes
      // m, and the zero fill also gives m the full size that the indexing here and in drawLeaf
      // counts on.
      if (!Coverage(*clipLeaf->Leaf().path, ToQRMatrix(clipLeaf->Leaf().pathMatrix).Then(contentToArea), w, h, m))
        m.assign(size_t(stride) * size_t(h), 0);
      if (clip) {
        const std::vector<uint8>& outer = masks[clip - 1];
        // Multiplying in the outer mask makes each mask complete by itself, so a leaf needs to
        // look at only one.
        for (size_t i = 0; i < m.size(); ++i) m[i] = uint8(uint32(m[i]) * outer[i] / 255);
      }
      masks.push_back(std::move(m));
      myClip = masks.size();
    }
    // Alphas multiply on the way down: a group at 0.5 inside another at 0.5 draws its leaves at
    // 0.25.
    stack.push_back({&grp, 0, contentToArea, alpha * std::clamp(gp.alpha, 0.0f, 1.0f), myClip, myClip != clip});
  };

  openGroup(*g, toArea, 1.0f, 0);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.group->Children().size()) {
      // Masks are made in stack order, so the innermost group's mask is the last one.
      if (top.ownsMask) masks.pop_back();
      stack.pop_back();
      continue;
    }
    const Graphic* child = top.group->Children()[top.next++].get();
    // Copied out because openGroup pushes onto the stack, which may move the frames and leave top
    // dangling; next was advanced above for the same reason.
    const QRMatrix m = top.toArea;
    const float alpha = top.alpha;
    const size_t clip = top.clip;
    if (child->Type() == kQGMGraphicLeaf) drawLeaf(*child, m, alpha, clip);
    else if (child->Type() == kQGMGraphicGroup) openGroup(*child, m, alpha, clip);
  }
  return kZIBNoError;
}

// Finds the pixel box for a device rectangle: 10.2 to 20.7 becomes 9 to 21, the right end
// exclusive. False for bounds that are not finite, do not fit an int32 or hold more than
// kQGMMaxRenderPixels pixels, with `out` left as it was.
bool PixelBounds(const QRRect& device, Image::Bounds* out) {
  const double l = std::floor(device.Left() - 0.5), t = std::floor(device.Top() - 0.5);
  double r = std::floor(device.Right() + 0.5), b = std::floor(device.Bottom() + 0.5);
  // The upper limit stops one short of INT32_MAX, which leaves room for the l + 1 and t + 1 below.
  auto fits = [](double v) { return std::isfinite(v) && v >= double(INT32_MIN) && v <= double(INT32_MAX) - 1; };
  if (!fits(l) || !fits(t) || !fits(r) || !fits(b)) return false;
  if (l >= r) r = l + 1;
  if (t >= b) b = t + 1;
  if ((r - l) * (b - t) > double(kQGMMaxRenderPixels)) return false;
  *out = Image::Bounds{int32(l), int32(t), int32(r), int32(b)};
  return true;
}

// Chooses a space in which samples can be blended. Indexed colours go to their base, as a mean of
// two entry numbers is no colour between them; single separations become an n-channel space of
// one. Nil for families not handled here.
Ref<ColorSpace> RenderSpaceFor(const ColorSpace& space, bool withAlpha) {
  Ref<ColorSpace> result;
  switch (space.Family()) {
    case kQGMFamilyIndexed:
      if (!space.Base()) return nullptr;
      result = space.Base()->CloneAlpha(withAlpha);
      break;
    case kQGMFamilySeparation: {
      auto list = Make<ColorSpaceList>();
      // Parts go in without alpha, because withAlpha gives the combined space its one alpha
      // channel.
      list->Append(space.CloneAlpha(false));
      result = ColorSpace::MakeNChannel(std::move(list), withAlpha);
      break;
    }
    case kQGMFamilyDeviceN: {
      if (space.NChannelList()) {
        result = space.CloneAlpha(withAlpha);
        break;
      }
      // A named DeviceN: its separation components and its first other component space, else CMYK.
      auto list = Make<ColorSpaceList>();
      bool process = false;
      for (int32 c = 0; c < space.NumColorComponents(); ++c) {
        const ColorSpace* part = nullptr;
        int32 plate = -1;
        space.NChannelDef(c, &part, &plate);
        if (!part) continue;
        if (part->Family() == kQGMFamilySeparation) list->Append(part->CloneAlpha(false));
        else if (!process) {
          list->Append(part->CloneAlpha(false));
          process = true;
        }
      }
      // An n-channel space needs some component, so a DeviceN that yields no parts falls back to
      // CMYK.
      if (list->Count() == 0) list->Append(ColorSpace::MakeDevice(kQGMFamilyCMYK, false));
      result = ColorSpace::MakeNChannel(std::move(list), withAlpha);
      break;
    }
    case kQGMFamilyGray:
    case kQGMFamilyRGB:
    case kQGMFamilyCMYK:
    case kQGMFamilyLab:
      result = space.CloneAlpha(withAlpha);
      break;
    default:
      return nullptr;
  }
  return result;
}

// Renders one leaf into a new 8-bit image just large enough for it: choose the space, measure,
// allocate, erase, draw. Nil for a graphic that is no leaf, a paint without a space, a path
// without bounds or one too large.
Ref<Image> RenderMark(const Graphic& leaf, const QRMatrix& m, bool withAlpha) {
  if (leaf.Type() != kQGMGraphicLeaf) return nullptr;
  const Graphic::LeafParts& p = leaf.Leaf();
  if (!p.path || !p.colorPaint || !p.colorPaint->Space()) return nullptr;
  Ref<ColorSpace> render = RenderSpaceFor(*p.colorPaint->Space(), withAlpha);
  if (!render) return nullptr;
  QRRect device;
  Image::Bounds b;
  // Combines the matrices as DrawGraphic will, so the measured box matches where the mark is
  // drawn.
  if (!p.path->Bounds(ToQRMatrix(p.pathMatrix).Then(m), &device) || !PixelBounds(device, &b)) return nullptr;
  Ref<Image> image = Image::MakeAlloc(b, std::move(render), 8);
  if (!image) return nullptr;
  // Passes a second reference, as the image is still needed for the return.
  Ref<RasterPort> raster = RasterPort::Make(image);
  raster->Erase();
  Ref<GraphixRasterPort> port = GraphixRasterPort::Make(raster);
  const int32 area[4] = {b.left, b.top, b.right, b.bottom};
  int32 started = 0;
  port->StartDrawingArea(area, ToQGMMatrix(m), &started);
  // If no area was started, the erased image is returned as it is; a drawing error drops it.
  if (started && port->DrawGraphic(&leaf) != kZIBNoError) return nullptr;
  port->EndDrawing();
  return image;
}

}  // namespace qgm

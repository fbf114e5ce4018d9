// Paints: checked construction and the colours of shadings.
#include "graphics/Paint.h"

#include <algorithm>
#include <cmath>

#include "graphics/Graphic.h"

namespace qgm {

// Builds paints through static makers that check their arguments before allocating and return nil
// on a bad one, so a finished paint has parameters that fit its type. The two gradient makers
// share MakeShading, and ShadingColor later reads the stops it accepted without testing their
// widths again. Fields a type does not use keep their defaults, so a reader picks the accessors by
// Type().
Paint::Paint() : Object(kKind) {}
Paint::~Paint() = default;

// Nil holders add nothing, so one list serves all paint types. A counted field missing here would
// still be released, but by its holder's destructor while the paint is being deleted.
void Paint::GiveUpOwned(std::vector<const Object*>& out) {
  fSpace.GiveTo(out);
  fImage.GiveTo(out);
  fGroup.GiveTo(out);
  fList.GiveTo(out);
  fEPS.GiveTo(out);
}

Ref<Paint> Paint::MakeConstant(Ref<ColorSpace> space, std::vector<float> values) {
  // Colour conversion later reads the values through a bare pointer, so the count has to match: a
  // space with 4 components takes exactly 4 values.
  if (!space || int32(values.size()) != space->NumColorComponents()) return nullptr;
  for (float v : values) {
    if (!std::isfinite(v)) return nullptr;
  }
  Ref<Paint> p(new Paint);
  p->fType = kQGMPaintConstant;
  p->fSpace = std::move(space);
  p->fValues = std::move(values);
  return p;
}

Ref<Paint> Paint::MakeImage(Ref<Image> image, const QGMMatrix& imageMatrix, bool decode) {
  if (!image) return nullptr;
  Ref<Paint> p(new Paint);
  p->fType = kQGMPaintImage;
  // Reads the image before the move on the next line empties the holder.
  p->fSpace = Ref<ColorSpace>::Share(image->Space());
  p->fImage = std::move(image);
  p->fMatrix = imageMatrix;
  p->fDecode = decode;
  return p;
}

Ref<Paint> Paint::MakePattern(Ref<Graphic> group, const QGMMatrix& patternMatrix) {
  if (!group || group->Type() != kQGMGraphicGroup) return nullptr;
  Ref<Paint> p(new Paint);
  p->fType = kQGMPaintPattern;
  p->fGroup = std::move(group);
  p->fMatrix = patternMatrix;
  return p;
}

Ref<Paint> Paint::MakePattern(Ref<DisplayList> list, const QGMMatrix& patternMatrix) {
  if (!list) return nullptr;
  Ref<Paint> p(new Paint);
  p->fType = kQGMPaintPattern;
  p->fList = std::move(list);
  p->fMatrix = patternMatrix;
  return p;
}

Ref<Paint> Paint::MakeShading(int32 type, Ref<ColorSpace> space, const float* coords, int32 ncoords,
                              std::vector<Stop> stops, bool extendStart, bool extendEnd) {
  if (!space || !coords || stops.empty()) return nullptr;
  const size_t n = size_t(space->NumColorComponents());
  float last = 0;
  for (const Stop& s : stops) {
    // With last starting at 0, a negative position fails the same test as a decreasing one: 0,
    // 0.6, 0.4 is refused at 0.4. Equal neighbours pass and make a hard colour step.
    if (!std::isfinite(s.position) || s.position < last || s.position > 1 || s.values.size() != n) return nullptr;
    for (float v : s.values) {
      if (!std::isfinite(v)) return nullptr;
    }
    last = s.position;
  }
  for (int32 i = 0; i < ncoords; ++i) {
    if (!std::isfinite(coords[i])) return nullptr;
  }
  Ref<Paint> p(new Paint);
  p->fType = type;
  p->fSpace = std::move(space);
  std::copy(coords, coords + ncoords, p->fCoords);
  p->fStops = std::move(stops);
  p->fExtendStart = extendStart;
  p->fExtendEnd = extendEnd;
  return p;
}

Ref<Paint> Paint::MakeAxial(Ref<ColorSpace> space, const float coords[4], std::vector<Stop> stops,
                            bool extendStart, bool extendEnd) {
  return MakeShading(kQGMPaintAxialShading, std::move(space), coords, 4, std::move(stops), extendStart, extendEnd);
}

Ref<Paint> Paint::MakeRadial(Ref<ColorSpace> space, const float coords[6], std::vector<Stop> stops,
                             bool extendStart, bool extendEnd) {
  // Nil coords get past this test and are refused by MakeShading.
  if (coords && (coords[2] < 0 || coords[5] < 0)) return nullptr;
  return MakeShading(kQGMPaintRadialShading, std::move(space), coords, 6, std::move(stops), extendStart,
                     extendEnd);
}

Ref<Paint> Paint::MakeEPS(Ref<EPSContainer> container) {
  if (!container) return nullptr;
  Ref<Paint> p(new Paint);
  p->fType = kQGMPaintEPS;
  // A container without a proxy leaves the space nil, and RenderMark returns nil for such a paint.
  if (Image* proxy = container->Proxy()) p->fSpace = Ref<ColorSpace>::Share(proxy->Space());
  p->fEPS = std::move(container);
  return p;
}

Ref<Paint> Paint::MakeOther(int32 type, Ref<ColorSpace> space) {
  switch (type) {
    case kQGMPaintConstant:
    case kQGMPaintImage:
    case kQGMPaintPattern:
    case kQGMPaintAxialShading:
    case kQGMPaintRadialShading:
    case kQGMPaintEPS:
      return nullptr;
    default:
      break;
  }
  if (type < 0) return nullptr;
  Ref<Paint> p(new Paint);
  p->fType = type;
  p->fSpace = std::move(space);
  return p;
}

void Paint::ShadingColor(double t, std::vector<float>& out) const {
  out.clear();
  if (fStops.empty()) return;
  // A NaN would slip through the comparisons below into the interpolation, so a non-finite t
  // counts as the start.
  if (!std::isfinite(t)) t = 0;
  const Stop& first = fStops.front();
  const Stop& last = fStops.back();
  if (fStops.size() == 1 || t <= first.position) {
    out = first.values;
    return;
  }
  if (t >= last.position) {
    out = last.values;
    return;
  }
  for (size_t i = 1; i < fStops.size(); ++i) {
    const Stop& a = fStops[i - 1];
    const Stop& b = fStops[i];
    // Skips pairs until b is at or past t. With stops at 0.2 and 0.7, t = 0.3 gives f = 0.1 / 0.5
    // = 0.2, a fifth of the way from a to b. Where two stops share position 0.5, t = 0.5 takes the
    // first one's colour.
    if (t > b.position) continue;
    const double span = b.position - a.position;
    const double f = span > 0 ? (t - a.position) / span : 1.0;
    out.resize(a.values.size());
    for (size_t c = 0; c < a.values.size(); ++c) out[c] = float(a.values[c] + (b.values[c] - a.values[c]) * f);
    return;
  }
  out = last.values;
}

}  // namespace qgm

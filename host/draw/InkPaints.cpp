// Paints of swatches and gradients.
#include "draw/InkPaints.h"

#include <algorithm>
#include <cmath>

#include "document/DocumentData.h"
#include "document/DocumentFile.h"
#include "document/DocumentModel.h"
#include "host/ISwatch.h"
#include "host/ISwatchList.h"

namespace hostdraw {
namespace {

using qgm::ColorSpace;
using qgm::Ref;

// Maps a swatch's colour model to the graphics manager's family. An unknown model gives -1, which
// callers must test for before making a device space.
int32 FamilyOf(int32 model) {
  switch (model) {
    case ISwatch::kCMYK:
      return kQGMFamilyCMYK;
    case ISwatch::kRGB:
      return kQGMFamilyRGB;
    case ISwatch::kLab:
      return kQGMFamilyLab;
    case ISwatch::kGray:
      return kQGMFamilyGray;
    default:
      return -1;
  }
}

// The process values in the graphics manager's units (see ColorConvert.h) at the tint: inks scale
// down, light and Lab move toward paper white.
bool ProcessValues(int32 model, const std::vector<double>& v, double tint, std::vector<float>* out) {
  // Tint is a percentage, clamped so that 150 acts as 100. The count of values is checked before
  // anything is appended, so a refusal leaves the output untouched.
  const double t = std::clamp(tint, 0.0, 100.0) / 100.0;
  switch (model) {
    case ISwatch::kCMYK:
      if (v.size() != 4) return false;
      // Cyan 50 at tint 40 becomes 0.5 * 0.4 = 0.2.
      for (double c : v) out->push_back(float(std::clamp(c, 0.0, 100.0) / 100.0 * t));
      return true;
    case ISwatch::kGray:
      if (v.size() != 1) return false;
      // The swatch's gray counts ink while the output counts light, so it is inverted: gray 100 at
      // tint 50 gives 0.5, and gray 0 gives 1 at any tint.
      out->push_back(float(1 - std::clamp(v[0], 0.0, 100.0) / 100.0 * t));
      return true;
    case ISwatch::kRGB:
      if (v.size() != 3) return false;
      // The distance from white is what the tint scales: a channel of 0 at tint 25 gives 1 - 0.25
      // = 0.75.
      for (double c : v) out->push_back(float(1 - t * (1 - std::clamp(c, 0.0, 255.0) / 255.0)));
      return true;
    case ISwatch::kLab:
      if (v.size() != 3) return false;
      // Lightness 40 at tint 50 moves halfway to 100, giving 70 and so 0.7. The two colour axes
      // below shrink toward neutral: 64 at tint 50 gives 0.25.
      out->push_back(float((100 - t * (100 - std::clamp(v[0], 0.0, 100.0))) / 100.0));
      out->push_back(float(std::clamp(v[1], -128.0, 127.0) * t / 128.0));
      out->push_back(float(std::clamp(v[2], -128.0, 127.0) * t / 128.0));
      return true;
    default:
      return false;
  }
}

// Registration prints on every plate; its stand-in is all four process inks.
constexpr const char* kRegistrationColorant = "All";

// The space and the values of one swatch colour at a tint.
bool SpaceAndValues(const SwatchColor& s, double tint, Ref<ColorSpace>* space, std::vector<float>* values) {
  const double t = std::clamp(tint, 0.0, 100.0) / 100.0;
  switch (s.kind) {
    case SwatchColor::Kind::kProcess: {
      const int32 family = FamilyOf(s.model);
      // The tint is already worked into the process values here, unlike the spot case, where it
      // becomes the single component.
      if (family < 0 || !ProcessValues(s.model, s.values, tint, values)) return false;
      *space = ColorSpace::MakeDevice(family, false);
      return true;
    }
    case SwatchColor::Kind::kSpot: {
      std::vector<float> full;
      const int32 family = FamilyOf(s.model);
      if (family < 0 || s.ink.empty() || !ProcessValues(s.model, s.values, 100, &full)) return false;
      *space = ColorSpace::MakeSeparation(s.ink, ColorSpace::MakeDevice(family, false), false, std::move(full));
      values->push_back(float(t));
      return true;
    }
    case SwatchColor::Kind::kRegistration:
      *space = ColorSpace::MakeSeparation(kRegistrationColorant, ColorSpace::MakeDevice(kQGMFamilyCMYK, false), false,
                                          {1, 1, 1, 1});
      values->push_back(float(t));
      return true;
    case SwatchColor::Kind::kMixed: {
      // The process inks (CMYK) and each spot ink, as one N-channel colour.
      if (s.model != ISwatch::kCMYK || s.values.size() != 4 || s.spotInks.empty()) return false;
      auto list = qgm::Make<qgm::ColorSpaceList>();
      // The order of this list fixes the order of the values: four process inks first, then one
      // channel per spot. Process black 20 with one spot at 50, at an overall tint of 50, gives 0,
      // 0, 0, 0.1, 0.25.
      list->Append(ColorSpace::MakeDevice(kQGMFamilyCMYK, false));
      for (double c : s.values) values->push_back(float(std::clamp(c, 0.0, 100.0) / 100.0 * t));
      for (size_t k = 0; k < s.spotInks.size(); ++k) {
        const auto& [name, inkTint] = s.spotInks[k];
        // Some values may already have been appended when this fails, so callers must discard them
        // on false, as both callers here do.
        if (name.empty()) return false;
        std::vector<float> standIn = k < s.spotStandIns.size() ? s.spotStandIns[k] : std::vector<float>();
        list->Append(
            ColorSpace::MakeSeparation(name, ColorSpace::MakeDevice(kQGMFamilyCMYK, false), false, std::move(standIn)));
        values->push_back(float(std::clamp(inkTint, 0.0, 100.0) / 100.0 * t));
      }
      *space = ColorSpace::MakeNChannel(std::move(list), false);
      return bool(*space);
    }
  }
  return false;
}

// The CMYK colour of the spot swatch that prints on `ink`; empty for an ink no CMYK swatch gives
// a colour (an ink of a placed file).
std::vector<float> SpotStandIn(IDataBase* db, UID ink) {
  InterfacePtr<ISwatchList> swatches(hostdoc::QueryDocWorkspaceInterface<ISwatchList>(db));
  for (int32 i = 0; swatches && i < swatches->GetSwatchCount(); ++i) {
    auto* d = hostdoc::PeekData<hostdoc::SwatchData>(db, swatches->GetNthSwatchUID(i), hostdoc::kSwatchDataIID);
    if (!d || !d->Read().spot || d->Read().ink != ink) continue;
    std::vector<float> out;
    if (d->Read().model == ISwatch::kCMYK && ProcessValues(ISwatch::kCMYK, d->Read().values, 100, &out)) return out;
    return {};
  }
  return {};
}

}  // namespace

qgm::Ref<qgm::Paint> PaintOf(const SwatchColor& swatch, double tint) {
  Ref<ColorSpace> space;
  std::vector<float> values;
  if (!SpaceAndValues(swatch, tint, &space, &values) || !space) return nullptr;
  return qgm::Paint::MakeConstant(std::move(space), std::move(values));
}

// Stops must share one colour space to be blended. A single process model keeps its own device
// space; any other mix goes into an N-channel space of CMYK plus the spots used. One stop that
// cannot be expressed there fails the whole gradient with a null paint.
qgm::Ref<qgm::Paint> GradientPaint(const std::vector<GradientStop>& stops, bool radial, const float coords[6]) {
  if (stops.empty() || !coords) return nullptr;
  // One device space when every stop is a process colour of one model.
  const bool oneModel = std::all_of(stops.begin(), stops.end(), [&](const GradientStop& s) {
    return s.color.kind == SwatchColor::Kind::kProcess && s.color.model == stops.front().color.model;
  });
  Ref<ColorSpace> space;
  std::vector<qgm::Paint::Stop> out;
  if (oneModel) {
    const int32 family = FamilyOf(stops.front().color.model);
    if (family < 0) return nullptr;
    space = ColorSpace::MakeDevice(family, false);
    for (const GradientStop& s : stops) {
      qgm::Paint::Stop stop{float(s.position), {}};
      // Each stop applies its own tint here, so the blend runs between already tinted values.
      if (!ProcessValues(s.color.model, s.color.values, s.tint, &stop.values)) return nullptr;
      out.push_back(std::move(stop));
    }
  } else {
    // The process inks and every spot ink the stops use, each stop converted into them.
    auto list = qgm::Make<qgm::ColorSpaceList>();
    list->Append(ColorSpace::MakeDevice(kQGMFamilyCMYK, false));
    // A spot's index in this list is its channel number less four, so names must be added in step
    // with the colour spaces. Repeated names are skipped, giving two tints of one ink a single
    // channel.
    std::vector<std::string> spots;
    for (const GradientStop& s : stops) {
      if (s.color.kind == SwatchColor::Kind::kSpot &&
          std::find(spots.begin(), spots.end(), s.color.ink) == spots.end()) {
        spots.push_back(s.color.ink);
        // The spot's own colour stands in for it where it is not printed on its own plate.
        std::vector<float> full;
        if (s.color.model != ISwatch::kCMYK || !ProcessValues(s.color.model, s.color.values, 100, &full))
          full.clear();
        list->Append(ColorSpace::MakeSeparation(s.color.ink, ColorSpace::MakeDevice(kQGMFamilyCMYK, false),
                                                false, std::move(full)));
      }
    }
    space = ColorSpace::MakeNChannel(list, false);
    if (!space) return nullptr;
    for (const GradientStop& s : stops) {
      Ref<ColorSpace> from;
      std::vector<float> v;
      if (!SpaceAndValues(s.color, s.tint, &from, &v) || !from) return nullptr;
      // Every channel starts at zero, so a stop lays down none of the inks it does not name.
      qgm::Paint::Stop stop{float(s.position), std::vector<float>(size_t(space->NumColorComponents()), 0.0f)};
      if (s.color.kind == SwatchColor::Kind::kSpot) {
        const auto at = std::find(spots.begin(), spots.end(), s.color.ink) - spots.begin();
        // The first four channels are the process inks. With two spots, the second one's tint goes
        // to index 5 of six channels.
        stop.values[size_t(4 + at)] = v[0];
      } else if (from->Family() == kQGMFamilyCMYK) {
        // A process CMYK stop fills the first four channels and leaves the spot channels at zero.
        std::copy(v.begin(), v.end(), stop.values.begin());
      } else {
        // Colours of another family, such as RGB, are not converted to inks here.
        return nullptr;
      }
      out.push_back(std::move(stop));
    }
  }
  return radial ? qgm::Paint::MakeRadial(std::move(space), coords, std::move(out), true, true)
                : qgm::Paint::MakeAxial(std::move(space), coords, std::move(out), true, true);
}

bool SwatchColorOf(IDataBase* db, UID swatch, SwatchColor* out) {
  auto* d = hostdoc::PeekData<hostdoc::SwatchData>(db, swatch, hostdoc::kSwatchDataIID);
  if (!d) return false;
  const hostdoc::SwatchFields& f = d->Read();
  // The fallback decides what a missing ink means. A plain spot swatch falls back to its own name,
  // while a mixed ink gets an empty name, which SpaceAndValues refuses, so that swatch has no
  // paint.
  const auto inkName = [&](UID ink, const std::string& fallback) {
    auto* i = hostdoc::PeekData<hostdoc::InkData>(db, ink, hostdoc::kInkDataIID);
    return i ? i->Read().name : fallback;
  };
  out->model = f.model;
  out->values = f.values;
  // The caller may pass a used object, so leftovers of an earlier swatch are cleared before the
  // kind is looked at.
  out->ink.clear();
  out->spotInks.clear();
  out->spotStandIns.clear();
  switch (qdoc::SwatchKind(f.kind)) {
    case qdoc::SwatchKind::kColor:
      out->kind = f.spot ? SwatchColor::Kind::kSpot : SwatchColor::Kind::kProcess;
      if (f.spot) out->ink = inkName(f.ink, f.name);
      return true;
    case qdoc::SwatchKind::kRegistration:
      out->kind = SwatchColor::Kind::kRegistration;
      return true;
    case qdoc::SwatchKind::kMixedInk:
      out->kind = SwatchColor::Kind::kMixed;
      out->model = ISwatch::kCMYK;
      // Inks and tints are paired by position, and entries without a partner are ignored.
      for (size_t k = 0; k < f.mixedInks.size() && k < f.mixedTints.size(); ++k) {
        out->spotInks.emplace_back(inkName(f.mixedInks[k], std::string()), f.mixedTints[k]);
        out->spotStandIns.push_back(SpotStandIn(db, f.mixedInks[k]));
      }
      return true;
    case qdoc::SwatchKind::kGradient:
      // A gradient has no single colour. This also makes a gradient whose stop is itself a
      // gradient fail, instead of recursing.
      return false;
  }
  return false;
}

qgm::Ref<qgm::Paint> DocumentGradientPaint(IDataBase* db, UID swatch, const QRRect& area) {
  auto* d = hostdoc::PeekData<hostdoc::SwatchData>(db, swatch, hostdoc::kSwatchDataIID);
  if (!d || d->Read().kind != int32(qdoc::SwatchKind::kGradient)) return nullptr;
  const hostdoc::SwatchFields& f = d->Read();
  std::vector<GradientStop> stops;
  // The three lists are read in parallel up to the shortest one. If no stop results, GradientPaint
  // returns null.
  for (size_t k = 0; k < f.stopSwatches.size() && k < f.stopPositions.size() && k < f.stopTints.size(); ++k) {
    GradientStop stop;
    if (!SwatchColorOf(db, f.stopSwatches[k], &stop.color)) return nullptr;
    // Positions are stored as percentages and used as fractions, so 25 becomes 0.25. The tint is
    // passed on unchanged because the conversion to values clamps it.
    stop.position = std::clamp(f.stopPositions[k], 0.0, 100.0) / 100.0;
    stop.tint = f.stopTints[k];
    stops.push_back(std::move(stop));
  }
  const float cx = float((area.Left() + area.Right()) / 2), cy = float((area.Top() + area.Bottom()) / 2);
  const bool radial = f.gradientType == int32(qdoc::GradientType::kRadial);
  if (radial) {
    // Half the diagonal makes the outer circle reach the corners: an area of 30 by 40 gives a
    // radius of 25.
    const float r = float(std::hypot(area.Width(), area.Height()) / 2);
    const float coords[6] = {cx, cy, 0, cx, cy, r};
    return GradientPaint(stops, true, coords);
  }
  // A linear gradient runs from the left edge to the right edge at mid-height.
  const float coords[6] = {float(area.Left()), cy, float(area.Right()), cy, 0, 0};
  return GradientPaint(stops, false, coords);
}

// Returns a borrowed pointer; the cache's maps hold the reference. A paint is built once per key,
// so a swatch edited later is not picked up by paints already cached.
qgm::Paint* PaintCache::Get(UID swatch, double tint, const QRRect* area) {
  if (!swatch.IsValid()) return nullptr;
  // Items in a row are mostly painted with the same swatch and tint.
  if (fLast && swatch.Get() == fLastSwatch && tint == fLastTint) return fLast;
  auto kind = fGradient.find(swatch.Get());
  if (kind == fGradient.end()) {
    auto* d = hostdoc::PeekData<hostdoc::SwatchData>(fDB, swatch, hostdoc::kSwatchDataIID);
    // The kind is remembered so the swatch data is read for it only once. A UID without swatch
    // data counts as no gradient and ends up with a null paint.
    kind = fGradient.emplace(swatch.Get(), d && d->Read().kind == int32(qdoc::SwatchKind::kGradient)).first;
  }
  if (kind->second) {
    // A gradient spans the area it paints; its stops carry their own tints.
    if (!area) return nullptr;
    // The area's edges are part of the key because the gradient's coordinates are computed from
    // them; the same swatch on two frames needs two paints.
    const auto key = std::make_pair(
        swatch.Get(), std::array<double, 4>{area->Left(), area->Top(), area->Right(), area->Bottom()});
    if (auto it = fGradients.find(key); it != fGradients.end()) return it->second.get();
    Ref<qgm::Paint> paint = DocumentGradientPaint(fDB, swatch, *area);
    // The raw pointer is taken first, since moving the reference into the map empties the local
    // one.
    qgm::Paint* raw = paint.get();
    fGradients.emplace(key, std::move(paint));
    // Gradients are not put in the last-paint shortcut: it compares only swatch and tint, so it
    // would hand one area's gradient to another area.
    return raw;
  }
  const auto key = std::make_pair(swatch.Get(), tint);
  auto it = fPaints.find(key);
  if (it == fPaints.end()) {
    SwatchColor color;
    Ref<qgm::Paint> paint = SwatchColorOf(fDB, swatch, &color) ? PaintOf(color, tint) : nullptr;
    // A null paint is stored as well, so a swatch that cannot be converted is not tried again.
    it = fPaints.emplace(key, std::move(paint)).first;
  }
  fLastSwatch = swatch.Get(), fLastTint = tint, fLast = it->second.get();
  return fLast;
}

qgm::Paint* PaintCache::Black(double tint) {
  // Indexing creates an empty entry for a new tint, which the next line fills in place through the
  // reference.
  qgm::Ref<qgm::Paint>& p = fBlacks[tint];
  // Only process black is inked, so a tint of 50 gives 0, 0, 0, 0.5.
  if (!p) p = PaintOf({SwatchColor::Kind::kProcess, ISwatch::kCMYK, {0, 0, 0, 100}, "", {}}, tint);
  return p.get();
}

}  // namespace hostdraw

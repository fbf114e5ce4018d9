// Swatches as the inks they are, in graphics-manager paints: process colours in their device space,
// spot colours as separations, mixed inks as N-channel colours of the process space and their spot
// inks, registration as the colorant "All", Lab as Lab, each at its tint; gradients as axial or
// radial shadings. Host-internal.
#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "graphics/Paint.h"
#include "host/IDataBase.h"
#include "host/QRRect.h"

namespace hostdraw {

// A swatch's colour as the document gives it. Values in the document's units: CMYK and gray 0-100
// (percent ink), RGB 0-255, Lab L 0-100 and a, b -128-127; tints 0-100.
struct SwatchColor {
  enum class Kind { kProcess, kSpot, kMixed, kRegistration };
  Kind kind = Kind::kProcess;
  int32 model = 0;  // ISwatch::ColorModel of the process values (kCMYK 0, kRGB 1, kLab 2, kGray 3)
  std::vector<double> values;
  // Spot: the ink's name; mixed: the spot inks, each with its tint (0-100) after the process values.
  std::string ink;
  std::vector<std::pair<std::string, double>> spotInks;
  // Mixed: each spot ink's own colour at full strength (CMYK 0-1) where the document gives one, the
  // stand-in where the ink is not printed on its own plate; empty where it gives none.
  std::vector<std::vector<float>> spotStandIns = {};
};

// The colour of `swatch` at `tint` percent: device values at the tint (tints move toward paper),
// a separation of the spot ink with the swatch's own colour as its stand-in, registration on every
// plate. Nil for an unknown model or values of the wrong count.
qgm::Ref<qgm::Paint> PaintOf(const SwatchColor& swatch, double tint);

// A gradient of swatch stops (position 0-1 and tint each) along a line or between two circles:
// a shading in the stops' common space (the device space when all are process colours of one model,
// else an N-channel space of the process inks and every spot ink). Nil for no stops.
struct GradientStop {
  double position = 0;
  SwatchColor color;
  double tint = 100;
};
qgm::Ref<qgm::Paint> GradientPaint(const std::vector<GradientStop>& stops, bool radial, const float coords[6]);

// The swatch colour of a document swatch; false for an unknown UID and for a gradient.
bool SwatchColorOf(IDataBase* db, UID swatch, SwatchColor* out);

// The shading of a document gradient across `area` (the painted item's inner coordinates): a
// linear one from the area's left edge to its right edge through its middle, a radial one from
// its centre out to its corners. Nil for no gradient or a stop that names no colour.
qgm::Ref<qgm::Paint> DocumentGradientPaint(IDataBase* db, UID swatch, const QRRect& area);

// Paints of one drawing, made once per swatch and tint (and, for gradients, per area).
class PaintCache {
 public:
  explicit PaintCache(IDataBase* db) : fDB(db) {}
  // Nil for no swatch, and for a gradient without an area to shade.
  qgm::Paint* Get(UID swatch, double tint, const QRRect* area = nullptr);
  // Process black (CMYK 0 0 0 100) at the tint: the colour of text that names none.
  qgm::Paint* Black(double tint);

 private:
  IDataBase* fDB;
  std::map<std::pair<uint32, double>, qgm::Ref<qgm::Paint>> fPaints;
  std::map<std::pair<uint32, std::array<double, 4>>, qgm::Ref<qgm::Paint>> fGradients;
  std::map<uint32, bool> fGradient;  // whether each swatch met is a gradient
  std::map<double, qgm::Ref<qgm::Paint>> fBlacks;
  // The last swatch colour answered (never a gradient, whose paint depends on the area); nil for none.
  uint32 fLastSwatch = 0;
  double fLastTint = 0;
  qgm::Paint* fLast = nullptr;
};

}  // namespace hostdraw

// What a placed graphic draws: an image leaf of the placed file (an EPS as its container with a proxy)
// over the graphic's bounds, with OPI markers around OPI content. The facts come from what the
// document states of the link today (pixel size, bits, colour space, resolution). Host-internal.
#pragma once

#include <optional>
#include <string>

#include "document/DocumentData.h"
#include "graphics/CapturePort.h"
#include "host/QRMatrix.h"
#include "host/QRRect.h"

namespace hostdraw {

struct PlacedContent {
  enum class Kind { kImage, kPDF, kEPS };
  Kind kind = Kind::kImage;
  // The placed content's extent in the graphic's inner coordinates.
  QRRect bounds;
  int32 pixelWidth = 1, pixelHeight = 1;
  int32 bitsPerComponent = 8;
  int32 family = kQGMFamilyRGB;
  bool indexed = false;
  struct OPIData {
    int32 version = 13;
    std::string imageFile;
    bool proxy = true;
  };
  std::optional<OPIData> opi;
};

// The content of a placed graphic of the document (kinds image, pdf, eps).
PlacedContent DescribePlacedContent(IDataBase* db, UID item, const hostdoc::ItemFields& fields);

// Records the content through `m` (inner coordinates to the drawing's). An image beyond the
// graphics manager's caps is drawn as a gray box of its bounds.
void DrawPlacedContent(qgm::CapturePort& port, const PlacedContent& content, const QRMatrix& m);

// Marker names of OPI content, by version.
constexpr const char* kOPI13Marker = "OPI_13";
constexpr const char* kOPI20Marker = "OPI_20";
// The key of the OPI object in a begin marker's dictionary.
constexpr const char* kOPIMarkerKey = "opi";

}  // namespace hostdraw

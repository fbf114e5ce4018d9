// What a placed graphic draws, from the placed file as it is now (host/placed): an image leaf of a
// raster's pixels over the graphic's bounds; a placed PDF page's marks of their own (PdfMarks.h); an
// EPS as its container with its TIFF preview, or a gray proxy of its bounding box; OPI markers
// around OPI content. A file that cannot be read is drawn from what the document states of it, as a
// proxy over the bounds. Host-internal.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "document/DocumentData.h"
#include "graphics/CapturePort.h"
#include "host/QRMatrix.h"
#include "host/QRRect.h"
#include "placed/PdfPageDrawing.h"
#include "placed/PlacedFacts.h"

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
  // Read from the file when it can be: a raster's decoded pixels (or an EPS's preview), a PDF page's
  // marks, an EPS's bounding box.
  std::shared_ptr<const hostplaced::Raster> pixels;
  std::shared_ptr<const hostplaced::PdfPageDrawing> pdfPage;
  std::optional<std::array<double, 4>> epsBox;
};

// The content of a placed graphic of the document (kinds image, pdf, eps).
PlacedContent DescribePlacedContent(IDataBase* db, UID item, const hostdoc::ItemFields& fields);

// Whether what DrawPlacedContent records is a low-resolution proxy of the content rather than the
// content itself: an EPS (its preview, or a gray box), or a PDF whose page could not be read.
bool IsProxy(const PlacedContent& content);

// Records the content through `m` (inner coordinates to the drawing's). An image beyond the
// graphics manager's caps is drawn as a gray box of its bounds.
void DrawPlacedContent(qgm::CapturePort& port, const PlacedContent& content, const QRMatrix& m);

// Marker names of OPI content, by version.
constexpr const char* kOPI13Marker = "OPI_13";
constexpr const char* kOPI20Marker = "OPI_20";
// The key of the OPI object in a begin marker's dictionary.
constexpr const char* kOPIMarkerKey = "opi";

}  // namespace hostdraw

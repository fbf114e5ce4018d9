// Placed graphics as image leaves, PDF marks and EPS containers.
#include "draw/PlacedContent.h"

#include <algorithm>
#include <cmath>

#include "document/DocumentFile.h"
#include "draw/PdfMarks.h"
#include "draw/PlacedImages.h"
#include "graphics/Image.h"
#include "graphics/Paint.h"
#include "host/ILinkResource.h"
#include "placed/PlacedItem.h"

namespace hostdraw {
namespace {

int32 FamilyOfName(const std::string& name, bool* indexed) {
  *indexed = false;
  if (name == "Gray") return kQGMFamilyGray;
  if (name == "CMYK") return kQGMFamilyCMYK;
  if (name == "Lab") return kQGMFamilyLab;
  if (name == "Indexed") {
    *indexed = true;
    return kQGMFamilyRGB;
  }
  return kQGMFamilyRGB;
}

// Pixels across `points` at `ppi` (72 when unknown), at least 1 and within the caps' reach.
int32 PixelsFor(double points, std::optional<double> ppi) {
  const double density = ppi && *ppi > 0 && std::isfinite(*ppi) ? *ppi : 72.0;
  const double px = std::round(std::abs(points) * density / 72.0);
  return int32(std::clamp(px, 1.0, 1.0e6));
}

int32 BitsOf(int32 bits) { return bits <= 1 ? 1 : bits <= 2 ? 2 : bits <= 4 ? 4 : bits <= 8 ? 8 : 16; }

qgm::Ref<qgm::ColorSpace> SpaceOf(const PlacedContent& c) {
  qgm::Ref<qgm::ColorSpace> base = qgm::ColorSpace::MakeDevice(c.family, false);
  if (!c.indexed) return base;
  // The table of an indexed file is not stated; a gray ramp stands in for it.
  std::vector<uint8> ramp;
  for (int i = 0; i < 256; ++i) ramp.insert(ramp.end(), {uint8(i), uint8(i), uint8(i)});
  return qgm::ColorSpace::MakeIndexed(std::move(base), 256, std::move(ramp));
}

// A stand-in from the facts the document states (a file that is gone or cannot be read).
void DescribeStated(const LinkResourceFacts& facts, PlacedContent& c) {
  // Vector content (PDF, EPS) is drawn as a proxy at the page's resolution; an image at its pixels.
  if (c.kind == PlacedContent::Kind::kImage) {
    c.family = FamilyOfName(facts.colorSpace.value_or("RGB"), &c.indexed);
    c.pixelWidth = facts.pixelWidth.value_or(PixelsFor(c.bounds.Width(), facts.ppiX));
    c.pixelHeight = facts.pixelHeight.value_or(PixelsFor(c.bounds.Height(), facts.ppiY));
    c.bitsPerComponent = BitsOf(facts.bitsPerChannel.value_or(8));
  } else {
    c.family = kQGMFamilyRGB;
    c.pixelWidth = PixelsFor(c.bounds.Width(), std::nullopt);
    c.pixelHeight = PixelsFor(c.bounds.Height(), std::nullopt);
  }
}

// The gray proxy of an EPS without a preview: one mid-gray pixel over its bounding box.
qgm::Ref<qgm::Image> GrayProxy() {
  const uint8 gray = 128;
  return qgm::Image::MakeFromData({0, 0, 1, 1}, qgm::ColorSpace::MakeDevice(kQGMFamilyGray, false), 8, &gray,
                                  1, 1);
}

}  // namespace

PlacedContent DescribePlacedContent(IDataBase* db, UID item, const hostdoc::ItemFields& fields) {
  PlacedContent c;
  c.bounds = fields.bounds;
  c.kind = fields.kind == int32(qdoc::ItemKind::kPDF)   ? PlacedContent::Kind::kPDF
           : fields.kind == int32(qdoc::ItemKind::kEPS) ? PlacedContent::Kind::kEPS
                                                        : PlacedContent::Kind::kImage;
  const hostplaced::PlacedItem placed = hostplaced::ReadPlacedItem(db, item);
  hostplaced::PlacedFileCache& cache = hostplaced::PlacedFileCache::Shared();
  if (const hostplaced::ImageFacts* image = placed.Image(); image && c.kind == PlacedContent::Kind::kImage) {
    c.family = FamilyOf(image->space);
    c.indexed = false;  // decoded pixels are expanded to the palette's colours
    c.pixelWidth = int32(std::min<uint32>(image->width, INT32_MAX));
    c.pixelHeight = int32(std::min<uint32>(image->height, INT32_MAX));
    c.bitsPerComponent = BitsOf(int32(image->bitsPerComponent));
    c.pixels = cache.Pixels(*placed.file);
    return c;
  }
  if (placed.Pdf() && c.kind == PlacedContent::Kind::kPDF) {
    c.pdfPage = cache.PdfPage(*placed.file, placed.placement.page - 1, placed.placement.layers);
    if (c.pdfPage && c.pdfPage->result.ok) return c;
    c.pdfPage.reset();
  }
  if (const hostplaced::EpsFacts* eps = placed.Eps(); eps && c.kind == PlacedContent::Kind::kEPS) {
    c.epsBox = std::array<double, 4>{eps->llx, eps->lly, eps->urx, eps->ury};
    c.pixels = cache.Pixels(*placed.file);
    if (eps->opi) c.opi = PlacedContent::OPIData{eps->opiVersion, eps->opiImageFile, true};
    c.family = c.pixels ? FamilyOf(c.pixels->space) : kQGMFamilyGray;
    c.pixelWidth = c.pixels ? int32(c.pixels->width) : 1;
    c.pixelHeight = c.pixels ? int32(c.pixels->height) : 1;
    return c;
  }
  LinkResourceFacts facts;
  if (placed.resource) placed.resource->GetFileFacts(&facts);
  DescribeStated(facts, c);
  return c;
}

bool IsProxy(const PlacedContent& c) { return c.kind != PlacedContent::Kind::kImage && !c.pdfPage; }

void DrawPlacedContent(qgm::CapturePort& port, const PlacedContent& c, const QRMatrix& m) {
  if (c.pdfPage) {
    DrawPdfPage(port, *c.pdfPage, c.bounds, m);
    return;
  }
  qgm::Graphic::LeafParts leaf;
  leaf.path = qgm::Path::MakeRect(c.bounds, 0, {});
  leaf.pathMatrix = qgm::ToQGMMatrix(m);
  leaf.colorMatrix = leaf.pathMatrix;
  qgm::Ref<qgm::OPI> opi =
      c.opi ? qgm::OPI::Make(c.opi->version, c.opi->imageFile, c.opi->proxy) : qgm::Ref<qgm::OPI>();
  qgm::Ref<qgm::Image> image;
  if (c.kind == PlacedContent::Kind::kEPS && c.epsBox) {
    image = c.pixels ? RasterImage(c.pixels) : GrayProxy();
  } else if (c.pixels) {
    image = RasterImage(c.pixels);
  }
  if (!image)
    image = qgm::Image::MakeDeclared({0, 0, c.pixelWidth, c.pixelHeight}, SpaceOf(c), c.bitsPerComponent);
  if (image) {
    if (c.kind == PlacedContent::Kind::kEPS) {
      // The container's box in the EPS's own units (y up) lies over the content's bounds.
      const std::array<double, 4> box = c.epsBox.value_or(
          std::array<double, 4>{c.bounds.Left(), c.bounds.Top(), c.bounds.Right(), c.bounds.Bottom()});
      const float bb[4] = {float(box[0]), float(box[1]), float(box[2]), float(box[3])};
      const double bw = box[2] - box[0], bh = box[3] - box[1];
      if (c.epsBox && bw > 0 && bh > 0) {
        // The proxy's rows run down from the box's first corner: the box fitted onto the bounds.
        leaf.colorMatrix =
            qgm::ToQGMMatrix(QRMatrix::MakeTranslate(-box[0], -box[1])
                                 .Then(QRMatrix::MakeScale(c.bounds.Width() / bw, c.bounds.Height() / bh))
                                 .Then(QRMatrix::MakeTranslate(c.bounds.Left(), c.bounds.Top()))
                                 .Then(m));
      }
      leaf.colorPaint = qgm::Paint::MakeEPS(qgm::EPSContainer::Make(bb, image, opi));
    } else {
      // Image pixels to the content's extent.
      const qgm::Image::Bounds& ib = image->GetBounds();
      const QGMMatrix toBounds{float(c.bounds.Width() / double(ib.Width())),
                               0,
                               0,
                               float(c.bounds.Height() / double(ib.Height())),
                               float(c.bounds.Left()),
                               float(c.bounds.Top())};
      // An image shared by placements carries no OPI of one of them.
      if (opi && !c.pixels) image->SetOPI(opi);
      leaf.colorPaint = qgm::Paint::MakeImage(image, toBounds);
    }
  } else {
    leaf.colorPaint = qgm::Paint::MakeConstant(qgm::ColorSpace::MakeDevice(kQGMFamilyGray, false), {0.5f});
  }
  const char* marker = !opi ? nullptr : opi->Version() == qgm::OPI::kVersion20 ? kOPI20Marker : kOPI13Marker;
  if (marker) {
    qgm::Ref<qgm::Dictionary> dict = qgm::Dictionary::Make();
    dict->SetObject(kOPIMarkerKey, opi.get());
    port.AddMetadata(kQGMMetadataMarker, marker, std::move(dict));
  }
  port.AppendLeaf(qgm::Graphic::MakeLeaf(std::move(leaf)));
  if (marker) port.AddMetadata(kQGMMetadataMarker, marker, nullptr);
}

}  // namespace hostdraw

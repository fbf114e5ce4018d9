// Placed graphics as image leaves.
#include "draw/PlacedContent.h"

#include <algorithm>
#include <cmath>

#include "document/DocumentFile.h"
#include "graphics/Image.h"
#include "graphics/Paint.h"
#include "host/ILink.h"
#include "host/ILinkResource.h"
#include "host/ILinkUtils.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"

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

qgm::Ref<qgm::ColorSpace> SpaceOf(const PlacedContent& c) {
  qgm::Ref<qgm::ColorSpace> base = qgm::ColorSpace::MakeDevice(c.family, false);
  if (!c.indexed) return base;
  // The table of an indexed file is not stated; a gray ramp stands in for it.
  std::vector<uint8> ramp;
  for (int i = 0; i < 256; ++i) ramp.insert(ramp.end(), {uint8(i), uint8(i), uint8(i)});
  return qgm::ColorSpace::MakeIndexed(std::move(base), 256, std::move(ramp));
}

}  // namespace

PlacedContent DescribePlacedContent(IDataBase* db, UID item, const hostdoc::ItemFields& fields) {
  PlacedContent c;
  c.bounds = fields.bounds;
  c.kind = fields.kind == int32(qdoc::ItemKind::kPDF)   ? PlacedContent::Kind::kPDF
           : fields.kind == int32(qdoc::ItemKind::kEPS) ? PlacedContent::Kind::kEPS
                                                        : PlacedContent::Kind::kImage;
  LinkResourceFacts facts;
  InterfacePtr<ILinkUtils> links(UtilsBoss::QueryUtils<ILinkUtils>());
  const UIDRef link = links ? links->FindLink(UIDRef(db, item)) : UIDRef();
  InterfacePtr<ILink> l(link.GetUID().IsValid() ? static_cast<ILink*>(db->Instantiate(link.GetUID(), kLinkIID)) : nullptr);
  InterfacePtr<ILinkResource> res(l && l->GetResourceUID().IsValid()
                                      ? static_cast<ILinkResource*>(db->Instantiate(l->GetResourceUID(), kLinkResourceIID))
                                      : nullptr);
  if (res) facts = res->GetStatedFacts();
  // Vector content (PDF, EPS) is drawn as a proxy at the page's resolution; an image at its pixels.
  if (c.kind == PlacedContent::Kind::kImage) {
    c.family = FamilyOfName(facts.colorSpace.value_or("RGB"), &c.indexed);
    c.pixelWidth = facts.pixelWidth.value_or(PixelsFor(c.bounds.Width(), facts.ppiX));
    c.pixelHeight = facts.pixelHeight.value_or(PixelsFor(c.bounds.Height(), facts.ppiY));
    const int32 bits = facts.bitsPerChannel.value_or(8);
    c.bitsPerComponent = bits <= 1 ? 1 : bits <= 2 ? 2 : bits <= 4 ? 4 : bits <= 8 ? 8 : 16;
  } else {
    c.family = kQGMFamilyRGB;
    c.pixelWidth = PixelsFor(c.bounds.Width(), std::nullopt);
    c.pixelHeight = PixelsFor(c.bounds.Height(), std::nullopt);
  }
  return c;
}

void DrawPlacedContent(qgm::CapturePort& port, const PlacedContent& c, const QRMatrix& m) {
  qgm::Graphic::LeafParts leaf;
  leaf.path = qgm::Path::MakeRect(c.bounds, 0, {});
  leaf.pathMatrix = qgm::ToQGMMatrix(m);
  leaf.colorMatrix = leaf.pathMatrix;
  qgm::Ref<qgm::OPI> opi =
      c.opi ? qgm::OPI::Make(c.opi->version, c.opi->imageFile, c.opi->proxy) : qgm::Ref<qgm::OPI>();
  qgm::Ref<qgm::Image> image = qgm::Image::MakeDeclared({0, 0, c.pixelWidth, c.pixelHeight}, SpaceOf(c),
                                                        c.bitsPerComponent);
  if (image) {
    // Image pixels to the content's extent.
    const QGMMatrix toBounds{float(c.bounds.Width() / c.pixelWidth), 0, 0, float(c.bounds.Height() / c.pixelHeight),
                             float(c.bounds.Left()), float(c.bounds.Top())};
    if (c.kind == PlacedContent::Kind::kEPS) {
      const float box[4] = {float(c.bounds.Left()), float(c.bounds.Top()), float(c.bounds.Right()),
                            float(c.bounds.Bottom())};
      leaf.colorPaint = qgm::Paint::MakeEPS(qgm::EPSContainer::Make(box, image, opi));
    } else {
      if (opi) image->SetOPI(opi);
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

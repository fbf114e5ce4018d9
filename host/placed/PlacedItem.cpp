// Finding a placed item's link and file.
#include "placed/PlacedItem.h"

#include "host/IDataBase.h"
#include "host/IGeometry.h"
#include "link/Link.h"
#include "link/LinkModel.h"

namespace hostplaced {

// Follows the chain from item to link to resource to file, and returns what it has so far at the
// first missing step.
PlacedItem ReadPlacedItem(IDataBase* db, UID item) {
  PlacedItem p;
  p.db = db;
  p.item = item;
  if (!db || !item.IsValid()) return p;
  p.cls = db->GetClass(item);
  // Read before the link, so an item without one still has its bounds.
  if (InterfacePtr<IGeometry> geometry{
          static_cast<IGeometry*>(db->Instantiate(item, IGeometry::kDefaultIID))})
    p.bounds = geometry->GetPathBoundingBox();
  p.link = hostlink::FindItemLink(db, item);
  p.linkObject = hostlink::QueryLink(db, p.link);
  if (!p.linkObject) return p;
  // Taken before the resource is looked up, so page, layers and profile are known even when the
  // resource is missing.
  p.placement = hostlink::AsImpl(p.linkObject.get())->GetPlacement();
  p.resource = hostlink::QueryResource(db, p.linkObject->GetResourceUID());
  if (!p.resource) return p;
  p.file = hostlink::AsImpl(p.resource.get())->ResolvedFile();
  p.facts = hostlink::AsImpl(p.resource.get())->ReadContent();
  return p;
}

PlacedItem ReadPlacedItem(const IQRUnknown* self) {
  return ReadPlacedItem(::GetDataBase(self), ::GetUID(self));
}

// An RGB image with a CMYK profile answers false, and ImageProfileState then does not report that
// profile as the one in use.
bool ProfileFitsImage(const ImageFacts& image) {
  if (!image.icc) return false;
  const std::string space = image.icc->SpaceName();
  switch (image.space) {
    case ColorSpace::kGray:
      return space == "Gray";
    case ColorSpace::kRGB:
    case ColorSpace::kIndexed:
      return space == "RGB";
    case ColorSpace::kCMYK:
      return space == "CMYK";
    case ColorSpace::kLab:
      return space == "Lab";
    case ColorSpace::kUnknown:
      break;
  }
  return false;
}

}  // namespace hostplaced

// A placed graphic item as the placed-content interfaces see it: its link, the link's resource, the
// resolved file and the facts read from it (through the placed-file cache), and how the document
// places it. Host-internal.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "host/ILink.h"
#include "host/ILinkResource.h"
#include "host/InterfacePtr.h"
#include "host/QRRect.h"
#include "host/UID.h"
#include "placed/PlacedFacts.h"
#include "placed/Placement.h"

class IDataBase;

namespace hostplaced {

struct PlacedItem {
  IDataBase* db = nullptr;
  UID item;
  ClassID cls;
  UID link;
  InterfacePtr<ILink> linkObject;
  InterfacePtr<ILinkResource> resource;
  std::optional<std::filesystem::path> file;
  // The file's facts; nil for URL and embedded content and unresolvable paths. A file that cannot be
  // read has facts with a reason.
  std::shared_ptr<const PlacedFileFacts> facts;
  Placement placement;
  // The item's bounds in its inner coordinates: the extent the content fills.
  QRRect bounds;

  const ImageFacts* Image() const {
    return facts && facts->Readable() && facts->image ? &*facts->image : nullptr;
  }
  const PdfFacts* Pdf() const { return facts && facts->Readable() && facts->pdf ? &*facts->pdf : nullptr; }
  const EpsFacts* Eps() const { return facts && facts->Readable() && facts->eps ? &*facts->eps : nullptr; }
};

// The placed item at `item` of `db`; its link fields stay empty when it has no link.
PlacedItem ReadPlacedItem(IDataBase* db, UID item);
// The same for the boss of an interface implementation.
PlacedItem ReadPlacedItem(const IQRUnknown* self);

// The colour space an image's embedded profile can colour: its own, or RGB for an indexed image
// (PNG and TIFF palettes are RGB).
bool ProfileFitsImage(const ImageFacts& image);

}  // namespace hostplaced

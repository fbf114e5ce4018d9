// Who owns an object in the layout, and which layer it lies on; on the utilities boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class IDataBase;
class IRelatedObjects;

class QUILL_HOST_API IOwnerUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{11311};
  // The layout object that owns `uid`: the object itself for spreads, pages, spread layers and page
  // items; for a story, the first text frame that shows it; kInvalidUID for anything else (swatches,
  // inks, a story no frame shows, unknown UIDs, a nil database).
  virtual UID GetOwnerUID(IDataBase* db, UID uid) const = 0;
};
constexpr IID kOwnerUtilsIID = IOwnerUtils::kDefaultIID;

class QUILL_HOST_API ILayerUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{780};
  // The spread layer (which carries the layer tests of ISpreadLayer) that the object lies on: a
  // page item's top-level ancestor's, or the object itself for a spread layer. For an object on no
  // layer (a spread, a page, nil) kInvalidUID, and the global error code is set to kFailure.
  virtual UID GetLayerUID(const IRelatedObjects* object) const = 0;
};
constexpr IID kLayerUtilsIID = ILayerUtils::kDefaultIID;

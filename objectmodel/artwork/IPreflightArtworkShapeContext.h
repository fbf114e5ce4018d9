// A context of the artwork tree drawn for one page item: the page item and the part of it (fill,
// stroke or the item as a whole) whose drawing it encloses.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/UID.h"

class IPreflightArtworkShapeContext : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80446};

  // A shape context that names a page item.
  virtual bool IsShapeContext() const = 0;
  // Nil database and kInvalidUID when not a shape context.
  virtual void GetPageItemRef(UIDRef* out) const = 0;
  // kSubpartNone, kSubpartFill or kSubpartStroke; 0 when not a shape context.
  virtual void GetSubpart(ClassID* out) const = 0;
  // The spread that was drawn.
  virtual void GetSpreadRef(UIDRef* out) const = 0;
};
constexpr IID kPreflightArtworkShapeContextIID = IPreflightArtworkShapeContext::kDefaultIID;

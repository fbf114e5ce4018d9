// A context of the artwork tree drawn for an area of table cells: the table, its frame and the area.
#pragma once

#include "host/GridArea.h"
#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/Types.h"
#include "host/UID.h"

class IPreflightArtworkTableContext : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80451};

  virtual bool IsTableContext() const = 0;
  // Table contexts from this node itself up to the root; with stopAtFirst at most 1.
  virtual uint32 CountTableContexts(bool stopAtFirst) const = 0;
  // The first table context strictly above this one, with a reference for the caller; nil for none.
  virtual IPreflightArtworkTableContext* QueryEnclosingTableContext() const = 0;
  virtual void GetTableModelRef(UIDRef* out) const = 0;
  virtual void GetTableFrameRef(UIDRef* out) const = 0;
  // Four kBadCoord when not a table context.
  virtual void GetCellArea(GridArea* out) const = 0;
};
constexpr IID kPreflightArtworkTableContextIID = IPreflightArtworkTableContext::kDefaultIID;

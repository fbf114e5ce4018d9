// In which contexts an artwork node was drawn: the enclosing shape, text-run, table and OPI
// contexts, counted and fetched outward from the node's parent (the node itself never counts). On
// every mark, group and context object.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/Types.h"

class IPreflightArtworkOPIContext;
class IPreflightArtworkShapeContext;
class IPreflightArtworkTableContext;
class IPreflightArtworkTextContext;

// Every count with stopAtFirst stops at 1 (a yes/no answer). Every Query answers the context's own
// object asked for the interface, with one reference for the caller; nil when the walk reaches the
// root before the (n+1)-th match.
class IPreflightArtworkContext : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80479};

  virtual uint32 CountContexts(bool stopAtFirst) const = 0;
  // Shape contexts whose subpart equals `subpart`; 0 counts every shape context.
  virtual uint32 CountShapeContexts(const ClassID& subpart, bool stopAtFirst) const = 0;
  virtual uint32 CountTextRunContexts(bool stopAtFirst) const = 0;
  virtual uint32 CountTableContexts(bool stopAtFirst) const = 0;
  virtual uint32 CountOPIContexts(bool stopAtFirst) const = 0;
  virtual IPreflightArtworkContext* QueryNthContext(uint32 n) const = 0;
  virtual IPreflightArtworkShapeContext* QueryNthShapeContextOfSubpart(const ClassID& subpart,
                                                                       uint32 n) const = 0;
  virtual IPreflightArtworkShapeContext* QueryNthShapeContext(uint32 n) const = 0;
  virtual IPreflightArtworkTextContext* QueryNthTextRunContext(uint32 n) const = 0;
  virtual IPreflightArtworkTableContext* QueryNthTableContext(uint32 n) const = 0;
  virtual IPreflightArtworkOPIContext* QueryNthOPIContext(uint32 n) const = 0;
};
constexpr IID kPreflightArtworkContextIID = IPreflightArtworkContext::kDefaultIID;

// A context of the artwork tree around marks drawn inside OPI or marked-content metadata.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/Types.h"

class IPreflightArtworkOPIContext : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80448};
  // OPI contexts from this node itself up to the root.
  virtual uint32 CountOPIContexts() const = 0;
  virtual bool IsOPIContext() const = 0;
};
constexpr IID kPreflightArtworkOPIContextIID = IPreflightArtworkOPIContext::kDefaultIID;

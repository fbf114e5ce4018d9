// The adornment (bullets and numbering, kenten, ruby) of a composed run that a preflight object names.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"

class IPreflightWaxAdornmentInfo : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80484};

  // kInvalidClass before the identifier was decoded, and for a plain run.
  virtual ClassID GetAdornmentClass() const = 0;
  virtual void InitFromObjectID() = 0;
};
constexpr IID kPreflightWaxAdornmentInfoIID = IPreflightWaxAdornmentInfo::kDefaultIID;

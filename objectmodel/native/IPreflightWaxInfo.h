// The composed (wax) run that a preflight object of a run or a run's adornment names.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/Types.h"

class IPreflightWaxInfo : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80442};

  // The value the run reported through its host interface 590 when the identifier was made.
  virtual uint32 GetRunValue() const = 0;
  // The composed run, with a reference for the caller; nil when the story has none there.
  virtual IQRUnknown* QueryWaxRun() = 0;
  // Decodes the boss's identifier (a 36-byte run block; any other block keeps the fresh values).
  virtual void InitFromObjectID() = 0;
};
constexpr IID kPreflightWaxInfoIID = IPreflightWaxInfo::kDefaultIID;

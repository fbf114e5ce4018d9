// The source of a scripted book inventory: the book that the package script method works on, kept
// on the application while it checks and packages the book. Not persistent.
#pragma once

#include "host/IQRUnknown.h"
#include "host/Types.h"
#include "package/PackageIDs.h"

class IPreflightSrcData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kPreflightSrcDataIID;

  // Holds `object` (a reference is added when it is not nil) and `value`, then lets go of the
  // object held before; setting the object already held keeps it alive.
  virtual void Set(IQRUnknown* object, uint64 value) = 0;
  // The object held, without a reference for the caller; nil at first.
  virtual IQRUnknown* GetObject() const = 0;
  // 0 at first; the script method sets 1.
  virtual uint64 GetValue() const = 0;

 protected:
  ~IPreflightSrcData() = default;
};

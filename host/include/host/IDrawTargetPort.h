// The graphics-manager port a draw helper draws into (a GState port over a capture port records).
#pragma once

#include "host/IQRUnknown.h"
#include "host/QGMTypes.h"

class QUILL_HOST_API IDrawTargetPort : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{5672};
  // Takes a reference to `port` (releases the previous one); nil clears the target.
  virtual void SetTarget(ZIBRef port) = 0;
  // Borrowed; nil when none is set.
  virtual ZIBRef GetTarget() const = 0;
};
constexpr IID kDrawTargetPortIID = IDrawTargetPort::kDefaultIID;

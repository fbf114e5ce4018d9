// An ink: one printing plate, process or spot.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"

class QUILL_HOST_API IInk : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{7944};
  enum Kind : int32 { kProcess = 1, kSpot = 2 };
  virtual void GetName(QRString* name) const = 0;
  virtual Kind GetKind() const = 0;
  // The ink test: a spot ink.
  bool16 IsSpotInk() const { return GetKind() == kSpot ? kTrue : kFalse; }
};
constexpr IID kInkIID = IInk::kDefaultIID;

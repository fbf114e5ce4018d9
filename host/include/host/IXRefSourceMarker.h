// Where a cross-reference source lies in text, on the source (kXRefSourceBoss).
#pragma once

#include "host/IQRUnknown.h"
#include "host/SBOSRef.h"

class QUILL_HOST_API IXRefSourceMarker : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{79145};
  // The reference of the source's text marker (ITextMarker, 51728).
  virtual SBOSRef GetMarkerRef() const = 0;
};
constexpr IID kXRefSourceMarkerIID = IXRefSourceMarker::kDefaultIID;

// A marked range of a story's text (the text of a cross-reference source).
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API ITextMarker : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{51728};
  virtual UIDRef GetStoryRef() const = 0;
  virtual int32 GetStart() const = 0;
  virtual int32 GetEnd() const = 0;
};
constexpr IID kTextMarkerIID = ITextMarker::kDefaultIID;

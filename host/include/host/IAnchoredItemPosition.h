// Where an item anchored in text stands (on an inline, kInlineBoss): the story's text model and the
// placeholder's index.
#pragma once

#include "host/IQRUnknown.h"

class ITextModel;

class QUILL_HOST_API IAnchoredItemPosition : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{596};
  // With a reference; nil when the story is gone.
  virtual ITextModel* QueryTextModel() const = 0;
  virtual int32 GetTextIndex() const = 0;
};
constexpr IID kAnchoredItemPositionIID = IAnchoredItemPosition::kDefaultIID;

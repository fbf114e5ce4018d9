// The media a page item plays (a sound or a movie), on every page item.
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API IMediaContent : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{81943};
  // Kinds of media: 0, 1, 3 and 4 show pictures, 2 and 5 are sound only.
  enum Kind : int32 {
    kNoMedia = -1,
    kVideo = 0,
    kStreamingVideo = 1,
    kAudio = 2,
    kMovie = 3,
    kAnimationMovie = 4,
    kStreamingAudio = 5,
  };
  // kNoMedia for an item that plays nothing.
  virtual int32 GetMediaKind() const = 0;
};
constexpr IID kMediaContentIID = IMediaContent::kDefaultIID;
